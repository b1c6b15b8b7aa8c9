// Subclass: chosen events of a host form's widgets routed to handler objects.

#pragma once

// Routing chosen events of foreign widgets (the widgets of a host form) to
// handler objects.
//
// A message is a QEvent::Type. The first attachment to a widget installs one
// event filter on it, the widget's hook; every event of an attached type then
// goes to the attached handlers, newest first, and to the widget's own event
// handling (its "previous window procedure") as the first-attached handler's
// MsgResponse asks:
//   emrConsume      the widget's own handling never runs;
//   emrPostProcess  it runs after all handlers;
//   emrPreprocess   it runs after the newer handlers, before the first-attached one.
// Events of other types pass the hook untouched. Detaching the last handler
// removes the hook. A handler that is destroyed detaches itself, and a widget
// that is destroyed takes its records with it.

#include "tessellink/comobject.h"
#include "tessellink/error.h"
#include "tessellink/tessellink.h"

#include <QObject>
#include <QWidget>

class QEvent;

namespace tessellink {

enum EMsgResponse : qint32 {
    emrConsume = 0,
    emrPostProcess = 1,
    emrPreprocess = 2,
};

// Numbers of the service's own errors, raised as number | 0x80040000.
enum SubclassErrorNumber : int {
    ErrCantSubclass = 13081,
    ErrMessageHandled = 13082,
    ErrInvalidWindow = 13083,
    ErrExternalWindow = 13084,
};

// An error of the service; source() names where it was raised.
class TESSELLINK_EXPORT SubclassError : public Error
{
public:
    SubclassError(int number, const QString &description, const QString &source);
    QString source() const { return m_source; }

private:
    QString m_source;
};

// A handler of routed events. The base class does nothing: WindowProc
// returns 0 and MsgResponse is a plain stored value.
class TESSELLINK_EXPORT ISubclass : public QObject, public ComObject
{
    Q_OBJECT
    Q_PROPERTY(qint32 MsgResponse READ MsgResponse WRITE setMsgResponse)

public:
    enum : DispId {
        DISPID_MsgResponse = 0x40030000,
        DISPID_WindowProc = 0x60030000,
    };

    explicit ISubclass(QObject *parent = nullptr);
    // Detaches this handler from every widget it is still attached to.
    ~ISubclass() override;

    static const ClassInfo &staticClassInfo();
    const ClassInfo &classInfo() const override { return staticClassInfo(); }

    virtual qint32 MsgResponse() const { return m_msgResponse; }
    virtual void setMsgResponse(qint32 response) { m_msgResponse = response; }

    // One routed event of `window`; `message` is the event's type. The result
    // becomes the result of the dispatch as described above.
    Q_INVOKABLE virtual qint32 WindowProc(QWidget *window, qint32 message, QEvent *event);

private:
    qint32 m_msgResponse = emrConsume;
};

namespace MSubclass {

// Adds `handler` as the newest handler of `message` on `window`. A null widget
// raises ErrInvalidWindow, a null handler ErrInvalidCall (5), a handler that
// is already attached to that message of that widget ErrMessageHandled; a
// failed attach changes nothing.
TESSELLINK_EXPORT void AttachMessage(ISubclass *handler, QWidget *window, qint32 message);
// Removes `handler` from `message` of `window`; ignores a null widget and a
// handler that is not attached. Never raises.
TESSELLINK_EXPORT void DetachMessage(ISubclass *handler, QWidget *window, qint32 message);
// The widget's own handling of `event` (1 when it took the event, else 0);
// 0 without doing anything when the widget is not hooked.
TESSELLINK_EXPORT qint32 CallOldWindowProc(QWidget *window, qint32 message, QEvent *event);
// The type of the event last handed to a handler (process-wide, never reset).
TESSELLINK_EXPORT qint32 CurrentMessage();
// The dispatch that the hook runs for an event with attached handlers.
TESSELLINK_EXPORT qint32 SubclassWindowProc(QWidget *window, qint32 message, QEvent *event);

// The bookkeeping: attachments on the widget (it is hooked exactly while
// this is above 0), handlers of one message, and the handler at a 1-based
// position (nullptr outside 1..MessageCount).
TESSELLINK_EXPORT int WindowMessageCount(const QWidget *window);
TESSELLINK_EXPORT int MessageCount(const QWidget *window, qint32 message);
TESSELLINK_EXPORT ISubclass *MessageClass(const QWidget *window, qint32 message, int index);
// The number of widgets hooked now.
TESSELLINK_EXPORT int hookedWindowCount();

// Raises the service's error `number` (see SubclassErrorNumber); a number
// of 1000 or less is raised unchanged as tessellink::Error.
[[noreturn]] TESSELLINK_EXPORT void RaiseSubclassError(int number);

} // namespace MSubclass

// The public front of the service.
class TESSELLINK_EXPORT GSubclass : public QObject, public ComObject
{
    Q_OBJECT
    Q_PROPERTY(qint32 CurrentMessage READ CurrentMessage)

public:
    enum : DispId {
        DISPID_AttachMessage = 0x60030001,
        DISPID_DetachMessage = 0x60030002,
        DISPID_CurrentMessage = 0x68030000,
        DISPID_CallOldWindowProc = 0x60030003,
    };

    explicit GSubclass(QObject *parent = nullptr);

    static const ClassInfo &staticClassInfo();
    const ClassInfo &classInfo() const override { return staticClassInfo(); }

    Q_INVOKABLE void AttachMessage(tessellink::ISubclass *handler, QWidget *window, qint32 message);
    Q_INVOKABLE void DetachMessage(tessellink::ISubclass *handler, QWidget *window, qint32 message);
    qint32 CurrentMessage() const;
    Q_INVOKABLE qint32 CallOldWindowProc(QWidget *window, qint32 message, QEvent *event);
};

} // namespace tessellink
