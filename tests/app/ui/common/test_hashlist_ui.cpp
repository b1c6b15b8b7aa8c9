#include "app/core/language.h"
#include "app/core/programstate.h"
#include "app/ui/common/hashlist_ui.h"
#include "tests/app/core/texts_fixture.h"
#include "fakes.h"

#include <gtest/gtest.h>

#include <tessellink/grid.h>

#include <QDir>
#include <QFile>

namespace {

const QString digestA = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString digestB = QStringLiteral("fedcba9876543210fedcba9876543210");

// The single-file page's list with a hashed, a pending and a failed file.
void fill(tessellink::Grid &grid)
{
    grid.AddColumn(QStringLiteral("Datei"), 3200);
    grid.AddColumn(QStringLiteral("Status"), 1200, 4, 4);
    grid.AddColumn(QStringLiteral("MD5 Prüfsumme"), 3200);
    const struct
    {
        QString text;
        QString path;
    } rows[] = {
        {QStringLiteral("b.txt\t\t") + digestB, QStringLiteral("/d/b.txt")},
        {QStringLiteral("c.txt\t\tAusstehend"), QStringLiteral("/d/c.txt")},
        {QStringLiteral("a b.txt\t\t") + digestA, QStringLiteral("/d/a b.txt")},
        {QStringLiteral("x.txt\t\tFehler"), QStringLiteral("/d/x.txt")},
    };
    for (const auto &row : rows) {
        grid.AddItem(row.text);
        grid.setItemTag(grid.ItemCount() - 1, row.path);
    }
}

class HashListUi : public DefaultTextsWithFolder
{
protected:
    HashListUi()
        : DefaultTextsWithFolder(QStringLiteral("hashlist_ui"))
    {
    }
};

} // namespace

TEST_F(HashListUi, FileHoldsTheHeaderAndTheHashedRowsInGridOrder)
{
    sw::test::FakeClock clock(QDateTime(QDate(2026, 12, 14), QTime(16, 5, 7)));
    tessellink::Grid grid;
    fill(grid);
    const QString path = folder + QStringLiteral("/liste.txt");
    QString error;
    ASSERT_TRUE(saveHashList(path, grid, false, &error)) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 7);
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("; MD5 Prüfsummen")));
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("; Bitte laden Sie")));
    EXPECT_EQ(lines.at(2), QStringLiteral("; 14.12.26 16:05:07"));
    EXPECT_EQ(lines.at(3), QString());
    EXPECT_EQ(lines.at(4), digestB + QStringLiteral("\t/d/b.txt"));
    EXPECT_EQ(lines.at(5), digestA + QStringLiteral("\t/d/a b.txt"));
    EXPECT_EQ(lines.at(6), QString());
    EXPECT_TRUE(grid.Redraw());
}

TEST_F(HashListUi, ClipboardGetsTheRowsWithoutHeader)
{
    sw::test::FakeClipboard clipboard;
    tessellink::Grid grid;
    fill(grid);
    ASSERT_TRUE(saveHashList(QString(), grid, true));
    EXPECT_EQ(clipboard.text(),
              digestB + QStringLiteral("\t/d/b.txt\r\n") + digestA + QStringLiteral("\t/d/a b.txt\r\n"));

    // An empty grid leaves the clipboard as it was; rows without digests give an empty text.
    tessellink::Grid empty;
    fill(empty);
    empty.Clear();
    ASSERT_TRUE(saveHashList(QString(), empty, true));
    EXPECT_FALSE(clipboard.text().isEmpty());
    tessellink::Grid pending;
    pending.AddColumn(QStringLiteral("Datei"));
    pending.AddColumn(QStringLiteral("Status"));
    pending.AddColumn(QStringLiteral("MD5 Prüfsumme"));
    pending.AddItem(QStringLiteral("c.txt\t\tAusstehend"));
    ASSERT_TRUE(saveHashList(QString(), pending, true));
    EXPECT_EQ(clipboard.text(), QString());
}

TEST_F(HashListUi, FailureIsReturnedWithAText)
{
    tessellink::Grid grid;
    fill(grid);
    QString error;
    EXPECT_FALSE(saveHashList(folder + QStringLiteral("/missing/liste.txt"), grid, false, &error));
    EXPECT_FALSE(error.isEmpty());
}
