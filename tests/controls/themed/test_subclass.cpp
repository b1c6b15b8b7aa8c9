// The subclassing service: order of the handlers, when the widget's own
// handling runs, the errors, detaching, and what destroying a handler or a
// widget leaves behind.

#include "tessellink/subclass.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QStringList>
#include <QWidget>

#include <memory>

using namespace tessellink;

namespace {

// Handlers attach to kMsg. kOtherMsg serves as a message nobody handles, or as a second message
// for one handler.
constexpr qint32 kMsg = QEvent::User + 1;
constexpr qint32 kOtherMsg = QEvent::User + 2;

// A widget that records its own handling of the test messages.
class RecordingWidget : public QWidget
{
public:
    explicit RecordingWidget(QStringList *log)
        : m_log(log)
    {
    }

protected:
    // The widget answers both test messages itself and logs "old"; every other event goes on to
    // QWidget.
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::Type(kMsg) || e->type() == QEvent::Type(kOtherMsg)) {
            m_log->append(QStringLiteral("old"));
            return true; // the old procedure's result: 1
        }
        return QWidget::event(e);
    }

private:
    QStringList *m_log;
};

// The handler logs its name and returns a fixed result, so a dispatch's result shows whose value
// came back.
class Handler : public ISubclass
{
public:
    Handler(const QString &name, QStringList *log, qint32 result)
        : m_name(name)
        , m_log(log)
        , m_result(result)
    {
    }
    qint32 WindowProc(QWidget *, qint32 message, QEvent *) override
    {
        m_log->append(m_name);
        seen = message;
        return m_result;
    }
    qint32 seen = 0;

private:
    QString m_name;
    QStringList *m_log;
    qint32 m_result;
};

// log is declared first because the widget and the handlers keep pointers to it. Destruction runs
// in reverse order, so the handlers go before the widget.
struct Bench
{
    QStringList log;
    RecordingWidget widget{&log};
    Handler a{QStringLiteral("A"), &log, 10};
    Handler b{QStringLiteral("B"), &log, 20};
    Handler c{QStringLiteral("C"), &log, 30};

    // A, B and C are attached in that order; the tests below show that the newest one, C, runs
    // first.
    void attachAll(qint32 msg = kMsg)
    {
        MSubclass::AttachMessage(&a, &widget, msg);
        MSubclass::AttachMessage(&b, &widget, msg);
        MSubclass::AttachMessage(&c, &widget, msg);
    }
    // Sends one message the way Qt delivers it; returns the dispatch's result.
    qint32 dispatch(qint32 msg = kMsg)
    {
        QEvent e{QEvent::Type(msg)};
        // This calls the dispatcher directly, not through Qt's event delivery.
        return MSubclass::SubclassWindowProc(&widget, msg, &e);
    }
};

} // namespace

TEST(Subclass, ResponseOfTheFirstAttachedHandlerDecidesWhenTheWidgetRuns)
{
    struct Case
    {
        EMsgResponse response;
        const char *order;
        qint32 result;
    };
    // A, the first attached, runs last. Consume keeps the widget out and returns A's 10.
    // PostProcess runs the widget after every handler and returns its 1. Preprocess runs the
    // widget just before A and returns A's 10.
    const Case cases[] = {
        {emrConsume, "C B A", 10},
        {emrPostProcess, "C B A old", 1},
        {emrPreprocess, "C B old A", 10},
    };
    for (const Case &c : cases) {
        Bench s;
        s.attachAll();
        s.a.setMsgResponse(c.response);
        // The newer handlers have no say.
        s.b.setMsgResponse(emrPreprocess);
        s.c.setMsgResponse(emrPostProcess);
        EXPECT_EQ(s.dispatch(), c.result) << c.order;
        EXPECT_EQ(s.log.join(QLatin1Char(' ')), QLatin1String(c.order));
        // The message just handled is still reported after the dispatch returns.
        EXPECT_EQ(MSubclass::CurrentMessage(), kMsg);
    }
}

TEST(Subclass, QtDeliveryRunsTheHandlersAndTheWidgetOnce)
{
    Bench s;
    // A filter the widget had before it was hooked still sees the event
    // when the widget's own handling follows the handlers.
    struct EarlierFilter : QObject
    {
        QStringList *log;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Type(kMsg))
                log->append(QStringLiteral("filter"));
            return false;
        }
    } earlier;
    earlier.log = &s.log;
    // The filter is installed before the widget is hooked, which is the case this test covers.
    s.widget.installEventFilter(&earlier);
    s.attachAll();
    s.a.setMsgResponse(emrPostProcess);
    QEvent e{QEvent::Type(kMsg)};
    QCoreApplication::sendEvent(&s.widget, &e);
    // The handlers run newest first, then the earlier filter, then the widget's own handling.
    EXPECT_EQ(s.log.join(QLatin1Char(' ')), QStringLiteral("C B A filter old"));

    // Consumed, neither the earlier filter nor the widget see it.
    s.log.clear();
    s.a.setMsgResponse(emrConsume);
    QCoreApplication::sendEvent(&s.widget, &e);
    EXPECT_EQ(s.log.join(QLatin1Char(' ')), QStringLiteral("C B A"));

    // A message nobody handles reaches the widget untouched.
    s.log.clear();
    QEvent other{QEvent::Type(kOtherMsg)};
    QCoreApplication::sendEvent(&s.widget, &other);
    // With no handler on kOtherMsg, only the widget's own handling is logged.
    EXPECT_EQ(s.log, QStringList{QStringLiteral("old")});
}

TEST(Subclass, AttachRefusesANullWidgetAndASecondHandler)
{
    Bench s;
    try {
        MSubclass::AttachMessage(&s.a, nullptr, kMsg);
        FAIL() << "a null widget was accepted";
    } catch (const SubclassError &e) {
        EXPECT_EQ(quint32(e.number()), 0x8004331Bu);
        EXPECT_EQ(e.description(), QStringLiteral("Invalid window"));
        // Besides its number, the error carries a description and a source that ends in
        // ".WindowProc".
        EXPECT_TRUE(e.source().endsWith(QLatin1String(".WindowProc")));
    }

    MSubclass::AttachMessage(&s.a, &s.widget, kMsg);
    try {
        // The same handler attached again to the same widget and message is refused.
        MSubclass::AttachMessage(&s.a, &s.widget, kMsg);
        FAIL() << "the same handler was attached twice";
    } catch (const SubclassError &e) {
        EXPECT_EQ(quint32(e.number()), 0x8004331Au);
        EXPECT_EQ(e.description(), QStringLiteral("Message already handled by another class"));
    }
    // The failed attach changed nothing; a second message is fine.
    EXPECT_EQ(MSubclass::MessageCount(&s.widget, kMsg), 1);
    EXPECT_EQ(MSubclass::WindowMessageCount(&s.widget), 1);
    // The same handler on a different message is accepted; WindowMessageCount counts messages per
    // widget.
    MSubclass::AttachMessage(&s.a, &s.widget, kOtherMsg);
    EXPECT_EQ(MSubclass::WindowMessageCount(&s.widget), 2);
}

TEST(Subclass, DetachingTheMiddleHandlerKeepsTheOrder)
{
    Bench s;
    s.attachAll();
    MSubclass::DetachMessage(&s.b, &s.widget, kMsg);
    EXPECT_EQ(MSubclass::MessageCount(&s.widget, kMsg), 2);
    // MessageClass counts from 1 in order of attachment, and the gap left by B closes up.
    EXPECT_EQ(MSubclass::MessageClass(&s.widget, kMsg, 1), &s.a);
    EXPECT_EQ(MSubclass::MessageClass(&s.widget, kMsg, 2), &s.c);
    s.dispatch();
    // With responses left at their default, the widget's own handling does not appear in the log.
    EXPECT_EQ(s.log.join(QLatin1Char(' ')), QStringLiteral("C A"));

    // Detaching what is not attached is ignored.
    MSubclass::DetachMessage(&s.b, &s.widget, kMsg);
    // Unlike AttachMessage, detaching from a null widget throws nothing.
    MSubclass::DetachMessage(&s.b, nullptr, kMsg);
    EXPECT_EQ(MSubclass::WindowMessageCount(&s.widget), 2);
}

TEST(Subclass, DetachingTheLastAttachmentUnhooksTheWidget)
{
    Bench s;
    const int before = MSubclass::hookedWindowCount();
    s.attachAll();
    // Three handlers on one widget count as one hooked window.
    EXPECT_EQ(MSubclass::hookedWindowCount(), before + 1);
    for (Handler *h : {&s.a, &s.b, &s.c})
        MSubclass::DetachMessage(h, &s.widget, kMsg);
    EXPECT_EQ(MSubclass::WindowMessageCount(&s.widget), 0);
    EXPECT_EQ(MSubclass::hookedWindowCount(), before);
    QEvent e{QEvent::Type(kMsg)};
    QCoreApplication::sendEvent(&s.widget, &e);
    EXPECT_EQ(s.log, QStringList{QStringLiteral("old")});
    EXPECT_EQ(MSubclass::CallOldWindowProc(&s.widget, kMsg, &e), 0) << "not hooked: nothing is called";
}

TEST(Subclass, DestroyedHandlerIsDetached)
{
    Bench s;
    // The extra handler is attached to two messages, and destroying it must remove both
    // attachments.
    auto extra = std::make_unique<Handler>(QStringLiteral("X"), &s.log, 99);
    MSubclass::AttachMessage(&s.a, &s.widget, kMsg);
    MSubclass::AttachMessage(extra.get(), &s.widget, kMsg);
    MSubclass::AttachMessage(extra.get(), &s.widget, kOtherMsg);
    extra.reset();
    EXPECT_EQ(MSubclass::MessageCount(&s.widget, kMsg), 1);
    EXPECT_EQ(MSubclass::MessageCount(&s.widget, kOtherMsg), 0);
    EXPECT_EQ(MSubclass::WindowMessageCount(&s.widget), 1);
    s.dispatch();
    // Only A runs; the destroyed handler is no longer reached.
    EXPECT_EQ(s.log, QStringList{QStringLiteral("A")});
}

TEST(Subclass, DestroyedWidgetLeavesNothingBehind)
{
    QStringList log;
    // The handler is declared before the widget and so outlives it.
    Handler a(QStringLiteral("A"), &log, 1);
    const int before = MSubclass::hookedWindowCount();
    auto widget = std::make_unique<RecordingWidget>(&log);
    MSubclass::AttachMessage(&a, widget.get(), kMsg);
    EXPECT_EQ(MSubclass::hookedWindowCount(), before + 1);
    widget.reset();
    // Destroying a hooked widget unhooks it without any detach call.
    EXPECT_EQ(MSubclass::hookedWindowCount(), before);
    // A new widget at the same address starts clean, and the handler can go.
    auto again = std::make_unique<RecordingWidget>(&log);
    EXPECT_EQ(MSubclass::MessageCount(again.get(), kMsg), 0);
}

TEST(Subclass, HandlerDestroyedDuringDispatchIsSkipped)
{
    QStringList log;
    RecordingWidget widget(&log);
    // A posts processing, so the result is the widget's 1, and the widget runs after every
    // remaining handler.
    Handler first(QStringLiteral("A"), &log, 1);
    first.setMsgResponse(emrPostProcess);
    auto *victim = new Handler(QStringLiteral("B"), &log, 2);
    // The newest handler deletes the one attached before it.
    class Killer : public ISubclass
    {
    public:
        Handler **target;
        QStringList *log;
        qint32 WindowProc(QWidget *, qint32, QEvent *) override
        {
            log->append(QStringLiteral("K"));
            // The handler deleted here is still in the order for this dispatch and is skipped, so
            // the log reads "K A old" with no B.
            delete *target;
            *target = nullptr;
            return 3;
        }
    } killer;
    killer.target = &victim;
    killer.log = &log;
    MSubclass::AttachMessage(&first, &widget, kMsg);
    MSubclass::AttachMessage(victim, &widget, kMsg);
    MSubclass::AttachMessage(&killer, &widget, kMsg);
    QEvent e{QEvent::Type(kMsg)};
    EXPECT_EQ(MSubclass::SubclassWindowProc(&widget, kMsg, &e), 1);
    EXPECT_EQ(log.join(QLatin1Char(' ')), QStringLiteral("K A old"));
    // A and the killer stay attached; the deleted handler is gone.
    EXPECT_EQ(MSubclass::MessageCount(&widget, kMsg), 2);
}

TEST(Subclass, FrontForwardsToTheService)
{
    Bench s;
    // The front's calls reach the same service as the MSubclass calls: its attach shows in
    // MSubclass, and its detach empties the widget's list.
    GSubclass front;
    front.AttachMessage(&s.a, &s.widget, kMsg);
    EXPECT_EQ(MSubclass::MessageClass(&s.widget, kMsg, 1), &s.a);
    s.dispatch();
    EXPECT_EQ(front.CurrentMessage(), kMsg);
    QEvent e{QEvent::Type(kMsg)};
    // The hooked widget's own handling answers the message with true, which comes back as 1.
    EXPECT_EQ(front.CallOldWindowProc(&s.widget, kMsg, &e), 1);
    front.DetachMessage(&s.a, &s.widget, kMsg);
    EXPECT_EQ(MSubclass::WindowMessageCount(&s.widget), 0);
}
