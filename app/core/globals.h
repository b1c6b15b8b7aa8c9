// hasValue, the one helper every layer shares.

#pragma once

// A small helper shared by every layer; no state lives here. The folders
// and settings, the language and shared texts and the recent reports are
// owned by the program state (app/core/programstate.h), the run state by the
// main window's run controller (app/ui/main/runcontroller.h), the message
// boxes' state by the message box (app/ui/common/messagebox.h).

#include <QtGlobal>

#include <optional>

// True when an optional argument was given.
template<typename T>
bool hasValue(const std::optional<T> &value)
{
    return value.has_value();
}
