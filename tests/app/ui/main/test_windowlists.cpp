// The task and report lists of the main window: each read whole or not
// written again.

#include "app/core/programstate.h"
#include "app/ui/common/messagebox.h"
#include "app/ui/main/frmmain.h"
#include "app/ui/main/settingsfile.h"
#include "environment.h"
#include "fakes.h"
#include "test_window_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class MainListStates : public sw::test::ShownMainTest
{
};

// Keeps the damaged copy of `list` from being made: every name the copy may
// take is a folder already.
void blockDamagedCopies(const QString &list, const QDateTime &now)
{
    const QString stem = list + QStringLiteral(".beschädigt-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    ASSERT_TRUE(QDir().mkpath(stem));
    for (int n = 2; n < 100; ++n)
        ASSERT_TRUE(QDir().mkpath(stem + QLatin1Char('-') + QString::number(n)));
}

} // namespace

// A list whose reading failed (damaged, and its copy could not be kept) is
// the only copy of what was passed over: neither the end of a run nor the
// program's end write it; a list read whole is written as before.
TEST_F(MainListStates, AListWhoseReadingFailedIsNeverWritten)
{
    const QString data = programState().settings.dataFolder();
    const QByteArray damaged = "kein Eintrag\r\n";
    const QString taskList = data + QStringLiteral("/tasks.dat");
    const QString reportList = data + QStringLiteral("/log.dat");
    sw::test::writeBytes(taskList, damaged);
    sw::test::writeBytes(reportList, damaged);
    blockDamagedCopies(taskList, QDateTime(QDate(2026, 3, 14), QTime(9, 30)));

    auto window = shownMain();
    // Each damaged list is told in a box with an OK button.
    messages.answerNext(1);
    messages.answerNext(1);
    window->pagePanel(MainPage::Reports); // the reports page reads both lists
    ASSERT_EQ(messages.calls().size(), 2u);
    EXPECT_TRUE(messages.calls()[0].prompt.contains(QStringLiteral("Eine Kopie der Datei konnte nicht angelegt werden")));
    EXPECT_TRUE(messages.calls()[1].prompt.contains(QStringLiteral("aufbewahrt")));
    window->exitProgram(true);
    EXPECT_EQ(sw::test::readBytes(taskList), damaged);
    // The report list was read whole (its damage kept in a copy): written
    // without the damaged line, and an empty list leaves no file.
    EXPECT_FALSE(QFile::exists(reportList));
}

// A tasks folder of the settings reached through a link that another user
// put in a folder everyone may write is not used: one box names the link
// and the folder that is used instead, and no task or report folder is made
// behind the link. The user's own link there is used as chosen, unless the
// folder it leads to may be written by others.
TEST_F(MainListStates, ATasksFolderBehindAnotherUsersLinkIsSaidAndNotUsed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a link of another user can only be made by root";
    const QString shared = sw::test::sandboxRoot() + QStringLiteral("/geteilt");
    const QString theirs = sw::test::sandboxRoot() + QStringLiteral("/fremd");
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_TRUE(QDir().mkpath(theirs));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const struct
    {
        const char *name;
        uid_t linkOwner;
        bool used;
        mode_t mode = 0755; // of the folder the link leads to
        QString words = QStringLiteral("Verknüpfung eines anderen Benutzers");
    } table[] = {{"another user's link", 4711, false},
                 {"the user's own link", ::geteuid(), true},
                 // A folder that others may write is no place for task files
                 // either, whatever leads to it.
                 {"the user's own link to a folder others may write", ::geteuid(), false, 0777,
                  QStringLiteral("Auch andere Benutzer dürfen in ihn schreiben.")}};
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(::chmod(QFile::encodeName(theirs).constData(), row.mode), 0);
        const QString link = shared + QStringLiteral("/auftraege");
        QFile::remove(link);
        ASSERT_EQ(::symlink(QFile::encodeName(theirs).constData(), QFile::encodeName(link).constData()), 0);
        ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), row.linkOwner, row.linkOwner), 0);
        MainSettings s = defaultSettings(programState().settings.defaultTasksFolder());
        s.SaveTasks = link;
        ASSERT_TRUE(writeSettingsFile(settingsFile(), s, programState().settings.defaultTasksFolder()));
        programState().settings.setTasksFolder(programState().settings.defaultTasksFolder());
        if (!row.used)
            messages.answerNext(1);
        const size_t before = messages.calls().size();

        auto window = shownMain();
        if (row.used) {
            EXPECT_EQ(messages.calls().size(), before);
            EXPECT_EQ(programState().settings.tasksFolder(), link);
        } else {
            ASSERT_EQ(messages.calls().size(), before + 1);
            const QString prompt = messages.calls()[before].prompt;
            EXPECT_TRUE(prompt.contains(QStringLiteral("\u201E%1\u201C").arg(link))) << prompt.toStdString();
            EXPECT_TRUE(prompt.contains(row.words)) << prompt.toStdString();
            EXPECT_TRUE(prompt.contains(programState().settings.defaultTasksFolder())) << prompt.toStdString();
            EXPECT_EQ(programState().settings.tasksFolder(), programState().settings.defaultTasksFolder());
            window->reportList();
            EXPECT_TRUE(QDir(theirs).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
        }
        window->exitProgram(true);
        window.reset();
    }
}
