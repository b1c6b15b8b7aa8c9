// What the running system says of itself.

#pragma once

#include <QString>

namespace sw::platform {

// What the running system says of itself (uname).
struct SystemFacts
{
    QString systemName; // "Linux"
    QString release; // "6.1.0-18-amd64"
    int major = 0;
    int minor = 0;
    int build = 0; // the third number of the release, 0 when absent
};

SystemFacts systemFacts();

// Splits a kernel release text such as "6.1.0-18-amd64" into its numbers.
void parseRelease(const QString &release, int &major, int &minor, int &build);

} // namespace sw::platform
