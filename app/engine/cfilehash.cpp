#include "app/engine/cfilehash.h"

#include <QElapsedTimer>

#include <cmath>

cFileHash::cFileHash(QObject *parent)
    : QObject(parent)
{
    hashOBJ = new cHash(this);
    connect(hashOBJ, &cHash::Status, this, &cFileHash::hashOBJ_Status);
    m_cancel = false;
    m_active = false;
    m_tempFolder = m_files.getTmpPath();
}

cFileHash::~cFileHash() = default;

void cFileHash::hashOBJ_Status(qint16 percent)
{
    emit FileStatus(m_currentModus, percent);
}

void cFileHash::setCancel(bool value)
{
    m_cancel = value;
    m_files.setCancel(value);
    hashOBJ->setCancel(value);
}

void cFileHash::letCustomFolder(const QString &value)
{
    m_customFolder = value;
    if (m_files.canSaveInFolder(value))
        m_folderAccepted = true;
    else
        emit SelectNewFolder(value);
}

double cFileHash::TimerEx()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    // Seconds with four decimal places.
    return double(clock.nsecsElapsed() / 100000) / 10000.0;
}

QString cFileHash::getTime() const
{
    // Whole seconds, a half going to the even neighbour.
    return formatElapsed(qint64(std::nearbyint(m_elapsed)));
}

QString cFileHash::formatElapsed(qint64 seconds)
{
    if (seconds < 0)
        seconds = 0;
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds % 3600) / 60;
    const qint64 secs = seconds % 60;
    return QStringLiteral("%1:%2:%3")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(secs, 2, 10, QLatin1Char('0'));
}

QStringList cFileHash::splitLines(const QString &text, const QString &separator)
{
    if (separator.isEmpty() || !text.contains(separator))
        return QStringList{text};
    return text.split(separator);
}

double cFileHash::beginRun()
{
    m_elapsed = 0;
    m_active = true;
    m_cancel = false;
    m_fileCount = 0;
    m_currentFiles = 0;
    m_useCustomRoot = false;
    return TimerEx();
}
