// The program's start: Main, the start-up order and the windows it loads.

#include "app/core/globals.h"
#include "app/core/language.h"
#include "app/core/programstate.h"
#include "app/core/relay.h"
#include "app/core/startup.h"
#include "app/engine/tasklist.h"
#include "app/engine/enginefailures.h"
#include "app/engine/runthreads.h"
#include "app/ui/common/foreground.h"
#include "app/ui/common/messagebox.h"
#include "app/ui/common/startchecks.h"
#include "app/ui/common/windowfit.h"
#include "app/ui/main/firstpaint.h"
#include "app/ui/main/frmmain.h"
#include "app/ui/main/runview.h"
#include "platform/paths.h"
#include "platform/termination.h"
#include "platform/toolkitpool.h"
#include "platform/ui/desktopsession.h"
#include "platform/ui/fontwarmup.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>

#include <unistd.h>

namespace {
// The executable's first code, before any shared library's initialisers (the
// toolkit's among them) and before main: from here on a request to end from
// outside is held until main has its handler in place, instead of ending the
// start by the signal. Only the dynamic loader's own work comes before it;
// started through the launcher (app/launcher.c), the requests are held from
// the launcher's first instruction on, the loader's work included. What the
// launcher handed over is taken out of the environment here, before anything
// could start a process.
extern "C" void holdRequestsToEnd(int, char **, char **environment)
{
    sw::platform::Termination::holdRequestsFromStart(environment);
    sw::platform::takeLauncherFromStart(environment);
}
[[gnu::used, gnu::section(".preinit_array")]] void (*const holdRequestsAtStart)(int, char **, char **) =
    holdRequestsToEnd;

// How long a request to end from outside waits for the ordinary shutdown.
constexpr int endGraceMs = 5000;
// How long a start told to end may take to reach its event loop (and end
// there as the end of the session does) before it is taken for one that
// hangs.
constexpr int startBoundMs = 60000;
} // namespace

// The window Main loads; it lives until the program ends. The task editor is
// the main window's: made when it is first opened, then kept.
struct ProgramWindows
{
    std::unique_ptr<frmMain> mainWindow;
};

// The main window; it makes the task editor when it is first opened.
// Unexpected failures inside the engine are shown in a message box with the
// program's title and the warning icon, once the call that reported them has
// returned: a run's by the run controller, after the engine call (the log of
// the page whose run failed keeps them too); the others from the event loop.
// Those of the window's making wait for the window.
frmMain *makeMainWindow(ProgramState &state, ProgramWindows &windows)
{
    QStringList failuresWhileMade;
    {
        const EngineFailures whileMade;
        windows.mainWindow = std::make_unique<frmMain>(state);
        failuresWhileMade = whileMade.texts();
    }
    frmMain *mainWindow = windows.mainWindow.get();
    const QPointer<frmMain> failureWindow(mainWindow);
    setEngineErrorSink([failureWindow](const QString &text) {
        if (failureWindow)
            failureWindow->runView().showEngineFailureLater(text);
    });
    for (const QString &text : std::as_const(failuresWhileMade))
        mainWindow->runView().showEngineFailureLater(text);
    return mainWindow;
}

// The start procedure. False when the program ends before its windows run:
// a second start, or a load that ended the program.
bool Main(const QStringList &arguments, ProgramState &state, InstanceRelay &relay,
          sw::platform::Termination &termination, const QString &exeName, ProgramWindows &windows,
          QString &handOverFailure)
{
    // A request to end that arrives before the main window exists is kept
    // for it.
    bool endRequested = false;
    const QMetaObject::Connection early =
        QObject::connect(&termination, &sw::platform::Termination::requested, [&endRequested] { endRequested = true; });

    state.settings.initDataFolder();
    readCommandLine(commandLineText(arguments));
    // A path the program cannot take is said: by a second start where it
    // was started, by a first start in a box over its window.
    const QString refusedArguments = commandLineRefusal(arguments);

    // A second start hands its command to the running instance and ends
    // without loading a window. What it could not hand over, or why its
    // path was not taken, it says where it was started (standard error) and
    // in a box, for a start from the desktop; one that cannot reach the
    // instance working on its data folder says so in a box.
    bool sayInBox = false;
    if (handOverToRunningInstance(relay, exeName, &handOverFailure, &sayInBox)) {
        if (sayInBox) {
            prepareSharedState();
            msgBox(handOverFailure, msgOKOnly | msgCritical);
        } else if (handOverFailure.isEmpty()) {
            handOverFailure = refusedArguments;
        }
        if (!handOverFailure.isEmpty()) {
            sayOnStandardError(handOverFailure);
            if (!sayInBox && boxCanBeSeen()) {
                prepareSharedState();
                msgBox(handOverFailure, msgOKOnly | msgExclamation);
            }
        }
        return false;
    }

    prepareSharedState();
    // A data folder that was not used (behind another user's link, not to be
    // made, or not the user's own alone) is said before anything is shown.
    if (!state.settings.dataFolderRefusal().isEmpty())
        msgBox(state.settings.dataFolderRefusal(), msgOKOnly | msgExclamation);
    // So is a runtime folder that was not ours alone: a second start may not
    // reach this one.
    if (const QString runtimeRefusal = runtimeFolderRefusalText(); !runtimeRefusal.isEmpty())
        msgBox(runtimeRefusal, msgOKOnly | msgExclamation);

    frmMain *mainWindow = makeMainWindow(state, windows);
    reportFirstPaint(mainWindow);
    setShutdownWindows({[mainWindow] { mainWindow->unloadTaskWizard(); }, [mainWindow] { mainWindow->unloadInfo(); },
                        [mainWindow] { mainWindow->tasks().clearSchedules(); }});
    QObject::connect(&relay, &InstanceRelay::signalled, mainWindow, [&relay, mainWindow] {
        if (!mainWindow->instanceSignal())
            relay.dropCommand();
    });
    // SIGTERM, SIGINT and SIGHUP end the program as the end of the desktop
    // session does.
    QObject::disconnect(early);
    QObject::connect(&termination, &sw::platform::Termination::requested, mainWindow, &frmMain::endSession);
    if (endRequested)
        QMetaObject::invokeMethod(mainWindow, &frmMain::endSession, Qt::QueuedConnection);
    try {
        mainWindow->load();
    } catch (...) {
        // The window stays with what its load did.
    }
    if (mainWindow->hasEnded())
        return false;

    if (!state.settings.autoStarted()) {
        mainWindow->show();
        forceForeground(mainWindow);
        mainWindow->raise();
    }
    if (!refusedArguments.isEmpty()) {
        QTimer::singleShot(0, mainWindow, [mainWindow, refusedArguments] {
            msgBox(refusedArguments, msgOKOnly | msgExclamation, std::nullopt, mainWindow);
        });
    }
    return true;
}

int main(int argc, char **argv)
{
    // First of all, before the toolkit connects to the display and reads the
    // fonts: from here on a request to end from outside is kept for the
    // event loop instead of killing the program (the windows' load then ends
    // the program as the end of the session does). A request held back since
    // the executable's first code (holdRequestsToEnd) is taken here.
    sw::platform::Termination termination;
    // Before any thread: a limit of the address space is shared by few
    // arenas of the C library (runthreads.h).
    runthreads::fitToAddressSpace();
    // The toolkit's pool gets its threads while the program is small, so that
    // no paint waits for a thread a limit refuses later (toolkitpool.h). Two:
    // its parts of a paint are short, and under a limit of processes each
    // thread kept is one the engine cannot have.
    sw::platform::keepToolkitPoolThreads(std::min(2, QThread::idealThreadCount()));
    // A window thread that does not come back to its event loop (a long
    // layout, a display that does not answer) must not keep the program
    // alive against the request: after a grace time the program ends on its
    // own. The lists and settings are saved when they change, so what is
    // lost then is at most the last changes of the window's settings.
    // The grace counts from the moment the program can answer: a request
    // during the start waits for the event loop (the start then ends as
    // the end of the session does), unless the toolkit never reaches the
    // display.
    termination.setStage(sw::platform::Termination::Stage::ToolkitStart);
    termination.endWithin(
        endGraceMs,
        [] {
            static const char text[] = "Sumwright: Das Programm antwortet nicht und wird auf Anforderung beendet; die "
                                       "letzten Einstellungen des Fensters wurden nicht mehr gespeichert.\n";
            [[maybe_unused]] const ssize_t written = ::write(2, text, sizeof text - 1);
        },
        startBoundMs);

    // Without a display the toolkit would abort: said in words instead.
    // After the handler of requests to end: a display that takes the
    // connection but never answers holds this as it would hold the toolkit.
    if (const QString missing = sw::platform::missingDisplay(argc, argv); !missing.isEmpty()) {
        sayOnStandardError(QStringLiteral("Das Programm braucht eine Desktop-Sitzung mit grafischer Anzeige und "
                                          "wurde nicht gestartet: ")
                           + missing + QLatin1Char('.'));
        return 1;
    }

    // Too few open files, too little address space or too few threads for
    // the window: said where the program was started, and in a box where
    // the toolkit can still show one.
    if (!startLimitsAllow(argc, argv, termination))
        return 1;

    // The font configuration is read while the toolkit starts; the windows'
    // first texts then find it read.
    FontConfigurationWarmUp fonts;
    QApplication app(argc, argv);
    termination.watchEventLoop();
    termination.setStage(sw::platform::Termination::Stage::OwnStart);
    fonts.finish();
    fitFormsToScreen();
    keepFontWithinForms(&app);
    QApplication::setApplicationName(QStringLiteral("Sumwright"));
    // The program ends through the main window's shutdown, not when its last
    // window is hidden.
    QApplication::setQuitOnLastWindowClosed(false);

    const QString exeName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    InstanceRelay relay(exeName);
    // The program's state outlives its windows.
    ProgramState state;
    ProgramWindows windows;
    QString handOverFailure;
    // Read from argv itself: the toolkit's list would turn the bytes of a
    // name that is not valid UTF-8 into replacement characters.
    if (!Main(programArguments(argc, argv), state, relay, termination, exeName, windows, handOverFailure)) {
        // A second start whose file did not reach the running instance, or
        // whose path was refused, has said so, and ends with 1.
        return handOverFailure.isEmpty() ? 0 : 1;
    }
    QTimer::singleShot(0, &app, [&termination] { termination.setStage(sw::platform::Termination::Stage::Answering); });
    return app.exec();
}
