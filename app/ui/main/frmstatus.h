// The progress window of create and verify runs: frmStatus.

#pragma once

// The progress window of create and verify runs: the action, the current
// file with its progress, the overall progress, the processed and total file
// counts, and the changed and deleted files found so far. While it is open the
// main window is disabled. Its stop button (and its close box) asks before it
// cancels a run; without a run it closes at once. It deletes itself when it
// closes.

#include <tessellink/colors.h>

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class DisplayPacer;
class QLabel;
class RunController;

// What a run reports with each file; a field left empty keeps what the
// window shows.
struct RunProgress
{
    std::optional<qint16> overall;
    std::optional<QString> file;
    std::optional<qint32> processed;
    std::optional<qint32> filePercent;
    std::optional<qint32> changed;
    std::optional<qint32> deleted;

    // Takes the fields `newer` has.
    void merge(const RunProgress &newer);
};

namespace tessellink {
class Check;
class FrameXP;
class PathLabel;
class Progress;
class VistaButton;
} // namespace tessellink

class frmStatus : public QWidget
{
    Q_OBJECT
public:
    // Each time it appears, the window belongs to the main window and opens
    // centred on it (while the main window is shown).
    void setVisible(bool visible) override;
    // The load: takes the main window's icon and background, disables it,
    // and resets every bar, counter and text. `saveSettings` is called when
    // the details switch changes.
    frmStatus(QWidget *mainWindow, RunController &runs, std::function<void()> saveSettings);
    ~frmStatus() override;

    // The run's caption, without percentage.
    void setCaption(const QString &caption);
    // The overall bar (only while the details are shown) and the caption
    // with the percentage ("Checkfile überprüfen - 40%").
    void setOverall(qint16 percent);
    // The counters of the results; a counter turns red at its first value
    // above 0, unless disableResults greyed it.
    void setChanged(qint32 value);
    void setDeleted(qint32 value);
    // Greys the results out, for runs that cannot find changes.
    void disableResults();

    // What the run monitor shows.
    void setAction(const QString &text);
    void setCurrentFile(const QString &path);
    void setFileProgress(qint32 percent);
    void setProcessedFiles(qint32 count);
    void setFileCount(qint32 count);

    // A file's report: `fill` sets the fields the file changes in the report
    // waiting to be shown (no report is built and merged for each file).
    // Shown at display rate (about 25 times a second, the first at once),
    // always the latest state; flushProgress() shows a pending report at
    // once (before a run's end is shown).
    template<typename Fill>
    void reportWith(Fill &&fill)
    {
        fill(m_pending);
        pendingChanged();
    }
    // The same with the fields of a report made beforehand.
    void report(const RunProgress &progress)
    {
        reportWith([&progress](RunProgress &pending) { pending.merge(progress); });
    }
    void flushProgress();
    DisplayPacer &pacer() { return *m_pacer; }

    QString baseCaption() const { return m_baseCaption; }
    bool detailsShown() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    // Escape is "Stoppen".
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Shows the title; `whole` is the title uncut, shown as the window's
    // tool tip when the title had to be cut.
    void showTitle(const QString &title, const QString &whole);
    // The constructor's steps: the frames of the current file and the whole
    // run, the frames of the counters, the details box and the stop button,
    // the controls' names, the values of a run that has not begun, the
    // language texts.
    void buildProgressFrames(tessellink::OleColor back);
    void buildCounterFrames(tessellink::OleColor back);
    void buildButtons(tessellink::OleColor back);
    void nameControls();
    void clearProgress();
    void applyTexts();
    void arrangeDetails(bool show);
    void setCounter(QLabel *label, qint32 value);
    void hideDetailsClicked();
    void pendingChanged();
    void showPending();

    QPointer<QWidget> m_mainWindow;
    RunController &m_runs;
    std::function<void()> m_saveSettings;
    QString m_baseCaption;
    RunProgress m_pending;
    // What the title was last made of: the percentage and the window's
    // width (-1: to be made anew).
    qint32 m_titlePercent = -1;
    qint32 m_titleWidth = -1;
    DisplayPacer *m_pacer = nullptr;

    tessellink::FrameXP *fraCurrentProcess = nullptr;
    QLabel *lblAction = nullptr;
    QLabel *pblAction = nullptr;
    QLabel *lblFile = nullptr;
    tessellink::PathLabel *pblFile = nullptr;
    tessellink::Progress *pbrFile = nullptr;
    tessellink::FrameXP *fraOveralProgress = nullptr;
    tessellink::Progress *pbrOverall = nullptr;
    tessellink::FrameXP *fraFiles = nullptr;
    QLabel *lblProcessedFiles = nullptr;
    tessellink::PathLabel *pblFiles = nullptr;
    QLabel *lblFileAmount = nullptr;
    tessellink::PathLabel *pblFileCount = nullptr;
    tessellink::FrameXP *fraResults = nullptr;
    QLabel *lblChangedFiles = nullptr;
    QLabel *pblChangedFiles = nullptr;
    QLabel *lblDeletedFiles = nullptr;
    QLabel *pblDeletedFiles = nullptr;
    tessellink::Check *chkHideDetails = nullptr;
    tessellink::VistaButton *cmdStop = nullptr;
};
