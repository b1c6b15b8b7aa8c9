#include "app/core/appsettings.h"

#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>

bool AppSettings::initDataFolder(const QString &root)
{
    m_dataFolder = root.isEmpty() ? sw::platform::dataFolder() : root;
    QDir dir;
    if (!QFileInfo(m_dataFolder).isDir()) {
        if (!dir.mkpath(m_dataFolder))
            return false;
        m_firstRun = true;
    }
    setDataFolder(m_dataFolder);
    const bool log = dir.mkpath(m_logFolder);
    const bool tasks = dir.mkpath(m_tasksFolder);
    return log && tasks;
}

void AppSettings::setDataFolder(const QString &root)
{
    m_dataFolder = root;
    m_logFolder = root + QStringLiteral("/Log");
    m_tasksFolder = root + QStringLiteral("/Tasks");
    m_defaultTasksFolder = m_tasksFolder;
}
