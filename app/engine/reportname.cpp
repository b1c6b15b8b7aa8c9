// The path of the report file of a task run.

#include "app/engine/reportname.h"

namespace {

// The longest file name (in bytes) the usual Linux file systems take.
constexpr qsizetype kMaxNameBytes = 255;

} // namespace

QString reportFilePath(const QString &logFolder, const QDateTime &start, const QString &taskName, qint32 reportCount)
{
    QString name;
    name.reserve(taskName.size());
    for (const QChar c : taskName)
        name += (c == QLatin1Char('/') || c.unicode() < 0x20 || c.unicode() == 0x7f) ? QLatin1Char('_') : c;

    const QString head = start.toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss")) + QLatin1Char('_');
    const QString tail = QLatin1Char('_') + QString::number(reportCount) + QStringLiteral(".txt");
    const qsizetype room = kMaxNameBytes - head.toUtf8().size() - tail.toUtf8().size();
    while (!name.isEmpty() && name.toUtf8().size() > room) {
        name.chop(1);
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1); // never half a character
    }

    QString folder = logFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + head + name + tail;
}
