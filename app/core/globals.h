#pragma once

// What is left of the program's shared values: the run state of the message
// box and of the progress window, and two small helpers. The folders and
// settings, the language and shared texts and the recent reports are owned
// by the program state (app/core/programstate.h).

#include <QtGlobal>

#include <optional>

// The progress window shows its details (a setting of the main window).
extern bool detailsVisible;
// State of the message box.
extern bool msgOpen;
extern qint32 msgResult;

// True when an optional argument was given.
template<typename T>
bool hasValue(const std::optional<T> &value)
{
    return value.has_value();
}

// Hooks around every access to the file system; they do nothing, leave the
// state value as it is and return 0.
qint32 beginFileAccess(qint32 state = 0);
qint32 endFileAccess(qint32 state = 0);
