// The state one run of the program shares between its parts: ProgramState.

#pragma once

// The state one run of the program shares between its parts, in three owned
// objects: the folders and start settings (AppSettings), the language texts
// and the texts built from them (SharedTexts), and the recent reports with the
// standard task (RecentReports). The task list and its schedule objects
// (app/engine/tasklist.h) belong to the main window.
//
// `main` owns the program's ProgramState for the program's life. A
// ProgramState installs itself while it lives, and the parts reach it through
// programState(); a test makes a fresh one to start from a clean state, and
// the one before comes back when it ends. Before any is made, a built-in one
// serves.

#include "app/core/appsettings.h"
#include "app/core/recentreports.h"
#include "app/core/sharedtexts.h"

class ProgramState
{
public:
    ProgramState();
    ~ProgramState();
    ProgramState(const ProgramState &) = delete;
    ProgramState &operator=(const ProgramState &) = delete;

    AppSettings settings;
    SharedTexts texts;
    RecentReports reports;

private:
    ProgramState *m_previous = nullptr;
};

// The installed state.
ProgramState &programState();
