// VistaDatePicker: the date field with its drop-down calendar.

#pragma once

#include "tessellink/control.h"
#include "tessellink/controltimer.h"

#include <QDateTime>
#include <QImage>
#include <QPointer>
#include <QString>

#include <array>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;

namespace tessellink {

class VistaButton;

namespace datepicker {
struct MonthGrid;
class Area;
} // namespace datepicker

// The date field: a one-line text box that shows the selected date in
// DescriptionFormat, with a drop-down button that opens a calendar panel.
// A date is committed by typing it and pressing Enter, or by picking it in
// the calendar (OK, a double-click, Enter or the space key); every commit
// raises DateChanged, whether or not the date changed. The control is
// always 21 pixels high.
class TESSELLINK_EXPORT VistaDatePicker : public Control
{
    Q_OBJECT
    Q_PROPERTY(QString TodayCaption READ TodayCaption WRITE setTodayCaption)
    Q_PROPERTY(QString DescriptionFormat READ DescriptionFormat WRITE setDescriptionFormat)
    Q_PROPERTY(bool ShowNonMonthDays READ ShowNonMonthDays WRITE setShowNonMonthDays)
    Q_PROPERTY(qint32 FirstDayOfWeek READ FirstDayOfWeek WRITE setFirstDayOfWeek)
    Q_PROPERTY(bool ShowToolTips READ ShowToolTips WRITE setShowToolTips)
    Q_PROPERTY(QDateTime DateSelected READ DateSelected WRITE setDateSelected)
    Q_PROPERTY(bool ShortDayNames READ ShortDayNames WRITE setShortDayNames)

public:
    enum : DispId {
        DISPID_ShortDayNames = 0x68030000,
        DISPID_DateSelected = 0x68030001,
        DISPID_ShowToolTips = 0x68030002,
        DISPID_FirstDayOfWeek = 0x68030003,
        DISPID_ShowNonMonthDays = 0x68030004,
        DISPID_DescriptionFormat = 0x68030005,
        DISPID_TodayCaption = 0x68030006,
    };
    enum : DispId {
        DISPID_DateChanged = 1,
    };

    // Sizes of the calendar and the field's height, in pixels at the 9-point
    // desktop font; a larger one grows them by desktopFontRatio().
    static constexpr int kCellWidth = 26;
    static constexpr int kCellHeight = 18;
    static constexpr int kGridLeft = 5;
    static constexpr int kGridTop = 42;
    static constexpr int kHeight = 21;

    explicit VistaDatePicker(QWidget *parent = nullptr);
    ~VistaDatePicker() override;

    static const ClassInfo &staticClassInfo();
    const ClassInfo &classInfo() const override { return staticClassInfo(); }

    QString TodayCaption() const;
    void setTodayCaption(const QString &caption);
    QString DescriptionFormat() const { return m_descriptionFormat; }
    // Shows the selected date in the new format at once; raises nothing.
    void setDescriptionFormat(const QString &format);
    bool ShowNonMonthDays() const { return m_showNonMonthDays; }
    void setShowNonMonthDays(bool value);
    // 0 the system's first day of the week, 1 Sunday .. 7 Saturday; any
    // other value raises Error 5 and keeps the old one.
    qint32 FirstDayOfWeek() const { return m_firstDayOfWeek; }
    void setFirstDayOfWeek(qint32 value);
    bool ShowToolTips() const { return m_showToolTips; }
    void setShowToolTips(bool value);
    QDateTime DateSelected() const { return m_dateSelected; }
    // The date the field shows, however it got there: the selected date
    // while the text is still its own, else the text as typed, read as a
    // date (time of day included when one was typed). Nothing when the
    // text is no date. Reading it commits nothing.
    std::optional<QDateTime> shownDate() const;
    // Commits the date part of `value` and raises DateChanged.
    void setDateSelected(const QDateTime &value);
    bool ShortDayNames() const { return m_shortDayNames; }
    void setShortDayNames(bool value);

    void readProperties(const PropertyBag &bag) override;
    void writeProperties(PropertyBag &bag) const override;

    // ---- what the calendar shows (read-only views) ----
    bool isPopupOpen() const { return m_popupOpen; }
    QWidget *calendarPanel() const;
    QWidget *dayGridArea() const;
    QWidget *hoverSelector() const;
    QWidget *dropDownButton() const;
    QLineEdit *textBox() const { return m_txtDate; }
    VistaButton *prevButton() const { return m_cmdPrev; }
    VistaButton *nextButton() const { return m_cmdNext; }
    VistaButton *todayButton() const { return m_cmdToday; }
    VistaButton *okButton() const { return m_cmdOK; }
    QLabel *monthLabel() const { return m_lblDate; }
    QLabel *selectedLabel() const { return m_lblSelected; }
    QDate viewMonth() const { return m_viewMonth; }
    QDateTime highlightDate() const { return m_highlightDate; }
    int selCol() const;
    int selRow() const;
    int effectiveFirstDay() const { return m_effectiveFirstDay; }
    qint32 dropDownState() const { return m_dropDownState; }
    QStringList dayNames() const;
    const datepicker::MonthGrid &monthGrid() const { return *m_grid; }
    // The panel's image, the day grid drawn into it.
    QImage calendarImage() const;
    // The focus timer and the leave watch.
    ControlTimer *focusTimer() const { return m_tmrFocus; }
    ControlTimer *hoverTimer() const { return m_tmrHover; }

signals:
    void DateChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildCalendar();
    void buildDayArea();
    void buildCalendarButtons();
    void buildCalendarLabels();
    void layoutField();
    void SetDate(const QDateTime &date, bool raise);
    // DateSelected in DescriptionFormat, as the field shows it.
    QString selectedText() const;
    void SetDropDownState(qint32 state, bool watch);
    void PaintDropDown();
    bool IsMouseOverWatched() const;
    void ShowMonth(const QDateTime &date, bool redraw, bool highlightFirst);
    void ShowPopup();
    void ClosePopup();
    void DrawDayNames();
    void ComputeDayNames();
    void ResolveFirstDay();
    void DrawDays();
    void DrawCellTile(QImage &target, int tile, int x, int y);
    void DrawDayText(QImage &target, const QString &text, bool otherMonth, bool isToday, int x, int y, qint32 colour);
    void PaintSelector(int tile);
    void openFromField();

    void dropDownMouseDown(const QPoint &point);
    void dropDownMouseMove(const QPoint &point);
    void dropDownMouseUp(const QPoint &point);
    void hoverTick();
    void focusTick();
    void daysMouseMove(const QPoint &point);
    void selectorMouseDown();
    void selectorMouseMove(const QPoint &point);
    void selectorMouseUp(const QPoint &point);
    void prevClick();
    void nextClick();
    void todayClick();
    void okClick();
    bool calendarKey(QKeyEvent *event, bool down);
    void stepSelectedDay(int key);
    void stepIntoAdjacentMonth(int key, int col);
    void textKeyDown(QKeyEvent *event);
    bool isOwnWidget(const QObject *object) const;

    // Properties.
    QString m_descriptionFormat;
    bool m_showNonMonthDays = true;
    qint32 m_firstDayOfWeek = 0;
    bool m_shortDayNames = false;
    bool m_showToolTips = true;
    QDateTime m_dateSelected;

    // Calendar state.
    std::unique_ptr<datepicker::MonthGrid> m_grid;
    QDate m_viewMonth;
    QDateTime m_highlightDate;
    std::array<QString, 7> m_dayNames;
    int m_hoverCol = 0;
    int m_hoverRow = 0;
    bool m_selectorPressed = false;
    bool m_popupOpen = false;
    bool m_focusByMouse = false;
    QPointer<QWidget> m_watchedWindow;
    qint32 m_dropDownState = 0;
    bool m_dropDownPressed = false;
    qint32 m_effectiveFirstDay = 0;
    QPointer<QWidget> m_ownerWindow;
    bool m_watchingApplication = false;

    // Constituents.
    datepicker::Area *m_picDropDown = nullptr;
    datepicker::Area *m_picText = nullptr;
    QLineEdit *m_txtDate = nullptr;
    datepicker::Area *m_picCalendar = nullptr;
    datepicker::Area *m_picDays = nullptr;
    datepicker::Area *m_picSelector = nullptr;
    VistaButton *m_cmdNext = nullptr;
    VistaButton *m_cmdPrev = nullptr;
    VistaButton *m_cmdToday = nullptr;
    VistaButton *m_cmdOK = nullptr;
    QLabel *m_lblDate = nullptr;
    QLabel *m_lblSelected = nullptr;
    ControlTimer *m_tmrHover = nullptr;
    ControlTimer *m_tmrFocus = nullptr;
};

} // namespace tessellink
