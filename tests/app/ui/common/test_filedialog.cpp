/*
 * Covers showFileDialog and browseFolder, using FakeFileDialogs, which gives queued answers in
 * order and records each call's title, filter, flags, file name, kind and start folder. A
 * selection of several files comes back as the folder, a NUL, and the names separated by NULs, and
 * splitMultiSelection turns it into full paths. The flags are passed by reference, so the test
 * checks both what the dialog received and what the caller sees afterwards. The last folder used
 * is shared state between tests, so the folder tests call forgetDialogFolder before and after they
 * run.
 */
#include "app/core/files.h"
#include "app/ui/common/filedialog.h"

#include "environment.h"
#include "fakes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QWidget>

TEST(FileDialog, OpenSeveralFilesGivesFullPaths)
{
    sw::test::FakeFileDialogs dialogs;
    // Folder, then NUL-separated names, in the shape the fake answers with for a multiple
    // selection.
    const QString answer =
        QStringLiteral("/home/u/dir") + QChar(0) + QStringLiteral("a.txt") + QChar(0) + QStringLiteral("b c.txt");
    dialogs.answerFileDialog(answer);
    QWidget owner;
    qint32 flags = fdOpenSeveralFiles;
    const QString result = showFileDialog(&owner, QStringLiteral("open"), QStringLiteral("Dateien auswählen"),
                                          QString(), QStringLiteral("Alle Dateien (*.*)|*.*"), flags);
    // The first element is the folder itself with a trailing '/', and each name after it is joined
    // to that folder.
    EXPECT_EQ(splitMultiSelection(result),
              (QStringList{QStringLiteral("/home/u/dir/"), QStringLiteral("/home/u/dir/a.txt"),
                           QStringLiteral("/home/u/dir/b c.txt")}));
    // The flags the caller sees afterwards are the same value the dialog was given.
    EXPECT_EQ(flags, 1577472);
    ASSERT_EQ(dialogs.calls().size(), 1u);
    const auto &call = dialogs.calls()[0];
    EXPECT_FALSE(call.save);
    EXPECT_FALSE(call.folder);
    EXPECT_EQ(call.title, QStringLiteral("Dateien auswählen"));
    EXPECT_EQ(call.filter, QStringLiteral("Alle Dateien (*.*)|*.*"));
    EXPECT_EQ(call.flags, 1577472);
}

TEST(FileDialog, KindsFlagsAndCancel)
{
    struct Case
    {
        QString kind;
        qint32 flagsIn;
        bool save;
        qint32 flagsOut; // what the dialog gets and the caller sees
    };
    // Only kind "save" with no flags set gets 2 in its flags, and flags that are already set pass
    // through unchanged. In every case a cancel returns an empty string.
    const Case cases[] = {
        {QStringLiteral("save"), 0, true, 2},
        {QStringLiteral("save"), 2, true, 2},
        {QStringLiteral("open"), 0, false, 0},
        // Only exactly "save" asks for a file name to save under.
        {QStringLiteral("Save"), 0, false, 0},
        {QString(), 0x1000, false, 0x1000},
    };
    for (const Case &c : cases) {
        sw::test::FakeFileDialogs dialogs;
        dialogs.answerFileDialog(QString()); // cancelled
        qint32 flags = c.flagsIn;
        EXPECT_EQ(showFileDialog(nullptr, c.kind, QStringLiteral("Titel"), QStringLiteral("/home/u/liste.txt"),
                                 QStringLiteral("Text|*.txt"), flags),
                  QString());
        EXPECT_EQ(flags, c.flagsOut) << c.kind.toStdString();
        ASSERT_EQ(dialogs.calls().size(), 1u);
        EXPECT_EQ(dialogs.calls()[0].save, c.save) << c.kind.toStdString();
        EXPECT_EQ(dialogs.calls()[0].flags, c.flagsOut);
        // The file name goes to the dialog exactly as the caller passed it.
        EXPECT_EQ(dialogs.calls()[0].fileName, QStringLiteral("/home/u/liste.txt"));
    }
}

// Traced call by call: home for the first dialog; used for "b.txt", because the first answer was
// there; page, because it exists; used again, because page/gone does not exist; "/etc" for the
// absolute "/etc/hosts"; used for the multiple selection, because the cancelled calls before it
// changed nothing; and page for the last call, because the multiple selection's folder was
// remembered.
TEST(FileDialog, OpensInTheNamedFolderElseTheLastUsedElseHome)
{
    forgetDialogFolder();
    const QString used = sw::test::sandboxRoot() + QStringLiteral("/used");
    const QString page = sw::test::sandboxRoot() + QStringLiteral("/page");
    ASSERT_TRUE(QDir().mkpath(used));
    ASSERT_TRUE(QDir().mkpath(page));
    sw::test::FakeFileDialogs dialogs;
    const auto open = [](const QString &fileName, const QString &startFolder = QString()) {
        qint32 flags = 0;
        return showFileDialog(nullptr, QStringLiteral("open"), QStringLiteral("T"), fileName,
                              QStringLiteral("Text|*.txt"), flags, startFolder);
    };
    // Before any dialog: the home folder, never the working folder.
    dialogs.answerFileDialog(used + QStringLiteral("/a.txt"));
    open(QString());
    // The answer's folder is remembered for the next dialog without a folder.
    dialogs.answerFileDialog(QString());
    open(QStringLiteral("b.txt"));
    // A folder the page names wins over the last one; a missing one does not.
    dialogs.answerFileDialog(QString());
    open(QStringLiteral("c.txt"), page);
    dialogs.answerFileDialog(QString());
    open(QStringLiteral("c.txt"), page + QStringLiteral("/gone"));
    // An absolute name opens in its own folder.
    dialogs.answerFileDialog(QString());
    open(QStringLiteral("/etc/hosts"), page);
    // Several files remember their folder too.
    dialogs.answerFileDialog(page + QChar(0) + QStringLiteral("x") + QChar(0) + QStringLiteral("y"));
    open(QString());
    dialogs.answerFileDialog(QString());
    open(QString());

    const QStringList expected = {QDir::homePath(), used, page, used, QStringLiteral("/etc"), used, page};
    ASSERT_EQ(dialogs.calls().size(), size_t(expected.size()));
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(dialogs.calls()[size_t(i)].startFolder, expected.at(i)) << i;
    // A relative name is passed on without the start folder joined to it.
    EXPECT_EQ(dialogs.calls()[1].fileName, QStringLiteral("b.txt"));
    forgetDialogFolder();
}

// Call 0 starts at home, and its answer makes chosen the last folder. Call 1 gets page as given.
// Call 2 asks for a folder that does not exist.
TEST(FileDialog, FolderBrowserOpensInTheGivenFolderElseTheLastUsed)
{
    forgetDialogFolder();
    const QString page = sw::test::sandboxRoot() + QStringLiteral("/page");
    const QString chosen = sw::test::sandboxRoot() + QStringLiteral("/chosen");
    ASSERT_TRUE(QDir().mkpath(page));
    ASSERT_TRUE(QDir().mkpath(chosen));
    sw::test::FakeFileDialogs dialogs;
    dialogs.answerFolder(chosen);
    EXPECT_EQ(browseFolder(QStringLiteral("T")), chosen);
    dialogs.answerFolder(QString());
    EXPECT_EQ(browseFolder(QStringLiteral("T"), page), QString());
    dialogs.answerFolder(QString());
    browseFolder(QStringLiteral("T"), page + QStringLiteral("/gone"));
    ASSERT_EQ(dialogs.calls().size(), 3u);
    EXPECT_EQ(dialogs.calls()[0].startFolder, QDir::homePath());
    EXPECT_EQ(dialogs.calls()[1].startFolder, page);
    // A cancelled browser changes nothing; a missing folder gives the last one.
    EXPECT_EQ(dialogs.calls()[2].startFolder, chosen);
    forgetDialogFolder();
}

// Answers are used in the order they were queued, so the first browse gets the folder and the
// second gets the cancel.
TEST(FileDialog, BrowseFolderAnswersAndCancels)
{
    sw::test::FakeFileDialogs dialogs;
    dialogs.answerFolder(QStringLiteral("/home/u/Bilder"));
    dialogs.answerFolder(QString());
    EXPECT_EQ(browseFolder(QStringLiteral("Wählen Sie ein Verzeichnis aus:")), QStringLiteral("/home/u/Bilder"));
    EXPECT_EQ(browseFolder(QStringLiteral("Titel")), QString());
    ASSERT_EQ(dialogs.calls().size(), 2u);
    EXPECT_TRUE(dialogs.calls()[0].folder);
    EXPECT_EQ(dialogs.calls()[0].title, QStringLiteral("Wählen Sie ein Verzeichnis aus:"));
}
