// The task wizard's finish: the task, its file and its place in the lists.

#pragma once

// The task wizard's finish: the pages become a task, the engine writes its
// task file, and the task enters the task list, "tasks.dat" and the
// scheduler.

class frmMain;
class frmTask;

// Connects the wizard to the main window: the name test reads the task list,
// the main window is disabled while the wizard is open, and finishing the
// wizard commits the task: a new one (Changed false) through commitNewTask,
// an edited one through commitEditedTask.
void connectTaskWizard(frmMain &main, frmTask &wizard);

// Commits a new task from the wizard's pages. Refused (false, the wizard and
// its task left as they are) while a run holds the engine. Otherwise the task
// file is written by the engine in the tasks folder; when it exists, the task
// gets its ticked row in the task grid (tag: the task file, newest first), its
// schedule object and its line in "tasks.dat", and the user is told it was
// added; when no file matched and no task file was written the user is told
// the task was not added, nothing is listed, and the wizard comes back on its
// locations page with everything entered (returnToLocations). A cancelled run
// says nothing. The wizard is closed in every other case but the refusal.
bool commitNewTask(frmMain &main, frmTask &wizard);

// Commits an edited task from the wizard's pages (the wizard was opened with
// Changed true, its task file and its row in the task grid). Refused (false,
// the wizard and its task left as they are) while a run holds the engine.
// Otherwise the engine brings the task file up to date (changeTask, when
// "only the changes" is ticked) or rebuilds it in full; the old file is
// replaced only when the run wrote a new one. On success the row shows the
// new name and schedule text (its tick, dates and tag stay), the schedule
// object follows the task (creation key, last run: now for an interval,
// else none; name, message switch, schedule), "tasks.dat" is saved and the
// user is told the task was changed. A rebuild that matches no file keeps
// the old task file as it was, tells the user the task was not changed and
// brings the wizard back on its locations page; a cancelled run says
// nothing. The wizard is closed in every other case but the refusal.
bool commitEditedTask(frmMain &main, frmTask &wizard);
