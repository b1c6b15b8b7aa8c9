// The main window's side of the tasks page: the task wizard it owns (the
// scheduler holds starts back while it is open), the start of a task's run
// and the names of the listed tasks.

#include "app/core/programstate.h"
#include "app/engine/tasklist.h"
#include "app/ui/main/frmmain.h"
#include "app/ui/main/mainlists.h"
#include "app/ui/main/page_tasks.h"
#include "app/ui/main/taskcommit.h"
#include "app/ui/task/frmtask.h"

frmTask *frmMain::taskWizard()
{
    auto *wizard = qobject_cast<frmTask *>(m_taskWizard.data());
    if (!wizard) {
        m_ownTaskWizard = std::make_unique<frmTask>(m_state);
        wizard = m_ownTaskWizard.get();
        m_taskWizard = wizard;
    }
    if (m_connectedWizard != wizard) {
        wizard->setOwnerWindow(this);
        connectTaskWizard(*this, *wizard);
        m_connectedWizard = wizard;
    }
    return wizard;
}

void frmMain::unloadTaskWizard()
{
    if (m_ownTaskWizard) {
        m_ownTaskWizard->setDoUnload(true);
        m_ownTaskWizard->close();
    }
}

void frmMain::startTaskRun(const QString &taskFile)
{
    checkHashfile(RunRequest::from(RunRequest::Origin::tasksPage, taskFile));
}

tessellink::Grid *frmMain::taskGrid() const
{
    return tasksPage()->grdTask;
}

QStringList frmMain::taskNames() const
{
    m_lists->readTaskList();
    return m_lists->tasks().names();
}
