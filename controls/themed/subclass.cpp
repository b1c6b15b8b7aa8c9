// Subclass: chosen events of foreign widgets routed to handler objects.

#include "tessellink/subclass.h"

#include "tessellink/classfactory.h"

#include <QEvent>
#include <QHash>
#include <QList>
#include <QPointer>

namespace tessellink {

SubclassError::SubclassError(int number, const QString &description, const QString &source)
    : Error(number, description)
    , m_source(source)
{
}

namespace {

qint32 g_currentMessage = 0;

qint32 dispatch(QWidget *window, qint32 message, QEvent *event, bool *passOn);

// The hook of one widget: its event filter and the handlers of each message,
// the first attached at index 0.
class Hook : public QObject
{
public:
    explicit Hook(QWidget *window)
        : m_window(window)
    {
        connect(window, &QObject::destroyed, this, &Hook::windowDestroyed);
        window->installEventFilter(this);
    }

    QWidget *window() const { return m_window; }

    // The handlers of `message`, the first attached first.
    QList<ISubclass *> handlersOf(qint32 message) const { return m_handlers.value(message); }
    // The messages that have handlers.
    QList<qint32> messages() const { return m_handlers.keys(); }
    // Attachments of all messages; the hook lives while this is above 0.
    int attachments() const { return m_attachments; }

    void attach(ISubclass *handler, qint32 message);
    // Removes `handler` from one message's list; true when it was there.
    // The last detach removes the hook (this object may be gone after it).
    bool detach(ISubclass *handler, qint32 message);

    // Around a dispatch: a hook removed meanwhile lives until the outermost
    // dispatch ends (this object may be gone after endDispatch()).
    void beginDispatch() { ++m_dispatching; }
    void endDispatch();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void remove();
    void windowDestroyed();

    QWidget *m_window;
    QHash<qint32, QList<ISubclass *>> m_handlers;
    int m_attachments = 0;
    int m_dispatching = 0;
    bool m_orphaned = false; // removed while a dispatch was running
};

QHash<const QWidget *, Hook *> &hooks()
{
    static QHash<const QWidget *, Hook *> table;
    return table;
}

Hook *hookOf(const QWidget *window)
{
    return window ? hooks().value(window, nullptr) : nullptr;
}

void Hook::attach(ISubclass *handler, qint32 message)
{
    m_handlers[message].append(handler);
    ++m_attachments;
}

bool Hook::detach(ISubclass *handler, qint32 message)
{
    auto it = m_handlers.find(message);
    if (it == m_handlers.end())
        return false;
    const qsizetype position = it->indexOf(handler);
    if (position < 0)
        return false;
    it->removeAt(position);
    if (it->isEmpty())
        m_handlers.erase(it);
    if (--m_attachments <= 0)
        remove();
    return true;
}

void Hook::endDispatch()
{
    if (--m_dispatching == 0 && m_orphaned)
        delete this;
}

void Hook::remove()
{
    hooks().remove(m_window);
    disconnect(m_window, nullptr, this, nullptr);
    m_window->removeEventFilter(this);
    m_handlers.clear();
    m_attachments = 0;
    if (m_dispatching > 0)
        m_orphaned = true; // deleted when the dispatch unwinds
    else
        delete this;
}

void Hook::windowDestroyed()
{
    hooks().remove(m_window);
    m_handlers.clear();
    m_attachments = 0;
    if (m_dispatching > 0)
        m_orphaned = true;
    else
        delete this;
}

bool Hook::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || m_orphaned)
        return false;
    const qint32 message = qint32(event->type());
    if (m_handlers.value(message).isEmpty())
        return false;
    bool passOn = false;
    dispatch(m_window, message, event, &passOn);
    // When the widget's own handling is to run after the handlers, Qt runs
    // it (and any filter installed before this one) as usual; otherwise it
    // ran inside the dispatch or is not to run at all.
    return !passOn;
}

qint32 callOld(QWidget *window, QEvent *event)
{
    // The widget's own event handling, past every event filter.
    return static_cast<QObject *>(window)->event(event) ? 1 : 0;
}

} // namespace

// ---- ISubclass ---------------------------------------------------------------

const ClassInfo &ISubclass::staticClassInfo()
{
    static const ClassInfo info{
        "ISubclass",
        QUuid(QStringLiteral("{ECF43DB9-5129-453C-A9E8-40D5EFFC99FA}")),
        QUuid(QStringLiteral("{5B45256E-C44F-4CAC-AAE0-31277D71FDBD}")),
        QUuid(),
        0,
        {
            {DISPID_MsgResponse, "MsgResponse"},
            {DISPID_WindowProc, "WindowProc", MemberKind::Method},
        },
        {},
        {},
    };
    return info;
}

ISubclass::ISubclass(QObject *parent)
    : QObject(parent)
    , ComObject(this)
{
}

ISubclass::~ISubclass()
{
    const QList<Hook *> all = hooks().values();
    for (Hook *hook : all) {
        if (!hooks().contains(hook->window()))
            continue; // removed by an earlier step of this loop
        const QList<qint32> messages = hook->messages();
        for (qint32 message : messages) {
            if (!hooks().contains(hook->window()))
                break;
            hook->detach(this, message);
        }
    }
}

qint32 ISubclass::WindowProc(QWidget *window, qint32 message, QEvent *event)
{
    Q_UNUSED(window);
    Q_UNUSED(message);
    Q_UNUSED(event);
    return 0;
}

// ---- the module ------------------------------------------------------------

namespace {

// The dispatch of one event to its handlers. With `passOn`, a post-process
// call of the widget's own handling is left to the caller: *passOn is set
// and the result is the last handler's.
qint32 dispatch(QWidget *window, qint32 message, QEvent *event, bool *passOn)
{
    Hook *hook = hookOf(window);
    if (!hook)
        return 0;
    // Handlers may attach, detach or destroy things while they run: work on
    // a snapshot and skip entries that went away meanwhile.
    const QList<ISubclass *> snapshot = hook->handlersOf(message);
    if (snapshot.isEmpty()) {
        if (passOn) {
            *passOn = true;
            return 0;
        }
        return callOld(window, event);
    }

    QList<QPointer<ISubclass>> guarded;
    for (ISubclass *h : snapshot)
        guarded.append(QPointer<ISubclass>(h));

    QPointer<QWidget> alive(window);
    hook->beginDispatch();
    bool called = false;
    qint32 result = 0;
    bool visited = false;
    try {
        for (qsizetype position = guarded.size() - 1; position >= 0; --position) {
            ISubclass *handler = guarded.at(position).data();
            if (!handler || !alive)
                continue;
            visited = true;
            g_currentMessage = message;
            if (position == 0 && handler->MsgResponse() == emrPreprocess && !called) {
                result = callOld(window, event);
                called = true;
                if (!alive || !guarded.at(0))
                    break;
            }
            result = handler->WindowProc(window, message, event);
        }
        if (visited && alive && !called) {
            ISubclass *first = guarded.at(0).data();
            if (first && first->MsgResponse() == emrPostProcess) {
                if (passOn)
                    *passOn = true;
                else
                    result = callOld(window, event);
            }
        }
    } catch (...) {
        // No error of a handler may cross Qt's event dispatch.
    }
    hook->endDispatch();
    return result;
}

} // namespace

namespace MSubclass {

void RaiseSubclassError(int number)
{
    if (number <= 1000)
        throw Error(number);
    QString description;
    switch (number) {
    case ErrCantSubclass:
        description = QStringLiteral("Can't subclass window");
        break;
    case ErrMessageHandled:
        description = QStringLiteral("Message already handled by another class");
        break;
    case ErrInvalidWindow:
        description = QStringLiteral("Invalid window");
        break;
    case ErrExternalWindow:
        description = QStringLiteral("Can't modify external window");
        break;
    default:
        break;
    }
    throw SubclassError(int(quint32(number) | 0x80040000u), description, QStringLiteral("Tessellink.WindowProc"));
}

void AttachMessage(ISubclass *handler, QWidget *window, qint32 message)
{
    if (!window)
        RaiseSubclassError(ErrInvalidWindow);
    if (!handler)
        RaiseSubclassError(ErrInvalidCall);
    Hook *hook = hookOf(window);
    if (hook && hook->handlersOf(message).contains(handler))
        RaiseSubclassError(ErrMessageHandled);
    if (!hook) {
        hook = new Hook(window);
        hooks().insert(window, hook);
    }
    hook->attach(handler, message);
}

void DetachMessage(ISubclass *handler, QWidget *window, qint32 message)
{
    if (Hook *hook = hookOf(window))
        hook->detach(handler, message);
}

qint32 CallOldWindowProc(QWidget *window, qint32 message, QEvent *event)
{
    Q_UNUSED(message);
    if (!hookOf(window) || !event)
        return 0;
    return callOld(window, event);
}

qint32 CurrentMessage()
{
    return g_currentMessage;
}

qint32 SubclassWindowProc(QWidget *window, qint32 message, QEvent *event)
{
    return dispatch(window, message, event, nullptr);
}

int WindowMessageCount(const QWidget *window)
{
    const Hook *hook = hookOf(window);
    return hook ? hook->attachments() : 0;
}

int MessageCount(const QWidget *window, qint32 message)
{
    const Hook *hook = hookOf(window);
    return hook ? int(hook->handlersOf(message).size()) : 0;
}

ISubclass *MessageClass(const QWidget *window, qint32 message, int index)
{
    const Hook *hook = hookOf(window);
    if (!hook)
        return nullptr;
    const QList<ISubclass *> list = hook->handlersOf(message);
    return (index >= 1 && index <= list.size()) ? list.at(index - 1) : nullptr;
}

int hookedWindowCount()
{
    return int(hooks().size());
}

} // namespace MSubclass

// ---- GSubclass ---------------------------------------------------------------

const ClassInfo &GSubclass::staticClassInfo()
{
    static const ClassInfo info{
        "GSubclass",
        QUuid(QStringLiteral("{8385CE5B-B499-4992-B43F-3232D0ED6AB9}")),
        QUuid(QStringLiteral("{4D7D6AEB-FBE3-4FFA-B1E6-DC48B12C7B7D}")),
        QUuid(),
        0,
        {
            {DISPID_AttachMessage, "AttachMessage", MemberKind::Method},
            {DISPID_DetachMessage, "DetachMessage", MemberKind::Method},
            {DISPID_CurrentMessage, "CurrentMessage"},
            {DISPID_CallOldWindowProc, "CallOldWindowProc", MemberKind::Method},
        },
        {},
        {},
    };
    return info;
}

GSubclass::GSubclass(QObject *parent)
    : QObject(parent)
    , ComObject(this)
{
}

void GSubclass::AttachMessage(ISubclass *handler, QWidget *window, qint32 message)
{
    MSubclass::AttachMessage(handler, window, message);
}

void GSubclass::DetachMessage(ISubclass *handler, QWidget *window, qint32 message)
{
    MSubclass::DetachMessage(handler, window, message);
}

qint32 GSubclass::CurrentMessage() const
{
    return MSubclass::CurrentMessage();
}

qint32 GSubclass::CallOldWindowProc(QWidget *window, qint32 message, QEvent *event)
{
    return MSubclass::CallOldWindowProc(window, message, event);
}

TESSELLINK_REGISTER_CLASS(ISubclass)
TESSELLINK_REGISTER_CLASS(GSubclass)

} // namespace tessellink
