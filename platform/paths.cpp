#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace sw::platform {

namespace {
QString &programFolderOverride()
{
    static QString folder;
    return folder;
}
} // namespace

QString programFolder()
{
    if (!programFolderOverride().isEmpty())
        return programFolderOverride();
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

void setProgramFolder(const QString &folder)
{
    programFolderOverride() = folder;
}

QString dataFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/Sumwright"));
}

bool ensureDataFolder()
{
    QDir dir;
    const QString root = dataFolder();
    return dir.mkpath(root + QStringLiteral("/Log")) && dir.mkpath(root + QStringLiteral("/Tasks"));
}

QString workFolder()
{
    static std::unique_ptr<QTemporaryDir> dir;
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/sumwright-XXXXXX"));
        if (!dir->isValid()) {
            dir.reset();
            return {};
        }
        QFile::setPermissions(dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return dir->path();
}

namespace {
uid_t &runtimeOwner()
{
    static uid_t owner = getuid();
    return owner;
}
} // namespace

void setRuntimeOwnerForTests(unsigned owner)
{
    runtimeOwner() = owner;
}

QString runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return runtime;
    const QString fallback = QDir::tempPath() + QStringLiteral("/sumwright-runtime-") + QString::number(getuid());
    const QByteArray path = QFile::encodeName(fallback);
    // Made by us, or else used only when it is plainly ours: a real folder
    // (never a link), owned by us, open to us alone. Nothing of anyone else's
    // is ever changed.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        qDebug("runtime folder %s cannot be made: no instance relay", path.constData());
        return {};
    }
    struct stat st;
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != runtimeOwner()
        || (st.st_mode & 07777) != 0700) {
        qDebug("runtime folder %s is not a private folder of ours: no instance relay", path.constData());
        return {};
    }
    return fallback;
}

} // namespace sw::platform
