// What the program knows of the system it runs on.

#include "app/core/osversion.h"

#include "platform/sysinfo.h"

namespace {
// Set before the facts are read, so the record is filled at most once per process, and every later
// getOsVersion returns a copy of the same s_record.
bool s_initialised = false;
OsVersionRecord s_record;
} // namespace

OsVersionRecord makeOsVersionRecord(const QString &systemName, const QString &release)
{
    OsVersionRecord r;
    sw::platform::parseRelease(release, r.majorVersion, r.minorVersion, r.buildNumber);
    r.versionText = systemName + QStringLiteral(" v") + QString::number(r.majorVersion) + QLatin1Char('.')
                    + QString::number(r.minorVersion) + QLatin1Char('.') + QString::number(r.buildNumber);
    // Major 6 and minor 1 give 601, so levels compare in version order as long as the minor number
    // stays below 100.
    r.versionLevel = r.majorVersion * 100 + r.minorVersion;
    r.platformId = 2;
    r.hasWideApi = true;
    return r;
}

void initApi()
{
    if (s_initialised)
        return;
    s_initialised = true;
    const sw::platform::SystemFacts facts = sw::platform::systemFacts();
    s_record = makeOsVersionRecord(facts.systemName, facts.release);
}

OsVersionRecord getOsVersion()
{
    initApi();
    return s_record;
}

QString trimNull(const QString &text)
{
    // indexOf gives -1 when there is no NUL, and then the whole text is returned; "ab\0cd" becomes
    // "ab".
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}
