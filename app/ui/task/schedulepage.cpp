// The task wizard's schedule page.

#include "app/ui/task/schedulepage.h"
#include "app/core/programstate.h"
#include "app/ui/common/newcontrol.h"

#include "app/core/datekeys.h"
#include "app/core/language.h"
#include "app/ui/common/messagebox.h"
#include "app/ui/common/windowfit.h"
#include "app/engine/timetype.h"

#include <tessellink/check.h>
#include <tessellink/vistadatepicker.h>

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>

namespace {

// All five kind panels share this one rectangle (unscaled), so they lie on top of each other and
// kindChanged shows only one; the retry box goes below its bottom.
constexpr int panelTop = 104;
constexpr int panelHeight = 90;

// Looks up the caption stored under "TaskCaptions." plus the control's name, passing an empty text
// as getText's fallback.
QString captionText(const QString &name)
{
    return getText(QStringLiteral("TaskCaptions.") + name, QString());
}

} // namespace

// Top to bottom: the texts above the kind list, the list, one panel per
// kind (each with its time fields), the catch-up box.
SchedulePage::SchedulePage(QWidget *parent)
    : QWidget(parent)
{
    // This must run first: it creates the five panels in m_picI, which the build*Panel calls below
    // fill by kind index.
    buildKindList();
    // Both entry lists are built once and shared by every number list. A list's index is always
    // its value, so index 7 means 7, and setDefaults, setForm and fieldValue all rely on that.
    const QStringList hours = twoDigitEntries(24);
    const QStringList sixty = twoDigitEntries(60);
    buildOncePanel(hours, sixty);
    buildDailyPanel(hours, sixty);
    buildWeeklyPanel(hours, sixty);
    buildIntervalPanel(hours, sixty);

    // The retry box is a child of the page, not of a panel, so kindChanged can move it below
    // whichever panel is shown.
    m_chkRetry = newControl<tessellink::Check>(this);
    m_chkRetry->setObjectName(QStringLiteral("chkRetry"));
    m_chkRetry->setCaption(QStringLiteral("Auftrag nachholen, wenn die Zeit bereits abgelaufen ist."));
    m_chkRetry->resize(scaled(440), scaled(20));

    // The clock labels follow every change of their hour list.
    const auto follow = [this](QComboBox *list, QLabel *label) {
        // The label is the connection's context, so the connection ends with the label. m_amPm is
        // read on each change, so the clock style set later in load applies.
        connect(list, &QComboBox::currentIndexChanged, label,
                [this, label](int hour) { label->setText(clockLabel(hour, m_amPm)); });
    };
    follow(m_cmbHours, m_lblTime);
    follow(m_cmbHoursDaily, m_lblTimeDaily);
    follow(m_cmbHoursWeekly, m_lblTimeWeekly);
    connect(m_cmbIntervalType, &QComboBox::currentIndexChanged, this, &SchedulePage::kindChanged);
    // The kind list got its entries before this connection was made, so no signal has shown a
    // panel yet; this call shows the first panel and places the retry box.
    kindChanged(0);
}

// The two texts, the kind list and the five panels the kinds show (the
// panel of "Nach dem Anmelden" stays empty).
void SchedulePage::buildKindList()
{
    m_lblWhen = makeLabel(this, "lblWhen",
                          QStringLiteral("Eine Überprüfung kann einmalig, nach dem Anmelden, täglich, wöchentlich oder "
                                         "in einem festen Intervall durchgeführt werden."),
                          20, 8);
    m_lblWhen->setWordWrap(true);
    m_lblWhen->resize(scaled(480), scaled(34));
    m_lblWhenAddition =
        makeLabel(this, "lblWhenAddition",
                  QStringLiteral("Bitte wählen Sie, wann dieser Auftrag gestartet werden soll."), 20, 46);
    m_cmbIntervalType = new QComboBox(this);
    m_cmbIntervalType->setObjectName(QStringLiteral("cmbIntervalType"));
    m_cmbIntervalType->addItems({QStringLiteral("Einmalig"), QStringLiteral("Nach dem Anmelden"),
                                 QStringLiteral("Täglich"), QStringLiteral("Wöchentlich"),
                                 QStringLiteral("Intervall")});
    m_cmbIntervalType->move(scaled(20), scaled(68));
    m_cmbIntervalType->adjustSize();

    // Panel index equals the kind list's index. Panel 1 ("Nach dem Anmelden") gets no controls,
    // and autoFillBackground lets the panels paint a background colour.
    for (int kind = 0; kind < 5; ++kind) {
        auto *panel = new QWidget(this);
        panel->setObjectName(QStringLiteral("PicI%1").arg(kind));
        panel->setGeometry(scaled(QRect(20, panelTop, 480, panelHeight)));
        panel->setAutoFillBackground(true);
        m_picI[size_t(kind)] = panel;
    }
}

// Once: a date and a time.
void SchedulePage::buildOncePanel(const QStringList &hours, const QStringList &sixty)
{
    QWidget *once = m_picI[0];
    m_lblOn = makeLabel(once, "lblOn", QStringLiteral("am"), 0, 8);
    m_dprDate = newControl<tessellink::VistaDatePicker>(once);
    m_dprDate->setObjectName(QStringLiteral("dprDate"));
    m_dprDate->setDescriptionFormat(QStringLiteral("Short Date"));
    m_dprDate->setGeometry(scaled(QRect(40, 4, 130, tessellink::VistaDatePicker::kHeight)));
    // Enter on a typed date that cannot be read refuses it with words (the
    // picker alone would put the last chosen date back without a word).
    m_dprDate->textBox()->installEventFilter(this);
    m_lblAt = makeLabel(once, "lblAt", QStringLiteral("um"), 190, 8);
    m_cmbHours = makeList(once, "cmbHours", hours, 220, 4);
    makeLabel(once, "lblColon", QStringLiteral(":"), 275, 8);
    m_cmbMinutes = makeList(once, "cmbMinutes", sixty, 285, 4);
    m_lblTime = makeLabel(once, "lblTime", QStringLiteral("Uhr"), 345, 8);
}

// Daily: a time.
void SchedulePage::buildDailyPanel(const QStringList &hours, const QStringList &sixty)
{
    QWidget *daily = m_picI[2];
    m_cmbHoursDaily = makeList(daily, "cmbHoursDaily", hours, 0, 4);
    makeLabel(daily, "lblColonDaily", QStringLiteral(":"), 55, 8);
    m_cmbMinutesDaily = makeList(daily, "cmbMinutesDaily", sixty, 65, 4);
    m_lblTimeDaily = makeLabel(daily, "lblTimeDaily", QStringLiteral("Uhr"), 125, 8);
}

// Weekly: a box per weekday in two rows, and a time.
void SchedulePage::buildWeeklyPanel(const QStringList &hours, const QStringList &sixty)
{
    QWidget *weekly = m_picI[3];
    static const char *const dayNames[] = {"Montag",  "Dienstag", "Mittwoch", "Donnerstag",
                                           "Freitag", "Samstag",  "Sonntag"};
    for (int box = 0; box < 7; ++box) {
        auto *day = newControl<tessellink::Check>(weekly);
        day->setObjectName(QStringLiteral("chkDay%1").arg(box));
        // The German names are only starting captions; load replaces them with the locale's day
        // names.
        day->setCaption(QString::fromUtf8(dayNames[box]));
        // Four boxes per row, 115 units apart, in rows 24 units apart. For example, box 5 gives
        // column 5 % 4 = 1 and row 5 / 4 = 1, so it sits at (115, 24).
        day->setGeometry(scaled(QRect((box % 4) * 115, (box / 4) * 24, 112, 20)));
        m_chkDay[size_t(box)] = day;
    }
    m_lblAtWeekly = makeLabel(weekly, "lblAtWeekly", QStringLiteral("um"), 0, 60);
    m_cmbHoursWeekly = makeList(weekly, "cmbHoursWeekly", hours, 30, 56);
    makeLabel(weekly, "lblColonWeekly", QStringLiteral(":"), 85, 60);
    m_cmbMinutesWeekly = makeList(weekly, "cmbMinutesWeekly", sixty, 95, 56);
    m_lblTimeWeekly = makeLabel(weekly, "lblTimeWeekly", QStringLiteral("Uhr"), 155, 60);
}

// Interval: days, hours and minutes in one row, laid out by their widths.
void SchedulePage::buildIntervalPanel(const QStringList &hours, const QStringList &sixty)
{
    QWidget *interval = m_picI[4];
    // The day count uses the 60-entry list, so an interval holds 0 to 59 days.
    m_cmbDays = makeList(interval, "cmbDays", sixty, 0, 4);
    m_lblDays = makeLabel(interval, "lblDays", QStringLiteral("Tag(e)"), 60, 8);
    // The x of 0 here and below is a placeholder; layoutIntervalRow places these controls after
    // the labels have been sized.
    m_cmbHoursInterval = makeList(interval, "cmbHoursInterval", hours, 0, 4);
    m_lblHours = makeLabel(interval, "lblHours", QStringLiteral("Stunde(n)"), 0, 8);
    m_cmbMinutesInterval = makeList(interval, "cmbMinutesInterval", sixty, 0, 4);
    m_lblMinutes = makeLabel(interval, "lblMinutes", QStringLiteral("Minute(n)"), 0, 8);
    layoutIntervalRow();
}

// The list is 52 x 24 units before scaling, with the given top-left position.
QComboBox *SchedulePage::makeList(QWidget *parent, const char *name, const QStringList &entries, int x, int y)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(QLatin1String(name));
    list->addItems(entries);
    // The list drops down 12 entries at a time, whether it holds 24 or 60.
    list->setMaxVisibleItems(12);
    list->setGeometry(scaled(QRect(x, y, 52, 24)));
    // A number is typed as it is meant ("7" is 07): no entry is completed
    // from a first digit, and no typed text becomes an entry. A text that is
    // no value of the list stays to be refused with words when the page is
    // left.
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    list->setCompleter(nullptr);
    // The typed value is taken before the list matches the text to its first
    // entry of that text (a 12-hour list has each twice).
    list->lineEdit()->installEventFilter(this);
    return list;
}

// Plain text keeps captions from a language file from being read as rich text. adjustSize fits the
// label to its caption, so each caption change needs another adjustSize.
QLabel *SchedulePage::makeLabel(QWidget *parent, const char *name, const QString &text, int x, int y)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->move(scaled(x), scaled(y));
    label->adjustSize();
    return label;
}

// m_cmbDays and m_lblDays keep their positions from makeList and makeLabel; everything after them
// is chained.
void SchedulePage::layoutIntervalRow()
{
    // Translated label widths keep the row readable: each piece starts after
    // the one before it.
    m_lblDays->adjustSize();
    m_lblHours->adjustSize();
    m_lblMinutes->adjustSize();
    // right() + 1 is the first pixel past a widget. For example, if the days label ends at pixel
    // 109, the hours list starts at 118. The gaps of 8 and 4 are raw pixels, not passed through
    // scaled().
    m_cmbHoursInterval->move(m_lblDays->geometry().right() + 1 + 8, m_cmbHoursInterval->y());
    m_lblHours->move(m_cmbHoursInterval->geometry().right() + 1 + 4, m_lblHours->y());
    m_cmbMinutesInterval->move(m_lblHours->geometry().right() + 1 + 8, m_cmbMinutesInterval->y());
    m_lblMinutes->move(m_cmbMinutesInterval->geometry().right() + 1 + 4, m_lblMinutes->y());
}

void SchedulePage::kindChanged(int kind)
{
    // Kind 1 ("Nach dem Anmelden") shows no retry box.
    m_chkRetry->setVisible(kind != 1);
    // This guards against an index outside the five panels, such as -1 from a cleared list. For
    // such a kind the loop below hides every panel.
    if (kind >= 0 && kind < 5)
        m_chkRetry->move(m_picI[0]->x(), m_picI[size_t(kind)]->geometry().bottom() + 1 + scaled(8));
    for (int i = 0; i < 5; ++i)
        m_picI[size_t(i)]->setVisible(i == kind);
}

void SchedulePage::load(const QDate &today)
{
    m_dprDate->setDateSelected(QDateTime(today, QTime(0, 0)));
    const Qt::DayOfWeek firstDay = QLocale().firstDayOfWeek();
    // toSchedule and fromSchedule convert through this order, so load must run before them.
    m_weekdayOrder = buildWeekdayOrder(firstDay);
    // The clock style is the program's, decided once at start.
    m_amPm = programState().settings.clockUsesAmPm();
    // Only the texts change: each list keeps 24 entries whose indices are still the hours 0 to 23.
    // That is why a 12-hour list shows each text twice.
    if (m_amPm) {
        const QStringList labels = hourListEntries(true);
        for (QComboBox *list : {m_cmbHours, m_cmbHoursDaily, m_cmbHoursWeekly}) {
            for (int hour = 0; hour < 24; ++hour)
                list->setItemText(hour, labels.at(hour));
        }
    }
    for (QLabel *label : {m_lblTime, m_lblTimeDaily, m_lblTimeWeekly})
        label->setText(clockLabel(0, m_amPm));
    // setItemText does not change the current index, so no signal updates these labels; they are
    // set here for the hours the lists now hold.
    m_lblTime->setText(clockLabel(m_cmbHours->currentIndex(), m_amPm));
    m_lblTimeDaily->setText(clockLabel(m_cmbHoursDaily->currentIndex(), m_amPm));
    m_lblTimeWeekly->setText(clockLabel(m_cmbHoursWeekly->currentIndex(), m_amPm));
    // Each box is captioned with the locale's long name of the weekday that dayOfBox assigns to it
    // for the locale's first day.
    for (int box = 0; box < 7; ++box)
        m_chkDay[size_t(box)]->setCaption(QLocale().dayName(dayOfBox(box, firstDay), QLocale::LongFormat));
    // Without a loaded language, the German starting captions stay; the day box captions come from
    // the locale either way.
    if (programState().texts.languageLoaded())
        applyLanguage();
    // Captions may have changed width above, so the interval row is placed again.
    layoutIntervalRow();
}

void SchedulePage::applyLanguage()
{
    // Kinds 0 to 4 use the keys Task.IntervalItem1 to Task.IntervalItem5.
    for (int kind = 0; kind < 5; ++kind)
        m_cmbIntervalType->setItemText(kind, getText(QStringLiteral("Task.IntervalItem%1").arg(kind + 1), QString()));
    m_cmbIntervalType->adjustSize();
    m_dprDate->setTodayCaption(getText(QStringLiteral("Task.TodayCaption"), QStringLiteral("Today")));
    m_lblOn->setText(captionText(QStringLiteral("lblOn")));
    m_lblAt->setText(captionText(QStringLiteral("lblAt")));
    m_lblHours->setText(captionText(QStringLiteral("lblHours")));
    m_lblDays->setText(captionText(QStringLiteral("lblDays")));
    m_lblMinutes->setText(captionText(QStringLiteral("lblMinutes")));
    m_chkRetry->setCaption(captionText(QStringLiteral("chkRetry")));
    m_lblWhen->setText(captionText(QStringLiteral("lblWhen")));
    m_lblWhenAddition->setText(captionText(QStringLiteral("lblWhenAddition")));
    // The weekly panel's "um" label copies the once panel's caption, so one key serves both.
    m_lblAtWeekly->setText(m_lblAt->text());
    // m_lblWhen keeps its fixed, word-wrapped size. The interval labels are sized in
    // layoutIntervalRow.
    for (QLabel *label : {m_lblOn, m_lblAt, m_lblAtWeekly, m_lblWhenAddition})
        label->adjustSize();
}

void SchedulePage::setDefaults(const QDateTime &now)
{
    m_cmbIntervalType->setCurrentIndex(0);
    // If the index is already 0, setCurrentIndex emits no signal, so the panel and the retry box
    // are set explicitly.
    kindChanged(0);
    // Each new task starts on the day it is made, whatever an earlier
    // opening left in the field.
    m_dprDate->setDateSelected(QDateTime(now.date(), QTime(0, 0)));
    const int hour = now.time().hour();
    const int minute = now.time().minute();
    // Because index equals value, a task made at 14:05 gets index 14 in each hour list and 5 in
    // each minute list.
    for (QComboBox *list : {m_cmbHours, m_cmbHoursDaily, m_cmbHoursWeekly})
        list->setCurrentIndex(hour);
    for (QComboBox *list : {m_cmbMinutes, m_cmbMinutesDaily, m_cmbMinutesWeekly})
        list->setCurrentIndex(minute);
    m_cmbDays->setCurrentIndex(0);
    m_cmbHoursInterval->setCurrentIndex(0);
    m_cmbMinutesInterval->setCurrentIndex(0);
    // A new task starts with the retry box ticked, no weekday ticked and an interval of 0 days, 0
    // hours and 0 minutes.
    m_chkRetry->setValue(1);
    for (tessellink::Check *day : m_chkDay)
        day->setValue(0);
}

// Each kind number is the kind list's index for that panel. focusRefusedField walks the lists in
// this order, so within a kind the hours list is checked before the minutes.
std::array<std::pair<QComboBox *, int>, 9> SchedulePage::numberLists() const
{
    return {{{m_cmbHours, 0},
             {m_cmbMinutes, 0},
             {m_cmbHoursDaily, 2},
             {m_cmbMinutesDaily, 2},
             {m_cmbHoursWeekly, 3},
             {m_cmbMinutesWeekly, 3},
             {m_cmbDays, 4},
             {m_cmbHoursInterval, 4},
             {m_cmbMinutesInterval, 4}}};
}

std::optional<int> SchedulePage::fieldValue(const QComboBox *list) const
{
    const QString text = list->currentText().trimmed();
    const int index = list->currentIndex();
    // A field still showing its current entry's text gives that entry's index, so a picked "07" or
    // a 12-hour text shown twice needs no parsing.
    if (index >= 0 && text == list->itemText(index))
        return index;
    // Only one to three digits count as typed, so "007" gives 7, while "-1", "7a" or "1000" give
    // no value.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,3}$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const int typed = text.toInt();
    const bool clockHour = list == m_cmbHours || list == m_cmbHoursDaily || list == m_cmbHoursWeekly;
    // The typed 12-hour hour keeps the half of the day the list showed. For example, "7" with
    // index 15 gives 7 + 12 = 19, and "12" with index 3 gives 0. Typing 0 or 13 to 23 falls
    // through and is read as a 24-hour hour.
    if (clockHour && m_amPm && typed >= 1 && typed <= 12)
        return typed % 12 + (index >= 12 ? 12 : 0);
    // A value must be one of the list's indices: "60" is refused in a minutes list of 60 entries,
    // and "24" in an hour list.
    if (typed >= list->count())
        return std::nullopt;
    return typed;
}

void SchedulePage::takeTypedValue(QComboBox *list)
{
    if (const auto value = fieldValue(list)) {
        list->setCurrentIndex(*value);
        // The field shows the entry's own text again (for example, "7" becomes "07"), so the next
        // fieldValue takes the first branch. A refused text stays as typed for form to report.
        list->setEditText(list->itemText(*value));
    }
}

bool SchedulePage::eventFilter(QObject *watched, QEvent *event)
{
    // shownDate is empty while the typed date text cannot be read.
    if (watched == m_dprDate->textBox() && event->type() == QEvent::KeyPress
        && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return
            || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Enter)
        && !m_dprDate->shownDate()) {
        // Only the kind and the date fields are set, so scheduleCheckMessage words the refusal
        // just as it would on leaving the page. The other fields keep ScheduleForm's defaults.
        ScheduleForm typed;
        typed.kind = cTimeType::scheduleOnce;
        typed.dateRead = false;
        typed.dateText = m_dprDate->textBox()->text();
        msgBox(scheduleCheckMessage(typed), msgExclamation, window()->windowTitle(), nullptr);
        focusRefusedField();
        // Returning true consumes the key, so the picker never sees this Enter.
        return true;
    }
    // Leaving a number field or pressing Enter in it both confirm the typed text.
    const bool confirms =
        event->type() == QEvent::FocusOut
        || (event->type() == QEvent::KeyPress
            && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return
                || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Enter));
    if (confirms) {
        for (const auto &[list, kind] : numberLists()) {
            if (watched == list->lineEdit())
                takeTypedValue(list);
        }
    }
    // The event then goes on to the field. By then its text is an entry's own text, so the list's
    // own matching finds that entry.
    return QWidget::eventFilter(watched, event);
}

ScheduleForm SchedulePage::form() const
{
    ScheduleForm f;
    f.kind = m_cmbIntervalType->currentIndex();
    // What the field shows, typed or picked, whether or not it was confirmed.
    if (const auto shown = m_dprDate->shownDate()) {
        f.date = shown->date();
    } else {
        f.dateRead = false;
        f.dateText = m_dprDate->textBox()->text();
    }
    // Each number as its field holds it, typed or picked; the first field of
    // the chosen kind that holds none refuses the page.
    const auto read = [&](const QComboBox *list, int kind, int &value) {
        const auto held = fieldValue(list);
        // A refused field still yields the list's current index as its number.
        value = held.value_or(list->currentIndex());
        if (!held && kind == f.kind && f.numbersRead) {
            f.numbersRead = false;
            f.numberText = list->currentText();
            // The largest value the list holds: 23 for hours, 59 for minutes and days.
            f.numberLimit = list->count() - 1;
        }
    };
    read(m_cmbHours, 0, f.hour);
    read(m_cmbMinutes, 0, f.minute);
    read(m_cmbHoursDaily, 2, f.hourDaily);
    read(m_cmbMinutesDaily, 2, f.minuteDaily);
    read(m_cmbHoursWeekly, 3, f.hourWeekly);
    read(m_cmbMinutesWeekly, 3, f.minuteWeekly);
    for (int box = 0; box < 7; ++box)
        f.dayBoxes[size_t(box)] = m_chkDay[size_t(box)]->Value() == 1;
    read(m_cmbDays, 4, f.intervalDays);
    read(m_cmbHoursInterval, 4, f.intervalHours);
    read(m_cmbMinutesInterval, 4, f.intervalMinutes);
    f.retry = m_chkRetry->Value() == 1;
    return f;
}

void SchedulePage::setForm(const ScheduleForm &f)
{
    m_cmbIntervalType->setCurrentIndex(f.kind);
    // This is called explicitly for the same reason as in setDefaults: an unchanged index emits no
    // signal.
    kindChanged(f.kind);
    // An invalid date leaves the picker's current date in place.
    if (f.date.isValid())
        m_dprDate->setDateSelected(QDateTime(f.date, QTime(0, 0)));
    // The form's numbers are used directly as list indices.
    m_cmbHours->setCurrentIndex(f.hour);
    m_cmbMinutes->setCurrentIndex(f.minute);
    m_cmbHoursDaily->setCurrentIndex(f.hourDaily);
    m_cmbMinutesDaily->setCurrentIndex(f.minuteDaily);
    m_cmbHoursWeekly->setCurrentIndex(f.hourWeekly);
    m_cmbMinutesWeekly->setCurrentIndex(f.minuteWeekly);
    for (int box = 0; box < 7; ++box)
        m_chkDay[size_t(box)]->setValue(f.dayBoxes[size_t(box)] ? 1 : 0);
    m_cmbDays->setCurrentIndex(f.intervalDays);
    m_cmbHoursInterval->setCurrentIndex(f.intervalHours);
    m_cmbMinutesInterval->setCurrentIndex(f.intervalMinutes);
    m_chkRetry->setValue(f.retry ? 1 : 0);
}

void SchedulePage::focusRefusedField()
{
    const int kind = m_cmbIntervalType->currentIndex();
    // A date that cannot be read is refused only for kind 0, and it takes the focus before any
    // number field.
    if (kind == 0 && !m_dprDate->shownDate()) {
        m_dprDate->textBox()->setFocus(Qt::OtherFocusReason);
        m_dprDate->textBox()->selectAll();
        return;
    }
    for (const auto &[list, listKind] : numberLists()) {
        // The first field of the chosen kind in numberLists order that holds no value gets the
        // focus.
        if (listKind == kind && !fieldValue(list)) {
            list->setFocus(Qt::OtherFocusReason);
            list->lineEdit()->selectAll();
            return;
        }
    }
}

QString SchedulePage::shownValues() const
{
    // The values are the shown texts, so a typed "7" and a picked "07" count as different.
    QStringList values{QString::number(m_cmbIntervalType->currentIndex()), m_dprDate->textBox()->text()};
    for (const auto &[list, kind] : numberLists())
        values << list->currentText();
    for (const tessellink::Check *day : m_chkDay)
        values << QString::number(day->Value());
    values << QString::number(m_chkRetry->Value());
    // The separator keeps neighbouring values apart, so "1","23" and "12","3" give different
    // texts.
    return values.join(QChar(0x1F));
}

void SchedulePage::fromSchedule(const cTimeType &schedule)
{
    // The form is started from what the page shows, so any field that scheduleToForm does not set
    // keeps its current value.
    ScheduleForm f = form();
    scheduleToForm(schedule, m_weekdayOrder, f);
    setForm(f);
}

void SchedulePage::setBackColor(const QColor &colour)
{
    for (QWidget *panel : m_picI) {
        setFixedBackground(panel, colour);
    }
    // Red goes in the low byte, then green, then blue. For example, (255, 128, 0) gives 0x0080FF.
    const quint32 ole = quint32(colour.red()) | (quint32(colour.green()) << 8) | (quint32(colour.blue()) << 16);
    for (tessellink::Check *day : m_chkDay)
        day->setBackColor(ole);
    m_chkRetry->setBackColor(ole);
}
