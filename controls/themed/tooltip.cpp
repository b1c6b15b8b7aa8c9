// ToolTip: the tip window of a form and the tools registered with it.

#include "tessellink/tooltip.h"

#include "tessellink/classfactory.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

namespace tessellink {

namespace {
// Delays in milliseconds when nothing was set: the system's double-click
// time (500) for the initial delay, ten times that before a tip pops away
// and a fifth of it between two tips.
constexpr qint32 kDoubleClickTime = 500;
// AddTool sets kFlagIdIsWindow on every tool, and kFlagSubclass on tools without tfTrack.
// toolFlags reports the combined value.
constexpr qint32 kFlagIdIsWindow = 0x1;
constexpr qint32 kFlagSubclass = 0x10;
// Error number raised when a form or control is missing.
constexpr int kObjectRequired = 424;
} // namespace

QString clsToolTip::tipMarkup(const QString &text)
{
    // Plain text always: markup in a tip's text is shown as it stands, and
    // the tip breaks lines only where the text does.
    return QStringLiteral("<html><head/><body><p style='white-space:pre'>") + text.toHtmlEscaped()
           + QStringLiteral("</p></body></html>");
}

const ClassInfo &clsToolTip::staticClassInfo()
{
    // Built once, on the first call. The class declares no events and no saved property keys.
    static const ClassInfo info{
        "clsToolTip",
        QUuid(QStringLiteral("{1D95656C-CE70-477B-8001-764A6DC144E1}")),
        QUuid(QStringLiteral("{A3BA44D8-0C70-4F67-BC62-A97C8FF71A13}")),
        QUuid(),
        0,
        {
            {DISPID_AddTool, "AddTool", MemberKind::Method},
            {DISPID_Create, "Create", MemberKind::Method},
            {DISPID_DeleteTool, "DeleteTool", MemberKind::Method},
            {DISPID_Enabled, "Enabled"},
            {DISPID_GetDelayTime, "GetDelayTime", MemberKind::Method},
            {DISPID_icon, "icon"},
            {DISPID_SetTracking, "SetTracking", MemberKind::Method},
            {DISPID_SetTrackPosition, "SetTrackPosition", MemberKind::Method},
            {DISPID_Title, "Title"},
            {DISPID_SetDelayTime, "SetDelayTime", MemberKind::Method},
            {DISPID_HideTips, "HideTips", MemberKind::Method},
            {DISPID_HitTest, "HitTest", MemberKind::Method},
            {DISPID_GetToolTipWidth, "GetToolTipWidth", MemberKind::Method},
            {DISPID_GetToolTipHeight, "GetToolTipHeight", MemberKind::Method},
            {DISPID_ToolCount, "ToolCount"},
            {DISPID_BackColor, "BackColor"},
            {DISPID_SetTipText, "SetTipText", MemberKind::Method},
            {DISPID_ForeColor, "ForeColor"},
        },
        {},
        {},
    };
    return info;
}

clsToolTip::clsToolTip(QObject *parent)
    : QObject(parent)
    , ComObject(this)
{
}

clsToolTip::~clsToolTip()
{
    destroyWindow();
}

void clsToolTip::destroyWindow()
{
    // Before Create, or after a previous destroy, there is nothing to undo. The filter comes off
    // every tool whose control still exists.
    if (!m_created)
        return;
    for (const Tool &tool : std::as_const(m_tools)) {
        if (tool.control)
            tool.control->removeEventFilter(this);
    }
    m_tools.clear();
    m_created = false;
    m_form = nullptr;
}

void clsToolTip::prune()
{
    // Drops tools whose control pointer has gone null.
    m_tools.removeIf([](const Tool &tool) { return tool.control.isNull(); });
}

clsToolTip::Tool *clsToolTip::FindTool(const QWidget *control)
{
    // Before Create every lookup fails, so the methods built on it do nothing or return zero or
    // empty.
    if (!m_created || !control)
        return nullptr;
    for (Tool &tool : m_tools) {
        if (tool.control == control)
            return &tool;
    }
    return nullptr;
}

const clsToolTip::Tool *clsToolTip::FindTool(const QWidget *control) const
{
    return const_cast<clsToolTip *>(this)->FindTool(control);
}

void clsToolTip::Create(QWidget *form, qint32 flags)
{
    if (!form)
        throw Error(kObjectRequired, QStringLiteral("Object required"));
    // Creating again drops every registered tool and resets enabled, icon and title.
    destroyWindow();
    m_tipEnabled = true;
    m_tipIcon = 0;
    m_tipTitle.clear();
    m_created = true;
    m_form = form;
    m_windowFlags = flags;
    m_backColor = sysColor(ColorInfoBk);
    m_foreColor = sysColor(ColorInfoText);
    // Delays start from the automatic rule with the default base: 500 initial, 5000 auto-pop and
    // 100 reshow.
    SetDelayTime(sdtAutomatic, -1);
}

void clsToolTip::AddTool(QWidget *control, qint32 flags, const QString &text)
{
    if (!m_created)
        return;
    if (!control)
        throw Error(kObjectRequired, QStringLiteral("Object required"));
    Tool tool;
    tool.control = control;
    tool.container = control->parentWidget();
    tool.flags = flags | kFlagIdIsWindow;
    if (!(flags & tfTrack))
        tool.flags |= kFlagSubclass;
    tool.text = text;
    m_tools.append(tool);
    // eventFilter receives the control's tool tip events through this filter. Adding the same
    // control twice appends a second entry.
    control->installEventFilter(this);
    if (m_windowFlags & ttfAlwaysTip)
        control->setAttribute(Qt::WA_AlwaysShowToolTips);
}

void clsToolTip::DeleteTool(QWidget *control)
{
    // Only the first matching entry is removed. The filter stays on while another entry for the
    // same control remains.
    if (!FindTool(control))
        return;
    for (qsizetype i = 0; i < m_tools.size(); ++i) {
        if (m_tools.at(i).control == control) {
            m_tools.removeAt(i);
            break;
        }
    }
    if (!FindTool(control))
        control->removeEventFilter(this);
}

bool clsToolTip::Enabled() const
{
    return m_created && m_tipEnabled;
}

void clsToolTip::setEnabled(bool value)
{
    m_tipEnabled = value;
    // Disabling also hides a tip that is already showing.
    if (m_created && !value)
        QToolTip::hideText();
}

qint32 clsToolTip::GetDelayTime(qint32 timeMode) const
{
    if (!m_created)
        return 0;
    switch (timeMode) {
    case dtAutoPop:
        return m_autoPop;
    case dtInitial:
        return m_initial;
    case dtReshow:
        return m_reshow;
    default:
        return 0;
    }
}

void clsToolTip::SetDelayTime(qint32 timeMode, qint32 time)
{
    if (!m_created)
        return;
    switch (timeMode) {
    case sdtAutomatic: {
        // For example, SetDelayTime(sdtAutomatic, 400) gives 400 initial, 4000 auto-pop and 80
        // reshow. Any negative time uses the 500 base.
        const qint32 base = time < 0 ? kDoubleClickTime : time;
        m_initial = base;
        m_autoPop = 10 * base;
        m_reshow = base / 5;
        break;
    }
    case sdtAutoPop:
        // In each single mode, a negative time restores that mode's default.
        m_autoPop = time < 0 ? 10 * kDoubleClickTime : time;
        break;
    case sdtInitial:
        m_initial = time < 0 ? kDoubleClickTime : time;
        break;
    case sdtReshow:
        m_reshow = time < 0 ? kDoubleClickTime / 5 : time;
        break;
    default:
        break;
    }
}

qint32 clsToolTip::icon() const
{
    // Before Create, icon and Title read as 0 and empty, and their setters do nothing.
    return m_created ? m_tipIcon : 0;
}

void clsToolTip::setIcon(qint32 value)
{
    if (!m_created)
        return;
    m_tipIcon = value;
}

QString clsToolTip::Title() const
{
    return m_created ? m_tipTitle : QString();
}

void clsToolTip::setTitle(const QString &value)
{
    if (!m_created)
        return;
    m_tipTitle = value;
}

void clsToolTip::SetTracking(QWidget *control, bool tracking)
{
    Tool *tool = FindTool(control);
    if (!tool)
        return;
    tool->tracking = tracking;
    // Turning tracking off also hides the current tip.
    if (!tracking)
        QToolTip::hideText();
}

void clsToolTip::SetTrackPosition(QWidget *control, qint16 x, qint16 y)
{
    const Tool *tool = FindTool(control);
    if (!tool || !tool->tracking || !m_tipEnabled)
        return;
    // x and y go to showTip as a global screen position.
    showTip(*tool, QPoint(x, y));
}

void clsToolTip::HideTips()
{
    if (m_created)
        QToolTip::hideText();
}

bool clsToolTip::HitTest(QWidget *control, qint32 x, qint32 y) const
{
    if (!m_created || !control)
        return false;
    const QPoint point(x, y);
    for (const Tool &tool : m_tools) {
        // Matches tools by their parent widget. The point is in that container's coordinates and
        // is tested against each control's geometry.
        if (tool.control && tool.container == control && tool.control->geometry().contains(point))
            return true;
    }
    return false;
}

QSize clsToolTip::bubbleSize(const Tool &tool) const
{
    const QString text = tipText(tool.control);
    if (text.isEmpty())
        return QSize(0, 0);
    const QFontMetrics metrics(QToolTip::font());
    // Measured in a large box, so only the text's own line breaks wrap it. A frame width of 1 adds
    // a margin of 4 to both width and height.
    const QSize textSize = metrics.boundingRect(QRect(0, 0, 10000, 10000), Qt::TextExpandTabs, text).size();
    const int frame = QApplication::style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth);
    const int margin = 2 * (1 + frame);
    return textSize + QSize(margin, margin);
}

qint32 clsToolTip::GetToolTipWidth(QWidget *control) const
{
    const Tool *tool = FindTool(control);
    return tool ? qint16(bubbleSize(*tool).width()) : 0;
}

qint32 clsToolTip::GetToolTipHeight(QWidget *control) const
{
    const Tool *tool = FindTool(control);
    return tool ? qint16(bubbleSize(*tool).height()) : 0;
}

qint32 clsToolTip::ToolCount() const
{
    if (!m_created)
        return 0;
    // Pruning first removes deleted controls, so the count drops once a tool's control is
    // destroyed.
    const_cast<clsToolTip *>(this)->prune();
    return qint32(m_tools.size());
}

OleColor clsToolTip::BackColor() const
{
    return m_created ? m_backColor : 0;
}

void clsToolTip::setBackColor(OleColor value)
{
    // Colours are stored translated, so system colours are resolved when set.
    if (m_created)
        m_backColor = TranslateColor(value);
}

OleColor clsToolTip::ForeColor() const
{
    return m_created ? m_foreColor : 0;
}

void clsToolTip::setForeColor(OleColor value)
{
    if (m_created)
        m_foreColor = TranslateColor(value);
}

void clsToolTip::SetTipText(QWidget *control, const QString &newText)
{
    if (Tool *tool = FindTool(control))
        tool->text = newText;
}

qint32 clsToolTip::toolFlags(const QWidget *control) const
{
    const Tool *tool = FindTool(control);
    return tool ? tool->flags : 0;
}

QString clsToolTip::toolText(const QWidget *control) const
{
    const Tool *tool = FindTool(control);
    return tool ? tool->text : QString();
}

bool clsToolTip::isTracking(const QWidget *control) const
{
    const Tool *tool = FindTool(control);
    return tool && tool->tracking;
}

QString clsToolTip::tipText(const QWidget *control) const
{
    const Tool *tool = FindTool(control);
    if (!tool || tool->text.isEmpty())
        return QString();
    // A title goes on its own line above the text. Empty tool text shows no tip, even with a
    // title.
    if (m_tipTitle.isEmpty())
        return tool->text;
    return m_tipTitle + QLatin1Char('\n') + tool->text;
}

QPalette clsToolTip::tipPalette() const
{
    QPalette palette = QToolTip::palette();
    // The colours go into both the tool tip roles and the window roles.
    palette.setColor(QPalette::ToolTipBase, toQColor(m_backColor));
    palette.setColor(QPalette::ToolTipText, toQColor(m_foreColor));
    palette.setColor(QPalette::Window, toQColor(m_backColor));
    palette.setColor(QPalette::WindowText, toQColor(m_foreColor));
    return palette;
}

void clsToolTip::showTip(const Tool &tool, const QPoint &globalPos)
{
    const QString text = tipText(tool.control);
    if (text.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    // QToolTip's palette is shared by all tips, so it is set before each showing. The tip closes
    // after the auto-pop delay.
    QToolTip::setPalette(tipPalette());
    QToolTip::showText(globalPos, tipMarkup(text), tool.control, QRect(), m_autoPop);
}

bool clsToolTip::eventFilter(QObject *watched, QEvent *event)
{
    // Only tool tip events reach the code below, and only after Create. Every other event passes
    // through untouched.
    if (event->type() != QEvent::ToolTip || !m_created)
        return false;
    const Tool *tool = FindTool(qobject_cast<QWidget *>(watched));
    if (!tool)
        return false;
    // The event is consumed in every case below, so no default tip appears for a registered
    // control.
    if (!m_tipEnabled || (tool->flags & tfTrack)) {
        // Tracking tips show only where SetTrackPosition puts them.
        return true;
    }
    // The tip appears at the pointer's global position taken from the help event.
    showTip(*tool, static_cast<QHelpEvent *>(event)->globalPos());
    return true;
}

TESSELLINK_REGISTER_CLASS(clsToolTip)

} // namespace tessellink
