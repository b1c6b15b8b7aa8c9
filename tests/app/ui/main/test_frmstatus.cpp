/*
 * Tests the progress window built over a parent window and shared with a RunController. The
 * controller's details switch decides what the window shows. The fixture shows the parent, builds
 * the window with a callback that counts saves, and deletes it in TearDown through a QPointer;
 * that pointer is already null when the window has deleted itself. The tests cover the caption,
 * which carries the percentage and is cut to the title bar's width, and the counters and their
 * colours. They also cover hiding the details, paced report updates, and the Stop/Escape path,
 * which asks for confirmation through fake message boxes only while a run is active.
 */
#include "app/core/globals.h"
#include "app/core/programstate.h"
#include "app/engine/cfilehash.h"
#include "app/ui/main/displaypacer.h"
#include "app/ui/main/frmstatus.h"
#include "app/ui/main/runcontroller.h"
#include "app/ui/common/windowfit.h"
#include "fakes.h"

#include <gtest/gtest.h>

#include <tessellink/check.h>
#include <tessellink/framexp.h>
#include <tessellink/pathlabel.h>
#include <tessellink/progress.h>
#include <tessellink/vistabutton.h>

#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QTest>

namespace {

class ProgressWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With no language loaded, the German design texts apply, and the expected titles and
        // prompts below rely on them.
        programState().texts.setLanguageLoaded(false);
        mainWindow.show();
        // Each change of the details switch calls this callback once; the details test checks
        // saves after every click.
        status = new frmStatus(&mainWindow, runs, [this] { ++saves; });
        status->show();
    }
    void TearDown() override
    {
        // Deleting through the QPointer does nothing when the window has already deleted itself on
        // Stop or Escape.
        delete status.data();
    }

    // EXPECT is used rather than ASSERT, so a missing child records a failure that names it and
    // returns null.
    template<typename T>
    T *child(const char *name)
    {
        T *found = status->findChild<T *>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    QColor colour(const char *name) { return child<QLabel>(name)->palette().color(QPalette::WindowText); }

    QWidget mainWindow;
    // The window and the test share this controller, so a change of detailsVisible made here is
    // the one the window reads.
    RunController runs{programState().texts};
    QPointer<frmStatus> status;
    int saves = 0;
};

} // namespace

TEST_F(ProgressWindow, CaptionCarriesThePercentEvenWithDetailsHidden)
{
    // Showing the progress window disables its parent until the window goes away.
    EXPECT_FALSE(mainWindow.isEnabled());
    EXPECT_EQ(status->windowTitle(), QStringLiteral("Status"));
    status->setCaption(QStringLiteral("Checkfile überprüfen"));
    status->setOverall(40);
    // The title is the caption, then " - ", then the percentage and "%".
    EXPECT_EQ(status->windowTitle(), QStringLiteral("Checkfile überprüfen - 40%"));
    EXPECT_EQ(child<tessellink::Progress>("pbrOverall")->Value(), 40);

    // Hidden details: the bar stays, the caption goes on.
    runs.setDetailsVisible(false);
    status->setOverall(55);
    EXPECT_EQ(status->windowTitle(), QStringLiteral("Checkfile überprüfen - 55%"));
    EXPECT_EQ(child<tessellink::Progress>("pbrOverall")->Value(), 40);
}

// The title bar is as wide as the window: a long task name is cut so that the
// percentage at the title's end still shows; a short one stays whole.
TEST_F(ProgressWindow, ALongCaptionIsCutSoThatThePercentageShows)
{
    const QFontMetrics titleMetrics(titleBarFont());
    // titleRoom gives the pixels of title text that fit a window of the given width. The cut
    // titles below are measured against it.
    const int room = titleRoom(status->width());
    ASSERT_GT(room, 0);

    const QString longName = QStringLiteral("Auftrag \"Sicherung der Fotos vom Sommerurlaub 2026\" wird ausgeführt");
    // This assert makes sure the cutting path actually runs; a name that fits would test nothing.
    ASSERT_GT(titleMetrics.horizontalAdvance(longName), room) << "the name alone must not fit";
    status->setCaption(longName);
    EXPECT_LE(titleMetrics.horizontalAdvance(status->windowTitle()), room);
    EXPECT_TRUE(status->windowTitle().startsWith(QStringLiteral("Auftrag \"Sicherung")))
        << status->windowTitle().toStdString();
    // These percentages have one, two and three digits. The cut must leave room for each suffix
    // width, and every title must end in "… - N%".
    for (const qint16 percent : {5, 45, 100}) {
        status->setOverall(percent);
        const QString title = status->windowTitle();
        EXPECT_TRUE(title.endsWith(QStringLiteral("… - ") + QString::number(percent) + QLatin1Char('%')))
            << title.toStdString();
        EXPECT_LE(titleMetrics.horizontalAdvance(title), room) << title.toStdString();
    }
    // Only the shown title is cut; baseCaption keeps the full caption.
    EXPECT_EQ(status->baseCaption(), longName);
    // The whole title is the window's tool tip.
    EXPECT_EQ(status->toolTip(), longName + QStringLiteral(" - 100%"));

    // A short caption fits whole, so it gets no ellipsis and an empty tool tip.
    status->setCaption(QStringLiteral("Auftrag \"Fotos\" wird ausgeführt"));
    status->setOverall(45);
    EXPECT_EQ(status->windowTitle(), QStringLiteral("Auftrag \"Fotos\" wird ausgeführt - 45%"));
    EXPECT_TRUE(status->toolTip().isEmpty()) << "a whole title needs no tool tip";
}

TEST_F(ProgressWindow, CountersTurnRedUnlessGreyed)
{
    EXPECT_EQ(child<QLabel>("pblChangedFiles")->text(), QStringLiteral("0"));
    EXPECT_EQ(child<tessellink::PathLabel>("pblFiles")->Caption(), QStringLiteral("0"));
    // The colour is black at 0 and red at 3. It stays red when the count drops back to 0, so red
    // remains once a changed file has been counted.
    status->setChanged(0);
    EXPECT_EQ(colour("pblChangedFiles"), QColor(Qt::black));
    status->setChanged(3);
    EXPECT_EQ(colour("pblChangedFiles"), QColor(Qt::red));
    EXPECT_EQ(child<QLabel>("pblChangedFiles")->text(), QStringLiteral("3"));
    status->setChanged(0);
    EXPECT_EQ(colour("pblChangedFiles"), QColor(Qt::red));

    // After disableResults the labels and the frame caption turn grey, and later counts still set
    // the text but no longer turn red.
    status->disableResults();
    status->setDeleted(5);
    EXPECT_EQ(colour("pblDeletedFiles"), QColor(67, 78, 84));
    EXPECT_EQ(colour("lblChangedFiles"), QColor(67, 78, 84));
    EXPECT_EQ(child<tessellink::FrameXP>("fraResults")->CaptionColor(), 0x544E43u);
    EXPECT_EQ(child<QLabel>("pblDeletedFiles")->text(), QStringLiteral("5"));
}

TEST_F(ProgressWindow, DetailsHiddenAndShownWithTheSavedSwitch)
{
    // The height is recorded before hiding, so the window can be checked to come back to exactly
    // this size.
    const int fullHeight = status->height();
    EXPECT_TRUE(status->detailsShown());
    status->setCurrentFile(QStringLiteral("/daten/a.txt"));
    status->setProcessedFiles(7);
    auto *check = child<tessellink::Check>("chkHideDetails");
    // The click lands on the glyph's centre, so it toggles the box the way a user's click does.
    QTest::mouseClick(check, Qt::LeftButton, {}, check->glyphRect().center());
    EXPECT_FALSE(runs.detailsVisible());
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(status->detailsShown());
    EXPECT_LT(status->height(), fullHeight);
    // Hiding empties nothing.
    EXPECT_EQ(child<tessellink::PathLabel>("pblFiles")->Caption(), QStringLiteral("7"));

    QTest::mouseClick(check, Qt::LeftButton, {}, check->glyphRect().center());
    EXPECT_TRUE(runs.detailsVisible());
    EXPECT_EQ(saves, 2);
    EXPECT_TRUE(status->detailsShown());
    EXPECT_EQ(status->height(), fullHeight);
    // Showing the details again clears the file and count captions, although hiding them left them
    // as they were.
    EXPECT_EQ(child<tessellink::PathLabel>("pblFile")->Caption(), QString());
    EXPECT_EQ(child<tessellink::PathLabel>("pblFiles")->Caption(), QString());

    // A window loaded with the details off starts small.
    runs.setDetailsVisible(false);
    // A window made while details are off reads the switch when it is built. It starts small with
    // the hide box ticked, and it needs no save callback.
    frmStatus small(nullptr, runs, {});
    EXPECT_FALSE(small.detailsShown());
    EXPECT_EQ(small.findChild<tessellink::Check *>(QStringLiteral("chkHideDetails"))->Value(), 1);
}

TEST_F(ProgressWindow, FileReportsShowTheLatestStateOfEveryField)
{
    status->setCaption(QStringLiteral("Checkfile überprüfen"));
    RunProgress first;
    first.overall = 10;
    first.file = QStringLiteral("/daten/a.txt");
    first.processed = 1;
    // The pacer shows the first report of a run at once. Later reports wait until it flushes them.
    status->report(first);
    // The first report of a run is shown at once.
    EXPECT_EQ(child<tessellink::PathLabel>("pblFile")->Caption(), QStringLiteral("/daten/a.txt"));
    EXPECT_EQ(status->windowTitle(), QStringLiteral("Checkfile überprüfen - 10%"));

    RunProgress bar;
    bar.filePercent = 50;
    // This report sets only filePercent. It and the next report are queued, and flushProgress
    // applies them together without waiting.
    status->report(bar);
    RunProgress later;
    later.overall = 30;
    later.file = QStringLiteral("/daten/c.txt");
    later.processed = 3;
    later.changed = 2;
    later.deleted = 1;
    status->report(later);
    status->flushProgress();
    EXPECT_FALSE(status->pacer().pending());
    EXPECT_EQ(status->windowTitle(), QStringLiteral("Checkfile überprüfen - 30%"));
    EXPECT_EQ(child<tessellink::Progress>("pbrOverall")->Value(), 30);
    EXPECT_EQ(child<tessellink::PathLabel>("pblFile")->Caption(), QStringLiteral("/daten/c.txt"));
    EXPECT_EQ(child<tessellink::PathLabel>("pblFiles")->Caption(), QStringLiteral("3"));
    // A field only an earlier report had is kept.
    EXPECT_EQ(child<tessellink::Progress>("pbrFile")->Value(), 50);
    EXPECT_EQ(child<QLabel>("pblChangedFiles")->text(), QStringLiteral("2"));
    EXPECT_EQ(colour("pblChangedFiles"), QColor(Qt::red));
    EXPECT_EQ(child<QLabel>("pblDeletedFiles")->text(), QStringLiteral("1"));
}

TEST_F(ProgressWindow, StopAsksDuringARun)
{
    sw::test::FakeMessageBox boxes;
    auto *stop = child<tessellink::VistaButton>("cmdStop");
    // Inside this lambda the run is active, so Stop asks first. The engine's Cancel flag shows
    // whether the answer stopped the run.
    ASSERT_TRUE(runs.run(RunRequest{}, [&](cFileHash &engine) {
        boxes.answerNext(7); // No: the run goes on
        QTest::mouseClick(stop, Qt::LeftButton);
        EXPECT_TRUE(status);
        EXPECT_TRUE(runs.isActive());
        EXPECT_FALSE(engine.Cancel());

        boxes.answerNext(6); // Yes, by Enter on the stop button
        // Return on the focused stop button works like a click.
        QTest::keyClick(stop, Qt::Key_Return);
        EXPECT_TRUE(engine.Cancel());
        EXPECT_FALSE(runs.isActive());
        // The window stays until the run has ended.
        EXPECT_TRUE(status);
        EXPECT_TRUE(status->isVisible());
    }));
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[0].prompt, QStringLiteral("Möchten Sie den Vorgang wirklich abbrechen?"));
    EXPECT_EQ(boxes.calls()[0].buttons, 36);

    // Without a run the window closes at once and the main window takes input again.
    QTest::mouseClick(stop, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(status.isNull());
    EXPECT_TRUE(mainWindow.isEnabled());
}

// Escape does what "Stoppen" does wherever the focus is in the window: during
// a run it asks, after it the window closes.
TEST_F(ProgressWindow, EscapeIsStop)
{
    sw::test::FakeMessageBox boxes;
    // Escape is tried with the focus on the window itself, on the check box and on the stop
    // button.
    QWidget *const places[] = {status.data(), child<tessellink::Check>("chkHideDetails"),
                               child<tessellink::VistaButton>("cmdStop")};
    ASSERT_TRUE(runs.run(RunRequest{}, [&](cFileHash &engine) {
        for (size_t i = 0; i < std::size(places); ++i) {
            SCOPED_TRACE(places[i]->objectName().toStdString());
            boxes.answerNext(7); // No: the run goes on
            QTest::keyClick(places[i], Qt::Key_Escape);
            // Each Escape opens exactly one more box: after place i, i + 1 boxes have been asked.
            EXPECT_EQ(boxes.calls().size(), i + 1);
            EXPECT_TRUE(runs.isActive());
        }
        boxes.answerNext(6);
        QTest::keyClick(status.data(), Qt::Key_Escape);
        EXPECT_TRUE(engine.Cancel());
        EXPECT_TRUE(status);
    }));
    // Three refused places plus the final Yes give four boxes.
    ASSERT_EQ(boxes.calls().size(), std::size(places) + 1);
    EXPECT_EQ(boxes.calls()[0].prompt, QStringLiteral("Möchten Sie den Vorgang wirklich abbrechen?"));

    // The run has ended, so Escape closes the window without asking.
    QTest::keyClick(status.data(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(status.isNull());
    EXPECT_TRUE(mainWindow.isEnabled());
}

// The title is made anew for the same percentage when the caption or the
// window's width changed since it was last made.
TEST_F(ProgressWindow, TheSamePercentageIsTitledAnewAfterANewCaptionOrWidth)
{
    status->setCaption(QStringLiteral("Checkfile erstellen"));
    status->setOverall(40);
    status->setCaption(QStringLiteral("Checkfile überprüfen"));
    // The percentage is again 40, but the caption has changed, so the title must be rebuilt rather
    // than kept.
    status->setOverall(40);
    EXPECT_EQ(status->windowTitle(), QStringLiteral("Checkfile überprüfen - 40%"));

    // A caption that fits the window whole, then a window too narrow for it.
    const QString caption = QStringLiteral("Auftrag \"Fotos\" wird ausgeführt");
    status->setCaption(caption);
    status->setOverall(40);
    ASSERT_EQ(status->windowTitle(), caption + QStringLiteral(" - 40%"));
    const QFontMetrics titleMetrics(titleBarFont());
    int narrow = status->width();
    // The width shrinks in steps of 10 until the whole title no longer fits, stopping at 40. The
    // next assert checks that even "A… - 40%" still has room.
    while (narrow > 40 && titleMetrics.horizontalAdvance(caption + QStringLiteral(" - 40%")) <= titleRoom(narrow))
        narrow -= 10;
    ASSERT_GT(titleRoom(narrow), titleMetrics.horizontalAdvance(QStringLiteral("A… - 40%")));
    // (The window's width is fixed; a smaller form scale fixes a smaller one.)
    status->setFixedWidth(narrow);
    // The percentage is the same as before, but the width has changed, so the title is cut anew
    // and ends in "… - 40%".
    status->setOverall(40);
    EXPECT_TRUE(status->windowTitle().endsWith(QStringLiteral("… - 40%"))) << status->windowTitle().toStdString();
    EXPECT_LE(titleMetrics.horizontalAdvance(status->windowTitle()), titleRoom(narrow));
}
