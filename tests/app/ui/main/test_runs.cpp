// The create and verify pages driven through the main window with the real
// engine on small generated trees: result boxes, messages, lists, clipboard,
// the update of a check file, task runs with their reports.

#include "app/core/datekeys.h"
#include "app/core/files.h"
#include "app/core/programstate.h"
#include "app/core/recentreports.h"
#include "app/core/textcodec.h"
#include "app/ui/common/messagebox.h"
#include "app/engine/cfilehash.h"
#include "app/engine/cfiles.h"
#include "app/engine/chash.h"
#include "app/engine/task.h"
#include "app/engine/tasktime.h"
#include "app/engine/enginefailures.h"
#include "app/engine/runverdict.h"
#include "app/ui/main/formhelpers.h"
#include "app/ui/main/frmmain.h"
#include "app/ui/main/maintray.h"
#include "app/ui/main/frmstatus.h"
#include "app/ui/main/page_create.h"
#include "app/ui/main/page_verify.h"
#include "app/ui/main/runcontroller.h"
#include "app/ui/main/runview.h"
#include "app/ui/main/runwording.h"
#include "app/ui/main/page_single.h"
#include "app/ui/main/taskscheduler.h"
#include "environment.h"
#include "fakes.h"
#include "fifowatch.h"
#include "platform/autostart.h"
#include "platform/paths.h"
#include "platform/savefile.h"
#include "smallfs.h"
#include "test_window_support.h"
#include "tests/app/engine/test_run_refusals.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <tessellink/check.h>
#include <tessellink/grid.h>
#include <tessellink/noticlet.h>
#include <tessellink/pathlabel.h>
#include <tessellink/progress.h>
#include <tessellink/vistabutton.h>
#include <tessellink/xptext.h>
#include <tessellink/xptext.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

using sw::test::readBytes;
using sw::test::runPostedEvents;
using sw::test::writeBytes;

// The digest as libcrypto computes it, in lower-case hexadecimal.
QString opensslMd5(const QByteArray &data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(data.constData(), size_t(data.size()), digest, &size, EVP_md5(), nullptr);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(size)).toHex());
}

// The entries of a check file (digest, TAB, relative path), header left out.
QStringList entries(const QString &checkFile)
{
    QStringList found;
    for (const QString &line : QString::fromUtf8(readBytes(checkFile)).split(QStringLiteral("\r\n"))) {
        if (!line.isEmpty() && !line.startsWith(QLatin1Char(';')) && !line.startsWith(QStringLiteral("root=")))
            found.append(line);
    }
    found.sort();
    return found;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Durations vary with the machine; they are compared as a placeholder.
QString maskTime(QString text)
{
    return text.replace(QRegularExpression(QStringLiteral("\\d\\d:\\d\\d:\\d\\d")), QStringLiteral("<t>"));
}

class Runs : public ::testing::Test, public sw::test::WindowFakes
{
protected:
    void SetUp() override
    {
        sw::test::resetProgramState();
        ASSERT_TRUE(sw::test::freshDataFolder());
        root = sw::test::freshTree({{"a.txt", "alpha"}, {"sub/b.txt", "beta"}, {".hidden", "hidden"}});
        clock.set(sw::test::testMoment());
        window = std::make_unique<frmMain>(programState());
        window->load();
    }
    void TearDown() override
    {
        window.reset();
        runPostedEvents();
        sw::test::cleanUpAfterWindow(root);
    }

    template<typename T>
    T *child(const char *name)
    {
        T *found = sw::test::allPages(*window).findChild<T *>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    void click(const char *button) { emit child<tessellink::VistaButton>(button)->Click(); }
    QStringList boxLines(const char *box)
    {
        return child<tessellink::XPText>(box)->Text().split(QStringLiteral("\r\n"));
    }

    // Creates the tree's check file through the create page.
    QString createCheckFile()
    {
        child<tessellink::XPText>("txtFolder")->setText(root);
        messages.answerNext(msgOK);
        click("cmdCreateHashfile");
        return root + QStringLiteral("/checksum.md5");
    }
    // One change, one deletion, one addition.
    void alterTree()
    {
        writeBytes(root + QStringLiteral("/a.txt"), "ALPHA");
        QFile::remove(root + QStringLiteral("/sub/b.txt"));
        writeBytes(root + QStringLiteral("/new.txt"), "new");
    }
    void verify(const QString &checkFile)
    {
        child<tessellink::XPText>("txtFile")->setText(checkFile);
        click("cmdCheckHashfile");
    }
    // The window is back at rest after a run.
    void expectAtRest()
    {
        runPostedEvents();
        EXPECT_FALSE(window->Active());
        EXPECT_EQ(window->progressWindow(), nullptr);
        EXPECT_FALSE(window->tray().trayAnimating());
        EXPECT_TRUE(window->isEnabled());
    }

    static constexpr int msgOK = 1;
    static constexpr int msgYes = 6;
    static constexpr int msgNo = 7;

    sw::test::FakeClipboard clipboard;
    QString root;
    std::unique_ptr<frmMain> window;
};

} // namespace

// The create page's options reach the run: without subfolders only the
// folder's own files, without hidden files none whose name starts with ".".
TEST_F(Runs, TheCreatePagesOptionsDecideWhichFilesTheCheckFileLists)
{
    struct Case
    {
        int subfolders;
        int hidden;
        QStringList listed;
    };
    const QString hidden = opensslMd5("hidden") + QStringLiteral("\t.hidden");
    const QString a = opensslMd5("alpha") + QStringLiteral("\ta.txt");
    const QString b = opensslMd5("beta") + QStringLiteral("\tsub/b.txt");
    const Case cases[] = {
        {1, 1, sorted({hidden, a, b})},
        {0, 1, sorted({hidden, a})},
        {1, 0, sorted({a, b})},
        {0, 0, {a}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("subfolders %1, hidden %2").arg(c.subfolders).arg(c.hidden).toStdString());
        child<tessellink::Check>("chkSubFolders")->setValue(c.subfolders);
        child<tessellink::Check>("chkHidden")->setValue(c.hidden);
        EXPECT_EQ(entries(createCheckFile()), c.listed);
        expectAtRest();
    }
}

TEST_F(Runs, CreatePageWritesTheDigestsOfEveryFileAndReportsTheResult)
{
    const QString checkFile = createCheckFile();

    EXPECT_EQ(entries(checkFile), sorted({
                                      opensslMd5("hidden") + QStringLiteral("\t.hidden"),
                                      opensslMd5("alpha") + QStringLiteral("\ta.txt"),
                                      opensslMd5("beta") + QStringLiteral("\tsub/b.txt"),
                                  }));
    const QString stamp = formatDateTime(clock.now()) + QStringLiteral(": ");
    const QString created = QStringLiteral("Die MD5 Checkfile wurde unter \"%1\" gespeichert.").arg(checkFile);
    EXPECT_EQ(boxLines("txtCreateHashfile"),
              (QStringList{stamp + QStringLiteral("Vorgang gestartet."),
                           stamp + QStringLiteral("Vorgang abgeschlossen."), QString(), created, QString()}));
    ASSERT_EQ(messages.calls().size(), 1u);
    EXPECT_EQ(messages.calls()[0].buttons, 64);
    EXPECT_EQ(messages.calls()[0].title, QStringLiteral("Checkfile erstellen"));
    EXPECT_EQ(maskTime(messages.calls()[0].prompt),
              QStringLiteral("Vorgang abgeschlossen!\r\nBenötigte Zeit: <t>\r\n\r\n") + created);
    expectAtRest();
}

// Enter in a page's path field starts the page's run once the field holds a
// path, as its button does; in an empty field it starts nothing.
TEST_F(Runs, EnterInAPagesPathFieldStartsThatPagesRun)
{
    window->show();
    const auto enterIn = [this](const char *field) {
        QLineEdit *box = child<tessellink::XPText>(field)->text1();
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
    };
    const QString checkFile = root + QStringLiteral("/checksum.md5");
    child<tessellink::XPText>("txtFolder")->setText(QString());
    enterIn("txtFolder");
    EXPECT_TRUE(messages.calls().empty());
    EXPECT_FALSE(QFile::exists(checkFile));
    child<tessellink::XPText>("txtFolder")->setText(root);
    messages.answerNext(msgOK);
    enterIn("txtFolder");
    ASSERT_EQ(messages.calls().size(), 1u);
    EXPECT_EQ(messages.calls()[0].title, QStringLiteral("Checkfile erstellen"));
    EXPECT_TRUE(QFile::exists(checkFile));
    expectAtRest();

    alterTree();
    child<tessellink::XPText>("txtFile")->setText(QString());
    enterIn("txtFile");
    EXPECT_EQ(messages.calls().size(), 1u);
    child<tessellink::XPText>("txtFile")->setText(checkFile);
    messages.answerNext(msgNo);
    enterIn("txtFile");
    ASSERT_EQ(messages.calls().size(), 2u);
    EXPECT_EQ(messages.calls()[1].title, QStringLiteral("Checkfile überprüfen"));
    EXPECT_TRUE(boxLines("txtCheckHashfile").join(QLatin1Char('\n')).contains(root + QStringLiteral("/new.txt")));
    expectAtRest();
}

TEST_F(Runs, CreatePageLeavesOutHiddenFilesAndSubfoldersWhenSwitchedOff)
{
    child<tessellink::Check>("chkHidden")->setValue(0);
    child<tessellink::Check>("chkSubFolders")->setValue(0);
    const QString checkFile = createCheckFile();
    EXPECT_EQ(entries(checkFile), QStringList{opensslMd5("alpha") + QStringLiteral("\ta.txt")});
}

TEST_F(Runs, AFilterMatchingNothingLeavesTheExistingCheckFileAndSaysSo)
{
    // With an older check file and without one: either way the user is told.
    for (const bool older : {true, false}) {
        SCOPED_TRACE(older);
        const QString checkFile = root + QStringLiteral("/checksum.md5");
        QFile::remove(checkFile);
        if (older)
            writeBytes(checkFile, "; old\r\n0123456789abcdef0123456789abcdef\ta.txt\r\n");
        const QByteArray before = older ? readBytes(checkFile) : QByteArray();
        child<tessellink::XPText>("txtCreateHashfile")->setText(QString());
        child<QComboBox>("cmbTypen")->lineEdit()->clear();
        QTest::keyClicks(child<QComboBox>("cmbTypen")->lineEdit(), QStringLiteral("xyz"));
        ASSERT_EQ(window->createPage()->typePattern(), QStringLiteral("xyz"));

        const size_t shown = messages.calls().size();
        child<tessellink::XPText>("txtFolder")->setText(root);
        messages.answerNext(msgOK);
        click("cmdCreateHashfile");

        EXPECT_EQ(QFile::exists(checkFile), older);
        if (older) {
            EXPECT_EQ(readBytes(checkFile), before);
        }
        ASSERT_EQ(messages.calls().size(), shown + 1);
        EXPECT_EQ(messages.calls().back().buttons, 48);
        EXPECT_TRUE(messages.calls().back().prompt.contains(QStringLiteral("keine Checkfile geschrieben")));
        const QString box = child<tessellink::XPText>("txtCreateHashfile")->Text();
        EXPECT_TRUE(box.contains(QStringLiteral("keine Checkfile geschrieben"))) << box.toStdString();
        EXPECT_FALSE(box.contains(QStringLiteral("gespeichert")));
        expectAtRest();
    }
}

TEST_F(Runs, CreatePageRefusesAMissingFolderAndAnInvalidType)
{
    child<tessellink::XPText>("txtFolder")->setText(root + QStringLiteral("/nowhere"));
    messages.answerNext(msgOK);
    click("cmdCreateHashfile");
    child<tessellink::XPText>("txtFolder")->setText(root);
    child<QComboBox>("cmbTypen")->lineEdit()->clear();
    QTest::keyClicks(child<QComboBox>("cmbTypen")->lineEdit(), QStringLiteral("*.t?t"));
    messages.answerNext(msgOK);
    click("cmdCreateHashfile");

    ASSERT_EQ(messages.calls().size(), 2u);
    EXPECT_EQ(messages.calls()[0].prompt,
              QStringLiteral("Das Verzeichnis \"") + root + QStringLiteral("/nowhere\" existiert nicht."));
    EXPECT_TRUE(messages.calls()[1].prompt.startsWith(QStringLiteral("Der von Ihnen gewählte Datentyp ist ungültig!")));
    // What is wrong, and an example of this system's file types.
    EXPECT_EQ(messages.calls()[1].prompt,
              QStringLiteral("Der von Ihnen gewählte Datentyp ist ungültig!\r\nDas Zeichen \"*\" darf in einer "
                             "Dateiendung nicht stehen; Endungen werden ohne \"*.\" eingetragen.\r\nEine gültige "
                             "Eingabe lautet beispielsweise \"txt, conf\"."));
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/checksum.md5")));
    expectAtRest();
}

TEST_F(Runs, CreatePageWithOwnOutputAddsTheExtensionAndWritesTheRoot)
{
    child<tessellink::Check>("chkCustomOutput")->setValue(1);
    const QString out = sw::test::sandboxRoot() + QStringLiteral("/out");
    QFile::remove(out + QStringLiteral(".md5"));
    dialogs.answerFileDialog(out);
    createCheckFile();
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/checksum.md5")));
    EXPECT_EQ(entries(out + QStringLiteral(".md5")).size(), 3);
    EXPECT_TRUE(readBytes(out + QStringLiteral(".md5")).contains(QStringLiteral("root=\"%1/\"").arg(root).toUtf8()));
    QFile::remove(out + QStringLiteral(".md5"));
}

// The own output named in a folder everyone writes, where another user put
// a link to a victim's folder in place of the output folder: the run refuses
// it in words that name the link, and nothing reaches the victim's folder.
// Giving a link to another user needs root.
TEST_F(Runs, CreatePageRefusesAnotherUsersLinkInPlaceOfTheOutputFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a link to another user needs root";
    const QString shared = sw::test::sandboxRoot() + QStringLiteral("/shared");
    const QString victim = sw::test::sandboxRoot() + QStringLiteral("/victim");
    const QString link = shared + QStringLiteral("/out");
    QDir(shared).removeRecursively();
    QDir(victim).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_TRUE(QDir().mkpath(victim));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(link).constData()), 0);
    ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), 65534, 65534), 0);

    child<tessellink::Check>("chkCustomOutput")->setValue(1);
    dialogs.answerFileDialog(link + QStringLiteral("/list.md5"));
    const size_t before = messages.calls().size();
    child<tessellink::XPText>("txtFolder")->setText(root);
    messages.answerNext(msgOK);
    click("cmdCreateHashfile");
    runPostedEvents();

    EXPECT_TRUE(QDir(victim).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    QStringList prompts;
    for (size_t i = before; i < messages.calls().size(); ++i)
        prompts << messages.calls()[i].prompt;
    const QString said =
        QStringLiteral("\u201E%1\u201C ist eine symbolische Verknüpfung eines anderen Benutzers").arg(link);
    EXPECT_EQ(prompts.filter(said).size(), 1) << prompts.join(QStringLiteral("\n---\n")).toStdString();
    EXPECT_TRUE(prompts.filter(QStringLiteral("gespeichert.")).filter(QStringLiteral("Die MD5 Checkfile")).isEmpty())
        << "no success is said";
    QDir(shared).removeRecursively();
    QDir(victim).removeRecursively();
    expectAtRest();
}

TEST_F(Runs, CreatePageDialogsOpenInThePagesFolder)
{
    // The own-output dialog proposes its name in the folder being checked.
    child<tessellink::Check>("chkCustomOutput")->setValue(1);
    dialogs.answerFileDialog(QString()); // cancelled
    child<tessellink::XPText>("txtFolder")->setText(root);
    click("cmdCreateHashfile");
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].fileName, QStringLiteral("checksum.md5"));
    EXPECT_EQ(dialogs.calls()[0].startFolder, root);

    // The folder browser opens in the folder the page names.
    const QString sub = root + QStringLiteral("/sub");
    dialogs.answerFolder(sub);
    click("cmdChooseFolder");
    ASSERT_EQ(dialogs.calls().size(), 2u);
    EXPECT_TRUE(dialogs.calls()[1].folder);
    EXPECT_EQ(dialogs.calls()[1].startFolder, root);
    EXPECT_EQ(child<tessellink::XPText>("txtFolder")->Text(), sub);
    expectAtRest();
}

TEST_F(Runs, VerifyListsTheChangedDeletedAndNewFilesAndNoLeavesTheCheckFile)
{
    const QString checkFile = createCheckFile();
    alterTree();
    const QByteArray before = readBytes(checkFile);
    messages.answerNext(msgNo);
    verify(checkFile);

    const QString a = root + QStringLiteral("/a.txt");
    const QString b = root + QStringLiteral("/sub/b.txt");
    const QString n = root + QStringLiteral("/new.txt");
    const QStringList lines = boxLines("txtCheckHashfile");
    const QString stamp = formatDateTime(clock.now()) + QStringLiteral(": ");
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], stamp + QStringLiteral("Vorgang gestartet."));
    EXPECT_EQ(lines[1], stamp + QStringLiteral("Vorgang abgeschlossen."));
    const QString tail = lines.mid(2).join(QStringLiteral("\n"));
    EXPECT_TRUE(maskTime(tail).endsWith(QStringLiteral("\n\nGeänderte Dateien:\n%1\n\nGelöschte Dateien:\n%2\n\n"
                                                       "Neue Dateien:\n%3\n")
                                            .arg(a, b, n)))
        << tail.toStdString();

    ASSERT_EQ(messages.calls().size(), 2u);
    EXPECT_EQ(messages.calls()[1].buttons, 68);
    EXPECT_EQ(messages.calls()[1].title, QStringLiteral("Checkfile überprüfen"));
    EXPECT_TRUE(messages.calls()[1].prompt.endsWith(QStringLiteral("Möchten Sie die Checkfile aktualisieren?")));
    EXPECT_EQ(readBytes(checkFile), before);
    expectAtRest();

    ASSERT_TRUE(child<tessellink::VistaButton>("cmdClipboard")->isEnabled());
    messages.answerNext(msgOK);
    click("cmdClipboard");
    EXPECT_EQ(clipboard.text(),
              QStringLiteral("Geänderte Dateien:\r\n%1\t%2\r\n\r\nGelöschte Dateien:\r\n%3\t%4\r\n\r\n"
                             "Neue Dateien:\r\n%5\t%6\r\n")
                  .arg(opensslMd5("ALPHA"), a, opensslMd5("beta"), b, opensslMd5("new"), n));
    EXPECT_EQ(messages.calls().back().prompt,
              QStringLiteral("Die Daten wurden erfolgreich in die Zwischenablage kopiert!"));
}

// Names with control bytes reach the clipboard as the reports show them:
// each control byte as "\\xHH", none of them raw.
TEST_F(Runs, TheClipboardGetsNamesWithTheirControlBytesEscaped)
{
    const struct
    {
        QByteArray name;
        const char *copied;
    } names[] = {
        {"esc\x1b[31mrot.txt", "esc\\x1B[31mrot.txt"},
        {"bell\x07.txt", "bell\\x07.txt"},
        {"c1\xc2\x9b.txt", "c1\\xC2\\x9B.txt"},
        {"del\x7f.txt", "del\\x7F.txt"},
    };
    for (const auto &n : names)
        writeBytes(root + QLatin1Char('/') + QFile::decodeName(n.name), "old");
    const QString checkFile = createCheckFile();
    for (const auto &n : names)
        writeBytes(root + QLatin1Char('/') + QFile::decodeName(n.name), "changed");
    messages.answerNext(msgNo);
    verify(checkFile);
    ASSERT_TRUE(child<tessellink::VistaButton>("cmdClipboard")->isEnabled());
    messages.answerNext(msgOK);
    click("cmdClipboard");
    const QString copied = clipboard.text();
    for (const auto &n : names) {
        EXPECT_TRUE(copied.contains(QLatin1Char('\t') + root + QLatin1Char('/') + QString::fromUtf8(n.copied)
                                    + QStringLiteral("\r\n")))
            << n.copied << "\n" << copied.toStdString();
    }
    for (const QChar c : copied) {
        const bool control = (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\r')
                              && c != QLatin1Char('\n'))
                             || (c.unicode() >= 0x7f && c.unicode() <= 0x9f);
        EXPECT_FALSE(control) << "raw control character " << int(c.unicode()) << " in the clipboard";
    }
    expectAtRest();
}

TEST_F(Runs, VerifyYesReplacesTheCheckFileWithTheRewrittenOne)
{
    const QString checkFile = createCheckFile();
    alterTree();
    messages.answerNext(msgYes);
    verify(checkFile);

    EXPECT_EQ(readBytes(checkFile), readBytes(window->Hash()->tempHash()));
    EXPECT_EQ(entries(checkFile), sorted({
                                      opensslMd5("hidden") + QStringLiteral("\t.hidden"),
                                      opensslMd5("ALPHA") + QStringLiteral("\ta.txt"),
                                      opensslMd5("new") + QStringLiteral("\tnew.txt"),
                                  }));
    // The updated file now matches the tree: a plain message, no question,
    // and nothing to copy.
    messages.answerNext(msgOK);
    verify(checkFile);
    EXPECT_EQ(messages.calls().back().buttons, 64);
    EXPECT_FALSE(child<tessellink::VistaButton>("cmdClipboard")->isEnabled());
    expectAtRest();
}

// A check file cut inside its last name, the file that name began untouched:
// the file is named as not judged, and the update is offered although
// nothing was found; taken, the check file lists the file before the cut
// line, and the next run judges it as any other.
TEST_F(Runs, AFileTheCutLastLineMayHaveNamedIsOfferedForTheUpdate)
{
    const QString checkFile = createCheckFile();
    const QByteArray bLine = (opensslMd5("beta") + QStringLiteral("\tsub/b.txt\r\n")).toUtf8();
    QByteArray bytes = readBytes(checkFile);
    ASSERT_TRUE(bytes.contains(bLine));
    bytes.replace(bLine, QByteArray());
    const QByteArray cutLine = bLine.left(bLine.indexOf("b.txt") + 2); // "...\tsub/b."
    bytes += cutLine;
    writeBytes(checkFile, bytes);

    messages.answerNext(msgYes);
    verify(checkFile);
    ASSERT_FALSE(messages.calls().empty());
    EXPECT_TRUE(messages.calls().back().prompt.endsWith(QStringLiteral("Möchten Sie die Checkfile aktualisieren?")))
        << messages.calls().back().prompt.toStdString();
    EXPECT_TRUE(boxLines("txtCheckHashfile")
                    .contains(root + QStringLiteral("/sub/b.txt (nicht beurteilt, weil die letzte Zeile abgeschnitten ist)")))
        << boxLines("txtCheckHashfile").join(QLatin1Char('|')).toStdString();
    const QByteArray updated = readBytes(checkFile);
    EXPECT_TRUE(updated.endsWith(bLine + cutLine)) << updated.constData();

    messages.answerNext(msgOK);
    verify(checkFile);
    EXPECT_FALSE(messages.calls().back().prompt.contains(QStringLiteral("aktualisieren")));
    EXPECT_EQ(window->runs().lastResult().failed.size(), 1) << "only the cut line";
    EXPECT_EQ(window->runs().lastResult().fileCount, 3);
    expectAtRest();
}

TEST_F(Runs, SummariesFollowTheKindsTheVerifyPageRecords)
{
    struct Case
    {
        int newFiles;
        int deletedFiles;
        const char *summary;
        const char *shortSummary;
    };
    const Case cases[] = {
        {1, 1,
         "Untersuchte Dateien: 3\r\nBenötigte Zeit: <t>\r\n\r\nGeänderte Dateien: 1\r\nGelöschte Dateien: 1\r\n"
         "Neue Dateien: 1",
         "Untersucht: 3, Geändert: 1, Gelöscht: 1, Neu: 1"},
        {1, 0, "Untersuchte Dateien: 3\r\nBenötigte Zeit: <t>\r\n\r\nGeänderte Dateien: 1\r\nNeue Dateien: 1",
         "Untersucht: 3, Geändert: 1, Neu: 1"},
        {0, 1, "Untersuchte Dateien: 3\r\nBenötigte Zeit: <t>\r\n\r\nGeänderte Dateien: 1\r\nGelöschte Dateien: 1",
         "Untersucht: 3, Geändert: 1, Gelöscht: 1"},
        {0, 0, "Untersuchte Dateien: 3\r\nBenötigte Zeit: <t>\r\n\r\nGeänderte Dateien: 1",
         "Untersucht: 3, Geändert: 1"},
    };
    const QString checkFile = createCheckFile();
    alterTree();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.summary);
        child<tessellink::Check>("chkNewFiles")->setValue(c.newFiles);
        child<tessellink::Check>("chkDeletedFiles")->setValue(c.deletedFiles);
        messages.answerNext(msgNo);
        verify(checkFile);
        EXPECT_EQ(maskTime(runwording::getSummary(window->runs().lastResult())), QString::fromUtf8(c.summary));
        EXPECT_EQ(runwording::getShortSummary(window->runs().lastResult()), QString::fromUtf8(c.shortSummary));
        EXPECT_TRUE(runVerdict(window->runs().lastResult()).recorded);
    }
    // Without findings the changed files are still counted: a plain check
    // file always records them.
    writeBytes(root + QStringLiteral("/a.txt"), "alpha");
    writeBytes(root + QStringLiteral("/sub/b.txt"), "beta");
    QFile::remove(root + QStringLiteral("/new.txt"));
    messages.answerNext(msgOK);
    verify(checkFile);
    EXPECT_EQ(maskTime(runwording::getSummary(window->runs().lastResult())),
              QStringLiteral("Untersuchte Dateien: 3\r\nBenötigte Zeit: <t>\r\n\r\nGeänderte Dateien: 0"));
    EXPECT_FALSE(runVerdict(window->runs().lastResult()).recorded);
}

TEST_F(Runs, VerifyRefusesBadPathsWithoutARun)
{
    const QString paths[] = {QString(), root + QStringLiteral("/missing.md5"), root + QStringLiteral("/"), root,
                             root + QStringLiteral("/missing/")};
    for (const QString &path : paths) {
        messages.answerNext(msgOK);
        verify(path);
    }
    ASSERT_EQ(messages.calls().size(), 5u);
    // Nothing typed asks for a check file; a typed path that names none is
    // named, and a folder is said to be one.
    const QString prompts[] = {
        QStringLiteral("Bitte wählen Sie zuerst eine Checkfile aus!"),
        QStringLiteral("Die Datei \"") + root + QStringLiteral("/missing.md5\" existiert nicht."),
        QStringLiteral("\"") + root + QStringLiteral("/\" ist ein Ordner, keine Datei."),
        QStringLiteral("\"") + root + QStringLiteral("\" ist ein Ordner, keine Datei."),
        QStringLiteral("Die Datei \"") + root + QStringLiteral("/missing/\" existiert nicht."),
    };
    for (size_t i = 0; i < 5; ++i) {
        const auto &call = messages.calls()[i];
        EXPECT_EQ(call.prompt, prompts[i]);
        EXPECT_EQ(call.buttons, 48);
        EXPECT_EQ(call.title, QStringLiteral("Fehler"));
    }
    EXPECT_TRUE(boxLines("txtCheckHashfile").join(QString()).isEmpty());
}

// A path that is not there is named in the words of the language file, as
// every other message is.
TEST_F(Runs, AMissingFileOrFolderIsNamedInTheLanguagesWords)
{
    programState().texts.setLanguageLoaded(true);
    programState().texts.languageTexts().insert(QStringLiteral("MESSAGES.FILENOTTHERE"),
                                                QStringLiteral("There is no file \"%1\"."));
    programState().texts.languageTexts().insert(QStringLiteral("MESSAGES.FOLDERNOTTHERE"),
                                                QStringLiteral("There is no folder \"%1\"."));
    const auto forget = qScopeGuard([] { sw::test::forgetLanguage(); });
    messages.answerNext(msgOK);
    verify(root + QStringLiteral("/missing.md5"));
    child<tessellink::XPText>("txtFolder")->setText(root + QStringLiteral("/nowhere"));
    messages.answerNext(msgOK);
    click("cmdCreateHashfile");
    ASSERT_EQ(messages.calls().size(), 2u);
    EXPECT_EQ(messages.calls()[0].prompt, QStringLiteral("There is no file \"%1/missing.md5\".").arg(root));
    EXPECT_EQ(messages.calls()[1].prompt, QStringLiteral("There is no folder \"%1/nowhere\".").arg(root));
    expectAtRest();
}

TEST_F(Runs, AnInvalidFileGetsItsMessageAndAFreshEngineForTheNextRun)
{
    const QString bad = root + QStringLiteral("/bad.md5");
    // The message names the file, the line that decided and what was expected.
    const struct
    {
        QByteArray bytes;
        QString why;
        bool damaged = false; // a check file, damaged
    } cases[] = {
        {"this is no check file\r\n",
         "Zeile 1 (\u201Ethis is no check file\u201C) beginnt nicht mit \";\".\r\nErwartet wird eine Kopfzeile, die "
         "mit \";\" beginnt."},
        {"d41d8cd98f00b204e9800998ecf8427e  empty.bin\n900150983cd24fb0d6963f7d28e17f72  abc.bin\n",
         "Zeile 1 (\u201Ed41d8cd98f00b204e9800998ecf8427e  empty.bin\u201C) trennt Prüfsumme und Name durch "
         "Leerzeichen.\r\nErwartet werden Kopfzeilen, die mit \";\" beginnen, und Einträge aus 32 Zeichen Prüfsumme, "
         "einem Tabulator und dem Pfad."},
        // The binary-mode mark of such lists: a star before the name.
        {"d41d8cd98f00b204e9800998ecf8427e *empty.bin\n",
         "Zeile 1 (\u201Ed41d8cd98f00b204e9800998ecf8427e *empty.bin\u201C) trennt Prüfsumme und Name durch "
         "Leerzeichen.\r\nErwartet werden Kopfzeilen, die mit \";\" beginnen, und Einträge aus 32 Zeichen Prüfsumme, "
         "einem Tabulator und dem Pfad."},
        {"", "Die Datei ist leer."},
        // A line of 60 characters is quoted whole.
        {QByteArray(60, 'y') + "\r\n",
         "Zeile 1 (\u201E" + QString(60, QLatin1Char('y')) + "\u201C) beginnt nicht mit \";\".\r\nErwartet wird eine "
         "Kopfzeile, die mit \";\" beginnt."},
        {"; MD5\r\n\r\nkaputt 1\r\nkaputt 2\r\nkaputt 3\r\n\r\n",
         "Die letzte Zeile (Zeile 5), \u201Ekaputt 3\u201C, ist kein Eintrag.\r\nErwartet werden 32 Zeichen Prüfsumme, "
         "ein Tabulator und der Pfad."},
        {"\x1b[2J" + QByteArray(100, 'x') + "\r\n",
         "Zeile 1 (\u201E\\x1B[2J" + QString(56, QLatin1Char('x')) + "…\u201C) beginnt nicht mit \";\".\r\nErwartet "
         "wird eine Kopfzeile, die mit \";\" beginnt."},
        // A character of two UTF-16 units across the 60th is left out whole.
        {QByteArray(59, 'y') + "\xf0\x9f\x98\x80 and more\r\n",
         "Zeile 1 (\u201E" + QString(59, QLatin1Char('y')) + "…\u201C) beginnt nicht mit \";\".\r\nErwartet wird "
         "eine Kopfzeile, die mit \";\" beginnt."},
        {"; MD5\r\n\r\nroot=\"/T/\"xyz\r\n\r\n0123456789abcdef0123456789abcdef\ta.txt\r\n",
         "Zeile 3 (\u201Eroot=\"/T/\"xyz\u201C) ist eine beschädigte root-Zeile: nach dem schließenden "
         "Anführungszeichen folgt noch Text, oder es fehlt.\r\nErwartet wird root=\", der Ordner und ein "
         "Anführungszeichen am Ende der Zeile.",
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes.left(40).toStdString());
        writeBytes(bad, c.bytes);
        const cFileHash *first = window->Hash().get();
        const size_t before = messages.calls().size();
        messages.answerNext(msgOK);
        verify(bad);
        ASSERT_EQ(messages.calls().size(), before + 1);
        EXPECT_EQ(messages.calls().back().prompt,
                  (c.damaged ? QStringLiteral("Die Datei ist ungültig!\r\n\r\nDie Checkfile \"%1\" ist beschädigt: ")
                             : QStringLiteral("Die Datei ist ungültig!\r\n\r\nDie Datei \"%1\" ist weder eine "
                                              "Checkfile noch eine Auftragsdatei.\r\n"))
                          .arg(bad)
                      + c.why)
            << messages.calls().back().prompt.toStdString();
        EXPECT_EQ(messages.calls().back().buttons, 48);
        EXPECT_NE(window->Hash().get(), first);
        expectAtRest();
    }

    const QString checkFile = createCheckFile();
    messages.answerNext(msgOK);
    verify(checkFile);
    EXPECT_EQ(messages.calls().back().title, QStringLiteral("Checkfile überprüfen"));
    EXPECT_EQ(messages.calls().back().buttons, 64);
    expectAtRest();
}

namespace {

// A task file for the tree written by the engine, recording every kind.
QString writeTaskFile(const QString &folder, const QString &taskFile, bool update = false)
{
    cFileHash engine;
    engine.setFileHeader(programState().texts.checkFileHeader());
    auto task = std::make_shared<cTask>();
    task->setName(QStringLiteral("Backup"));
    task->setFilename(taskFile);
    task->setUpdate(update);
    task->addElement(cTask::elementLocation, folder, 0, QStringLiteral("*"), true, true);
    task->saveEvents()->setChangedFiles(true);
    task->saveEvents()->setDeletedFiles(true);
    task->saveEvents()->setNewFiles(true);
    engine.setTask(task);
    return engine.HashFile(cFileHash::modusTask);
}

} // namespace

TEST_F(Runs, ATaskRunByHandWritesItsReportUnderLogAndListsIt)
{
    QDir().mkpath(programState().settings.tasksFolder());
    const QString taskFile = programState().settings.tasksFolder() + QStringLiteral("/backup.md5");
    ASSERT_EQ(writeTaskFile(root, taskFile), taskFile);
    writeBytes(root + QStringLiteral("/a.txt"), "ALPHA");

    messages.answerNext(msgNo); // the report question
    window->checkHashfile(RunRequest::from(RunRequest::Origin::tasksPage, taskFile));

    const QString report = programState().settings.tasksFolder() + QStringLiteral("/Log/2026-12-14_09-05-07_Backup_0.txt");
    EXPECT_TRUE(QFile::exists(report));
    ASSERT_EQ(messages.calls().size(), 1u);
    EXPECT_TRUE(messages.calls()[0].prompt.endsWith(QStringLiteral("Möchten Sie den Bericht ansehen?")));
    auto *grid = child<tessellink::Grid>("grdReport");
    ASSERT_EQ(grid->ItemCount(), 1);
    EXPECT_EQ(grid->CellText(0, 0), QStringLiteral("Backup"));
    EXPECT_EQ(grid->CellText(0, 1), QStringLiteral("Untersucht: 3, Geändert: 1"));
    EXPECT_EQ(grid->CellText(0, 3), QStringLiteral("20261214090507"));
    EXPECT_EQ(grid->ItemTag(0), report);
    const QString logDat = QString::fromUtf8(readBytes(programState().settings.dataFolder() + QStringLiteral("/log.dat")));
    EXPECT_TRUE(logDat.contains(report)) << logDat.toStdString();
    ASSERT_FALSE(programState().reports.recentReports().isEmpty());
    EXPECT_EQ(programState().reports.recentReports().first().reportFile, report);
    // Without the task's update switch the check file keeps its entry.
    EXPECT_TRUE(
        entries(taskFile).contains(opensslMd5("alpha") + QStringLiteral("\t") + root + QStringLiteral("/a.txt")));
    // The verify page's box is for runs started there.
    EXPECT_TRUE(child<tessellink::XPText>("txtCheckHashfile")->Text().isEmpty());
    expectAtRest();
}

// Each run of a task writes a report file of its own; none adds to the last one.
TEST_F(Runs, EachTaskRunWritesANewReportFile)
{
    QDir().mkpath(programState().settings.tasksFolder());
    const QString taskFile = programState().settings.tasksFolder() + QStringLiteral("/backup.md5");
    ASSERT_EQ(writeTaskFile(root, taskFile), taskFile);
    writeBytes(root + QStringLiteral("/a.txt"), "ALPHA");
    for (int run = 0; run < 2; ++run) {
        messages.answerNext(msgNo); // the report question
        window->checkHashfile(RunRequest::from(RunRequest::Origin::tasksPage, taskFile));
    }
    const QString log = programState().settings.tasksFolder() + QStringLiteral("/Log/");
    EXPECT_EQ(QDir(log).entryList(QDir::Files),
              (QStringList{QStringLiteral("2026-12-14_09-05-07_Backup_0.txt"),
                           QStringLiteral("2026-12-14_09-05-07_Backup_1.txt")}));
    for (const char *name : {"2026-12-14_09-05-07_Backup_0.txt", "2026-12-14_09-05-07_Backup_1.txt"}) {
        const QByteArray report = readBytes(log + QLatin1String(name));
        EXPECT_EQ(report.count(QByteArray(80, '-') + "\r\n"), 2) << name << "\n" << report.toStdString();
    }
    EXPECT_EQ(child<tessellink::Grid>("grdReport")->ItemCount(), 2);
    expectAtRest();
}

// A task file cut short is refused on the verify page with its name and its
// damage, even with "other folder" ticked; nothing is asked, listed or written.
TEST_F(Runs, ADamagedTaskFileIsRefusedWithItsNameAndDamage)
{
    QDir().mkpath(programState().settings.tasksFolder());
    const QString taskFile = programState().settings.tasksFolder() + QStringLiteral("/backup.md5");
    ASSERT_EQ(writeTaskFile(root, taskFile), taskFile);
    QByteArray cut = readBytes(taskFile);
    cut.truncate(cut.indexOf("location=("));
    writeBytes(taskFile, cut);
    child<tessellink::Check>("chkCustomFolder")->setValue(1);
    const cFileHash *first = window->Hash().get();

    messages.answerNext(msgOK);
    verify(taskFile);

    ASSERT_EQ(messages.calls().size(), 1u);
    EXPECT_EQ(messages.calls()[0].prompt, QStringLiteral("Die Datei ist ungültig!\r\n\r\nDie Auftragsdatei \"") + taskFile
                                              + QStringLiteral("\" ist beschädigt: Die Datei endet mitten im Auftragsblock."));
    EXPECT_EQ(messages.calls()[0].buttons, 48);
    EXPECT_TRUE(dialogs.calls().empty()); // no folder is asked for
    EXPECT_EQ(readBytes(taskFile), cut);
    EXPECT_NE(window->Hash().get(), first);
    EXPECT_EQ(child<tessellink::Grid>("grdReport")->ItemCount(), 0);
    // Not run as a task: no report is prepared for it.
    EXPECT_FALSE(QFileInfo::exists(programState().settings.tasksFolder() + QStringLiteral("/Log")));
    expectAtRest();
}

TEST_F(Runs, AScheduledRunWithoutFindingsLeavesNoReport)
{
    QDir().mkpath(programState().settings.tasksFolder());
    const QString taskFile = programState().settings.tasksFolder() + QStringLiteral("/backup.md5");
    ASSERT_EQ(writeTaskFile(root, taskFile), taskFile);

    window->checkHashfile(RunRequest::from(RunRequest::Origin::scheduler, taskFile, true));

    EXPECT_TRUE(messages.calls().empty());
    EXPECT_TRUE(QDir(programState().settings.tasksFolder() + QStringLiteral("/Log")).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(child<tessellink::Grid>("grdReport")->ItemCount(), 0);
    EXPECT_FALSE(window->runs().isScheduledRun());
    expectAtRest();
}

TEST_F(Runs, NoRunInputOutlivesItsRun)
{
    // A verify page run against a folder the user picked: seen from there,
    // all three entries are missing.
    const QString checkFile = createCheckFile();
    child<tessellink::Check>("chkCustomFolder")->setValue(1);
    dialogs.answerFolder(root + QStringLiteral("/sub"));
    messages.answerNext(msgNo); // the update question
    verify(checkFile);
    ASSERT_EQ(messages.calls().size(), 2u);
    ASSERT_EQ(window->runs().lastResult().deletedCount(), 3);
    EXPECT_EQ(window->runs().request().origin, RunRequest::Origin::none);
    const QString pageBox = child<tessellink::XPText>("txtCheckHashfile")->Text();

    // A scheduled run of the same file right after it: it is no page run,
    // asks for no popup and resolves the entries against the file's own
    // folder, so it finds nothing, writes nothing into the page's box and
    // asks nothing.
    child<tessellink::Check>("chkCustomFolder")->setValue(0);
    std::optional<RunRequest> seen;
    const auto watch = QObject::connect(window->Hash().get(), &cFileHash::Status, window.get(),
                                        [&](qint32, qint32 step, qint16) {
                                            if (step == cFileHash::stepStarted)
                                                seen = window->runs().request();
                                        });
    window->checkHashfile(RunRequest::from(RunRequest::Origin::scheduler, checkFile));
    QObject::disconnect(watch);
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->isScheduled());
    EXPECT_FALSE(seen->isPageRun());
    EXPECT_FALSE(seen->showMessage);
    EXPECT_TRUE(seen->customFolder.isEmpty());
    EXPECT_EQ(window->runs().lastResult().findingCount(), 0);
    EXPECT_EQ(messages.calls().size(), 2u);
    EXPECT_EQ(child<tessellink::XPText>("txtCheckHashfile")->Text(), pageBox);
    EXPECT_EQ(window->runs().request().origin, RunRequest::Origin::none);
    expectAtRest();
}

TEST_F(Runs, TheTypeListStartsOnAllFilesAndAPickedRowSetsThePattern)
{
    auto *types = child<QComboBox>("cmbTypen");
    ASSERT_EQ(types->count(), programState().texts.dataTypes().size() + 1);
    EXPECT_EQ(types->currentIndex(), types->count() - 2);
    EXPECT_EQ(window->createPage()->typePattern(), QStringLiteral("*"));

    emit types->activated(0);
    EXPECT_EQ(window->createPage()->typePattern(), programState().texts.dataTypes().at(0).extensions);
    // The custom entry keeps the pattern until the user types one.
    emit types->activated(types->count() - 1);
    EXPECT_EQ(window->createPage()->typePattern(), programState().texts.dataTypes().at(0).extensions);
}

TEST_F(Runs, TheProgressWindowShowsTheLastFileAndTheCountsWhenARunEnds)
{
    // The files' reports are shown at display rate; the end shows the last one.
    QString shownFile, shownCount, caption;
    QString lastFile;
    qint32 files = 0;
    const auto done =
        QObject::connect(window->Hash().get(), &cFileHash::Status, window.get(), [&](qint32, qint32 step, qint16) {
            frmStatus *status = window->progressWindow();
            if (step != cFileHash::stepDone || !status)
                return;
            shownFile = status->findChild<tessellink::PathLabel *>(QStringLiteral("pblFile"))->Caption();
            shownCount = status->findChild<tessellink::PathLabel *>(QStringLiteral("pblFiles"))->Caption();
            caption = status->windowTitle();
            lastFile = window->Hash()->currentFile();
            files = window->Hash()->currentFiles();
        });
    createCheckFile();
    QObject::disconnect(done);

    EXPECT_EQ(files, 3);
    EXPECT_FALSE(lastFile.isEmpty());
    EXPECT_EQ(shownFile, lastFile);
    EXPECT_EQ(shownCount, QStringLiteral("3"));
    EXPECT_EQ(caption, QStringLiteral("Checkfile erstellen - 100%"));
    expectAtRest();
}

TEST_F(Runs, ASecondRunsProgressWindowShowsNothingOfTheFirst)
{
    createCheckFile();
    expectAtRest();
    const QString empty = sw::test::sandboxRoot() + QStringLiteral("/leer");
    ASSERT_TRUE(QDir().mkpath(empty));

    // What the window shows at each step of the second run (a check file of
    // an empty folder), its pending reports shown at once.
    struct Shown
    {
        qint32 step;
        QString file;
        qint32 overall;
        QString caption;
    };
    std::vector<Shown> shown;
    const auto watch =
        QObject::connect(window->Hash().get(), &cFileHash::Status, window.get(), [&](qint32, qint32 step, qint16) {
            frmStatus *status = window->progressWindow();
            if (!status)
                return;
            status->flushProgress();
            shown.push_back({step, status->findChild<tessellink::PathLabel *>(QStringLiteral("pblFile"))->Caption(),
                             status->findChild<tessellink::Progress *>(QStringLiteral("pbrOverall"))->Value(),
                             status->windowTitle()});
        });
    child<tessellink::XPText>("txtFolder")->setText(empty);
    messages.answerNext(msgOK);
    click("cmdCreateHashfile");
    QObject::disconnect(watch);

    ASSERT_FALSE(shown.empty());
    for (const Shown &s : shown) {
        SCOPED_TRACE(s.step);
        EXPECT_EQ(s.file, QString()) << "a file of the first run";
        if (s.step != cFileHash::stepDone) {
            EXPECT_EQ(s.overall, 0);
            EXPECT_FALSE(s.caption.endsWith(QStringLiteral("5%"))) << s.caption.toStdString();
        }
    }
    expectAtRest();
}

TEST_F(Runs, ACancelledVerificationShowsWhatItFoundSoFarAndAsksNothing)
{
    const QString checkFile = createCheckFile();
    alterTree();
    const QByteArray before = readBytes(checkFile);
    // The stop button's effect, at the first file.
    const auto cancel =
        QObject::connect(window->Hash().get(), &cFileHash::Status, window.get(), [this](qint32, qint32 step, qint16) {
            if (step == cFileHash::stepFileProgress)
                window->Hash()->setCancel(true);
        });
    const size_t messagesBefore = messages.calls().size();
    verify(checkFile);
    QObject::disconnect(cancel);

    const QStringList lines = boxLines("txtCheckHashfile");
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(": Vorgang abgebrochen."))) << lines[1].toStdString();
    EXPECT_EQ(lines[2], QString());
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("Untersuchte Dateien: ")));
    EXPECT_EQ(messages.calls().size(), messagesBefore);
    EXPECT_EQ(readBytes(checkFile), before);
    expectAtRest();
}

TEST_F(Runs, ACancelledCreationLeavesTheOldCheckFileAndShowsNoResult)
{
    const QString checkFile = root + QStringLiteral("/checksum.md5");
    writeBytes(checkFile, "; old\r\n");
    const auto cancel =
        QObject::connect(window->Hash().get(), &cFileHash::Status, window.get(), [this](qint32, qint32 step, qint16) {
            if (step == cFileHash::stepFileProgress)
                window->Hash()->setCancel(true);
        });
    child<tessellink::XPText>("txtFolder")->setText(root);
    click("cmdCreateHashfile");
    QObject::disconnect(cancel);

    EXPECT_EQ(readBytes(checkFile), QByteArray("; old\r\n"));
    EXPECT_TRUE(messages.calls().empty());
    const QStringList lines = boxLines("txtCreateHashfile");
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(": Vorgang abgebrochen."))) << lines[1].toStdString();
    EXPECT_FALSE(lines.join(QString()).contains(QStringLiteral("gespeichert")));
    expectAtRest();
}

// A task whose location vanished names it in every run, by hand and
// scheduled, with and without its update switch: with a warning, in a report
// that is kept, and in the popup of a scheduled run; the task file keeps the
// location's entries, none of which is called deleted.
TEST_F(Runs, AVanishedLocationIsNamedInEveryRunAndTheTaskKeepsItsEntries)
{
    QDir().mkpath(programState().settings.tasksFolder());
    const QString taskFile = programState().settings.tasksFolder() + QStringLiteral("/backup.md5");
    const QString moved = root + QStringLiteral("-moved");
    const QString named = QStringLiteral("Der Ort \"") + root + QStringLiteral("\" wurde nicht gefunden");
    struct Case
    {
        const char *what;
        bool update;
        bool scheduled;
        bool message;
    };
    const Case cases[] = {{"by hand", false, false, true},
                          {"by hand, updated", true, false, true},
                          {"scheduled, updated", true, true, true},
                          {"scheduled, updated, no message asked for", true, true, false}};
    auto *grid = child<tessellink::Grid>("grdReport");
    // The image the popup shows beside its text.
    const auto popupImage = [this] { return window->tray().trayIcon()->messagePicture().copy(10, 22, 32, 32); };
    QList<QImage> popupImages;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(writeTaskFile(root, taskFile, c.update), taskFile);
        const QStringList before = entries(taskFile).filter(QLatin1Char('\t') + root);
        ASSERT_EQ(before.size(), 3);
        ASSERT_TRUE(QDir().rename(root, moved));
        const qsizetype boxes = messages.calls().size();
        const qint32 reports = grid->ItemCount();

        if (!c.scheduled)
            messages.answerNext(msgNo); // the report question
        window->checkHashfile(c.scheduled ? RunRequest::from(RunRequest::Origin::scheduler, taskFile, c.message)
                                          : RunRequest::from(RunRequest::Origin::tasksPage, taskFile));
        ASSERT_TRUE(QDir().rename(moved, root));

        EXPECT_EQ(entries(taskFile).filter(QLatin1Char('\t') + root), before);
        ASSERT_EQ(grid->ItemCount(), reports + 1);
        const QString report = QString::fromUtf8(readBytes(grid->ItemTag(grid->ItemCount() - 1)));
        EXPECT_TRUE(report.contains(root + QStringLiteral(" (Ort nicht gefunden"))) << report.toStdString();
        EXPECT_FALSE(report.contains(QStringLiteral("Gelöschte Dateien:\r\n"))) << report.toStdString();
        if (c.scheduled) {
            EXPECT_EQ(messages.calls().size(), size_t(boxes));
            EXPECT_TRUE(window->tray().trayIcon()->messageWindow()->isVisible());
            EXPECT_TRUE(window->tray().trayIcon()->messageText(1).contains(named))
                << window->tray().trayIcon()->messageText(1).toStdString();
            popupImages << popupImage();
        } else {
            ASSERT_EQ(messages.calls().size(), size_t(boxes + 1));
            const auto &box = messages.calls().back();
            EXPECT_EQ(box.buttons, 4 | 48);
            EXPECT_TRUE(box.prompt.contains(named)) << box.prompt.toStdString();
            EXPECT_TRUE(box.prompt.contains(QStringLiteral("Gelöschte Dateien: 0"))) << box.prompt.toStdString();
            EXPECT_TRUE(box.prompt.contains(QStringLiteral("Fehler: 1"))) << box.prompt.toStdString();
        }
        expectAtRest();
    }
    // The scheduled runs' popups showed the warning, not the information.
    tessellink::Noticlet *icon = window->tray().trayIcon();
    const QString summary = icon->messageText(1);
    icon->ShowMessage(icon->messageText(0), summary, tessellink::Noticlet::enExclamation);
    const QImage warning = popupImage();
    icon->ShowMessage(icon->messageText(0), summary, tessellink::Noticlet::enInformation);
    ASSERT_NE(popupImage(), warning);
    ASSERT_EQ(popupImages.size(), 2);
    for (const QImage &shown : std::as_const(popupImages))
        EXPECT_EQ(shown, warning);
}

TEST_F(Runs, ATaskWithItsUpdateSwitchIsUpdatedWithoutAskingAndItsReportOpens)
{
    QDir().mkpath(programState().settings.tasksFolder());
    const QString taskFile = programState().settings.tasksFolder() + QStringLiteral("/backup.md5");
    ASSERT_EQ(writeTaskFile(root, taskFile, true), taskFile);
    writeBytes(root + QStringLiteral("/a.txt"), "ALPHA");

    messages.answerNext(msgYes); // the report question
    shell.expectOpen();
    window->checkHashfile(RunRequest::from(RunRequest::Origin::tasksPage, taskFile));

    const QString report = programState().settings.tasksFolder() + QStringLiteral("/Log/2026-12-14_09-05-07_Backup_0.txt");
    ASSERT_EQ(messages.calls().size(), 1u);
    EXPECT_TRUE(messages.calls()[0].prompt.endsWith(QStringLiteral("Möchten Sie den Bericht ansehen?")));
    EXPECT_EQ(shell.opened(), QStringList{report});
    EXPECT_EQ(window->currentPage(), MainPage::Reports);
    EXPECT_TRUE(
        entries(taskFile).contains(opensslMd5("ALPHA") + QStringLiteral("\t") + root + QStringLiteral("/a.txt")));
    expectAtRest();
}

TEST_F(Runs, AScheduledRunWithFindingsKeepsItsReportAndSelectsTheReportsPage)
{
    QDir().mkpath(programState().settings.tasksFolder());
    const QString taskFile = programState().settings.tasksFolder() + QStringLiteral("/backup.md5");
    ASSERT_EQ(writeTaskFile(root, taskFile), taskFile);
    QFile::remove(root + QStringLiteral("/sub/b.txt"));

    window->checkHashfile(RunRequest::from(RunRequest::Origin::scheduler, taskFile, false));

    EXPECT_TRUE(messages.calls().empty());
    auto *grid = child<tessellink::Grid>("grdReport");
    ASSERT_EQ(grid->ItemCount(), 1);
    EXPECT_EQ(grid->CellText(0, 1), QStringLiteral("Untersucht: 3, Gelöscht: 1"));
    EXPECT_TRUE(QFile::exists(grid->ItemTag(0)));
    EXPECT_EQ(window->currentPage(), MainPage::Reports);
    expectAtRest();
}

namespace {

// Files the engine cannot open for the length of a test.
struct UnreadableFiles
{
    explicit UnreadableFiles(QStringList paths)
    {
        cHash::setReadProbe([paths](const QString &path) { return !paths.contains(path); });
    }
    ~UnreadableFiles() { cHash::setReadProbe(nullptr); }
};

// Folders in which no file can be created, for the length of a test.
struct ReadOnlyFolders
{
    // `reason`: the errno the refusal plays (0: none given).
    explicit ReadOnlyFolders(QStringList folders, int reason = 0)
    {
        cFiles::setFolderProbe([folders, reason](const QString &path) {
            for (const QString &folder : folders) {
                if (path == folder || path == folder + QLatin1Char('/')) {
                    errno = reason;
                    return false;
                }
            }
            return QFileInfo(path).isDir();
        });
    }
    ~ReadOnlyFolders() { cFiles::setFolderProbe(nullptr); }
};

} // namespace

// A folder that cannot be read is said in the closing box, with the count of
// what was left out, and no check file is written.
TEST_F(Runs, AnUnreadableFolderIsSaidAndNoCheckFileIsWritten)
{
    const QByteArray folder = encodeFileName(root);
    cFiles::setUnreadableFolderProbe([&folder](const QString &path) {
        QByteArray asked = encodeFileName(path);
        while (asked.endsWith('/'))
            asked.chop(1);
        return asked == folder;
    });
    const QString checkFile = createCheckFile();
    cFiles::setUnreadableFolderProbe(nullptr);
    EXPECT_FALSE(QFile::exists(checkFile));
    ASSERT_EQ(messages.calls().size(), 1u);
    EXPECT_EQ(messages.calls()[0].buttons, 48);
    EXPECT_TRUE(messages.calls()[0].prompt.startsWith(
        QStringLiteral("Das Verzeichnis kann nicht gelesen werden; es wurde keine Checkfile geschrieben.\r\n\r\n"
                       "Einträge in der Checkfile: 0; nicht lesbar und ausgelassen: 1")))
        << messages.calls()[0].prompt.toStdString();
    expectAtRest();
}

TEST_F(Runs, AnUnreadableFileGetsAnErrorLineWhileCreatingAndTheNextRunIsWhole)
{
    {
        UnreadableFiles unreadable({root + QStringLiteral("/sub/b.txt")});
        const QString checkFile = createCheckFile();

        // Named by its full path, as a plain line between the start and the
        // end of the run; the run goes on without the file.
        const QStringList lines = boxLines("txtCreateHashfile");
        ASSERT_GE(lines.size(), 3);
        EXPECT_TRUE(lines[0].endsWith(QStringLiteral(": Vorgang gestartet.")));
        EXPECT_EQ(lines[1], QStringLiteral("Fehler: Die Datei \"%1/sub/b.txt\" konnte nicht geöffnet werden.").arg(root));
        EXPECT_TRUE(lines[2].endsWith(QStringLiteral(": Vorgang abgeschlossen.")));
        EXPECT_EQ(entries(checkFile), sorted({
                                          opensslMd5("hidden") + QStringLiteral("\t.hidden"),
                                          opensslMd5("alpha") + QStringLiteral("\ta.txt"),
                                      }));
        // The file left out is counted: the closing message warns.
        ASSERT_GE(lines.size(), 4);
        EXPECT_TRUE(lines[3].endsWith(
            QStringLiteral(": Einträge in der Checkfile: 2; nicht lesbar und ausgelassen: 1 (im Protokoll genannt).")))
            << lines[3].toStdString();
        ASSERT_EQ(messages.calls().size(), 1u);
        EXPECT_EQ(messages.calls()[0].buttons, 48);
        EXPECT_TRUE(messages.calls()[0].prompt.endsWith(
            QStringLiteral("Einträge in der Checkfile: 2; nicht lesbar und ausgelassen: 1 (im Protokoll genannt).")));
        expectAtRest();
    }
    const QString checkFile = createCheckFile();
    EXPECT_EQ(entries(checkFile).size(), 3);
    EXPECT_FALSE(child<tessellink::XPText>("txtCreateHashfile")->Text().contains(QStringLiteral("Fehler")));
    expectAtRest();
}

// The create page names every entry it leaves out with why: an entry that
// is no regular file as an error line with what it is, a link to nothing
// as left out; the closing lines count what could not be read (a link not
// followed is no error, as on the verify page and in engine_bench).
TEST_F(Runs, TheCreatePageNamesEachEntryLeftOutWithWhy)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + QStringLiteral("/fifo.txt")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), root + QStringLiteral("/sub/zero.txt")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/nowhere"), root + QStringLiteral("/broken.txt")));
    const QString checkFile = createCheckFile();
    const QStringList lines = boxLines("txtCreateHashfile");
    EXPECT_TRUE(lines.contains(QStringLiteral("Fehler: Die Datei \"%1/fifo.txt\" konnte nicht geöffnet werden (FIFO).").arg(root)))
        << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Fehler: Die Datei \"%1/sub/zero.txt\" konnte nicht geöffnet werden (Gerät).").arg(root)));
    EXPECT_TRUE(lines.contains(QStringLiteral("Ausgelassen: \"") + root
                               + QStringLiteral("/broken.txt\" (Verknüpfung ohne Ziel).")));
    EXPECT_TRUE(lines.filter(QStringLiteral("Einträge in der Checkfile: 3; nicht lesbar und ausgelassen: 2")).size() == 1)
        << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(entries(checkFile).size(), 3);
    expectAtRest();
}

// A link the walk does not follow is listed apart and counted as no error:
// "Fehler" counts the unreadable file alone, as engine_bench's "errors" does.
TEST_F(Runs, ALinkNotFollowedIsListedApartAndIsNoError)
{
    const QString checkFile = createCheckFile();
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/sub"), root + QStringLiteral("/folderlink")));
    {
        UnreadableFiles unreadable({root + QStringLiteral("/a.txt")});
        messages.answerNext(msgOK);
        verify(checkFile);
    }
    const QString text = child<tessellink::XPText>("txtCheckHashfile")->Text();
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nFehler: 1\r\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nFehler:\r\n") + root + QStringLiteral("/a.txt\r\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Nicht verfolgte Verknüpfungen:\r\n") + root
                              + QStringLiteral("/folderlink (Verknüpfung zu einem Verzeichnis")))
        << text.toStdString();
    const QString errors = text.mid(text.indexOf(QStringLiteral("\r\nFehler:\r\n")));
    EXPECT_FALSE(errors.section(QStringLiteral("\r\n\r\n"), 0, 0).contains(QStringLiteral("folderlink")))
        << text.toStdString();
    expectAtRest();
}

// A create run that left out links alone names them and does not warn of
// files it could not read.
TEST_F(Runs, ACreateRunThatFollowedNoLinkReadEveryFile)
{
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/sub"), root + QStringLiteral("/folderlink")));
    const QString checkFile = createCheckFile();
    const QStringList lines = boxLines("txtCreateHashfile");
    EXPECT_TRUE(lines.contains(QStringLiteral("Ausgelassen: \"") + root
                               + QStringLiteral("/folderlink\" (Verknüpfung zu einem Verzeichnis; sie wird nicht "
                                                "verfolgt).")))
        << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.filter(QStringLiteral("nicht lesbar")).isEmpty()) << lines.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(messages.calls().size(), 1u);
    EXPECT_EQ(messages.calls()[0].buttons, msgOKOnly | msgInformation);
    EXPECT_EQ(entries(checkFile).size(), 3);
    expectAtRest();
}

// A run the system gave fewer threads than it asked for says so in its
// page's log, and a verification in its summary and its message as well;
// the results are whole all the same.
TEST_F(Runs, ARunRefusedThreadsSaysSoInItsPagesLog)
{
    const QString fewer = QStringLiteral("Das System gab nicht alle angeforderten Threads: der Vorgang lief mit "
                                         "weniger (langsamer, die Ergebnisse sind vollständig).");
    struct ThreadsRefused
    {
        ThreadsRefused() { runthreads::setThreadStartsAllowed(0); }
        ~ThreadsRefused() { runthreads::setThreadStartsAllowed(-1); }
    };
    QString checkFile;
    {
        ThreadsRefused refused;
        (void)runthreads::takeThreadStartsAsked();
        checkFile = createCheckFile();
        ASSERT_GT(runthreads::takeThreadStartsAsked(), 0) << "the create run asked for no thread";
    }
    const QStringList created = boxLines("txtCreateHashfile");
    EXPECT_EQ(created.count(fewer), 1) << created.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(entries(checkFile).size(), 3);
    {
        ThreadsRefused refused;
        messages.answerNext(msgOK);
        verify(checkFile);
    }
    // In the log before the run's end, and in the summary under it.
    const QStringList verified = boxLines("txtCheckHashfile");
    const qsizetype ended = verified.indexOf(QRegularExpression(QStringLiteral(".*: Vorgang abgeschlossen\\.")));
    ASSERT_GT(ended, 0) << verified.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(verified[ended - 1].toStdString(), fewer.toStdString()) << verified.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(verified.mid(ended).count(fewer), 1) << verified.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(messages.calls().size(), 2u);
    EXPECT_TRUE(messages.calls()[1].prompt.contains(fewer)) << messages.calls()[1].prompt.toStdString();
    expectAtRest();
}

TEST_F(Runs, AnUnreadableFileWhileVerifyingIsCountedInTheSummaryAndKeepsItsEntry)
{
    const QString checkFile = createCheckFile();
    const QByteArray before = readBytes(checkFile);
    {
        UnreadableFiles unreadable({root + QStringLiteral("/a.txt")});
        messages.answerNext(msgOK);
        verify(checkFile);
    }
    // A verification names no single file; its summary counts the failure,
    // and nothing counts as changed, deleted or new.
    const QString text = child<tessellink::XPText>("txtCheckHashfile")->Text();
    EXPECT_FALSE(text.contains(QStringLiteral("konnte nicht geöffnet"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nFehler: 1"))) << text.toStdString();
    ASSERT_EQ(messages.calls().size(), 2u);
    // An error among the results: the closing box warns.
    EXPECT_EQ(messages.calls()[1].buttons, msgOKOnly | msgExclamation);
    EXPECT_TRUE(messages.calls()[1].prompt.endsWith(QStringLiteral("Fehler: 1")))
        << messages.calls()[1].prompt.toStdString();
    EXPECT_EQ(readBytes(checkFile), before);
    // The error is named under its heading, and copied with the findings.
    const QString unreadablePath = root + QStringLiteral("/a.txt");
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nFehler:\r\n") + unreadablePath + QStringLiteral("\r\n")))
        << text.toStdString();
    ASSERT_TRUE(child<tessellink::VistaButton>("cmdClipboard")->isEnabled());
    messages.answerNext(msgOK);
    click("cmdClipboard");
    EXPECT_TRUE(clipboard.text().contains(QStringLiteral("Fehler:\r\n") + unreadablePath + QStringLiteral("\r\n")))
        << clipboard.text().toStdString();
    expectAtRest();
}

// A file rewritten while it is read: the create page names it with that
// reason and leaves it out; the verify page lists it as an error with the
// reason, not as changed, and its entry stays.
TEST_F(Runs, AFileChangedWhileReadIsNamedWithItsReasonAndNeverStored)
{
    const QString big = root + QStringLiteral("/big.bin");
    const QByteArray bytes(3 * 1024 * 1024 + 1, 'b');
    // Read in blocks on the window's thread, so that the change falls between
    // two of them; an hour old, so that the change shows in its times.
    QMetaObject::Connection changer;
    auto prepare = [&] {
        writeBytes(big, bytes);
        struct timespec times[2];
        ::clock_gettime(CLOCK_REALTIME, &times[0]);
        times[0].tv_sec -= 3600;
        times[1] = times[0];
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(big).constData(), times, 0), 0);
        window->Hash()->setWorkerCount(1);
        changer = QObject::connect(window->Hash().get(), &cFileHash::FileStatus, window.get(),
                                   [this, big](qint32, qint16 percent) {
                                       if (window->Hash()->currentFile() == big && percent > 0 && percent < 100) {
                                           const int fd = ::open(QFile::encodeName(big).constData(), O_WRONLY);
                                           ASSERT_GE(fd, 0);
                                           ASSERT_EQ(::pwrite(fd, "X", 1, 0), 1);
                                           ::close(fd);
                                       }
                                   });
    };
    prepare();
    const QString checkFile = createCheckFile();
    const QStringList lines = boxLines("txtCreateHashfile");
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[1], QStringLiteral("Fehler: Die Datei \"%1\" wurde während des Lesens verändert; ihre "
                                       "Prüfsumme wurde diesmal nicht übernommen.").arg(big));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral("nicht lesbar und ausgelassen: 1 (im Protokoll genannt).")))
        << lines[3].toStdString();
    EXPECT_FALSE(readBytes(checkFile).contains("big.bin"));
    expectAtRest();

    // Now listed with its digest; changed again while the verify reads it.
    QFile::remove(checkFile);
    QObject::disconnect(changer);
    window->Hash()->setWorkerCount(0);
    writeBytes(big, bytes);
    const QString withBig = createCheckFile();
    const QByteArray before = readBytes(withBig);
    ASSERT_TRUE(before.contains("big.bin"));
    prepare();
    messages.answerNext(msgOK);
    verify(withBig);
    const QString text = child<tessellink::XPText>("txtCheckHashfile")->Text();
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nFehler:\r\n") + big
                              + QStringLiteral(" (während des Lesens verändert, nicht geprüft)\r\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nGeänderte Dateien: 0\r\n"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Geänderte Dateien:\r\n"))) << text.toStdString();
    EXPECT_EQ(readBytes(withBig), before);
    expectAtRest();
}

// One large file: the progress window's title follows the file as it is
// read, not the count of files begun.
TEST_F(Runs, TheProgressTitleFollowsALargeFileAsItIsRead)
{
    const QString folder = root + QStringLiteral("/gross");
    ASSERT_TRUE(QDir().mkpath(folder));
    writeBytes(folder + QStringLiteral("/big.bin"), QByteArray(8 * 1024 * 1024, 'g'));
    window->Hash()->setWorkerCount(1);
    QList<QPair<int, int>> seen; // the file's percent, the title's
    QObject::connect(window->Hash().get(), &cFileHash::FileStatus, window.get(), [&](qint32, qint16 percent) {
        frmStatus *status = window->progressWindow();
        if (!status || percent <= 0 || percent >= 100)
            return;
        status->flushProgress();
        const QString title = status->windowTitle();
        const qsizetype dash = title.lastIndexOf(QStringLiteral(" - "));
        if (dash >= 0 && title.endsWith(QLatin1Char('%')))
            seen.append({percent, title.mid(dash + 3).chopped(1).toInt()});
    });
    child<tessellink::XPText>("txtFolder")->setText(folder);
    messages.answerNext(msgOK);
    click("cmdCreateHashfile");
    ASSERT_GE(seen.size(), 3) << "the file was read in blocks";
    int last = 0;
    for (const auto &[file, title] : std::as_const(seen)) {
        EXPECT_LT(title, 100) << "the file at " << file << "%";
        EXPECT_GE(title, last) << "the file at " << file << "%";
        last = title;
    }
    EXPECT_GT(last, 50) << "the title moved with the file";
    expectAtRest();
}

// A new file whose name holds a line break cannot go into the check file: the
// verification lists it under "Fehler" with the reason, as the create page
// says it.
TEST_F(Runs, ANameWithALineBreakIsListedUnderErrorsWithItsReason)
{
    const QString checkFile = createCheckFile();
    QFile file;
    const QString name = root + QStringLiteral("/new\nline.txt");
    ASSERT_TRUE(openFileByName(file, name, QIODevice::WriteOnly));
    file.write("x");
    file.close();
    messages.answerNext(msgOK);
    verify(checkFile);
    const QString text = child<tessellink::XPText>("txtCheckHashfile")->Text();
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nFehler:\r\n") + formhelpers::visibleLineBreaks(name)
                              + QStringLiteral(" - enthält einen Zeilenumbruch (CR oder LF) und kann nicht in einer "
                                               "Zeile der Checkfile stehen\r\n")))
        << text.toStdString();
    QFile::remove(name);
    expectAtRest();
}

TEST_F(Runs, AReadOnlyTargetFolderAsksForAnotherFolder)
{
    const QString other = sw::test::sandboxRoot() + QStringLiteral("/other");
    const QString alsoReadOnly = sw::test::sandboxRoot() + QStringLiteral("/also-read-only");
    struct Answer
    {
        int button;
        QString folder; // asked only after Yes; empty: the choice is cancelled
    };
    struct Case
    {
        const char *name;
        std::vector<Answer> answers;
        QString written; // the check file written, empty for a cancelled run
    };
    const Case cases[] = {
        {"no", {{msgNo, {}}}, {}},
        {"yes, folder choice cancelled", {{msgYes, {}}}, {}},
        {"yes, another folder", {{msgYes, other}}, other + QStringLiteral("/checksum.md5")},
        {"yes, a read-only folder, asked again",
         {{msgYes, alsoReadOnly}, {msgYes, other}},
         other + QStringLiteral("/checksum.md5")},
    };
    const QString question =
        QStringLiteral("Das Zielverzeichnis ist schreibgeschützt!\r\nMöchten Sie ein anderes Verzeichnis auswählen?");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(other).removeRecursively();
        QDir().mkpath(other);
        QDir().mkpath(alsoReadOnly);
        const size_t before = messages.calls().size();
        {
            ReadOnlyFolders readOnly({root, alsoReadOnly});
            for (const Answer &answer : c.answers) {
                messages.answerNext(answer.button);
                if (answer.button == msgYes)
                    dialogs.answerFolder(answer.folder);
            }
            if (!c.written.isEmpty())
                messages.answerNext(msgOK);
            child<tessellink::XPText>("txtFolder")->setText(root);
            click("cmdCreateHashfile");
        }

        ASSERT_EQ(messages.calls().size(), before + c.answers.size() + (c.written.isEmpty() ? 0 : 1));
        for (size_t i = 0; i < c.answers.size(); ++i) {
            // The folder asked about, as it was named (no separator added at
            // its end), and the reason follow the question.
            const QString asked = i == 0 ? root : c.answers[i - 1].folder;
            EXPECT_EQ(messages.calls()[before + i].prompt,
                      question + QStringLiteral("\r\n\r\n\"") + asked
                          + QStringLiteral("\": Zugriff verweigert (keine Berechtigung)."));
            EXPECT_EQ(messages.calls()[before + i].buttons, 20);
            EXPECT_EQ(messages.calls()[before + i].title, QStringLiteral("Sumwright"));
        }
        EXPECT_FALSE(QFile::exists(root + QStringLiteral("/checksum.md5")));
        const QStringList lines = boxLines("txtCreateHashfile");
        ASSERT_GE(lines.size(), 2);
        // The page's log keeps each refusal with its folder and reason.
        EXPECT_TRUE(lines[1].endsWith(QStringLiteral(": Das Zielverzeichnis ist schreibgeschützt! \"") + root
                                      + QStringLiteral("\": Zugriff verweigert (keine Berechtigung).")))
            << lines[1].toStdString();
        if (c.written.isEmpty()) {
            ASSERT_GE(lines.size(), 3);
            EXPECT_TRUE(lines[lines.size() - 2].endsWith(QStringLiteral(": Vorgang abgebrochen.")))
                << lines[lines.size() - 2].toStdString();
            EXPECT_FALSE(QFile::exists(other + QStringLiteral("/checksum.md5")));
        } else {
            EXPECT_EQ(entries(c.written).size(), 3);
            EXPECT_TRUE(messages.calls().back().prompt.endsWith(
                QStringLiteral("Die MD5 Checkfile wurde unter \"%1\" gespeichert.").arg(c.written)))
                << messages.calls().back().prompt.toStdString();
        }
        expectAtRest();
    }
    // With the folder writable again the next run writes beside the files.
    createCheckFile();
    EXPECT_EQ(entries(root + QStringLiteral("/checksum.md5")).size(), 3);
    QDir(other).removeRecursively();
    QDir(alsoReadOnly).removeRecursively();
}

// The question for another folder takes its time: the log's first line is
// stamped no later than the refusal said under it.
TEST_F(Runs, TheLogsFirstLineIsNoLaterThanTheLinesUnderIt)
{
    // A user who answers after a minute and a half.
    class SlowAnswer : public sw::test::FakeMessageBox
    {
    public:
        explicit SlowAnswer(sw::test::FakeClock &clock)
            : m_clock(clock)
        {
        }
        int answer(const QString &prompt, int buttons, const QString &title) override
        {
            m_clock.advanceSeconds(90);
            return FakeMessageBox::answer(prompt, buttons, title);
        }

    private:
        sw::test::FakeClock &m_clock;
    };
    const QDateTime asked = clock.now();
    {
        SlowAnswer slow(clock);
        slow.answerNext(msgNo);
        ReadOnlyFolders readOnly({root});
        child<tessellink::XPText>("txtFolder")->setText(root);
        click("cmdCreateHashfile");
    }
    const QStringList lines = boxLines("txtCreateHashfile");
    ASSERT_GE(lines.size(), 3);
    const QString stamp = formatDateTime(asked) + QStringLiteral(": ");
    EXPECT_EQ(lines[0], stamp + QStringLiteral("Vorgang gestartet."));
    EXPECT_TRUE(lines[1].startsWith(stamp + QStringLiteral("Das Zielverzeichnis ist schreibgeschützt!")))
        << lines[1].toStdString();
    EXPECT_EQ(lines[2], formatDateTime(asked.addSecs(90)) + QStringLiteral(": Vorgang abgebrochen."));
    expectAtRest();
}

// A folder the check file cannot go into is named with what keeps it out: a
// full disk is never called write-protected, and any other reason is given
// as the system gives it.
TEST_F(Runs, TheTargetFolderQuestionSaysWhyTheFolderCannotTakeTheCheckFile)
{
    struct Case
    {
        int error;
        QString question;
        QString reason;
    };
    const QString another = QStringLiteral("\r\nMöchten Sie ein anderes Verzeichnis auswählen?");
    const Case cases[] = {
        {ENOSPC, QStringLiteral("Im Zielverzeichnis ist nicht genug Platz für die Checkfile!") + another,
         QStringLiteral("Auf dem Datenträger ist nicht genug Platz, um die Datei zu speichern.")},
        {EROFS, QStringLiteral("Das Zielverzeichnis ist schreibgeschützt!") + another,
         QStringLiteral("Der Datenträger ist schreibgeschützt (nur lesbar eingebunden).")},
        {EIO, QStringLiteral("Im Zielverzeichnis kann keine Checkfile angelegt werden!") + another,
         QStringLiteral("Ein-/Ausgabefehler des Datenträgers.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.error);
        const size_t before = messages.calls().size();
        {
            ReadOnlyFolders refused({root}, c.error);
            messages.answerNext(msgNo);
            child<tessellink::XPText>("txtFolder")->setText(root);
            click("cmdCreateHashfile");
        }
        ASSERT_EQ(messages.calls().size(), before + 1);
        const QString detail = QLatin1Char('"') + root + QStringLiteral("\": ") + c.reason;
        EXPECT_EQ(messages.calls().back().prompt, c.question + QStringLiteral("\r\n\r\n") + detail);
        const QStringList lines = boxLines("txtCreateHashfile");
        ASSERT_GE(lines.size(), 2);
        EXPECT_TRUE(lines[1].endsWith(c.question.left(c.question.indexOf(QLatin1Char('\r'))) + QLatin1Char(' ') + detail))
            << lines[1].toStdString();
        EXPECT_FALSE(QFile::exists(root + QStringLiteral("/checksum.md5")));
        expectAtRest();
    }
}

namespace {

// Names that are not valid UTF-8 are listed by the text of their bytes, and
// the check file that takes the rewritten one's place keeps those bytes.
TEST_F(Runs, NamesThatAreNotUtf8AreListedAndKept)
{
    const QByteArray tree = encodeFileName(root);
    const QByteArrayList names{"/caf\xe9.txt", "/\xff\xfe"};
    for (const QByteArray &name : names) {
        QFile file;
        ASSERT_TRUE(openFileByName(file, decodeFileName(tree + name), QIODevice::WriteOnly));
        file.write("first");
    }
    const QString checkFile = createCheckFile();
    {
        QFile file;
        ASSERT_TRUE(openFileByName(file, decodeFileName(tree + names[0]), QIODevice::WriteOnly));
        file.write("second");
    }
    ::unlink((tree + names[1]).constData());
    messages.answerNext(msgYes);
    verify(checkFile);

    const QString tail = boxLines("txtCheckHashfile").mid(2).join(QStringLiteral("\n"));
    EXPECT_TRUE(tail.contains(QStringLiteral("Geänderte Dateien:\n") + decodeFileName(tree + names[0]) + "\n"))
        << tail.toStdString();
    EXPECT_TRUE(tail.contains(QStringLiteral("Gelöschte Dateien:\n") + decodeFileName(tree + names[1]) + "\n"))
        << tail.toStdString();
    EXPECT_TRUE(readBytes(checkFile).contains(opensslMd5("second").toLatin1() + "\tcaf\xe9.txt\r\n"));
    EXPECT_FALSE(readBytes(checkFile).contains("\xff\xfe"));
    expectAtRest();
    ::unlink((tree + names[0]).constData());
}

} // namespace

// ---- decisions after the engine has returned ----------------------------------
//
// Every message box and dialog of the window tests is checked: one that opens
// while a signal of the engine is being delivered fails the test that opened it.

namespace {

QString engineSignalGuard()
{
    return cFileHash::insideEvent() ? QStringLiteral("inside a signal of the engine") : QString();
}

// For every test of this program: the fakes' rule is in place before the first test.
const bool guardInstalled = [] {
    sw::test::setModalGuard(engineSignalGuard);
    return true;
}();

// A test that sets a rule of its own gets the common one back at its end.
struct GuardRestorer
{
    ~GuardRestorer() { sw::test::setModalGuard(engineSignalGuard); }
};

TEST_F(Runs, AMessageBoxOpenedFromAnEngineSignalFailsTheTest)
{
    ASSERT_TRUE(guardInstalled);
    const QString checkFile = createCheckFile();
    // A handler that does what the window must not: ask during the run.
    bool asked = false;
    QObject::connect(window->Hash().get(), &cFileHash::Status, window.get(),
                     [&](cFileHash::Modus, cFileHash::Step step, qint16) {
                         if (step == cFileHash::stepStarted && !asked) {
                             asked = true;
                             msgBox(QStringLiteral("during the run"), msgOKOnly, QStringLiteral("x"));
                         }
                     });
    messages.answerNext(msgOK); // the handler's box
    messages.answerNext(msgOK); // the closing box of a run without findings
    EXPECT_NONFATAL_FAILURE(verify(checkFile), "inside a signal of the engine");
    EXPECT_TRUE(asked);
}

TEST_F(Runs, TheUpdateQuestionComesAfterTheEngineReturnedAndTheCheckFileIsReplacedThen)
{
    const GuardRestorer restore;
    const QString checkFile = createCheckFile();
    writeBytes(root + QStringLiteral("/a.txt"), "ALPHA");
    // At every modal window of the run: where the run stands.
    struct Seen
    {
        bool inSignal;
        bool engineRunning;
        QByteArray checkFile;
    };
    std::vector<Seen> seen;
    const QByteArray before = readBytes(checkFile);
    sw::test::setModalGuard([&] {
        const auto engine = window->Hash();
        seen.push_back({cFileHash::insideEvent(), engine && engine->Active(), readBytes(checkFile)});
        return engineSignalGuard();
    });
    messages.answerNext(msgYes);
    verify(checkFile);

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].inSignal);
    EXPECT_FALSE(seen[0].engineRunning);
    // The check file is still the old one while the question is open ...
    EXPECT_EQ(seen[0].checkFile, before);
    // ... and the verification's copy replaces it after the Yes.
    const cFileHash::RunResult &result = window->runs().lastResult();
    EXPECT_EQ(result.outcome, cFileHash::Outcome::Done);
    ASSERT_EQ(result.changedCount(), 1);
    EXPECT_EQ(result.changed[0].path, root + QStringLiteral("/a.txt"));
    EXPECT_EQ(result.changed[0].digest.text(), opensslMd5("ALPHA"));
    EXPECT_TRUE(readBytes(checkFile).contains(opensslMd5("ALPHA").toLatin1() + "\ta.txt"));
    expectAtRest();
}

TEST_F(Runs, AnInvalidFileIsToldAfterTheEngineReturned)
{
    const QString bogus = root + QStringLiteral("/bogus.md5");
    writeBytes(bogus, "no check file\r\n");
    const cFileHash *first = window->Hash().get();
    const size_t before = messages.calls().size();
    messages.answerNext(msgOK);
    verify(bogus);
    ASSERT_EQ(messages.calls().size(), before + 1);
    EXPECT_TRUE(messages.calls().back().prompt.startsWith(
        QStringLiteral("Die Datei ist ungültig!\r\n\r\nDie Datei \"%1\" ist weder").arg(bogus)))
        << messages.calls().back().prompt.toStdString();
    EXPECT_EQ(window->runs().lastResult().outcome, cFileHash::Outcome::InvalidFile);
    // A fresh engine takes the refusing one's place.
    EXPECT_NE(window->Hash().get(), first);
    expectAtRest();
}

// The closing steps of a verification that can fail tell the user which file
// they could not change; the run still ends. Lines another program appended
// to the file after the run read it are never overwritten: the update writes
// nothing and says why.
TEST_F(Runs, ACheckFileThatCannotBeReplacedIsNamedInAMessage)
{
    QDir().mkpath(programState().settings.tasksFolder());
    // The task file's name holds an escape sequence: the report shows it as
    // "\x1B", so that it does nothing in a terminal.
    const QString taskFile = programState().settings.tasksFolder() + QStringLiteral("/backup\x1b[31m.md5");
    ASSERT_EQ(writeTaskFile(root, taskFile, true), taskFile);
    struct Case
    {
        const char *name;
        bool task; // a task with its update switch; else the verify page with Yes
        bool full; // the disk is full; else the file is read-only
        QString reason;
        bool appended = false; // another program appends instead (the file stays writable)
    };
    const QString readOnly = QStringLiteral("Die Datei ist schreibgeschützt.");
    const QString full = QStringLiteral("Auf dem Datenträger ist nicht genug Platz, um die Datei zu speichern.");
    const QString appended = QStringLiteral("Die Datei wurde seit der Prüfung von einem anderen Programm geändert und "
                                            "bleibt, wie sie ist. Bitte prüfen Sie sie erneut.");
    const Case cases[] = {
        {"verify page, Yes, read-only", false, false, readOnly},
        {"task that updates itself, read-only", true, false, readOnly},
        {"verify page, Yes, disk full", false, true, full},
        {"verify page, appended while the question is open", false, false, appended, true},
        {"task that updates itself, appended during its run", true, false, appended, true},
    };
    // What the other program appends: two lines of its own.
    const QByteArray foreign = QByteArray(32, 'f') + "\tforeign-1.txt\r\n" + QByteArray(32, 'e') + "\tforeign-2.txt\r\n";
    GuardRestorer restore;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString checkFile = c.task ? taskFile : createCheckFile();
        // Each row's own content: every verify-page row finds a change.
        writeBytes(root + QStringLiteral("/a.txt"), c.task ? QByteArray("ALPHA") : QByteArray("changed: ") + c.name);
        QByteArray before = readBytes(checkFile);
        if (!c.full && !c.appended) {
            ASSERT_TRUE(QFile::setPermissions(checkFile, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        }
        const auto append = [&] {
            QFile file(checkFile);
            ASSERT_TRUE(file.open(QIODevice::Append));
            ASSERT_EQ(file.write(foreign), foreign.size());
        };
        // A task's own update follows its run at once: the other program
        // writes as the run ends.
        cFileHash *engine = window->Hash().get();
        const auto atEnd = QObject::connect(engine, &cFileHash::Status, engine, [&](qint32, qint32 step, qint16) {
            if (c.appended && c.task && step == cFileHash::stepDone && !before.endsWith(foreign)) {
                append();
                before += foreign;
            }
        });
        // The disk is full from the update question to the failure's box:
        // only the replacement of the check file meets it.
        int boxes = 0;
        sw::test::setModalGuard([&]() -> QString {
            ++boxes;
            if (c.appended && !c.task && boxes == 1) {
                append();
                before += foreign;
            }
            if (c.full && boxes == 1)
                sw::platform::setSaveFileFaults({0, ENOSPC, 0, 0, false});
            else
                sw::platform::clearSaveFileFaults();
            return engineSignalGuard();
        });
        const size_t calls = messages.calls().size();
        if (c.task) {
            messages.answerNext(msgOK); // the failure
            messages.answerNext(msgNo); // the report question
            window->checkHashfile(RunRequest::from(RunRequest::Origin::tasksPage, taskFile));
        } else {
            messages.answerNext(msgYes); // the update question
            messages.answerNext(msgOK); // the failure
            verify(checkFile);
        }
        sw::platform::clearSaveFileFaults();
        sw::test::setModalGuard(engineSignalGuard);
        QObject::disconnect(atEnd);
        if (c.appended) {
            ASSERT_TRUE(before.endsWith(foreign));
        }
        ASSERT_EQ(messages.calls().size(), calls + 2);
        const auto &failure = messages.calls()[calls + (c.task ? 0 : 1)];
        // The Parts' words, the file, and why.
        EXPECT_EQ(failure.prompt,
                  QStringLiteral("Die Datei kann nicht aktualisiert werden!\r\n") + checkFile + QStringLiteral("\r\n") + c.reason);
        EXPECT_EQ(failure.buttons, msgOKOnly | msgExclamation);
        EXPECT_EQ(readBytes(checkFile), before);
        const QString line = QStringLiteral("Die Datei kann nicht aktualisiert werden! \"") + checkFile
                             + QStringLiteral("\": ") + c.reason;
        if (c.task) {
            // The task's report keeps it.
            const QString report = window->runs().lastResult().reportPath;
            ASSERT_FALSE(report.isEmpty());
            const QString shown = QString(line).replace(QLatin1Char('\x1b'), QStringLiteral("\\x1B"));
            EXPECT_TRUE(QString::fromUtf8(readBytes(report)).contains(QStringLiteral("Fehler: ") + shown))
                << readBytes(report).toStdString();
            EXPECT_FALSE(readBytes(report).contains('\x1b'));
        } else {
            // The page's log keeps it.
            EXPECT_TRUE(child<tessellink::XPText>("txtCheckHashfile")->Text().contains(line))
                << child<tessellink::XPText>("txtCheckHashfile")->Text().toStdString();
        }
        QFile::setPermissions(checkFile, QFile::ReadOwner | QFile::WriteOwner);
        expectAtRest();
    }
}

TEST_F(Runs, AClosingStepThatThrowsEndsInAMessageNamingTheCheckFile)
{
    GuardRestorer restore;
    const QString checkFile = createCheckFile();
    alterTree();
    // The first box of the closing (the update question) throws.
    bool thrown = false;
    sw::test::setModalGuard([&]() -> QString {
        if (!thrown) {
            thrown = true;
            throw std::runtime_error("closing step failed");
        }
        return engineSignalGuard();
    });
    const size_t calls = messages.calls().size();
    messages.answerNext(msgOK);
    verify(checkFile);

    EXPECT_TRUE(thrown);
    ASSERT_EQ(messages.calls().size(), calls + 2);
    EXPECT_EQ(messages.calls().back().prompt,
              QStringLiteral("Der Vorgang konnte nicht vollständig abgeschlossen werden:\r\n") + checkFile);
    expectAtRest();
}

// A failure the engine reports during a run (its verification's copy cannot
// be written) opens no box while the engine runs: it is shown with its own
// words once the engine has returned, the page's log keeps it, and while its
// box is open the scheduler holds back for the open box.
TEST_F(Runs, AnEngineFailureIsShownAfterTheEngineReturnedAndHoldsTheScheduler)
{
    const GuardRestorer restore;
    const QString checkFile = createCheckFile();
    const QString copy = window->Hash()->tempHash();
    QFile::remove(copy);
    ASSERT_TRUE(QDir().mkpath(copy));
    struct Seen
    {
        bool engineRunning;
        bool boxOpen;
        TaskScheduler::Hold hold;
    };
    std::vector<Seen> seen;
    sw::test::setModalGuard([&] {
        const auto engine = window->Hash();
        seen.push_back({engine && engine->Active(), msgBoxOpen(), window->scheduler().holdReason()});
        return engineSignalGuard();
    });
    const size_t calls = messages.calls().size();
    messages.answerNext(msgOK);
    verify(checkFile);
    QDir().rmdir(copy);

    ASSERT_EQ(messages.calls().size(), calls + 1);
    const QString failure = messages.calls().back().prompt;
    // The file and why, in the program's words: no error number, no class.
    EXPECT_TRUE(failure.contains(QLatin1Char('"') + copy + QStringLiteral("\" kann nicht zugegriffen werden. Der Pfad "
                                                                          "ist ein Verzeichnis")))
        << failure.toStdString();
    EXPECT_FALSE(failure.contains(QStringLiteral("cFileHash"))) << failure.toStdString();
    EXPECT_EQ(messages.calls().back().buttons, msgOKOnly | msgExclamation);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].engineRunning) << "the box opened inside the engine call";
    EXPECT_TRUE(seen[0].boxOpen);
    EXPECT_EQ(seen[0].hold, TaskScheduler::Hold::messageBox);
    EXPECT_EQ(window->runs().lastFailures(), QStringList{failure});
    QString line = failure;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" - "));
    EXPECT_TRUE(child<tessellink::XPText>("txtCheckHashfile")->Text().contains(QStringLiteral("Fehler: ") + line))
        << child<tessellink::XPText>("txtCheckHashfile")->Text().toStdString();
    expectAtRest();
}

// A failure reported outside a run (a task file whose block cannot be read)
// is shown once the call that read it has returned; one reported just
// before a run waits for the run's end.
TEST_F(Runs, AFailureOutsideARunIsShownAfterTheCallThatReportedIt)
{
    frmMain *shown = window.get();
    setEngineErrorSink([shown](const QString &failure) { shown->runView().showEngineFailureLater(failure); });
    struct ResetSink
    {
        ~ResetSink() { setEngineErrorSink(nullptr); }
    } resetSink;
    const QString bad = root + QStringLiteral("/bad.md5");
    writeBytes(bad, "; Pr\xc3\xbc" "fsummen\r\n; erstellt mit Sumwright\r\n; 14.12.26 08:30:00\r\n\r\n"
                    "files=\"0\"\r\nname=\"A\"\r\nfiles=\"99999999999\"\r\n\r\n"
                    "0123456789abcdef0123456789abcdef\ta.txt\r\n");
    const QString failure = QStringLiteral("Der Auftragsblock enthält eine Zahl außerhalb des erlaubten Bereichs.\r\nDatei: \"%1\"").arg(bad);
    const size_t calls = messages.calls().size();
    const auto read = [&] {
        cTask task;
        task.setFilename(bad);
        return task.loadFromFile();
    };
    EXPECT_FALSE(read());
    EXPECT_EQ(messages.calls().size(), calls) << "no box inside the call";
    messages.answerNext(msgOK);
    runPostedEvents();
    ASSERT_EQ(messages.calls().size(), calls + 1);
    EXPECT_EQ(messages.calls().back().prompt, failure);
    EXPECT_EQ(messages.calls().back().buttons, msgOKOnly | msgExclamation);

    // Reported, then a run starts before the event loop comes round: the box
    // waits for the run's end.
    EXPECT_FALSE(read());
    size_t during = 0;
    ASSERT_TRUE(window->runs().run(RunRequest::from(RunRequest::Origin::singleFile, root + QStringLiteral("/a.txt")),
                                   [&](cFileHash &) {
                                       runPostedEvents();
                                       during = messages.calls().size();
                                   }));
    EXPECT_EQ(during, calls + 1);
    messages.answerNext(msgOK);
    runPostedEvents();
    ASSERT_EQ(messages.calls().size(), calls + 2);
    EXPECT_EQ(messages.calls().back().prompt, failure);
    expectAtRest();
}

// The verify page's file is read once before its run: a task block that
// cannot be read is told as soon as the read has returned, before the run
// and while no engine runs; the run then judges the file as it is.
TEST_F(Runs, AFailureOfTheReadBeforeAVerificationIsShownBeforeTheRun)
{
    const GuardRestorer restore;
    const QString bad = root + QStringLiteral("/bad.md5");
    writeBytes(bad, "; Pr\xc3\xbc" "fsummen\r\n; erstellt mit Sumwright\r\n; 14.12.26 08:30:00\r\n\r\n"
                    "files=\"0\"\r\nname=\"A\"\r\nfiles=\"99999999999\"\r\n\r\n"
                    "0123456789abcdef0123456789abcdef\ta.txt\r\n");
    struct Seen
    {
        bool engineRunning;
        bool runStarted;
    };
    std::vector<Seen> seen;
    bool started = false;
    const auto watch = QObject::connect(window->Hash().get(), &cFileHash::Status, window.get(),
                                        [&](qint32, qint32 step, qint16) { started |= step == cFileHash::stepStarted; });
    sw::test::setModalGuard([&] {
        const auto engine = window->Hash();
        seen.push_back({engine && engine->Active(), started});
        return engineSignalGuard();
    });
    const size_t calls = messages.calls().size();
    messages.answerNext(msgOK); // the failure
    messages.answerNext(msgNo); // the run's closing question
    verify(bad);
    QObject::disconnect(watch);

    ASSERT_GE(messages.calls().size(), calls + 1);
    EXPECT_EQ(messages.calls()[calls].prompt,
              QStringLiteral("Der Auftragsblock enthält eine Zahl außerhalb des erlaubten Bereichs.\r\nDatei: \"%1\"").arg(bad));
    ASSERT_FALSE(seen.empty());
    EXPECT_FALSE(seen[0].engineRunning);
    EXPECT_FALSE(seen[0].runStarted) << "the read's failure comes before the run";
    EXPECT_TRUE(started);
    expectAtRest();
}

// Nothing a run was started with is left for the next: a create run into a
// file of the user's choice, then one without, which writes into the folder;
// the single-file page's run says what it is; and a failure in a run no page
// started goes into no page's log, though the last page run kept its lines
// in the create page's log.
TEST_F(Runs, NeitherAnOwnOutputNorAPagesLogOutlivesItsRun)
{
    child<tessellink::Check>("chkCustomOutput")->setValue(1);
    const QString own = sw::test::sandboxRoot() + QStringLiteral("/own.md5");
    QFile::remove(own);
    dialogs.answerFileDialog(own);
    createCheckFile();
    ASSERT_TRUE(QFile::exists(own));
    const QByteArray ownBytes = readBytes(own);

    child<tessellink::Check>("chkCustomOutput")->setValue(0);
    const QString plain = createCheckFile();
    EXPECT_EQ(entries(plain).size(), 3);
    EXPECT_FALSE(readBytes(plain).contains("root=")) << readBytes(plain).toStdString();
    EXPECT_EQ(readBytes(own), ownBytes);
    const QString createLog = child<tessellink::XPText>("txtCreateHashfile")->Text();
    ASSERT_FALSE(createLog.isEmpty());

    std::optional<RunRequest> seen;
    const auto watch = QObject::connect(window->Hash().get(), &cFileHash::Status, window.get(),
                                        [&](qint32 modus, qint32, qint16) {
                                            if (modus == cFileHash::modusSingleFile)
                                                seen = window->runs().request();
                                        });
    window->singleFilePage()->addSingleFiles({root + QStringLiteral("/a.txt")});
    QObject::disconnect(watch);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->origin, RunRequest::Origin::singleFile);
    EXPECT_EQ(seen->path, root + QStringLiteral("/a.txt"));
    EXPECT_FALSE(seen->isPageRun());
    EXPECT_FALSE(seen->isScheduled());

    messages.answerNext(msgOK);
    ASSERT_TRUE(window->runs().run(RunRequest::from(RunRequest::Origin::singleFile, root + QStringLiteral("/a.txt")),
                                   [](cFileHash &) {
                                       reportEngineError(QStringLiteral("Die Datei \"/x\" ist nicht vorhanden."));
                                   }));
    EXPECT_EQ(messages.calls().back().prompt, QStringLiteral("Die Datei \"/x\" ist nicht vorhanden."));
    EXPECT_EQ(child<tessellink::XPText>("txtCreateHashfile")->Text(), createLog);
    QFile::remove(own);
    expectAtRest();
}

// Sets or clears a file's immutable flag, which stops even the superuser
// from removing it (folder permissions do not). False where the file system
// has no such flag or the caller may not set it.
bool setReportImmutable(const QString &path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

TEST_F(Runs, AReportOfAScheduledRunThatCannotBeRemovedIsNamedInAMessage)
{
    const bool superuser = geteuid() == 0;
    QDir().mkpath(programState().settings.tasksFolder());
    const QString taskFile = programState().settings.tasksFolder() + QStringLiteral("/backup.md5");
    ASSERT_EQ(writeTaskFile(root, taskFile), taskFile);
    const QString logFolder = programState().settings.tasksFolder() + QStringLiteral("/Log");
    // The run writes its report, then the report can no longer be removed
    // before the report of a run without findings is let go: the folder turns
    // read-only, or, for the superuser, whom that does not stop, the report
    // turns immutable.
    QString lockedReport;
    QObject::connect(window->Hash().get(), &cFileHash::Status, window.get(),
                     [&](cFileHash::Modus, cFileHash::Step step, qint16) {
                         if (step != cFileHash::stepReportDone)
                             return;
                         if (!superuser) {
                             QFile::setPermissions(logFolder, QFile::ReadOwner | QFile::ExeOwner);
                             return;
                         }
                         const QStringList written = QDir(logFolder).entryList(QDir::Files);
                         if (written.size() == 1 && setReportImmutable(logFolder + QLatin1Char('/') + written[0], true))
                             lockedReport = logFolder + QLatin1Char('/') + written[0];
                     });
    messages.answerNext(msgOK);
    window->checkHashfile(RunRequest::from(RunRequest::Origin::scheduler, taskFile, true));
    QFile::setPermissions(logFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!lockedReport.isEmpty())
        ASSERT_TRUE(setReportImmutable(lockedReport, false));
    else if (superuser)
        GTEST_SKIP() << "the file system cannot make the report immutable, and nothing else stops the superuser";

    const QStringList reports = QDir(logFolder).entryList(QDir::Files);
    ASSERT_EQ(reports.size(), 1);
    ASSERT_EQ(messages.calls().size(), 1u);
    EXPECT_TRUE(messages.calls()[0].prompt.startsWith(QStringLiteral("Der Bericht konnte nicht gelöscht werden:\r\n")
                                                      + logFolder + QLatin1Char('/') + reports[0]))
        << messages.calls()[0].prompt.toStdString();
    expectAtRest();
}

TEST_F(Runs, AReportFolderThatCannotBeMadeIsNamedAndTheRunGoesOn)
{
    QDir().mkpath(programState().settings.tasksFolder());
    const QString taskFile = programState().settings.tasksFolder() + QStringLiteral("/backup.md5");
    ASSERT_EQ(writeTaskFile(root, taskFile), taskFile);
    // A file stands where the reports' folder belongs.
    const QString logFolder = programState().settings.tasksFolder() + QStringLiteral("/Log");
    writeBytes(logFolder, "not a folder");

    messages.answerNext(msgOK); // the failure
    messages.answerNext(msgOK); // the end of a run without findings
    window->checkHashfile(RunRequest::from(RunRequest::Origin::tasksPage, taskFile));

    ASSERT_EQ(messages.calls().size(), 2u);
    EXPECT_EQ(messages.calls()[0].prompt,
              QStringLiteral("Der Ordner für die Berichte konnte nicht angelegt werden:\r\n") + logFolder);
    EXPECT_EQ(window->runs().lastResult().outcome, cFileHash::Outcome::Done);
    EXPECT_EQ(child<tessellink::Grid>("grdReport")->ItemCount(), 0);
    expectAtRest();
}

} // namespace

// A check file line naming a path of 1 MiB, longer than any path here: the
// verify page counts it as an error and names it by its beginning; no line
// of the page or of its message holds the whole path.
TEST_F(Runs, AnOverlongPathLineIsCountedAndNamedShortened)
{
    const QString checkFile = createCheckFile();
    writeBytes(checkFile, readBytes(checkFile) + opensslMd5("y").toLatin1() + "\tsub/" + QByteArray(1 << 20, 'y')
                              + "\r\n");
    messages.answerNext(msgOK);
    verify(checkFile);

    const QString text = child<tessellink::XPText>("txtCheckHashfile")->Text();
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nFehler: 1"))) << text.left(2000).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nFehler:\r\n") + root + QStringLiteral("/sub/yyy")))
        << text.left(2000).toStdString();
    for (const QString &line : text.split(QStringLiteral("\r\n")))
        EXPECT_LT(line.size(), 4096);
    ASSERT_EQ(messages.calls().size(), 2u);
    EXPECT_LT(messages.calls()[1].prompt.size(), 4096);
    expectAtRest();
}

// A real full work folder: a small file system, filled up, over the run's
// work folder. The run says once that there is not enough space, and where.
TEST_F(Runs, AFullWorkFolderIsSaidOnce)
{
    const QString work = sw::platform::workFolder();
    ASSERT_FALSE(work.isEmpty());
    const sw::test::SmallFileSystem small(work, "16k");
    if (!small.mounted())
        GTEST_SKIP() << "cannot mount a small file system here (" << small.error() << ")";
    {
        QFile filler(work + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(1024, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    frmMain *shown = window.get();
    setEngineErrorSink([shown](const QString &failure) { shown->runView().showEngineFailureLater(failure); });
    struct ResetSink
    {
        ~ResetSink() { setEngineErrorSink(nullptr); }
    } resetSink;

    const size_t calls = messages.calls().size();
    child<tessellink::XPText>("txtFolder")->setText(root);
    messages.answerNext(msgOK);
    click("cmdCreateHashfile");
    runPostedEvents();

    QStringList full;
    QString all;
    for (size_t i = calls; i < messages.calls().size(); ++i) {
        all += messages.calls()[i].prompt + QStringLiteral("\n---\n");
        if (messages.calls()[i].prompt.contains(QStringLiteral("nicht genug Platz")))
            full << messages.calls()[i].prompt;
    }
    ASSERT_EQ(full.size(), 1) << all.toStdString();
    EXPECT_TRUE(full.first().contains(work)) << "names the file in the work folder: " << full.first().toStdString();
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/checksum.md5")));
    expectAtRest();
}

// The window hears the engine's events as its watcher, and lets go of it
// when it is gone: the engine may outlive it, and a run then would call
// into a window that is no more.
TEST_F(Runs, AWindowThatIsGoneIsNoLongerTheEnginesWatcher)
{
    const std::shared_ptr<cFileHash> engine = window->Hash();
    ASSERT_TRUE(engine);
    EXPECT_NE(engine->watcher(), nullptr);
    window.reset();
    EXPECT_EQ(engine->watcher(), nullptr);
}

// The engine's error lines reach the log of the page whose run reported
// them, a batch at a time: a line for the other page sends the waiting batch
// to its own box, and a run's progress hands a batch on once the display
// interval has passed (a long run with few errors shows them while it goes).
TEST_F(Runs, ErrorLinesReachTheirOwnPageLogWhileTheRunReportsProgress)
{
    qint64 now = 0;
    RunView &view = window->runView();
    view.log().setClock([&now] { return now; });
    tessellink::XPText *createBox = window->createPage()->txtCreateHashfile;
    tessellink::XPText *verifyBox = window->verifyPage()->txtCheckHashfile;
    createBox->setText(QString());
    verifyBox->setText(QString());
    // The folder run's request: the names are shown in full all the same.
    ASSERT_TRUE(window->runs().prepare(RunRequest::from(RunRequest::Origin::page, root)));

    view.hash_Error(cFileHash::modusFolder, cFileHash::errorDigestFailed, root + QStringLiteral("/sub/b.txt"), 0, QString());
    view.hash_Error(cFileHash::modusVerifyCheckFile, cFileHash::errorFolderUnreadable, QStringLiteral("/x/locked"), 0, QString());
    EXPECT_EQ(createBox->Text(), QStringLiteral("Fehler: Die Datei \"%1/sub/b.txt\" konnte nicht geöffnet werden.\r\n").arg(root));
    EXPECT_EQ(verifyBox->Text(), QString());

    cFileHash::Progress progress;
    progress.fileCount = 10;
    progress.processed = 1;
    now = 99;
    view.hash_Status(cFileHash::modusVerifyCheckFile, cFileHash::stepFileProgress, 10, progress);
    EXPECT_EQ(verifyBox->Text(), QString());
    now = 100;
    progress.processed = 2;
    view.hash_Status(cFileHash::modusVerifyCheckFile, cFileHash::stepFileProgress, 20, progress);
    EXPECT_EQ(verifyBox->Text(),
              QStringLiteral("Fehler: Das Verzeichnis \"/x/locked\" konnte nicht gelesen werden.\r\n"));
    EXPECT_EQ(createBox->Text(), QStringLiteral("Fehler: Die Datei \"%1/sub/b.txt\" konnte nicht geöffnet werden.\r\n").arg(root));
    view.closeStatusForm();
    window->runs().dropPrepared();
}

// The progress window follows each file's share read: the end of a file
// told twice shows once, and the same share of the next file, or with the
// details shown again, moves the bars as it should.
TEST_F(Runs, TheProgressWindowFollowsEachFilesShareRead)
{
    RunView &view = window->runView();
    ASSERT_TRUE(window->runs().prepare(RunRequest::from(RunRequest::Origin::page, root)));
    window->runs().setDetailsVisible(true);
    cFileHash::Progress progress;
    progress.fileCount = 4;
    const auto bar = [&](const char *name) {
        view.status()->flushProgress();
        return view.status()->findChild<tessellink::Progress *>(QLatin1String(name))->Value();
    };
    const auto fileStatus = [&](qint16 percent) { view.hash_FileStatus(cFileHash::modusVerifyCheckFile, percent); };

    progress.processed = 1;
    view.hash_Status(cFileHash::modusVerifyCheckFile, cFileHash::stepFileProgress, 10, progress);
    fileStatus(100);
    fileStatus(100);
    EXPECT_EQ(bar("pbrOverall"), 10);
    progress.processed = 2;
    view.hash_Status(cFileHash::modusVerifyCheckFile, cFileHash::stepFileProgress, 60, progress);
    EXPECT_EQ(bar("pbrOverall"), 10) << "the second file begins where the first ended";
    fileStatus(100);
    EXPECT_EQ(bar("pbrOverall"), 60) << "the second file's end is shown although the first's was the same share";
    EXPECT_EQ(bar("pbrFile"), 100);
    progress.processed = 3;
    view.hash_Status(cFileHash::modusVerifyCheckFile, cFileHash::stepFileProgress, 80, progress);
    fileStatus(50);
    EXPECT_EQ(bar("pbrOverall"), 70);
    EXPECT_EQ(bar("pbrFile"), 50);

    // With the details hidden the file's bar waits; shown again, the same
    // share reaches it.
    progress.processed = 4;
    view.hash_Status(cFileHash::modusVerifyCheckFile, cFileHash::stepFileProgress, 90, progress);
    window->runs().setDetailsVisible(false);
    fileStatus(40);
    EXPECT_EQ(bar("pbrFile"), 50);
    window->runs().setDetailsVisible(true);
    fileStatus(40);
    EXPECT_EQ(bar("pbrFile"), 40);
    view.closeStatusForm();
    window->runs().dropPrepared();
}

// A FIFO given to verify, typed, chosen in the dialog or dropped, is
// refused before anything opens it (a FIFO would hold the window until
// someone writes to it), in words that name the file and say what it is, as
// an entry of that kind is named; no run starts.
TEST_F(Runs, AFifoGivenToVerifyIsRefusedInWordsWithoutWaitingOnIt)
{
    const QString fifo = root + QStringLiteral("/given.md5");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct
    {
        const char *name;
        std::function<void()> give;
    } routes[] = {
        {"typed", [&] { child<tessellink::XPText>("txtFile")->setText(fifo); }},
        {"chosen",
         [&] {
             dialogs.answerFileDialog(fifo);
             click("cmdChooseHashfile");
         }},
        {"dropped",
         [&] {
             QMimeData mime;
             mime.setUrls({QUrl::fromLocalFile(fifo)});
             sw::test::emitDrop(*child<tessellink::XPText>("txtFile"), mime);
         }},
    };
    for (const auto &route : routes) {
        SCOPED_TRACE(route.name);
        child<tessellink::XPText>("txtFile")->setText(QString());
        route.give();
        ASSERT_EQ(child<tessellink::XPText>("txtFile")->Text(), fifo);
        const size_t before = messages.calls().size();
        messages.answerNext(msgOK);
        {
            sw::test::FifoWatch watch(fifo);
            click("cmdCheckHashfile");
            watch.stop();
            EXPECT_FALSE(watch.released()) << "the window waited on the FIFO for a writer";
        }
        ASSERT_EQ(messages.calls().size(), before + 1);
        EXPECT_EQ(messages.calls().back().prompt,
                  QStringLiteral("Die Datei \"%1\" konnte nicht geöffnet werden (FIFO).").arg(fifo));
        EXPECT_EQ(messages.calls().back().buttons, msgOKOnly | msgExclamation);
        EXPECT_EQ(child<tessellink::XPText>("txtCheckHashfile")->Text(), QString()) << "a run started";
        expectAtRest();
    }
}

// A check file that is a link into a virtual file system (a regular file of
// length 0 there, made up as it is read) is refused once, with that reason,
// from the verify page and as a task: neither a read error of a task file
// nor an empty check file besides.
TEST_F(Runs, AFileOfAVirtualFileSystemGivenToVerifyGetsItsOneReason)
{
    const QString link = root + QStringLiteral("/mem.md5");
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), link));
    const struct
    {
        const char *route;
        std::function<void()> start;
    } routes[] = {
        {"verify page", [&] { verify(link); }},
        {"task", [&] { window->checkHashfile(RunRequest::from(RunRequest::Origin::tasksPage, link)); }},
    };
    for (const auto &route : routes) {
        SCOPED_TRACE(route.route);
        const size_t before = messages.calls().size();
        messages.answerNext(msgOK);
        route.start();
        ASSERT_EQ(messages.calls().size(), before + 1);
        EXPECT_EQ(messages.calls().back().prompt,
                  QStringLiteral("Die Datei \"%1\" konnte nicht geöffnet werden (virtuelles Dateisystem, sein Inhalt "
                                 "wird nicht gelesen).")
                      .arg(link));
        expectAtRest();
    }
}

// A file that turns into a FIFO while the window asks for the folder to
// verify against is refused by the run in the same words, after the box
// that says the file is invalid.
TEST_F(Runs, AFileThatBecomesAFifoBeforeTheRunIsRefusedByTheRunInWords)
{
    const QString checkFile = createCheckFile();
    class Swap : public sw::test::FakeFileDialogs
    {
    public:
        explicit Swap(QString file)
            : m_file(std::move(file))
        {
        }
        QString chooseFolder(QWidget *, const QString &, const QString &startFolder) override
        {
            QFile::remove(m_file);
            EXPECT_EQ(::mkfifo(QFile::encodeName(m_file).constData(), 0600), 0);
            return startFolder;
        }

    private:
        QString m_file;
    } swap(checkFile);
    child<tessellink::Check>("chkCustomFolder")->setValue(1);
    const size_t before = messages.calls().size();
    messages.answerNext(msgOK);
    {
        sw::test::FifoWatch watch(checkFile);
        verify(checkFile);
        watch.stop();
        EXPECT_FALSE(watch.released()) << "the run waited on the FIFO for a writer";
    }
    ASSERT_EQ(messages.calls().size(), before + 1);
    EXPECT_EQ(messages.calls().back().prompt,
              QStringLiteral("Die Datei ist ungültig!\r\n\r\nDie Datei \"%1\" konnte nicht geöffnet werden (FIFO).")
                  .arg(checkFile));
    expectAtRest();
}
