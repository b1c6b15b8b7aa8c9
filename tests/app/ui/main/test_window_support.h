#pragma once

// What the main-window tests share (the program state each starts from is
// in fixtures/programstate.h): a small tree below the sandbox, files read and written in one call, check
// files made by the engine, and the events a closed window leaves behind.

#include "filebytes.h"
#include "app/core/globals.h"
#include "app/core/programstate.h"
#include "app/core/recentreports.h"
#include "app/engine/cfilehash.h"
#include "app/engine/task.h"
#include "app/engine/tasklist.h"
#include "app/ui/main/frmmain.h"
#include "environment.h"
#include "fakes.h"
#include "fixtures/programstate.h"
#include "platform/autostart.h"
#include "tests/app/ui/common/shownbox.h"

#include <tessellink/dataobject.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTest>

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

namespace sw::test {

// A file's text, or "<missing>" when it cannot be read.
inline QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

// The window with every page made (it makes the pages its first frame does
// not show after that frame, or when one is asked for), for a look at its
// controls by name.
inline const frmMain &allPages(const frmMain &window)
{
    for (qint16 tab = 1; tab <= 6; ++tab)
        window.pagePanel(*pageOfTab(tab));
    return window;
}

// Delivers what is posted, then the deferred deletes (a closed window's
// children among them).
inline void runPostedEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// An empty data folder; false when it cannot be made.
[[nodiscard]] inline bool freshDataFolder()
{
    AppSettings &settings = programState().settings;
    if (!settings.initDataFolder())
        return false;
    QDir(settings.dataFolder()).removeRecursively();
    return settings.initDataFolder();
}

// The folder "tree" below the sandbox, made anew with `files` (relative path,
// contents); returns its path.
inline QString freshTree(std::initializer_list<std::pair<const char *, const char *>> files)
{
    const QString root = sandboxRoot() + QStringLiteral("/tree");
    QDir(root).removeRecursively();
    for (const auto &[name, contents] : files)
        writeBytes(root + QLatin1Char('/') + QLatin1String(name), contents);
    return root;
}

// The moment the fake clock shows in these tests.
inline QDateTime testMoment()
{
    return QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7));
}

// The check file of `folder` written by the engine; with `taskFile`, a task
// file of that name recording every kind of finding.
inline QString engineCheckFile(const QString &folder, const QString &taskFile = QString(),
                               const QString &name = QStringLiteral("Backup"))
{
    cFileHash engine;
    engine.setFileHeader(programState().texts.checkFileHeader());
    auto task = std::make_shared<cTask>();
    task->addElement(cTask::elementLocation, folder, 0, QStringLiteral("*"), true, true);
    if (!taskFile.isEmpty()) {
        task->setName(name);
        task->setFilename(taskFile);
        task->saveEvents()->setChangedFiles(true);
        task->saveEvents()->setDeletedFiles(true);
        task->saveEvents()->setNewFiles(true);
    }
    engine.setTask(task);
    return engine.HashFile(taskFile.isEmpty() ? cFileHash::modusFolder : cFileHash::modusTask);
}

// The special folders the task wizard asks for: the documents below the
// sandbox, the program folders as /usr and /usr/bin.
inline void setWizardFolders(FakeSpecialFolders &folders)
{
    folders.set(5, sandboxRoot() + QStringLiteral("/docs"));
    folders.set(36, QStringLiteral("/usr"));
    folders.set(37, QStringLiteral("/usr/bin"));
}

// What a window test leaves behind besides its window: the tree, the
// autostart entry and the data types.
inline void cleanUpAfterWindow(const QString &root)
{
    QDir(root).removeRecursively();
    QFile::remove(platform::autostartFile(QStringLiteral("Sumwright")));
    programState().texts.clearDataTypes();
}

// The fakes every main-window fixture needs: the tray, message boxes, file
// dialogs, the shell and the clock. Fixtures derive from it beside
// ::testing::Test and declare their window after it, so the window goes
// before the fakes it uses.
struct WindowFakes
{
    FakeTrayFactory trays;
    FakeMessageBox messages;
    FakeFileDialogs dialogs;
    FakeShell shell;
    FakeClock clock;
};

// Drops `mime` on `target` (a control that takes drops) the way the desktop
// hands a drop over: left button, no shift key, at (10, 10).
template<typename Control>
void emitDrop(Control &target, const QMimeData &mime)
{
    tessellink::DataObject data(&mime);
    qint32 effect = 0;
    qint16 button = 1, shift = 0;
    float x = 10, y = 10;
    emit target.OLEDragDrop(&data, effect, button, shift, x, y);
}

// A fixture whose tests show their own main windows: a fresh program state
// and data folder, the wizard's special folders, the clock at 14 March 2026,
// 9:30.
class ShownMainTest : public ::testing::Test, public WindowFakes
{
protected:
    void SetUp() override
    {
        resetProgramState();
        ASSERT_TRUE(freshDataFolder());
        setWizardFolders(folders);
        clock.set(QDateTime(QDate(2026, 3, 14), QTime(9, 30)));
    }
    void TearDown() override
    {
        programState().texts.clearDataTypes();
        runPostedEvents();
    }

    // The main window loaded and shown on its first page.
    std::unique_ptr<frmMain> shownMain()
    {
        auto window = std::make_unique<frmMain>(programState());
        window->load();
        window->move(40, 30);
        window->show();
        return window;
    }

    FakeSpecialFolders folders;
};

// The main window, its progress window `status` and a question over them,
// minimised together as the window manager does; `bringBack` runs while the
// question waits. The titles of the windows it left minimised or hidden, or
// "<no question>" when none opened, and whether the question came to the
// front.
struct BroughtBack
{
    QStringList minimised;
    bool questionInFront = false;
};
inline BroughtBack bringBackWithQuestion(frmMain &window, QWidget &status, const std::function<void()> &bringBack)
{
    BroughtBack result;
    const bool asked = withRealBox(
        [&] {
            msgBox(QStringLiteral("Möchten Sie die Checkfile aktualisieren?"), msgYesNo | msgQuestion, std::nullopt,
                   &status);
        },
        [&](frmMsg &box) {
            const QList<QWidget *> windows{&window, &status, &box};
            for (QWidget *shown : windows)
                shown->showMinimized();
            bringBack();
            for (QWidget *shown : windows) {
                if (!shown->isVisible() || shown->isMinimized())
                    result.minimised << shown->windowTitle();
            }
            result.questionInFront = QTest::qWaitForWindowActive(&box);
        });
    if (!asked)
        result.minimised << QStringLiteral("<no question>");
    return result;
}

} // namespace sw::test
