#include "app/core/files.h"
#include "app/ui/common/filedialog.h"

#include "fakes.h"

#include <gtest/gtest.h>

#include <QWidget>

TEST(FileDialog, OpenSeveralFilesGivesFullPaths)
{
    sw::test::FakeFileDialogs dialogs;
    const QString answer =
        QStringLiteral("/home/u/dir") + QChar(0) + QStringLiteral("a.txt") + QChar(0) + QStringLiteral("b c.txt");
    dialogs.answerFileDialog(answer);
    QWidget owner;
    qint32 flags = fdOpenSeveralFiles;
    const QString result = showFileDialog(&owner, QStringLiteral("open"), QStringLiteral("Dateien auswählen"),
                                          QString(), QStringLiteral("Alle Dateien (*.*)|*.*"), flags);
    EXPECT_EQ(splitMultiSelection(result),
              (QStringList{QStringLiteral("/home/u/dir/"), QStringLiteral("/home/u/dir/a.txt"),
                           QStringLiteral("/home/u/dir/b c.txt")}));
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
        EXPECT_EQ(dialogs.calls()[0].fileName, QStringLiteral("/home/u/liste.txt"));
    }
}
