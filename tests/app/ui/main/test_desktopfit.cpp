// The windows on an ordinary desktop: keys reach only what is shown, text
// stays readable under a dark palette, every window belongs to the one it
// serves, the forms grow with a larger font, and the usual keys work.

#include "tests/app/ui/common/shownbox.h"
#include "app/core/listfiles.h"
#include "app/core/programstate.h"
#include "app/ui/common/messagebox.h"
#include "app/ui/common/windowfit.h"
#include "app/ui/main/frminfo.h"
#include "app/ui/main/frmmain.h"
#include "app/ui/main/frmstatus.h"
#include "app/ui/main/settingsfile.h"
#include "app/ui/task/frmexceptions.h"
#include "app/ui/task/frmtask.h"
#include "app/ui/task/locationeditor.h"
#include "contrast.h"
#include "environment.h"
#include "platform/ui/dialogs.h"
#include "test_window_support.h"

#include <gtest/gtest.h>

#include <tessellink/check.h>
#include <tessellink/control.h>
#include <tessellink/framexp.h>
#include <tessellink/grid.h>
#include <tessellink/tab.h>
#include <tessellink/vistabutton.h>
#include <tessellink/vistadatepicker.h>
#include <tessellink/xptext.h>

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QToolTip>
#include <QWindow>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace {

using sw::test::contrast;
using sw::test::runPostedEvents;

// ---- shared -----------------------------------------------------------------

// The strongest contrast between the most frequent colour of `area` (its
// background) and any other pixel in it (the text).
double textContrast(const QImage &image, const QRect &area)
{
    std::map<QRgb, int> counts;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    }
    if (counts.empty())
        return 0;
    QRgb background = counts.begin()->first;
    for (const auto &[colour, n] : counts) {
        if (n > counts[background])
            background = colour;
    }
    double best = 1;
    for (const auto &[colour, n] : counts)
        best = std::max(best, contrast(colour, background));
    return best;
}

// A palette as a dark desktop theme sets it.
QPalette darkPalette()
{
    QPalette dark;
    const QColor window(45, 45, 48);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, QColor(235, 235, 235));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::Text, QColor(235, 235, 235));
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::ButtonText, QColor(235, 235, 235));
    dark.setColor(QPalette::ToolTipBase, window);
    dark.setColor(QPalette::ToolTipText, QColor(235, 235, 235));
    return dark;
}

struct PaletteScope
{
    explicit PaletteScope(const QPalette &palette) { QApplication::setPalette(palette); }
    ~PaletteScope() { QApplication::setPalette(saved); }
    QPalette saved = QApplication::palette();
};

// The application font at `points` and the forms laid out for it.
struct FontScope
{
    explicit FontScope(double points, double scale)
    {
        QFont font = saved;
        font.setPointSizeF(points);
        QApplication::setFont(font);
        resetFormScale(scale);
    }
    ~FontScope()
    {
        QApplication::setFont(saved);
        resetFormScale();
    }
    QFont saved = QApplication::font();
};

// Every label and check box that `window` shows with a caption.
std::vector<QWidget *> captionedControls(QWidget *window)
{
    std::vector<QWidget *> found;
    if (const auto *main = qobject_cast<const frmMain *>(window))
        sw::test::allPages(*main);
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window))
            continue;
        if (auto *label = qobject_cast<QLabel *>(w); label && !label->text().trimmed().isEmpty())
            found.push_back(w);
        else if (auto *check = qobject_cast<tessellink::Check *>(w); check && !check->Caption().isEmpty())
            found.push_back(w);
    }
    return found;
}

QString describe(const QWidget *w)
{
    if (auto *label = qobject_cast<const QLabel *>(w))
        return w->objectName() + QStringLiteral(" \"") + label->text().left(30) + QLatin1Char('"');
    if (auto *check = qobject_cast<const tessellink::Check *>(w))
        return w->objectName() + QStringLiteral(" \"") + check->Caption() + QLatin1Char('"');
    return w->objectName();
}

// Each caption of `window` as painted stands out from what lies behind it.
void expectReadable(QWidget *window, const QString &what)
{
    const QImage image = window->grab().toImage();
    for (QWidget *w : captionedControls(window)) {
        const QRect area(w->mapTo(window, QPoint(0, 0)), w->size());
        EXPECT_GE(textContrast(image, area), 4.5) << what.toStdString() << ": " << describe(w).toStdString();
    }
}

// The caption of each label, check box and button of `window` fits the room
// the control gives it.
void expectCaptionsFit(QWidget *window, const QString &what)
{
    if (const auto *main = qobject_cast<const frmMain *>(window))
        sw::test::allPages(*main);
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window))
            continue;
        const QFontMetrics metrics(w->font());
        const QString name = what + QStringLiteral(": ") + describe(w);
        if (auto *label = qobject_cast<QLabel *>(w)) {
            if (label->text().isEmpty() || !label->pixmap().isNull())
                continue;
            if (label->wordWrap()) {
                EXPECT_LE(label->heightForWidth(label->width()), label->height()) << name.toStdString();
            } else {
                const QRect needed = metrics.boundingRect(QRect(0, 0, 10000, 10000), 0, label->text());
                EXPECT_LE(needed.width(), label->width()) << name.toStdString();
                EXPECT_LE(needed.height(), label->height()) << name.toStdString();
            }
        } else if (auto *check = qobject_cast<tessellink::Check *>(w)) {
            if (check->Caption().isEmpty())
                continue;
            EXPECT_LE(check->captionTextLeft() + metrics.horizontalAdvance(check->Caption()), check->width())
                << name.toStdString();
            EXPECT_LE(metrics.height(), check->height()) << name.toStdString();
        } else if (auto *button = qobject_cast<tessellink::VistaButton *>(w)) {
            if (button->Caption().isEmpty())
                continue;
            // A button draws its caption in its own font grown with the desktop's.
            const QFontMetrics painted(tessellink::followDesktopFont(button->font()));
            EXPECT_LE(painted.horizontalAdvance(button->Caption()) + 8, button->width()) << name.toStdString();
            EXPECT_LE(painted.height() + 4, button->height()) << name.toStdString();
        } else if (auto *picker = qobject_cast<tessellink::VistaDatePicker *>(w)) {
            const QLineEdit *field = picker->textBox();
            EXPECT_LE(QFontMetrics(field->font()).height(), field->height()) << name.toStdString();
            // Inside the frame the picker draws round it.
            EXPECT_TRUE(field->parentWidget()->rect().contains(field->geometry())) << name.toStdString();
        } else if (auto *text = qobject_cast<tessellink::XPText *>(w)) {
            EXPECT_LE(metrics.height() + 4, text->height()) << name.toStdString();
        }
    }
}

// The controls of `window`'s form that are shown: its labels, fields, lists
// and the library's controls, not the parts these are made of (a frame holds
// controls of the form).
std::vector<QWidget *> formControls(QWidget *window)
{
    const auto isPart = [window](const QWidget *w) {
        for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
            if ((qobject_cast<const tessellink::Control *>(p) && !qobject_cast<const tessellink::FrameXP *>(p))
                || qobject_cast<const QComboBox *>(p) || qobject_cast<const QAbstractScrollArea *>(p))
                return true;
        }
        return false;
    };
    std::vector<QWidget *> found;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w->isVisibleTo(window) && !w->isWindow() && !isPart(w))
            found.push_back(w);
    }
    return found;
}

// What `w` covers of its parent: a label only its text, where its alignment
// puts it; any other control its whole rectangle.
QRect coveredBy(const QWidget *w)
{
    const auto *label = qobject_cast<const QLabel *>(w);
    if (!label || !label->pixmap().isNull())
        return w->geometry();
    if (label->text().isEmpty())
        return QRect();
    const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    const QRect text = label->fontMetrics().boundingRect(label->contentsRect(), flags, label->text());
    return text.intersected(label->rect()).translated(label->pos());
}

// No shown control of `window` reaches past its window, and none that holds
// no others (a frame or a page does) lies partly over another one beside it.
void expectNoOverlap(QWidget *window, const QString &what)
{
    const std::vector<QWidget *> controls = formControls(window);
    std::set<const QWidget *> holders;
    for (const QWidget *w : controls)
        holders.insert(w->parentWidget());
    for (QWidget *w : controls) {
        const QString name = what + QStringLiteral(": ") + describe(w);
        const QRect inWindow(w->mapTo(window, QPoint(0, 0)), w->size());
        EXPECT_TRUE(window->rect().contains(inWindow)) << name.toStdString() << " reaches past the window";
        if (holders.count(w))
            continue;
        for (QWidget *other : controls) {
            if (other <= w || other->parentWidget() != w->parentWidget() || holders.count(other))
                continue;
            const QRect a = coveredBy(w);
            const QRect b = coveredBy(other);
            if (a.intersects(b) && !a.contains(b) && !b.contains(a)) {
                ADD_FAILURE() << name.toStdString() << " overlaps " << describe(other).toStdString();
            }
        }
    }
}

// The controls placed on the main window's tab strip start below its heads.
void expectPagesBelowTheHeads(const frmMain &main)
{
    const auto *tab = main.findChild<const tessellink::Tab *>(QStringLiteral("tabMain"));
    ASSERT_NE(tab, nullptr);
    const int band = tab->y() + tab->raisedHeadRect().bottom();
    for (const QWidget *w : main.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (w != tab && w->isVisibleTo(&main) && tab->geometry().contains(w->geometry())) {
            EXPECT_GT(w->y(), band) << w->objectName().toStdString();
        }
    }
}

using sw::test::shownBox;

class DesktopFit : public sw::test::ShownMainTest
{
protected:
    // The task wizard of `main`, shown on its first page.
    frmTask *shownWizard(frmMain &main)
    {
        main.tasksPage()->newTask();
        auto *wizard = main.taskWizard();
        EXPECT_TRUE(wizard->isVisible());
        return wizard;
    }
    static void showWizardPage(frmTask &wizard, int page)
    {
        for (int i = 0; i < 5; ++i)
            wizard.findChild<QWidget *>(QStringLiteral("picTab%1").arg(i))->setVisible(i == page);
    }
    // Calls `check` with each page of `main`, each page of the task wizard,
    // its exceptions dialog and the about window, each while it is shown.
    void forEachForm(frmMain &main, const std::function<void(QWidget *, const QString &)> &check)
    {
        for (qint16 page = 1; page <= 6; ++page) {
            main.TabClicked(page);
            check(&main, QStringLiteral("main page %1").arg(page));
        }
        frmTask *wizard = shownWizard(main);
        for (int page = 0; page < 5; ++page) {
            showWizardPage(*wizard, page);
            check(wizard, QStringLiteral("wizard page %1").arg(page));
        }
        wizard->showExceptions();
        check(wizard->exceptionsDialog(), QStringLiteral("exceptions"));
        wizard->exceptionsDialog()->close();
        wizard->close();
        runPostedEvents();
        main.showInfo();
        check(main.infoWindow(), QStringLiteral("about"));
        main.unloadInfo();
    }
};

// The widgets the focus reaches by Tab from where it is, once round.
std::vector<QWidget *> tabStops(QWidget *window)
{
    std::vector<QWidget *> stops;
    QWidget *first = nullptr;
    for (int i = 0; i < 60; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        if (!now || now == first)
            break;
        if (!first)
            first = now;
        stops.push_back(now);
    }
    return stops;
}

} // namespace

// ---- 1. keys act only on what is shown ----------------------------------------

TEST_F(DesktopFit, TabSpaceAndArrowsOnAPageReachNoControlOfAnotherPage)
{
    auto main = shownMain();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get())) << "main: not active within 5 s";
    auto *types = sw::test::allPages(*main).findChild<QComboBox *>(QStringLiteral("cmbTypen"));
    ASSERT_TRUE(types);
    int typeIndex = types->currentIndex();
    const QStringList windowButtons{QStringLiteral("cmdHelp"), QStringLiteral("cmdClose")};

    for (qint16 page = 1; page <= 6; ++page) {
        SCOPED_TRACE(page);
        main->TabClicked(page);
        QWidget *shown = sw::test::allPages(*main).findChild<QWidget *>(QStringLiteral("picTab%1").arg(page - 1));
        const std::vector<QWidget *> stops = tabStops(main.get());
        ASSERT_FALSE(stops.empty());
        for (QWidget *stop : stops) {
            EXPECT_TRUE(stop->isVisible()) << stop->objectName().toStdString();
            EXPECT_TRUE(shown->isAncestorOf(stop) || windowButtons.contains(stop->objectName())
                        || stop->objectName() == QStringLiteral("tabMain"))
                << stop->objectName().toStdString();
            // Space, Down and Home on the stops (buttons aside, which do
            // their own page's work) open nothing of the settings page and
            // change the create page's type list only where it is shown.
            if (page != 6 && !qobject_cast<tessellink::VistaButton *>(stop)) {
                for (Qt::Key key : {Qt::Key_Space, Qt::Key_Down, Qt::Key_Home})
                    QTest::keyClick(stop, key);
                EXPECT_EQ(main->infoWindow(), nullptr);
            }
        }
        if (page != 2) {
            EXPECT_EQ(types->currentIndex(), typeIndex);
        }
        typeIndex = types->currentIndex();
        // Hidden pages hold no visible control.
        for (int other = 0; other < 6; ++other) {
            if (other != page - 1) {
                EXPECT_FALSE(sw::test::allPages(*main).findChild<QWidget *>(QStringLiteral("picTab%1").arg(other))->isVisible());
            }
        }
    }
    main->exitProgram(true);
}

// Tab on the create page goes as the page reads: top to bottom, left to
// right, from the folder field on; the help and close buttons follow.
TEST_F(DesktopFit, TabOnTheCreatePageFollowsTheOrderOnScreen)
{
    auto main = shownMain();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get())) << "main: not active within 5 s";
    struct Case
    {
        qint16 tab;
        QStringList order;
    };
    const Case cases[] = {
        {2,
         {"txtFolder", "cmdChooseFolder", "cmbTypen", "chkSubFolders", "chkHidden", "chkCustomOutput",
          "cmdCreateHashfile", "txtCreateHashfile", "cmdHelp", "cmdClose"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tab);
        main->TabClicked(c.tab);
        QWidget *first = sw::test::allPages(*main).findChild<QWidget *>(c.order.first());
        ASSERT_TRUE(first);
        first->setFocus(Qt::TabFocusReason);
        // The named control each stop belongs to (a field's inner editor is
        // its field's), from the first one round to the strip of tabs.
        QStringList reached{c.order.first()};
        for (QWidget *stop : tabStops(main.get())) {
            QWidget *named = stop;
            while (named && !c.order.contains(named->objectName()) && named->objectName() != QStringLiteral("tabMain"))
                named = named->parentWidget();
            ASSERT_TRUE(named) << qPrintable(stop->objectName());
            if (named->objectName() == QStringLiteral("tabMain") || named->objectName() == c.order.first())
                break;
            if (reached.last() != named->objectName())
                reached << named->objectName();
        }
        EXPECT_EQ(reached, c.order);
    }
    main->exitProgram(true);
}

// Enter on a focused button of the main window presses it, as Space does.
TEST_F(DesktopFit, EnterOnAFocusedButtonOfTheMainWindowPressesIt)
{
    auto main = shownMain();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get())) << "main: not active within 5 s";
    const auto button = [&](const char *name) {
        return sw::test::allPages(*main).findChild<tessellink::VistaButton *>(QLatin1String(name));
    };
    main->TabClicked(4);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(int(key));
        // The help button opens the help, the new task button the wizard.
        shell.expectOpen(true);
        const qsizetype opened = shell.opened().size();
        button("cmdHelp")->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), button("cmdHelp"));
        QTest::keyClick(QApplication::focusWidget(), key);
        ASSERT_EQ(shell.opened().size(), opened + 1) << "Enter on the help button opened no help";
        EXPECT_EQ(shell.opened().last(), frmMain::helpFilePath());
        button("cmdAddTask")->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), button("cmdAddTask"));
        QTest::keyClick(QApplication::focusWidget(), key);
        ASSERT_TRUE(main->taskWizard());
        EXPECT_TRUE(main->taskWizard()->isVisible()) << "Enter on the new task button opened no wizard";
        main->taskWizard()->close();
        runPostedEvents();
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(main->isEnabled());
    }
    main->exitProgram(true);
}

TEST_F(DesktopFit, WizardTabStopsStayOnItsPageAndAClosedPlaceListAddsNothing)
{
    auto main = shownMain();
    frmTask *wizard = shownWizard(*main);
    wizard->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(wizard)) << "wizard: not active within 5 s";
    const QStringList ring{QStringLiteral("cmdPrevious"), QStringLiteral("cmdNext"), QStringLiteral("cmdCancel")};
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        QWidget *shown = wizard->findChild<QWidget *>(QStringLiteral("picTab%1").arg(page));
        if (page == 1)
            wizard->nextPage();
        ASSERT_TRUE(shown->isVisible());
        for (QWidget *stop : tabStops(wizard)) {
            EXPECT_TRUE(stop->isVisible()) << stop->objectName().toStdString();
            EXPECT_TRUE(shown->isAncestorOf(stop) || ring.contains(stop->objectName()))
                << stop->objectName().toStdString();
        }
    }

    // Down on the closed list of special places opens it and adds nothing;
    // the choice confirmed with Enter adds one location.
    LocationEditor *editor = wizard->locationEditor();
    QComboBox *places = editor->specialPlaces();
    tessellink::Grid *grid = editor->grid();
    const qint32 rows = grid->ItemCount();
    places->setFocus();
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_End, Qt::Key_PageDown}) {
        QTest::keyClick(places, key);
        EXPECT_EQ(grid->ItemCount(), rows);
        EXPECT_EQ(places->currentIndex(), 0);
        ASSERT_TRUE(places->view()->isVisible());
        places->hidePopup();
    }
    // In the open list the arrows choose; Enter confirms ("maindrive").
    places->showPopup();
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(places->view(), Qt::Key_Down);
    EXPECT_EQ(grid->ItemCount(), rows);
    QTest::keyClick(places->view(), Qt::Key_Return);
    EXPECT_FALSE(places->view()->isVisible());
    EXPECT_EQ(grid->ItemCount(), rows + 1);
    // The wheel on the closed list changes nothing either.
    const int index = places->currentIndex();
    QWheelEvent wheel(QPointF(5, 5), places->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(places, &wheel);
    EXPECT_EQ(places->currentIndex(), index);
    EXPECT_EQ(grid->ItemCount(), rows + 1);
    wizard->close();
    main->exitProgram(true);
}

// ---- 2. readable under a dark palette -------------------------------------------

TEST_F(DesktopFit, EveryCaptionStandsOutFromItsBackgroundUnderADarkPalette)
{
    const PaletteScope dark(darkPalette());
    auto main = shownMain();
    for (qint16 page = 1; page <= 6; ++page) {
        main->TabClicked(page);
        expectReadable(main.get(), QStringLiteral("main page %1").arg(page));
    }
    frmTask *wizard = shownWizard(*main);
    for (int page = 0; page < 5; ++page) {
        showWizardPage(*wizard, page);
        expectReadable(wizard, QStringLiteral("wizard page %1").arg(page));
    }
    wizard->showExceptions();
    ASSERT_TRUE(wizard->exceptionsDialog());
    expectReadable(wizard->exceptionsDialog(), QStringLiteral("exceptions"));
    wizard->exceptionsDialog()->close();
    wizard->close();
    runPostedEvents();

    main->showInfo();
    expectReadable(main->infoWindow(), QStringLiteral("about"));
    main->unloadInfo();
    runPostedEvents();
    expectReadable(main->showProgress(QStringLiteral("Prüfen")), QStringLiteral("progress"));
    main->unloadProgress();
    runPostedEvents();

    for (int code : {0 + 16, 4 + 32, 1 + 48, 64}) {
        auto box = shownBox(code, QStringLiteral("Die Datei konnte nicht gelesen werden."));
        expectReadable(box.get(), QStringLiteral("message box %1").arg(code));
        box->dismiss();
    }
    main->exitProgram(true);
}

// Under a dark palette the rows of a list take the palette's base: so does
// the area below them, and no white field stands in a dark list.
TEST_F(DesktopFit, UnderADarkPaletteTheAreaBelowAListsRowsHasTheRowsFace)
{
    const PaletteScope dark(darkPalette());
    auto main = shownMain();
    int seen = 0;
    const auto expectDarkBelowRows = [&](QWidget *window, const QString &where) {
        for (tessellink::Grid *grid : window->findChildren<tessellink::Grid *>()) {
            if (!grid->isVisible())
                continue;
            ++seen;
            const QImage shown = grid->grab().toImage();
            EXPECT_EQ(QColor(shown.pixel(shown.width() / 2, shown.height() - 6)).name().toStdString(), "#1e1e1e")
                << where.toStdString() << ": " << grid->objectName().toStdString();
        }
    };
    for (qint16 page : {1, 4, 5}) {
        main->TabClicked(page);
        expectDarkBelowRows(main.get(), QStringLiteral("main page %1").arg(page));
    }
    frmTask *wizard = shownWizard(*main);
    showWizardPage(*wizard, 1);
    expectDarkBelowRows(wizard, QStringLiteral("wizard's places"));
    EXPECT_GE(seen, 4) << "fewer lists than the pages and the wizard have";
    wizard->close();
    runPostedEvents();
    main->exitProgram(true);
}

TEST(FixedBackground, TextTakesTheColourThatContrastsWithTheBackground)
{
    const PaletteScope dark(darkPalette());
    for (const QColor &background : {QColor(Qt::white), QColor(0xF0, 0xF0, 0xF0), QColor(20, 20, 60)}) {
        QWidget panel;
        panel.resize(200, 40);
        setFixedBackground(&panel, background);
        QLabel label(QStringLiteral("Verzeichnis:"), &panel);
        label.setGeometry(4, 4, 190, 30);
        EXPECT_EQ(panel.palette().color(QPalette::Window), background);
        EXPECT_GE(textContrast(panel.grab().toImage(), label.geometry()), 4.5) << background.name().toStdString();
    }
}

// ---- 3. owned windows ----------------------------------------------------------

TEST_F(DesktopFit, EachWindowBelongsToTheWindowItServesAndOpensCentredOnIt)
{
    auto main = shownMain();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get())) << "main: not active within 5 s";
    const auto expectCentredOn = [](QWidget *window, QWidget *owner, const char *what) {
        ASSERT_TRUE(window) << what;
        EXPECT_EQ(windowOwner(window), owner) << what;
        const QPoint offset = window->frameGeometry().center() - owner->frameGeometry().center();
        EXPECT_LE(offset.manhattanLength(), 2) << what << " at " << offset.x() << "," << offset.y();
    };

    main->showInfo();
    expectCentredOn(main->infoWindow(), main.get(), "about window");
    main->unloadInfo();
    runPostedEvents();

    expectCentredOn(main->showProgress(QStringLiteral("Prüfen")), main.get(), "progress window");
    main->unloadProgress();
    runPostedEvents();

    frmTask *wizard = shownWizard(*main);
    expectCentredOn(wizard, main.get(), "task wizard");
    wizard->showExceptions();
    expectCentredOn(wizard->exceptionsDialog(), wizard, "exceptions dialog");
    wizard->exceptionsDialog()->close();
    wizard->close();
    runPostedEvents();

    // A message box without a named owner belongs to the active window.
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get())) << "main: not active within 5 s";
    EXPECT_TRUE(sw::test::withRealBox(
        [] { EXPECT_EQ(msgBox(QStringLiteral("Hallo"), msgOKOnly), msgResultOK); },
        [&](frmMsg &box) { expectCentredOn(&box, main.get(), "message box"); }));
    main->exitProgram(true);
}

TEST(OwnedWindow, StaysInsideTheScreenAndStandsAloneBesideAHiddenOwner)
{
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.resize(300, 200);
    owner.move(free.right() - 100, free.bottom() - 80); // mostly off the screen
    owner.show();
    QWidget window;
    window.resize(250, 150);
    ownWindow(&window, &owner);
    EXPECT_EQ(windowOwner(&window), &owner);
    EXPECT_TRUE(free.contains(QRect(window.pos(), window.size()))) << window.x() << "," << window.y();

    owner.hide();
    ownWindow(&window, &owner);
    EXPECT_EQ(windowOwner(&window), nullptr);
}

// Before its first showing a window has no frame yet: its client area is
// placed as if it had its owner's frame, so that the first showing stands
// where every later one does (it stood a title bar higher, above the screen).
TEST(OwnedWindow, TheFirstShowingStandsWhereTheLaterOnesDo)
{
    // As seen under a window manager: the main window at the top left with a
    // 24-pixel title bar and 5-pixel borders, the wizard 600 x 444.
    const QRect ownerFrame(0, 0, 666, 509);
    const QMargins frame(5, 24, 5, 5);
    const QSize wizard(600, 444);
    const QRect screen(0, 0, 1280, 1000);
    const QPoint later = sw::platform::ownedWindowPosition(wizard, ownerFrame, frame, frame, screen);
    EXPECT_EQ(later, QPoint(33, 42));
    EXPECT_EQ(sw::platform::ownedWindowPosition(wizard, ownerFrame, QMargins(), frame, screen), later) << "first showing";
    // A window taller than the room below its owner's middle keeps its title
    // bar on the screen, at the first showing too.
    EXPECT_EQ(sw::platform::ownedWindowPosition(QSize(600, 900), ownerFrame, QMargins(), frame, screen), QPoint(33, 24));
    // Its own frame, once known, counts.
    EXPECT_EQ(sw::platform::ownedWindowPosition(wizard, ownerFrame, QMargins(2, 30, 2, 2), frame, screen), QPoint(33, 47));
}

// ---- 4. larger fonts -------------------------------------------------------------

TEST(FormScale, FollowsTheFontAsFarAsTheScreenAllows)
{
    struct Case
    {
        double points;
        QSize free;
        double scale;
    };
    const Case cases[] = {
        {9, {1920, 1080}, 1.0},       {12, {1920, 1080}, 12.0 / 9},  {18, {3840, 2160}, 2.0},
        {8, {1920, 1080}, 1.0},       {12, {800, 600}, 600.0 / 520}, {12, {760, 2000}, 760.0 / 672},
        {12, {300, 200}, 0.6},        {0, {1920, 1080}, 1.0},
        {9, {640, 387}, 347.0 / 480}, {9, {512, 371}, 331.0 / 480}, {9, {1000, 600}, 1.0},
        // Narrower than the main window: its frame's width stays free.
        {9, {600, 1000}, 584.0 / 656},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(formScaleFor(c.points, c.free), c.scale, 1e-9) << c.points << " " << c.free.width();
}

// A desktop font below 9 points leaves the forms at their scale of 1, and
// the controls' own captions and sizes as made: only forms shrunk to fit a
// small screen shrink the controls with them.
TEST(FormScale, AtAScaleOfOneASmallerDesktopFontLeavesTheControlsAsMade)
{
    for (const double points : {7.0, 8.0}) {
        SCOPED_TRACE(points);
        const FontScope font(points, 0);
        fitFormsTo(QSize(1920, 1080));
        EXPECT_EQ(formScale(), 1.0);
        EXPECT_EQ(tessellink::desktopFontRatio(), 1.0);
        EXPECT_EQ(tessellink::grownByDesktopFont(21), 21);
        EXPECT_EQ(tessellink::followDesktopFont(QFont(QStringLiteral("Arial"), 8)).pointSizeF(), 8.0);
    }
}

// Where the screen stops the forms short of the font, the font is made as
// large as the forms grew: text and room grow alike.
TEST(FormScale, TheFontIsMadeAsLargeAsTheFormsGrewWhereTheScreenStopsThem)
{
    struct Case
    {
        double points;
        QSize free;
        double scale;
        double fontPoints;
    };
    const Case cases[] = {
        {12, {1280, 800}, 12.0 / 9, 12},
        {14, {1280, 800}, 800.0 / 520, 9 * 800.0 / 520},
        {14, {1920, 1080}, 14.0 / 9, 14},
        {9, {800, 600}, 1.0, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.points);
        const FontScope font(c.points, 0);
        fitFormsTo(c.free);
        EXPECT_NEAR(formScale(), c.scale, 1e-9);
        EXPECT_NEAR(QApplication::font().pointSizeF(), c.fontPoints, 1e-6);
    }
}

// A desktop font given in pixels grows the forms and the controls' captions
// as the same size given in points does.
TEST(FormScale, AFontGivenInPixelsGrowsTheFormsAsOneInPoints)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const double dpi = screen->logicalDotsPerInchY();
    const QFont saved = QApplication::font();
    const auto restore = qScopeGuard([&] {
        QApplication::setFont(saved);
        resetFormScale();
    });
    for (const int pixels : {16, 19}) {
        SCOPED_TRACE(pixels);
        const double points = pixels * 72.0 / dpi;
        struct Grown
        {
            double forms, controls, caption;
        };
        const auto grownBy = [](const QFont &font) {
            QApplication::setFont(font);
            fitFormsTo(QSize(3840, 2160));
            return Grown{formScale(), tessellink::desktopFontRatio(),
                         tessellink::followDesktopFont(QFont(QStringLiteral("Arial"), 8)).pointSizeF()};
        };
        QFont byPoints = saved;
        byPoints.setPointSizeF(points);
        QFont byPixels = saved;
        byPixels.setPixelSize(pixels);
        const Grown inPoints = grownBy(byPoints);
        const Grown inPixels = grownBy(byPixels);
        EXPECT_GT(inPoints.forms, 1.2);
        EXPECT_NEAR(inPixels.forms, inPoints.forms, 1e-9);
        EXPECT_NEAR(inPixels.controls, inPoints.controls, 1e-9);
        EXPECT_NEAR(inPixels.caption, inPoints.caption, 1e-6);
    }
}

// A desktop theme that sets its font once the program runs is held to the
// forms' scale as well, while the program keeps it so.
TEST(FormScale, AFontTheDesktopSetsLaterIsHeldToTheForms)
{
    const FontScope font(14, 0);
    fitFormsTo(QSize(1280, 800));
    QFont desktop = QApplication::font();
    desktop.setPointSizeF(14);
    {
        QObject program;
        keepFontWithinForms(&program);
        QApplication::setFont(desktop);
        QCoreApplication::processEvents();
        EXPECT_NEAR(QApplication::font().pointSizeF(), 9 * 800.0 / 520, 1e-6);
    }
    QApplication::setFont(desktop);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::font().pointSizeF(), 14.0) << "no longer held";
}

TEST_F(DesktopFit, AtTwelvePointsEveryCaptionFitsAndTheMainWindowGrows)
{
    const FontScope font(12, 12.0 / 9);
    auto main = shownMain();
    EXPECT_EQ(main->size(), QSize(qRound(9840 * 12.0 / 9 / 15), qRound(7200 * 12.0 / 9 / 15)));
    forEachForm(*main, expectCaptionsFit);
    for (int code : {0, 3 + 32}) {
        auto box = shownBox(code, QStringLiteral("Möchten Sie den Vorgang wirklich abbrechen?"));
        expectCaptionsFit(box.get(), QStringLiteral("message box %1").arg(code));
        box->dismiss();
    }
    main->exitProgram(true);
}

// The pixels a cell of `column` gives its text (3 on either side kept free).
int cellTextRoom(const tessellink::Grid &grid, int column)
{
    return grid.scaleToPixelsX(grid.ColWidth(column)) - 6;
}

// The first `count` columns fill the grid up to the place of its vertical
// scroll bar: no value is cut while room stays on the right.
void expectColumnsFill(const tessellink::Grid &grid, int count, const QString &where)
{
    int sum = 0;
    for (int col = 0; col < count; ++col)
        sum += grid.scaleToPixelsX(grid.ColWidth(col));
    const auto *bar = grid.findChild<const QWidget *>(QStringLiteral("VScroll1"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(sum, grid.width() - bar->width()) << where.toStdString();
}

// The caption the grid shows as tool tip over the middle of column `col`'s
// header cell (empty when it shows none).
QString headingTip(tessellink::Grid &grid, int col)
{
    const QPoint at(grid.ColLeft(col) + grid.scaleToPixelsX(grid.ColWidth(col)) / 2, grid.RowTop(0) / 2);
    QHelpEvent help(QEvent::ToolTip, at, grid.mapToGlobal(at));
    QApplication::sendEvent(&grid, &help);
    const QString tip = help.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return tip;
}

TEST_F(DesktopFit, GridColumnsShowDigestsAndDatesWholeAndGrowWithTheFont)
{
    std::map<QString, int> digestRoom;
    for (const double points : {0.0, 12.0}) {
        SCOPED_TRACE(points);
        std::optional<FontScope> font;
        if (points > 0)
            font.emplace(points, points / 9);
        auto main = shownMain();
        auto *files = sw::test::allPages(*main).findChild<tessellink::Grid *>(QStringLiteral("grdFileHash"));
        auto *tasks = sw::test::allPages(*main).findChild<tessellink::Grid *>(QStringLiteral("grdTask"));
        auto *reports = sw::test::allPages(*main).findChild<tessellink::Grid *>(QStringLiteral("grdReport"));
        ASSERT_TRUE(files && tasks && reports);
        // An MD5 digest of any hexadecimal digit, 32 times the widest one
        // included, fits the digest column whole.
        const QFontMetrics metrics(files->font());
        for (const QChar digit : QStringLiteral("0123456789abcdef"))
            EXPECT_LE(metrics.horizontalAdvance(QString(32, digit)), cellTextRoom(*files, 2)) << digit.toLatin1();
        // A list time of any digit fits the date columns.
        for (const QChar digit : QStringLiteral("0123456789")) {
            QString date = listTimeText(QDateTime(QDate(2026, 12, 28), QTime(22, 58, 58)));
            for (QChar &c : date)
                c = c.isDigit() ? digit : c;
            EXPECT_LE(QFontMetrics(tasks->font()).horizontalAdvance(date), cellTextRoom(*tasks, 2)) << date.toStdString();
            EXPECT_LE(QFontMetrics(reports->font()).horizontalAdvance(date), cellTextRoom(*reports, 2))
                << date.toStdString();
        }
        // The heading of the task list's check column shows whole.
        EXPECT_LE(QFontMetrics(tasks->font()).horizontalAdvance(tasks->ColHeading(0)), cellTextRoom(*tasks, 0) - 3);
        expectColumnsFill(*files, 3, QStringLiteral("files"));
        expectColumnsFill(*tasks, 4, QStringLiteral("tasks"));
        expectColumnsFill(*reports, 3, QStringLiteral("reports"));
        digestRoom[points > 0 ? QStringLiteral("12") : QStringLiteral("9")] = cellTextRoom(*files, 2);

        // The wizard's locations: the columns fill the grid and every
        // heading, the check columns' too, shows whole; a check column
        // narrowed to its 300 twips names itself in its heading's tool tip.
        frmTask *wizard = shownWizard(*main);
        tessellink::Grid *locations = wizard->locationEditor()->grid();
        expectColumnsFill(*locations, 5, QStringLiteral("locations"));
        EXPECT_EQ(headingTip(*locations, 0), QString()) << "a heading that fits has no tip";
        for (int col = 0; col < 5; ++col)
            EXPECT_EQ(headingTip(*locations, col), QString()) << col;
        locations->setColWidth(3, 300);
        locations->setColWidth(4, 300);
        EXPECT_EQ(headingTip(*locations, 3), QStringLiteral("Unterordner"));
        EXPECT_EQ(headingTip(*locations, 4), QStringLiteral("Versteckte Dateien"));
        wizard->close();
        runPostedEvents();
        main->exitProgram(true);
    }
    EXPECT_GT(digestRoom[QStringLiteral("12")], digestRoom[QStringLiteral("9")]) << "the column grows with the font";
}

// The picture of `combo` before and after Tab brings the focus to it from
// where the focus is in its window.
void expectTabFocusShows(QComboBox *combo, QWidget *window)
{
    const QImage before = combo->grab().toImage();
    for (int i = 0; i < 40 && !combo->hasFocus(); ++i)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Tab);
    ASSERT_TRUE(combo->hasFocus()) << combo->objectName().toStdString();
    EXPECT_NE(combo->grab().toImage(), before) << combo->objectName().toStdString();
}

TEST_F(DesktopFit, ComboBoxesShowTheFocusTheyGetByTab)
{
    auto main = shownMain();
    frmTask *wizard = shownWizard(*main);
    wizard->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(wizard)) << "wizard: not active within 5 s";
    showWizardPage(*wizard, 1);
    expectTabFocusShows(wizard->locationEditor()->specialPlaces(), wizard);
    showWizardPage(*wizard, 2);
    expectTabFocusShows(wizard->findChild<QComboBox *>(QStringLiteral("cmbIntervalType")), wizard);
    wizard->close();
    runPostedEvents();
    main->exitProgram(true);
}

TEST_F(DesktopFit, TheMainWindowNeverExceedsTheScreen)
{
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    const FontScope font(24, 0.0); // the scale the screen allows
    auto main = shownMain();
    EXPECT_GT(main->width(), 656);
    EXPECT_LE(main->width(), free.width());
    EXPECT_LE(main->height(), free.height());
    main->exitProgram(true);
}

// ---- 5. keyboard conventions -------------------------------------------------------

TEST_F(DesktopFit, ControlTabAndControlPageKeysSwitchPagesRound)
{
    auto main = shownMain();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get())) << "main: not active within 5 s";
    struct Step
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        qint16 page; // shown afterwards
    };
    const Step steps[] = {
        {Qt::Key_Tab, Qt::ControlModifier, 2},
        {Qt::Key_PageDown, Qt::ControlModifier, 3},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 2},
        {Qt::Key_PageUp, Qt::ControlModifier, 1},
        {Qt::Key_PageUp, Qt::ControlModifier, 6},
        {Qt::Key_Tab, Qt::ControlModifier, 1},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 6},
    };
    for (const Step &s : steps) {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : main.get();
        QTest::keyClick(target, s.key, s.modifiers);
        EXPECT_EQ(tabOf(main->currentPage()), s.page) << int(s.key);
        QWidget *shown = sw::test::allPages(*main).findChild<QWidget *>(QStringLiteral("picTab%1").arg(s.page - 1));
        EXPECT_TRUE(shown->isVisible());
        ASSERT_TRUE(QApplication::focusWidget());
        EXPECT_TRUE(shown->isAncestorOf(QApplication::focusWidget()))
            << QApplication::focusWidget()->objectName().toStdString();
    }
    main->exitProgram(true);
}

TEST_F(DesktopFit, EscapeAndEnterInTheWizardAndItsDialogs)
{
    auto main = shownMain();

    // The wizard: Enter in the name goes on, Escape cancels.
    frmTask *wizard = shownWizard(*main);
    auto *name = wizard->findChild<tessellink::XPText *>(QStringLiteral("txtName"));
    name->setFocus();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : wizard, Qt::Key_Return);
    EXPECT_EQ(wizard->currentPage(), 1);
    QTest::keyClick(wizard, Qt::Key_Escape);
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_TRUE(main->isEnabled());

    // Escape on a wizard button is "Abbrechen" too.
    wizard = shownWizard(*main);
    auto *next = wizard->findChild<tessellink::VistaButton *>(QStringLiteral("cmdNext"));
    QTest::keyClick(next, Qt::Key_Escape);
    EXPECT_FALSE(wizard->isVisible());

    // The exceptions dialog and the about window close on Escape and Enter.
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        wizard = shownWizard(*main);
        wizard->showExceptions();
        QPointer<frmExceptions> exceptions = wizard->exceptionsDialog();
        QTest::keyClick(exceptions->closeButton(), key);
        runPostedEvents();
        EXPECT_TRUE(exceptions.isNull() || !exceptions->isVisible()) << int(key);
        EXPECT_TRUE(wizard->isEnabled());
        wizard->close();

        main->showInfo();
        QPointer<frmInfo> info = main->infoWindow();
        QTest::keyClick(info.data(), key);
        runPostedEvents();
        EXPECT_TRUE(info.isNull()) << int(key);
        EXPECT_TRUE(main->isEnabled());
    }
    main->exitProgram(true);
}

TEST_F(DesktopFit, SpaceTicksTheFocusedOptionAndTheSettingFollows)
{
    auto main = shownMain();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get())) << "main: not active within 5 s";
    main->TabClicked(2);
    auto *hidden = sw::test::allPages(*main).findChild<tessellink::Check *>(QStringLiteral("chkHidden"));
    hidden->setFocus(Qt::TabFocusReason);
    const qint32 before = hidden->Value();
    QTest::keyClick(hidden, Qt::Key_Space);
    EXPECT_EQ(hidden->Value(), before == 1 ? 0 : 1);
    // The click's handler stored the new value.
    MainSettings stored;
    const AppSettings &settings = programState().settings;
    ASSERT_EQ(readSettingsFile(settings.dataFolder() + QStringLiteral("/settings.dat"), settings.defaultTasksFolder(), stored),
              SettingsRead::Read);
    EXPECT_EQ(stored.chkHidden, hidden->Value());
    main->exitProgram(true);
}

// ---- 6. keys a grid does not use, menus by keyboard, focus that comes back --------

TEST_F(DesktopFit, AFocusedGridPassesEscapeAndEnterOnToItsWindow)
{
    auto main = shownMain();
    enum class Where {
        Wizard,
        Exceptions
    };
    struct Case
    {
        Where where;
        Qt::Key key;
        bool wizardShown;   // afterwards
        int wizardPage;     // afterwards, while shown
        bool exceptionsOpen; // afterwards
    };
    const Case cases[] = {
        {Where::Wizard, Qt::Key_Escape, false, 1, false},
        {Where::Wizard, Qt::Key_Return, true, 2, false}, // "Weiter >"
        {Where::Wizard, Qt::Key_Enter, true, 2, false},
        {Where::Exceptions, Qt::Key_Escape, true, 1, false},
        {Where::Exceptions, Qt::Key_Return, true, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.where) << " key " << int(c.key));
        frmTask *wizard = shownWizard(*main);
        wizard->nextPage();
        ASSERT_EQ(wizard->currentPage(), 1);
        tessellink::Grid *grid = wizard->locationEditor()->grid();
        QPointer<frmExceptions> exceptions;
        if (c.where == Where::Exceptions) {
            wizard->showExceptions();
            exceptions = wizard->exceptionsDialog();
            ASSERT_TRUE(exceptions);
            grid = exceptions->findChild<LocationEditor *>(QStringLiteral("locationEditor"))->grid();
        }
        grid->setFocus(Qt::TabFocusReason);
        QTest::keyClick(grid, c.key);
        runPostedEvents();
        EXPECT_EQ(!exceptions.isNull() && exceptions->isVisible(), c.exceptionsOpen);
        EXPECT_EQ(wizard->isVisible(), c.wizardShown);
        if (c.wizardShown) {
            EXPECT_EQ(wizard->currentPage(), c.wizardPage);
        }
        if (exceptions)
            exceptions->close();
        wizard->close();
        runPostedEvents();
    }
    main->exitProgram(true);
}

TEST_F(DesktopFit, EscapeOnAButtonThatDoesNotUseItClosesTheDialog)
{
    auto main = shownMain();
    struct Case
    {
        bool inExceptions; // else in the wizard
        const char *button;
    };
    const Case cases[] = {
        {false, "cmdExceptions"},
        {false, "cmdAddFolder"},
        {true, "cmdAddFiles"},
        {true, "cmdAddFolder"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.inExceptions ? "exceptions " : "wizard ") << c.button);
        // The dialog the key closes may be deleted with its closing.
        QPointer<frmTask> wizard = shownWizard(*main);
        wizard->nextPage();
        QPointer<QWidget> dialog = wizard.data();
        QPointer<frmExceptions> exceptions;
        if (c.inExceptions) {
            wizard->showExceptions();
            exceptions = wizard->exceptionsDialog();
            ASSERT_TRUE(exceptions);
            dialog = exceptions;
        }
        auto *button = dialog->findChild<tessellink::VistaButton *>(QLatin1String(c.button));
        ASSERT_TRUE(button && button->isVisible());
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Escape);
        runPostedEvents();
        EXPECT_TRUE(!dialog || !dialog->isVisible());
        if (c.inExceptions) {
            EXPECT_TRUE(wizard && wizard->isVisible()) << "only the exceptions dialog closes";
        }
        if (exceptions)
            exceptions->close();
        if (wizard)
            wizard->close();
        runPostedEvents();
    }
    main->exitProgram(true);
}

TEST_F(DesktopFit, ShiftF10AndTheMenuKeyOpenAGridsMenuAtTheFocusedRow)
{
    auto main = shownMain();
    frmTask *wizard = shownWizard(*main);
    wizard->nextPage();
    struct Case
    {
        const char *what;
        qint16 page; // of the main window; 0 for the wizard's
        std::function<tessellink::Grid *()> grid;
        std::function<QMenu *()> menu;
    };
    const auto mainGrid = [&](const char *name) {
        return [&main, name] { return sw::test::allPages(*main).findChild<tessellink::Grid *>(QLatin1String(name)); };
    };
    const auto mainMenu = [&](const char *name) {
        return [&main, name] { return sw::test::allPages(*main).findChild<QMenu *>(QLatin1String(name)); };
    };
    const Case cases[] = {
        {"locations", 0, [&] { return wizard->locationEditor()->grid(); },
         [&] { return wizard->locationEditor()->popupMenu(); }},
        {"tasks", 4, mainGrid("grdTask"), mainMenu("mnuTaskPopUp")},
        {"reports", 5, mainGrid("grdReport"), mainMenu("mnuLogPopUp")},
        {"single files", 1, mainGrid("grdFileHash"), mainMenu("mnuFileHashPopUp")},
    };
    for (const Case &c : cases) {
        for (const auto &[key, modifiers] : {std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)},
                                             std::pair{Qt::Key_Menu, Qt::KeyboardModifiers(Qt::NoModifier)}}) {
            SCOPED_TRACE(::testing::Message() << c.what << " key " << int(key));
            tessellink::Grid *grid = c.grid();
            QMenu *menu = c.menu();
            ASSERT_TRUE(grid && menu);
            // The wizard's grid comes first; the main window's grids are
            // reached once the wizard is closed.
            if (c.page != 0) {
                if (wizard->isVisible()) {
                    wizard->close();
                    runPostedEvents();
                }
                main->TabClicked(c.page);
            }
            ASSERT_TRUE(grid->isVisible());
            grid->setFocus(Qt::TabFocusReason);
            const qint32 row = grid->ItemCount() > 1 ? 1 : -1;
            if (row >= 0)
                grid->setRow(row);
            EXPECT_FALSE(menu->isVisible());
            QTest::keyClick(grid, key, modifiers);
            ASSERT_TRUE(menu->isVisible());
            // The menu opens over the grid, at the focused row when there is one.
            const QPoint at = grid->mapFromGlobal(menu->pos());
            EXPECT_TRUE(grid->rect().contains(at)) << at.x() << "," << at.y();
            if (row >= 0) {
                EXPECT_GE(at.y(), grid->RowTop(row));
                EXPECT_LE(at.y(), grid->RowTop(row + 1));
            }
            menu->hide();
        }
    }
    main->exitProgram(true);
}

TEST_F(DesktopFit, AfterADialogClosesTheFocusIsBackOnTheControlThatOpenedIt)
{
    auto main = shownMain();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get())) << "main: not active within 5 s";

    main->TabClicked(4);
    auto *newTask = sw::test::allPages(*main).findChild<tessellink::VistaButton *>(QStringLiteral("cmdAddTask"));
    ASSERT_TRUE(newTask && newTask->isVisible());
    newTask->setFocus(Qt::TabFocusReason);
    frmTask *wizard = shownWizard(*main);
    wizard->nextPage();
    // The exceptions dialog gives the focus back inside the wizard too.
    auto *opener = wizard->findChild<tessellink::VistaButton *>(QStringLiteral("cmdExceptions"));
    ASSERT_TRUE(opener);
    // The user is in the wizard (the window manager made it the active one).
    QApplication::setActiveWindow(wizard);
    opener->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), opener);
    wizard->showExceptions();
    QTest::keyClick(wizard->exceptionsDialog()->closeButton(), Qt::Key_Escape);
    runPostedEvents();
    EXPECT_EQ(wizard->focusWidget(), opener);
    QTest::keyClick(wizard, Qt::Key_Escape);
    runPostedEvents();
    EXPECT_EQ(main->focusWidget(), newTask);

    main->TabClicked(6);
    auto *info = sw::test::allPages(*main).findChild<tessellink::VistaButton *>(QStringLiteral("cmdInfo"));
    ASSERT_TRUE(info && info->isVisible());
    QApplication::setActiveWindow(main.get());
    info->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), info);
    main->showInfo();
    QTest::keyClick(main->infoWindow(), Qt::Key_Escape);
    runPostedEvents();
    EXPECT_EQ(main->focusWidget(), info);
    main->exitProgram(true);
}

TEST_F(DesktopFit, TheProgressWindowsCaptionsShowWholeAtTheDefaultFontAndAtTwelvePoints)
{
    for (const double points : {0.0, 12.0}) {
        SCOPED_TRACE(points);
        std::optional<FontScope> font;
        if (points > 0)
            font.emplace(points, points / 9);
        auto main = shownMain();
        expectCaptionsFit(main->showProgress(QStringLiteral("Prüfen")), QStringLiteral("progress"));
        main->unloadProgress();
        runPostedEvents();
        main->exitProgram(true);
    }
}

// The windows whose size is fixed, at 12 and 14 points on a 1280 x 800
// screen: every caption shows whole, in the font the desktop gives, and no
// control lies over another or past its window.
TEST_F(DesktopFit, AtTwelveAndFourteenPointsTheFixedWindowsShowEveryCaptionWholeAndNothingOverlaps)
{
    for (const double points : {12.0, 14.0}) {
        SCOPED_TRACE(points);
        const FontScope font(points, 0);
        fitFormsTo(QSize(1280, 800));
        const auto check = [](QWidget *window, const QString &what) {
            expectCaptionsFit(window, what);
            expectNoOverlap(window, what);
        };
        auto main = shownMain();
        forEachForm(*main, check);
        expectPagesBelowTheHeads(*main);
        frmStatus *progress = main->showProgress(QStringLiteral("Prüfen"));
        check(progress, QStringLiteral("progress"));
        main->unloadProgress();
        runPostedEvents();
        main->exitProgram(true);
    }
}

// On a screen whose free area is smaller than the main window as laid out
// (1280 x 800 and 1024 x 768 at twice the scale, less a panel) every window
// shrinks to fit it, frame included, with each button inside its window and
// every caption whole in the smaller font.
TEST_F(DesktopFit, OnASmallFreeAreaEveryWindowFitsWithEveryButtonReachable)
{
    for (const QSize free : {QSize(640, 387), QSize(512, 371)}) {
        SCOPED_TRACE(std::to_string(free.width()) + "x" + std::to_string(free.height()));
        const FontScope font(9, 0);
        fitFormsTo(free);
        const auto check = [&](QWidget *window, const QString &what) {
            SCOPED_TRACE(what.toStdString());
            // Room for the window manager's frame: borders and a title bar.
            EXPECT_LE(window->width() + 16, free.width());
            EXPECT_LE(window->height() + 40, free.height());
            for (auto *button : window->findChildren<tessellink::VistaButton *>()) {
                if (!button->isVisibleTo(window))
                    continue;
                const QRect place(button->mapTo(window, QPoint(0, 0)), button->size());
                EXPECT_TRUE(window->rect().contains(place)) << button->objectName().toStdString();
            }
            expectCaptionsFit(window, what);
        };
        auto main = shownMain();
        forEachForm(*main, check);
        runPostedEvents();
        main->exitProgram(true);
    }
}

// The usual keys of the commands the windows have: F1 is "?" (in the wizard
// and the about window too), Delete in the wizard's location grid is its
// remove button, and the about window's link is reached by Tab and opened by
// Enter or Space without closing the window.
TEST_F(DesktopFit, F1DeleteAndTheLinkKeysDoWhatTheirButtonsDo)
{
    auto main = shownMain();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get())) << "main: not active within 5 s";
    for (const qint16 page : {qint16(1), qint16(4), qint16(6)}) {
        shell.expectOpen(true);
        main->TabClicked(page);
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        QTest::keyClick(focus, Qt::Key_F1);
        EXPECT_EQ(shell.opened().size(), page == 1 ? 1 : page == 4 ? 2 : 3) << "page " << page;
    }
    EXPECT_EQ(shell.opened().value(0), frmMain::helpFilePath());

    // Delete removes the chosen places as the button does; without a choice
    // (the button disabled) it removes nothing.
    frmTask *wizard = shownWizard(*main);
    wizard->nextPage();
    tessellink::Grid *places = wizard->locationEditor()->grid();
    ASSERT_EQ(places->ItemCount(), 3);
    const QString kept0 = places->ItemTag(0);
    const QString kept2 = places->ItemTag(2);
    places->setFocus(Qt::TabFocusReason);
    for (qint32 row = 0; row < places->ItemCount(); ++row)
        places->setItemSelected(row, false);
    QTest::keyClick(places, Qt::Key_Delete);
    EXPECT_EQ(places->ItemCount(), 3);
    QTest::mouseClick(places, Qt::LeftButton, Qt::NoModifier, QPoint(60, places->RowTop(1) + 4));
    QTest::keyClick(places, Qt::Key_Delete);
    ASSERT_EQ(places->ItemCount(), 2);
    EXPECT_EQ(places->ItemTag(0), kept0);
    EXPECT_EQ(places->ItemTag(1), kept2);
    // F1 is the help key in the wizard too.
    QApplication::setActiveWindow(wizard);
    shell.expectOpen(true);
    QTest::keyClick(places, Qt::Key_F1);
    ASSERT_EQ(shell.opened().size(), 4) << "F1 in the wizard opened no help";
    EXPECT_EQ(shell.opened().last(), frmMain::helpFilePath());
    wizard->close();
    runPostedEvents();

    main->showInfo();
    QPointer<frmInfo> info = main->infoWindow();
    // The user is in the about window (the window manager made it the active one).
    QApplication::setActiveWindow(info.data());
    auto *ok = info->findChild<tessellink::VistaButton *>(QStringLiteral("cmdOK"));
    auto *link = info->findChild<QLabel *>(QStringLiteral("lblURL"));
    EXPECT_EQ(QApplication::focusWidget(), ok) << "the window opens on OK";
    QTest::keyClick(ok, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), link);
    EXPECT_NE(link->grab().toImage(), [&] {
        link->clearFocus();
        const QImage unfocused = link->grab().toImage();
        link->setFocus(Qt::TabFocusReason);
        return unfocused;
    }()) << "the focused link shows its focus";
    const qsizetype before = shell.opened().size();
    shell.expectOpen(true);
    shell.expectOpen(true);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        QTest::keyClick(link, key);
        runPostedEvents();
        ASSERT_TRUE(info) << int(key);
        EXPECT_TRUE(info->isVisible()) << int(key);
    }
    EXPECT_EQ(shell.opened().mid(before),
              (QStringList{QStringLiteral("https://www.sumwright.example"), QStringLiteral("https://www.sumwright.example")}));
    QTest::keyClick(link, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), ok);
    // And in the about window.
    shell.expectOpen(true);
    QTest::keyClick(ok, Qt::Key_F1);
    ASSERT_EQ(shell.opened().size(), before + 3) << "F1 in the about window opened no help";
    EXPECT_EQ(shell.opened().last(), frmMain::helpFilePath());
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->isVisible());
    main->unloadInfo();
    main->exitProgram(true);
}
