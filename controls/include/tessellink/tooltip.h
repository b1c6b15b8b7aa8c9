// ToolTip: the tool tips of the controls of one form.

#pragma once

#include "tessellink/colors.h"
#include "tessellink/comobject.h"
#include "tessellink/tessellink.h"

#include <QList>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QWidget>

namespace tessellink {

// Tool tips for the controls of one form. Create() makes the tip window for
// a form; AddTool() registers controls of that form with a text; the other
// members adjust texts, title, icon, colours, delays and tracking. Every
// member called before Create() does nothing and returns 0, false or "".
//
// Tips are shown with QToolTip from an event filter on each tool; texts are
// plain text. Qt sets the look of tool tips application-wide only, so the
// colours are stored here and put into the tips' palette each time one of
// this object's tips is shown.
class TESSELLINK_EXPORT clsToolTip : public QObject, public ComObject
{
    Q_OBJECT
    Q_PROPERTY(quint32 ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(qint32 ToolCount READ ToolCount)
    Q_PROPERTY(QString Title READ Title WRITE setTitle)
    Q_PROPERTY(qint32 icon READ icon WRITE setIcon)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)

public:
    enum : DispId {
        DISPID_ForeColor = 0x68030000,
        DISPID_BackColor = 0x68030001,
        DISPID_ToolCount = 0x68030002,
        DISPID_Title = 0x68030003,
        DISPID_icon = 0x68030004,
        DISPID_Enabled = 0x68030005,
        DISPID_AddTool = 0x60030006,
        DISPID_Create = 0x60030007,
        DISPID_DeleteTool = 0x60030008,
        DISPID_GetDelayTime = 0x60030009,
        DISPID_SetTracking = 0x6003000B,
        DISPID_SetTrackPosition = 0x6003000C,
        DISPID_SetDelayTime = 0x6003000D,
        DISPID_HideTips = 0x6003000E,
        DISPID_HitTest = 0x6003000F,
        DISPID_GetToolTipWidth = 0x60030011,
        DISPID_GetToolTipHeight = 0x60030012,
        DISPID_SetTipText = 0x60030015,
    };

    enum ToolTipFlagConstants : qint32 {
        ttfAlwaysTip = 1,
        ttfNoAnimate = 16,
        ttfNoFade = 32,
        ttfBalloon = 64,
    };
    Q_ENUM(ToolTipFlagConstants)
    enum ToolFlagConstants : qint32 {
        tfCenterTip = 2,
        tfTrack = 32,
        tfAbsolute = 128,
    };
    Q_ENUM(ToolFlagConstants)
    enum DelayTimeConstants : qint32 {
        dtAutoPop = 2,
        dtInitial = 3,
        dtReshow = 1,
    };
    Q_ENUM(DelayTimeConstants)
    enum SetDelayTimeConstants : qint32 {
        sdtAutoPop = 2,
        sdtInitial = 3,
        sdtReshow = 1,
        sdtAutomatic = 0,
    };
    Q_ENUM(SetDelayTimeConstants)
    enum InfoTitleConstants : qint32 {
        enNoIcon = 0,
        enInfoIcon = 1,
        enWarningIcon = 2,
        enErrorIcon = 3,
    };
    Q_ENUM(InfoTitleConstants)

    explicit clsToolTip(QObject *parent = nullptr);
    ~clsToolTip() override;

    static const ClassInfo &staticClassInfo();
    const ClassInfo &classInfo() const override { return staticClassInfo(); }

    // Registers `control` (a control of the form) as a tool showing `text`
    // (none when empty). The stored flags are flags | 0x1, and | 0x10 unless
    // `flags` holds tfTrack. A control registered twice has two tools.
    Q_INVOKABLE void AddTool(QWidget *control, qint32 flags, const QString &text);
    // Makes the tip window for `form` (a null form raises Error 424, object
    // required); a second call drops every tool, title and icon.
    Q_INVOKABLE void Create(QWidget *form, qint32 flags);
    Q_INVOKABLE void DeleteTool(QWidget *control);
    bool Enabled() const;
    void setEnabled(bool value);
    Q_INVOKABLE qint32 GetDelayTime(qint32 timeMode) const;
    qint32 icon() const;
    void setIcon(qint32 value);
    Q_INVOKABLE void SetTracking(QWidget *control, bool tracking);
    Q_INVOKABLE void SetTrackPosition(QWidget *control, qint16 x, qint16 y);
    QString Title() const;
    void setTitle(const QString &value);
    Q_INVOKABLE void SetDelayTime(qint32 timeMode, qint32 time);
    Q_INVOKABLE void HideTips();
    // Whether (x, y), in the coordinates of `control`, lies on a tool registered
    // in the container `control`.
    Q_INVOKABLE bool HitTest(QWidget *control, qint32 x, qint32 y) const;
    // The size of the bubble of control's tip; 0 for a control that is no tool.
    Q_INVOKABLE qint32 GetToolTipWidth(QWidget *control) const;
    Q_INVOKABLE qint32 GetToolTipHeight(QWidget *control) const;
    qint32 ToolCount() const;
    OleColor BackColor() const;
    void setBackColor(OleColor value);
    Q_INVOKABLE void SetTipText(QWidget *control, const QString &newText);
    OleColor ForeColor() const;
    void setForeColor(OleColor value);

    // Whether the tip window exists.
    bool isCreated() const { return m_created; }
    // The window styles given to Create().
    qint32 windowFlags() const { return m_windowFlags; }
    // The stored flags and text of control's first tool (flags 0 and "" when it
    // has none), and whether its tracking is on.
    qint32 toolFlags(const QWidget *control) const;
    QString toolText(const QWidget *control) const;
    bool isTracking(const QWidget *control) const;
    // The text a tool's tip shows now (title line included), "" for none.
    QString tipText(const QWidget *control) const;
    // What QToolTip is given for a tip's plain text.
    static QString tipMarkup(const QString &text);
    // The palette the tips are shown with.
    QPalette tipPalette() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Tool
    {
        QPointer<QWidget> control;
        QPointer<QWidget> container;
        qint32 flags = 0;
        QString text;
        bool tracking = false;
    };

    void destroyWindow();
    void prune();
    Tool *FindTool(const QWidget *control);
    const Tool *FindTool(const QWidget *control) const;
    QSize bubbleSize(const Tool &tool) const;
    void showTip(const Tool &tool, const QPoint &globalPos);

    bool m_created = false;
    QPointer<QWidget> m_form;
    qint32 m_windowFlags = 0;
    bool m_tipEnabled = false;
    qint32 m_tipIcon = 0;
    QString m_tipTitle;
    RgbColor m_backColor = 0;
    RgbColor m_foreColor = 0;
    qint32 m_autoPop = 0;
    qint32 m_initial = 0;
    qint32 m_reshow = 0;
    QList<Tool> m_tools;
};

} // namespace tessellink
