// The system's reasons for failed file operations and the words for a stopped run.

#include "app/engine/reasontexts.h"

#include "app/core/files.h"
#include "app/core/language.h"
#include "platform/errortext.h"

#include <new>
#include <system_error>

#include <cerrno>
#include <cstring>

// Maps an error number to the program's words through the language tables, with a German default;
// each key is looked up under "Reason.".
QString systemReason(int error)
{
    // Builds the key "Reason.<key>" and passes the German words as the text used when the language
    // gives none.
    const auto reason = [](const char *key, const char *words) {
        return getText(QLatin1String("Reason.") + QLatin1String(key), QString::fromUtf8(words));
    };
    // Checked before the switch, so that the lost-connection words win for every number it
    // accepts, even one the switch also lists.
    if (sw::platform::isLostConnection(error))
        return reason("ConnectionLost", "Verbindung zum Datenträger verloren");
    switch (error) {
    // No error gives no words; runStoppedText relies on this empty result to fall back to the
    // exception's own text.
    case 0:
        return QString();
    case EACCES:
    case EPERM:
        return reason("AccessDenied", "Zugriff verweigert");
    case EIO:
        return reason("DeviceIO", "Ein-/Ausgabefehler des Datenträgers");
    case ELOOP:
        return reason("LinkLoop", "Schleife aus Verknüpfungen");
    case ENAMETOOLONG:
        return reason("NameTooLong", "Name zu lang");
    case ENOENT:
    case ENOTDIR:
        return reason("NotFound", "nicht vorhanden");
    case ENOSPC:
        return reason("DiskFull", "kein Platz auf dem Datenträger");
    case EDQUOT:
        return reason("QuotaExceeded", "zugeteilter Speicherplatz aufgebraucht");
    case EROFS:
        return reason("ReadOnlyDisk", "Datenträger schreibgeschützt");
    case EMFILE:
    case ENFILE:
        return reason("TooManyOpenFiles", "zu viele geöffnete Dateien");
    case ENOMEM:
        return reason("OutOfMemory", "nicht genug Arbeitsspeicher");
    case EBUSY:
    case ETXTBSY:
        return reason("InUse", "Datei wird gerade benutzt");
    case EISDIR:
        return reason("IsFolder", "ist ein Verzeichnis");
    case ENXIO:
    case ENODEV:
        return reason("NoDevice", "Gerät nicht vorhanden");
    case ETIMEDOUT:
        return reason("TimedOut", "Zeitüberschreitung");
    case EOVERFLOW:
    case EFBIG:
        return reason("FileTooLarge", "Datei zu groß");
    case EINVAL:
        return reason("InvalidAccess", "ungültiger Zugriff");
    case EAGAIN:
        return reason("TryAgain", "vorübergehend nicht verfügbar");
    case EINTR:
    case ECANCELED:
        return reason("Interrupted", "Vorgang unterbrochen");
    case EXDEV:
        return reason("OtherDisk", "auf einem anderen Datenträger");
    case EEXIST:
        return reason("Exists", "bereits vorhanden");
    case ENOTEMPTY:
        return reason("FolderNotEmpty", "Verzeichnis nicht leer");
    case EMLINK:
        return reason("TooManyLinks", "zu viele Verknüpfungen");
    case EOPNOTSUPP:
    case ENOSYS:
        return reason("NotSupported", "vom Dateisystem nicht unterstützt");
    case ENOMEDIUM:
    case EMEDIUMTYPE:
        return reason("NoMedium", "kein lesbarer Datenträger eingelegt");
    case EBADMSG:
    case EUCLEAN:
        return reason("Damaged", "Dateisystem beschädigt");
    case ENODATA:
        return reason("NoData", "keine Daten verfügbar");
    case EILSEQ:
        return reason("InvalidName", "Name vom Dateisystem nicht zugelassen");
    case ENOLCK:
        return reason("NoLock", "keine Sperre verfügbar");
    case ENOKEY:
        return reason("NoKey", "Schlüssel zum Entschlüsseln nicht verfügbar");
    case EREMOTEIO:
        return reason("RemoteIO", "Ein-/Ausgabefehler des entfernten Datenträgers");
    // For a number the switch does not list, say 9999, the key's text has %1 replaced by "9999"
    // and %2 by the system's description, read in the local encoding.
    default:
        // An error no file operation is known to give: its number, then the
        // system's own description.
        return reason("SystemError", "Systemfehler %1: %2")
            .replace(QStringLiteral("%1"), QString::number(error))
            .replace(QStringLiteral("%2"), QString::fromLocal8Bit(std::strerror(error)));
    }
}

// OtherKind::None, and any value not listed, leaves the switch and gives an empty string.
QString fileKindText(OtherKind kind)
{
    switch (kind) {
    case OtherKind::Fifo:
        return getText(QStringLiteral("Reason.Fifo"), QStringLiteral("FIFO"));
    case OtherKind::Device:
        return getText(QStringLiteral("Reason.Device"), QStringLiteral("Gerät"));
    case OtherKind::Socket:
        return getText(QStringLiteral("Reason.Socket"), QStringLiteral("Socket"));
    case OtherKind::None:
        break;
    }
    return QString();
}

QString linkToFolderText()
{
    return getText(QStringLiteral("Reason.LinkToFolder"),
                   QStringLiteral("Verknüpfung zu einem Verzeichnis; sie wird nicht verfolgt"));
}

QString danglingLinkText()
{
    return getText(QStringLiteral("Reason.DanglingLink"), QStringLiteral("Verknüpfung ohne Ziel"));
}

QString virtualFileSystemText()
{
    return getText(QStringLiteral("Reason.VirtualFileSystem"),
                   QStringLiteral("virtuelles Dateisystem, sein Inhalt wird nicht gelesen"));
}

// Chooses the reason from the kind of exception: a bad_alloc reads as out of memory, a
// system_error of the generic category reads through systemReason, and anything else uses what()
// as it stands.
QString runStoppedText(const QString &path, const std::exception &error)
{
    QString reason;
    // bad_alloc carries no error number, so it is given the same words as ENOMEM.
    if (dynamic_cast<const std::bad_alloc *>(&error)) {
        reason = systemReason(ENOMEM);
    } else if (const auto *system = dynamic_cast<const std::system_error *>(&error);
               system && system->code().category() == std::generic_category()) {
        // Only the generic category's values are errno numbers that systemReason knows; a code of
        // another category falls through to what().
        reason = systemReason(system->code().value());
    }
    // Empty either when no case above matched or when the code's value was 0.
    if (reason.isEmpty())
        reason = QString::fromLocal8Bit(error.what());
    // The message text is looked up first; %1 takes the path and %2 the reason.
    return getText(QStringLiteral("Messages.RunStopped"), QStringLiteral("Der Vorgang für \"%1\" wurde abgebrochen: %2."))
        .replace(QStringLiteral("%1"), path)
        .replace(QStringLiteral("%2"), reason);
}

QString fewerThreadsText()
{
    return getText(QStringLiteral("Log.FewerThreads"),
                   QStringLiteral("Das System gab nicht alle angeforderten Threads: der Vorgang lief mit weniger "
                                  "(langsamer, die Ergebnisse sind vollständig)."));
}

// Throws in the generic category, so runStoppedText maps the error back to its words:
// throwOnShortage(EMFILE) ends in "zu viele geöffnete Dateien".
void throwOnShortage(int error)
{
    // Only these three numbers end the run; any other error returns without throwing and is left
    // to the caller as the entry's own failure.
    if (error == ENOMEM || error == EMFILE || error == ENFILE)
        throw std::system_error(error, std::generic_category(), "shortage of the process");
}
