/*
 * Tests FileHashList, the list of files whose digests are computed. Each table case starts from
 * two pending rows, does one step, and then compares each row's state and progress, the digests
 * the rows hold, the rows as exported, and the signals emitted, recorded in order by ListSignals.
 * Setting a row to processing or failed changes what is exported, and out-of-range positions and
 * bad orders change nothing and emit nothing.
 */
#include "app/core/filehashlist.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Two 32-hex-digit digests. The tables show only their first four digits, "0123" and "fedc".
const QString listDigestA = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString listDigestB = QStringLiteral("fedcba9876543210fedcba9876543210");

// What the list told, one entry per signal.
struct ListSignals
{
    QStringList events;
    explicit ListSignals(FileHashList &list)
    {
        QObject::connect(&list, &FileHashList::listReset, [this] { events << QStringLiteral("reset"); });
        QObject::connect(&list, &FileHashList::rowsAdded, [this](int first, int count) {
            events << QStringLiteral("added %1+%2").arg(first).arg(count);
        });
        QObject::connect(&list, &FileHashList::rowChanged,
                         [this](int index) { events << QStringLiteral("changed %1").arg(index); });
        QObject::connect(&list, &FileHashList::progressChanged,
                         [this](int index) { events << QStringLiteral("progress %1").arg(index); });
    }
};

QString exportedRows(const FileHashList &list)
{
    QStringList out;
    for (const HashListRow &row : list.exportRows())
        out << (row.digest.isEmpty() ? QStringLiteral("-") : row.digest.left(4)) + QLatin1Char(' ') + row.path;
    return out.join(QLatin1Char('|'));
}

// The first four digits of each row's digest as the row holds it ("-" for
// none), whatever its state.
QString heldDigests(const FileHashList &list)
{
    QStringList out;
    for (const FileHashRow &row : list.rows())
        out << (row.digest.isEmpty() ? QStringLiteral("-") : row.digest.left(4));
    return out.join(QLatin1Char('|'));
}

} // namespace

// Each case starts from a list of "/d/a.txt" and "/d/b c.txt" (both pending)
// and does one step; the table shows the rows' states, progress and held
// digests, the export rows and what was told.
TEST(FileHashList, StepsChangeTheRowsAndTellTheirPositions)
{
    using State = FileHashRow::State;
    struct Case
    {
        const char *what;
        std::function<void(FileHashList &)> step;
        QList<State> states;
        QList<int> progress;
        QString digests; // the digests the rows hold, as heldDigests writes them
        QString exportRows;
        QStringList told;
    };
    // append returns the position of its first new row, which is the count before appending: 2 in
    // both append cases. "added 2+2" means two rows were added from position 2. A failed row loses
    // its held digest, while a row set to processing keeps "0123" but exports none. Progress above
    // 100 is clamped to 100. Order lists with a repeat, the wrong length or an out-of-range index
    // are each ignored.
    const Case cases[] = {
        {"append keeps the order and a repeated path",
         [](FileHashList &l) { EXPECT_EQ(l.append({"/d/c.txt", "/d/a.txt"}), 2); },
         {State::Pending, State::Pending, State::Pending, State::Pending},
         {0, 0, 0, 0},
         "-|-|-|-",
         "- /d/a.txt|- /d/b c.txt|- /d/c.txt|- /d/a.txt",
         {"added 2+2"}},
        {"append of nothing tells nothing", [](FileHashList &l) { EXPECT_EQ(l.append({}), 2); },
         {State::Pending, State::Pending}, {0, 0}, "-|-", "- /d/a.txt|- /d/b c.txt", {}},
        {"processing", [](FileHashList &l) { l.setProcessing(1); }, {State::Pending, State::Processing}, {0, 0},
         "-|-", "- /d/a.txt|- /d/b c.txt", {"changed 1"}},
        {"digest", [](FileHashList &l) { l.setDigest(1, listDigestB); }, {State::Pending, State::Hashed}, {0, 0},
         "-|fedc", "- /d/a.txt|fedc /d/b c.txt", {"changed 1"}},
        {"failed after a digest drops it",
         [](FileHashList &l) {
             l.setDigest(0, listDigestA);
             l.setFailed(0);
         },
         {State::Failed, State::Pending}, {0, 0}, "-|-", "- /d/a.txt|- /d/b c.txt", {"changed 0", "changed 0"}},
        {"a row read again exports no digest until it has its new one",
         [](FileHashList &l) {
             l.setDigest(0, listDigestA);
             l.setProcessing(0);
         },
         {State::Processing, State::Pending}, {0, 0}, "0123|-", "- /d/a.txt|- /d/b c.txt", {"changed 0", "changed 0"}},
        {"progress is kept within 0..100",
         [](FileHashList &l) {
             l.setProgress(0, 40);
             l.setProgress(1, 140);
         },
         {State::Pending, State::Pending}, {40, 100}, "-|-", "- /d/a.txt|- /d/b c.txt", {"progress 0", "progress 1"}},
        {"positions outside the list are ignored",
         [](FileHashList &l) {
             l.setProcessing(-1);
             l.setDigest(2, listDigestA);
             l.setFailed(5);
             l.setProgress(2, 50);
         },
         {State::Pending, State::Pending}, {0, 0}, "-|-", "- /d/a.txt|- /d/b c.txt", {}},
        {"a new order moves rows with their digests",
         [](FileHashList &l) {
             l.setDigest(0, listDigestA);
             // Swapping the two rows emits a single "changed 0", not one signal per row moved.
             l.setOrder({1, 0});
         },
         {State::Pending, State::Hashed}, {0, 0}, "-|0123", "- /d/b c.txt|0123 /d/a.txt", {"changed 0"}},
        {"an order that is no permutation is ignored",
         [](FileHashList &l) {
             l.setOrder({0, 0});
             l.setOrder({1});
             l.setOrder({2, 0});
         },
         {State::Pending, State::Pending}, {0, 0}, "-|-", "- /d/a.txt|- /d/b c.txt", {}},
        {"clear removes every row", [](FileHashList &l) { l.clear(); }, {}, {}, "", "", {"reset"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FileHashList list;
        list.append({QStringLiteral("/d/a.txt"), QStringLiteral("/d/b c.txt")});
        // Recording starts after the setup append, so its own "added 0+2" is not in any case's
        // expected signals.
        ListSignals told(list);
        c.step(list);
        QList<State> states;
        QList<int> progress;
        for (const FileHashRow &row : list.rows()) {
            states << row.state;
            progress << row.progress;
        }
        EXPECT_EQ(states, c.states);
        EXPECT_EQ(progress, c.progress);
        EXPECT_EQ(heldDigests(list), c.digests);
        EXPECT_EQ(exportedRows(list), c.exportRows);
        EXPECT_EQ(told.events, c.told);
    }
}

TEST(FileHashList, RowsCarryTheNameShownAndThePath)
{
    FileHashList list;
    list.append({QStringLiteral("/d/sub/b c.txt"), QStringLiteral("/top.bin")});
    ASSERT_EQ(list.count(), 2);
    // The name shown is the last part of the path, spaces kept. A newly appended row holds no
    // digest.
    EXPECT_EQ(list.row(0).name, QStringLiteral("b c.txt"));
    EXPECT_EQ(list.row(0).path, QStringLiteral("/d/sub/b c.txt"));
    EXPECT_EQ(list.row(1).name, QStringLiteral("top.bin"));
    EXPECT_TRUE(list.row(1).digest.isEmpty());
}
