// What the program knows of the system it runs on.

#pragma once

#include <QString>

// What the program knows of the system it runs on. The record keeps the
// fields the program has always had; on this system every flag that names a
// particular old system is false, and `hasWideApi` is true: file names reach
// the system and the hashing library as full Unicode.
struct OsVersionRecord
{
    QString versionText; // system name, " v", major.minor.build
    int versionLevel = 0; // major * 100 + minor
    int ntLevel = 0;
    int win9xLevel = 0;
    int majorVersion = 0;
    int minorVersion = 0;
    int buildNumber = 0;
    QString servicePackText;
    int platformId = 0; // 2: the Unicode calls are available
    bool isWin32s = false;
    bool isWin9x = false;
    bool isNT = false;
    bool isWin95 = false;
    bool isWin95OSR2 = false;
    bool isWin98 = false;
    bool isWin98SE = false;
    bool isWinMe = false;
    bool isWin9xNotMe = false;
    bool isNT3 = false;
    bool isNT40 = false;
    bool isNT4Build1381 = false;
    bool isNTMajor4 = false;
    bool isWin2000 = false;
    bool isWinXP = false;
    bool isWin2003 = false;
    bool isVista = false;
    bool hasWideApi = false;
};

// Fills the record once, at the first call that needs it.
void initApi();

// A copy of the system's record.
OsVersionRecord getOsVersion();

// The record for a system of the given name and release text ("6.1.0-18-amd64").
OsVersionRecord makeOsVersionRecord(const QString &systemName, const QString &release);

// The text up to its first NUL character, or the whole text when it has none.
QString trimNull(const QString &text);
