// What the running system says of itself.

#include "platform/sysinfo.h"

#include <QRegularExpression>

#include <sys/utsname.h>

namespace sw::platform {

void parseRelease(const QString &release, int &major, int &minor, int &build)
{
    // All three start at zero, so a release that does not begin with a digit leaves 0.0.0.
    major = minor = build = 0;
    // Missing parts capture as empty and toInt gives 0: "6.1.0-18-amd64" gives 6, 1, 0 and "5.15"
    // gives 5, 15, 0.
    static const QRegularExpression numbers(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const QRegularExpressionMatch m = numbers.match(release);
    if (!m.hasMatch())
        return;
    major = m.captured(1).toInt();
    minor = m.captured(2).toInt();
    build = m.captured(3).toInt();
}

SystemFacts systemFacts()
{
    SystemFacts facts;
    struct utsname name;
    // A failing uname leaves empty names and zeros.
    if (uname(&name) != 0)
        return facts;
    facts.systemName = QString::fromLocal8Bit(name.sysname);
    facts.release = QString::fromLocal8Bit(name.release);
    parseRelease(facts.release, facts.major, facts.minor, facts.build);
    return facts;
}

} // namespace sw::platform
