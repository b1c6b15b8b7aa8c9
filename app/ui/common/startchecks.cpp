// The start's checks of the process's limits, said in the program's words.

#include "app/ui/common/startchecks.h"

#include "app/core/language.h"
#include "app/ui/common/messagebox.h"
#include "platform/startlimits.h"
#include "platform/termination.h"

#include <QApplication>
#include <QGuiApplication>

#include <unistd.h>

namespace {

// The open files the window's start holds (the display's connection, the
// toolkit's wake-ups, the pipes of the requests to end, the locks, the
// relay, the run's work folder) are about twenty, and each paint takes one
// more for its shared image: under a lower limit the windows stay black, or
// the toolkit ends the program before it can say anything.
constexpr std::uint64_t leastOpenFiles = 32;

// Enough for the toolkit and one box alone, with room to spare: below 18
// the toolkit ends the program as it starts, and at 18 the box is shown
// but takes no key and no request to end (measured under icewm).
constexpr std::uint64_t leastOpenFilesForABox = 22;

// The threads the toolkit starts for itself as it starts (the event queue
// of its display connection, the session bus) and the font configuration's
// warm-up. Under a limit of processes that refuses them the toolkit waits for
// ever for events no thread reads: no window, no answer to a request to end.
constexpr int toolkitStartThreads = 3;

constexpr std::uint64_t mebibyte = std::uint64_t(1) << 20;

// Says `words` where the program was started and, when `boxFits`, in a box.
void refuse(const QString &words, bool boxFits, int &argc, char **argv, sw::platform::Termination &termination)
{
    sayOnStandardError(words);
    if (!boxFits)
        return;
    QApplication app(argc, argv);
    if (!boxCanBeSeen())
        return;
    // The box answers: a request to end takes it down as the end of the
    // session takes down every box, and the start ends refused.
    termination.watchEventLoop();
    QObject::connect(&termination, &sw::platform::Termination::requested, &app, [] {
        setMessagesUnattended();
        dismissModalDialogs();
    });
    msgBox(words, msgOKOnly | msgCritical);
}

} // namespace

void sayOnStandardError(const QString &words)
{
    const QByteArray line = "Sumwright: " + words.toUtf8() + "\n";
    [[maybe_unused]] const ssize_t written = ::write(2, line.constData(), size_t(line.size()));
}

bool boxCanBeSeen()
{
    return QGuiApplication::platformName() != QLatin1String("offscreen");
}

bool startLimitsAllow(int &argc, char **argv, sw::platform::Termination &termination)
{
    const sw::platform::StartLimit openFiles = sw::platform::openFilesFor(leastOpenFiles);
    const sw::platform::StartLimit addressSpace = sw::platform::addressSpaceFor(leastAddressSpace);
    const bool addressSpaceForABox = addressSpace.given >= leastAddressSpaceForABox;

    // Too few open files for the window: said in a box from the least a box
    // needs on.
    if (!openFiles.enough) {
        refuse(getText(QStringLiteral("Messages.FewOpenFiles"),
                       QStringLiteral("Das System erlaubt diesem Programm nur %1 geöffnete Dateien; es braucht "
                                      "mindestens %2 und wurde nicht gestartet."))
                   .replace(QStringLiteral("%1"), QString::number(openFiles.given))
                   .replace(QStringLiteral("%2"), QString::number(leastOpenFiles)),
               openFiles.given >= leastOpenFilesForABox && addressSpaceForABox, argc, argv, termination);
        return false;
    }

    // Too little address space: the toolkit's libraries, its font and
    // language data and the window's first paints take about a hundred
    // megabytes before any run; below that the toolkit aborts where it
    // cannot map or allocate, and a run needs room beside it.
    if (!addressSpace.enough) {
        refuse(getText(QStringLiteral("Messages.LittleAddressSpace"),
                       QStringLiteral("Das System erlaubt diesem Programm nur %1 MB Adressraum; es braucht "
                                      "mindestens %2 MB und wurde nicht gestartet."))
                   .replace(QStringLiteral("%1"), QString::number(addressSpace.given / mebibyte))
                   .replace(QStringLiteral("%2"), QString::number(leastAddressSpace / mebibyte)),
               addressSpaceForABox, argc, argv, termination);
        return false;
    }

    // Too few threads for the toolkit: said where the program was started
    // (the toolkit could show nothing without them).
    if (!sw::platform::threadsCanBeHad(toolkitStartThreads)) {
        sayOnStandardError(getText(QStringLiteral("Messages.FewThreads"),
                                   QStringLiteral("Das System gibt diesem Programm nicht die Threads, die es zum "
                                                  "Anzeigen seiner Fenster braucht (Grenze der Prozesse des "
                                                  "Benutzers erreicht), und es wurde nicht gestartet.")));
        return false;
    }
    return true;
}
