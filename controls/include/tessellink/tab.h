// Tab: the tab strip, its heads over a framed page area.

#pragma once

#include "tessellink/control.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <array>

namespace tessellink {

// The tab strip: up to 21 heads along the top edge over a framed page area,
// in one of three styles. The current tab is marked by a raised head laid
// over its own head. The strip does not own the pages: the host places,
// shows and hides them itself and switches them on TabClicked.
//
// Heads are areas of the control's own surface, each with its own retained
// picture: a head is painted on its own (normal or hover look), the raised
// head keeps what was drawn on it until it is cleared, and the surface shows
// the frame, then the shown heads, then the raised head on top.
//
// Heads are counted from 0 in the captions and the visibility flags, and
// from 1 in CurrentTab and TabClicked.
class TESSELLINK_EXPORT Tab : public Control
{
    Q_OBJECT
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(qint16 Tabs READ Tabs WRITE setTabs)
    Q_PROPERTY(qint16 Style READ Style WRITE setTabStyle)
    Q_PROPERTY(qint16 CurrentTab READ CurrentTab WRITE setCurrentTab)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(qint32 Left READ Left WRITE setLeft)
    Q_PROPERTY(qint32 Width READ Width WRITE setWidth)
    Q_PROPERTY(qint32 Top READ Top WRITE setTop)
    Q_PROPERTY(qint32 Height READ Height WRITE setHeight)

public:
    enum : DispId {
        DISPID_Height = 0x68030000,
        DISPID_Top = 0x68030001,
        DISPID_Width = 0x68030002,
        DISPID_Left = 0x68030003,
        DISPID_tabCaption = 0x68030004,
        DISPID_Caption = 0x68030005,
        DISPID_CurrentTab = 0x68030006,
        DISPID_Style = 0x68030007,
        DISPID_Tabs = 0x68030008,
        DISPID_tabVisible = 0x68030009,
        DISPID_BackColor = 0x6803000A,
        DISPID_hWnd = 0x60030012,
        DISPID_Refresh = 0x60030018,
    };

    // Dispatch ids of the events.
    enum : DispId {
        DISPID_Resize = 1,
        DISPID_TabClicked = 2,
    };

    static constexpr int kMaxHeads = 21;
    // Pixel geometry of the heads and the raised head.
    static constexpr int kHeadTop = 2;
    static constexpr int kHeadHeight = 18;
    static constexpr int kRaisedHeight = 21;

    explicit Tab(QWidget *parent = nullptr);
    ~Tab() override;

    static const ClassInfo &staticClassInfo();
    const ClassInfo &classInfo() const override { return staticClassInfo(); }

    // Colour behind the heads and along the bottom edge; the let redraws
    // the frame and lays the heads out again (one Resize).
    OleColor BackColor() const { return m_backColor; }
    void setBackColor(OleColor colour);
    // Head `index` (0..20) shown or not from the next layout on; any other
    // index raises Error 9.
    Q_INVOKABLE bool tabVisible(qint16 index) const;
    Q_INVOKABLE void setTabVisible(qint16 index, bool value);
    // The number of heads; a count below CurrentTab lowers CurrentTab.
    qint16 Tabs() const { return m_tabs; }
    void setTabs(qint16 count);
    // 0, 1 or 2; another value keeps the head artwork and draws the frame
    // black. (The setter's name leaves QWidget::setStyle alone.)
    qint16 Style() const { return m_style; }
    void setTabStyle(qint16 style);
    // The selected tab from 1; lowered to Tabs when greater, no lower bound.
    // Raises no event.
    qint16 CurrentTab() const { return m_currentTab; }
    void setCurrentTab(qint16 tab);
    // The caption of the current tab; Error 9 while CurrentTab is outside 1..21.
    QString Caption() const;
    void setCaption(const QString &caption);
    // Stores the caption of head `index` (0..20, else Error 9) without laying
    // out: call Refresh after a batch of captions.
    Q_INVOKABLE void setTabCaption(qint16 index, const QString &caption);
    Q_INVOKABLE qint32 hWnd() const { return m_hWnd; }
    // Position and size in twips.
    qint32 Left() const;
    void setLeft(qint32 twips);
    qint32 Width() const;
    void setWidth(qint32 twips);
    qint32 Top() const;
    void setTop(qint32 twips);
    qint32 Height() const;
    void setHeight(qint32 twips);
    // Redraws the frame, lays the heads out again (one Resize) and repaints.
    Q_INVOKABLE void Refresh();

    void initProperties() override;
    void readProperties(const PropertyBag &bag) override;
    void writeProperties(PropertyBag &bag) const override;

    // The one place of the strip's geometry, in pixels of the control: the
    // rectangle of head `index` (empty for a head that does not exist) and
    // of the raised head.
    QRect headRect(int index) const;
    QRect raisedHeadRect() const;
    // The font of the captions as drawn, and how many pixels the heads and
    // the band above the page grow for it (0 at the 9-point desktop font).
    static QFont headFont();
    static int headGrowth();
    // Whether head `index` exists / is shown now.
    bool headExists(int index) const;
    bool headShown(int index) const;
    bool raisedHeadShown() const { return m_raised.shown; }
    // The caption stored for head `index` (0..20).
    QString tabCaptionText(int index) const;
    // One flag for the whole strip: the pointer is over the hovered head.
    bool hoverActive() const { return m_hoverActive; }
    // What the raised head shows now (its own picture with its corners).
    QImage raisedHeadImage() const;

signals:
    void Resize();
    // `CurrentTab` refers to the strip's own current tab number: a handler
    // that assigns to it changes what CurrentTab returns.
    void TabClicked(qint16 &CurrentTab);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    struct Head
    {
        bool exists = false;
        bool shown = false;
        int left = 0;
        int width = 0;
        QImage picture;
    };
    struct RaisedHead
    {
        bool shown = true;
        int left = 0;
        int width = 0;
        QImage picture;
        int image4Left = 0;
    };

    void resizeHandling();
    void ApplyTabStyle();
    // Takes the head artwork of style 0, 1 or 2.
    void useStylePieces(int style);
    void ArrangeTabs();
    void EinTaB_Paint(int index);
    void DasTab_Paint();
    void clearRaisedHead();
    void printRaisedCaption(int index);
    void EinTaB_MouseDown(int index);
    void endHover();
    // The head under `pos`, -1 for none; a point on the raised head is none.
    int headAt(const QPoint &pos) const;
    void compose();

    qint16 m_currentTab = 1;
    bool m_hoverActive = false;
    int m_hoverHead = -1; // the head that holds the pointer, -1 none
    qint16 m_style = 0;
    qint16 m_tabs = 1;
    qint16 m_previousTabs = 0;
    std::array<QString, kMaxHeads> m_captions;
    std::array<bool, kMaxHeads> m_hidden{};
    OleColor m_backColor = kButtonFace;

    std::array<Head, kMaxHeads> m_heads;
    RaisedHead m_raised;
    QImage m_frame;
    // Current artwork: normal left and right, hover left and right, and the
    // raised head's left and right corners.
    QImage m_normalLeft, m_normalRight, m_hoverLeft, m_hoverRight, m_raisedLeft, m_raisedRight;
    bool m_cornerShown = true;
    qint32 m_hWnd;
};

} // namespace tessellink
