#include "app/ui/main/formhelpers.h"
#include "app/ui/main/taskcommit.h"

#include "app/core/datekeys.h"
#include "app/core/files.h"
#include "app/core/globals.h"
#include "app/core/language.h"
#include "app/core/listfiles.h"
#include "app/core/ui/listgrids.h"
#include "app/core/ui/messagebox.h"
#include "app/core/ui/redrawguard.h"
#include "app/engine/cfilehash.h"
#include "app/engine/task.h"
#include "app/engine/tasktime.h"
#include "app/engine/timetype.h"
#include "app/ui/main/frmmain.h"
#include "app/ui/main/frmstatus.h"
#include "app/ui/main/runcontroller.h"
#include "app/ui/task/frmtask.h"

#include <tessellink/grid.h>

using namespace formhelpers;

namespace {

constexpr qint32 createdColumn = 2;

// The grid row, the schedule object and the list file of a written task.
void listNewTask(frmMain &main, const cTask &task, const QString &taskFile, const QString &schedule)
{
    tessellink::Grid &grid = *main.taskGrid();
    const QDateTime now = currentDateTime();
    {
        const RedrawGuard noPainting(grid);
        grid.AddItem(
            QStringList{QString(), task.Name(), listTimeText(now), schedule, dateTimeKey(now)}.join(QLatin1Char('\t')));
        const qint32 row = grid.ItemCount() - 1;
        grid.setRowChecked(row, true);
        grid.setItemTag(row, taskFile);
        // The newest task at the top.
        grid.Sort(createdColumn, tessellink::Grid::gdSTGreatestFirst);
    }

    const std::shared_ptr<cTimeType> startTime = task.startTime();
    // A task that runs after each start of the session is only scheduled in a
    // session that the program was started with.
    if (startTime->timeType() != cTimeType::scheduleAtStart || autoStarted) {
        auto entry = std::make_shared<cTaskTime>();
        // The scheduler reads a date-time key here, never a display text.
        entry->setCreationDate(extractKey(task.Changed()));
        const auto messages = task.messages();
        entry->setShowMessage(messages->newFiles() || messages->changedFiles() || messages->deletedFiles());
        entry->setTaskTime(startTime);
        entry->setFilename(taskFile);
        entry->setActive(true);
        if (startTime->timeType() == cTimeType::scheduleInterval)
            entry->setLastRun(dateTimeKey(now));
        entry->setName(task.Name());
        taskTimes.remove(taskFile);
        taskTimes.add(taskFile, entry);
    }
    saveTaskList(grid);
}

} // namespace

void connectTaskWizard(frmMain &main, frmTask &wizard)
{
    wizard.setTaskGrid(main.taskGrid());
    QObject::connect(&wizard, &frmTask::editingStarted, &main, [&main] { main.setEnabled(false); });
    QObject::connect(&wizard, &frmTask::editingEnded, &main, [&main] { main.setEnabled(true); });
    QObject::connect(&wizard, &frmTask::finishRequested, &main, [&main, &wizard] {
        if (!wizard.Changed())
            commitNewTask(main, wizard);
    });
}

bool commitNewTask(frmMain &main, frmTask &wizard)
{
    if (main.Active())
        return false;
    const QString schedule = wizard.formToTask();
    const std::shared_ptr<cTask> task = wizard.task();

    return main.runs().run([&](cFileHash &engine) {
        wizard.hide();
        frmStatus *status = main.showProgress(text("Status.CreateTask", "Auftrag erstellen"));
        status->setAction(text("Status.Start", "Verzeichnisse durchsuchen..."));
        status->disableResults();

        // From here on the engine holds the task.
        engine.setTask(task);
        wizard.setTask(nullptr);
        const QString written = engine.HashFile(cFileHash::modusTask);

        const QString added = text("Messages.TaskProcessCompletedAdded", "angelegt");
        const QString title = text("Messages.TaskProcessCompletedTitle", "Checkfile erstellen");
        if (!written.isEmpty() && isExistingFile(written)) {
            listNewTask(main, *task, written, schedule);
            msgBox(text("Messages.TaskProcessCompleted", "Vorgang abgeschlossen!\r\nDer Auftrag wurde erfolgreich %1.")
                       .replace(QStringLiteral("%1"), added),
                   msgOKOnly | msgInformation, title, status);
        } else if (!written.isEmpty()) {
            msgBox(text("Messages.TaskProcessNotCompleted",
                        "Da keine Datei gefunden wurde, konnte\r\nder Auftrag nicht %1 werden.")
                       .replace(QStringLiteral("%1"), added),
                   msgOKOnly | msgInformation, title, status);
        }
        main.runs().setActive(false);
        main.unloadProgress();
        wizard.close();
    });
}
