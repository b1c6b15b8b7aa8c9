/*
 * Tests the verify page of the main window: drops on its path field and log box, the open dialog
 * behind its choose button and a double click, tab stops by shown page, options saved to the
 * settings file, the task-file probe, and the findings a run lists in the log box. Each test
 * starts from a fresh program state and data folder, the fake clock at the shared test moment, and
 * two empty .md5 files in a temporary folder, then loads a frmMain and takes its verify page. Two
 * tests hold the run controller busy to show that input is ignored while a run holds the engine.
 */
#include "app/core/programstate.h"
#include "app/ui/main/frmmain.h"
#include "app/ui/main/page_single.h"
#include "app/ui/main/page_verify.h"
#include "app/ui/main/runcontroller.h"
#include "app/ui/main/settingsfile.h"
#include "fakes.h"
#include "platform/autostart.h"
#include "test_window_support.h"

#include <gtest/gtest.h>

#include <tessellink/check.h>
#include <tessellink/vistabutton.h>
#include <tessellink/xptext.h>

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// WindowFakes is a base class, so it is destroyed after the window member and the window never
// outlives the fakes it calls.
class VerifyPageTest : public ::testing::Test, public sw::test::WindowFakes
{
protected:
    void SetUp() override
    {
        sw::test::resetProgramState();
        ASSERT_TRUE(sw::test::freshDataFolder());
        ASSERT_TRUE(files.isValid());
        clock.set(sw::test::testMoment());
        first = files.filePath(QStringLiteral("first.md5"));
        second = files.filePath(QStringLiteral("second.md5"));
        // Both files exist but stay empty; the probe test relies on `first` being an existing file
        // with no content.
        for (const QString &path : {first, second}) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        window = std::make_unique<frmMain>(programState());
        window->load();
        // A window that ended while loading would leave no page to test, so the fixture stops
        // here.
        ASSERT_FALSE(window->hasEnded());
        page = window->verifyPage();
        ASSERT_TRUE(page);
    }
    void TearDown() override
    {
        // The window goes first; then the autostart entry a window test can leave behind is
        // removed.
        window.reset();
        QFile::remove(sw::platform::autostartFile(QStringLiteral("Sumwright")));
    }

    // Drops `urls` (a file list) or `plainText` (no file list) on `target`.
    static void dropOn(tessellink::XPText *target, const QList<QUrl> &urls, const QString &plainText = QString())
    {
        QMimeData mime;
        if (urls.isEmpty())
            mime.setText(plainText);
        else
            mime.setUrls(urls);
        sw::test::emitDrop(*target, mime);
    }

    QTemporaryDir files;
    QString first;
    QString second;
    std::unique_ptr<frmMain> window;
    VerifyPage *page = nullptr;
};

// Only a file list whose first entry is an existing file changes the path field. A folder, a
// missing first file (even with an existing second) and plain text all leave the typed value, and
// a drop on the log box still fills the path field.
TEST_F(VerifyPageTest, DropTakesTheFirstFileWhenItExists)
{
    const QString missing = files.filePath(QStringLiteral("gone.md5"));
    struct Case
    {
        const char *what;
        QList<QUrl> urls;
        QString text;
        bool onLog;
        QString expected;
    };
    const QString before = QStringLiteral("/typed/before.md5");
    const Case cases[] = {
        {"two files", {QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)}, {}, false, first},
        {"on the log", {QUrl::fromLocalFile(second)}, {}, true, second},
        {"a folder", {QUrl::fromLocalFile(files.path())}, {}, false, before},
        {"first missing", {QUrl::fromLocalFile(missing), QUrl::fromLocalFile(first)}, {}, false, before},
        {"no file list", {}, first, false, before},
    };
    for (const Case &c : cases) {
        // The field is reset before each case, so a drop that takes nothing shows up as `before`.
        page->txtFile->setText(before);
        dropOn(c.onLog ? page->txtCheckHashfile : page->txtFile, c.urls, c.text);
        EXPECT_EQ(page->txtFile->Text(), c.expected) << c.what;
    }

    // While a run holds the engine nothing is taken.
    page->txtFile->setText(before);
    // The busy hold must be released again before the check, so later steps are not blocked.
    window->runs().holdBusy(true);
    dropOn(page->txtFile, {QUrl::fromLocalFile(first)});
    window->runs().holdBusy(false);
    EXPECT_EQ(page->txtFile->Text(), before);
}

// The cases run in order and each chosen file carries into the next. Saved list, then an empty
// field opens on it; choosing `second` makes that the start for the next two cases. A typed folder
// (trailing slash) still opens on `second`, and only a typed file name replaces the start. A
// cancel leaves the field as it was.
TEST_F(VerifyPageTest, OpenDialogStartsOnTheLastChosenFileUnlessAFileIsTyped)
{
    // The single-file page's saved list is the first file chosen.
    const QString saved = files.filePath(QStringLiteral("liste.txt"));
    window->singleFilePage()->addSingleFiles({first});
    dialogs.answerFileDialog(saved);
    window->singleFilePage()->saveFileHashList();
    // Saving the single-file list used exactly one dialog call, and that sets the count the later
    // checks build on.
    ASSERT_EQ(dialogs.calls().size(), 1u);

    struct Case
    {
        QString typed;
        QString answer; // empty: cancelled
        QString startsOn;
        QString field; // afterwards
    };
    const Case cases[] = {
        {QString(), second, saved, second},
        {QString(), QString(), second, QString()},
        {files.path() + QLatin1Char('/'), first, second, first},
        {QStringLiteral("/typed/x.md5"), QString(), QStringLiteral("/typed/x.md5"), QStringLiteral("/typed/x.md5")},
    };
    for (const Case &c : cases) {
        page->txtFile->setText(c.typed);
        dialogs.answerFileDialog(c.answer);
        emit page->cmdChooseHashfile->Click();
        const auto &call = dialogs.calls().back();
        EXPECT_FALSE(call.save) << c.typed.toStdString();
        EXPECT_EQ(call.title, QStringLiteral("Datei öffnen"));
        EXPECT_EQ(call.fileName, c.startsOn) << c.typed.toStdString();
        EXPECT_EQ(call.filter, QStringLiteral("MD5 Checkfiles (*.md5)|*.md5|Alle Dateien (*.*)|*.*"));
        EXPECT_EQ(page->txtFile->Text(), c.field) << c.typed.toStdString();
    }
    // One call from the save plus one for each of the four cases.
    EXPECT_EQ(dialogs.calls().size(), 5u);

    // A double click on the path field opens it too, but not during a run.
    dialogs.answerFileDialog(QString());
    emit page->txtFile->DblClick();
    EXPECT_EQ(dialogs.calls().size(), 6u);
    window->runs().holdBusy(true);
    emit page->cmdChooseHashfile->Click();
    window->runs().holdBusy(false);
    // The click while busy adds no dialog call, so the count stays at six.
    EXPECT_EQ(dialogs.calls().size(), 6u);
}

TEST_F(VerifyPageTest, TabStopsOnlyWhileThePageIsShown)
{
    const QList<QWidget *> stops = {page->txtFile,          page->chkNewFiles,     page->chkDeletedFiles,
                                    page->txtCheckHashfile, page->chkCustomFolder, page->cmdCheckHashfile,
                                    page->cmdChooseHashfile};
    const Qt::FocusPolicy clipboardDesign = page->cmdClipboard->focusPolicy();
    // Tabs are shown out of order and tab 3 twice, so the stops are checked both turning on and
    // turning off again; only tab 3 gives them StrongFocus.
    for (const qint16 shown : {qint16(1), qint16(3), qint16(2), qint16(3), qint16(0)}) {
        window->setTabStops(pageOfTab(shown));
        for (QWidget *control : stops)
            EXPECT_EQ(control->focusPolicy(), shown == 3 ? Qt::StrongFocus : Qt::NoFocus)
                << qPrintable(control->objectName()) << " page " << shown;
        // The copy button keeps its design setting on every page.
        EXPECT_EQ(page->cmdClipboard->focusPolicy(), clipboardDesign);
    }

    // Ctrl+Tab onto the page puts the focus on its first stop in the focus
    // order, the first option.
    window->show();
    window->TabClicked(2);
    // From tab 2, moving one page on lands on the verify page.
    window->switchPage(1);
    EXPECT_EQ(window->currentPage(), MainPage::Verify);
    // The focus goes to chkNewFiles, not txtFile, even though txtFile is listed first above,
    // because the focus order differs from that list.
    EXPECT_EQ(window->focusWidget(), page->chkNewFiles);
}

TEST_F(VerifyPageTest, AnOptionClickedIsWrittenToTheSettingsFile)
{
    for (tessellink::Check *option : {page->chkNewFiles, page->chkDeletedFiles, page->chkCustomFolder}) {
        // Any value other than 1 becomes 1 and 1 becomes 0, so the stored value always differs
        // from the one before the click.
        const qint32 flipped = option->Value() == 1 ? 0 : 1;
        option->setValue(flipped);
        emit option->Click();
        // The settings file is read anew after each click, so each check sees what that click
        // wrote.
        MainSettings read;
        ASSERT_EQ(readSettingsFile(settingsFile(), programState().settings.defaultTasksFolder(), read),
                  SettingsRead::Read);
        const qint32 stored = option == page->chkNewFiles       ? read.chkNewFiles
                              : option == page->chkDeletedFiles ? read.chkDeletedFiles
                                                                : read.chkCustomFolder;
        EXPECT_EQ(stored, flipped) << qPrintable(option->objectName());
    }
}

TEST_F(VerifyPageTest, TaskFileProbeTellsATaskFileFromAPlainCheckFile)
{
    const QString folder = files.filePath(QStringLiteral("tree"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile data(folder + QStringLiteral("/a.txt"));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    data.write("alpha");
    data.close();
    // Without a task file the engine hashes the folder as a plain check file; with one it writes a
    // named task file.
    const QString plain = sw::test::engineCheckFile(folder);
    const QString task = sw::test::engineCheckFile(folder, files.filePath(QStringLiteral("task.md5")));
    ASSERT_TRUE(QFile::exists(plain));
    ASSERT_TRUE(QFile::exists(task));
    const std::pair<QString, bool> cases[] = {
        {task, true},
        {plain, false},
        {first, false}, // empty
        {files.filePath(QStringLiteral("gone.md5")), false},
    };
    for (const auto &[path, isTask] : cases)
        EXPECT_EQ(VerifyPage::isTaskFile(path), isTask) << path.toStdString();
}

// The findings listed in the page's box are found where the box's text has
// them: a selection from any place of the text (but between CR and LF) to its
// end holds the rest of the text, up to the last character.
TEST_F(VerifyPageTest, EveryPositionOfTheListedFindingsIsWhereTheTextHasIt)
{
    // The options are set before the result is shown, so the listing is made with both of them on.
    page->chkNewFiles->setValue(1);
    page->chkDeletedFiles->setValue(1);
    // The box already holds a CRLF line, so the text checked contains CR LF pairs from its start.
    page->txtCheckHashfile->setText(QStringLiteral("Vorgang gestartet.\r\n"));
    cFileHash::RunResult result;
    result.modus = cFileHash::modusVerifyCheckFile;
    result.changed = {{QStringLiteral("/daten/geändert.txt"), QStringLiteral("0123456789abcdef0123456789abcdef")}};
    result.deleted = {{QStringLiteral("/daten/a"), QString()}, {QStringLiteral("/daten/unter/b.bin"), QString()}};
    result.added = {{QStringLiteral("/daten/neu"), QString()}};
    page->showResult(result, QStringLiteral("Vorgang abgeschlossen."));
    const QString text = page->txtCheckHashfile->Text();
    ASSERT_TRUE(text.contains(QStringLiteral("/daten/unter/b.bin"))) << text.toStdString();
    // Each start position is checked against the rest of the text. For a 40-character text, start
    // 10 selects 30 characters and must equal mid(10).
    for (qsizetype at = 0; at < text.size(); ++at) {
        // A start between a CR and its LF is skipped; every other position is checked.
        if (at > 0 && text.at(at) == QLatin1Char('\n') && text.at(at - 1) == QLatin1Char('\r'))
            continue;
        page->txtCheckHashfile->setSelStart(qint32(at));
        page->txtCheckHashfile->setSelLength(qint32(text.size() - at));
        ASSERT_EQ(page->txtCheckHashfile->SelText(), text.mid(at)) << "from " << at << " of " << text.size();
    }
}

} // namespace
