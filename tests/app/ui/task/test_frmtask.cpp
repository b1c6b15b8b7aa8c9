/*
 * Tests the task wizard: name checks, default names, the walk over its five pages, where the
 * keyboard goes, how dates and times are entered, the question on Escape, and texts from a
 * language file. Before each test the fixture builds a new wizard titled "Auftrag anlegen". Names
 * added with addTask count as taken. Message boxes go to a fake that records each call and returns
 * the answers queued with answerNext before the action that raises the box. Most tests run a table
 * of cases in a loop: each case opens the wizard with show2, acts, checks the recorded boxes and
 * the current page, then closes it so the next case starts fresh. Date and time tests hand the
 * wizard a fake clock through setClock, and date tests set the German locale and put back the C
 * locale at their end.
 */
#include "app/core/datekeys.h"
#include "app/core/language.h"
#include "app/core/programstate.h"
#include "app/engine/task.h"
#include "app/engine/timetype.h"
#include "app/ui/task/frmexceptions.h"
#include "app/ui/task/frmtask.h"
#include "app/ui/task/locationeditor.h"
#include "app/ui/task/schedulepage.h"
#include "app/ui/task/taskname.h"
#include "environment.h"
#include "fakes.h"
#include "fixtures/wizard.h"

#include <gtest/gtest.h>

#include <tessellink/check.h>
#include <tessellink/grid.h>
#include <tessellink/vistadatepicker.h>
#include <tessellink/vistabutton.h>
#include <tessellink/xptext.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QAction>

#include <functional>

namespace {

// The refusal of an empty name, compared with the whole prompt.
const QString noName = QStringLiteral("Bitte geben Sie einen Namen für den Auftrag ein.");
// The rule that ends every wrong-character refusal; its \r\n puts the list of characters on a
// second line of the box.
const QString wrongChars =
    QStringLiteral("Der Name darf keines der folgenden\r\nZeichen enthalten: \\ / : * ? \" < > |");
// The refusal of a name: which character was typed, then the rule.
QString wrongChar(const char *named)
{
    // For example, wrongChar("\"/\"") gives the prompt naming the slash in quotes, then the rule;
    // characters that cannot be seen are named in words instead, as with "einen Tabulator".
    return QStringLiteral("Der Name enthält ") + QString::fromUtf8(named) + QStringLiteral(".\r\n") + wrongChars;
}
// The refusal of a name that another task already has, whatever its case.
const QString nameExists = QStringLiteral("Der Name existiert bereits!\r\nBitte wählen Sie einen anderen Namen aus.");

// Gives each test a wizard that has not been shown yet, helpers to find its controls by object
// name, and the list of taken task names.
class TaskWizard : public sw::test::WizardTest
{
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        // The title is checked on every refusal box (see NameValidationTable), so it has to match
        // this text.
        makeWizard(QStringLiteral("Auftrag anlegen"));
    }
    void TearDown() override
    {
        // The wizard is destroyed before forgetLanguage is called; several tests load language
        // texts into programState.
        wizard.reset();
        sw::test::forgetLanguage();
    }
    void addTask(const QString &name)
    {
        // Only appends to the list; the wizard sees the name the next time it asks for the taken
        // names, for example on the next show2.
        taskNames << name;
    }
    template<typename T>
    T *child(const char *name)
    {
        // EXPECT rather than ASSERT: a fatal gtest assertion cannot be used in a function that
        // returns a value. The failure message names the object that was not found.
        T *found = wizard->findChild<T *>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    // lblTitle holds the heading the wizard sets for each page.
    QString title() { return child<QLabel>("lblTitle")->text(); }
};

} // namespace

// A counter is read only from a trailing "(n)" set off by a space. "Auftrag(4)" has no space,
// "(4)" has nothing before it, "A (x)" is no number and "A (7) b" does not end with it, so each
// gives 0.
TEST(TaskNames, CounterAtTheEnd)
{
    struct Case
    {
        const char *name;
        qint32 counter;
    };
    // The cases expect "A (2.5)" to give 2 and "A (3.5)" to give 4, so a half rounds to the even
    // number.
    const Case cases[] = {
        {"Neuer Auftrag (4)", 4}, {"Neuer Auftrag", 0}, {"Auftrag(4)", 0}, {"(4)", 0}, {"A (x)", 0},
        {"A (2.5)", 2},           {"A (3.5)", 4},       {"A (7) b", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(getNameCounter(QString::fromUtf8(c.name)), c.counter) << c.name;
}

// Each row gives a typed name, whether a task named "Backup" is being edited, and the exact
// refusal, or an empty text for no refusal.
TEST_F(TaskWizard, NameValidationTable)
{
    // "Backup" is taken, so any name equal to it when case is ignored is refused, except while
    // that same task is edited.
    addTask(QStringLiteral("Backup"));
    struct Case
    {
        const char *name;
        bool editing; // the edited task is named "Backup"
        QString message;
    };
    // Only the empty name is refused for being empty; blanks alone pass. In "a:b?" only the first
    // wrong character is named. " Backup " is not trimmed and so does not clash. Both \r and \n
    // are called a line break.
    const Case cases[] = {
        {"", false, noName},
        {"   ", false, QString()},
        {"a/b", false, wrongChar("\"/\"")},
        {"a*b", false, wrongChar("\"*\"")},
        {"a\"b", false, wrongChar("\"\"\"")},
        {"a\\b", false, wrongChar("\"\\\"")},
        {"a|b", false, wrongChar("\"|\"")},
        {"a:b?", false, wrongChar("\":\"")}, // the first one typed
        {"a\tb", false, wrongChar("einen Tabulator")},
        {"a\rb", false, wrongChar("einen Zeilenumbruch")},
        {"a\nb", false, wrongChar("einen Zeilenumbruch")},
        {" Backup ", false, QString()}, // not trimmed
        {"backup", false, nameExists}, {"BACKUP", false, nameExists},  {"BACKUP", true, QString()},
        {"Backup", true, QString()},   {"Other", true, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The wizard is opened again for each row, after the close at the end of the previous row.
        wizard->show2();
        // The edited task's own name may be kept or changed in case: "BACKUP" is accepted in
        // editing rows but refused in new-task rows.
        if (c.editing)
            wizard->task()->setName(QStringLiteral("Backup"));
        child<tessellink::XPText>("txtName")->setText(QString::fromUtf8(c.name));
        const size_t before = messages.calls().size();
        // The answer is queued only when a box is expected, so a box that should not come finds no
        // answer.
        if (!c.message.isEmpty())
            messages.answerNext(1);
        // Leaving page 0 is where the name is checked.
        wizard->nextPage();
        if (c.message.isEmpty()) {
            EXPECT_EQ(messages.calls().size(), before);
            EXPECT_EQ(wizard->currentPage(), 1);
        } else {
            ASSERT_EQ(messages.calls().size(), before + 1);
            EXPECT_EQ(messages.calls().back().prompt, c.message);
            // The refusal uses the fixed button value 48 and the wizard's title, and the wizard
            // stays on page 0 with its first panel shown.
            EXPECT_EQ(messages.calls().back().buttons, 48);
            EXPECT_EQ(messages.calls().back().title, QStringLiteral("Auftrag anlegen"));
            EXPECT_EQ(wizard->currentPage(), 0);
            EXPECT_TRUE(child<QWidget>("picTab0")->isVisibleTo(wizard.get()));
        }
        wizard->close();
    }
}

// The default name counts past every taken name that matches it, ignoring case.
TEST_F(TaskWizard, DefaultNameCountsOnPastTakenNames)
{
    wizard->show2();
    EXPECT_EQ(child<tessellink::XPText>("txtName")->Text(), QStringLiteral("Neuer Auftrag"));
    EXPECT_EQ(child<tessellink::XPText>("txtDescription")->Text(), QStringLiteral("Beschreibung des Auftrags"));
    wizard->close();

    // With "Neuer Auftrag" and "neuer auftrag (2)" taken, the highest counter is 2, so the
    // proposal becomes "Neuer Auftrag (3)".
    addTask(QStringLiteral("Neuer Auftrag"));
    addTask(QStringLiteral("neuer auftrag (2)"));
    wizard->show2();
    EXPECT_EQ(child<tessellink::XPText>("txtName")->Text(), QStringLiteral("Neuer Auftrag (3)"));
    wizard->close();

    // A language text with its own counter counts on from it.
    programState().texts.setLanguageLoaded(true);
    // The language's default "New task (4)" already has a counter and is taken, so counting goes
    // on from 4 to 5. defaultName is called without showing the wizard.
    programState().texts.languageTexts().insert(QStringLiteral("TASK.NAME"), QStringLiteral("New task (4)"));
    addTask(QStringLiteral("New task (4)"));
    EXPECT_EQ(wizard->defaultName(), QStringLiteral("New task (5)"));
}

// Drives the buttons and nextPage/previousPage across all five pages and checks each page's
// heading, the checks that keep a page, and the caption of the Next button.
TEST_F(TaskWizard, NextAndPreviousWalkThePagesWithTheirTitles)
{
    wizard->show2();
    auto *previous = child<tessellink::VistaButton>("cmdPrevious");
    auto *next = child<tessellink::VistaButton>("cmdNext");
    // On page 0 there is no page to go back to, so "< Zurück" is disabled.
    EXPECT_FALSE(previous->isEnabled());
    EXPECT_EQ(title(), QStringLiteral("Name und Beschreibung des Auftrags"));
    EXPECT_EQ(child<QLabel>("lblDescription")->text(),
              QStringLiteral("Bitte geben Sie den Namen und die Beschreibung des Auftrags an."));

    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(wizard->currentPage(), 1);
    EXPECT_TRUE(previous->isEnabled());
    EXPECT_EQ(title(), QStringLiteral("Wo soll geprüft werden"));
    // The new task's three special places.
    tessellink::Grid *grid = wizard->locationEditor()->grid();
    // A new task starts with these three special places as its locations, each told apart by its
    // tag.
    ASSERT_EQ(grid->ItemCount(), 3);
    EXPECT_EQ(grid->ItemTag(0), QStringLiteral("{windir}"));
    EXPECT_EQ(grid->ItemTag(1), QStringLiteral("{sysdir}"));
    EXPECT_EQ(grid->ItemTag(2), QStringLiteral("{mydocs}"));

    // No locations: refused, the page stays, Previous goes back one page.
    grid->Clear();
    messages.answerNext(1);
    QTest::mouseClick(next, Qt::LeftButton);
    ASSERT_EQ(messages.calls().size(), 1u);
    EXPECT_EQ(messages.calls().back().prompt,
              QStringLiteral("Bitte wählen Sie mindestens eine Datei\r\noder ein Verzeichnis aus."));
    EXPECT_EQ(wizard->currentPage(), 1);
    QTest::mouseClick(previous, Qt::LeftButton);
    EXPECT_EQ(wizard->currentPage(), 0);
    EXPECT_FALSE(previous->isEnabled());

    // Adds a location while on page 0, so the two nextPage calls pass page 1 and reach page 2.
    wizard->locationEditor()->selectSpecialPlace(4);
    wizard->nextPage();
    wizard->nextPage();
    EXPECT_EQ(title(), QStringLiteral("Wann soll geprüft werden"));
    // A weekly schedule without a day is refused on the schedule page.
    wizard->schedulePage()->kindList()->setCurrentIndex(3);
    messages.answerNext(1);
    wizard->nextPage();
    EXPECT_EQ(messages.calls().back().prompt, QStringLiteral("Bitte wählen Sie einen Wochentag aus."));
    EXPECT_EQ(wizard->currentPage(), 2);
    wizard->schedulePage()->kindList()->setCurrentIndex(2);
    wizard->nextPage();
    EXPECT_EQ(title(), QStringLiteral("Verhalten nach der Überprüfung"));
    // Only the last page (4) shows "Fertigstellen"; going back to page 3 gives "Weiter >" again.
    EXPECT_EQ(next->Caption(), QStringLiteral("Weiter >"));
    wizard->nextPage();
    EXPECT_EQ(wizard->currentPage(), 4);
    EXPECT_EQ(title(), QStringLiteral("Fertig"));
    EXPECT_EQ(next->Caption(), QStringLiteral("Fertigstellen"));
    wizard->previousPage();
    EXPECT_EQ(wizard->currentPage(), 3);
    EXPECT_EQ(next->Caption(), QStringLiteral("Weiter >"));

    // From page 3 the first nextPage goes to page 4 and the second emits finishRequested exactly
    // once, without moving further.
    QSignalSpy finish(wizard.get(), &frmTask::finishRequested);
    wizard->nextPage();
    wizard->nextPage();
    EXPECT_EQ(finish.count(), 1);
    // Only picTab4, the panel of the last page, is visible.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(child<QWidget>(QStringLiteral("picTab%1").arg(i).toLatin1().constData())->isVisibleTo(wizard.get()),
                  i == 4);
}

// The arrow keys move the keyboard around the three buttons in a ring: Right goes Next, Cancel,
// Previous and back to Next; Left goes the other way. Return presses the button that has the
// keyboard.
TEST_F(TaskWizard, ButtonKeysRingAndEnter)
{
    wizard->show2();
    // Qt reports hasFocus only for widgets in the active window, so the wizard is made active
    // first.
    QApplication::setActiveWindow(wizard.get());
    auto *previous = child<tessellink::VistaButton>("cmdPrevious");
    auto *next = child<tessellink::VistaButton>("cmdNext");
    auto *cancel = child<tessellink::VistaButton>("cmdCancel");
    // On page 1 "< Zurück" is enabled, so it can take the keyboard in the ring.
    wizard->nextPage();
    next->setFocus();
    QTest::keyClick(next, Qt::Key_Right);
    EXPECT_TRUE(cancel->hasFocus());
    QTest::keyClick(cancel, Qt::Key_Right);
    EXPECT_TRUE(previous->hasFocus());
    QTest::keyClick(previous, Qt::Key_Left);
    EXPECT_TRUE(cancel->hasFocus());
    QTest::keyClick(cancel, Qt::Key_Left);
    EXPECT_TRUE(next->hasFocus());
    QTest::keyClick(next, Qt::Key_Return);
    EXPECT_EQ(wizard->currentPage(), 2);
    previous->setFocus();
    // Return on "< Zurück" goes from page 2 back to page 1.
    QTest::keyClick(previous, Qt::Key_Return);
    EXPECT_EQ(wizard->currentPage(), 1);
}

// Page 3 holds chkSaveEvents, which governs three sub boxes, and chkUpdate.
TEST_F(TaskWizard, BehaviourChecksFollowTheirGroup)
{
    wizard->show2();
    wizard->nextPage();
    wizard->nextPage();
    wizard->nextPage();
    auto *master = child<tessellink::Check>("chkSaveEvents");
    // Clicks the centre of the box glyph.
    const auto click = [](tessellink::Check *box) {
        QTest::mouseClick(box, Qt::LeftButton, {}, box->glyphRect().center());
    };
    const std::array<tessellink::Check *, 3> subs = {child<tessellink::Check>("chkEventsNew"),
                                                     child<tessellink::Check>("chkEventsChanged"),
                                                     child<tessellink::Check>("chkEventsDeleted")};
    // Defaults: events are saved, chkUpdate is off.
    EXPECT_EQ(master->Value(), 1);
    EXPECT_EQ(child<tessellink::Check>("chkUpdate")->Value(), 0);
    // Clearing the master clears and disables all three sub boxes.
    click(master);
    EXPECT_EQ(master->Value(), 0);
    for (tessellink::Check *sub : subs) {
        EXPECT_EQ(sub->Value(), 0);
        EXPECT_FALSE(sub->isEnabled());
    }
    // Ticking the master ticks and enables them again.
    click(master);
    for (tessellink::Check *sub : subs) {
        EXPECT_EQ(sub->Value(), 1);
        EXPECT_TRUE(sub->isEnabled());
    }
    // Unticking the sub boxes one by one clears the master after the third;
    // they stay enabled. Ticking one ticks the master again.
    for (int i = 0; i < 3; ++i) {
        click(subs[size_t(i)]);
        EXPECT_EQ(master->Value(), i < 2 ? 1 : 0);
    }
    for (tessellink::Check *sub : subs)
        EXPECT_TRUE(sub->isEnabled());
    // subs[1] was cleared in the loop, so this click ticks it and, with it, the master.
    click(subs[1]);
    EXPECT_EQ(master->Value(), 1);
}

// Cancel hides the wizard, ends the editing and drops the task, so nothing from the cancelled
// opening shows on the next one.
TEST_F(TaskWizard, CancelHidesAndTheNextOpeningStartsFresh)
{
    QSignalSpy started(wizard.get(), &frmTask::editingStarted);
    QSignalSpy ended(wizard.get(), &frmTask::editingEnded);
    wizard->show2();
    EXPECT_EQ(started.count(), 1);
    // Leaves changes in the task, the name box and the page number that must not survive the
    // cancel.
    wizard->task()->setName(QStringLiteral("x"));
    child<tessellink::XPText>("txtName")->setText(QStringLiteral("Geändert"));
    wizard->nextPage();
    wizard->nextPage();
    QTest::mouseClick(child<tessellink::VistaButton>("cmdCancel"), Qt::LeftButton);
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(ended.count(), 1);
    // The task is dropped, so the next show2 starts with a new one.
    EXPECT_FALSE(wizard->hasTask());

    wizard->show2();
    // Page 0, the default name, the three special places and an unnamed task again.
    EXPECT_EQ(wizard->currentPage(), 0);
    EXPECT_EQ(child<tessellink::XPText>("txtName")->Text(), QStringLiteral("Neuer Auftrag"));
    EXPECT_EQ(wizard->locationEditor()->grid()->ItemCount(), 3);
    EXPECT_TRUE(wizard->task()->Name().isEmpty());
    // chkChanged shows only when setChanged(true) was called before show2.
    EXPECT_TRUE(child<tessellink::Check>("chkChanged")->isHidden());
    wizard->close();
    wizard->setChanged(true);
    wizard->show2();
    EXPECT_FALSE(child<tessellink::Check>("chkChanged")->isHidden());
    wizard->close();

    // At shutdown the close goes through.
    wizard->setDoUnload(true);
    wizard->show2();
    EXPECT_TRUE(wizard->close());
}

// After a page change the keyboard is on the new page (its first control)
// or still on "Weiter >", never on "< Zurück", whose next Enter would go
// back: each step presses a key where the focus is and reads where it went.
TEST_F(TaskWizard, AfterAPageChangeTheFocusIsOnTheNewPageOrOnNextNeverOnBack)
{
    wizard->show2();
    QApplication::setActiveWindow(wizard.get());
    auto *name = child<tessellink::XPText>("txtName");
    auto *previous = child<tessellink::VistaButton>("cmdPrevious");
    auto *next = child<tessellink::VistaButton>("cmdNext");
    // Reads the focus widget at the moment of the call, so each step sees where the previous key
    // left the keyboard.
    const auto focus = [] { return QApplication::focusWidget(); };
    // True when the keyboard is inside the panel of the given page.
    const auto onPage = [&](int page) {
        const QWidget *shown = child<QWidget>(QStringLiteral("picTab%1").arg(page).toLatin1().constData());
        return focus() && shown->isAncestorOf(focus());
    };
    // where is called when the step runs, not when the table is built, so a step that uses focus
    // sends its key to whatever has the keyboard then.
    struct Step
    {
        const char *what;
        std::function<QWidget *()> where; // gets the key
        Qt::Key key;
        int page;                 // shown afterwards
        std::function<bool()> focusOk;
    };
    // Traced: Return in the name goes to page 1; Enter and Return on the page's own control go to
    // pages 2 and 3; Return on "< Zurück" goes to page 2; one more step back and Return on "<
    // Zurück" reaches page 0 with the name holding the keyboard; Return on "Weiter >" goes to page
    // 1 and stays on that button.
    const Step steps[] = {
        {"Enter in the name", [&] { return static_cast<QWidget *>(name); }, Qt::Key_Return, 1, [&] { return onPage(1); }},
        {"Enter on the page's control", focus, Qt::Key_Enter, 2, [&] { return onPage(2); }},
        {"Enter on the schedule page", focus, Qt::Key_Return, 3, [&] { return onPage(3); }},
        {"Enter on < Zurück", [&] { return static_cast<QWidget *>(previous); }, Qt::Key_Return, 2,
         [&] { return onPage(2); }},
        {"Enter on < Zurück to the name", [&] {
             // This step first goes from page 2 back to page 1 itself, so its Return on "< Zurück"
             // lands on page 0.
             wizard->previousPage();
             previous->setFocus();
             return static_cast<QWidget *>(previous);
         },
         Qt::Key_Return, 0, [&] { return focus() == name || name->isAncestorOf(focus()); }},
        {"Enter on Weiter > keeps it", [&] { return static_cast<QWidget *>(next); }, Qt::Key_Return, 1,
         [&] { return focus() == next; }},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        QWidget *target = s.where();
        ASSERT_TRUE(target);
        // Gives the receiver the keyboard, as the user's key would find it there.
        target->setFocus();
        QTest::keyClick(target, s.key);
        EXPECT_EQ(wizard->currentPage(), s.page);
        // Checked after every step: "< Zurück" must never keep the keyboard.
        EXPECT_NE(focus(), previous);
        EXPECT_TRUE(s.focusOk()) << (focus() ? focus()->objectName().toStdString() : "no focus");
    }
}

TEST_F(TaskWizard, NameGetsTheFocusWithItsTextSelected)
{
    wizard->show2();
    QApplication::setActiveWindow(wizard.get());
    // tmrFocus starts when the wizard shows; the name gets the keyboard when it fires.
    auto *timer = child<QTimer>("tmrFocus");
    ASSERT_TRUE(timer->isActive());
    // Emits the timer's timeout at once instead of waiting; afterwards the timer must no longer be
    // active, so it acts once per showing.
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
    EXPECT_FALSE(timer->isActive());
    auto *name = child<tessellink::XPText>("txtName");
    // The name control may pass the keyboard to an inner editor, so either one holding it counts.
    EXPECT_TRUE(name->hasFocus() || name->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(name->SelText(), QStringLiteral("Neuer Auftrag"));

    // After a refused name the box has the focus again, its text selected.
    child<tessellink::VistaButton>("cmdNext")->setFocus();
    name->setText(QStringLiteral("a:b"));
    messages.answerNext(1);
    wizard->nextPage();
    EXPECT_TRUE(name->hasFocus() || name->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(name->SelText(), QStringLiteral("a:b"));
}

TEST_F(TaskWizard, LanguageFileCaptionsAndEmptyDefaults)
{
    // The wizard is built again after the texts are in place; this test reads its captions only
    // from the rebuilt wizard.
    wizard.reset();
    programState().texts.setLanguageLoaded(true);
    programState().texts.languageTexts().insert(QStringLiteral("TASKCAPTIONS.CMDNEXT"), QStringLiteral("Next >"));
    programState().texts.languageTexts().insert(QStringLiteral("TASKCAPTIONS.CMDNEXTCOMPLETE"), QStringLiteral("Finish"));
    programState().texts.languageTexts().insert(QStringLiteral("TASKCAPTIONS.LBLAT"), QStringLiteral("at"));
    programState().texts.languageTexts().insert(QStringLiteral("TASKCAPTIONS.MNUDELETE"), QStringLiteral("Delete entry"));
    programState().texts.languageTexts().insert(QStringLiteral("TASK.ADDSPECIAL"), QStringLiteral("Add special place..."));
    programState().texts.languageTexts().insert(QStringLiteral("TASK.INTERVALITEM3"), QStringLiteral("Daily"));
    wizard = std::make_unique<frmTask>(programState());
    // The rebuilt wizard is given the fixture's taken names.
    wizard->setTaskNames([this] { return taskNames; });
    wizard->show2();
    EXPECT_EQ(child<tessellink::VistaButton>("cmdNext")->Caption(), QStringLiteral("Next >"));
    // No text was given for the Cancel caption, so it stays empty instead of falling back to
    // German.
    EXPECT_TRUE(child<tessellink::VistaButton>("cmdCancel")->Caption().isEmpty()) << "a missing key leaves it empty";
    EXPECT_EQ(child<QLabel>("lblAtWeekly")->text(), QStringLiteral("at"));
    // The key numbered 3 fills item index 2; item 0 has no text of its own, so it is empty.
    EXPECT_EQ(child<QComboBox>("cmbIntervalType")->itemText(2), QStringLiteral("Daily"));
    EXPECT_TRUE(child<QComboBox>("cmbIntervalType")->itemText(0).isEmpty());
    EXPECT_EQ(child<QAction>("mnuDelete")->text(), QStringLiteral("Delete entry"));
    // Four steps reach page 4, where the Next caption comes from CMDNEXTCOMPLETE.
    for (int i = 0; i < 4; ++i)
        wizard->nextPage();
    EXPECT_EQ(child<tessellink::VistaButton>("cmdNext")->Caption(), QStringLiteral("Finish"));

    // The exceptions dialog copies the wizard's lists and keeps its German menu.
    wizard->previousPage();
    wizard->previousPage();
    wizard->previousPage();
    wizard->showExceptions();
    LocationEditor *list = wizard->exceptionsDialog()->locationEditor();
    // The special places of the dialog take the language text, but its delete action keeps the
    // German caption.
    EXPECT_EQ(list->specialPlaceEntries().value(0), QStringLiteral("Add special place..."));
    EXPECT_EQ(list->deleteAction()->text(), QStringLiteral("Element löschen"));
    wizard->exceptionsDialog()->close();
}

namespace {

// The wizard on its schedule page with the one-time kind, shown and active,
// the date field's text box holding the keyboard.
tessellink::VistaDatePicker *toDateField(frmTask &wizard)
{
    // Shown and made the active window, so the key presses and focus checks later on work.
    wizard.show2();
    QApplication::setActiveWindow(&wizard);
    // The name takes the keyboard first, a moment after the wizard shows.
    auto *nameFocus = wizard.findChild<QTimer *>(QStringLiteral("tmrFocus"));
    // Runs the event loop until tmrFocus has fired; if it fired later it would pull the keyboard
    // away from the date field to the name.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !nameFocus->isActive(); }, 2000)) << "the name never got the keyboard";
    wizard.nextPage();
    wizard.nextPage();
    EXPECT_EQ(wizard.currentPage(), 2);
    // Index 0 is the one-time kind, the one that uses the date field.
    wizard.schedulePage()->kindList()->setCurrentIndex(0);
    tessellink::VistaDatePicker *field = wizard.schedulePage()->dateField();
    field->textBox()->setFocus();
    return field;
}

// A key where the keyboard is, as the user presses it.
void press(Qt::Key key)
{
    // Sends the key to whatever has the keyboard now, so a key can land in the calendar after it
    // has taken the keyboard.
    QWidget *focus = QApplication::focusWidget();
    ASSERT_TRUE(focus) << "nothing holds the keyboard";
    QTest::keyClick(focus, key);
}

// Opens the calendar from the field with the Down key and waits for the
// keyboard to move to it. The panel never takes the activation from the
// wizard on an X server; the offscreen platform gives it every window it
// shows, so the wizard gets it back here as the X server would keep it.
void openCalendar(tessellink::VistaDatePicker &field)
{
    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Down));
    ASSERT_TRUE(field.isPopupOpen()) << "Down did not open the calendar";
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            if (QApplication::activeWindow() != field.window())
                QApplication::setActiveWindow(field.window());
            return QApplication::focusWidget() == field.dropDownButton();
        },
        2000))
        << "the keyboard never moved to the calendar";
    ASSERT_TRUE(field.isPopupOpen()) << "the calendar closed on its own";
}

// The start date the schedule object of the task got, as its key.
QString savedDateKey(frmTask &wizard)
{
    // formToTask copies the form into the task; the task's start date is only read after that.
    wizard.formToTask();
    // extractKey turns the date into digits for year, month and day, so a typed day.month.year is
    // compared as yyyyMMdd.
    return extractKey(wizard.task()->startTime()->startDate());
}

} // namespace

// A one-time task is saved with the date the field shows, however it got
// there: typed and left as it is, typed and confirmed, picked in the
// calendar with the arrow keys and Enter or Space. A text that is no date is
// refused on "Weiter >" with words, and the field gets the keyboard back.
TEST_F(TaskWizard, TheDateSavedIsTheDateTheFieldShows)
{
    // The fake clock fixes today for the wizard; the German locale makes the field read dates as
    // day.month.year.
    sw::test::FakeClock clock(QDateTime(QDate(2026, 12, 15), QTime(23, 40)));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    wizard->setClock([&] { return clock.now(); });
    struct Case
    {
        const char *label;
        std::function<void(tessellink::VistaDatePicker &)> enter;
        const char *savedKey; // null: refused
        const char *refusal;
    };
    // Selects all text and deletes it before typing, so nothing from the date shown before is
    // left; confirm adds Return in the field.
    const auto type = [](const char *text, bool confirm) {
        return [=](tessellink::VistaDatePicker &field) {
            field.textBox()->selectAll();
            QTest::keyClick(field.textBox(), Qt::Key_Backspace);
            QTest::keyClicks(field.textBox(), QString::fromUtf8(text));
            if (confirm)
                press(Qt::Key_Return);
        };
    };
    // The calendar opens on the date in the field, today by the clock: Right adds a day and Down a
    // week, so Enter picks eight days after today; Left then Space picks the day before.
    // "31.02.26" has no 31st day in its month and cannot be read.
    const Case cases[] = {
        {"typed, not confirmed", type("20.12.26", false), "20261220", nullptr},
        {"typed with a four-digit year and confirmed", type("3.1.2027", true), "20270103", nullptr},
        {"picked with the arrow keys and Enter",
         [](tessellink::VistaDatePicker &field) {
             ASSERT_NO_FATAL_FAILURE(openCalendar(field));
             press(Qt::Key_Right);
             press(Qt::Key_Down);
             press(Qt::Key_Return);
         },
         "20261223", nullptr},
        {"picked with the arrow keys and Space",
         [](tessellink::VistaDatePicker &field) {
             ASSERT_NO_FATAL_FAILURE(openCalendar(field));
             press(Qt::Key_Left);
             press(Qt::Key_Space);
         },
         "20261214", nullptr},
        {"typed over a picked date", [&](tessellink::VistaDatePicker &field) {
             field.setDateSelected(QDateTime(QDate(2026, 12, 31), QTime(0, 0)));
             type("1.2.27", false)(field);
         },
         "20270201", nullptr},
        {"no date", type("31.02.26", false), nullptr,
         "Das Datum \"31.02.26\" kann nicht gelesen werden.\r\nBitte geben Sie ein gültiges Datum ein."},
        {"no date, confirmed with Enter: said at once and kept as typed",
         [&](tessellink::VistaDatePicker &field) {
             // Enter on a date that cannot be read raises the refusal at once, leaves the typed
             // text alone and gives the keyboard back to the text box; the click on "Weiter >"
             // afterwards raises a second refusal.
             type("31.02.27", false)(field);
             const size_t before = messages.calls().size();
             messages.answerNext(1);
             press(Qt::Key_Return);
             ASSERT_EQ(messages.calls().size(), before + 1) << "Enter on a date that cannot be said nothing";
             EXPECT_EQ(messages.calls().back().prompt,
                       QStringLiteral("Das Datum \"31.02.27\" kann nicht gelesen werden.\r\nBitte geben Sie ein "
                                      "gültiges Datum ein."));
             EXPECT_EQ(field.textBox()->text(), QStringLiteral("31.02.27"));
             EXPECT_EQ(QApplication::focusWidget(), field.textBox());
         },
         nullptr, "Das Datum \"31.02.27\" kann nicht gelesen werden.\r\nBitte geben Sie ein gültiges Datum ein."},
        {"nothing", type("", false), nullptr, "Bitte geben Sie ein Datum ein."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        tessellink::VistaDatePicker *field = toDateField(*wizard);
        ASSERT_NO_FATAL_FAILURE(c.enter(*field));
        // Boxes are counted after enter, so a box raised inside a case's own steps is not counted
        // here.
        const size_t boxes = messages.calls().size();
        if (!c.savedKey)
            messages.answerNext(1);
        QTest::mouseClick(child<tessellink::VistaButton>("cmdNext"), Qt::LeftButton);
        if (c.savedKey) {
            EXPECT_EQ(messages.calls().size(), boxes);
            // A date that is accepted moves on to page 3, and the task gets exactly that date.
            EXPECT_EQ(wizard->currentPage(), 3);
            EXPECT_EQ(savedDateKey(*wizard), QLatin1String(c.savedKey));
        } else {
            ASSERT_EQ(messages.calls().size(), boxes + 1);
            EXPECT_EQ(messages.calls().back().prompt, QString::fromUtf8(c.refusal));
            EXPECT_EQ(wizard->currentPage(), 2);
            // A refused date keeps page 2 and gives its text box the keyboard with all text
            // selected, ready to be typed over.
            EXPECT_EQ(QApplication::focusWidget(), field->textBox());
            EXPECT_EQ(field->textBox()->selectedText(), field->textBox()->text());
        }
        wizard->close();
    }
    // Puts the default locale back, so later tests do not read dates the German way.
    QLocale::setDefault(QLocale::c());
}

// The proposed description is typed over, whether the field is reached by
// Tab or by a click: it is selected when the field gets the focus, and never
// saved as part of what is typed. A description of the user's own is not
// selected.
TEST_F(TaskWizard, TheProposedDescriptionIsTypedOver)
{
    // Each row gives the description set before the field gets the focus, whether it is reached by
    // a click, and the text expected after typing, or null when nothing should be selected.
    auto *name = child<tessellink::XPText>("txtName");
    auto *description = child<tessellink::XPText>("txtDescription");
    struct Case
    {
        const char *label;
        const char *before;
        bool byClick;
        const char *after;
    };
    const Case cases[] = {
        {"by Tab", "Beschreibung des Auftrags", false, "Meine Beschreibung"},
        {"by a click", "Beschreibung des Auftrags", true, "Meine Beschreibung"},
        {"a description of the user's own, by Tab", "Eigene", false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        wizard->show2();
        QApplication::setActiveWindow(wizard.get());
        // The wizard gives its name field the focus once it shows.
        auto *focusTimer = child<QTimer>("tmrFocus");
        ASSERT_TRUE(focusTimer->isActive());
        // Fires the focus timer at once so the name holds the keyboard and Tab moves on from it.
        QMetaObject::invokeMethod(focusTimer, "timeout", Qt::DirectConnection);
        ASSERT_TRUE(name->hasFocus()) << "the name field did not get the focus";
        EXPECT_EQ(description->Text(), QStringLiteral("Beschreibung des Auftrags"));
        description->setText(QString::fromUtf8(c.before));
        if (c.byClick) {
            // The click goes to the control that takes the focus; a scroll area gets mouse events
            // in its viewport, so the click is sent there.
            QWidget *editor = description->focusProxy();
            ASSERT_TRUE(editor);
            if (auto *area = qobject_cast<QAbstractScrollArea *>(editor))
                editor = area->viewport();
            QTest::mouseClick(editor, Qt::LeftButton, Qt::NoModifier, editor->rect().center());
        } else {
            press(Qt::Key_Tab);
        }
        ASSERT_TRUE(description->hasFocus()) << "the description field did not get the focus";
        // Lets the events queued by the focus change run before the selection is read.
        QCoreApplication::processEvents();
        if (c.after) {
            EXPECT_EQ(description->SelText(), QString::fromUtf8(c.before));
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Meine Beschreibung"));
            EXPECT_EQ(description->Text(), QString::fromUtf8(c.after));
        } else {
            EXPECT_EQ(description->SelText(), QString());
        }
        wizard->close();
    }
}

// Hours and minutes are taken as typed, confirmed or not ("7" is 07, never
// the entry a first digit picks); a text that is no value of its field is
// refused on "Weiter >" with words that name it, and the field gets the
// keyboard back with its text selected.
TEST_F(TaskWizard, TypedHoursAndMinutesAreTakenAsTypedOrRefusedWithWords)
{
    // With the clock at 09:30, a field left alone keeps its value: hour "7" is saved as 073000 and
    // minute "5" as 090500, in the form hhmmss.
    sw::test::FakeClock clock(QDateTime(QDate(2026, 12, 15), QTime(9, 30)));
    wizard->setClock([&] { return clock.now(); });
    struct Case
    {
        const char *label;
        int kind;
        const char *list;
        const char *typed;
        bool confirm; // Enter in the field
        const char *savedKey; // null: refused
        const char *refusal;
    };
    // %1 is the text as typed and %2 the highest allowed value: 23 for hours, 59 for minutes; the
    // row for cmbDays expects 59 as well.
    const QString readError = QStringLiteral("Die Angabe \"%1\" kann nicht gelesen werden.\r\nBitte geben Sie eine "
                                             "Zahl von 0 bis %2 ein.");
    const Case cases[] = {
        {"one digit hour", 2, "cmbHoursDaily", "7", false, "073000", nullptr},
        {"one digit hour, confirmed", 2, "cmbHoursDaily", "7", true, "073000", nullptr},
        {"two digit hour", 2, "cmbHoursDaily", "23", false, "233000", nullptr},
        {"one digit minute", 3, "cmbMinutesWeekly", "5", false, "090500", nullptr},
        {"the once kind", 0, "cmbMinutes", "59", true, "095900", nullptr},
        {"an hour past the day", 2, "cmbHoursDaily", "25", false, nullptr, "25|23"},
        {"a minute past the hour", 3, "cmbMinutesWeekly", "61", true, nullptr, "61|59"},
        {"no number", 0, "cmbHours", "x7", false, nullptr, "x7|23"},
        {"nothing", 2, "cmbMinutesDaily", "", false, nullptr, "|59"},
        {"an interval's days", 4, "cmbDays", "60", false, nullptr, "60|59"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Used here only to reach page 2 with the name timer already done.
        toDateField(*wizard);
        wizard->schedulePage()->kindList()->setCurrentIndex(c.kind);
        // Kind 3 is refused without a weekday, so one day is ticked to keep that refusal from
        // taking the place of the one the row checks.
        if (c.kind == 3)
            wizard->schedulePage()->dayBox(0)->setValue(1);
        auto *list = child<QComboBox>(c.list);
        list->setFocus();
        // The list's edit line is emptied and typed into, as a user would type over the value
        // shown.
        list->lineEdit()->selectAll();
        QTest::keyClick(list->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(list->lineEdit(), QString::fromUtf8(c.typed));
        const size_t boxes = messages.calls().size();
        if (!c.savedKey)
            messages.answerNext(1);
        if (c.confirm)
            QTest::keyClick(list->lineEdit(), Qt::Key_Return);
        // Enter in the field confirms it and may already have gone on.
        if (wizard->currentPage() == 2 && messages.calls().size() == boxes)
            QTest::mouseClick(child<tessellink::VistaButton>("cmdNext"), Qt::LeftButton);
        if (c.savedKey) {
            EXPECT_EQ(messages.calls().size(), boxes);
            EXPECT_EQ(wizard->currentPage(), 3);
            wizard->formToTask();
            EXPECT_EQ(extractKey(wizard->task()->startTime()->startTime()), QLatin1String(c.savedKey));
        } else {
            // The refusal column holds the typed text and the limit split by "|"; an empty text
            // gives "|59".
            const QStringList parts = QString::fromUtf8(c.refusal).split(QLatin1Char('|'));
            ASSERT_EQ(messages.calls().size(), boxes + 1);
            EXPECT_EQ(messages.calls().back().prompt, readError.arg(parts[0], parts[1]));
            EXPECT_EQ(wizard->currentPage(), 2);
            // The refused list gets the keyboard back with all its text selected.
            EXPECT_TRUE(list->hasFocus()) << "the refused field did not get the keyboard back";
            EXPECT_EQ(list->lineEdit()->selectedText(), list->lineEdit()->text());
        }
        wizard->close();
    }
}

// Escape closes an unchanged wizard at once; after a change it asks first,
// and "Nein" keeps the wizard open with the change.
TEST_F(TaskWizard, EscapeAsksBeforeThrowingAwayChanges)
{
    // Each row gives a change made after opening, the answer queued for the question (0 when no
    // question may come) and whether the wizard must be closed afterwards.
    struct Case
    {
        const char *label;
        std::function<void()> change; // none: the wizard as it opened
        int answer; // 0: no question
        bool closes;
    };
    const Case cases[] = {
        {"unchanged", nullptr, 0, true},
        {"a name typed, kept", [&] { QTest::keyClicks(child<tessellink::XPText>("txtName")->text1(), "x"); }, 7, false},
        {"a name typed, thrown away", [&] { QTest::keyClicks(child<tessellink::XPText>("txtName")->text1(), "x"); }, 6,
         true},
        {"a location removed", [&] { wizard->locationEditor()->grid()->RemoveItem(0); }, 7, false},
        {"another schedule", [&] { wizard->schedulePage()->kindList()->setCurrentIndex(2); }, 7, false},
        {"a typed minute", [&] { child<QComboBox>("cmbMinutes")->setEditText(QStringLiteral("5")); }, 7, false},
        {"a switch", [&] { child<tessellink::Check>("chkUpdate")->setValue(1); }, 7, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        wizard->show2();
        QApplication::setActiveWindow(wizard.get());
        if (c.change)
            c.change();
        const size_t boxes = messages.calls().size();
        // As the rows show, the answer 7 keeps the wizard open with its change and 6 lets it
        // close.
        if (c.answer)
            messages.answerNext(c.answer);
        // Escape is pressed while "Weiter >" has the keyboard, so it reaches a button first.
        child<tessellink::VistaButton>("cmdNext")->setFocus();
        QTest::keyClick(child<tessellink::VistaButton>("cmdNext"), Qt::Key_Escape);
        // An unchanged wizard raises no box; any change raises exactly one.
        ASSERT_EQ(messages.calls().size(), boxes + (c.answer ? 1 : 0));
        if (c.answer) {
            EXPECT_EQ(messages.calls().back().prompt,
                      QStringLiteral("Ihre Änderungen an diesem Auftrag werden nicht gespeichert.\r\nMöchten Sie "
                                     "den Assistenten trotzdem schließen?"));
        }
        EXPECT_EQ(wizard->isVisible(), !c.closes);
        wizard->close();
    }
    // Escape where the window hears it itself (no button holds the keyboard).
    wizard->show2();
    QApplication::setActiveWindow(wizard.get());
    child<tessellink::Check>("chkUpdate")->setValue(1);
    messages.answerNext(6);
    // Here Escape goes to the wizard window itself and, with the answer 6, closes it after the
    // change.
    QTest::keyClick(wizard.get(), Qt::Key_Escape);
    EXPECT_FALSE(wizard->isVisible());
}

// Each new wizard starts on the day it is opened, not on a date an earlier,
// cancelled one showed.
TEST_F(TaskWizard, ANewWizardStartsOnToday)
{
    sw::test::FakeClock clock(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    wizard->setClock([&] { return clock.now(); });
    tessellink::VistaDatePicker *field = toDateField(*wizard);
    // Picks another date and then cancels, so the only way the next opening can show it is by
    // carrying it over.
    field->setDateSelected(QDateTime(QDate(2027, 3, 1), QTime(0, 0)));
    QTest::mouseClick(child<tessellink::VistaButton>("cmdCancel"), Qt::LeftButton);
    ASSERT_FALSE(wizard->isVisible());

    // One day later by the fake clock, the new wizard's field and the saved date show that day,
    // not the date picked before.
    clock.advanceSeconds(24 * 3600);
    field = toDateField(*wizard);
    EXPECT_EQ(field->textBox()->text(), QStringLiteral("16.12.26"));
    EXPECT_EQ(savedDateKey(*wizard), QStringLiteral("20261216"));
    wizard->close();
    // Puts the default locale back for the tests that follow.
    QLocale::setDefault(QLocale::c());
}

// While the calendar is open the keys are its own: Tab keeps the keyboard in
// it, Escape closes it without a pick and leaves the wizard open.
TEST_F(TaskWizard, TabAndEscapeActOnTheOpenCalendar)
{
    sw::test::FakeClock clock(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    tessellink::VistaDatePicker *field = toDateField(*wizard);
    // The date before the calendar opens, compared again after Escape.
    const QDateTime before = field->DateSelected();
    ASSERT_NO_FATAL_FAILURE(openCalendar(*field));
    press(Qt::Key_Right);
    // Right moves the calendar's highlight; Tab and Backtab then leave the keyboard on the
    // drop-down button with the calendar still open.
    press(Qt::Key_Tab);
    EXPECT_TRUE(field->isPopupOpen());
    EXPECT_EQ(QApplication::focusWidget(), field->dropDownButton());
    press(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), field->dropDownButton());
    // Escape closes only the calendar: the wizard stays on page 2 and the highlighted day is not
    // taken.
    press(Qt::Key_Escape);
    EXPECT_FALSE(field->isPopupOpen());
    EXPECT_TRUE(wizard->isVisible()) << "Escape closed the wizard";
    EXPECT_EQ(wizard->currentPage(), 2);
    EXPECT_EQ(field->DateSelected(), before);
    wizard->close();
}
