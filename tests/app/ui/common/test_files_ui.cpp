/*
 * Tests the file helpers of the UI with fakes in place of the folder dialog, the shell, the
 * message box and the text set. Browsing for a folder passes the dialog's answer on. Opening a
 * file through the shell reports failure with a message box that names the file. Icons are given
 * only for paths that exist, a combo box's text is checked as a type pattern, and a grid is fitted
 * inside its border. Each fake records its calls, and the tests read them after the helper has
 * run.
 */
#include "app/core/programstate.h"
#include "app/ui/common/files_ui.h"

#include "fakes.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

TEST(FilesUi, BrowseFolderAnswersAndCancels)
{
    sw::test::FakeFileDialogs dialogs;
    // Answers are used in queue order: the first browse gets the path and the second gets an empty
    // answer, which comes back as an empty result.
    dialogs.answerFolder(QStringLiteral("/home/u/Bilder"));
    dialogs.answerFolder(QString());
    EXPECT_EQ(browseFolder(QStringLiteral("Wählen Sie ein Verzeichnis aus:")), QStringLiteral("/home/u/Bilder"));
    EXPECT_EQ(browseFolder(QStringLiteral("Titel")), QString());
    // Both browses reach the dialog, and the first is recorded as a folder request with its title
    // passed through unchanged.
    ASSERT_EQ(dialogs.calls().size(), 2u);
    EXPECT_TRUE(dialogs.calls()[0].folder);
    EXPECT_EQ(dialogs.calls()[0].title, QStringLiteral("Wählen Sie ein Verzeichnis aus:"));
}

TEST(FilesUi, ShellOpenFileHandsThePathOn)
{
    sw::test::FakeShell shell;
    sw::test::FakeMessageBox boxes;
    shell.expectOpen(true);
    EXPECT_TRUE(shellOpenFile(QStringLiteral("/tmp/report one.txt")));
    EXPECT_TRUE(boxes.calls().empty());
    // No associated program: the user is told, and where the file lies.
    shell.expectOpen(false);
    boxes.answerNext(1);
    EXPECT_FALSE(shellOpenFile(QStringLiteral("/tmp/report one.txt")));
    // The shell records both opens, so the path is handed on even when no program takes it.
    EXPECT_EQ(shell.opened(),
              (QStringList{QStringLiteral("/tmp/report one.txt"), QStringLiteral("/tmp/report one.txt")}));
    ASSERT_EQ(boxes.calls().size(), 1u);
    // The prompt ends with a colon, CR LF and then the path, so the path stands on a line of its
    // own.
    EXPECT_TRUE(boxes.calls()[0].prompt.endsWith(QStringLiteral(":\r\n/tmp/report one.txt")));
    EXPECT_EQ(boxes.calls()[0].buttons, 48);
}

TEST(FilesUi, ExistingFilesAndFoldersGetAnIcon)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // A file and a folder both get an icon, while a missing path and an empty path get a null one.
    EXPECT_FALSE(getFileIcon(257, file).isNull());
    EXPECT_FALSE(getFileIcon(257, dir.path()).isNull());
    EXPECT_TRUE(getFileIcon(257, dir.filePath(QStringLiteral("missing.txt"))).isNull());
    EXPECT_TRUE(getFileIcon(257, QString()).isNull());
}

TEST(FilesUi, TypePatternOfAComboBox)
{
    // This label matches the combo's last entry, which is handled apart from the other types.
    programState().texts.setCustomDataTypeLabel(QStringLiteral("Benutzerdefiniert"));
    QComboBox combo;
    combo.setEditable(true);
    combo.addItems({QStringLiteral("Systemdateien"), QStringLiteral("Dokumente"), QStringLiteral("Grafikdateien"),
                    QStringLiteral("Alle Dateien"), QStringLiteral("Benutzerdefiniert")});
    combo.setCurrentIndex(1);
    EXPECT_TRUE(isValidTypePattern(&combo, QStringLiteral("Dokumente")));
    // Typed extensions separated by "; " pass, but the same kind of text with a wildcard (next
    // check) is rejected.
    combo.setEditText(QStringLiteral("pdf; txt"));
    EXPECT_TRUE(isValidTypePattern(&combo, combo.currentText()));
    combo.setEditText(QStringLiteral("*.txt"));
    EXPECT_FALSE(isValidTypePattern(&combo, combo.currentText()));
    combo.setCurrentIndex(4);
    EXPECT_FALSE(isValidTypePattern(&combo, QStringLiteral("pdf")));
    // The last entry does not count as a type; its text is tested as a pattern.
    combo.setEditText(QStringLiteral("x"));
    EXPECT_TRUE(isValidTypePattern(&combo, QStringLiteral("Benutzerdefiniert")));
}

TEST(FilesUi, GridFillsItsBorderInsideTheFrame)
{
    QWidget border;
    border.resize(200, 120);
    QWidget grid(&border);
    grid.setGeometry(30, 40, 10, 10);
    fitIntoBorder(&grid, &border);
    // The grid ends up one pixel inside each edge of the 200×120 border: (1, 1) with a size of
    // 198×118, whatever its earlier geometry was.
    EXPECT_EQ(grid.geometry(), QRect(1, 1, 198, 118));
}
