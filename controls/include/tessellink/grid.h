// Grid: the list-and-grid control and the files its members are split over.

#pragma once

// The list-and-grid control. Its members are split over several files:
//
//   grid.cpp          identity, properties, the property bag, life cycle
//   grid_model.cpp    the data model (GridModel, see gridmodel.h), and the
//   grid_rows.cpp     column / row / cell members of the control
//   grid_sort.cpp     the sort engine
//   grid_input.cpp    mouse and keyboard input, selection, drops
//   grid_edit.cpp     cell editing
//   grid_search.cpp   FindItem and type-ahead
//   grid_layout.cpp   metrics, scroll bars, ItemsVisible, RowTop, TopRow,
//                     EnsureCellVisible, ColumnExtent, CheckBoxRect
//   grid_paint*.cpp   DrawGrid, DrawHeader, DrawHeaderCell, cell painters
//   scrollbar*.cpp    the private scroll bars
//
// The painting and layout hooks (the "Painting and layout" section below)
// are plain members defined in grid_paint*.cpp and grid_layout.cpp; the rest
// of the control calls only them to paint and lay out.

#include "tessellink/control.h"
#include "tessellink/controltimer.h"
#include "tessellink/dataobject.h"
#include "tessellink/gdipainter.h"
#include "tessellink/gridmodel.h"

#include <QFont>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariant>

#include <type_traits>

class QLineEdit;
class QWheelEvent;
class QMouseEvent;
class QKeyEvent;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;

namespace tessellink {

class HScroll;
class VScroll;

class TESSELLINK_EXPORT Grid : public Control
{
    Q_OBJECT
    Q_PROPERTY(qint32 OLEDropMode READ OLEDropMode WRITE setOLEDropMode)
    Q_PROPERTY(qint32 AllowUserResizing READ AllowUserResizing WRITE setAllowUserResizing)
    Q_PROPERTY(qint32 ProgressBarStyle READ ProgressBarStyle WRITE setProgressBarStyle)
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(quint32 BackColorBkg READ BackColorBkg WRITE setBackColorBkg)
    Q_PROPERTY(quint32 BackColorEdit READ BackColorEdit WRITE setBackColorEdit)
    Q_PROPERTY(quint32 BackColorFixed READ BackColorFixed WRITE setBackColorFixed)
    Q_PROPERTY(quint32 BackColorSel READ BackColorSel WRITE setBackColorSel)
    Q_PROPERTY(qint32 BorderStyle READ BorderStyle WRITE setBorderStyle)
    Q_PROPERTY(qint32 CacheIncrement READ CacheIncrement WRITE setCacheIncrement)
    Q_PROPERTY(bool CheckBoxes READ CheckBoxes WRITE setCheckBoxes)
    Q_PROPERTY(qint32 Col READ Col WRITE setCol)
    Q_PROPERTY(qint32 Cols READ Cols WRITE setCols)
    Q_PROPERTY(bool ColumnSort READ ColumnSort WRITE setColumnSort)
    Q_PROPERTY(bool DisplayEllipsis READ DisplayEllipsis WRITE setDisplayEllipsis)
    Q_PROPERTY(bool Editable READ Editable WRITE setEditable)
    Q_PROPERTY(qint32 EditTrigger READ EditTrigger WRITE setEditTrigger)
    Q_PROPERTY(quint32 FocusRectColor READ FocusRectColor WRITE setFocusRectColor)
    Q_PROPERTY(qint32 FocusRectMode READ FocusRectMode WRITE setFocusRectMode)
    Q_PROPERTY(qint32 FocusRectStyle READ FocusRectStyle WRITE setFocusRectStyle)
    Q_PROPERTY(QFont Font READ font WRITE setGridFont)
    Q_PROPERTY(quint32 ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(quint32 ForeColorEdit READ ForeColorEdit WRITE setForeColorEdit)
    Q_PROPERTY(quint32 ForeColorFixed READ ForeColorFixed WRITE setForeColorFixed)
    Q_PROPERTY(quint32 ForeColorSel READ ForeColorSel WRITE setForeColorSel)
    Q_PROPERTY(quint32 ForeColorTotals READ ForeColorTotals WRITE setForeColorTotals)
    Q_PROPERTY(QString FormatString READ FormatString WRITE setFormatString)
    Q_PROPERTY(bool FullRowSelect READ FullRowSelect WRITE setFullRowSelect)
    Q_PROPERTY(quint32 GridColor READ GridColor WRITE setGridColor)
    Q_PROPERTY(quint32 ProgressBarColor READ ProgressBarColor WRITE setProgressBarColor)
    Q_PROPERTY(bool GridLines READ GridLines WRITE setGridLines)
    Q_PROPERTY(qint32 GridLineWidth READ GridLineWidth WRITE setGridLineWidth)
    Q_PROPERTY(bool HotHeaderTracking READ HotHeaderTracking WRITE setHotHeaderTracking)
    Q_PROPERTY(QObject *ImageList READ ImageList WRITE setImageList)
    Q_PROPERTY(qint32 ItemCount READ ItemCount)
    Q_PROPERTY(qint32 MouseCol READ MouseCol)
    Q_PROPERTY(qint32 MouseRow READ MouseRow)
    Q_PROPERTY(bool MultiSelect READ MultiSelect WRITE setMultiSelect)
    Q_PROPERTY(bool Redraw READ Redraw WRITE setRedraw)
    Q_PROPERTY(qint32 row READ row WRITE setRow)
    Q_PROPERTY(qint32 RowHeightMin READ RowHeightMin WRITE setRowHeightMin)
    Q_PROPERTY(qint32 ScaleUnits READ ScaleUnits WRITE setScaleUnits)
    Q_PROPERTY(bool ScrollTrack READ ScrollTrack WRITE setScrollTrack)
    Q_PROPERTY(qint32 SearchColumn READ SearchColumn WRITE setSearchColumn)
    Q_PROPERTY(qint32 ThemeColor READ ThemeColor WRITE setThemeColor)
    Q_PROPERTY(qint32 ThemeStyle READ ThemeStyle WRITE setThemeStyle)
    Q_PROPERTY(bool AlternatingColors READ AlternatingColors WRITE setAlternatingColors)
    Q_PROPERTY(quint32 AlternatingColor READ AlternatingColor WRITE setAlternatingColor)
    Q_PROPERTY(bool AsDataGrid READ AsDataGrid WRITE setAsDataGrid)
    Q_PROPERTY(QVariant VScrollValue READ VScrollValue)
    Q_PROPERTY(QVariant HScrollValue READ HScrollValue)

public:
    // Dispatch ids of the members.
    enum : DispId {
        DISPID_zSubclass_Proc = 0x60030058,
        DISPID_AddColumn = 0x60030059,
        DISPID_AddItem = 0x6003005a,
        DISPID_OLEDropMode = 0x68030057,
        DISPID_AllowUserResizing = 0x68030056,
        DISPID_ProgressBarStyle = 0x68030055,
        DISPID_BackColor = 0x68030054,
        DISPID_BackColorBkg = 0x68030053,
        DISPID_BackColorEdit = 0x68030052,
        DISPID_BackColorFixed = 0x68030051,
        DISPID_BackColorSel = 0x68030050,
        DISPID_BindControl = 0x6003005c,
        DISPID_BorderStyle = 0x6803004f,
        DISPID_CacheIncrement = 0x6803004e,
        DISPID_CellAlignment = 0x6803004d,
        DISPID_CellBackColor = 0x6803004c,
        DISPID_CellChecked = 0x6803004b,
        DISPID_CellFontBold = 0x6803004a,
        DISPID_CellFontItalic = 0x68030049,
        DISPID_CellFontUnderline = 0x68030048,
        DISPID_CellForeColor = 0x68030047,
        DISPID_CellProgressValue = 0x68030046,
        DISPID_CellText = 0x68030045,
        DISPID_CheckBoxes = 0x68030044,
        DISPID_CheckedCount = 0x6003005d,
        DISPID_Clear = 0x6003005e,
        DISPID_Col = 0x68030043,
        DISPID_ColImage = 0x68030042,
        DISPID_ColAlignment = 0x68030041,
        DISPID_ColFormat = 0x68030040,
        DISPID_ColHeading = 0x6803003f,
        DISPID_ColLeft = 0x6003005f,
        DISPID_Cols = 0x6803003e,
        DISPID_ColType = 0x6803003d,
        DISPID_ColumnSort = 0x6803003c,
        DISPID_ColTag = 0x6803003b,
        DISPID_ColVisible = 0x6803003a,
        DISPID_ColWidth = 0x68030039,
        DISPID_DisplayEllipsis = 0x68030038,
        DISPID_Sort = 0x60030062,
        DISPID_Editable = 0x68030037,
        DISPID_EditCell = 0x60030074,
        DISPID_EditTrigger = 0x68030036,
        DISPID_FindItem = 0x60030075,
        DISPID_FocusRectColor = 0x68030035,
        DISPID_FocusRectMode = 0x68030034,
        DISPID_FocusRectStyle = 0x68030033,
        DISPID_Font = 0x68030032,
        DISPID_ForeColor = 0x68030031,
        DISPID_ForeColorEdit = 0x68030030,
        DISPID_ForeColorFixed = 0x6803002f,
        DISPID_ForeColorSel = 0x6803002e,
        DISPID_ForeColorTotals = 0x6803002d,
        DISPID_FormatString = 0x6803002c,
        DISPID_FullRowSelect = 0x6803002b,
        DISPID_GridColor = 0x6803002a,
        DISPID_ProgressBarColor = 0x68030029,
        DISPID_GridLines = 0x68030028,
        DISPID_GridLineWidth = 0x68030027,
        DISPID_HotHeaderTracking = 0x68030026,
        DISPID_ImageList = 0x68030025,
        DISPID_ItemBackColor = 0x68030024,
        DISPID_ItemChecked = 0x68030023,
        DISPID_ItemCount = 0x68030022,
        DISPID_itemData = 0x68030021,
        DISPID_ItemFontBold = 0x68030020,
        DISPID_ItemForeColor = 0x6803001f,
        DISPID_ItemImage = 0x6803001e,
        DISPID_ItemSelected = 0x6803001d,
        DISPID_ItemTag = 0x6803001c,
        DISPID_ItemsVisible = 0x6003007d,
        DISPID_MouseCol = 0x6803001b,
        DISPID_MouseRow = 0x6803001a,
        DISPID_MultiSelect = 0x68030019,
        DISPID_Redraw = 0x68030017,
        DISPID_Refresh = 0x60030088,
        DISPID_RemoveItem = 0x60030089,
        DISPID_row = 0x68030016,
        DISPID_RowHeightMin = 0x68030015,
        DISPID_RowTop = 0x6003008a,
        DISPID_ScaleUnits = 0x6803000a,
        DISPID_ScrollTrack = 0x68030009,
        DISPID_SearchColumn = 0x68030008,
        DISPID_SelectedCount = 0x6003008e,
        DISPID_TopRow = 0x68030007,
        DISPID_ThemeColor = 0x68030006,
        DISPID_ThemeStyle = 0x68030005,
        DISPID_ScrollDown = 0x600300c6,
        DISPID_AlternatingColors = 0x68030004,
        DISPID_AlternatingColor = 0x68030003,
        DISPID_AsDataGrid = 0x68030002,
        DISPID_deleteSelection = 0x600300cb,
        DISPID_VScrollValue = 0x68030001,
        DISPID_HScrollValue = 0x68030000,
    };

    // Dispatch ids of the events.
    enum : DispId {
        DISPID_EvLeaveEdit = 1,
        DISPID_EvClick = 2,
        DISPID_EvDblClick = 3,
        DISPID_EvKeyDown = 4,
        DISPID_EvKeyPress = 5,
        DISPID_EvKeyUp = 6,
        DISPID_EvMouseDown = 7,
        DISPID_EvMouseMove = 8,
        DISPID_EvMouseUp = 9,
        DISPID_EvOLEDragDrop = 10,
        DISPID_EvColumnClick = 11,
        DISPID_EvColumnSizeChanged = 12,
        DISPID_EvCustomSort = 13,
        DISPID_EvItemChecked = 14,
        DISPID_EvItemCountChanged = 15,
        DISPID_EvMouseEnter = 16,
        DISPID_EvMouseLeave = 17,
        DISPID_EvRowColChanged = 18,
        DISPID_EvScroll = 19,
        DISPID_EvSelectionChanged = 20,
        DISPID_EvSortComplete = 21,
        DISPID_EvThemeChanged = 22,
        DISPID_EvEnterCell = 23,
        DISPID_EvRequestEdit = 24,
        DISPID_EvRequestUpdate = 25,
    };

    enum gdOLEDropConstants : qint32 {
        gdOLEDropNone = 0,
        gdOLEDropManual = 1
    };
    Q_ENUM(gdOLEDropConstants)
    enum gdAllowUserResizingEnum : qint32 {
        gdResizeNone = 0,
        gdResizeCol = 1,
        gdResizeBoth = 4
    };
    Q_ENUM(gdAllowUserResizingEnum)
    enum gdProgressBarStylesEnum : qint32 {
        gdSolid = 0,
        gdWindowsXP = 1,
        gdMediaPlayer = 2,
        gdOffice2007 = 3
    };
    Q_ENUM(gdProgressBarStylesEnum)
    enum gdAlignmentEnum : qint32 {
        gdAlignLeftTop = 0,
        gdAlignLeftCenter = 4,
        gdAlignLeftBottom = 8,
        gdAlignCenterTop = 1,
        gdAlignCenterCenter = 5,
        gdAlignCenterBottom = 9,
        gdAlignRightTop = 2,
        gdAlignRightCenter = 6,
        gdAlignRightBottom = 10,
    };
    Q_ENUM(gdAlignmentEnum)
    // Three enumerations share the member name gdNone: they are scoped.
    enum class gdBorderStyleEnum : qint32 {
        gdNone = 0,
        gdSingle = 1
    };
    Q_ENUM(gdBorderStyleEnum)
    enum gdDataTypeEnum : qint32 {
        gdString = 0,
        gdNumeric = 1,
        gdDate = 2,
        gdBoolean = 3,
        gdProgressBar = 4,
        gdCustom = 5,
    };
    Q_ENUM(gdDataTypeEnum)
    enum class gdEditTriggerEnum : qint32 {
        gdNone = 0,
        gdEnterKey = 2,
        gdF2Key = 4,
        gdMouseClick = 8,
        gdMouseDblClick = 16,
    };
    Q_ENUM(gdEditTriggerEnum)
    enum class gdFocusRectModeEnum : qint32 {
        gdNone = 0,
        gdRow = 1,
        gdCol = 2
    };
    Q_ENUM(gdFocusRectModeEnum)
    enum gdFocusRectStyleEnum : qint32 {
        gdFRLight = 0,
        gdFRHeavy = 1
    };
    Q_ENUM(gdFocusRectStyleEnum)
    enum gdMoveControlEnum : qint32 {
        gdBCNone = 0,
        gdBCHeight = 1,
        gdBCWidth = 2,
        gdBCLeft = 4,
        gdBCTop = 8
    };
    Q_ENUM(gdMoveControlEnum)
    enum gdSearchModeEnum : qint32 {
        gdSMEqual = 0,
        gdSMGreaterEqual = 1,
        gdSMLike = 2,
        gdSMNavigate = 4
    };
    Q_ENUM(gdSearchModeEnum)
    // The sort direction, named by its effect: 0 puts the greatest key
    // first, 1 the smallest (the interface calls them "ascending" and
    // "descending"; the values are what counts).
    enum gdSortTypeEnum : qint32 {
        gdSTGreatestFirst = 0,
        gdSTSmallestFirst = 1
    };
    Q_ENUM(gdSortTypeEnum)
    enum gdThemeColorEnum : qint32 {
        gdTCCustom = 0,
        gdTCDefault = 1,
        gdTCBlue = 2,
        gdTCGreen = 3,
        gdTCSilver = 4,
        gdTCVista = 5,
    };
    Q_ENUM(gdThemeColorEnum)
    enum gdThemeStyleEnum : qint32 {
        gdTSWindows3D = 0,
        gdTSWindowsFlat = 1,
        gdTSWindowsXP = 2,
        gdTSOffice2003Blue = 3,
        gdTSOffice2003OliveGreen = 4,
        gdTSOffice2003Silver = 5,
        gdTSOffice2007Ribbon = 6,
        gdTSOffice2007Standard = 7,
        gdTSWindowsVista = 8,
    };
    Q_ENUM(gdThemeStyleEnum)

    explicit Grid(QWidget *parent = nullptr);
    ~Grid() override;

    static const ClassInfo &staticClassInfo();
    const ClassInfo &classInfo() const override { return staticClassInfo(); }

    // The data (read-only for hosts; tests and the painters read it).
    const GridModel &model() const { return m_model; }

    // --- Methods ------------------------------------------------------------
    // The callback of a message hook the grid never installs.
    Q_INVOKABLE void zSubclass_Proc(bool before, bool &handled, qint32 &result, qint32 &window, qint32 &message,
                                    qint32 &wParam, qint32 &lParam);
    Q_INVOKABLE qint32 AddColumn(const QString &caption = QString(), float width = 0, qint32 alignment = 4,
                                 qint32 dataType = 0, const QString &format = QString(), qint16 image = 0,
                                 qint32 sortField = -1);
    Q_INVOKABLE qint32 AddItem(const QString &item = QString(), qint32 index = 0, bool checked = false);
    Q_INVOKABLE void BindControl(qint32 col, QObject *control, qint32 moveControl = 15);
    Q_INVOKABLE qint32 CheckedCount() const;
    Q_INVOKABLE void Clear();
    Q_INVOKABLE qint32 ColLeft(qint32 index) const;
    // -1 for an argument not given.
    Q_INVOKABLE void Sort(qint32 sortCol = -1, qint32 sortType = -1, qint32 subSort = -1, qint32 subSortType = -1);
    Q_INVOKABLE void EditCell(qint32 row, qint32 col);
    Q_INVOKABLE qint32 FindItem(const QString &searchText, qint32 searchColumn = -1, qint32 searchMode = 0,
                                bool matchCase = false);
    Q_INVOKABLE qint32 ItemsVisible() const;
    Q_INVOKABLE void Refresh();
    Q_INVOKABLE void RemoveItem(qint32 index);
    Q_INVOKABLE qint32 RowTop(qint32 index) const;
    Q_INVOKABLE qint32 SelectedCount() const;
    Q_INVOKABLE void ScrollDown();
    Q_INVOKABLE void deleteSelection();

    // --- Cell properties (row: display position) ------------------------
    Q_INVOKABLE qint32 CellAlignment(qint32 row, qint32 col);
    Q_INVOKABLE void setCellAlignment(qint32 row, qint32 col, qint32 value);
    Q_INVOKABLE qint32 CellBackColor(qint32 row, qint32 col);
    Q_INVOKABLE void setCellBackColor(qint32 row, qint32 col, qint32 value);
    Q_INVOKABLE bool CellChecked(qint32 row, qint32 col);
    Q_INVOKABLE void setCellChecked(qint32 row, qint32 col, bool value);
    Q_INVOKABLE bool CellFontBold(qint32 row, qint32 col);
    Q_INVOKABLE void setCellFontBold(qint32 row, qint32 col, bool value);
    Q_INVOKABLE bool CellFontItalic(qint32 row, qint32 col);
    Q_INVOKABLE void setCellFontItalic(qint32 row, qint32 col, bool value);
    Q_INVOKABLE bool CellFontUnderline(qint32 row, qint32 col);
    Q_INVOKABLE void setCellFontUnderline(qint32 row, qint32 col, bool value);
    Q_INVOKABLE qint32 CellForeColor(qint32 row, qint32 col);
    Q_INVOKABLE void setCellForeColor(qint32 row, qint32 col, qint32 value);
    // Only in a progress-bar column; the value is kept within 0..100.
    Q_INVOKABLE qint16 CellProgressValue(qint32 row, qint32 col) const;
    Q_INVOKABLE void setCellProgressValue(qint32 row, qint32 col, qint16 value);
    // Never fails: a missing cell reads as "" and stores nothing.
    Q_INVOKABLE QString CellText(qint32 row, qint32 col) const;
    Q_INVOKABLE void setCellText(qint32 row, qint32 col, const QString &value);

    // --- Column properties (Error 9 for a bad index) --------------------
    Q_INVOKABLE qint16 ColImage(qint32 index) const;
    Q_INVOKABLE void setColImage(qint32 index, qint16 value);
    Q_INVOKABLE qint32 ColAlignment(qint32 index) const;
    Q_INVOKABLE void setColAlignment(qint32 index, qint32 value);
    Q_INVOKABLE QString ColFormat(qint32 index) const;
    Q_INVOKABLE void setColFormat(qint32 index, const QString &value);
    Q_INVOKABLE QString ColHeading(qint32 index) const;
    Q_INVOKABLE void setColHeading(qint32 index, const QString &value);
    Q_INVOKABLE qint32 ColType(qint32 index) const;
    Q_INVOKABLE void setColType(qint32 index, qint32 value);
    Q_INVOKABLE QString ColTag(qint32 index) const;
    Q_INVOKABLE void setColTag(qint32 index, const QString &value);
    Q_INVOKABLE bool ColVisible(qint32 index) const;
    Q_INVOKABLE void setColVisible(qint32 index, bool value);
    Q_INVOKABLE float ColWidth(qint32 index) const;
    Q_INVOKABLE void setColWidth(qint32 index, float value);
    // Whether cell texts "<TRUE>" / "<FALSE>" of the column show as a ticked
    // or empty check box and "<n>" as image n of the ImageList (off for a new
    // column). Not part of the dispatch interface.
    bool colMarkup(qint32 index) const;
    void setColMarkup(qint32 index, bool value);

    // --- Row properties (index: display position; Error 9 outside) ------
    Q_INVOKABLE void setItemBackColor(qint32 index, qint32 value);
    // The interface's ItemChecked property (dispatch id 0x68030023); in C++
    // it is RowChecked, since ItemChecked is the event of that name.
    Q_INVOKABLE bool RowChecked(qint32 index) const;
    Q_INVOKABLE void setRowChecked(qint32 index, bool value);
    Q_INVOKABLE qint32 itemData(qint32 index) const;
    Q_INVOKABLE void setItemData(qint32 index, qint32 value);
    Q_INVOKABLE void setItemFontBold(qint32 index, bool value);
    Q_INVOKABLE void setItemForeColor(qint32 index, qint32 value);
    // A number, or the key text of an image of the ImageList.
    Q_INVOKABLE QVariant ItemImage(qint32 index) const;
    Q_INVOKABLE void setItemImage(qint32 index, const QVariant &value);
    Q_INVOKABLE bool ItemSelected(qint32 index) const;
    Q_INVOKABLE void setItemSelected(qint32 index, bool value);
    Q_INVOKABLE QString ItemTag(qint32 index) const;
    Q_INVOKABLE void setItemTag(qint32 index, const QString &value);
    // Write-only: scrolls the row to the top and makes it current.
    Q_INVOKABLE void setTopRow(qint32 value);

    // --- Plain properties --------------------------------------------------
    qint32 OLEDropMode() const { return m_oleDropMode; }
    void setOLEDropMode(qint32 mode);
    qint32 AllowUserResizing() const { return m_allowUserResizing; }
    void setAllowUserResizing(qint32 value);
    qint32 ProgressBarStyle() const { return m_progressBarStyle; }
    void setProgressBarStyle(qint32 value);
    OleColor BackColor() const { return m_backColor; }
    void setBackColor(OleColor colour);
    OleColor BackColorBkg() const { return m_backColorBkg; }
    void setBackColorBkg(OleColor colour);
    OleColor BackColorEdit() const { return m_backColorEdit; }
    void setBackColorEdit(OleColor colour);
    OleColor BackColorFixed() const { return m_backColorFixed; }
    void setBackColorFixed(OleColor colour);
    OleColor BackColorSel() const { return m_backColorSel; }
    void setBackColorSel(OleColor colour);
    qint32 BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(qint32 value);
    qint32 CacheIncrement() const { return m_model.cacheIncrement(); }
    void setCacheIncrement(qint32 value);
    bool CheckBoxes() const { return m_checkBoxes; }
    void setCheckBoxes(bool value);
    qint32 Col() const { return m_currentCol; }
    void setCol(qint32 value);
    qint32 Cols() const { return m_model.cols(); }
    void setCols(qint32 value);
    bool ColumnSort() const { return m_columnSort; }
    void setColumnSort(bool value) { m_columnSort = value; }
    bool DisplayEllipsis() const { return m_displayEllipsis; }
    void setDisplayEllipsis(bool value);
    bool Editable() const { return m_editable; }
    void setEditable(bool value);
    qint32 EditTrigger() const { return m_editTrigger; }
    void setEditTrigger(qint32 value);
    OleColor FocusRectColor() const { return m_focusRectColor; }
    void setFocusRectColor(OleColor colour);
    qint32 FocusRectMode() const { return m_focusRectMode; }
    void setFocusRectMode(qint32 value);
    qint32 FocusRectStyle() const { return m_focusRectStyle; }
    void setFocusRectStyle(qint32 value);
    // The Font property: the widget's own font. Nothing is measured again
    // until the next Refresh.
    void setGridFont(const QFont &font);
    OleColor ForeColor() const { return m_foreColor; }
    void setForeColor(OleColor colour);
    OleColor ForeColorEdit() const { return m_foreColorEdit; }
    void setForeColorEdit(OleColor colour);
    OleColor ForeColorFixed() const { return m_foreColorFixed; }
    void setForeColorFixed(OleColor colour);
    OleColor ForeColorSel() const { return m_foreColorSel; }
    void setForeColorSel(OleColor colour);
    OleColor ForeColorTotals() const { return m_foreColorTotals; }
    void setForeColorTotals(OleColor colour);
    QString FormatString() const { return m_formatString; }
    void setFormatString(const QString &text);
    bool FullRowSelect() const { return m_fullRowSelect; }
    void setFullRowSelect(bool value);
    OleColor GridColor() const { return m_gridColor; }
    void setGridColor(OleColor colour);
    OleColor ProgressBarColor() const { return m_progressBarColor; }
    void setProgressBarColor(OleColor colour);
    bool GridLines() const { return m_gridLines; }
    void setGridLines(bool value);
    qint32 GridLineWidth() const { return m_gridLineWidth; }
    void setGridLineWidth(qint32 value);
    bool HotHeaderTracking() const { return m_hotHeaderTracking; }
    void setHotHeaderTracking(bool value);
    // The host's image list: an object with "ImageHeight", "ImageWidth" and
    // "ListImages" as the painters and ItemImage ask for them; not saved.
    QObject *ImageList() const { return m_imageList; }
    void setImageList(QObject *list);
    qint32 ItemCount() const { return m_model.itemCount(); }
    qint32 MouseCol() const { return m_mouseCol; }
    qint32 MouseRow() const { return m_mouseRow; }
    bool MultiSelect() const { return m_multiSelect; }
    void setMultiSelect(bool value);
    bool Redraw() const { return m_redraw; }
    void setRedraw(bool value);
    qint32 row() const { return m_currentRow; }
    void setRow(qint32 value);
    qint32 RowHeightMin() const { return m_rowHeightMin; }
    void setRowHeightMin(qint32 value);
    qint32 ScaleUnits() const { return m_scaleUnits; }
    void setScaleUnits(qint32 value);
    bool ScrollTrack() const { return m_scrollTrack; }
    void setScrollTrack(bool value);
    qint32 SearchColumn() const { return m_searchColumn; }
    void setSearchColumn(qint32 value);
    qint32 ThemeColor() const { return m_themeColor; }
    void setThemeColor(qint32 value);
    qint32 ThemeStyle() const { return m_themeStyle; }
    void setThemeStyle(qint32 value);
    bool AlternatingColors() const { return m_alternatingColors; }
    void setAlternatingColors(bool value);
    OleColor AlternatingColor() const { return m_alternatingColor; }
    void setAlternatingColor(OleColor colour);
    bool AsDataGrid() const { return m_asDataGrid; }
    void setAsDataGrid(bool value);
    QVariant VScrollValue() const;
    QVariant HScrollValue() const;

    void initProperties() override;
    void readProperties(const PropertyBag &bag) override;
    void writeProperties(PropertyBag &bag) const override;

    // Lengths in ScaleUnits as whole pixels (rounded half to even).
    int scaleToPixelsX(double value) const;
    int scaleToPixelsY(double value) const;

    // The editor text box (hidden while no edit runs).
    QLineEdit *txtEdit() const { return m_txtEdit; }

    // How many times DrawGrid has painted the grid (not counting paints it
    // only owed while Redraw was off).
    quint64 paintCount() const { return m_paintCount; }
    // How many times ArrangeScrollBars has laid the bars out.
    quint64 layoutCount() const { return m_layoutCount; }

    // The looks the theme style gives the scroll bars and the corner box
    // between them.
    qint32 vScrollColorScheme() const { return m_vScrollScheme; }
    qint32 hScrollColorScheme() const { return m_hScrollScheme; }
    OleColor cornerBoxColor() const { return m_cornerColor; }

signals:
    void LeaveEdit();
    void Click();
    void DblClick();
    void KeyDown(qint16 &KeyCode, qint16 &Shift);
    void KeyPress(qint16 &KeyAscii);
    void KeyUp(qint16 &KeyCode, qint16 &Shift);
    // X and Y in the grid's pixels.
    void MouseDown(qint16 &Button, qint16 &Shift, float &X, float &Y);
    void MouseMove(qint16 &Button, qint16 &Shift, float &X, float &Y);
    void MouseUp(qint16 &Button, qint16 &Shift, float &X, float &Y);
    void OLEDragDrop(tessellink::DataObject *Data, qint32 &Effect, qint16 &Button, qint16 &Shift, float &X, float &Y);
    void ColumnClick(qint32 &Col);
    void ColumnSizeChanged(qint32 &Col, qint32 &MoveControl);
    void CustomSort(bool &Ascending, qint32 &Col, QString &Value1, QString &Value2, bool &Swap);
    void ItemChecked(qint32 &row);
    void ItemCountChanged();
    void MouseEnter();
    void MouseLeave();
    void RowColChanged();
    void Scroll();
    void SelectionChanged();
    void SortComplete();
    void ThemeChanged();
    void EnterCell();
    void RequestEdit(qint32 &row, qint32 &Col, bool &Cancel);
    void RequestUpdate(qint32 &row, qint32 &Col, QString &NewValue, bool &Cancel);

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // The focus shows on the current row or cell (or round the data area)
    // while the grid has the keyboard focus.
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    // Input (grid_input.cpp).
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void showFocus(bool focused);
    // The caption of the column under a header point whose caption does not
    // fit its header cell, and that cell; empty where it fits or no column
    // is there.
    QString clippedHeadingAt(const QPoint &point, QRect *cell) const;
    // One flag of a cell (its checked state or a font style), read and set
    // with the index checks of the cell members.
    bool cellFlag(qint32 row, qint32 col, GridCellFlag flag);
    void setCellFlag(qint32 row, qint32 col, GridCellFlag flag, bool value);

    // --- Painting and layout (grid_paint*.cpp, grid_layout.cpp) ------------
    // Paints header and visible rows into the surface and presents it; while
    // Redraw is off and without force only marks the paint as owed.
    void DrawGrid(bool force);
    // The layers of DrawGrid after the header: the rows (each its
    // background, cells and grid line), the column lines, the focus mark.
    struct RowsPaint;
    void paintRows(RowsPaint &paint, int firstRow, int visibleRows);
    int paintRow(RowsPaint &paint, int pos, int y);
    void paintRowBackground(RowsPaint &paint, int pos, int y, int h, bool selected);
    // The back colour of an unselected row at display position `pos`: the
    // alternating colour on every second row where asked.
    OleColor rowFace(int pos) const;
    void paintColumnLines(const RowsPaint &paint);
    void paintFocusMark(GdiPainter &dc, int gridRight);
    // Repaints the whole header row (every cell in state 1), writes each
    // painted column's leftPx, sets hotHeaderColumn to -1. Returns the right
    // edge of the last visible column.
    int DrawHeader();
    // One header cell; state 1 normal, 2 hot, 3 pressed.
    void DrawHeaderCell(int col, int state);
    // The box the caption of header cell `col` is drawn in: 3 pixels in from
    // the left (and past the column's image), 6 from the right, 13 where the
    // sort arrow shows. The header draws the caption there, and the tool tip
    // of a caption that does not fit measures it.
    GdiRect headerCaptionRect(int col) const;
    int RowHeightPixels() const;
    int HeaderHeight() const;
    // Ranges, places and shows the scroll bars and the corner box.
    void ArrangeScrollBars();
    // Makes (row, col) the current cell (RowColChanged) and, with `scroll`,
    // brings it into view; false when it already was the current cell.
    bool EnsureCellVisible(int row, int col, bool scroll);
    // Left edge (-1: left of the visible area) and usable width of a column.
    void ColumnExtent(int col, int &left, int &width) const;
    // The check box of a cell painted at `top` (right, bottom exclusive).
    QRect CheckBoxRect(int row, int col, int top) const;
    // The first row shown (display position) and the first column shown.
    int firstVisibleRow() const;
    int firstVisibleColumn() const;
    void setFirstVisibleRow(int row);
    // Creates the two bars and the corner box (construction), and gives
    // them the looks of the theme style.
    void createScrollBars();
    void applyBarLooks();
    // One painted cell of DrawGrid: colours, check boxes, images, progress
    // bars and text.
    void paintCell(GdiPainter &dc, int pos, int col, const GridRow &row, const GridCell &cell, bool selected, int x,
                   int y, int w, int h, GdiRect &rc, RgbColor &textColour, const QFont &baseFont);
    // Whether texts of column `col` may be markup ("<TRUE>", "<FALSE>", "<n>").
    bool cellMarkup(int col) const;
    // Draws image `index` of the image list at (x, y), style 1 as it is,
    // 2 selected; false when there is no such image. The image list answers
    // image(index) with a QPixmap or QImage, a null one for an unknown index.
    bool drawListImage(GdiPainter &dc, int index, int x, int y, int style) const;
    class PaintPass;
    friend class PaintPass;

    // --- Shared helpers (grid.cpp) -----------------------------------------
    // Refresh while Redraw is on, else owes metrics, layout and paint.
    void RefreshIfRedraw();
    // What a property's new value asks of the picture: nothing, a paint of
    // the rows (DrawGrid, owed while Redraw is off), or new metrics, layout
    // and paint (RefreshIfRedraw).
    enum class Repaint
    {
        None,
        Paint,
        Refresh
    };
    // A plain property's setter: stores the value, repaints as asked and
    // tells the host that the property `name` (its bag key) changed.
    template <typename T>
    void assignProperty(T &member, const std::type_identity_t<T> &value, Repaint repaint, const char *name);
    // Drops every row and the positions that point into them, without
    // painting (Clear paints; a removal paints once it is done).
    void dropAllRows();
    void CalcMetrics();
    // Saves Redraw and turns it off (resume: false), or restores it.
    void SuspendRedraw(bool resume);
    bool EndEdit();

    // --- Input, editing and search (grid_input.cpp, grid_edit.cpp,
    // grid_search.cpp) ------------------------------------------------------
    // The column under x / the display position under y, or -1.
    int ColumnAtX(double x) const;
    int RowAtY(double y) const;
    // Sets the selected flag of the rows from..to (-1: the first / last
    // row); true when a row changed.
    bool SelectRange(bool value, int from, int to);
    void setPointerShape(int shape);
    void pressHandling(qint16 &button, qint16 &shift, float &x, float &y);
    bool leftPress(int col, qint16 shift, float x, float y);
    void moveHandling(qint16 &button, qint16 &shift, float &x, float &y);
    void trackHeaderUnderPointer(qint16 button, float y);
    void leftButtonDrag(qint16 shift, float x, float y);
    void offerColumnResize(float x);
    void releaseHandling(qint16 &button, qint16 &shift, float &x, float &y);
    void headerClick(int col, qint16 shift);
    void AutoScrollSelection(int direction);
    void stopAutoScroll();
    void autoScrollTick();
    bool autoScrollStep();
    bool handleKeyEvent(QKeyEvent *event);
    void handleKeyUp(QKeyEvent *event);
    bool handleKeyDown(qint16 keyCode, qint16 shift);
    // The steps of a key-down (grid_input.cpp): each key group acts and
    // notes in a KeyMove what is left to do; finishKeyMove does that.
    struct KeyMove;
    void dispatchKey(int key, qint16 shift, KeyMove &move);
    void editKey(int key, KeyMove &move);
    void toggleCheckKey(KeyMove &move);
    void selectAllKey(bool ctrlHeld, KeyMove &move);
    void rowStepKey(bool up, bool shiftHeld, KeyMove &move);
    void columnStepKey(bool left, KeyMove &move);
    void pageKey(bool up, KeyMove &move);
    void homeEndKey(bool home, qint16 shift, KeyMove &move);
    void finishKeyMove(const KeyMove &move);
    bool handleKeyPress(qint16 &keyAscii);
    bool CanEdit() const;
    bool TriggerEdit();
    void MoveBoundControl();
    // Escape: the edit box is hidden, nothing is stored.
    void dropEdit();
    double pixelsToScaleX(int pixels) const;
    void applyThemeColors();
    void applyThemeStyle();
    int rowHeightForNewRow() const;

    GridModel m_model;

    // Properties.
    bool m_asDataGrid = false;
    bool m_alternatingColors = true;
    OleColor m_alternatingColor = 0xF9F5F1;
    qint32 m_progressBarStyle = 1;
    OleColor m_backColor = 0x80000005;
    OleColor m_backColorBkg = 0x808080;
    OleColor m_backColorEdit = 0xC0FFFF;
    OleColor m_backColorFixed = 0x8000000F;
    OleColor m_backColorSel = 0x8000000D;
    OleColor m_foreColor = 0x80000008;
    OleColor m_foreColorEdit = 0x80000008;
    OleColor m_foreColorFixed = 0x80000012;
    OleColor m_foreColorSel = 0x8000000E;
    OleColor m_foreColorTotals = 0xFF;
    OleColor m_focusRectColor = 0xFFFF;
    OleColor m_gridColor = 0xC0C0C0;
    OleColor m_progressBarColor = 0x00C000;
    qint32 m_borderStyle = 1;
    bool m_displayEllipsis = true;
    qint32 m_focusRectMode = 1;
    qint32 m_focusRectStyle = 1;
    bool m_gridLines = true;
    qint32 m_gridLineWidth = 1;
    qint32 m_themeColor = 0;
    qint32 m_themeStyle = 2;
    qint32 m_oleDropMode = 0;
    qint32 m_allowUserResizing = 0;
    bool m_checkBoxes = false;
    bool m_columnHeaders = true;
    bool m_columnSort = false;
    bool m_editable = false;
    qint32 m_editTrigger = 2;
    bool m_fullRowSelect = true;
    bool m_hotHeaderTracking = true;
    bool m_multiSelect = false;
    bool m_redraw = true;
    bool m_scrollTrack = true;
    bool m_enabled = true; // persisted only
    QString m_formatString;
    bool m_locked = false; // persisted only
    qint32 m_rowHeightMin = 0;
    qint32 m_scaleUnits = 1;
    qint32 m_searchColumn = 0;
    QPointer<QObject> m_imageList;

    // State.
    qint32 m_currentRow = -1;
    qint32 m_currentCol = -1;
    qint32 m_mouseCol = 0;
    qint32 m_mouseRow = 0;
    qint32 m_editRow = -1;
    qint32 m_editCol = -1;
    bool m_editing = false;
    qint32 m_hotHeaderColumn = -1;
    bool m_repaintPending = false;
    bool m_layoutPending = false;
    bool m_redrawSuspended = false;
    bool m_savedRedraw = true;
    bool m_mouseTracked = false;
    bool m_hasFocus = false;

    // Metrics (CalcMetrics).
    qint32 m_textFlags = 0;
    qint32 m_checkSize = 0;
    qint32 m_imageTop = 0;
    qint32 m_imageLeft = 0;
    qint32 m_textLeft = 0;
    qint32 m_headerHeight = 0;
    qint32 m_textHeight = 0;

    // Layout and painting state (grid_layout.cpp, grid_paint*.cpp).
    HScroll *m_hScroll1 = nullptr;
    VScroll *m_vScroll1 = nullptr;
    QWidget *m_picture1 = nullptr; // the corner box between the bars
    quint64 m_paintCount = 0;
    quint64 m_layoutCount = 0;
    int m_wheelRemainder = 0;
    GdiPainter *m_paintDc = nullptr;
    int m_paintDepth = 0;

    // Theme style of the bars (ApplyThemeStyle).
    qint32 m_vScrollScheme = 0;
    qint32 m_hScrollScheme = 0;
    OleColor m_cornerColor = 0xD8E9EC;

    QLineEdit *m_txtEdit = nullptr;

    // Input state (grid_input.cpp, grid_edit.cpp, grid_search.cpp).
    qint32 m_mouseDownRow = -1;
    qint32 m_pressedHeaderCol = -1;
    qint32 m_resizeCol = -1;
    qint32 m_resizeColLeft = 0;
    bool m_leftButtonDown = false;
    qint32 m_autoScrollDirection = 0;
    ControlTimer m_autoScrollTimer{this};
    int m_pointerShape = 0;
    bool m_afterDoubleClick = false;
    bool m_suppressTypeAhead = false;
    QString m_typeAheadText;
    qint64 m_typeAheadTick = 0;
    QPointer<QWidget> m_editControl; // the bound control of the running edit
    bool m_endingEdit = false;
};

} // namespace tessellink
