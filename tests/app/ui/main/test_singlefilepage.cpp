/*
 * Tests the single-file page of the main window, where each file added through addSingleFiles, a
 * drop on the grid or the file dialog becomes a row of the grid grdFileHash holding its MD5 digest
 * or an error text. It also covers saving that list, copying it, comparing a selected row with the
 * clipboard, the context menu and clearing. The fixture resets the program state and the data
 * folder, writes two small files into a temporary folder, then builds and loads a frmMain and
 * finds the grid by object name. The fake message box, dialogs and clipboard are set up in a scope
 * with answers queued before the call under test. Their recorded calls are then checked.
 */
#include "app/core/hashlist.h"
#include "app/core/language.h"
#include "app/core/programstate.h"
#include "app/engine/cfilehash.h"
#include "app/ui/common/messagebox.h"
#include "app/ui/main/frmmain.h"
#include "app/ui/main/page_single.h"
#include "app/ui/main/runcontroller.h"
#include "fakes.h"
#include "platform/autostart.h"
#include "test_window_support.h"

#include <gtest/gtest.h>

#include <tessellink/grid.h>
#include <tessellink/vistabutton.h>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QTemporaryDir>

namespace {

// The expected MD5 digest of the three bytes "abc" that SetUp writes to abc.bin; md5Empty below is
// the digest of the zero-byte empty.bin.
const QString md5Abc = QStringLiteral("900150983cd24fb0d6963f7d28e17f72");
const QString md5Empty = QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");

using sw::test::readBytes;

// Each test gets its own temporary folder and its own window, so rows, status text and captions
// start empty every time.
class SingleFilePageTest : public ::testing::Test
{
protected:
    // The state reset and the fresh data folder come before the window is built, so load() starts
    // from the same state in every test. The path missing lies in the temporary folder but is
    // never written, so opening it fails.
    void SetUp() override
    {
        sw::test::resetProgramState();
        ASSERT_TRUE(sw::test::freshDataFolder());
        ASSERT_TRUE(files.isValid());
        abc = files.filePath(QStringLiteral("abc.bin"));
        empty = files.filePath(QStringLiteral("empty.bin"));
        missing = files.filePath(QStringLiteral("gone.bin"));
        write(abc, "abc");
        write(empty, "");
        // hasEnded() is checked because a window that ended during load would leave nothing to
        // test.
        window = std::make_unique<frmMain>(programState());
        window->load();
        ASSERT_FALSE(window->hasEnded());
        // Found by object name; a null result stops the test here rather than at the first grid
        // call.
        grid = window->findChild<tessellink::Grid *>(QStringLiteral("grdFileHash"));
        ASSERT_TRUE(grid);
    }
    // The window goes first so nothing it owns outlives the test, then any autostart file named
    // Sumwright is removed and the shared texts lose their data types, so later tests do not
    // inherit them.
    void TearDown() override
    {
        window.reset();
        QFile::remove(sw::platform::autostartFile(QStringLiteral("Sumwright")));
        programState().texts.clearDataTypes();
    }

    // An ASSERT inside this helper returns only from the helper, so a failed open leaves the file
    // unwritten and the failure is recorded.
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // A missing child is reported with its name as a non-fatal failure, and null is returned to
    // the caller.
    template<typename T>
    T *child(const char *name) const
    {
        T *found = window->findChild<T *>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    // Entries are looked up inside the popup menu mnuFileHashPopUp, not the whole window.
    QAction *menuEntry(const char *name) const
    {
        return child<QMenu>("mnuFileHashPopUp")->findChild<QAction *>(QLatin1String(name));
    }
    QString status() const { return child<QLabel>("lblStatus")->text(); }

    // The captions the window shows at each file of a pass.
    QStringList captionsDuringPass(const QStringList &added)
    {
        // Only signals with modus 0 are taken, and a title equal to the last one recorded is
        // skipped, so several signals at the same percentage give one entry. Example: three files
        // give 0, 33 and 67 once each.
        QStringList captions;
        // The window is the connection's context object, so the connection is removed when the
        // window is destroyed.
        QObject::connect(window->Hash().get(), &cFileHash::FileStatus, window.get(), [&](qint32 modus, qint16) {
            if (modus == 0 && (captions.isEmpty() || captions.last() != window->windowTitle()))
                captions << window->windowTitle();
        });
        window->singleFilePage()->addSingleFiles(added);
        return captions;
    }

    sw::test::FakeTrayFactory trays;
    QTemporaryDir files;
    QString abc, empty, missing;
    std::unique_ptr<frmMain> window;
    tessellink::Grid *grid = nullptr;
};

// The files abc, missing and empty give two digests and one failed row in the middle; the status
// counts all three rows, the failed one included.
TEST_F(SingleFilePageTest, ThreeFilesGiveTwoDigestsAndOneRedRow)
{
    const QString caption = window->windowTitle();
    const QStringList captions = captionsDuringPass({abc, missing, empty});

    ASSERT_EQ(grid->ItemCount(), 3);
    EXPECT_EQ(grid->CellText(0, 0), QStringLiteral("abc.bin"));
    EXPECT_EQ(grid->ItemTag(0), abc);
    EXPECT_EQ(grid->CellText(0, 2), md5Abc);
    EXPECT_EQ(grid->CellText(1, 2), QStringLiteral("Datei konnte nicht geöffnet werden."));
    // The error text carries its own fore colour, and the digest row below must not share it.
    EXPECT_EQ(grid->CellForeColor(1, 2), 0xFF);
    EXPECT_EQ(grid->CellText(2, 2), md5Empty);
    EXPECT_NE(grid->CellForeColor(2, 2), 0xFF);
    // Only the rows that were read reach a progress of 100.
    EXPECT_EQ(grid->CellProgressValue(0, 1), 100);
    EXPECT_EQ(grid->CellProgressValue(2, 1), 100);
    EXPECT_EQ(status(), QStringLiteral("3 Dateien überprüft."));
    // Percentages of the pass at each file: 0, 33.3 and 66.7.
    EXPECT_EQ(captions, QStringList({caption + QStringLiteral(" - 0 %"), caption + QStringLiteral(" - 33 %"),
                                     caption + QStringLiteral(" - 67 %")}));
    // After the pass the plain title is back and the window no longer counts as active.
    EXPECT_EQ(window->windowTitle(), caption);
    EXPECT_FALSE(window->Active());
    EXPECT_TRUE(grid->ColumnSort());
    EXPECT_TRUE(child<tessellink::VistaButton>("cmdSave")->isEnabled());
    EXPECT_TRUE(child<tessellink::VistaButton>("cmdClear")->isEnabled());
}

// The marker on row 0 proves the earlier rows are not hashed again, while the status still counts
// all three rows.
TEST_F(SingleFilePageTest, AddingAFileHashesOnlyItsRowAndCountsAllRows)
{
    window->singleFilePage()->addSingleFiles({abc, empty});
    ASSERT_EQ(grid->ItemCount(), 2);
    grid->setCellText(0, 2, QStringLiteral("marker"));

    const QString caption = window->windowTitle();
    // The same file again gives a row of its own.
    const QStringList captions = captionsDuringPass({abc});

    ASSERT_EQ(grid->ItemCount(), 3);
    EXPECT_EQ(grid->CellText(0, 2), QStringLiteral("marker"));
    EXPECT_EQ(grid->CellText(2, 2), md5Abc);
    EXPECT_EQ(status(), QStringLiteral("3 Dateien überprüft."));
    // A pass of one row shows no percentage.
    EXPECT_EQ(captions, QStringList({caption}));
    EXPECT_EQ(window->windowTitle(), caption);
}

// A folder among the files is skipped with one box naming it in German low and high quotes, and
// the file beside it still gets its row.
TEST_F(SingleFilePageTest, OneRowReadsSingularAndFoldersAreSkipped)
{
    // The folder passed over is said.
    sw::test::FakeMessageBox boxes;
    boxes.answerNext(msgResultOK);
    window->singleFilePage()->addSingleFiles({files.path(), abc});
    ASSERT_EQ(grid->ItemCount(), 1);
    EXPECT_EQ(status(), QStringLiteral("1 Datei überprüft."));
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].prompt.contains(QStringLiteral("\u201E%1\u201C").arg(files.path())));
}

// Plain text naming a file adds nothing; only URLs do, and their rows follow the order of the
// URLs, here empty before abc.
TEST_F(SingleFilePageTest, DropTakesOnlyAFileList)
{
    const auto drop = [this](const QMimeData &mime) { sw::test::emitDrop(*grid, mime); };
    QMimeData textOnly;
    textOnly.setText(abc);
    drop(textOnly);
    EXPECT_EQ(grid->ItemCount(), 0);

    QMimeData fileList;
    fileList.setUrls({QUrl::fromLocalFile(empty), QUrl::fromLocalFile(abc)});
    drop(fileList);
    ASSERT_EQ(grid->ItemCount(), 2);
    EXPECT_EQ(grid->CellText(0, 2), md5Empty);
    EXPECT_EQ(grid->CellText(1, 2), md5Abc);
}

// Folders dropped onto the list through the toolkit's own drop event are
// said and add nothing, alone or beside files; the files are hashed.
TEST_F(SingleFilePageTest, DroppedFoldersAreSaidAndFilesBesideThemHashed)
{
    // One folder named ordner plus twelve more named ordner0 to ordner11, for the cases that name
    // ten and count the rest.
    const QString folder = files.filePath(QStringLiteral("ordner"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QStringList twelve;
    for (int i = 0; i < 12; ++i) {
        twelve << files.filePath(QStringLiteral("ordner%1").arg(i));
        ASSERT_TRUE(QDir().mkpath(twelve.last()));
    }
    const QString caption = window->windowTitle();
    struct Case
    {
        const char *label;
        QStringList dropped;
        QStringList shown;   // the file names the list shows after the drop
        QStringList digests; // their digests
        bool said;           // a box names the folders
    };
    // Each case states the rows shown after the drop in order, their digests, and whether a box
    // names the folders.
    const Case cases[] = {
        {"one folder", {folder}, {}, {}, true},
        {"two folders", {folder, files.path()}, {}, {}, true},
        {"a folder and a file", {folder, abc}, {"abc.bin"}, {md5Abc}, true},
        {"a file and a folder", {empty, folder}, {"empty.bin"}, {md5Empty}, true},
        // Ten are named, the rest counted.
        {"twelve folders", twelve, {}, {}, true},
        {"ten folders", twelve.mid(0, 10), {}, {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The list is emptied between cases, answering Yes to the confirmation with a fake that
        // lives only in this block.
        if (grid->ItemCount() > 0) {
            sw::test::FakeMessageBox ask;
            ask.answerNext(msgResultYes);
            window->singleFilePage()->clearFileHashList();
        }
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString &path : c.dropped)
            urls << QUrl::fromLocalFile(path);
        mime.setUrls(urls);
        sw::test::FakeMessageBox boxes;
        if (c.said)
            boxes.answerNext(msgResultOK);
        // The drag enter is sent first and must be accepted for every case, folders alone
        // included.
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid, &drop);

        // Rows are read back after the drop in grid order and compared with the expected names and
        // digests.
        QStringList shown, digests;
        for (qint32 row = 0; row < grid->ItemCount(); ++row) {
            shown << grid->CellText(row, 0);
            digests << grid->CellText(row, 2);
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(digests, c.digests);
        ASSERT_EQ(boxes.calls().size(), c.said ? 1u : 0u);
        if (c.said) {
            const QString prompt = boxes.calls()[0].prompt;
            EXPECT_TRUE(prompt.startsWith(QStringLiteral("Auf dieser Seite werden nur Dateien geprüft.")))
                << prompt.toStdString();
            // The folders are named, the files hashed beside them are not.
            QStringList folders;
            // A dropped path that is a file and was hashed must not appear in the prompt.
            for (const QString &path : c.dropped) {
                if (QFileInfo(path).isDir())
                    folders << path;
                else
                    EXPECT_FALSE(prompt.contains(path)) << prompt.toStdString();
            }
            // Only the first ten folders are quoted. With twelve the prompt ends in "und 2
            // weitere", the count being 12 minus 10; with exactly ten no "weitere" appears.
            for (qsizetype i = 0; i < folders.size(); ++i)
                EXPECT_EQ(prompt.contains(QStringLiteral("\u201E%1\u201C").arg(folders.at(i))), i < 10)
                    << prompt.toStdString();
            EXPECT_EQ(prompt.endsWith(QStringLiteral("\nund 2 weitere")), folders.size() == 12) << prompt.toStdString();
            EXPECT_EQ(prompt.contains(QStringLiteral("weitere")), folders.size() > 10) << prompt.toStdString();
            // The button value of the folder box is pinned; it is the same value the error box in
            // the save test uses.
            EXPECT_EQ(boxes.calls()[0].buttons, 48);
        }
        EXPECT_EQ(window->windowTitle(), caption);
        EXPECT_FALSE(window->Active());
    }
}

// While the run controller is held busy, neither adding nor the choose button adds rows, and the
// status stays empty.
TEST_F(SingleFilePageTest, NothingIsAddedWhileAnotherRunHoldsTheEngine)
{
    window->runs().holdBusy(true);
    window->singleFilePage()->addSingleFiles({abc});
    // The fake has no queued answer here, so any dialog opened during the busy run fails the test.
    sw::test::FakeFileDialogs dialogs; // a dialog would fail the test
    window->singleFilePage()->chooseFilesClicked();
    window->runs().holdBusy(false);
    EXPECT_EQ(grid->ItemCount(), 0);
    EXPECT_TRUE(status().isEmpty());
}

TEST_F(SingleFilePageTest, ChooseFilesTakesTheDialogsFiles)
{
    sw::test::FakeFileDialogs dialogs;
    // The answer is the folder with a trailing slash, then the file names abc.bin and empty.bin
    // each after a NUL. Rows follow the order of the names: abc first, then empty.
    dialogs.answerFileDialog(files.path() + QStringLiteral("/") + QChar(0) + QStringLiteral("abc.bin") + QChar(0)
                             + QStringLiteral("empty.bin"));
    window->singleFilePage()->chooseFilesClicked();
    ASSERT_EQ(grid->ItemCount(), 2);
    EXPECT_EQ(grid->CellText(0, 2), md5Abc);
    EXPECT_EQ(grid->CellText(1, 2), md5Empty);

    // An empty answer stands for a cancel and leaves the two rows as they were.
    dialogs.answerFileDialog(QString()); // cancelled
    window->singleFilePage()->chooseFilesClicked();
    EXPECT_EQ(grid->ItemCount(), 2);
}

// The failed row for missing is never written; only the two digest rows end the file, after
// whatever header comes first.
TEST_F(SingleFilePageTest, SaveNamesTheFileAndWritesOnlyDigestRows)
{
    window->singleFilePage()->addSingleFiles({abc, missing, empty});
    struct Case
    {
        const char *chosen;
        const char *written;
    };
    // ".txt" is added only when the last path part has no extension of its own after a non-leading
    // dot. Thus "liste." becomes "liste..txt" and "v1.2/liste" becomes "v1.2/liste.txt".
    const Case cases[] = {
        {"x", "x.txt"},
        {"x.TXT", "x.TXT"},
        // A name typed with its own extension is kept as typed.
        {"liste.md5", "liste.md5"},
        {"a.txt.bak", "a.txt.bak"},
        // A dot of a folder or a leading dot is no extension.
        {"v1.2/liste", "v1.2/liste.txt"},
        {".liste", ".liste.txt"},
        // A dot that ends the name begins no extension.
        {"liste.", "liste..txt"},
    };
    // The folder v1.2 has to exist before the loop so the case writing into it can succeed.
    ASSERT_TRUE(QDir().mkpath(files.filePath(QStringLiteral("v1.2"))));
    for (const Case &c : cases) {
        sw::test::FakeFileDialogs dialogs;
        const QString chosen = files.filePath(QLatin1String(c.chosen));
        const QString written = files.filePath(QLatin1String(c.written));
        dialogs.answerFileDialog(chosen);
        window->singleFilePage()->saveFileHashList();
        ASSERT_EQ(dialogs.calls().size(), 1u);
        EXPECT_TRUE(dialogs.calls()[0].save);
        EXPECT_EQ(dialogs.calls()[0].title, QStringLiteral("Speichern unter"));
        const QString content = QString::fromUtf8(readBytes(written));
        EXPECT_TRUE(content.endsWith(md5Abc + QLatin1Char('\t') + abc + QStringLiteral("\r\n") + md5Empty
                                     + QLatin1Char('\t') + empty + QStringLiteral("\r\n")))
            << c.chosen << ": " << content.toStdString();
        EXPECT_FALSE(content.contains(missing)) << c.chosen;
        // Each written file is removed so the next case cannot read an earlier file by mistake.
        QFile::remove(written);
    }
}

// A header click sorts the grid; the file written lists the files in the
// order shown, each with its own digest, and the compare takes the row
// selected there.
TEST_F(SingleFilePageTest, SavedListFollowsTheOrderShownByteForByte)
{
    // A fake clock fixes the time, so the header written can be rebuilt exactly with
    // hashListHeader(now).
    const QDateTime now(QDate(2026, 12, 14), QTime(16, 5, 7));
    sw::test::FakeClock clock(now);
    window->singleFilePage()->addSingleFiles({abc, missing, empty});
    // Greatest first by the name column gives gone.bin, empty.bin, abc.bin. So the file holds
    // empty's row then abc's, and gone.bin is left out.
    grid->Sort(0, tessellink::Grid::gdSTGreatestFirst);
    ASSERT_EQ(grid->CellText(0, 0), QStringLiteral("gone.bin"));
    ASSERT_EQ(grid->CellText(1, 0), QStringLiteral("empty.bin"));

    sw::test::FakeFileDialogs dialogs;
    const QString target = files.filePath(QStringLiteral("liste.txt"));
    dialogs.answerFileDialog(target);
    window->singleFilePage()->saveFileHashList();
    const QByteArray rows = (md5Empty + QLatin1Char('\t') + empty + QStringLiteral("\r\n") + md5Abc + QLatin1Char('\t')
                             + abc + QStringLiteral("\r\n"))
                                .toUtf8();
    EXPECT_EQ(readBytes(target), hashListHeader(now).toUtf8() + rows);
    EXPECT_TRUE(readBytes(target).startsWith("; MD5 Prüfsummen"));

    // After the sort, row 2 is abc.bin; the compare message must name that row's file.
    grid->setItemSelected(2, true);
    sw::test::FakeClipboard clipboard;
    sw::test::FakeMessageBox boxes;
    clipboard.setText(md5Abc);
    boxes.answerNext(msgResultOK);
    window->singleFilePage()->compareWithClipboard();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].prompt.contains(QStringLiteral("\"abc.bin\" stimmen überein!")))
        << boxes.calls()[0].prompt.toStdString();
}

// With no rows a single error box appears and no save dialog opens.
TEST_F(SingleFilePageTest, SaveWithoutRowsSaysSoAndACancelWritesNothing)
{
    {
        sw::test::FakeMessageBox boxes;
        sw::test::FakeFileDialogs dialogs;
        boxes.answerNext(msgResultOK);
        window->singleFilePage()->saveFileHashList();
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].prompt, QStringLiteral("Bitte wählen Sie eine Datei aus!"));
        EXPECT_EQ(boxes.calls()[0].buttons, 48);
        EXPECT_EQ(boxes.calls()[0].title, QStringLiteral("Fehler"));
        EXPECT_TRUE(dialogs.calls().empty());
    }
    window->singleFilePage()->addSingleFiles({abc});
    sw::test::FakeFileDialogs dialogs;
    // Then, with one row, a cancelled save dialog must write nothing.
    dialogs.answerFileDialog(QString());
    window->singleFilePage()->saveFileHashList();
    // Only abc.bin and empty.bin exist; gone.bin was never written and the cancelled save added no
    // file.
    EXPECT_EQ(QDir(files.path()).entryList(QDir::Files).size(), 2); // the two fixtures only
}

// Copying gives only the digest lines, without the header, and leaves out the failed row for
// missing.
TEST_F(SingleFilePageTest, CopyPutsTheDigestRowsOnTheClipboardWithoutHeader)
{
    window->singleFilePage()->addSingleFiles({abc, missing});
    sw::test::FakeClipboard clipboard;
    window->singleFilePage()->copyFileHashList();
    EXPECT_EQ(clipboard.text(), md5Abc + QLatin1Char('\t') + abc + QStringLiteral("\r\n"));
}

// Rows are added as empty then abc, so row 1 is abc.bin, the file every case compares with.
TEST_F(SingleFilePageTest, CompareWithTheClipboard)
{
    window->singleFilePage()->addSingleFiles({empty, abc});
    grid->setItemSelected(1, true);
    struct Case
    {
        QString clipboard;
        bool equal;
        QString shown; // the clipboard digest as the message quotes it
    };
    const QString upper = md5Abc.toUpper();
    // The clipboard digest is quoted as found, keeping upper case, while the file's own digest is
    // quoted in lower case. Line breaks or a tab inside the digest still match.
    const Case cases[] = {
        {md5Abc, true, md5Abc},
        {upper, true, upper},
        {md5Abc + QStringLiteral("\t") + abc + QStringLiteral("\r\n"), true, md5Abc},
        {md5Abc.left(10) + QStringLiteral("\r\n") + md5Abc.mid(10), true, md5Abc},
        {md5Abc.left(10) + QStringLiteral("\n") + md5Abc.mid(10), true, md5Abc},
        {md5Abc.left(16) + QStringLiteral("\t") + md5Abc.mid(16), true, md5Abc},
        {QStringLiteral("  ") + md5Abc, true, md5Abc},
        {md5Empty, false, md5Empty},
        // A list of several files: the file's own digest on any line matches.
        {md5Empty + QStringLiteral("\t") + empty + QStringLiteral("\r\n") + md5Abc + QStringLiteral("\t") + abc
             + QStringLiteral("\r\n"),
         true, md5Abc},
        {QStringLiteral("Liste:\n") + md5Empty + QStringLiteral("  x\n") + upper + QStringLiteral("\n"), true, upper},
        // Several digests, none the file's: the first is named.
        {md5Empty + QStringLiteral("\n") + QString(32, QLatin1Char('0')), false, md5Empty},
        // No digest of 32 hexadecimal digits: said as such.
        {md5Abc.left(31), false, QString()},
        {md5Abc + QStringLiteral("0"), false, QString()},
        {QStringLiteral("Hallo Welt"), false, QString()},
        {QStringLiteral("900150983cd24fb0d6963f7d28e17f7g"), false, QString()},
    };
    for (const Case &c : cases) {
        sw::test::FakeClipboard clipboard;
        sw::test::FakeMessageBox boxes;
        clipboard.setText(c.clipboard);
        boxes.answerNext(msgResultOK);
        window->singleFilePage()->compareWithClipboard();
        ASSERT_EQ(boxes.calls().size(), 1u);
        const auto &call = boxes.calls()[0];
        // An equal and an unequal result are told with two different button values, pinned here.
        EXPECT_EQ(call.buttons, c.equal ? 64 : 48) << c.clipboard.toStdString();
        EXPECT_EQ(call.title, window->windowTitle());
        // Clipboard text without a digest of 32 hexadecimal digits gets one fixed text naming the
        // file and no digest, and the case ends there.
        if (c.shown.isEmpty()) {
            EXPECT_EQ(call.prompt, QStringLiteral("Die Zwischenablage enthält keine MD5 Prüfsumme (32 hexadezimale "
                                                  "Ziffern), die mit der Datei \"abc.bin\" verglichen werden kann."))
                << c.clipboard.toStdString();
            continue;
        }
        const QString expected = QStringLiteral("Die Hashwerte\n    ") + c.shown + QStringLiteral(" und\n    ") + md5Abc
                                 + QStringLiteral("\n für die Datei \"abc.bin\" stimmen ")
                                 + (c.equal ? QStringLiteral("überein!") : QStringLiteral("nicht überein!"));
        EXPECT_EQ(call.prompt, expected) << c.clipboard.toStdString();
        EXPECT_EQ(call.title, window->windowTitle());
    }
}

// With an empty list the copy, save and clear entries are disabled. Once rows exist they stay
// enabled whatever is selected.
TEST_F(SingleFilePageTest, ContextMenuFollowsRowsSelectionAndClipboard)
{
    sw::test::FakeClipboard clipboard;
    window->singleFilePage()->updateFileHashMenu();
    for (const char *name : {"mnuCopyToClipboard", "mnuSave", "mnuClearList"})
        EXPECT_FALSE(menuEntry(name)->isEnabled()) << name;

    window->singleFilePage()->addSingleFiles({abc, empty});
    struct Case
    {
        QList<int> selected;
        QString clipboard;
        bool compareShown;
        bool compareEnabled;
    };
    // Compare and its separator mnuBar17 are shown only when exactly one row is selected. Compare
    // is then enabled only while the clipboard holds text.
    const Case cases[] = {
        {{}, QStringLiteral("x"), false, false},
        {{0}, QStringLiteral("x"), true, true},
        {{1}, QString(), true, false},
        {{0, 1}, QStringLiteral("x"), false, false},
    };
    for (const Case &c : cases) {
        // Multi-select is switched on only for the two-row case, and SelectedCount confirms the
        // selection took hold.
        grid->setMultiSelect(c.selected.size() > 1);
        for (qint32 row = 0; row < grid->ItemCount(); ++row)
            grid->setItemSelected(row, c.selected.contains(row));
        ASSERT_EQ(grid->SelectedCount(), c.selected.size());
        clipboard.setText(c.clipboard);
        window->singleFilePage()->updateFileHashMenu();
        EXPECT_EQ(menuEntry("mnuCompare")->isVisible(), c.compareShown) << c.selected.size();
        EXPECT_EQ(menuEntry("mnuBar17")->isVisible(), c.compareShown) << c.selected.size();
        if (c.compareShown) {
            EXPECT_EQ(menuEntry("mnuCompare")->isEnabled(), c.compareEnabled);
        }
        for (const char *name : {"mnuCopyToClipboard", "mnuSave", "mnuClearList"})
            EXPECT_TRUE(menuEntry(name)->isEnabled()) << name;
    }
}

// Answering No keeps the rows. Answering Yes empties the grid, clears the status and disables the
// save and clear buttons.
TEST_F(SingleFilePageTest, ClearAsksAndEmptiesTheList)
{
    window->singleFilePage()->addSingleFiles({abc});
    sw::test::FakeMessageBox boxes;
    boxes.answerNext(msgResultNo);
    window->singleFilePage()->clearFileHashList();
    EXPECT_EQ(grid->ItemCount(), 1);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].prompt, QStringLiteral("Möchten Sie die Tabelle wirklich leeren?"));
    EXPECT_EQ(boxes.calls()[0].buttons, 36);

    boxes.answerNext(msgResultYes);
    window->singleFilePage()->clearFileHashList();
    EXPECT_EQ(grid->ItemCount(), 0);
    EXPECT_TRUE(status().isEmpty());
    EXPECT_FALSE(child<tessellink::VistaButton>("cmdSave")->isEnabled());
    EXPECT_FALSE(child<tessellink::VistaButton>("cmdClear")->isEnabled());
}

} // namespace
