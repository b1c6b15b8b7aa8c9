// The XDG autostart entry that starts the program with the session.

#include "platform/autostart.h"
#include "platform/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace sw::platform {

namespace {

// Accepts a name only if it can stand as one file name inside the autostart folder. autostartFile
// appends the name to the folder path, so a '/', "." or ".." would place the entry elsewhere. A
// NUL would cut the native path short.
bool isPlainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

// The escaping that applies to every string value of a desktop file.
QString escapeStringValue(const QString &value)
{
    QString out;
    out.reserve(value.size() + 8);
    for (const QChar c : value) {
        // Only the backslash and the three control characters are escaped; quotes and '%' pass
        // unchanged, so the quoting from desktopExecArgument survives. Example:
        // desktopExecArgument turns a"b into "a\"b", and this turns that into "a\\"b".
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

QString autostartFile(const QString &name)
{
    // An empty writable location falls back to ~/.config. cleanPath drops a trailing slash, so
    // "/home/u/.config/" with name app gives "/home/u/.config/autostart/app.desktop".
    QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(config) + QStringLiteral("/autostart/") + name + QStringLiteral(".desktop");
}

QString desktopExecArgument(const QString &argument)
{
    // Always quoted, even without spaces, so a path with spaces stays one argument. '%' is doubled
    // because Exec field codes start with it: /opt/50%/app becomes "/opt/50%%/app".
    QString out = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            out += QLatin1Char('%');
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

QString autostartCommand(const QString &programPath)
{
    // The -s flag stays outside the quotes, as an argument of its own.
    return desktopExecArgument(programPath) + QStringLiteral(" -s");
}

bool writeAutostartEntry(const QString &name, const QString &command, QString *error)
{
    // A rejected name and a failed mkpath both return false without setting *error; only a failed
    // save fills it.
    if (!isPlainName(name))
        return false;
    const QString path = autostartFile(name);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=") + escapeStringValue(name) + QLatin1Char('\n');
    text += QStringLiteral("Exec=") + escapeStringValue(command) + QLatin1Char('\n');
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    const QByteArray bytes = text.toUtf8();
    SaveFile file(path);
    // All three steps must succeed; a short write counts as a failure.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

bool removeAutostartEntry(const QString &name)
{
    if (!isPlainName(name))
        return false;
    QFile file(autostartFile(name));
    // A missing entry gives false, the same as a failed removal.
    if (!file.exists())
        return false;
    return file.remove();
}

} // namespace sw::platform
