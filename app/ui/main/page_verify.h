// The verify page: VerifyPage.

#pragma once

#include "app/engine/cfilehash.h"
#include "app/ui/main/runrequest.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <thread>

class QLabel;

namespace tessellink {
class Check;
class DataObject;
class VistaButton;
class XPText;
} // namespace tessellink

// The verify page of the main window: the path of the check file or task
// file to verify, the options (new files, deleted files, a chosen folder),
// the check button, the copy button and the page's log, which shows the last
// run's result.
//
// The page keeps its own fields (the file chosen or dropped, the last run's
// findings for the clipboard); the run itself is the main window's: the
// check button signals checkRequested, an option the settings keep signals
// settingsChanged, and the window writes the run's lines into the log and
// hands the result to showResult. While `busy` says a run is active no file
// is taken.
class VerifyPage : public QWidget
{
    Q_OBJECT
public:
    VerifyPage(std::function<bool()> busy, QWidget *parent);

    // The captions from the language file.
    void applyTexts();
    // The controls whose place follows a caption's width.
    void layoutCaptions();
    // Tab stops on the page's controls, or on none of them.
    void setTabStops(bool on);

    // The file last chosen in the page's open dialog or in the single-file
    // page's save dialog: where the open dialog starts when the path field
    // holds no file.
    void setLastChosenFile(const QString &path) { m_lastChosenFile = path; }

    // The run the page asks for: the check file in its path field.
    RunRequest request() const;

    // The file holds a task block; any failure reads as no.
    static bool isTaskFile(const QString &path);

    // A new run writes the log: the last run's findings are neither copied
    // nor held any longer.
    void clearResult();
    // The result of a verification below the log's lines: `summary`, then
    // for a plain check file the groups of findings (changed files, and
    // deleted and new ones as the options ask, the files that could not be
    // read, entries outside the folder, links not followed), which the copy
    // button then copies.
    void showResult(const cFileHash::RunResult &result, const QString &summary);
    // The groups of findings of the last result, with their digests, as the
    // copy button puts them on the clipboard.
    QString clipboardText() const;

    // The open dialog (the "..." button, a double click on the path field).
    void chooseHashfileClicked();
    // The copy button.
    void copyResultToClipboard();

    tessellink::Check *chkNewFiles = nullptr;
    tessellink::Check *chkDeletedFiles = nullptr;
    tessellink::Check *chkCustomFolder = nullptr;
    QLabel *lblFile = nullptr;
    tessellink::XPText *txtFile = nullptr;
    tessellink::VistaButton *cmdChooseHashfile = nullptr;
    tessellink::VistaButton *cmdClipboard = nullptr;
    tessellink::VistaButton *cmdCheckHashfile = nullptr;
    tessellink::XPText *txtCheckHashfile = nullptr;

signals:
    void checkRequested();
    void settingsChanged();

private:
    // A heading and its findings, shared with the run's result.
    struct ResultGroup
    {
        QString heading;
        cFileHash::FindingList findings;
    };

    void buildOptions();
    void buildFields();
    void hashfileDropped(tessellink::DataObject *dropped);
    void collectGroups(const cFileHash::RunResult &result);

    std::function<bool()> m_busy;
    QString m_lastChosenFile;
    QList<ResultGroup> m_resultGroups;
    // Gives back the findings of the run before on a thread of its own
    // (millions of paths take a while to free); joined before the page goes.
    std::jthread m_release;
};
