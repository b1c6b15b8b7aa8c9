// The tray icon's backend.

#include "platform/ui/tray.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QStyleHints>
#include <QSystemTrayIcon>

#if defined(SW_HAVE_XCB)
#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace sw::platform {

namespace {
TrayBackend::Factory &factorySlot()
{
    static TrayBackend::Factory factory;
    return factory;
}

// The toolkit's window of the icon in an embedding tray, when there is one.
QWidget *embeddedIconWindow()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->inherits("QSystemTrayIconSys") && top->isVisible())
            return top;
    }
    return nullptr;
}

// A window open that holds the whole program (a question): the toolkit then
// drops every click on the program's other windows, the embedded icon's too.
bool applicationModalWindowOpen()
{
    for (const QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->isModal() && top->windowModality() == Qt::ApplicationModal)
            return true;
    }
    return false;
}

#if defined(SW_HAVE_XCB)
// The clicks on the embedded icon that the toolkit drops while a question
// holds the program, read from the X connection: the double click (the
// second of two left presses within the double-click time) and the right
// click. The toolkit gets the pointer's presses as events of the input
// extension where the server has it, else as the core protocol's.
//
// The right click opens the menu on its release, and the filter keeps both
// the press and the release from the toolkit (which would drop them on the
// blocked icon anyway). The toolkit queues what it reads from the
// connection and hands it on only after the filter has seen it all: a press
// read together with the release that opened the menu would reach the open
// menu as a press outside it and close it at once. While a menu is open the
// icon's clicks go their usual way (a press closes the menu).
class BlockedIconClicks : public QAbstractNativeEventFilter
{
public:
    std::function<void()> doubleClicked;
    std::function<void()> contextClicked;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        xcb_window_t window = 0;
        uint32_t button = 0;
        xcb_timestamp_t time = 0;
        bool pressed = false;
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_BUTTON_PRESS || type == XCB_BUTTON_RELEASE) {
            const auto *press = static_cast<const xcb_button_press_event_t *>(message);
            window = press->event;
            button = press->detail;
            time = press->time;
            pressed = type == XCB_BUTTON_PRESS;
        } else if (type == XCB_GE_GENERIC) {
            // An input extension's device event: its type at byte 8, the
            // time at 12, the button at 16 and the window at 24 (the wire
            // format of XI 2).
            const auto *bytes = static_cast<const uchar *>(message);
            const auto *generic = static_cast<const xcb_ge_generic_event_t *>(message);
            constexpr uint16_t buttonPressType = 4;
            constexpr uint16_t buttonReleaseType = 5;
            if (generic->extension != inputExtension()
                || (generic->event_type != buttonPressType && generic->event_type != buttonReleaseType))
                return false;
            std::memcpy(&time, bytes + 12, sizeof time);
            std::memcpy(&button, bytes + 16, sizeof button);
            std::memcpy(&window, bytes + 24, sizeof window);
            pressed = generic->event_type == buttonPressType;
        } else {
            return false;
        }
        const QWidget *icon = embeddedIconWindow();
        if (!icon || window != xcb_window_t(icon->internalWinId()) || !applicationModalWindowOpen())
            return false;
        // The input extension reports one press to the program once for the
        // device that made it and once for the pointer that device drives,
        // with the same time, and not always read at once: the second goes
        // as the first went.
        Seen &seen = pressed ? m_lastPress : m_lastRelease;
        if (seen.button == button && seen.time == time)
            return seen.kept;
        seen = Seen{button, time, false};
        if (button == XCB_BUTTON_INDEX_1 && pressed) {
            if (m_firstLeft.isValid()
                && m_firstLeft.elapsed() <= QGuiApplication::styleHints()->mouseDoubleClickInterval()) {
                m_firstLeft.invalidate();
                doubleClicked();
            } else {
                m_firstLeft.start();
            }
        } else if (button == XCB_BUTTON_INDEX_3 && !QApplication::activePopupWidget()) {
            seen.kept = true;
            if (!pressed)
                contextClicked();
        }
        return seen.kept;
    }

private:
    // The major opcode of the input extension, asked once (0: none).
    static uint8_t inputExtension()
    {
        static const uint8_t opcode = [] {
            auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
            xcb_connection_t *c = x11 ? x11->connection() : nullptr;
            if (!c)
                return uint8_t(0);
            static const char name[] = "XInputExtension";
            xcb_query_extension_reply_t *reply =
                xcb_query_extension_reply(c, xcb_query_extension(c, sizeof name - 1, name), nullptr);
            const uint8_t found = reply && reply->present ? reply->major_opcode : 0;
            std::free(reply);
            return found;
        }();
        return opcode;
    }

    struct Seen
    {
        uint32_t button = 0;
        xcb_timestamp_t time = 0;
        // Kept from the toolkit.
        bool kept = false;
    };

    QElapsedTimer m_firstLeft;
    Seen m_lastPress;
    Seen m_lastRelease;
};
#endif
} // namespace

class RealTrayBackend : public TrayBackend
{
public:
    RealTrayBackend()
        : m_icon(new QSystemTrayIcon(this))
    {
        connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            switch (reason) {
            case QSystemTrayIcon::Trigger:
                // A tray that takes the icon over the session bus (it has no
                // window of ours, so no place on the screen) never reports a
                // double click: its click is the icon's main command.
                emit activated(m_icon->geometry().isValid() ? Click : DoubleClick);
                break;
            case QSystemTrayIcon::DoubleClick:
                emit activated(DoubleClick);
                break;
            case QSystemTrayIcon::Context:
                contextClick();
                break;
            case QSystemTrayIcon::MiddleClick:
                emit activated(MiddleClick);
                break;
            default:
                break;
            }
        });
        connect(m_icon, &QSystemTrayIcon::messageClicked, this, &TrayBackend::messageClicked);
        if (qApp)
            qApp->installEventFilter(this);
#if defined(SW_HAVE_XCB)
        m_blockedClicks.doubleClicked = [this] { emit activated(DoubleClick); };
        m_blockedClicks.contextClicked = [this] { contextClick(); };
        if (qApp)
            qApp->installNativeEventFilter(&m_blockedClicks);
#endif
    }
#if defined(SW_HAVE_XCB)
    ~RealTrayBackend() override
    {
        if (qApp)
            qApp->removeNativeEventFilter(&m_blockedClicks);
    }
#endif

    bool isAvailable() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
    void setIcon(const QIcon &icon) override { m_icon->setIcon(icon); }
    void setToolTip(const QString &text) override { m_icon->setToolTip(text); }
    void setVisible(bool visible) override { m_icon->setVisible(visible); }
    bool isVisible() const override { return m_icon->isVisible(); }
    QRect availableGeometry() const override
    {
        QScreen *screen = nullptr;
        const QRect icon = m_icon->geometry();
        if (icon.isValid())
            screen = QGuiApplication::screenAt(icon.center());
        if (!screen)
            screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        return screen ? screen->availableGeometry() : QRect();
    }
    void setContextMenu(QMenu *menu) override
    {
        m_menu = menu;
        m_icon->setContextMenu(menu);
    }
    void showMessage(const QString &title, const QString &text, BalloonIcon icon, int milliseconds) override
    {
        static const QSystemTrayIcon::MessageIcon icons[] = {QSystemTrayIcon::NoIcon, QSystemTrayIcon::Information,
                                                             QSystemTrayIcon::Warning, QSystemTrayIcon::Critical};
        m_icon->showMessage(title, text, icons[icon], milliseconds);
    }

protected:
    // The toolkit takes a second right press soon after the first (the menu
    // that opened has just been closed) for a double click, which its icon in
    // an embedding tray drops: that press opens the menu as the first did.
    // No report of this upstream is known; the filter can go once the
    // toolkit's embedded icon reports that press itself, which the second
    // right click of tests/scripts/tray_clicks.sh in trayer shows without it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick
            && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton
            && watched->inherits("QSystemTrayIconSys"))
            contextClick();
        return false;
    }

private:
    // A right click: the menu where the pointer is, unless the tray opened it
    // already (a tray that only reports the right click leaves it to the
    // program), then the program hears of the click (which may take the menu
    // away again).
    void contextClick()
    {
        if (m_menu && !m_menu->isVisible())
            m_menu->popup(QCursor::pos());
        emit activated(Context);
    }

    QSystemTrayIcon *m_icon;
    QPointer<QMenu> m_menu;
#if defined(SW_HAVE_XCB)
    BlockedIconClicks m_blockedClicks;
#endif
};

std::unique_ptr<TrayBackend> TrayBackend::create()
{
    if (factorySlot())
        return factorySlot()();
    return std::make_unique<RealTrayBackend>();
}

void TrayBackend::setFactory(Factory factory)
{
    factorySlot() = std::move(factory);
}

TrayBackend::~TrayBackend() = default;

} // namespace sw::platform
