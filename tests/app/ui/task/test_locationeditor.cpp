/*
 * Checks the task wizard's locations editor by driving its grid the way a user would: picking
 * special places, dropping files, clicking cells and pressing keys, then reading back the cell
 * texts, tags and images. The fixture builds a sandbox with a Data folder holding Foo and an empty
 * a.txt, and maps three special-folder ids to paths. It then opens the wizard, takes its editor
 * and grid, and clears the grid so every test starts with no rows. Prompts go through a fake
 * message box. Each test queues an answer with answerNext before the action that should ask, then
 * checks the recorded calls afterwards. Several tests also turn rows into task elements with
 * gridToTask, or task elements into rows with locationsToGrid.
 */
#include "app/core/language.h"
#include "app/core/programstate.h"
#include "app/engine/task.h"
#include "app/ui/common/imagelist.h"
#include "app/ui/task/frmexceptions.h"
#include "app/ui/task/frmtask.h"
#include "app/ui/task/locationeditor.h"
#include "environment.h"
#include "fixtures/programstate.h"
#include "fakes.h"

#include <gtest/gtest.h>

#include <tessellink/grid.h>
#include <tessellink/vistabutton.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <functional>

namespace {

// The types text a folder row gets when it is added; the expected types cell of folder rows below.
const QString systemTypes = QStringLiteral("*");

class LocationEditorTest : public ::testing::Test
{
protected:
    // Special folders are mapped before the wizard is built. The grid is cleared last, so no test
    // sees rows the wizard put there itself.
    void SetUp() override
    {
        sw::test::defaultTexts();
        // Data/Foo and the empty Data/a.txt are the folder and file that the drop and overlap
        // tests add.
        root = sw::test::sandboxRoot() + QStringLiteral("/locations");
        QDir().mkpath(root + QStringLiteral("/Data/Foo"));
        QFile file(root + QStringLiteral("/Data/a.txt"));
        // A fatal failure here ends SetUp, and gtest then skips the test body.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        // Id 5's path is the folder the {mydocs} case expects when its own folder is empty. Ids 36
        // and 37 give the {windir} and {sysdir} rows their folders.
        folders.set(5, root + QStringLiteral("/docs"));
        folders.set(36, QStringLiteral("/usr"));
        folders.set(37, QStringLiteral("/usr/bin"));
        wizard = std::make_unique<frmTask>(programState());
        wizard->setWindowTitle(QStringLiteral("Auftrag"));
        wizard->show2();
        editor = wizard->locationEditor();
        grid = editor->grid();
        // Clearing after construction gives every test an empty grid with ItemCount 0.
        grid->Clear();
    }
    void TearDown() override { wizard.reset(); }

    // A press on a cell as the grid reports it: the cell is made current
    // first, then MouseDown comes with the press's Y.
    void pressCell(qint32 row, qint32 col, qint16 button = 1)
    {
        grid->setRow(row);
        grid->setCol(col);
        // Y 40 lies below the header row; the header test further down passes Y 10 and expects
        // nothing to change.
        editor->gridMouseDown(button, 40.0f);
    }

    // The third special place added, the wizard active on the locations'
    // page and the type box open in the first row's cell; the box in `box`.
    void openTypeBox(QComboBox **box)
    {
        // Entry 2 adds the {windir} folder row, whose type cell can open the box; file rows
        // cannot.
        editor->selectSpecialPlace(2);
        QApplication::setActiveWindow(wizard.get());
        wizard->nextPage();
        // Row 0 is the only row and column 2 is the types column, so this press opens the box.
        pressCell(0, 2);
        *box = editor->typeBox();
        // An ASSERT in a void helper only returns from the helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test too.
        ASSERT_TRUE(editor->typeBoxOpen());
    }

    QString root;
    sw::test::FakeMessageBox messages;
    sw::test::FakeSpecialFolders folders;
    sw::test::FakeFileDialogs dialogs;
    // Owns the wizard. The editor and grid pointers below point into it and stay valid only until
    // TearDown resets it.
    std::unique_ptr<frmTask> wizard;
    LocationEditor *editor = nullptr;
    tessellink::Grid *grid = nullptr;
};

} // namespace

// Each special-place entry adds one row: tag, caption, resolved folder, types, the two switch
// cells (column 3 false, column 4 true) and an image index.
TEST_F(LocationEditorTest, SpecialPlacesThroughTheResolver)
{
    struct Case
    {
        int entry;
        const char *tag;
        const char *name;
        QString folder;
        QString types;
        int image;
    };
    // An empty folder in a case means the {mydocs} path from the fixture, root/docs. {hosts}
    // shares image 2 with {windir}.
    const Case cases[] = {
        {1, "{sysdir}", "Systemprogramme", QStringLiteral("/usr/bin"), systemTypes, 1},
        {2, "{windir}", "Systemverzeichnis", QStringLiteral("/usr"), systemTypes, 2},
        {3, "{mydocs}", "Dokumente", QString(), systemTypes, 3},
        {4, "{maindrive}", "Wurzelverzeichnis", QStringLiteral("/"), systemTypes, 4},
        {5, "{hosts}", "Konfigurationsverzeichnis", QStringLiteral("/etc"), QStringLiteral("*"), 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        // Clearing before each case keeps the new row at index 0 and leaves nothing for a
        // duplicate check to compare with.
        grid->Clear();
        editor->selectSpecialPlace(c.entry);
        ASSERT_EQ(grid->ItemCount(), 1);
        EXPECT_EQ(grid->ItemTag(0), QLatin1String(c.tag));
        EXPECT_EQ(grid->CellText(0, 0), QString::fromUtf8(c.name));
        EXPECT_EQ(grid->CellText(0, 1), c.folder.isEmpty() ? root + QStringLiteral("/docs") : c.folder);
        EXPECT_EQ(grid->CellText(0, 2), c.types);
        // Column 3 becomes the element's subfolders flag and column 4 its hidden flag, as
        // DropsWithoutDuplicates shows through gridToTask.
        EXPECT_EQ(grid->CellText(0, 3), QStringLiteral("<FALSE>"));
        EXPECT_EQ(grid->CellText(0, 4), QStringLiteral("<TRUE>"));
        EXPECT_EQ(grid->ItemImage(0).toInt(), c.image);
        // Picking an entry always sets the list back to index 0, so the same entry can be picked
        // again at once.
        EXPECT_EQ(editor->specialPlaces()->currentIndex(), 0) << "the list returns to its prompt";
    }
    // The same place twice gives two rows, once the user keeps the second.
    editor->selectSpecialPlace(2);
    // The first {windir} pick beside the leftover {hosts} row is not a duplicate. The second one
    // is, and answer 6 keeps it, so 1 + 1 + 1 gives 3 rows.
    messages.answerNext(6);
    editor->selectSpecialPlace(2);
    EXPECT_EQ(grid->ItemCount(), 3);
}

// A location that repeats another or whose files another already reaches is
// said, and kept only when the user says Yes; one that another does not
// reach (a folder beside a folder that takes no subfolders) is not asked
// about. A folder switched to take its subfolders is asked about too, and
// switched back on No. The list of exceptions asks nothing.
TEST_F(LocationEditorTest, OverlappingLocationsAreKeptOnlyWhenConfirmed)
{
    // Data and its subfolder Foo, plus a file directly in Data, are enough to build every overlap
    // below.
    const QString data = root + QStringLiteral("/Data");
    const QString foo = data + QStringLiteral("/Foo");
    const QString file = data + QStringLiteral("/a.txt");
    // A press on a folder row's column 3 flips its subfolders cell from <FALSE> to <TRUE>.
    const auto subfoldersOn = [&](qint32 row) { pressCell(row, 3); };
    const struct
    {
        const char *name;
        std::function<void()> add;
        // 6 keeps the new location and 7 refuses it, as the case names show. With 0 no answer is
        // queued and no prompt may appear.
        int answer; // 0: no box expected
        QString prompt;
        // Rows left in the grid after the case, counting the first location.
        qint32 rows;
    } cases[] = {
        {"the same folder twice, kept",
         [&] { editor->selectSpecialPlace(3); editor->selectSpecialPlace(3); }, 6,
         QStringLiteral("Der Ort \"%1/docs\" ist schon in der Liste.\r\nJede Datei wird trotzdem nur einmal geprüft."
                        "\r\n\r\nSoll er ein zweites Mal aufgenommen werden?").arg(root), 2},
        {"the same folder twice, refused",
         [&] { editor->selectSpecialPlace(3); editor->selectSpecialPlace(3); }, 7,
         QStringLiteral("Der Ort \"%1/docs\" ist schon in der Liste.\r\nJede Datei wird trotzdem nur einmal geprüft."
                        "\r\n\r\nSoll er ein zweites Mal aufgenommen werden?").arg(root), 1},
        {"a subfolder of a folder with its subfolders, refused",
         [&] { editor->dropFiles({data}); subfoldersOn(0); editor->dropFiles({foo}); }, 7,
         QStringLiteral("Der Ort \"%1\" liegt im Ort \"%2\".\r\nJede Datei wird trotzdem nur einmal geprüft."
                        "\r\n\r\nSoll er trotzdem aufgenommen werden?").arg(foo, data), 1},
        {"a file right in a folder without its subfolders, kept",
         [&] { editor->dropFiles({data}); editor->dropFiles({file}); }, 6,
         QStringLiteral("Der Ort \"%1\" liegt im Ort \"%2\".\r\nJede Datei wird trotzdem nur einmal geprüft."
                        "\r\n\r\nSoll er trotzdem aufgenommen werden?").arg(file, data), 2},
        {"a subfolder of a folder without its subfolders", [&] { editor->dropFiles({data, foo}); }, 0, QString(), 2},
        {"a file of a type the folder does not take",
         [&] {
             editor->dropFiles({data});
             // With its types set to "bin", Data no longer takes a.txt, so the dropped file
             // overlaps nothing and nothing is asked.
             grid->setCellText(0, 2, QStringLiteral("bin"));
             editor->dropFiles({file});
         },
         0, QString(), 2},
        {"a folder switched to take its subfolders, refused",
         [&] { editor->dropFiles({data, foo}); subfoldersOn(0); }, 7,
         QStringLiteral("Der Ort \"%1\" liegt im Ort \"%2\".\r\nJede Datei wird trotzdem nur einmal geprüft."
                        "\r\n\r\nSollen die Unterordner von \"%2\" trotzdem aufgenommen werden?").arg(foo, data), 2},
    };
    // The last case leaves its grid standing; the check after the loop reads its row 0.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        grid->Clear();
        // The fake keeps every call from every case, so each case compares against the count it
        // started with.
        const size_t before = messages.calls().size();
        if (c.answer)
            messages.answerNext(c.answer);
        c.add();
        // Exactly one prompt when an answer was queued, and none otherwise.
        ASSERT_EQ(messages.calls().size(), before + (c.answer ? 1 : 0));
        EXPECT_EQ(grid->ItemCount(), c.rows);
        if (c.answer) {
            EXPECT_EQ(messages.calls().back().prompt, c.prompt);
            // Every overlap prompt uses the same buttons, whichever of the three wordings it has.
            EXPECT_EQ(messages.calls().back().buttons, 4 + 32);
        }
    }
    // Refused, the switched folder takes no subfolders again.
    EXPECT_EQ(grid->CellText(0, 3), QStringLiteral("<FALSE>"));

    // The exceptions' list asks nothing: an exception lies inside a location.
    LocationEditor exceptions(true);
    // A fresh editor built with true is an exceptions list and starts with rows of its own, which
    // this clears first.
    exceptions.grid()->Clear();
    const size_t before = messages.calls().size();
    // Foo inside Data and a.txt inside Data are all taken without a prompt: 2 + 1 rows.
    exceptions.dropFiles({data, data + QStringLiteral("/Foo")});
    exceptions.dropFiles({file});
    EXPECT_EQ(messages.calls().size(), before);
    EXPECT_EQ(exceptions.grid()->ItemCount(), 3);
}

// The probe reports every folder as missing, so the {hosts} entry finds no folder.
TEST_F(LocationEditorTest, MissingHostsFolderWarnsAndAddsNothing)
{
    editor->setFolderProbe([](const QString &) { return false; });
    // Answers the warning, so the fake's single recorded call can be checked.
    messages.answerNext(1);
    editor->selectSpecialPlace(5);
    EXPECT_EQ(grid->ItemCount(), 0);
    ASSERT_EQ(messages.calls().size(), 1u);
    EXPECT_EQ(messages.calls().back().prompt,
              QStringLiteral("Dieses Verzeichnis existiert nicht!\r\nBitte wählen Sie das Verzeichnis manuell aus."));
    EXPECT_EQ(messages.calls().back().buttons, 48);
    // The warning's title is the special places' caption, not the wizard's.
    EXPECT_EQ(messages.calls().back().title, QStringLiteral("Besondere Orte hinzufügen"));
    // The list returns to its prompt even though nothing was added.
    EXPECT_EQ(editor->specialPlaces()->currentIndex(), 0);
}

TEST_F(LocationEditorTest, DropsWithoutDuplicates)
{
    const QString file = root + QStringLiteral("/Data/a.txt");
    const QString folder = root + QStringLiteral("/Data/Foo");
    // Dropping the same two paths again adds nothing, with no answer queued, which is why the
    // count stays at 2.
    editor->dropFiles({file, folder});
    editor->dropFiles({file, folder});
    ASSERT_EQ(grid->ItemCount(), 2);
    // A file row's tag is "1" and its folder column shows the parent folder. A folder row's tag
    // and folder column are both its own path.
    EXPECT_EQ(grid->ItemTag(0), QStringLiteral("1"));
    EXPECT_EQ(grid->CellText(0, 0), QStringLiteral("a.txt"));
    EXPECT_EQ(grid->CellText(0, 1), root + QStringLiteral("/Data"));
    EXPECT_EQ(grid->ItemTag(1), folder);
    EXPECT_EQ(grid->CellText(1, 0), QStringLiteral("Foo"));
    EXPECT_EQ(grid->CellText(1, 1), folder);
    EXPECT_EQ(grid->CellText(1, 2), systemTypes);
    EXPECT_EQ(grid->CellText(1, 3), QStringLiteral("<FALSE>"));
    EXPECT_EQ(grid->CellText(1, 4), QStringLiteral("<TRUE>"));

    // The rows become elements: the file with its path, the folder by its path.
    wizard->gridToTask(grid, 0);
    std::shared_ptr<cTask> task = wizard->task();
    ASSERT_EQ(task->locationListCount(), 2);
    EXPECT_EQ(task->locationList(0)->Filename(), file);
    // Type 1 marks a file element and 0 a folder element.
    EXPECT_EQ(task->locationList(0)->fileType(), 1);
    // The file's element carries subfolders as true. The folder's flags follow its cells:
    // subfolders <FALSE> and hidden <TRUE>.
    EXPECT_TRUE(task->locationList(0)->fileSubfolders());
    EXPECT_EQ(task->locationList(1)->Filename(), folder);
    EXPECT_EQ(task->locationList(1)->fileType(), 0);
    EXPECT_FALSE(task->locationList(1)->fileSubfolders());
    EXPECT_TRUE(task->locationList(1)->fileHidden());
}

TEST_F(LocationEditorTest, CheckCellsFlipOnlyOnFolderRows)
{
    // Row 0 is the dropped file and row 1 the {windir} folder added after it.
    editor->dropFiles({root + QStringLiteral("/Data/a.txt")});
    editor->selectSpecialPlace(2);
    pressCell(0, 3);
    pressCell(0, 4);
    // Presses on a file row's check cells leave them empty instead of flipping them.
    EXPECT_TRUE(grid->CellText(0, 3).isEmpty());
    EXPECT_TRUE(grid->CellText(0, 4).isEmpty());
    pressCell(1, 3);
    // Button 2 flips a check cell just as button 1 does.
    pressCell(1, 4, 2); // either button
    EXPECT_EQ(grid->CellText(1, 3), QStringLiteral("<TRUE>"));
    EXPECT_EQ(grid->CellText(1, 4), QStringLiteral("<FALSE>"));
    // A press on the header changes nothing.
    grid->setRow(1);
    grid->setCol(3);
    // Y 10 falls in the header, so even with a check cell current the press flips nothing.
    editor->gridMouseDown(1, 10.0f);
    EXPECT_EQ(grid->CellText(1, 3), QStringLiteral("<TRUE>"));
    // Both check columns carry the grid's column markup.
    EXPECT_TRUE(grid->colMarkup(3) && grid->colMarkup(4));

    // The right button also opens the popup menu; its delete entry follows
    // the selection, its special places mirror the list.
    editor->gridMouseUp(2);
    EXPECT_TRUE(editor->popupMenu()->isVisible());
    EXPECT_FALSE(editor->deleteAction()->isEnabled());
    editor->popupMenu()->hide();
    // Selecting a row and releasing again enables the delete entry, so its state is taken each
    // time the menu opens.
    grid->setItemSelected(0, true);
    editor->gridMouseUp(2);
    EXPECT_TRUE(editor->deleteAction()->isEnabled());
    editor->popupMenu()->hide();
    // The special places submenu is found by its object name.
    QMenu *places = editor->popupMenu()->findChild<QMenu *>(QStringLiteral("mnuSpecialFolder"));
    ASSERT_TRUE(places);
    QStringList captions;
    for (QAction *place : places->actions()) {
        if (place->isVisible())
            captions << place->text();
    }
    // The visible captions equal the list's entries without the first one, the prompt the list
    // returns to.
    EXPECT_EQ(captions, editor->specialPlaceEntries().mid(1));
    // Triggering the fourth menu action adds the same row as picking list entry 4: a {maindrive}
    // row at the end.
    places->actions().at(3)->trigger();
    EXPECT_EQ(grid->ItemTag(grid->ItemCount() - 1), QStringLiteral("{maindrive}"));
}

TEST_F(LocationEditorTest, TypeBoxOverItsCellPicksAndRefusedPatterns)
{
    // As before, row 0 is the file and row 1 is {windir}.
    editor->dropFiles({root + QStringLiteral("/Data/a.txt")});
    editor->selectSpecialPlace(2);
    QComboBox *box = editor->typeBox();
    pressCell(0, 2);
    EXPECT_FALSE(editor->typeBoxOpen()) << "file rows have no types";
    pressCell(1, 2);
    ASSERT_TRUE(editor->typeBoxOpen());
    // The box sits at the cell's top-left corner, mapped from grid to editor coordinates. Its
    // width is the column width scaled to pixels.
    const QPoint cell = grid->mapTo(editor, QPoint(grid->ColLeft(2), grid->RowTop(1)));
    EXPECT_EQ(box->pos(), cell);
    EXPECT_EQ(box->width(), grid->scaleToPixelsX(grid->ColWidth(2)));
    // The cell's text when the box opened is kept; a refused entry restores it.
    EXPECT_EQ(editor->previousTypeText(), systemTypes);

    // A pick is replaced by its extension list on the timer's tick.
    box->setCurrentIndex(1);
    // Activation only starts the help timer; the pick is applied when the timer ticks.
    emit box->activated(1);
    EXPECT_TRUE(editor->findChild<QTimer *>(QStringLiteral("tmrHelp"))->isActive());
    // Calling the tick directly stands in for waiting on the timer.
    editor->helpTick();
    // Box index 1 turns into the extensions of data type 1, so the box entries line up with
    // dataTypes by index.
    EXPECT_EQ(box->currentText(), programState().texts.dataTypes().at(1).extensions);
    EXPECT_EQ(grid->CellText(1, 2), programState().texts.dataTypes().at(1).extensions);
    // The last entry is the custom one; applying it empties the cell so the user can type.
    emit box->activated(box->count() - 1);
    editor->helpTick();
    EXPECT_TRUE(grid->CellText(1, 2).isEmpty()) << "the custom entry empties the cell";

    struct Case
    {
        const char *typed;
        bool valid;
        const char *fault; // what the refusal says is wrong
    };
    const char *const noneTyped = "Es ist keine Dateiendung eingetragen.";
    // Commas and semicolons separate entries and spaces around them are allowed. A lone "*"
    // passes, but "*" or ":" inside an entry is refused, and so are empty entries, the custom
    // caption and an empty text.
    const Case cases[] = {
        {"exe; dll", true, ""},
        {"exe,,dll", false, "Vor, zwischen oder nach den Trennzeichen (\",\" oder \";\") fehlt eine Dateiendung."},
        {"*.exe", false, "Das Zeichen \"*\" darf in einer Dateiendung nicht stehen; Endungen werden ohne \"*.\" "
                         "eingetragen."},
        {"conf:d", false, "Das Zeichen \":\" darf in einer Dateiendung nicht stehen; Endungen werden ohne \"*.\" "
                          "eingetragen."},
        {"Benutzerdefiniert", false, noneTyped},
        {"", false, noneTyped},
        {"*", true, ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case reopens the box on the {windir} types cell.
        pressCell(1, 2);
        const QString before = grid->CellText(1, 2);
        box->lineEdit()->setText(QString::fromUtf8(c.typed));
        // The cell follows each edit at once, so the cell holds the typed text even while it is
        // still unchecked.
        EXPECT_EQ(grid->CellText(1, 2), QString::fromUtf8(c.typed)) << "typing goes into the cell at once";
        const size_t calls = messages.calls().size();
        // A refusal shows one message; answering it lets the check return.
        if (!c.valid)
            messages.answerNext(1);
        // leaveCheck returns whether the typed text passed.
        EXPECT_EQ(editor->leaveCheck(), c.valid);
        if (c.valid) {
            EXPECT_FALSE(editor->typeBoxOpen());
            // A closed box is moved off to a negative x instead of staying over the cell.
            EXPECT_LT(box->x(), 0);
            EXPECT_EQ(grid->CellText(1, 2), QString::fromUtf8(c.typed));
        } else {
            ASSERT_EQ(messages.calls().size(), calls + 1);
            EXPECT_EQ(messages.calls().back().prompt,
                      QStringLiteral("Ihre Eingabe ist ungültig!\r\n") + QString::fromUtf8(c.fault)
                          + QStringLiteral("\r\nEine gültige Eingabe lautet beispielsweise \"txt, conf\"."));
            EXPECT_TRUE(editor->typeBoxOpen());
            // A refused text is replaced by the text the cell had when the box opened.
            EXPECT_EQ(grid->CellText(1, 2), before) << "the cell gets its old text back";
            // With the old text back, this second check is run so the next case starts from a
            // closed box.
            editor->leaveCheck();
        }
    }
}

TEST_F(LocationEditorTest, EnterAndLeavingTheBoxRunTheCheck)
{
    QComboBox *box = nullptr;
    ASSERT_NO_FATAL_FAILURE(openTypeBox(&box));
    // "|" is not allowed in a types entry, so the check refuses it.
    box->lineEdit()->setText(QStringLiteral("a|b"));
    messages.answerNext(1);
    // Return runs the check. The refusal shows one message and the cell keeps "*".
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    ASSERT_EQ(messages.calls().size(), 1u);
    EXPECT_EQ(grid->CellText(0, 2), systemTypes);
    box->lineEdit()->setText(QStringLiteral("txt"));
    // Moving the focus to another widget runs the check too. "txt" passes, so the box closes with
    // no new message.
    editor->addFilesButton()->setFocus(); // the focus leaves the box
    EXPECT_FALSE(editor->typeBoxOpen());
    EXPECT_EQ(grid->CellText(0, 2), QStringLiteral("txt"));
    EXPECT_EQ(messages.calls().size(), 1u);
}

TEST_F(LocationEditorTest, PickingFromTheOpenListWithTheMouseAppliesTheType)
{
    QComboBox *box = nullptr;
    ASSERT_NO_FATAL_FAILURE(openTypeBox(&box));
    box->showPopup();
    QAbstractItemView *list = box->view();
    ASSERT_TRUE(list->isVisible());
    // The open list takes the focus; that is no leaving of the box.
    list->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(editor->typeBoxOpen());
    // Item 3 is clicked at its centre with the left button, as a user would.
    const QRect item = list->visualRect(box->model()->index(3, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_FALSE(list->isVisible());
    // The tick applies the pick: the extensions of data type 3 go into the cell.
    editor->helpTick();
    EXPECT_EQ(grid->CellText(0, 2), programState().texts.dataTypes().at(3).extensions);
    EXPECT_TRUE(messages.calls().empty());
}

// The open list of types is wide enough for every entry, however narrow the
// cell the box stands in: no entry is cut ("Benutzerdefiniert" included).
TEST_F(LocationEditorTest, TheOpenListOfTypesShowsEveryEntryWhole)
{
    QComboBox *box = nullptr;
    ASSERT_NO_FATAL_FAILURE(openTypeBox(&box));
    // At least five entries, so the width check covers the custom entry as well as several types.
    ASSERT_GE(box->count(), 5);
    box->showPopup();
    QAbstractItemView *list = box->view();
    ASSERT_TRUE(list->isVisible());
    for (int i = 0; i < box->count(); ++i) {
        const QString entry = box->itemText(i);
        const QRect item = list->visualRect(box->model()->index(i, 0));
        // The room from an item's left edge to the viewport's right edge must hold the item's
        // preferred width.
        EXPECT_GE(list->viewport()->width() - item.left(), list->sizeHintForIndex(box->model()->index(i, 0)).width())
            << entry.toStdString() << " in a list " << list->viewport()->width() << " wide";
    }
    box->hidePopup();
}

// The keyboard on the grid's current cell does what a click there does:
// Space flips a folder row's check cell (a file row's stays empty) and opens
// its type box, as F2 does; F4 and Alt+Down open the box with its list.
// Enter in the box takes the types, Escape drops them; either way the
// keyboard goes back to the grid and the wizard stays open.
TEST_F(LocationEditorTest, TheKeyboardActsOnTheCurrentCellAsAClickDoes)
{
    // Row 0 is the file row and row 1 the {windir} folder row.
    editor->dropFiles({root + QStringLiteral("/Data/a.txt")});
    editor->selectSpecialPlace(2);
    QApplication::setActiveWindow(wizard.get());
    wizard->nextPage();
    ASSERT_EQ(wizard->currentPage(), 1);
    grid->setFocus();
    grid->setRow(1);
    grid->setCol(2);
    // Right moves from the types column to the first check column.
    QTest::keyClick(grid, Qt::Key_Right);
    ASSERT_EQ(grid->Col(), 3) << "Right did not reach the check column";
    // Space flips subfolders from <FALSE> to <TRUE>. On column 4, two presses take hidden from
    // <TRUE> to <FALSE> and back again.
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(grid->CellText(1, 3), QStringLiteral("<TRUE>"));
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(grid->CellText(1, 4), QStringLiteral("<FALSE>"));
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(grid->CellText(1, 4), QStringLiteral("<TRUE>"));
    grid->setRow(0);
    grid->setCol(3);
    // A file row's check cells stay empty under Space, as under a click.
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_TRUE(grid->CellText(0, 3).isEmpty()) << "a file row has no switches";

    QComboBox *box = editor->typeBox();
    struct Case
    {
        const char *label;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool withList;
        const char *typed;
    };
    // Space and F2 open the box alone, while F4 and Alt+Down open it with its list. Each case
    // types a new extension so the applied text can be told apart.
    const Case cases[] = {
        {"Space", Qt::Key_Space, Qt::NoModifier, false, "txt"},
        {"F2", Qt::Key_F2, Qt::NoModifier, false, "doc"},
        {"F4", Qt::Key_F4, Qt::NoModifier, true, "exe"},
        {"Alt+Down", Qt::Key_Down, Qt::AltModifier, true, "dll"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        grid->setRow(1);
        grid->setCol(2);
        grid->setFocus();
        QTest::keyClick(grid, c.key, c.modifiers);
        ASSERT_TRUE(editor->typeBoxOpen());
        EXPECT_TRUE(box->lineEdit()->hasFocus() || box->view()->hasFocus());
        EXPECT_EQ(box->view()->isVisible(), c.withList);
        // The list is closed first so that Return reaches the line edit.
        box->hidePopup();
        box->lineEdit()->setText(QString::fromUtf8(c.typed));
        // Return applies the text, closes the box and gives the keyboard back to the grid.
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        EXPECT_FALSE(editor->typeBoxOpen());
        EXPECT_EQ(grid->CellText(1, 2), QString::fromUtf8(c.typed));
        EXPECT_TRUE(grid->hasFocus());
    }
    // The current cell is still (1, 2), so Space reopens the box there.
    QTest::keyClick(grid, Qt::Key_Space);
    ASSERT_TRUE(editor->typeBoxOpen());
    box->lineEdit()->setText(QStringLiteral("mp3"));
    QTest::keyClick(box->lineEdit(), Qt::Key_Escape);
    EXPECT_FALSE(editor->typeBoxOpen());
    // After Escape the cell keeps "dll", the text from the last case.
    EXPECT_EQ(grid->CellText(1, 2), QStringLiteral("dll")) << "Escape keeps the types the cell had";
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_TRUE(wizard->isVisible()) << "Escape in the box closed the wizard";
    // No case in the whole test may show a message.
    EXPECT_TRUE(messages.calls().empty());
}

// The keyboard's cell is shown: moving it from one check cell of a row to the
// next changes the look of those two cells and of no other.
TEST_F(LocationEditorTest, TheCurrentCellIsMarked)
{
    editor->selectSpecialPlace(2);
    QApplication::setActiveWindow(wizard.get());
    // The name takes the keyboard first, a moment after the wizard shows.
    auto *nameFocus = wizard->findChild<QTimer *>(QStringLiteral("tmrFocus"));
    // Waits up to 2000 ms for the name field's delayed focus to happen. Otherwise it could take
    // the keyboard from the grid after the grid got it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !nameFocus->isActive(); }, 2000)) << "the name never got the keyboard";
    wizard->nextPage();
    grid->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(grid->hasFocus());
    grid->setRow(0);
    grid->setCol(2);
    QTest::keyClick(grid, Qt::Key_Right);
    ASSERT_EQ(grid->Col(), 3);
    // Crops one cell of row 0 out of a grab, using the column's scaled width and the minimum row
    // height.
    const auto cell = [&](qint32 col, const QImage &image) {
        const QRect box(grid->ColLeft(col), grid->RowTop(0), grid->scaleToPixelsX(grid->ColWidth(col)),
                        grid->scaleToPixelsY(grid->RowHeightMin()));
        return image.copy(box);
    };
    // Pending events are processed so the grab shows the current cell as drawn.
    QCoreApplication::processEvents();
    const QImage onThree = grid->grab().toImage();
    QTest::keyClick(grid, Qt::Key_Right);
    ASSERT_EQ(grid->Col(), 4);
    QCoreApplication::processEvents();
    const QImage onFour = grid->grab().toImage();
    EXPECT_NE(cell(3, onThree), cell(3, onFour)) << "the cell left looks as while it was current";
    EXPECT_NE(cell(4, onThree), cell(4, onFour)) << "the new current cell looks as before";
    // Column 1 must look the same in both grabs, so only the cells the current cell left and
    // entered change.
    EXPECT_EQ(cell(1, onThree), cell(1, onFour)) << "another cell of the row changed";
}

// Home and End go to the first and last column; while all columns fit the
// grid does not scroll sideways, so every column stays in view.
TEST_F(LocationEditorTest, EndKeepsEveryColumnInViewWhileAllFit)
{
    editor->selectSpecialPlace(2);
    QApplication::setActiveWindow(wizard.get());
    wizard->nextPage();
    grid->setFocus(Qt::TabFocusReason);
    grid->setRow(0);
    grid->setCol(0);
    QCoreApplication::processEvents();
    const int lastCol = grid->Cols(); // the last column's index
    // Precondition: the last column's right edge lies within the grid's width.
    ASSERT_LE(grid->ColLeft(lastCol) + grid->scaleToPixelsX(grid->ColWidth(lastCol)), grid->width())
        << "the columns do not fit the grid";
    const QImage before = grid->grab().toImage();
    // End must move to the last column without scrolling: column 0 still starts at x 0.
    QTest::keyClick(grid, Qt::Key_End);
    EXPECT_EQ(grid->Col(), lastCol);
    EXPECT_EQ(grid->ColLeft(0), 0) << "the first column was scrolled away";
    QCoreApplication::processEvents();
    // The strip above row 0 holds the headings. Any sideways scroll would shift it and break the
    // comparison.
    const QImage header = grid->grab().toImage().copy(0, 0, grid->width(), grid->RowTop(0));
    EXPECT_EQ(header, before.copy(0, 0, grid->width(), grid->RowTop(0))) << "the headings moved sideways";
    QTest::keyClick(grid, Qt::Key_Home);
    EXPECT_EQ(grid->Col(), 0);
    EXPECT_EQ(grid->ColLeft(0), 0);
}

TEST_F(LocationEditorTest, PictureButtonsDrawTheirPictureOnTheButtonFace)
{
    // The remove button is enabled so it is drawn with its normal face like the other two.
    editor->removeButton()->setEnabled(true);
    for (tessellink::VistaButton *button :
         {editor->addFilesButton(), editor->addFolderButton(), editor->removeButton()}) {
        SCOPED_TRACE(button->objectName().toStdString());
        // The pictures' clear pixels show the face, never black.
        const QImage face = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int black = 0;
        // A two-pixel margin on each side keeps the button's border out of the count.
        for (int y = 2; y < face.height() - 2; ++y) {
            for (int x = 2; x < face.width() - 2; ++x)
                black += qGray(face.pixel(x, y)) < 16 ? 1 : 0;
        }
        // Fewer than 20 pixels darker than gray 16 are allowed inside the margin.
        EXPECT_LT(black, 20);
    }
}

TEST_F(LocationEditorTest, FolderStaysFolderWhenMissing)
{
    cTask task;
    const QString gone = root + QStringLiteral("/gone");
    // The arguments are list, path, type, files, subfolders and hidden, as the round trip below
    // shows: "txt", true, false come back as fileFiles, fileSubfolders and fileHidden.
    task.addElement(0, gone, 0, QStringLiteral("txt"), true, false);
    task.addElement(0, QStringLiteral("{HOSTS}"), 0, QStringLiteral("*"), false, true);
    task.addElement(0, root + QStringLiteral("/Data/a.txt"), 1);
    // A missing folder still gets a folder row, tagged and shown with its path and with subfolders
    // <TRUE>.
    locationsToGrid(task, *grid, editor->images());
    ASSERT_EQ(grid->ItemCount(), 3);
    EXPECT_EQ(grid->ItemTag(0), gone);
    EXPECT_EQ(grid->CellText(0, 1), gone);
    EXPECT_EQ(grid->CellText(0, 3), QStringLiteral("<TRUE>"));
    EXPECT_EQ(grid->ItemTag(1), QStringLiteral("{HOSTS}"));
    // The {HOSTS} tag keeps its upper case, and the row still gets the hosts caption.
    EXPECT_EQ(grid->CellText(1, 0), QStringLiteral("Konfigurationsverzeichnis"));

    cTask back;
    // The round trip keeps the order of the elements, their types and their flags.
    gridToTask(*grid, back, 0);
    ASSERT_EQ(back.locationListCount(), 3);
    EXPECT_EQ(back.locationList(0)->Filename(), gone);
    EXPECT_EQ(back.locationList(0)->fileType(), 0);
    EXPECT_EQ(back.locationList(0)->fileFiles(), QStringLiteral("txt"));
    EXPECT_TRUE(back.locationList(0)->fileSubfolders());
    EXPECT_FALSE(back.locationList(0)->fileHidden());
    EXPECT_EQ(back.locationList(1)->Filename(), QStringLiteral("{HOSTS}"));
    EXPECT_EQ(back.locationList(2)->fileType(), 1);
    EXPECT_EQ(back.locationList(2)->Filename(), root + QStringLiteral("/Data/a.txt"));

    // A task without locations leaves the grid as it is.
    cTask empty;
    // A task with no locations adds nothing and removes nothing, so the three rows stay.
    locationsToGrid(empty, *grid, editor->images());
    EXPECT_EQ(grid->ItemCount(), 3);
}

TEST_F(LocationEditorTest, RemoveButtonFollowsTheSelection)
{
    auto *remove = editor->removeButton();
    // Rows are {windir} at 0 and {maindrive} at 1.
    editor->selectSpecialPlace(2);
    editor->selectSpecialPlace(4);
    EXPECT_FALSE(remove->isEnabled());
    // Selecting a row does not by itself enable the button; updateRemoveButton must run after it.
    grid->setItemSelected(1, true);
    editor->updateRemoveButton();
    EXPECT_TRUE(remove->isEnabled());
    // Removing the selected row leaves only {windir}, and with no selection left the button is
    // disabled again.
    editor->removeSelected();
    ASSERT_EQ(grid->ItemCount(), 1);
    EXPECT_EQ(grid->ItemTag(0), QStringLiteral("{windir}"));
    EXPECT_FALSE(remove->isEnabled());
}

// Delete is the remove button's key: with rows chosen it does nothing while
// the button is disabled, and removes them once it is enabled.
TEST_F(LocationEditorTest, DeleteRemovesNothingWhileTheRemoveButtonIsDisabled)
{
    auto *remove = editor->removeButton();
    editor->selectSpecialPlace(2);
    editor->selectSpecialPlace(4);
    grid->setItemSelected(1, true);
    editor->updateRemoveButton();
    ASSERT_TRUE(remove->isEnabled());
    grid->setFocus(Qt::TabFocusReason);
    // Delete goes through the remove button, so while the button is disabled the selected row
    // stays.
    remove->setEnabled(false);
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(grid->ItemCount(), 2);
    remove->setEnabled(true);
    QTest::keyClick(grid, Qt::Key_Delete);
    ASSERT_EQ(grid->ItemCount(), 1);
    EXPECT_EQ(grid->ItemTag(0), QStringLiteral("{windir}"));
}

TEST_F(LocationEditorTest, ExceptionsDialogStoresHoweverItCloses)
{
    // List 1 is the exception list. These two elements are the dialog's first rows.
    wizard->task()->addElement(1, QStringLiteral("{mydocs}"), 0, QStringLiteral("*"), false, true);
    wizard->task()->addElement(1, root + QStringLiteral("/Data/a.txt"), 1);
    // The first pass closes through the close button and the second through the window's close
    // box; both must store the rows.
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox);
        wizard->showExceptions();
        frmExceptions *dialog = wizard->exceptionsDialog();
        ASSERT_TRUE(dialog);
        // While the dialog is open, the wizard is disabled and refuses to close.
        EXPECT_FALSE(wizard->isEnabled());
        EXPECT_FALSE(wizard->close()) << "the disabled wizard ignores its close box";
        LocationEditor *list = dialog->locationEditor();
        // The dialog's editor offers the same type and special place entries as the wizard's own.
        EXPECT_EQ(list->typeBoxEntries(), editor->typeBoxEntries());
        EXPECT_EQ(list->specialPlaceEntries(), editor->specialPlaceEntries());
        tessellink::Grid *rows = list->grid();
        // The second pass also shows the {maindrive} row stored by the first pass, so it opens
        // with 3 rows.
        ASSERT_EQ(rows->ItemCount(), closeBox ? 3 : 2);
        EXPECT_EQ(rows->CellText(0, 0), QStringLiteral("Dokumente"));
        EXPECT_EQ(rows->CellText(1, 0), QStringLiteral("a.txt"));
        EXPECT_FALSE(list->removeButton()->isEnabled());
        list->selectSpecialPlace(4);
        if (closeBox)
            dialog->close();
        else
            QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        // Runs the pending deferred deletes, so the closed dialog is gone and the wizard no longer
        // returns it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(wizard->exceptionsDialog());
        EXPECT_TRUE(wizard->isEnabled());
        std::shared_ptr<cTask> task = wizard->task();
        // Exceptions never reach the location list.
        EXPECT_EQ(task->locationListCount(), 0);
        // Each pass adds one {maindrive} row: 2 + 1 = 3, then 3 + 1 = 4. Index 2 is the first
        // pass's {maindrive} both times.
        ASSERT_EQ(task->exceptionListCount(), closeBox ? 4 : 3);
        EXPECT_EQ(task->exceptionList(2)->Filename(), QStringLiteral("{maindrive}"));
    }
    // Removing every row leaves no exceptions.
    wizard->showExceptions();
    tessellink::Grid *rows = wizard->exceptionsDialog()->locationEditor()->grid();
    // Selects every row, so removeSelected empties the grid.
    for (qint32 row = 0; row < rows->ItemCount(); ++row)
        rows->setItemSelected(row, true);
    wizard->exceptionsDialog()->locationEditor()->removeSelected();
    wizard->exceptionsDialog()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Closing with no rows replaces the stored exceptions with none.
    EXPECT_EQ(wizard->task()->exceptionListCount(), 0);
}
