// The task and report lists of the main window: each read whole or not
// written again.

#include "app/core/programstate.h"
#include "app/ui/common/messagebox.h"
#include "app/ui/main/frmmain.h"
#include "environment.h"
#include "fakes.h"
#include "test_window_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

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
