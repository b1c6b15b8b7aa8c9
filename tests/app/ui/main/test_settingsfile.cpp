#include "app/ui/main/settingsfile.h"
#include "environment.h"
#include "fixtures/settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

const QString defaultTasks = QStringLiteral("/home/u/.local/share/Sumwright/Tasks");

class SettingsFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = sw::test::sandboxRoot() + QStringLiteral("/settingsfile");
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        path = folder + QStringLiteral("/settings.dat");
    }
    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeBytes(const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString folder;
    QString path;
};

} // namespace

TEST_F(SettingsFile, AllFifteenValuesRoundTrip)
{
    const MainSettings changed = sw::test::changedSettings();
    ASSERT_TRUE(writeSettingsFile(path, changed, defaultTasks));
    MainSettings read;
    EXPECT_EQ(readSettingsFile(path, defaultTasks, read), SettingsRead::Read);
    EXPECT_EQ(read, changed);
    EXPECT_EQ(settingsToBag(changed, defaultTasks).keys(),
              (QStringList{"chkNewFiles", "chkDeletedFiles", "chkSubFolders", "chkHidden", "chkWindowsStart",
                           "chkTraySymbol", "chkCPU", "chkNoMessage", "chkReport", "cboDays", "SaveTasks",
                           "StandardTask", "chkCustomFolder", "chkCustomOutput", "detailsVisible"}));
}

TEST_F(SettingsFile, DefaultsAreNotStoredAndMissingKeysReadAsDefaults)
{
    const MainSettings defaults = defaultSettings(defaultTasks);
    EXPECT_EQ(defaults.cboDays, 29);
    EXPECT_EQ(defaults.SaveTasks, defaultTasks);
    EXPECT_TRUE(settingsToBag(defaults, defaultTasks).isEmpty());

    MainSettings one = defaults;
    one.chkCPU = 0;
    EXPECT_EQ(settingsToBag(one, defaultTasks).keys(), QStringList{QStringLiteral("chkCPU")});
    ASSERT_TRUE(writeSettingsFile(path, one, defaultTasks));
    MainSettings read;
    ASSERT_EQ(readSettingsFile(path, defaultTasks, read), SettingsRead::Read);
    EXPECT_EQ(read, one);
}

TEST_F(SettingsFile, MissingAndUnreadableFilesGiveTheDefaults)
{
    MainSettings read = sw::test::changedSettings();
    EXPECT_EQ(readSettingsFile(path, defaultTasks, read), SettingsRead::Missing);
    EXPECT_EQ(read, defaultSettings(defaultTasks));

    const QByteArray good = serializeBag(settingsToBag(sw::test::changedSettings(), defaultTasks));
    // A bag of one entry as the file holds it.
    const auto one = [](const char *key, const QVariant &value) {
        tessellink::PropertyBag bag;
        bag.append(QString::fromLatin1(key), value);
        return serializeBag(bag);
    };
    // The bytes with the one `from` the end set to `value`.
    const auto flipped = [](QByteArray bytes, qsizetype from, char value) {
        bytes[bytes.size() - from] = value;
        return bytes;
    };
    const QByteArray bad[] = {
        QByteArray("chkCPU=0\r\n"),
        good.left(good.size() - 3), // cut short
        good + "x", // something behind the last entry
        QByteArray(),
        // Found by fuzzing the start: a value that claims the bit-array type
        // with a length of -1 (the toolkit's reader of that type writes out
        // of bounds).
        readAll(sw::test::sourceRoot() + QStringLiteral("/tests/fuzz/corpus/settings/a-bit-array-of-negative-length.dat")),
        one("chkCPU", QVariant(QStringLiteral("0"))), // a key in another type than its own
        one("cboDays", QVariant(qint32(3))), // a number, but not the short the day index is
        one("chkUnknown", QVariant(qint32(0))), // a key the file does not have
        // A value marked null, and a yes/no that is neither: not what the
        // program writes.
        flipped(one("chkCPU", QVariant(qint32(0))), 5, 1),
        flipped(one("detailsVisible", QVariant(true)), 1, 2),
    };
    for (const QByteArray &bytes : bad) {
        writeBytes(bytes);
        read = sw::test::changedSettings();
        EXPECT_EQ(readSettingsFile(path, defaultTasks, read), SettingsRead::Unreadable) << bytes.size();
        EXPECT_EQ(read, defaultSettings(defaultTasks));
    }
    // A folder in the file's place.
    QFile::remove(path);
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_EQ(readSettingsFile(path, defaultTasks, read), SettingsRead::Unreadable);
}

TEST_F(SettingsFile, ValuesOfTheWrongTypeOrOutOfRangeReadAsDefaults)
{
    tessellink::PropertyBag bag;
    bag.append(QStringLiteral("chkCPU"), QVariant(QStringLiteral("0")))
        .append(QStringLiteral("chkHidden"), QVariant(qint32(7)))
        .append(QStringLiteral("cboDays"), QVariant::fromValue(qint16(90)))
        .append(QStringLiteral("SaveTasks"), QVariant(qint32(3)))
        .append(QStringLiteral("chkReport"), QVariant(qint32(0)))
        .append(QStringLiteral("chkReport"), QVariant(qint32(1))); // the first entry wins
    const MainSettings s = settingsFromBag(bag, defaultTasks);
    EXPECT_EQ(s.chkCPU, 1);
    EXPECT_EQ(s.chkHidden, 1);
    EXPECT_EQ(s.cboDays, 29);
    EXPECT_EQ(s.SaveTasks, defaultTasks);
    EXPECT_EQ(s.chkReport, 0);
}

TEST_F(SettingsFile, FailedWriteKeepsTheOldFile)
{
    ASSERT_TRUE(writeSettingsFile(path, sw::test::changedSettings(), defaultTasks));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    EXPECT_FALSE(writeSettingsFile(path + QStringLiteral("/below"), defaultSettings(defaultTasks), defaultTasks));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}
