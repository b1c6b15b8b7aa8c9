// The program's language beyond its own texts: day and month names and the
// toolkit's own dialogs follow it, not the process locale.

#include "app/core/datekeys.h"
#include "app/core/globals.h"
#include "app/core/programstate.h"
#include "app/core/listfiles.h"
#include "app/core/programlocale.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QLocale>

TEST(ProgramLocale, GermanWithoutALanguageFileWhateverTheProcessLocale)
{
    programState().texts.setLanguageLoaded(false);
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(programLocale().language(), QLocale::German);
    EXPECT_TRUE(applyProgramLocale());
    // Day and month names as the schedule texts and date columns show them.
    const QLocale locale;
    EXPECT_EQ(locale.dayName(2), QStringLiteral("Dienstag"));
    EXPECT_EQ(locale.dayName(5), QStringLiteral("Freitag"));
    EXPECT_EQ(locale.monthName(12, QLocale::ShortFormat), QStringLiteral("Dez."));
    EXPECT_EQ(locale.toString(QDate(2026, 12, 14), QLocale::ShortFormat), QStringLiteral("14.12.26"));
}

TEST(ProgramLocale, ToolkitDialogsSpeakTheProgramsLanguage)
{
    programState().texts.setLanguageLoaded(false);
    const QString file = toolkitTranslationFile(programLocale());
    ASSERT_TRUE(QFileInfo(file).isFile()) << "the toolkit's German translation (qtbase_de.qm) is not installed";
    EXPECT_TRUE(file.endsWith(QStringLiteral("/qtbase_de.qm")));
    ASSERT_TRUE(applyProgramLocale());
    // The file chooser's and the standard buttons' own texts.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Suchen in:"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    // Applied twice, the earlier translation is replaced, not stacked.
    ASSERT_TRUE(applyProgramLocale());
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Suchen in:"));
    // A language the toolkit has no translation for.
    EXPECT_TRUE(toolkitTranslationFile(QLocale(QLocale::Zulu)).isEmpty());
}

TEST(ProgramLocale, TextsStoredUnderAnotherLocaleStayReadable)
{
    // A task list line written while the process locale was English.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TaskListLine written;
    written.active = true;
    written.name = QStringLiteral("Daily");
    written.schedule = QStringLiteral("Wöchentlich am Tuesday, Friday");
    written.taskFile = QStringLiteral("/t/a.md5");
    written.createdKey = QStringLiteral("20261214090507");
    written.lastRun = QStringLiteral("20261215080000");
    const QString stored = formatTaskListLine(written);

    // Read under the program's language: the display text is kept as it
    // was, the keys are what the program reads, and dates shown from the
    // keys follow the program's language.
    programState().texts.setLanguageLoaded(false);
    applyProgramLocale();
    const auto back = parseTaskListLine(stored);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->schedule, written.schedule);
    EXPECT_EQ(back->createdKey, written.createdKey);
    EXPECT_EQ(back->lastRun, written.lastRun);
    EXPECT_TRUE(listTimeText(parseDateTimeKey(back->createdKey)).startsWith(QStringLiteral("14.12.26")))
        << listTimeText(parseDateTimeKey(back->createdKey)).toStdString();
}
