// The system's reason for a failed file operation, in German.

#include "platform/errortext.h"

#include <cerrno>
#include <cstring>

namespace sw::platform {

// Groups the codes that report a vanished network peer or a handle the server no longer knows;
// every one of them maps to the same sentence in systemErrorText.
bool isLostConnection(int error)
{
    switch (error) {
    case ESTALE:
    case ENOTCONN:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ECONNRESET:
    case ECONNABORTED:
    case ECONNREFUSED:
    case ENOLINK:
    case ECOMM:
        return true;
    default:
        return false;
    }
}

QString systemErrorText(int error)
{
    // Checked before the switch, so ESTALE, ECONNRESET and the other codes listed above all read
    // as a lost connection. ETIMEDOUT is not among them and keeps its own text below.
    if (isLostConnection(error))
        return QStringLiteral("Die Verbindung zum Datenträger ist verloren.");
    switch (error) {
    // Zero means no error and gives an empty string rather than a sentence.
    case 0:
        return QString();
    case ENOSPC:
        return QStringLiteral("Auf dem Datenträger ist nicht genug Platz, um die Datei zu speichern.");
    // A used-up quota repeats the full-disk sentence and adds the quota as its cause, so both read
    // alike to the user.
    case EDQUOT:
        return QStringLiteral("Auf dem Datenträger ist nicht genug Platz, um die Datei zu speichern (der zugeteilte "
                              "Speicherplatz ist aufgebraucht).");
    // Where several cases are stacked, the codes share one message: here both kinds of refused
    // permission read the same.
    case EACCES:
    case EPERM:
        return QStringLiteral("Zugriff verweigert (keine Berechtigung).");
    case EROFS:
        return QStringLiteral("Der Datenträger ist schreibgeschützt (nur lesbar eingebunden).");
    case ENOENT:
        return QStringLiteral("Die Datei oder das Verzeichnis ist nicht vorhanden.");
    case ENOTDIR:
        return QStringLiteral("Ein Teil des Pfades ist kein Verzeichnis.");
    case EISDIR:
        return QStringLiteral("Der Pfad ist ein Verzeichnis, keine Datei.");
    case EIO:
        return QStringLiteral("Ein-/Ausgabefehler des Datenträgers.");
    case ENAMETOOLONG:
        return QStringLiteral("Der Name ist zu lang.");
    case ELOOP:
        return QStringLiteral("Zu viele symbolische Verknüpfungen (Schleife).");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Zu viele geöffnete Dateien.");
    case ENOMEM:
        return QStringLiteral("Nicht genug Arbeitsspeicher.");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("Die Datei wird gerade benutzt.");
    case EFBIG:
        return QStringLiteral("Die Datei ist zu groß.");
    case EINVAL:
        return QStringLiteral("Die Datei lässt sich so nicht lesen oder schreiben (ungültiger Zugriff).");
    case EXDEV:
        return QStringLiteral("Ziel und Quelle liegen auf verschiedenen Datenträgern.");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("Das Gerät ist nicht vorhanden.");
    case ETIMEDOUT:
        return QStringLiteral("Die Zeit für den Zugriff ist abgelaufen.");
    case EOVERFLOW:
        return QStringLiteral("Die Datei ist für diesen Zugriff zu groß.");
    // On Linux EWOULDBLOCK has the same value as EAGAIN, so a non-blocking call that would wait
    // lands here too.
    case EAGAIN:
        return QStringLiteral("Die Datei ist vorübergehend nicht verfügbar.");
    case EINTR:
    case ECANCELED:
        return QStringLiteral("Der Vorgang wurde unterbrochen.");
    case EEXIST:
        return QStringLiteral("Die Datei ist bereits vorhanden.");
    case ENOTEMPTY:
        return QStringLiteral("Das Verzeichnis ist nicht leer.");
    case EMLINK:
        return QStringLiteral("Die Datei hat zu viele Verknüpfungen.");
    // On Linux ENOTSUP has the same value as EOPNOTSUPP, so it is covered by this case as well.
    case EOPNOTSUPP:
    case ENOSYS:
        return QStringLiteral("Das Dateisystem unterstützt diesen Vorgang nicht.");
    case ENOMEDIUM:
    case EMEDIUMTYPE:
        return QStringLiteral("Im Laufwerk ist kein lesbarer Datenträger.");
    case EBADMSG:
    case EUCLEAN:
        return QStringLiteral("Das Dateisystem ist beschädigt.");
    case ENODATA:
        return QStringLiteral("Es sind keine Daten verfügbar.");
    case EILSEQ:
        return QStringLiteral("Das Dateisystem lässt diesen Namen nicht zu.");
    case ENOLCK:
        return QStringLiteral("Die Datei kann nicht gesperrt werden.");
    case ENOKEY:
        return QStringLiteral("Der Schlüssel zum Entschlüsseln ist nicht verfügbar.");
    case EREMOTEIO:
        return QStringLiteral("Ein-/Ausgabefehler des entfernten Datenträgers.");
    default:
        // Any code not listed gets its number and the C library's description. That description is
        // decoded from the local 8-bit encoding and follows the process locale, so it need not be
        // German. For example, code 1234 gives "Systemfehler 1234 (…)." with the library's text in
        // the parentheses.
        return QStringLiteral("Systemfehler %1 (%2).")
            .arg(error)
            .arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

} // namespace sw::platform
