// Elapsed seconds as the text "hh:mm:ss".

#pragma once

#include <QLatin1Char>
#include <QString>
#include <QtGlobal>

// "hh:mm:ss" of whole seconds; hours may take more than two digits.
inline QString formatElapsed(qint64 seconds)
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
