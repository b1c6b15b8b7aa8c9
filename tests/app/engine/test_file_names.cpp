// File names that are not valid UTF-8: created, verified and updated by the
// bytes they have on disk; check files made on Windows still read as
// Windows-1252.

#include "app/core/files.h"
#include "app/core/textcodec.h"
#include "app/engine/entrynames.h"
#include "app/engine/visiblecontrols.h"
#include "environment.h"
#include "test_verify_support.h"

#include <QByteArrayList>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace verifytest;

namespace {

// Writes a file under the path's own bytes, making its folders.
void writeRaw(const QByteArray &path, const QByteArray &data)
{
    for (qsizetype slash = path.indexOf('/', 1); slash > 0; slash = path.indexOf('/', slash + 1))
        ::mkdir(path.left(slash).constData(), 0700);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0) << path.toStdString();
    ASSERT_EQ(::write(fd, data.constData(), size_t(data.size())), data.size());
    ::close(fd);
}

QByteArray readRaw(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0)
        return QByteArray();
    QByteArray data;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        data.append(buffer, n);
    ::close(fd);
    return data;
}

// The lines of a file as bytes, without CR LF.
QByteArrayList rawLines(const QByteArray &path)
{
    QByteArray data = readRaw(path);
    if (data.endsWith("\r\n"))
        data.chop(2);
    QByteArrayList lines = data.split('\n');
    for (QByteArray &line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

// The findings of the event log by kind, each path as the engine names it.
std::map<QByteArray, QSet<QString>> rawEventLog(const QString &path)
{
    std::map<QByteArray, QSet<QString>> out;
    for (const QByteArray &line : rawLines(encodeFileName(path)))
        if (line.size() > 4)
            out[line.left(3)].insert(decodeFileName(line.mid(4)));
    return out;
}

class HostileNames : public EngineWorld
{
protected:
    void SetUp() override
    {
        EngineWorld::SetUp();
        base = encodeFileName(root);
        for (const QByteArray &name : kNames)
            writeRaw(base + name, "content of " + name);
    }

    // The temporary folder cannot remove what it cannot name.
    void TearDown() override
    {
        sw::test::removeTree(encodeFileName(dir.path()).constData());
    }

    // The text under which the engine names a file of the tree.
    QString nameOf(const QByteArray &relative) const { return decodeFileName(base + relative); }

    QSet<QString> namesOf(const QByteArrayList &relative) const
    {
        QSet<QString> out;
        for (const QByteArray &r : relative)
            out.insert(nameOf(r));
        return out;
    }

    // The entry line of a tree file as it must stand in a check file.
    QByteArray entryOf(const QByteArray &relative, const QByteArray &prefix = QByteArray()) const
    {
        return md5Of(readRaw(base + relative)).toLatin1() + '\t' + prefix + relative;
    }

    const QByteArrayList kNames{"caf\xe9.txt", "\xff\xfe", "dir\xe9/inner.txt"};
    QByteArray base;
};

// A folder run lists every file by its bytes, with its right digest.
TEST_F(HostileNames, CreateHoldsTheNameBytes)
{
    const QString file = createCheckFile(root);
    ASSERT_EQ(file, root + QStringLiteral("checksum.md5"));
    const QByteArrayList lines = rawLines(encodeFileName(file));
    for (const QByteArray &name : kNames)
        EXPECT_TRUE(lines.contains(entryOf(name))) << name.toHex().toStdString();
    EXPECT_TRUE(lines.contains(entryOf("sub/deep/e.bin")));
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const QByteArray &l) { return l.indexOf('\t') == 32; }), 8);
    for (const Event &e : events)
        EXPECT_NE(e.kind, 'E') << e;
}

// One changed, one deleted and one new file with such names, in a check file
// and in a task file: each finding names its file by its bytes, and the
// rewritten file keeps those bytes.
TEST_F(HostileNames, VerifyNamesChangedDeletedAndNewFiles)
{
    for (const bool taskFile : {false, true}) {
        SCOPED_TRACE(taskFile ? "task file" : "check file");
        const QString side = dir.path() + (taskFile ? QStringLiteral("/side/") : QStringLiteral("/side2/"));
        QDir().mkpath(side);
        writeRaw(base + "caf\xe9.txt", "content of caf\xe9.txt");
        writeRaw(base + "\xff\xfe", "content of \xff\xfe");
        ::unlink((base + "dir\xe9/n\xfc.txt").constData());
        const QString report = side + QStringLiteral("report.txt");
        const QString file =
            taskFile ? createTaskFile(folderTask(side + QStringLiteral("task.md5"), root)) : createCheckFile(root);
        ASSERT_FALSE(file.isEmpty());

        writeRaw(base + "caf\xe9.txt", "changed");
        ASSERT_EQ(::unlink((base + "\xff\xfe").constData()), 0);
        writeRaw(base + "dir\xe9/n\xfc.txt", "new");
        verify(file, true, true, QString(), taskFile ? report : QString());

        EXPECT_EQ(hash->changedFiles(), 1);
        EXPECT_EQ(hash->deletedFiles(), 1);
        EXPECT_EQ(hash->newFiles(), 1);
        EXPECT_EQ(hash->errors(), 0);
        const auto log = rawEventLog(hash->eventLogPath());
        if (taskFile) {
            // The report holds the names' bytes as they are.
            const QByteArray text = readRaw(encodeFileName(report));
            EXPECT_TRUE(text.contains("\r\n" + base + "caf\xe9.txt\r\n"));
            EXPECT_TRUE(text.contains("\r\n" + base + "\xff\xfe\r\n"));
            EXPECT_TRUE(text.contains("\r\n" + base + "dir\xe9/n\xfc.txt\r\n"));
        } else {
            EXPECT_EQ(log.at("CHA"), namesOf({"caf\xe9.txt"}));
            EXPECT_EQ(log.at("DEL"), namesOf({"\xff\xfe"}));
            EXPECT_EQ(log.at("NEW"), namesOf({"dir\xe9/n\xfc.txt"}));
            EXPECT_EQ(changedPaths(cFileHash::whichChanged), namesOf({"caf\xe9.txt"}));
            EXPECT_EQ(changedPaths(cFileHash::whichDeleted), namesOf({"\xff\xfe"}));
            EXPECT_EQ(changedPaths(cFileHash::whichNew), namesOf({"dir\xe9/n\xfc.txt"}));
        }
        const QByteArrayList rewritten = rawLines(encodeFileName(hash->tempHash()));
        const QByteArray prefix = taskFile ? base : QByteArray();
        EXPECT_TRUE(rewritten.contains(entryOf("caf\xe9.txt", prefix)));
        EXPECT_TRUE(rewritten.contains(entryOf("dir\xe9/inner.txt", prefix)));
        EXPECT_TRUE(rewritten.contains(entryOf("dir\xe9/n\xfc.txt", prefix)));
        EXPECT_FALSE(std::any_of(rewritten.begin(), rewritten.end(),
                                 [](const QByteArray &l) { return l.endsWith("\xff\xfe"); }));
    }
}

// A task whose locations have such names: the block holds their bytes, the
// task reads them back, and an update adds and drops single files by them.
TEST_F(HostileNames, TaskFileKeepsTheNameBytesThroughAnUpdate)
{
    const QString taskFile = dir.path() + QStringLiteral("/tasks/task.md5");
    auto task = folderTask(taskFile, nameOf("dir\xe9"));
    task->addElement(cTask::elementLocation, nameOf("caf\xe9.txt"), cFileType::typeFile);
    ASSERT_EQ(createTaskFile(task), taskFile);
    QByteArray text = readRaw(encodeFileName(taskFile));
    EXPECT_TRUE(text.contains("name=\"" + base + "dir\xe9\""));
    EXPECT_TRUE(text.contains("name=\"" + base + "caf\xe9.txt\""));
    EXPECT_TRUE(text.contains(entryOf("dir\xe9/inner.txt", base) + "\r\n"));
    EXPECT_TRUE(text.contains(entryOf("caf\xe9.txt", base) + "\r\n"));

    auto loaded = std::make_shared<cTask>();
    loaded->setFilename(taskFile);
    ASSERT_TRUE(loaded->loadFromFile());
    ASSERT_EQ(loaded->locationListCount(), 2);
    EXPECT_EQ(loaded->locationList(0)->Filename(), nameOf("dir\xe9"));
    EXPECT_EQ(loaded->locationList(1)->Filename(), nameOf("caf\xe9.txt"));

    // One single file more, one less.
    loaded->Clear(false);
    loaded->addElement(cTask::elementLocation, nameOf("dir\xe9"), cFileType::typeFolder, QStringLiteral("*"), true,
                       true);
    loaded->addElement(cTask::elementLocation, nameOf("\xff\xfe"), cFileType::typeFile);
    hash->setTask(loaded);
    ASSERT_EQ(hash->changeTask(), taskFile);
    text = readRaw(encodeFileName(taskFile));
    EXPECT_TRUE(text.contains("name=\"" + base + "\xff\xfe\""));
    EXPECT_FALSE(text.contains("caf\xe9"));
    EXPECT_TRUE(text.contains(entryOf("dir\xe9/inner.txt", base) + "\r\n"));
    EXPECT_TRUE(text.contains(entryOf("\xff\xfe", base) + "\r\n"));
    EXPECT_TRUE(text.contains("files=\"2\""));

    // The updated file verifies clean.
    verify(taskFile);
    EXPECT_EQ(hash->changedFiles() + hash->deletedFiles() + hash->newFiles() + hash->errors(), 0);
    EXPECT_EQ(hash->fileCount(), 2);
}

// A check file made on Windows names files in Windows-1252: where no file of
// the line's bytes exists, the line is read that way, and a deleted file is
// named as the file's other entries show.
TEST_F(HostileNames, Windows1252CheckFilesStillVerify)
{
    const QString folder = dir.path() + QStringLiteral("/win/");
    writeFile(folder + QStringLiteral("Prüfung.txt"), "checked");
    writeFile(folder + QStringLiteral("Übersicht/ä.txt"), "overview");
    QByteArray text = "; Pr\xfc"
                      "fsummen\r\n\r\n";
    text += md5Of("checked").toLatin1()
            + "\tPr\xfc"
              "fung.txt\r\n";
    text += md5Of("overview").toLatin1()
            + "\t\xdc"
              "bersicht\\\xe4.txt\r\n";
    text += md5Of("gone").toLatin1() + "\tgel\xf6scht.txt\r\n";
    const QString file = writeFile(folder + QStringLiteral("win.md5"), text);
    verify(file, false, true);

    EXPECT_EQ(hash->changedFiles(), 0);
    EXPECT_EQ(hash->errors(), 0);
    EXPECT_EQ(hash->deletedFiles(), 1);
    EXPECT_EQ(changedPaths(cFileHash::whichDeleted), QSet<QString>{folder + QStringLiteral("gelöscht.txt")});
    // The rewritten entries are UTF-8 now; the header line stays as it was.
    const QByteArrayList lines = rawLines(encodeFileName(hash->tempHash()));
    EXPECT_EQ(lines.value(0), QByteArray("; Pr\xfc"
                                         "fsummen"));
    EXPECT_TRUE(lines.contains(md5Of("checked").toLatin1() + "\tPrüfung.txt"));
    EXPECT_TRUE(lines.contains(md5Of("overview").toLatin1() + "\tÜbersicht\\ä.txt"));

    // The same line verifies the file of its bytes when that one exists.
    writeRaw(encodeFileName(folder)
                 + "Pr\xfc"
                   "fung.txt",
             "bytes");
    verify(file, false, true);
    EXPECT_EQ(changedPaths(cFileHash::whichChanged), QSet<QString>{decodeFileName(encodeFileName(folder)
                                                                                  + "Pr\xfc"
                                                                                    "fung.txt")});
}

// With no file to tell which reading a Windows-made check file uses (every
// entry that is not valid UTF-8 names a deleted file), its names are read
// as Windows-1252.
TEST_F(HostileNames, Windows1252EntriesThatAreAllDeletedAreNamedInThatReading)
{
    const QString folder = dir.path() + QStringLiteral("/gone/");
    writeFile(folder + QStringLiteral("plain.txt"), "plain");
    QByteArray text = "; Pr\xfc"
                      "fsummen\r\n\r\n";
    text += md5Of("plain").toLatin1() + "\tplain.txt\r\n";
    text += md5Of("gone").toLatin1() + "\tgel\xf6scht.txt\r\n";
    text += md5Of("gone too").toLatin1()
            + "\t\xdc"
              "bersicht.txt\r\n";
    const QString file = writeFile(folder + QStringLiteral("win.md5"), text);
    verify(file, false, true);

    EXPECT_EQ(hash->changedFiles(), 0);
    EXPECT_EQ(hash->deletedFiles(), 2);
    EXPECT_EQ(changedPaths(cFileHash::whichDeleted),
              (QSet<QString>{folder + QStringLiteral("gelöscht.txt"), folder + QStringLiteral("Übersicht.txt")}));
}

// The lines of a check file are read on several threads, in any order: an
// entry whose file exists under neither reading takes the reading of the
// first entry in the file whose file exists, whichever line was read first.
TEST_F(HostileNames, AnEntryOfNoFileTakesTheReadingOfTheFileFirstEntryThatExistsInAnyOrderOfReading)
{
    const QByteArray folder = encodeFileName(dir.path()) + "/order/";
    writeRaw(folder + "caf\xe9.txt", "bytes"); // the bytes' reading
    writeRaw(folder + "na\xc3\xafve.txt", "windows"); // the Windows-1252 reading of "na\xefve.txt"
    const QByteArray digest(32, '0');
    const QByteArray bytesLine = digest + "\tcaf\xe9.txt";
    const QByteArray windowsLine = digest + "\tna\xefve.txt";
    const QByteArray goneLine = digest + "\tgel\xf6scht.txt";
    const QString goneAsBytes = decodeFileName(goneLine);
    const QString goneAsWindows = QString::fromLatin1(digest) + QStringLiteral("\tgelöscht.txt");

    struct Case
    {
        QByteArrayList fileOrder;
        QString gone; // the deleted entry's text
    };
    const Case cases[] = {{{bytesLine, windowsLine, goneLine}, goneAsBytes},
                          {{windowsLine, bytesLine, goneLine}, goneAsWindows},
                          {{goneLine, windowsLine, bytesLine}, goneAsWindows},
                          {{goneLine, bytesLine, windowsLine}, goneAsBytes}};
    for (const Case &c : cases) {
        const QString file = decodeFileName(folder + "win.md5");
        writeRaw(folder + "win.md5", c.fileOrder.join("\r\n") + "\r\n");
        // Every order of reading the three lines.
        QByteArrayList order{bytesLine, windowsLine, goneLine};
        std::sort(order.begin(), order.end());
        do {
            EntryReadings readings(file, [&](const QString &pathText) { return decodeFileName(folder) + pathText; });
            for (const QByteArray &line : std::as_const(order)) {
                bool asBytes = false;
                const QString text = readings.lineText(line, &asBytes);
                const QString expected = line == bytesLine ? decodeFileName(bytesLine)
                                         : line == windowsLine
                                             ? QString::fromLatin1(digest) + QStringLiteral("\tnaïve.txt")
                                             : c.gone;
                // Compared by their bytes, which tell the readings apart in the output too.
                EXPECT_EQ(encodeFileName(text).toStdString(), encodeFileName(expected).toStdString())
                    << "file " << c.fileOrder.join(" | ").toStdString() << ", read " << order.join(" | ").toStdString();
                // Only the bytes' reading gives the line's bytes back.
                EXPECT_EQ(asBytes, encodeFileName(text) == line) << line.toStdString();
            }
        } while (std::next_permutation(order.begin(), order.end()));

        // The first reading of all is asked by several threads at once: each gets the file's.
        EntryReadings shared(file, [&](const QString &pathText) { return decodeFileName(folder) + pathText; });
        std::vector<QString> texts(4);
        std::vector<std::thread> readers;
        for (QString &text : texts)
            readers.emplace_back([&] { text = shared.lineText(goneLine); });
        for (std::thread &reader : readers)
            reader.join();
        for (const QString &text : texts)
            EXPECT_EQ(encodeFileName(text).toStdString(), encodeFileName(c.gone).toStdString())
                << "read on several threads at once";
    }
}

// A root line naming a folder by its bytes leads the verification there.
TEST_F(HostileNames, RootLineWithTheFolderBytes)
{
    const QString list = dir.path() + QStringLiteral("/lists/list.md5");
    QDir().mkpath(dir.path() + QStringLiteral("/lists"));
    ASSERT_EQ(createCheckFile(nameOf("dir\xe9"), list), list);
    EXPECT_TRUE(readRaw(encodeFileName(list)).contains("root=\"" + base + "dir\xe9/\"\r\n"));
    EXPECT_TRUE(rawLines(encodeFileName(list)).contains(entryOf("dir\xe9/inner.txt").replace("dir\xe9/", "")));
    verify(list);
    EXPECT_EQ(hash->changedFiles() + hash->deletedFiles() + hash->newFiles() + hash->errors(), 0);
    EXPECT_EQ(hash->fileCount(), 1);
}

} // namespace

namespace {

// A check file inside a folder whose name is not valid UTF-8 is written,
// verified and replaced under that folder's bytes.
TEST_F(HostileNames, CheckFileInsideSuchAFolder)
{
    const QString file = createCheckFile(nameOf("dir\xe9"));
    ASSERT_EQ(file, nameOf("dir\xe9/checksum.md5"));
    EXPECT_EQ(rawLines(base + "dir\xe9/checksum.md5").last(), entryOf("dir\xe9/inner.txt").replace("dir\xe9/", ""));
    // Nothing was written under a name Qt would have made of it.
    EXPECT_TRUE(readRaw(base + "dir\xef\xbf\xbd/checksum.md5").isEmpty());

    writeRaw(base + "dir\xe9/inner.txt", "changed");
    verify(file);
    EXPECT_EQ(hash->changedFiles(), 1);
    EXPECT_EQ(hash->errors(), 0);
    // The rewritten file takes the check file's place, as after a run.
    ASSERT_FALSE(copyFileFailed(hash->tempHash(), file));
    EXPECT_EQ(readRaw(base + "dir\xe9/checksum.md5"), readRaw(encodeFileName(hash->tempHash())));
    verify(file);
    EXPECT_EQ(hash->changedFiles() + hash->deletedFiles() + hash->newFiles() + hash->errors(), 0);
}

} // namespace

// Reports are plain text, read in terminals too: a control character in a
// name stands as "\xHH" of each of its bytes; everything else as it is.
TEST(ReportText, ControlCharactersAreShownEscaped)
{
    const struct
    {
        const char *name;
        QByteArray bytes;
        QByteArray shown;
    } table[] = {
        {"a normal name", "Bericht 2026 (Kopie) ü.txt", "Bericht 2026 (Kopie) ü.txt"},
        {"ESC sequences", "red\x1b[31mname\x1b]0;title\x07", "red\\x1B[31mname\\x1B]0;title\\x07"},
        {"TAB", "a\tb", "a\\x09b"},
        {"DEL", "x\x7fy", "x\\x7Fy"},
        {"the first and last control bytes", QByteArray("\x00\x01\x1f", 3), "\\x00\\x01\\x1F"},
        {"CR and LF", "a\r\nb", "a\\x0D\\x0Ab"},
        {"a C1 control in UTF-8 (CSI)",
         "a\xc2\x9b"
         "31mb",
         "a\\xC2\\x9B31mb"},
        {"the characters around the C1 controls", "\xc2\xa0\xc2\x7f", "\xc2\xa0\xc2\\x7F"},
        {"the first and last C1 controls in UTF-8",
         "a\xc2\x80"
         "b\xc2\x9f"
         "c",
         "a\\xC2\\x80b\\xC2\\x9Fc"},
        {"the characters just outside the control ranges", " ~\xc2\xa0", " ~\xc2\xa0"},
        // A byte 0x80..0x9F outside a valid UTF-8 character is a C1 control
        // to a terminal that reads bytes; other bytes that are not UTF-8 stay.
        {"bytes that are not UTF-8", "caf\xe9\xff\xfe\x9b", "caf\xe9\xff\xfe\\x9B"},
        {"a lone lead byte at the end", "a\xc2", "a\xc2"},
        {"a stray continuation byte among UTF-8", "\xc3\xbc\x85\xc3\xbc", "\xc3\xbc\\x85\xc3\xbc"},
        {"characters whose later bytes lie in 0x80..0x9F", "\xe2\x82\xac \xf0\x9f\x98\x80 \xe4\xb8\x80",
         "\xe2\x82\xac \xf0\x9f\x98\x80 \xe4\xb8\x80"},
        {"an overlong CSI", "\xe0\x82\x9b", "\xe0\\x82\\x9B"},
        {"a character cut short", "\xe2\x82", "\xe2\\x82"},
        {"a surrogate", "\xed\xa0\x80", "\xed\xa0\\x80"},
        {"a backslash stays", "a\\x1B", "a\\x1B"},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(runfiles::visibleControls(row.bytes), row.shown);
    }
    EXPECT_EQ(runfiles::visibleControlsText(QStringLiteral("Sich\x1b[2Jerung\u009b")),
              QStringLiteral("Sich\\x1B[2Jerung\\xC2\\x9B"));
}

// A verified task's report names files with control characters escaped, and
// the task's own texts too; the task file keeps the names' bytes.
TEST_F(HostileNames, TheReportShowsControlCharactersInNamesEscaped)
{
    const QByteArrayList names{"esc\x1b[2J.txt", "tab\tname.txt", "del\x7f.txt", "bell\x07.txt", "us\x1f.txt",
                               "c1first\xc2\x80.txt", "c1last\xc2\x9f.txt"};
    for (const QByteArray &name : names)
        writeRaw(base + name, "content of " + name);
    const QString side = dir.path() + QStringLiteral("/side3/");
    const QString report = side + QStringLiteral("report.txt");
    auto task = folderTask(side + QStringLiteral("task.md5"), root);
    task->setName(QStringLiteral("Sicherung\x1b[31m"));
    task->setDescription(QStringLiteral("Dokumente\x1f\u0080 prüfen\x7f\u009f"));
    task->setCreated(QStringLiteral("01.12.26\x1b[8m 08:00 [20261201080000]"));
    const QString file = createTaskFile(task);
    ASSERT_FALSE(file.isEmpty());
    for (const QByteArray &name : names)
        writeRaw(base + name, "changed");
    // New files whose names cannot stand on a line: errors, named with why
    // and their line breaks written as every other control byte is ("?" is
    // a character a name may hold).
    writeRaw(base + "nl\nname.txt", "new");
    writeRaw(base + "crlf\r\nname.txt", "new");
    verify(file, true, true, QString(), report);
    EXPECT_EQ(hash->changedFiles(), int(names.size()));

    const QByteArray text = readRaw(encodeFileName(report));
    for (const QByteArray &shown : {QByteArray("nl\\x0Aname.txt"), QByteArray("crlf\\x0D\\x0Aname.txt")})
        EXPECT_TRUE(text.contains("\r\n" + runfiles::visibleControls(base) + shown + " (Zeilenumbruch im Namen)\r\n"))
            << text.toStdString();
    EXPECT_FALSE(text.contains("?name.txt")) << text.toStdString();
    for (const QByteArray &name : names)
        EXPECT_TRUE(text.contains("\r\n" + runfiles::visibleControls(base + name) + "\r\n")) << name.toStdString();
    EXPECT_TRUE(text.contains("Sicherung\\x1B[31m\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains(": Dokumente\\x1F\\xC2\\x80 pr\xc3\xbc" "fen\\x7F\\xC2\\x9F\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains(": 01.12.26\\x1B[8m 08:00 [20261201080000]\r\n")) << text.toStdString();
    for (const char control : {'\x1b', '\t', '\x7f', '\x07', '\x1f'})
        EXPECT_FALSE(text.contains(control)) << int(control);
    for (const char *c1 : {"\xc2\x80", "\xc2\x9f"})
        EXPECT_FALSE(text.contains(c1)) << "a C1 control";
    const QByteArrayList rewritten = rawLines(encodeFileName(hash->tempHash()));
    for (const QByteArray &name : names)
        EXPECT_TRUE(rewritten.contains(entryOf(name, base))) << name.toStdString();
}
