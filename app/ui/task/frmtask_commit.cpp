// The wizard's pages into its task.

#include "app/core/datekeys.h"
#include "app/core/files.h"
#include "app/core/programstate.h"
#include "app/engine/task.h"
#include "app/ui/task/frmtask.h"
#include "app/ui/task/locationeditor.h"
#include "app/ui/task/schedulepage.h"
#include "app/ui/task/scheduletext.h"

#include <tessellink/check.h>
#include <tessellink/grid.h>
#include <tessellink/xptext.h>

#include <QDir>

namespace {

// The folder that receives a new task's check file: the tasks folder, or the
// default one (made when missing) when the tasks folder is gone.
QString newTaskFolder(AppSettings &settings)
{
    // When the configured tasks folder is gone, the setting itself is switched to the default
    // folder, so later reads see the default too; the folder is made only when the default is
    // missing as well, and the result of mkdir is not checked.
    if (!isExistingFolder(settings.tasksFolder())) {
        settings.setTasksFolder(settings.defaultTasksFolder());
        if (!isExistingFolder(settings.tasksFolder()))
            QDir().mkdir(settings.tasksFolder());
    }
    return settings.tasksFolder();
}

bool ticked(const tessellink::Check *box)
{
    // A box counts only when it is ticked and also enabled, so a sub-box greyed out by its master
    // records nothing even if it still shows a tick.
    return box->Value() == 1 && box->isEnabled();
}

} // namespace

QString frmTask::formToTask()
{
    // task() makes a fresh task when none is held, so a new task is filled the same way as an
    // edited one.
    const std::shared_ptr<cTask> target = task();
    // Rows are appended, not replacing: taskToForm cleared the loaded locations, so an edited task
    // does not end up with them twice.
    gridToTask(m_locations->grid(), cTask::elementLocation);
    target->setName(m_txtName->Text());
    target->setDescription(m_txtDescription->Text());

    const QDateTime moment = now();
    // An edited task keeps its creation stamp and file name; only the change stamp moves to now.
    if (m_changed) {
        target->setChanged(formatDateTimeWithKey(moment));
    } else {
        target->setCreated(formatDateTimeWithKey(moment));
        target->setChanged(target->Created());
        QString folder = newTaskFolder(m_state.settings);
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        // The file name is the folder, the moment as yyyy-MM-dd_HH-mm-ss, an underscore, the task
        // name exactly as typed and ".md5".
        target->setFilename(folder + moment.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) + QLatin1Char('_')
                            + target->Name() + QStringLiteral(".md5"));
    }

    const auto saveEvents = target->saveEvents();
    saveEvents->setNewFiles(ticked(m_eventBoxes[0]));
    saveEvents->setChangedFiles(ticked(m_eventBoxes[1]));
    saveEvents->setDeletedFiles(ticked(m_eventBoxes[2]));
    // Update is read from the box value alone, enabled or not, unlike the switches around it.
    target->setUpdate(m_chkUpdate->Value() == 1);
    const auto messages = target->messages();
    messages->setNewFiles(ticked(m_messageBoxes[0]));
    messages->setChangedFiles(ticked(m_messageBoxes[1]));
    messages->setDeletedFiles(ticked(m_messageBoxes[2]));

    // The schedule page writes into the task's own start-time object.
    m_schedule->toSchedule(*target->startTime());
    std::array<QString, 7> captions;
    for (int box = 0; box < 7; ++box)
        captions[size_t(box)] = m_schedule->dayBox(box)->Caption();
    return scheduleDescription(m_schedule->form(), m_schedule->weekdayOrder(), captions);
}

bool frmTask::changesOnly() const
{
    return m_chkChanged->Value() == 1;
}
