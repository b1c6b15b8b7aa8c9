#include "app/ui/main/frmmain.h"

#include "app/core/globals.h"
#include "app/core/relay.h"
#include "app/core/startup.h"
#include "app/core/ui/foreground.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

frmMain::frmMain(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Sumwright"));
    resize(640, 480);

    lblCommand = new QLabel(this);
    lblCommand->setTextFormat(Qt::PlainText);
    lblCommand->setObjectName(QStringLiteral("txtCheckHashfile"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblCommand, 0, Qt::AlignTop);

    tmrCommand = new QTimer(this);
    tmrCommand->setSingleShot(true);
    tmrCommand->setInterval(1);
    connect(tmrCommand, &QTimer::timeout, this, &frmMain::onCommandTimer);
}

void frmMain::load()
{
    // Last step: act on a command given on the command line.
    tmrCommand->start();
}

QString frmMain::commandFile() const
{
    return lblCommand->text();
}

void frmMain::instanceSignal()
{
    if (isHidden())
        show();
    if (readCommandFile())
        tmrCommand->start();
}

void frmMain::onCommandTimer()
{
    tmrCommand->stop();
    if (!isEnabled() || Active || pendingCommand.isEmpty())
        return;
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    forceForeground(this);
    if (pendingCommand != QLatin1String("-v"))
        lblCommand->setText(pendingCommand);
}

void frmMain::exitProgram(bool unloadWindow)
{
    // 1. The recent-reports list.
    recentReports.clear();
    recentReportCount = 0;
    // 2. The task editor, for good.
    unloadTaskEditor();
    // 3.-5. The task and report lists and the settings are written back
    // here, each only when the load read it: a start that ends during the
    // load must leave "tasks.dat", "log.dat" and "settings.dat" as they are.
    // This window reads none of them yet.
    // 6. The core's clean-up.
    shutdownCleanup();
    m_ended = true;
    // 8. The window.
    if (unloadWindow) {
        m_exiting = true;
        close();
    }
    QCoreApplication::quit();
}

void frmMain::closeEvent(QCloseEvent *event)
{
    if (!m_exiting)
        exitProgram(false);
    event->accept();
}
