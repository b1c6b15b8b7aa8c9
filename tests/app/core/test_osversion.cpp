/*
 * Tests the operating-system record built from a system name and a kernel release, the cutting of
 * a string at its first null character, and the adding and removing of this program's session
 * autostart entry under the test sandbox's home.
 */
#include "app/core/autostart.h"
#include "app/core/osversion.h"

#include "environment.h"

#include <gtest/gtest.h>

#include <QFile>

TEST(OsVersion, RecordDescribesThisSystem)
{
    // The part of the release after the dash is dropped; the level 601 is 6*100+1 from major 6 and
    // minor 1.
    const OsVersionRecord r = makeOsVersionRecord(QStringLiteral("Linux"), QStringLiteral("6.1.0-18-amd64"));
    EXPECT_EQ(r.versionText, QStringLiteral("Linux v6.1.0"));
    EXPECT_EQ(r.versionLevel, 601);
    EXPECT_TRUE(r.hasWideApi);
    EXPECT_EQ(r.platformId, 2);
    EXPECT_FALSE(r.isNT || r.isWin9x || r.isVista || r.isWinXP || r.isWin32s);
    EXPECT_EQ(r.ntLevel, 0);
    EXPECT_EQ(r.win9xLevel, 0);
    EXPECT_TRUE(getOsVersion().hasWideApi);
    EXPECT_TRUE(getOsVersion().versionText.contains(QStringLiteral(" v")));
}

TEST(OsVersion, TrimNullCutsAtTheFirstNull)
{
    EXPECT_EQ(trimNull(QStringLiteral("abc")), QStringLiteral("abc"));
    EXPECT_EQ(trimNull(QString(QChar(0)) + QStringLiteral("abc")), QString());
    EXPECT_EQ(trimNull(QStringLiteral("ab") + QChar(0) + QStringLiteral("cd")), QStringLiteral("ab"));
    EXPECT_EQ(trimNull(QString()), QString());
}

TEST(StartWithSession, SetAndRemoveTheEntryForThisProgram)
{
    ASSERT_TRUE(setAutostart(QStringLiteral("Sumwright"), autostartData()));
    const QString file = sw::test::sandboxRoot() + QStringLiteral("/home/.config/autostart/Sumwright.desktop");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("\" -s\n"));
    f.close();
    EXPECT_TRUE(removeAutostart(QStringLiteral("Sumwright")));
    // The entry is gone after the first removal, so a second removal returns false.
    EXPECT_FALSE(removeAutostart(QStringLiteral("Sumwright")));
}
