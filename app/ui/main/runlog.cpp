// The log of the page whose run is going on: RunLog.

#include "app/ui/main/runlog.h"

#include "app/core/datekeys.h"
#include "app/ui/main/formhelpers.h"

#include <tessellink/xptext.h>

#include <QElapsedTimer>

#include <utility>

RunLog::RunLog()
{
    // Installs the default clock at once, so m_clock is never empty when queue or due call it.
    setClock({});
}

void RunLog::setClock(Clock clock)
{
    if (!clock) {
        // One timer shared by every RunLog, started at the first call: elapsed milliseconds from
        // then on.
        clock = [] {
            static QElapsedTimer steady;
            if (!steady.isValid())
                steady.start();
            return steady.elapsed();
        };
    }
    m_clock = std::move(clock);
}

QString RunLog::resultLine(const QString &line)
{
    return resultLine(line, currentDateTime());
}

QString RunLog::resultLine(const QString &line, const QDateTime &moment)
{
    return formatDateTime(moment) + QStringLiteral(": ") + line;
}

void RunLog::appendLine(tessellink::XPText *box, const QString &line, bool clearFirst)
{
    if (!box)
        return;
    // Added at the end: thousands of lines cost in proportion to their count.
    if (clearFirst)
        box->setText(line + formhelpers::crLf);
    else
        box->appendText(line + formhelpers::crLf);
}

void RunLog::start(tessellink::XPText *box, const QString &firstLine)
{
    m_box = box;
    if (!box)
        return;
    appendLine(box, firstLine, true);
    // The early lines are moved out, so a second start does not repeat them.
    for (const QString &line : std::exchange(m_earlyLines, {}))
        appendLine(box, line, false);
}

void RunLog::queue(tessellink::XPText *box, const QString &line)
{
    // A line for another box sends the waiting batch to its own box first, keeping each line's
    // order and target.
    if (m_pendingBox != box)
        flush();
    m_pendingBox = box;
    m_pending += line;
    m_pending += formhelpers::crLf;
    // The batch's first line only stamps the time; a later line flushes once 100 ms have passed,
    // e.g. first at 1000, a line at 1100 appends the batch.
    if (m_pendingSince < 0)
        m_pendingSince = m_clock();
    else if (due())
        flush();
}

bool RunLog::due() const
{
    return m_pendingSince >= 0 && m_clock() - m_pendingSince >= kFlushEveryMs;
}

void RunLog::flushIfDue()
{
    if (due())
        flush();
}

void RunLog::flush()
{
    // Resets the batch even when nothing could be appended.
    if (!m_pending.isEmpty() && m_pendingBox)
        m_pendingBox->appendText(m_pending);
    m_pending.clear();
    m_pendingBox = nullptr;
    m_pendingSince = -1;
}

void RunLog::forget()
{
    m_box = nullptr;
    m_earlyLines.clear();
}
