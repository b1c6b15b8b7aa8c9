// Every file the core writes goes through the save file: a write that fails
// (here a full disk, injected) leaves the old file byte for byte and says why.

#include "filebytes.h"
#include "app/core/files.h"
#include "app/core/hashlist.h"
#include "app/core/listfiles.h"
#include "app/core/programstate.h"
#include "app/core/relay.h"
#include "environment.h"
#include "platform/savefile.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <functional>

namespace {

using sw::test::readBytes;
using sw::test::writeBytes;

// One core writer under test: name labels the test instance, and write performs the save to the
// given path.
struct Writer
{
    const char *name;
    const char *file; // in the data folder
    // Writes the file; false on failure, with the reason in `error` where the
    // writer gives one.
    std::function<bool(const QString &path, QString *error)> write;
};

// Each test runs in an empty sandbox folder set as the data folder, so writers that choose their
// own place, like the command file, also write there. TearDown restores the previous data folder
// and removes any injected fault, even after a failed assertion.
class SavePath : public ::testing::TestWithParam<Writer>
{
protected:
    void SetUp() override
    {
        savedData = programState().settings.dataFolder();
        folder = sw::test::sandboxRoot() + QStringLiteral("/savepath");
        // Emptying the folder first keeps the later check, that only the writer's file exists,
        // from seeing leftovers of an earlier run.
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        programState().settings.setDataFolder(folder);
    }
    void TearDown() override
    {
        sw::platform::clearSaveFileFaults();
        programState().settings.setDataFolder(savedData);
    }
    QString folder;
    QString savedData;
};

TEST_P(SavePath, FullDiskKeepsTheOldFileAndSaysSo)
{
    const Writer &writer = GetParam();
    const QString path = folder + QLatin1Char('/') + QLatin1String(writer.file);
    // 200 reports' worth of old content.
    const QByteArray old = QByteArray("Nightly\t2\t/data/Log/r.txt\t20261214090000\r\n").repeated(200);
    writeBytes(path, old);

    sw::platform::SaveFileFaults faults;
    // A write limit of zero with ENOSPC makes the save file fail on the first byte, as a full disk
    // would.
    faults.writeLimit = 0;
    faults.writeError = ENOSPC;
    sw::platform::setSaveFileFaults(faults);
    QString error = QStringLiteral("<none>");
    EXPECT_FALSE(writer.write(path, &error));
    // Clearing here lets the second write below run without the fault.
    sw::platform::clearSaveFileFaults();

    EXPECT_EQ(readBytes(path), old);
    // Writers that report no reason, here the command file and the file copy, leave the
    // placeholder, so the message is checked only when one was given.
    if (error != QLatin1String("<none>")) {
        EXPECT_TRUE(error.startsWith(QStringLiteral("Auf dem Datenträger ist nicht genug Platz"))) << error.toStdString();
    }
    // Listing hidden files too shows that the failed write left no temporary or partial file
    // beside the target.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QLatin1String(writer.file)});

    // Without the fault the same call replaces the file.
    EXPECT_TRUE(writer.write(path, nullptr));
    // The new content differs from the repeated old lines, so inequality shows the file was
    // replaced.
    EXPECT_NE(readBytes(path), old);
}

// Each writer's name becomes the test suffix, as in
// Writers/SavePath.FullDiskKeepsTheOldFileAndSaysSo/HashList.
INSTANTIATE_TEST_SUITE_P(
    Writers, SavePath,
    ::testing::Values(
        Writer{"ListFile", "log.dat",
               [](const QString &path, QString *error) {
                   return writeListFile(path, {QStringLiteral("one line")}, error);
               }},
        Writer{"HashList", "export.txt",
               [](const QString &path, QString *error) {
                   return writeHashListFile(path, {HashListRow{QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"),
                                                               QStringLiteral("/a.txt")}},
                                            QDateTime(QDate(2026, 12, 14), QTime(9, 0)), error);
               }},
        Writer{"CommandFile", "command.dat", [](const QString &, QString *) { return writeCommandFile(QStringLiteral("-s")); }},
        Writer{"FileCopy", "copy.md5",
               [](const QString &path, QString *) {
                   const QString source = path + QStringLiteral(".source");
                   QFile f(source);
                   // Eight is the length of "copied\r\n"; a short write counts as a failed setup.
                   if (!f.open(QIODevice::WriteOnly) || f.write("copied\r\n") != 8)
                       return false;
                   f.close();
                   // copyFileFailed is true on failure, hence the negation.
                   const bool copied = !copyFileFailed(source, path);
                   // Removing the source leaves only the target for the listing check.
                   QFile::remove(source);
                   return copied;
               }}),
    [](const auto &param) { return std::string(param.param.name); });

} // namespace
