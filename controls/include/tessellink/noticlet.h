// Noticlet: the tray icon in the desktop's notification area, with its popup
// message.

#pragma once

#include "tessellink/control.h"
#include "tessellink/controltimer.h"
#include "tessellink/gdipainter.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>

#include <array>
#include <memory>

class QMenu;

namespace sw::platform {
class TrayBackend;
}

namespace tessellink {

class NoticletPopup;
class NoticletCloseButton;
class NoticletHoverLabel;

// The tray icon with its popup message. The control itself never shows on
// its host (it keeps a fixed 33 x 32 pixels and stays hidden); it puts one
// icon into the desktop's notification area, keeps its picture and tool
// tip, cycles it through a list of pictures, shows balloon messages and
// turns the tray's clicks into events. It also owns the popup message: a
// frameless topmost window beside the panel with a title, a text, an
// optional image and a close button, that fades in, stays, and fades out.
//
// Without a notification area IsDisplayed stays false and the icon members
// do nothing; the popup works all the same.
//
// The host's context menu for the icon is handed over with
// setContextMenu(): trays that show menus themselves report no right click,
// so the host fills the menu on its aboutToShow instead of opening it on
// Click(1). The tray reports no pointer moves: MouseMove is never raised.
class TESSELLINK_EXPORT Noticlet : public Control
{
    Q_OBJECT
    Q_PROPERTY(QObject *ToolTips READ ToolTips WRITE setToolTips)
    Q_PROPERTY(qint32 MessagePosition READ MessagePosition WRITE setMessagePosition)
    Q_PROPERTY(qint16 BalloonTimeOut READ BalloonTimeOut WRITE setBalloonTimeOut)
    Q_PROPERTY(bool MessageTextHover READ MessageTextHover WRITE setMessageTextHover)
    Q_PROPERTY(bool AnimateState READ AnimateState)
    Q_PROPERTY(qint32 MessageAutoHideDelay READ MessageAutoHideDelay WRITE setMessageAutoHideDelay)
    Q_PROPERTY(qint16 AnimationDelay READ AnimationDelay WRITE setAnimationDelay)
    Q_PROPERTY(quint8 MessageTransparency READ MessageTransparency WRITE setMessageTransparency)
    Q_PROPERTY(bool IsDisplayed READ IsDisplayed)
    Q_PROPERTY(bool BalloonState READ BalloonState)
    Q_PROPERTY(bool MessageCloseButton READ MessageCloseButton WRITE setMessageCloseButton)
    Q_PROPERTY(qint16 MessagePositionX READ MessagePositionX WRITE setMessagePositionX)
    Q_PROPERTY(qint16 MessagePositionY READ MessagePositionY WRITE setMessagePositionY)
    Q_PROPERTY(qint32 MessageStyle READ MessageStyle WRITE setMessageStyle)
    Q_PROPERTY(qint32 MessageFadeSpeed READ MessageFadeSpeed WRITE setMessageFadeSpeed)

public:
    enum : DispId {
        DISPID_MessageFadeSpeed = 0x68030000,
        DISPID_MessageStyle = 0x68030001,
        DISPID_MessagePositionY = 0x68030002,
        DISPID_MessagePositionX = 0x68030003,
        DISPID_MessageCloseButton = 0x68030004,
        DISPID_BalloonState = 0x68030005,
        DISPID_IsDisplayed = 0x68030006,
        DISPID_MessageTransparency = 0x68030007,
        DISPID_AnimationDelay = 0x68030008,
        DISPID_MessageAutoHideDelay = 0x68030009,
        DISPID_AnimateState = 0x6803000A,
        DISPID_MessageTextHover = 0x6803000B,
        DISPID_BalloonTimeOut = 0x6803000C,
        DISPID_MessagePosition = 0x6803000D,
        DISPID_ToolTips = 0x40030018,
        DISPID_CloseMessage = 0x60030020,
        DISPID_hWnd = 0x60030022,
        DISPID_Animate = 0x60030024,
        DISPID_Show = 0x60030026,
        DISPID_ChangeIcon = 0x60030027,
        DISPID_changeToolTip = 0x60030028,
        DISPID_StopAnimation = 0x60030029,
        DISPID_ShowBalloon = 0x6003002A,
        DISPID_HideBalloon = 0x6003002B,
        DISPID_HideIcon = 0x6003002C,
        DISPID_ShowMessage = 0x6003002F,
        DISPID_ShowInfo = 0x60030037,
    };

    // Dispatch ids of the events.
    enum : DispId {
        DISPID_MessageTextClick = 1,
        DISPID_MessageCloseButtonClick = 2,
        DISPID_MessageBoxClick = 3,
        DISPID_MessageBoxHide = 4,
        DISPID_BalloonHide = 5,
        DISPID_BalloonClick = 6,
        DISPID_BalloonShow = 7,
        DISPID_Click = 8,
        DISPID_MouseMove = 9,
        DISPID_DblClick = 10,
        DISPID_AnimationStarted = 11,
        DISPID_AnimationStopped = 12,
    };

    enum ntBallonIconEnum : qint32 {
        None = 0,
        Info = 1,
        Warning = 2,
        Error = 3,
    };
    Q_ENUM(ntBallonIconEnum)

    enum enMessagePosition : qint32 {
        Manual = 0,
        CenterScreen = 1,
        TopLeft = 2,
        TopRight = 3,
        BottomLeft = 4,
        BottomRight = 5,
    };
    Q_ENUM(enMessagePosition)

    enum enMsgImage : qint32 {
        enNone = 0,
        enBell = 1,
        enCritical = 2,
        enInformation = 3,
        enExclamation = 4,
        enHelp = 5,
        enEnvelope = 6,
    };
    Q_ENUM(enMsgImage)

    enum enMessageStyle : qint32 {
        enOffice2003Blue = 0,
        enOffice2003Olive = 1,
        enOffice2003Silver = 2,
        enOffice2007Luna = 3,
    };
    Q_ENUM(enMessageStyle)

    enum enTextType : qint32 {
        enTitleText = 0,
        enMessageText = 1,
    };
    Q_ENUM(enTextType)

    // The longest tool tip the tray takes; longer texts are cut.
    static constexpr int kMaxToolTip = 127;

    explicit Noticlet(QWidget *parent = nullptr);
    ~Noticlet() override;

    static const ClassInfo &staticClassInfo();
    const ClassInfo &classInfo() const override { return staticClassInfo(); }

    // ---- properties ----
    // Kept and returned; the control never uses it.
    QObject *ToolTips() const { return m_toolTips; }
    void setToolTips(QObject *toolTips) { m_toolTips = toolTips; }
    qint32 MessagePosition() const { return m_messagePosition; }
    void setMessagePosition(qint32 position) { m_messagePosition = position; }
    // Milliseconds after which a balloon is taken down; 0 never. Values
    // outside 0..65535 raise Error 380 (after the value was kept).
    qint16 BalloonTimeOut() const { return m_balloonTimeOut; }
    void setBalloonTimeOut(qint16 milliseconds);
    bool MessageTextHover() const { return m_messageTextHover; }
    void setMessageTextHover(bool value) { m_messageTextHover = value; }
    bool AnimateState() const { return m_animateState; }
    // Milliseconds the popup stays before it fades out; 0 keeps it up.
    qint32 MessageAutoHideDelay() const { return m_timer4->interval(); }
    void setMessageAutoHideDelay(qint32 milliseconds);
    qint16 AnimationDelay() const { return qint16(m_timer2->interval()); }
    void setAnimationDelay(qint16 milliseconds);
    // The opacity the popup fades in to, 0..255.
    quint8 MessageTransparency() const { return m_messageTransparency; }
    void setMessageTransparency(quint8 value) { m_messageTransparency = value; }
    bool IsDisplayed() const { return m_isDisplayed; }
    bool BalloonState() const { return m_balloonShown; }
    bool MessageCloseButton() const { return m_messageCloseButton; }
    void setMessageCloseButton(bool value) { m_messageCloseButton = value; }
    // Popup position in twips for MessagePosition Manual.
    qint16 MessagePositionX() const { return m_messagePositionX; }
    void setMessagePositionX(qint16 twips) { m_messagePositionX = twips; }
    qint16 MessagePositionY() const { return m_messagePositionY; }
    void setMessagePositionY(qint16 twips) { m_messagePositionY = twips; }
    // The popup's colours; an open popup keeps its look until shown again.
    qint32 MessageStyle() const { return m_messageStyle; }
    void setMessageStyle(qint32 style);
    // Milliseconds per fade step; 0 shows and hides the popup without fading.
    qint32 MessageFadeSpeed() const { return m_timer3->interval(); }
    void setMessageFadeSpeed(qint32 milliseconds);

    // ---- the icon ----
    Q_INVOKABLE qint32 hWnd() const { return m_hWnd; }
    // Puts the icon with its tool tip into the notification area; a second
    // call changes picture and tip of the one icon.
    Q_INVOKABLE void Show(const QIcon &picture, const QString &toolTipText);
    // Takes the icon out of the notification area.
    Q_INVOKABLE void HideIcon();
    // Ignored while an animation runs or the icon is not shown.
    Q_INVOKABLE void ChangeIcon(const QIcon &newPicture);
    Q_INVOKABLE void changeToolTip(const QString &text);
    // Shows the pictures of the list in turn, one per AnimationDelay, from
    // the one after firstPicture (counted from 1). Raises AnimationStarted
    // first in every case; without a shown icon it only keeps the list.
    Q_INVOKABLE void Animate(const QList<QIcon> &images, qint16 firstPicture);
    // Ends an animation and shows picture; raises AnimationStopped always.
    Q_INVOKABLE void StopAnimation(const QIcon &picture);
    // A balloon message beside the shown icon (nothing without one).
    Q_INVOKABLE void ShowBalloon(const QString &title, const QString &message, qint32 icon);
    // Takes the balloon down (the desktop may still show it for a while:
    // a shown message cannot be withdrawn).
    Q_INVOKABLE void HideBalloon();
    // The menu the tray opens on the icon (not owned); fill it on its
    // aboutToShow.
    void setContextMenu(QMenu *menu);

    // ---- the popup ----
    // Shows the popup with a bold title, the text (plain text, lines split
    // at CR LF) and the picture numbered `image` (enMsgImage). The text gets
    // a line feed at its end when it has none, and that longer text is
    // handed back.
    void ShowMessage(const QString &title, QString &text, qint32 image);
    Q_INVOKABLE void ShowMessage(const QString &title, const QString &text, qint32 image);
    // Fades a shown popup out for good; nothing while it is hidden.
    Q_INVOKABLE void CloseMessage();

    Q_INVOKABLE void ShowInfo();

    void initProperties() override;
    void readProperties(const PropertyBag &bag) override;
    void writeProperties(PropertyBag &bag) const override;

    // ---- inner parts, for hosts that look closer and for tests ----
    // Balloon time-out, animation, fade step, auto-hide, pointer-leave poll,
    // hide after a finished fade-out.
    ControlTimer *Timer1() const { return m_timer1; }
    ControlTimer *Timer2() const { return m_timer2; }
    ControlTimer *Timer3() const { return m_timer3; }
    ControlTimer *Timer4() const { return m_timer4; }
    ControlTimer *Timer5() const { return m_timer5; }
    ControlTimer *Timer6() const { return m_timer6; }
    sw::platform::TrayBackend *tray() const { return m_tray.get(); }
    // The 1-based picture of the list on show.
    qint16 animationFrame() const { return m_animFrame; }
    // The popup window, its close button and its text overlay.
    QWidget *messageWindow() const;
    QWidget *closeButtonWindow() const;
    QWidget *hoverOverlay() const;
    // The opacity last given to the popup, 0..255.
    qint32 messageAlpha() const { return m_alpha; }
    bool messageClosing() const { return m_closing; }
    bool messageDragging() const { return m_dragging; }
    // The text under the pointer: -1 none, 0 title, 1 message.
    qint16 hoverText() const { return m_hoverText; }
    // The title (0) and the message (1) of the popup last shown.
    QString messageText(int which) const { return m_messageTexts.at(size_t(which)); }
    // Where the title (0) and the message (1) were painted, in popup pixels
    // (right and bottom included).
    QRect textRect(int which) const;
    // The nine colours of the popup.
    RgbColor messageColour(int index) const { return m_palette[size_t(index)]; }
    // The popup's picture and the close button's picture.
    const QImage &messagePicture() const { return m_picture; }
    const QImage &closeButtonPicture() const { return m_closePicture; }

signals:
    void MessageTextClick(qint32 &TextType);
    void MessageCloseButtonClick();
    void MessageBoxClick();
    void MessageBoxHide();
    void BalloonHide();
    void BalloonClick();
    void BalloonShow();
    // Raised when the button goes down: 0 left, 1 right.
    void Click(qint16 &Button);
    void MouseMove();
    void DblClick(qint16 &Button);
    void AnimationStarted();
    void AnimationStopped();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class NoticletPopup;
    friend class NoticletCloseButton;
    friend class NoticletHoverLabel;

    // The tray's notification, as the icon's callback would give it.
    void trayActivated(int how);
    void animationTick();
    void putIcon(const QIcon &icon);
    void setTimerInterval(ControlTimer *timer, qint32 milliseconds);

    // Popup life.
    void showMessage(const QString &title, const QString &text, qint32 image, QString *longer);
    QRect GetWorkArea() const;
    void fadeStep();
    void autoHide();
    void hideAfterFade();
    void leavePoll();
    void setOpacity(int alpha);
    void hidePopup();
    void popupMouseMove(const QPoint &pos, const QPoint &globalPos);
    void popupMousePress(const QPoint &pos);
    void popupMouseRelease(const QPoint &pos);
    void overlayClicked();
    void closeButtonPress();
    void closeButtonRelease(const QPoint &pos);
    void closeButtonMove(const QPoint &pos);
    // The close button's area on the popup, in popup pixels.
    QRect closeArea() const;
    bool pointerOverPopup() const;

    // Painter.
    void LoadPalette();
    void PaintMessage(const QString &title, const QString &text, qint32 image);
    QSize MeasureText(const QFont &font, const QString &text) const;
    int DrawTextLines(GdiPainter &dc, const QString &text, int x, int y);
    qint16 HitTestText(int x, int y) const;
    void DrawCloseButton(const QString &state);
    QFont popupFont(bool bold) const;

    std::unique_ptr<sw::platform::TrayBackend> m_tray;
    QPointer<QObject> m_toolTips;
    qint32 m_messagePosition = BottomRight;
    qint16 m_messagePositionX = 0;
    qint16 m_messagePositionY = 0;
    quint8 m_messageTransparency = 240;
    qint32 m_messageStyle = enOffice2003Blue;
    bool m_messageTextHover = true;
    bool m_messageCloseButton = true;
    qint16 m_balloonTimeOut = 0;
    bool m_animateState = false;
    bool m_isDisplayed = false;
    bool m_balloonShown = false;
    ntBallonIconEnum m_balloonIcon = None;

    QString m_tipText;
    QIcon m_iconPicture;
    QList<QIcon> m_animImages;
    qint16 m_animFrame = 0;

    ControlTimer *m_timer1;
    ControlTimer *m_timer2;
    ControlTimer *m_timer3;
    ControlTimer *m_timer4;
    ControlTimer *m_timer5;
    ControlTimer *m_timer6;

    NoticletPopup *m_popup;
    NoticletCloseButton *m_selector;
    NoticletHoverLabel *m_label;
    std::array<QString, 2> m_messageTexts;
    std::array<QRect, 2> m_textRects;
    bool m_drawingMessage = false;
    qint16 m_hoverText = -1;
    bool m_closing = false;
    bool m_closePressed = false;
    bool m_dragging = false;
    bool m_dragMoved = false;
    QPoint m_dragOffset;
    bool m_fadeIn = false;
    qint32 m_alpha = 0;
    std::array<RgbColor, 9> m_palette{};
    QImage m_picture;
    QImage m_closePicture;
    qint32 m_hWnd;
};

} // namespace tessellink
