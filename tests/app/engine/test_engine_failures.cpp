// Unexpected failures of the engine's classes are recorded as values, in the
// newest list alive, from whichever thread reports them; with no list alive
// they reach the sink.

#include "app/engine/task.h"
#include "app/engine/enginefailures.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <thread>
#include <vector>

namespace {

// Hands what reaches the sink to a list, for one test.
struct SinkRecord
{
    SinkRecord()
    {
        setEngineErrorSink([this](const QString &text) { texts << text; });
    }
    ~SinkRecord() { setEngineErrorSink(nullptr); }
    QStringList texts;
};

} // namespace

TEST(EngineFailures, GoToTheNewestListAliveInTheOrderReported)
{
    SinkRecord sink;
    EngineFailures outer;
    reportEngineError(QStringLiteral("first"));
    {
        EngineFailures inner;
        reportEngineError(QStringLiteral("second"));
        reportEngineError(QStringLiteral("third\r\nDatei: \"/a\""));
        EXPECT_EQ(inner.take(), (QStringList{QStringLiteral("second"), QStringLiteral("third\r\nDatei: \"/a\"")}))
            << "recorded as reported, nothing added";
        EXPECT_TRUE(inner.texts().isEmpty()) << "take empties the list";
        reportEngineError(QStringLiteral("x"));
        EXPECT_EQ(inner.texts(), QStringList{QStringLiteral("x")});
    }
    // The inner list is gone: the outer one takes the next text again.
    reportEngineError(QStringLiteral("fourth"));
    EXPECT_EQ(outer.texts(), (QStringList{QStringLiteral("first"), QStringLiteral("fourth")}));
    EXPECT_TRUE(sink.texts.isEmpty()) << "nothing reaches the sink while a list lives";
}

TEST(EngineFailures, WithoutAListTheSinkHasThem)
{
    SinkRecord sink;
    {
        EngineFailures gone;
    }
    reportEngineError(QStringLiteral("Die Datei \"/a\" ist nicht vorhanden."));
    EXPECT_EQ(sink.texts, QStringList{QStringLiteral("Die Datei \"/a\" ist nicht vorhanden.")});
}

// A worker thread reports into the list of the call it works for; many at
// once lose none.
TEST(EngineFailures, ReportsFromWorkerThreadsAreAllKept)
{
    SinkRecord sink;
    EngineFailures failures;
    constexpr int threads = 4;
    constexpr int each = 250;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < each; ++i)
                reportEngineError(QString::number(t) + QLatin1Char(' ') + QString::number(i));
        });
    for (std::thread &worker : workers)
        worker.join();
    const QStringList texts = failures.take();
    ASSERT_EQ(texts.size(), threads * each);
    // Each thread's texts in the order it reported them.
    for (int t = 0; t < threads; ++t) {
        int next = 0;
        for (const QString &text : texts) {
            if (text.startsWith(QString::number(t) + QLatin1Char(' '))) {
                EXPECT_EQ(text, QString::number(t) + QLatin1Char(' ') + QString::number(next));
                ++next;
            }
        }
        EXPECT_EQ(next, each);
    }
    EXPECT_TRUE(sink.texts.isEmpty());
}
