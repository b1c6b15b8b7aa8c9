#pragma once

#include <QIcon>
#include <QObject>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class QSystemTrayIcon;

namespace sw::platform {

// The notification-area icon. The real one sits on QSystemTrayIcon; tests
// install a factory that makes fakes.
class TrayBackend : public QObject
{
    Q_OBJECT
public:
    enum Activation { Click, DoubleClick, Context, MiddleClick };
    Q_ENUM(Activation)

    using Factory = std::function<std::unique_ptr<TrayBackend>()>;

    // A new tray icon from the installed factory, else a real one.
    static std::unique_ptr<TrayBackend> create();
    static void setFactory(Factory factory); // empty restores the real one

    ~TrayBackend() override;

    // False when the desktop has no notification area: the program then
    // keeps its window reachable.
    virtual bool isAvailable() const;
    virtual void setIcon(const QIcon &icon);
    virtual void setToolTip(const QString &text);
    virtual void setVisible(bool visible);
    virtual bool isVisible() const;
    // The screen area free of panels, for placing popups in its corner.
    virtual QRect availableGeometry() const;

signals:
    void activated(sw::platform::TrayBackend::Activation how);

protected:
    TrayBackend() = default;

private:
    QSystemTrayIcon *m_icon = nullptr;
    friend class RealTrayBackend;
};

} // namespace sw::platform
