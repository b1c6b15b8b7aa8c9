// Settings files as a damaged disk, a careless edit or another user leave
// them, read as the window reads "settings.dat": the seeds of
// tests/fuzz/corpus/settings as they stand, files the program writes, and
// mutations of both made from a fixed seed (bytes flipped, dropped and
// added, numbers of the layout set to their extremes, the file cut). Built
// with the address and the undefined-behaviour sanitizers, a fault of the
// reader ends the run there. Every file either reads as no settings file,
// with the defaults, or holds exactly what the program would write for the
// values read: read and written back, its bytes are the same.
//
// SW_FUZZ_RUNS sets the number of mutations (3000 by default), SW_FUZZ_SEED
// the first seed; a long sweep is run as several of some thousand each, as a
// test ends after three minutes.

#include "app/ui/main/settingsfile.h"
#include "environment.h"
#include "fixtures/settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <random>

namespace {

const QString defaultTasks = QStringLiteral("/home/u/.local/share/Sumwright/Tasks");

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::vector<std::pair<QString, QByteArray>> seeds()
{
    std::vector<std::pair<QString, QByteArray>> all;
    QDirIterator it(sw::test::sourceRoot() + QStringLiteral("/tests/fuzz/corpus/settings"), QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        all.emplace_back(QFileInfo(path).fileName(), readAll(path));
    }
    std::sort(all.begin(), all.end());
    MainSettings one = defaultSettings(defaultTasks);
    one.chkCPU = 0;
    one.StandardTask = QStringLiteral("/home/u/Aufträge/täglich.md5");
    all.emplace_back(QStringLiteral("written: all values changed"),
                     settingsFileBytes(sw::test::changedSettings(), defaultTasks));
    all.emplace_back(QStringLiteral("written: two values changed"), settingsFileBytes(one, defaultTasks));
    return all;
}

// One mutation of `bytes`, drawn from `random`.
void mutate(QByteArray &bytes, std::mt19937 &random)
{
    const auto below = [&random](qsizetype n) { return n <= 0 ? 0 : qsizetype(random() % quint32(n)); };
    // Numbers of the layout: counts, lengths, type numbers (13 is the bit
    // array, 10 a text, 2 a number), null flags.
    static const quint32 kNumbers[] = {0, 1, 2, 10, 13, 33, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF};
    switch (random() % 6) {
    case 0: // a byte flipped
        if (!bytes.isEmpty())
            bytes[below(bytes.size())] = char(random());
        break;
    case 1: // a 32-bit number at any place set to an extreme
        if (bytes.size() >= 4) {
            const qsizetype at = below(bytes.size() - 3);
            const quint32 n = kNumbers[random() % std::size(kNumbers)];
            for (int i = 0; i < 4; ++i)
                bytes[at + i] = char(n >> (24 - 8 * i));
        }
        break;
    case 2: // cut
        bytes.truncate(below(bytes.size() + 1));
        break;
    case 3: // bytes dropped
        if (!bytes.isEmpty())
            bytes.remove(below(bytes.size()), 1 + below(8));
        break;
    case 4: // bytes added
        bytes.insert(below(bytes.size() + 1), QByteArray(1 + below(8), char(random())));
        break;
    default: // a stretch doubled
        if (!bytes.isEmpty()) {
            const qsizetype at = below(bytes.size());
            bytes.insert(at, bytes.mid(at, 1 + below(12)));
        }
        break;
    }
}

// Reads `bytes` through a file as the window does; a file that reads
// writes back the same bytes, one that does not gives the defaults.
void readBack(const QString &path, const QByteArray &bytes, const QString &name)
{
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    MainSettings read = sw::test::changedSettings();
    QByteArray stored;
    const SettingsRead result = readSettingsFile(path, defaultTasks, read, &stored);
    if (result == SettingsRead::Read) {
        const auto bag = deserializeBag(bytes);
        ASSERT_TRUE(bag.has_value()) << name.toStdString();
        EXPECT_EQ(serializeBag(*bag), bytes) << name.toStdString() << ": read, but written back otherwise";
        EXPECT_EQ(read, settingsFromBag(*bag, defaultTasks)) << name.toStdString();
    } else {
        EXPECT_EQ(result, SettingsRead::Unreadable) << name.toStdString();
        EXPECT_EQ(read, defaultSettings(defaultTasks)) << name.toStdString();
    }
}

} // namespace

TEST(SettingsFuzz, TheSeedsAndTheirMutationsReadAsSettingsOrAsNone)
{
    const QString folder = sw::test::sandboxRoot() + QStringLiteral("/settingsfuzz");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/settings.dat");
    const auto all = seeds();
    ASSERT_GE(all.size(), 3u) << "the corpus's settings files are missing";
    for (const auto &[name, bytes] : all) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_NO_FATAL_FAILURE(readBack(path, bytes, name));
    }
    // The file found by fuzzing the start is no settings file.
    MainSettings read;
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(sw::test::sourceRoot()
                                + QStringLiteral("/tests/fuzz/corpus/settings/a-bit-array-of-negative-length.dat"),
                            path));
    EXPECT_EQ(readSettingsFile(path, defaultTasks, read), SettingsRead::Unreadable);

    const int runs = qEnvironmentVariableIsSet("SW_FUZZ_RUNS") ? qEnvironmentVariableIntValue("SW_FUZZ_RUNS") : 3000;
    const quint32 first = quint32(qEnvironmentVariableIntValue("SW_FUZZ_SEED"));
    int readAsSettings = 0;
    for (int run = 0; run < runs; ++run) {
        std::mt19937 random(first + quint32(run));
        const auto &[name, seed] = all[random() % all.size()];
        QByteArray bytes = seed;
        const int steps = 1 + int(random() % 4);
        for (int i = 0; i < steps; ++i)
            mutate(bytes, random);
        const QString what = QStringLiteral("%1, seed %2").arg(name).arg(first + quint32(run));
        ASSERT_NO_FATAL_FAILURE(readBack(path, bytes, what));
        MainSettings settings;
        readAsSettings += readSettingsFile(path, defaultTasks, settings) == SettingsRead::Read ? 1 : 0;
    }
    // Mutations that keep a file whole (a value flipped within its range, a
    // stretch cut and doubled back) still read: the reader is not one that
    // refuses everything.
    if (runs >= 1000) {
        EXPECT_GT(readAsSettings, 0);
    }
}
