#pragma once

#include <QIcon>
#include <QObject>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

namespace sw::platform {

// The notification-area icon. The real one sits on QSystemTrayIcon; tests
// install a factory that makes fakes.
class TrayBackend : public QObject
{
    Q_OBJECT
public:
    enum Activation {
        Click,
        DoubleClick,
        Context,
        MiddleClick
    };
    Q_ENUM(Activation)

    using Factory = std::function<std::unique_ptr<TrayBackend>()>;

    // A new tray icon from the installed factory, else a real one.
    static std::unique_ptr<TrayBackend> create();
    static void setFactory(Factory factory); // empty restores the real one

    ~TrayBackend() override;

    // False when the desktop has no notification area: the program then
    // keeps its window reachable.
    virtual bool isAvailable() const = 0;
    virtual void setIcon(const QIcon &icon) = 0;
    virtual void setToolTip(const QString &text) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    // The screen area free of panels, for placing popups in its corner.
    virtual QRect availableGeometry() const = 0;

signals:
    void activated(sw::platform::TrayBackend::Activation how);

protected:
    TrayBackend() = default;
};

} // namespace sw::platform
