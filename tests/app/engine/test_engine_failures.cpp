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
    reportEngineError(53, QStringLiteral("File not found"), QStringLiteral("cTask - loadFromFile()"));
    {
        EngineFailures inner;
        reportEngineError(75, QStringLiteral("Path/File access error"), QStringLiteral("cFileHash - HashFile()"));
        reportEngineError(6, QStringLiteral("Overflow"), QStringLiteral("cTask - readHeader()"));
        EXPECT_EQ(inner.take(), (QStringList{QStringLiteral("75 Path/File access error\r\ncFileHash - HashFile()"),
                                             QStringLiteral("6 Overflow\r\ncTask - readHeader()")}));
        EXPECT_TRUE(inner.texts().isEmpty()) << "take empties the list";
        reportEngineError(7, QStringLiteral("x"), QStringLiteral("y"));
        EXPECT_EQ(inner.texts(), QStringList{QStringLiteral("7 x\r\ny")});
    }
    // The inner list is gone: the outer one takes the next text again.
    reportEngineError(5, QStringLiteral("Invalid procedure call or argument"), QStringLiteral("cTask - loadFromFile()"));
    EXPECT_EQ(outer.texts(),
              (QStringList{QStringLiteral("53 File not found\r\ncTask - loadFromFile()"),
                           QStringLiteral("5 Invalid procedure call or argument\r\ncTask - loadFromFile()")}));
    EXPECT_TRUE(sink.texts.isEmpty()) << "nothing reaches the sink while a list lives";
}

TEST(EngineFailures, WithoutAListTheSinkHasThem)
{
    SinkRecord sink;
    {
        EngineFailures gone;
    }
    reportEngineError(75, QStringLiteral("Path/File access error"), QStringLiteral("cFiles - clearFile()"));
    EXPECT_EQ(sink.texts, QStringList{QStringLiteral("75 Path/File access error\r\ncFiles - clearFile()")});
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
                reportEngineError(t, QString::number(i), QStringLiteral("worker"));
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
                EXPECT_EQ(text, QString::number(t) + QLatin1Char(' ') + QString::number(next) + QStringLiteral("\r\nworker"));
                ++next;
            }
        }
        EXPECT_EQ(next, each);
    }
    EXPECT_TRUE(sink.texts.isEmpty());
}
