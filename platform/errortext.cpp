#include "platform/errortext.h"

#include <cerrno>
#include <cstring>

namespace sw::platform {

QString systemErrorText(int error)
{
    switch (error) {
    case 0:
        return QString();
    case ENOSPC:
        return QStringLiteral("Auf dem Datenträger ist nicht genug Platz, um die Datei zu speichern.");
    case EDQUOT:
        return QStringLiteral("Auf dem Datenträger ist nicht genug Platz, um die Datei zu speichern (der zugeteilte "
                              "Speicherplatz ist aufgebraucht).");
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
    case ESTALE:
    case ENOTCONN:
    case EHOSTDOWN:
        return QStringLiteral("Die Verbindung zum Datenträger ist verloren.");
    default:
        return QStringLiteral("Systemfehler %1 (%2).")
            .arg(error)
            .arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

} // namespace sw::platform
