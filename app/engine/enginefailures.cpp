// The engine-wide channel for unexpected failures.

#include "app/engine/enginefailures.h"

#include <QDebug>
#include <QList>
#include <QMutex>

namespace {

EngineErrorSink &errorSink()
{
    static EngineErrorSink sink;
    return sink;
}

// The lists of failures alive, oldest first, and the lock that guards them
// and their texts (a worker thread may report too).
QMutex &failuresLock()
{
    static QMutex lock;
    return lock;
}

QList<EngineFailures *> &liveFailures()
{
    static QList<EngineFailures *> lists;
    return lists;
}

} // namespace

void setEngineErrorSink(EngineErrorSink sink)
{
    errorSink() = std::move(sink);
}

void reportEngineError(const QString &text)
{
    {
        const QMutexLocker locker(&failuresLock());
        if (!liveFailures().isEmpty()) {
            liveFailures().last()->m_texts.append(text);
            return;
        }
    }
    if (errorSink())
        errorSink()(text);
    else
        qWarning().noquote() << text;
}

EngineFailures::EngineFailures()
{
    const QMutexLocker locker(&failuresLock());
    liveFailures().append(this);
}

EngineFailures::~EngineFailures()
{
    const QMutexLocker locker(&failuresLock());
    liveFailures().removeOne(this);
}

QStringList EngineFailures::texts() const
{
    const QMutexLocker locker(&failuresLock());
    return m_texts;
}

QStringList EngineFailures::take()
{
    const QMutexLocker locker(&failuresLock());
    return std::exchange(m_texts, {});
}
