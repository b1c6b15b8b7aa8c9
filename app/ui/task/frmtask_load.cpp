// An edited task's file into the wizard's pages.

#include "app/ui/common/redrawguard.h"
#include "app/engine/handletype.h"
#include "app/engine/task.h"
#include "app/ui/task/frmtask.h"
#include "app/ui/task/locationeditor.h"
#include "app/ui/task/schedulepage.h"

#include <tessellink/check.h>
#include <tessellink/grid.h>
#include <tessellink/xptext.h>

void frmTask::taskToForm()
{
    const std::shared_ptr<cTask> loaded = task();
    loaded->setFilename(m_taskFileName);
    // A file that is no task file leaves the task empty: the pages then show
    // an empty name and no locations, and the name page refuses to go on.
    loaded->loadFromFile();

    tessellink::Grid &grid = *m_locations->grid();
    {
        const RedrawGuard noPainting(grid);
        grid.Clear();
    }
    locationsToGrid(*loaded, grid, m_locations->images());

    m_txtName->setText(loaded->Name());
    m_txtDescription->setText(loaded->Description());
    switchesToForm(*loaded->saveEvents(), m_chkSaveEvents, m_eventBoxes);
    m_chkUpdate->setValue(loaded->update() ? 1 : 0);
    switchesToForm(*loaded->messages(), m_chkMessages, m_messageBoxes);
    m_schedule->fromSchedule(*loaded->startTime());

    // The finish rebuilds the locations from the grid; the exceptions stay
    // with the task for the exceptions dialog and the finish.
    loaded->Clear(true);
}

void frmTask::switchesToForm(const cHandleType &switches, tessellink::Check *master,
                             const std::array<tessellink::Check *, 3> &subs)
{
    const std::array<bool, 3> values = {switches.newFiles(), switches.changedFiles(), switches.deletedFiles()};
    if (values[0] || values[1] || values[2]) {
        for (size_t i = 0; i < 3; ++i)
            subs[i]->setValue(values[i] ? 1 : 0);
        return;
    }
    // Nothing recorded: the group is cleared as by a click on its master.
    master->setValue(0);
    masterClicked(master, subs);
}
