#pragma once

// The task wizard's finish: the pages become a task, the engine writes its
// task file, and the task enters the task list, "tasks.dat" and the
// scheduler.

class frmMain;
class frmTask;

// Connects the wizard to the main window: the name test reads the task grid,
// the main window is disabled while the wizard is open, and finishing the
// wizard commits the task.
void connectTaskWizard(frmMain &main, frmTask &wizard);

// Commits a new task from the wizard's pages. Refused (false, the wizard and
// its task left as they are) while a run holds the engine. Otherwise the task
// file is written by the engine in the tasks folder; when it exists, the task
// gets its ticked row in the task grid (tag: the task file, newest first), its
// schedule object and its line in "tasks.dat", and the user is told it was
// added; when no file matched and no task file was written the user is told
// the task was not added, and nothing is listed. A cancelled run says nothing.
// The wizard is closed in every case but the refusal.
bool commitNewTask(frmMain &main, frmTask &wizard);
