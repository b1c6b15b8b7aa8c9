// Second starts: the instance signal of the relay and the one-shot command
// timer that acts on the command a second start (or the command line) left.

#include "app/core/globals.h"
#include "app/core/programstate.h"
#include "app/core/relay.h"
#include "app/ui/common/foreground.h"
#include "app/ui/common/messagebox.h"
#include "app/ui/main/frmmain.h"
#include "app/ui/main/maintray.h"
#include "app/ui/main/page_verify.h"
#include "app/ui/main/runcontroller.h"

#include <tessellink/tab.h>
#include <tessellink/xptext.h>

#include <QApplication>
#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcCommand, "sumwright.command", QtWarningMsg)

void frmMain::setUpCommandTimer()
{
    tmrCommand = new QTimer(this);
    tmrCommand->setSingleShot(true);
    tmrCommand->setInterval(1);
    connect(tmrCommand, &QTimer::timeout, this, &frmMain::tmrCommand_Timer);
}

bool frmMain::commandPending() const
{
    return tmrCommand->isActive();
}

bool frmMain::busyForCommands() const
{
    // A run in progress, or the window held by the task wizard or by a modal
    // window (a message box, a dialog, the about window).
    const bool wizardOpen = m_taskWizard && m_taskWizard->isVisible();
    const bool modalOpen = msgBoxOpen() || QApplication::activeModalWidget();
    return !isEnabled() || wizardOpen || modalOpen || Active();
}

bool frmMain::instanceSignal()
{
    // The signal arrives over the relay's socket only, so a right click of
    // the user never reaches this point. The tray menu's show command shows
    // a hidden window.
    if (isHidden())
        m_tray->showMainWindow();
    // The file is read and deleted even when the command will be dropped.
    if (!readCommandFile())
        return true;
    const QString command = m_state.settings.pendingCommand();
    if (busyForCommands() && !command.isEmpty() && command != QLatin1String("-v")) {
        // A file cannot be taken now: the second start says so, and the
        // window comes back with what keeps it busy.
        qCDebug(lcCommand).noquote() << "command dropped, busy:" << command;
        m_state.settings.setPendingCommand(QString());
        m_tray->showMainWindow();
        return false;
    }
    tmrCommand->start();
    return true;
}

void frmMain::tmrCommand_Timer()
{
    tmrCommand->stop();
    // Busy: the command is dropped, not retried; the window still comes
    // back, with the progress window and the question that hold it, so
    // that a minimised program can be reached.
    if (busyForCommands()) {
        qCDebug(lcCommand).noquote() << "command dropped:" << m_state.settings.pendingCommand();
        if (!m_state.settings.pendingCommand().isEmpty())
            m_tray->showMainWindow();
        return;
    }
    if (m_state.settings.pendingCommand().isEmpty())
        return;
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    forceForeground(this);
    if (m_state.settings.pendingCommand() == QLatin1String("-v"))
        return;
    verifyPage()->txtFile->setText(m_state.settings.pendingCommand());
    showPage(MainPage::Verify);
    qCDebug(lcCommand).noquote() << "verifying" << m_state.settings.pendingCommand();
    // As the verify page's button starts it.
    checkHashfile(RunRequest::from(RunRequest::Origin::command, verifyPage()->txtFile->Text()));
}
