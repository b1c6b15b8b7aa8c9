// The tray icon's backend.

#include "platform/ui/tray.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QSystemTrayIcon>

namespace sw::platform {

namespace {
TrayBackend::Factory &factorySlot()
{
    static TrayBackend::Factory factory;
    return factory;
}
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
    }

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
