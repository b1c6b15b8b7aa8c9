// The task wizard's schedule page.

#pragma once

// The task wizard's schedule page: the kind list with one panel per kind,
// the catch-up box, and the conversion between its controls and a task's
// schedule (see scheduleform.h for the rules).

#include "app/ui/task/scheduleform.h"

#include <QDateTime>
#include <QWidget>

#include <array>
#include <optional>
#include <utility>

class QComboBox;
class QLabel;
class cTimeType;

namespace tessellink {
class Check;
class VistaDatePicker;
} // namespace tessellink

class SchedulePage : public QWidget
{
    Q_OBJECT
public:
    explicit SchedulePage(QWidget *parent = nullptr);

    // The page's part of the window's load: the date shown is today, the
    // weekday order comes from the locale's first day of the week, the hour
    // lists are relabelled on a 12-hour clock and the day boxes captioned.
    void load(const QDate &today);
    // The defaults of a new task at `now`.
    void setDefaults(const QDateTime &now);

    ScheduleForm form() const;
    void setForm(const ScheduleForm &form);

    void toSchedule(cTimeType &schedule) const { formToSchedule(form(), m_weekdayOrder, schedule); }
    void fromSchedule(const cTimeType &schedule);
    QString checkMessage() const { return scheduleCheckMessage(form()); }
    // After checkMessage refused the page: a date that could not be read
    // gets the focus, its text selected, to be typed again.
    void focusRefusedField();
    // What the page shows, as one text (the wizard's change test).
    QString shownValues() const;

    const WeekdayOrder &weekdayOrder() const { return m_weekdayOrder; }
    void setBackColor(const QColor &colour);

    // Language captions of the page (with a language file loaded).
    void applyLanguage();

    QComboBox *kindList() const { return m_cmbIntervalType; }
    tessellink::VistaDatePicker *dateField() const { return m_dprDate; }
    QWidget *panel(int kind) const { return m_picI.at(size_t(kind)); }
    tessellink::Check *dayBox(int box) const { return m_chkDay.at(size_t(box)); }
    tessellink::Check *retryBox() const { return m_chkRetry; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildKindList();
    void buildOncePanel(const QStringList &hours, const QStringList &sixty);
    void buildDailyPanel(const QStringList &hours, const QStringList &sixty);
    void buildWeeklyPanel(const QStringList &hours, const QStringList &sixty);
    void buildIntervalPanel(const QStringList &hours, const QStringList &sixty);
    void kindChanged(int kind);
    QComboBox *makeList(QWidget *parent, const char *name, const QStringList &entries, int x, int y);
    QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, int x, int y);
    void layoutIntervalRow();
    // The number lists with the kind each belongs to.
    std::array<std::pair<QComboBox *, int>, 9> numberLists() const;
    // The value a number list's field holds: its entry while the field shows
    // that entry's text, else the number typed ("7" is 07); none for a text
    // that is no value of the list. On a 12-hour clock an hour typed from 1
    // to 12 stays in the half of the day the list showed.
    std::optional<int> fieldValue(const QComboBox *list) const;
    // A typed value the list holds becomes its entry.
    void takeTypedValue(QComboBox *list);

    WeekdayOrder m_weekdayOrder{};
    bool m_amPm = false;
    QLabel *m_lblWhen = nullptr;
    QLabel *m_lblWhenAddition = nullptr;
    QComboBox *m_cmbIntervalType = nullptr;
    std::array<QWidget *, 5> m_picI{};
    QLabel *m_lblOn = nullptr;
    tessellink::VistaDatePicker *m_dprDate = nullptr;
    QLabel *m_lblAt = nullptr;
    QComboBox *m_cmbHours = nullptr;
    QComboBox *m_cmbMinutes = nullptr;
    QLabel *m_lblTime = nullptr;
    QComboBox *m_cmbHoursDaily = nullptr;
    QComboBox *m_cmbMinutesDaily = nullptr;
    QLabel *m_lblTimeDaily = nullptr;
    std::array<tessellink::Check *, 7> m_chkDay{};
    QLabel *m_lblAtWeekly = nullptr;
    QComboBox *m_cmbHoursWeekly = nullptr;
    QComboBox *m_cmbMinutesWeekly = nullptr;
    QLabel *m_lblTimeWeekly = nullptr;
    QComboBox *m_cmbDays = nullptr;
    QLabel *m_lblDays = nullptr;
    QComboBox *m_cmbHoursInterval = nullptr;
    QLabel *m_lblHours = nullptr;
    QComboBox *m_cmbMinutesInterval = nullptr;
    QLabel *m_lblMinutes = nullptr;
    tessellink::Check *m_chkRetry = nullptr;
};
