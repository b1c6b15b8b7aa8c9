#include "app/engine/task.h"

#include <QDebug>

namespace {
EngineErrorSink &errorSink()
{
    static EngineErrorSink sink;
    return sink;
}
} // namespace

void setEngineErrorSink(EngineErrorSink sink)
{
    errorSink() = std::move(sink);
}

void reportEngineError(int number, const QString &description, const QString &label)
{
    const QString text = QString::number(number) + QLatin1Char(' ') + description
                         + QStringLiteral("\r\n") + label;
    if (errorSink())
        errorSink()(text);
    else
        qWarning().noquote() << text;
}

cTask::cTask() = default;

cTask::~cTask()
{
    Clear(false);
}

std::shared_ptr<cFileType> cTask::locationList(qint32 index) const
{
    return m_locations.at(index);
}

std::shared_ptr<cFileType> cTask::exceptionList(qint32 index) const
{
    return m_exceptions.at(index);
}

std::shared_ptr<cHandleType> cTask::saveEvents() const
{
    if (!m_saveEvents)
        m_saveEvents = std::make_shared<cHandleType>();
    return m_saveEvents;
}

std::shared_ptr<cHandleType> cTask::messages() const
{
    if (!m_messages)
        m_messages = std::make_shared<cHandleType>();
    return m_messages;
}

std::shared_ptr<cTimeType> cTask::startTime() const
{
    if (!m_startTime)
        m_startTime = std::make_shared<cTimeType>();
    return m_startTime;
}

void cTask::Clear(bool noException)
{
    m_locations.clear();
    if (!noException)
        m_exceptions.clear();
}

void cTask::addElement(qint32 nElement, const QString &nName, qint32 nType, const QString &nFiles,
                       bool nSubFolders, bool nHidden)
{
    appendFileType(nElement == elementException ? m_exceptions : m_locations, nName, nType, nFiles,
                   nSubFolders, nHidden);
}

void cTask::appendFileType(QList<std::shared_ptr<cFileType>> &list, const QString &nName,
                           qint32 nType, const QString &nFiles, bool nSubFolders, bool nHidden)
{
    auto element = std::make_shared<cFileType>();
    element->setFileFiles(nFiles);
    element->setFileHidden(nHidden);
    element->setFilename(nName);
    element->setFileSubfolders(nSubFolders);
    element->setFileType(nType);
    list.append(element);
}

void cTask::readHeader(const QString &, const QString &, qint16, const QString &) {}
bool cTask::loadFromFile() { return false; }
void cTask::loadFolderSettings() {}
QString cTask::toString(bool) const { return QString(); }
QString cTask::getTagValue(const QString &) const { return QString(); }
cTask::ParsedElement cTask::parseElement(const QString &) { return {}; }
void cTask::readElement(const ParsedElement &, qint16, const QString &, bool) {}
void cTask::flushPendingElement() {}
