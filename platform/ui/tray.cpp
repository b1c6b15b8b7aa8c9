#include "platform/ui/tray.h"

#include <QGuiApplication>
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
    {
        m_icon = new QSystemTrayIcon(this);
        connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            switch (reason) {
            case QSystemTrayIcon::Trigger: emit activated(Click); break;
            case QSystemTrayIcon::DoubleClick: emit activated(DoubleClick); break;
            case QSystemTrayIcon::Context: emit activated(Context); break;
            case QSystemTrayIcon::MiddleClick: emit activated(MiddleClick); break;
            default: break;
            }
        });
    }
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

bool TrayBackend::isAvailable() const
{
    return m_icon && QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayBackend::setIcon(const QIcon &icon)
{
    if (m_icon)
        m_icon->setIcon(icon);
}

void TrayBackend::setToolTip(const QString &text)
{
    if (m_icon)
        m_icon->setToolTip(text);
}

void TrayBackend::setVisible(bool visible)
{
    if (m_icon)
        m_icon->setVisible(visible);
}

bool TrayBackend::isVisible() const
{
    return m_icon && m_icon->isVisible();
}

QRect TrayBackend::availableGeometry() const
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    return {};
}

} // namespace sw::platform
