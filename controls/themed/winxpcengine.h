// WinXPCEngine: the theming engine of one widget.

#pragma once

// The theming engine of one widget: classifies the widget, hooks its events
// through the subclassing service and keeps its hover and press state; for
// combo boxes it paints the flat skin over the widget's own painting, for a
// tab strip with pages it fills the page area white.

#include "tessellink/subclass.h"

#include <QImage>
#include <QPointer>
#include <QRect>

class QComboBox;
class QKeyEvent;
class QTabWidget;

namespace tessellink {

class TESSELLINK_EXPORT cWinXPCEngine : public ISubclass
{
    Q_OBJECT
public:
    // The kinds a widget is classified as (Qt counterpart in brackets).
    enum Kind {
        KindNone = 0,
        KindCommandButton, // QPushButton
        KindCheckBox, // QCheckBox
        KindComboBox, // QComboBox
        KindFrame, // QGroupBox that is not flat
        KindListViewHeader, // the header of a QTreeView / QTableView
        KindOptionButton, // QRadioButton
        KindProgressBar, // QProgressBar
        KindSlider, // QSlider
        KindStatusBar, // QStatusBar
        KindListBox, // other QListView / QListWidget
        KindTabStrip, // QTabBar, or the bar of a QTabWidget
        KindTextBox, // QLineEdit, QTextEdit, QPlainTextEdit
        KindPictureBox, // a plain QFrame, the panel that holds pictures and controls
    };
    Q_ENUM(Kind)

    // Engine states.
    enum State {
        StateNormal = 0,
        StateHot = 1,
        StatePressed = 3,
        StateDisabled = 4,
        StateReleased = 5
    };

    explicit cWinXPCEngine(QObject *parent = nullptr);
    ~cWinXPCEngine() override;

    void setPicHDC(const QImage *skin) { m_skin = skin; }
    // Classifies `control` and hooks the widget that serves it.
    void Attach(QWidget *control);
    void UnloadEngine();
    void setActiveScaleMode(qint32 mode) { m_activeScaleMode = mode; }
    void setIdeSubClass(bool value) { m_ideSubClass = value; }
    qint32 SchemeColor() const { return m_schemeColor; }
    void setSchemeColor(qint32 value) { m_schemeColor = value; }

    qint32 MsgResponse() const override;
    void setMsgResponse(qint32) override {}
    qint32 WindowProc(QWidget *window, qint32 message, QEvent *event) override;

    Kind kind() const { return m_kind; }
    bool isAttached() const { return m_attached; }
    QWidget *control() const { return m_control; }
    // The widget whose events are hooked.
    QWidget *window() const { return m_window; }
    qint32 state() const { return m_state; }
    bool isMouseIn() const { return m_mouseIn; }
    bool isButtonDown() const { return m_buttonDown; }
    bool hasFocus() const { return m_focus; }
    // Id of the leave-watch timer on window(), 0 while it is stopped.
    int timerId() const { return m_timerId; }
    int hotHeaderItem() const { return m_hotHeaderItem; }
    QRect headerItemRect() const { return m_headerItemRect; }
    int hotTab() const { return m_hotTab; }
    int previousHotTab() const { return m_previousHotTab; }
    // The skin frame a combo box in `state` shows (disabled: 3).
    static int skinFrame(qint32 state);
    // The first pixel row below a tab strip's tab row, from the distance
    // between the strip's top and its client area's top measured in the
    // host form's scale mode (1 twips, 2 points, 3 pixels; any other mode
    // gives 0).
    static int tabBackgroundTop(double distance, qint32 scaleMode);

    // Paints the combo box skin of `state` onto `painter` for a client area
    // of width x height.
    static void DrawComboBox(QPainter &painter, int width, int height, qint32 state, bool editable, const QImage *skin,
                             bool focused = false);

private:
    void AttachWindow(QWidget *window);
    void DetachWindow();
    void SubscribeMessages(bool subscribe);
    void FlattenBorder(QWidget *window);
    void restoreBorder();
    void SetTimer();
    void KillTimer();
    void RefreshCombo();
    bool IsDroppedDown() const;
    bool IsOverSliderThumb() const;
    bool HitHeaderItem(const QPoint &point);
    bool HitTab(const QPoint &point);
    void PaintTabBackground();
    QTabWidget *tabStrip() const;
    qint32 comboMessage(qint32 message, QEvent *event);
    qint32 otherMessage(qint32 message, QEvent *event);
    void trackPointer(QEvent *event);
    void watchPointer();
    void leftButtonReleased();
    void keyPressedOrReleased(bool down, QKeyEvent *key);
    qint32 paintButton(QEvent *event);
    QList<QPair<QWidget *, qint32>> subscriptions() const;

    bool m_attached = false;
    Kind m_kind = KindNone;
    QPointer<QWidget> m_control;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_popup; // a combo box's list container
    qint32 m_activeScaleMode = 3;
    qint32 m_schemeColor = 0;
    bool m_ideSubClass = false;
    const QImage *m_skin = nullptr;
    qint32 m_state = StateNormal;
    qint32 m_previousState = StateNormal;
    bool m_focus = false;
    bool m_mouseIn = false;
    bool m_buttonDown = false;
    int m_timerId = 0;
    int m_hotHeaderItem = -1;
    QRect m_headerItemRect;
    int m_hotTab = -1;
    int m_previousHotTab = -1;
    // What attaching changed, to be given back at unload.
    bool m_hadMouseTracking = false;
    int m_oldFrameShape = -1;
    bool m_oldLineEditFrame = true;
    bool m_changedPalette = false;
    QPalette m_oldPalette;
};

} // namespace tessellink
