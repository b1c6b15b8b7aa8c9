// What the user sees of a run while it goes on: RunView.

#pragma once

// What the user sees of a run while it goes on: the progress window, the
// lines of the page whose run it is (through the run log), the single-file
// page's bar, the tray animation's start and stop, and the engine's
// failures in boxes. The main window owns it and connects each engine the
// run controller makes to it.
//
// The engine's events (hash_Status and its siblings) show the progress of a
// run and nothing else: they open no window, replace no file and end
// nothing. They read only what the event carries and the run's request, and
// touch no page: the window hands over the page logs and the page steps.
// What a run leads to is decided after the engine has returned, from its
// result (CheckRuns, and the task editor's commit).

#include "app/engine/cfilehash.h"
#include "app/engine/enginefailures.h"
#include "app/ui/main/runlog.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class frmMain;
class frmStatus;
class RunController;

namespace tessellink {
class XPText;
} // namespace tessellink

class RunView : public QObject, private cFileHash::Watcher
{
    Q_OBJECT
public:
    RunView(frmMain &window, RunController &runs);
    ~RunView() override;

    // The tray animation: started with a run's first step, stopped when it
    // is done or cancelled.
    std::function<void()> startAnimation;
    std::function<void()> stopAnimation;
    // The log box of the page whose run it is: the verify page's for a
    // verification, the create page's for a folder run.
    std::function<tessellink::XPText *(bool verifying)> pageLog;
    // A verification started from a page begins: the verify page drops the
    // last run's findings.
    std::function<void()> verifyRunStarted;
    // The single-file page's bar for the file being hashed.
    std::function<void(qint16 percent)> showFileProgress;

    // The page log of the run and its batches.
    RunLog &log() { return m_log; }
    // The engine's events reach this view (directly, inside the run).
    void connectEngine(cFileHash *engine);
    // The report captions of the language for an engine (without a language
    // file the engine keeps its own defaults).
    void applyEngineTexts(cFileHash &engine) const;

    // The progress window: made on first use, for each run anew.
    frmStatus *statusForm();
    frmStatus *status() const;
    void unloadProgress();
    // The run's end: the window unloads itself, and counts as unloaded once
    // no run is active, so that the next run loads a fresh one.
    void closeStatusForm();

    // The engine's events (the first three reach the view as the engine's
    // watcher, see connectEngine).
    void hash_Status(cFileHash::Modus modus, cFileHash::Step value, qint16 percent,
                     const cFileHash::Progress &progress);
    void hash_FileStatus(cFileHash::Modus modus, qint16 percent);
    void hash_Error(cFileHash::Modus modus, cFileHash::ErrorType errorType, const QString &file,
                    qint32 skippedReason, const QString &reasonText);
    void hash_SelectNewFolder(const QString &path);

    // Unexpected failures inside the engine (texts of reportEngineError),
    // shown once the engine call that reported them has returned (the run
    // controller's failure step): each a line in the log of the page whose
    // run failed and a box with the warning icon, in the order reported.
    // showEngineFailureLater takes a failure reported outside a run (from
    // any thread, the sink main installs): shown from the event loop once
    // the call that reported it has returned; during a run it waits for the
    // run's failures or the run's end.
    void showEngineFailures(const QStringList &failures);
    void showEngineFailureLater(const QString &failure);
    // The run's own state of the view (its page log, lines waiting for it)
    // ends with the run; failures that waited for the run are told.
    void forgetRunState();

private:
    // cFileHash::Watcher: the engine's events, by a plain call.
    void runStatus(cFileHash::Modus modus, cFileHash::Step value, qint16 percent,
                   const cFileHash::Progress &progress) override
    {
        hash_Status(modus, value, percent, progress);
    }
    void runFileStatus(cFileHash::Modus modus, qint16 percent) override { hash_FileStatus(modus, percent); }
    void runError(cFileHash::Modus modus, cFileHash::ErrorType errorType, const QString &file, qint32 skippedReason,
                  const QString &reasonText) override
    {
        hash_Error(modus, errorType, file, skippedReason, reasonText);
    }

    // The question for another output folder, asked from the event loop
    // while the engine waits for it.
    void askForOutputFolder(cFileHash *engine, const QString &folder);
    void showLaterFailures();

    frmMain &m_window;
    RunController &m_runs;
    // The engines this view watches (none is told of the view once it is gone).
    QList<QPointer<cFileHash>> m_engines;
    RunLog m_log;
    // The overall percentage before the file being read and with it (the
    // engine counts a file as done when it begins): the window shows the
    // share between them that the file has been read, so one large file
    // moves the window's title and bar as it is read.
    qint16 m_percentBefore = 0;
    qint16 m_percentAfter = 0;
    // The share of the file being read last shown (-1: none since the file
    // began or the window last showed a step).
    qint16 m_lastFilePercent = -1;
    bool m_lastFileDetails = false;
    QPointer<frmStatus> m_status;
    // Failures reported outside a run, waiting for the run in progress.
    QStringList m_laterFailures;
};
