// The start-up and shutdown steps that need no window.

#include "app/core/startup.h"
#include "app/core/programstate.h"

#include "app/core/datekeys.h"
#include "app/core/files.h"
#include "app/core/textcodec.h"
#include "app/core/language.h"
#include "app/core/programlocale.h"
#include "app/core/relay.h"
#include "platform/errortext.h"
#include "platform/paths.h"

#include <QFileInfo>


namespace {
// Filled by setShutdownWindows once Main has loaded the windows; until then every function in it
// is empty, so unloadTaskEditor and shutdownCleanup skip those steps.
ShutdownWindows g_windows;

// Runs one step of the clean-up; a failing step does not stop the next.
template<typename F>
void ignoringErrors(F &&step)
{
    // Catching every exception, of any type, keeps the later steps of shutdownCleanup running; the
    // failure itself is dropped without a trace.
    try {
        step();
    } catch (...) {
    }
}
} // namespace

QString commandLineText(const QStringList &arguments)
{
    // mid(1) drops the program path at index 0; an empty list or the path alone gives an empty
    // text, which readCommandLine and commandLineRefusal treat as no command. Example: {"prog",
    // "my", "file.txt"} gives "my file.txt".
    return arguments.mid(1).join(QLatin1Char(' '));
}

QStringList programArguments(int argc, const char *const *argv)
{
    QStringList arguments;
    // Stops at argc or at the first null pointer, whichever comes first; decodeFileName keeps
    // bytes that are not UTF-8 as escape characters, so encodeFileName gives the same bytes back.
    for (int i = 0; i < argc && argv[i]; ++i)
        arguments.append(decodeFileName(QByteArrayView(argv[i])));
    return arguments;
}

void readCommandLine(const QString &argumentText)
{
    // Reset first, so any text but "-s" leaves autoStarted false.
    programState().settings.setAutoStarted(false);
    if (argumentText.isEmpty())
        return;
    // Compared whole and with case: "-s x" falls through to the path branch.
    if (argumentText == QLatin1String("-s")) {
        programState().settings.setAutoStarted(true);
        return;
    }
    QString path = argumentText;
    // Every double quote goes, not only the enclosing ones, so a quoted "my file.txt" becomes my
    // file.txt; a path that does not exist or is a folder leaves pendingCommand as it was.
    path.remove(QLatin1Char('"'));
    // Made absolute here, so the running instance verifies the file that was
    // meant whatever its own working folder is.
    if (existsAsNoFolder(path))
        programState().settings.setPendingCommand(getLongPath(path));
}

QString commandLineRefusal(const QStringList &arguments)
{
    const QString text = commandLineText(arguments);
    // Any non-empty pendingCommand means readCommandLine already took a file, so this must run
    // after it; the two switches and an empty line are never refused.
    if (text.isEmpty() || text == QLatin1String("-s") || text == QLatin1String("-v")
        || !programState().settings.pendingCommand().isEmpty())
        return {};
    // Loads the program's language texts before the messages below are built.
    programState().texts.loadProgramLanguage();
    QStringList given = arguments.mid(1);
    // Only reached when the joined arguments named no existing file; each path is quoted, so prog
    // a.txt b.txt gives "a.txt", "b.txt" for %1.
    if (given.size() > 1) {
        for (QString &path : given)
            path = QLatin1Char('"') + path + QLatin1Char('"');
        return getText(QStringLiteral("Messages.CommandLinePaths"),
                       QStringLiteral("Beim Start wurden mehrere Pfade übergeben (%1); übernommen wird nur eine "
                                      "einzelne Datei, daher keiner davon."))
            .arg(given.join(QStringLiteral(", ")));
    }
    QString path = text;
    path.remove(QLatin1Char('"'));
    // Same quote removal as readCommandLine, so the path named is the one it tested.
    const QFileInfo info(path);
    QString reason;
    // A broken symbolic link counts as present here (exists follows the link, isSymLink does not)
    // and gets the last reason.
    if (!info.exists() && !info.isSymLink())
        reason = getText(QStringLiteral("Messages.CommandLineMissing"), QStringLiteral("Er existiert nicht."));
    else if (info.isDir())
        reason = getText(QStringLiteral("Messages.CommandLineFolder"), QStringLiteral("Er ist ein Ordner, keine Datei."));
    else
        reason = getText(QStringLiteral("Messages.CommandLineNoFile"),
                         QStringLiteral("Er ist keine gewöhnliche Datei, die gelesen werden kann."));
    // Both placeholders are filled in one arg call, so a "%2" inside the path is not replaced by
    // the reason.
    return getText(QStringLiteral("Messages.CommandLineRefused"),
                   QStringLiteral("Der beim Start übergebene Pfad \"%1\" wird nicht übernommen: %2"))
        .arg(path, reason);
}

bool handOverToRunningInstance(InstanceRelay &relay, const QString &exeName, QString *failure, bool *sayInBox)
{
    // Both outputs are reset first, so every return that does not set them leaves them empty and
    // false.
    if (failure)
        failure->clear();
    if (sayInBox)
        *sayInBox = false;
    // claim() succeeding makes this process the receiver of later starts; the data folder's lock
    // then checks for an instance that uses another relay.
    if (relay.claim()) {
        // Another instance works on this data folder but could not be
        // reached through the relay: this start ends before it touches the
        // folder.
        const QString folder = programState().settings.dataFolder();
        // The lock is the file ".lock" in the data folder, the path the refusal text below names.
        const InstanceRelay::FolderLock lock = relay.holdDataFolder(folder);
        if (lock == InstanceRelay::FolderLock::refused) {
            // A lock that cannot be taken protects nothing: this start ends
            // as for an instance it cannot reach.
            programState().texts.loadProgramLanguage();
            if (failure)
                *failure = getText(QStringLiteral("Messages.LockRefused"),
                                   QStringLiteral("Die Sperrdatei \u201E%1\u201C des Datenordners kann nicht "
                                                  "genommen werden: %2 Damit nicht zwei Programme dieselben Listen "
                                                  "schreiben, wird dieser Start beendet."))
                               .arg(folder + QStringLiteral("/.lock"), relay.folderLockRefusal());
            if (sayInBox)
                *sayInBox = true;
            return true;
        }
        if (lock == InstanceRelay::FolderLock::heldElsewhere) {
            if (failure)
                *failure = QStringLiteral("Das Programm läuft bereits mit dem Datenordner \u201E%1\u201C, ist aber "
                                          "nicht zu erreichen. Damit nicht zwei Programme dieselben Listen "
                                          "schreiben, wird dieser Start beendet.")
                               .arg(folder);
            if (sayInBox)
                *sayInBox = true;
            return true;
        }
        // Removed before anyone can connect: a second start writes its
        // command only once it is connected.
        deleteCommandFile();
        relay.listen();
        // The only false return: this process goes on as the running instance.
        return false;
    }
    if (programState().settings.pendingCommand().isEmpty())
        programState().settings.setPendingCommand(QStringLiteral("-v"));
    const QString command = programState().settings.pendingCommand();
    bool written = false;
    bool busy = false;
    int error = 0;
    // The writer is passed to signalRunningInstances, which decides when it runs; if it never
    // runs, written and error stay false and 0.
    signalRunningInstances(exeName, relayTimeoutMs, [&] { written = writeCommandFile(command, &error); }, &busy);
    // The running instance read the file but could not take it now.
    if (busy) {
        if (failure)
            *failure = QStringLiteral("Das laufende Programm ist beschäftigt (eine Prüfung läuft oder ein Fenster "
                                      "wartet auf eine Antwort); die Datei \"%1\" wurde nicht übernommen.")
                           .arg(command);
        return true;
    }
    // Without an answer the command still waits in the file for the running
    // instance's next signal.
    if (!written)
        written = writeCommandFile(command, &error);
    // Showing the window needs no file: the signal does that. A file to be
    // verified that could not be handed over is said.
    if (!written && command != QLatin1String("-v") && failure) {
        // error 0 means writeCommandFile failed without a system error, which is worded as no data
        // folder.
        const QString reason = error ? sw::platform::systemErrorText(error)
                                     : QStringLiteral("Es gibt keinen Datenordner.");
        *failure = QStringLiteral("Die Datei \"%1\" konnte nicht an das laufende Programm übergeben werden, da "
                                  "\"%2\" nicht geschrieben werden konnte: %3")
                       .arg(command, commandFilePath(), reason);
    }
    // True even when the hand-over failed: a second start always ends here.
    return true;
}

QString runtimeFolderRefusalText()
{
    // Three outcomes: named empty and used set gives an empty text; named and used both set give
    // the refusal and where things lie instead; used empty means no folder was usable, and the
    // fallback refusal is appended, after a blank line when named was set.
    const sw::platform::RuntimeFolderRefusal refusal = sw::platform::runtimeFolderRefusal();
    QString text;
    if (!refusal.named.isEmpty())
        text = getText(QStringLiteral("Messages.RuntimeFolderRefused"),
                       QStringLiteral("Der Laufzeitordner \u201E%1\u201C (XDG_RUNTIME_DIR) gehört nicht diesem "
                                      "Benutzer allein; er wird nicht verwendet."))
                   .arg(refusal.named);
    if (!refusal.used.isEmpty()) {
        if (!text.isEmpty())
            text += QLatin1Char(' ')
                    + getText(QStringLiteral("Messages.RuntimeFolderInstead"),
                              QStringLiteral("Verbindung und Sperre des Programms liegen stattdessen in "
                                             "\u201E%1\u201C."))
                          .arg(refusal.used);
        return text;
    }
    if (!text.isEmpty())
        text += QStringLiteral("\n\n");
    // fallbackError 0 means the fallback folder exists but is not the user's own; any other value
    // is a system error number turned into its text.
    const QString why = refusal.fallbackError != 0
                            ? sw::platform::systemErrorText(refusal.fallbackError)
                            : getText(QStringLiteral("Messages.RuntimeFallbackNotPrivate"),
                                      QStringLiteral("Er ist kein Ordner, der diesem Benutzer allein gehört."));
    return text
           + getText(QStringLiteral("Messages.RuntimeFallbackRefused"),
                     QStringLiteral("Der Ordner \u201E%1\u201C für Verbindung und Sperre des Programms kann nicht "
                                    "verwendet werden: %2 Ein zweiter Start erreicht dieses Programm daher nicht."))
                 .arg(refusal.fallback, why);
}

void prepareSharedState()
{
    programState().texts.loadProgramLanguage();
    applyProgramLocale();
    programState().settings.setClockUsesAmPm(detectClockUsesAmPm());
    // initSharedTexts fills the table and templates from the language texts, so it must follow
    // loadProgramLanguage; without them every entry takes its default.
    programState().texts.initSharedTexts();
    programState().reports.clearRecentReports();
}

void setShutdownWindows(ShutdownWindows windows)
{
    // Replaces any earlier set; the caller's functions are moved in.
    g_windows = std::move(windows);
}

void unloadTaskEditor()
{
    // Called by the main window's shutdown and again by shutdownCleanup; an unset function makes
    // both calls do nothing.
    if (g_windows.unloadTaskEditor)
        g_windows.unloadTaskEditor();
}

void shutdownCleanup()
{
    // Each step is wrapped on its own, so a throwing unload still lets command.dat be deleted and
    // the language texts be released; the language texts go last.
    ignoringErrors([] { programState().texts.clearDataTypes(); });
    ignoringErrors([] { unloadTaskEditor(); });
    ignoringErrors([] {
        if (g_windows.unloadAbout)
            g_windows.unloadAbout();
    });
    ignoringErrors([] {
        if (g_windows.releaseSchedules)
            g_windows.releaseSchedules();
    });
    ignoringErrors([] { deleteCommandFile(); });
    ignoringErrors([] { programState().texts.releaseLanguageTexts(); });
}
