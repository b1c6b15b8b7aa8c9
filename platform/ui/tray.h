// The tray icon's backend.

#pragma once

#include <QIcon>
#include <QObject>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class QMenu;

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

    // The icon shown beside a balloon message.
    enum BalloonIcon {
        NoIcon,
        Information,
        Warning,
        Critical
    };
    Q_ENUM(BalloonIcon)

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
    // The screen area free of panels, for placing popups in its corner: of
    // the screen that holds the icon, else of the one under the pointer.
    virtual QRect availableGeometry() const = 0;
    // The menu the tray opens on the icon (not owned; nullptr for none).
    // Trays that show menus themselves never report a right click, so a
    // program hands its menu over here and fills it on aboutToShow.
    virtual void setContextMenu(QMenu *menu) = 0;
    // A balloon message beside the icon; `milliseconds` is a hint. Once
    // shown it cannot be withdrawn: it goes when the desktop takes it away.
    virtual void showMessage(const QString &title, const QString &text, BalloonIcon icon, int milliseconds) = 0;

signals:
    void activated(sw::platform::TrayBackend::Activation how);
    // The user clicked the balloon message.
    void messageClicked();

protected:
    TrayBackend() = default;
};

} // namespace sw::platform
