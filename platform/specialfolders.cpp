// The shell's special folders by their numbers.

#include "platform/specialfolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

namespace sw::platform {

// Maps the shell's special-folder numbers and the placeholders stored in tasks to folders on this
// system. The real SpecialFolders serves through instance() until a test installs a replacement.
// placeholderFolder asks whichever one is installed for the system, Windows and documents folders,
// and answers the other placeholders itself. locationFolder and resolvePlaceholders both build on
// placeholderFolder: the first for a location that is a placeholder as a whole, the second for a
// leading placeholder followed by more path.
SW_SERVICE_SLOT_DEFINE(SpecialFolders, SpecialFolders)

QString SpecialFolders::path(int id) const
{
    switch (id) {
    case Documents: {
        // The XDG documents folder is often named but never made on a fresh
        // system: the home folder stands in for it then.
        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!docs.isEmpty() && QFileInfo(docs).isDir())
            return QDir::cleanPath(docs);
        const QString home = QDir::homePath();
        return home.isEmpty() ? QString() : QDir::cleanPath(home);
    }
    case AppData: {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        return data.isEmpty() ? QString() : QDir::cleanPath(data);
    }
    case Windows:
        return QStringLiteral("/usr");
    case System:
        return QStringLiteral("/usr/bin");
    // Any number outside the four named ids gives an empty text, which callers take as unknown.
    default:
        return {};
    }
}

QString placeholderFolder(const QString &placeholder)
{
    // Trimmed and lowercased, so " {MyDocs} " matches "{mydocs}".
    const QString key = placeholder.trimmed().toLower();
    const SpecialFolders &folders = SpecialFolders::instance();
    if (key == QLatin1String("{sysdir}"))
        return folders.path(SpecialFolders::System);
    // These fixed folders are not asked of the service, so an installed replacement does not
    // change them.
    if (key == QLatin1String("{sysdir32}"))
        return QStringLiteral("/usr/lib32");
    if (key == QLatin1String("{windir}"))
        return folders.path(SpecialFolders::Windows);
    if (key == QLatin1String("{mydocs}"))
        return folders.path(SpecialFolders::Documents);
    if (key == QLatin1String("{maindrive}"))
        return QStringLiteral("/");
    if (key == QLatin1String("{hosts}"))
        return QStringLiteral("/etc");
    return {};
}

QString locationFolder(const QString &location)
{
    // Only text starting with '{' is looked up; an unknown placeholder falls through and comes
    // back as written.
    if (location.startsWith(QLatin1Char('{'))) {
        const QString folder = placeholderFolder(location);
        if (!folder.isEmpty())
            return folder;
    }
    return location;
}

QString resolvePlaceholders(const QString &path)
{
    if (!path.startsWith(QLatin1Char('{')))
        return path;
    // The first '}' ends the placeholder: for "{mydocs}/a.txt", close is 7, left(8) is "{mydocs}"
    // and rest is "/a.txt".
    const int close = path.indexOf(QLatin1Char('}'));
    if (close < 0)
        return path;
    const QString folder = placeholderFolder(path.left(close + 1));
    if (folder.isEmpty())
        return path;
    QString rest = path.mid(close + 1);
    // Only the root ends with '/', so "{maindrive}/etc" gives "/etc" rather than "//etc".
    if (folder.endsWith(QLatin1Char('/')) && rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    return folder + rest;
}

} // namespace sw::platform
