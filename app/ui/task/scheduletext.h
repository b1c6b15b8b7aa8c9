// The description text of a schedule, as the task list shows it.

#pragma once

// The description text of a schedule as the task list shows it ("Täglich um
// 08:30", "Wöchentlich am Montag, Mittwoch um 08:30", "Alle 5 Minuten", ...).

#include "app/ui/task/scheduleform.h"

#include <QString>

#include <array>

// The text without its first character when that is "0": "05" gives "5",
// "00" gives "0", "10" stays "10".
QString stripLeadingZero(const QString &text);

// The description of the schedule the page shows. `boxCaptions` are the
// captions of the seven day boxes (box 0 first); the weekly text lists the
// ticked days Sunday first, whatever day the week starts on.
QString scheduleDescription(const ScheduleForm &form, const WeekdayOrder &order,
                            const std::array<QString, 7> &boxCaptions);
