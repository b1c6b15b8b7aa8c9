/*
 * Tests the message box dialog frmMsg and the global helpers around it, plus forceForeground. A
 * single int code selects everything: the button set (0 to 5), an icon (16, 32, 48, 64) and a
 * default button (256, 512, 768), added together as in 36 = 32 + 4. Most tests build an already
 * shown box through showBox, then click, press keys or close it, and read the answer from
 * answer(), result() and the global lastMsgResult(). The globals lastMsgResult, msgBoxOpen and
 * openMsgBoxCount live across tests. Some tests therefore reset the result with setMsgResult(0)
 * first, or check that the count has returned to zero. msgBox() itself passes through an
 * installable MessageBoxHook, which the state tests replace to observe nesting.
 */
#include "tests/app/ui/common/shownbox.h"
#include "app/core/globals.h"
#include "app/core/programstate.h"
#include "app/ui/common/foreground.h"
#include "app/ui/common/messagebox.h"
#include "app/ui/common/windowfit.h"
#include "fakes.h"
#include "fixtures/programstate.h"
#include "tessellink/vistabutton.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

namespace {

// Lets a test give only a code; the box is returned owned, so it is destroyed at the end of its
// scope, which the open-state test shows also counts as closing it.
std::unique_ptr<frmMsg> showBox(int code, const QString &prompt = QStringLiteral("Text"))
{
    return sw::test::shownBox(code, prompt);
}

// Index 0 is the rightmost button; -1 means the focus is on none of the buttons, for example on
// the box itself.
int focusedIndex(const frmMsg &box)
{
    for (int i = 0; i < box.buttonCount(); ++i) {
        if (box.focusWidget() == box.button(i))
            return i;
    }
    return -1;
}

// One row of the button-set table; captions and results have one entry per visible button, in the
// same index order.
struct SetCase
{
    int code;
    std::vector<QString> captions; // index 0 (rightmost) first
    // results[i] is the answer button i gives when clicked.
    std::vector<int> results;
    int focused; // index of the button that takes the focus
    int closeCode; // result of the close box; 0: closing is refused
};

class ButtonSets : public ::testing::TestWithParam<SetCase>
{};

TEST_P(ButtonSets, CaptionsOrderFocusResultsAndCloseBox)
{
    const SetCase &c = GetParam();
    const int n = int(c.captions.size());

    auto box = showBox(c.code);
    ASSERT_EQ(box->buttonCount(), n);
    // Three buttons always exist, even for a one-button set, so button(2) is valid; only the first
    // n may be visible.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(box->button(i)->isVisible(), i < n) << "button " << i;
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(box->button(i)->Caption(), c.captions[i]) << "button " << i;
        if (i > 0) { // right to left in index order, 8 pixels apart
            // Example for two 80-wide buttons with the rightmost at x 128: the left one must sit
            // at x 40, since 40 + 80 + 8 = 128.
            EXPECT_EQ(box->button(i)->x() + box->button(i)->width() + 8, box->button(i - 1)->x());
        }
    }
    EXPECT_EQ(focusedIndex(*box), c.focused);

    // Each button closes the box with its own code.
    for (int i = 0; i < n; ++i) {
        // A fresh box for every button, because a click hides the box it lands on.
        auto b = showBox(c.code);
        // Clearing the global result proves that the check below was set by this click and not by
        // an earlier test.
        setMsgResult(0);
        QTest::mouseClick(b->button(i), Qt::LeftButton);
        EXPECT_FALSE(b->isVisible());
        EXPECT_EQ(b->answer(), c.results[i]) << "button " << i;
        EXPECT_EQ(b->result(), c.results[i]);
        EXPECT_EQ(lastMsgResult(), c.results[i]);
    }

    // The close box, and a dialog's reject(), follow the set's rule.
    for (bool viaReject : {false, true}) {
        auto b = showBox(c.code);
        if (viaReject)
            b->reject();
        else
            b->close();
        // When closing is refused, the box must still work afterwards: button 0 answers with its
        // normal result.
        if (c.closeCode == 0) {
            EXPECT_TRUE(b->isVisible()) << "closing must be refused";
            QTest::mouseClick(b->button(0), Qt::LeftButton);
            EXPECT_FALSE(b->isVisible());
            EXPECT_EQ(b->answer(), c.results[0]);
        } else {
            EXPECT_FALSE(b->isVisible());
            EXPECT_EQ(b->answer(), c.closeCode);
        }
    }
}

// Expected captions with the texts the fixtures leave loaded; CaptionsComeFromTheLanguageTexts
// shows they can be replaced.
const QString OK = QStringLiteral("OK");
const QString Cancel = QStringLiteral("Abbrechen");
const QString Retry = QStringLiteral("Wiederholen");
const QString Ignore = QStringLiteral("Ignorieren");
const QString Yes = QStringLiteral("Ja");
const QString No = QStringLiteral("Nein");

// Reading a row: {2, {Ignore, Retry, Cancel}, {5, 4, 3}, 2, 0} has Ignore rightmost with answer 5,
// the focus on index 2 (the leftmost) and a refused close box. For 256 + 3 the focus is on index
// 1, second from the left; for 512 + 3 it is on index 0; 768 + 3 has no fourth button, so the
// leftmost, index 2, is focused.
INSTANTIATE_TEST_SUITE_P(
    Table, ButtonSets,
    ::testing::Values(SetCase{0, {OK}, {1}, 0, 1}, SetCase{1, {Cancel, OK}, {2, 1}, 1, 2},
                      SetCase{2, {Ignore, Retry, Cancel}, {5, 4, 3}, 2, 0},
                      SetCase{3, {Cancel, No, Yes}, {2, 7, 6}, 2, 2}, SetCase{4, {No, Yes}, {7, 6}, 1, 0},
                      SetCase{5, {Cancel, Retry}, {2, 4}, 1, 2},
                      // Icons do not change the buttons.
                      SetCase{36, {No, Yes}, {7, 6}, 1, 0}, SetCase{16 + 1, {Cancel, OK}, {2, 1}, 1, 2},
                      // Default buttons: 256 is the second from the left, and so on;
                      // beyond the buttons the leftmost takes the focus.
                      SetCase{292, {No, Yes}, {7, 6}, 0, 0}, SetCase{256 + 1, {Cancel, OK}, {2, 1}, 0, 2},
                      SetCase{512 + 3, {Cancel, No, Yes}, {2, 7, 6}, 0, 2},
                      SetCase{256 + 3, {Cancel, No, Yes}, {2, 7, 6}, 1, 2},
                      SetCase{768 + 3, {Cancel, No, Yes}, {2, 7, 6}, 2, 2}, SetCase{512 + 0, {OK}, {1}, 0, 1},
                      SetCase{768 + 64 + 5, {Cancel, Retry}, {2, 4}, 1, 2}));

// J and Y answer Yes (6) and N answers No (7), in either case, only in sets 3 and 4 (36 is set 4
// with an icon). In every other set, and for other letters, the box stays open.
TEST(MessageBoxKeys, LettersAnswerYesAndNoOnlyInTheYesNoSets)
{
    struct Case
    {
        int code;
        char key;
        int result; // 0: the key does nothing
    };
    const Case cases[] = {
        {3, 'J', 6}, {3, 'j', 6},  {3, 'Y', 6}, {3, 'y', 6}, {3, 'N', 7}, {3, 'n', 7}, {4, 'J', 6},
        {4, 'N', 7}, {36, 'n', 7}, {1, 'J', 0}, {1, 'N', 0}, {0, 'Y', 0}, {5, 'n', 0}, {3, 'x', 0},
    };
    for (const Case &c : cases) {
        auto box = showBox(c.code);
        // Keys go to the focused button, where a user's keystroke lands.
        QWidget *focused = box->focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, c.key);
        if (c.result == 0) {
            EXPECT_TRUE(box->isVisible()) << c.code << " " << c.key;
        } else {
            EXPECT_FALSE(box->isVisible()) << c.code << " " << c.key;
            EXPECT_EQ(box->answer(), c.result) << c.code << " " << c.key;
        }
    }
}

TEST(MessageBoxKeys, ArrowsMoveTheFocusRoundAndEnterClicksTheFocusedButton)
{
    auto box = showBox(3); // Yes (2) has the focus
    ASSERT_EQ(focusedIndex(*box), 2);
    // Right moves toward index 0, the rightmost button.
    QTest::keyClick(box->focusWidget(), Qt::Key_Right);
    EXPECT_EQ(focusedIndex(*box), 1);
    QTest::keyClick(box->focusWidget(), Qt::Key_Right);
    EXPECT_EQ(focusedIndex(*box), 0);
    QTest::keyClick(box->focusWidget(), Qt::Key_Right); // from the rightmost to the leftmost
    EXPECT_EQ(focusedIndex(*box), 2);
    QTest::keyClick(box->focusWidget(), Qt::Key_Left); // from the leftmost to the rightmost
    EXPECT_EQ(focusedIndex(*box), 0);
    QTest::keyClick(box->focusWidget(), Qt::Key_Left);
    EXPECT_EQ(focusedIndex(*box), 1);
    // Index 1 in set 3 is No, so Return answers 7.
    QTest::keyClick(box->focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(box->answer(), 7);

    auto ok = showBox(1);
    // The keypad Enter key behaves like Return; set 1 focuses OK (index 1), giving 1.
    QTest::keyClick(ok->focusWidget(), Qt::Key_Enter);
    EXPECT_EQ(ok->answer(), 1);
}

TEST(MessageBoxKeys, SpaceAnswersWithTheFocusedButtonWhenReleased)
{
    auto box = showBox(3); // Yes (2) has the focus
    QTest::keyClick(box->focusWidget(), Qt::Key_Right);
    ASSERT_EQ(focusedIndex(*box), 1);
    QWidget *no = box->focusWidget();
    // Press and release are sent apart so the test can check the state in between.
    QTest::keyPress(no, Qt::Key_Space);
    EXPECT_TRUE(box->isVisible()) << "the press alone does not answer";
    QTest::keyRelease(no, Qt::Key_Space);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(box->answer(), 7);

    // A set without Yes and No: Space on its default button.
    auto retry = showBox(5);
    ASSERT_EQ(focusedIndex(*retry), 1);
    // keyClick sends both press and release, so this one call answers with the focused Retry (4).
    QTest::keyClick(retry->focusWidget(), Qt::Key_Space);
    EXPECT_FALSE(retry->isVisible());
    EXPECT_EQ(retry->answer(), 4);
}

// For every set, Escape yields the refusing answer and Return yields the answer of the default
// button, including when a default-button value moves the focus.
TEST(MessageBoxKeys, EscapeGivesTheRefusingAnswerAndEnterTheDefaultButton)
{
    struct Case
    {
        int code;
        int escape; // the answer Escape gives
        int enter; // the answer Enter on the default button gives
    };
    const Case cases[] = {
        {msgOKOnly, msgResultOK, msgResultOK},
        {msgOKCancel, msgResultCancel, msgResultOK},
        {msgAbortRetryIgnore, msgResultAbort, msgResultAbort},
        {msgYesNoCancel, msgResultCancel, msgResultYes},
        {msgYesNo, msgResultNo, msgResultYes},
        {msgRetryCancel, msgResultCancel, msgResultRetry},
        {msgYesNo + msgDefaultButton2, msgResultNo, msgResultNo},
        {msgOKCancel + msgDefaultButton2 + msgCritical, msgResultCancel, msgResultCancel},
    };
    for (const Case &c : cases) {
        // Escape is sent once to the focused button and once to the box itself; both must close
        // the box with the same answer.
        for (bool onButton : {true, false}) {
            auto box = showBox(c.code);
            // The cast gives the conditional a common QWidget* type.
            QTest::keyClick(onButton ? box->focusWidget() : static_cast<QWidget *>(box.get()), Qt::Key_Escape);
            EXPECT_FALSE(box->isVisible()) << c.code;
            EXPECT_EQ(box->answer(), c.escape) << c.code << (onButton ? " on the button" : " on the box");
        }
        // A new box, since Escape closed the last one; Return then acts on the default button's
        // focus.
        auto box = showBox(c.code);
        QTest::keyClick(box->focusWidget(), Qt::Key_Return);
        EXPECT_EQ(box->answer(), c.enter) << c.code;
    }
}

// Checks the box width and button geometry for a short prompt in sets 0, 1 and 3.
TEST(MessageBoxLayout, ShortPromptsKeepTheStartWidthOrWidenForTheButtons)
{
    struct Case
    {
        int code;
        int innerWidth;
        int buttonWidth;
    };
    // One button: 155 wide; two and three buttons: leftmost button 40 from
    // the left edge and 10 from the right edge to the rightmost.
    for (const Case &c : {Case{0, 155, 73}, Case{1, 2 * 80 + 8 + 50, 80}, Case{3, 3 * 80 + 16 + 50, 80}}) {
        auto box = showBox(c.code, QStringLiteral("Hi"));
        EXPECT_EQ(box->width(), c.innerWidth) << c.code;
        EXPECT_EQ(box->Picture1()->width(), c.innerWidth);
        tessellink::VistaButton *rightmost = box->button(0);
        EXPECT_EQ(rightmost->width(), c.buttonWidth);
        // The rightmost button always ends 10 pixels short of the bar's right edge.
        EXPECT_EQ(rightmost->x() + rightmost->width(), c.innerWidth - 10);
        if (box->buttonCount() > 1) {
            EXPECT_EQ(box->button(box->buttonCount() - 1)->x(), 40);
        }
        // Buttons are centred in the 48-high bar; a 23-high button sits at y 12.
        for (int i = 0; i < box->buttonCount(); ++i)
            EXPECT_EQ(box->button(i)->y(), (48 - box->button(i)->height()) / 2);
    }
}

// A title longer than the text is given the room to show whole.
TEST(MessageBoxLayout, ALongTitleWidensTheBoxToShowIt)
{
    const QFontMetrics titleMetrics(titleBarFont());
    // The box is built by hand so the title can be set; Init() comes last, after title, buttons
    // and prompt, so the measured layout includes the title.
    const auto boxTitled = [](const QString &title) {
        auto box = std::make_unique<frmMsg>();
        box->setWindowTitle(title);
        box->setButtons(0);
        box->setPrompt(QStringLiteral("Hi"));
        box->Init();
        return box;
    };
    for (const QString &title : {QStringLiteral("Checkfile überprüfen"),
                                 QStringLiteral("Auftrag \"Sicherung der Fotos vom Sommerurlaub\" wird ausgeführt")}) {
        const auto box = boxTitled(title);
        // The bar's icon and close button take 56 pixels beside the title.
        EXPECT_GE(box->width() - 56, titleMetrics.horizontalAdvance(title)) << title.toStdString();
        EXPECT_EQ(box->Picture1()->width(), box->width()) << "the button bar goes with the box";
    }
    // A short title keeps the start width.
    EXPECT_EQ(boxTitled(QStringLiteral("Fehler"))->width(), 155);
}

TEST(MessageBoxLayout, TextSitsBesideTheIconAboveTheButtonBar)
{
    // Without an icon: text at (16, 24), bar below it, 48 high.
    auto plain = showBox(0, QStringLiteral("Hi"));
    EXPECT_EQ(plain->Label1()->pos(), QPoint(16, 24));
    for (QLabel *picture : plain->Picture2())
        EXPECT_FALSE(picture->isVisible());
    // The bar starts 48 below the top of at least a 32-high text area; a 17-high label gives a bar
    // top of 80.
    const int plainBarTop = 48 + qMax(32, plain->Label1()->height());
    EXPECT_EQ(plain->Picture1()->geometry(), QRect(0, plainBarTop, 155, 48));
    EXPECT_EQ(plain->height(), plainBarTop + 48);
    // The button bar is light grey and the body white.
    EXPECT_EQ(plain->Picture1()->palette().color(QPalette::Window), QColor(240, 240, 240));
    EXPECT_EQ(plain->palette().color(QPalette::Window), QColor(Qt::white));

    // Each icon code shows its own picture; a one-line text moves right of it
    // and shares its middle.
    const int icons[] = {16, 32, 48, 64};
    // The icon codes 16, 32, 48 and 64 map in order to Picture2 indices 0 to 3, and only the
    // matching picture is shown.
    for (int i = 0; i < 4; ++i) {
        auto box = showBox(icons[i], QStringLiteral("Hi"));
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(box->Picture2()[j]->isVisible(), i == j) << icons[i];
        EXPECT_EQ(box->Picture2()[i]->geometry(), QRect(16, 24, 32, 32));
        const int h = box->Label1()->height();
        ASSERT_LT(h, 32);
        // The label is centred on the 32-high icon; a 16-high label lands at y 24 + 8 = 32.
        EXPECT_EQ(box->Label1()->pos(), QPoint(56, 24 + (32 - h) / 2));
        EXPECT_EQ(box->Picture1()->y(), 48 + 32);
    }

    // A text taller than the icon stays at the top and pushes the bar down.
    auto tall = showBox(64, QStringLiteral("1\r\n2\r\n3\r\n4"));
    EXPECT_EQ(tall->Label1()->pos(), QPoint(56, 24));
    EXPECT_GT(tall->Label1()->height(), 32);
    EXPECT_EQ(tall->Picture1()->y(), 48 + tall->Label1()->height());
    EXPECT_EQ(tall->Label1()->text(), QStringLiteral("1\n2\n3\n4"));
}

TEST(MessageBoxLayout, ALongLineWidensTheWindowSixteenPixelsPastTheText)
{
    const QString line =
        QStringLiteral("Die Datei /home/benutzer/Dokumente/Projekte/checksum.md5 konnte nicht geöffnet werden.");
    // Code 52 is icon 48 plus set 4, so the icon shifts the label to x 56 and the same rule is
    // checked with an icon.
    for (int code : {0, 48 + 4}) {
        auto box = showBox(code, line);
        EXPECT_GT(box->Label1()->width(), 300);
        // The window ends 16 pixels past the label's right edge, and the bar and buttons follow
        // that width.
        EXPECT_EQ(box->width(), box->Label1()->x() + box->Label1()->width() + 16) << code;
        EXPECT_EQ(box->Picture1()->width(), box->width());
        EXPECT_EQ(box->button(0)->x() + box->button(0)->width(), box->width() - 10);
    }
}

TEST(MessageBoxLayout, PromptIsPlainText)
{
    // Markup in the prompt is shown literally, never rendered.
    auto box = showBox(0, QStringLiteral("<b>fett</b>"));
    EXPECT_EQ(box->Label1()->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->Label1()->text(), QStringLiteral("<b>fett</b>"));
}

// Codes outside the known sets fall back to the single OK button. Icon values other than 16, 32,
// 48 and 64 show no picture and leave the label at x 16.
TEST(MessageBoxLayout, UnknownSetsShowTheOkButtonAndUnknownIconsNone)
{
    struct Case
    {
        int code;
        int buttons;
        int picture; // -1: none
    };
    for (const Case &c :
         {Case{6, 1, -1}, Case{7, 1, -1}, Case{15, 1, -1}, Case{16 + 9, 1, 0}, Case{80 + 1, 2, -1}, Case{-5, 1, -1}}) {
        auto box = showBox(c.code);
        EXPECT_EQ(box->buttonCount(), c.buttons) << c.code;
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(box->Picture2()[j]->isVisible(), j == c.picture) << c.code;
        EXPECT_EQ(box->Label1()->x(), c.picture < 0 ? 16 : 56) << c.code;
    }
}

TEST(MessageBoxState, OpenStateIsCountedAcrossNestedBoxes)
{
    ASSERT_FALSE(msgBoxOpen());
    auto outer = showBox(1);
    EXPECT_TRUE(msgBoxOpen());
    {
        auto inner = showBox(4);
        // Nesting raises the count to 2; answering the inner box lowers it only by one.
        EXPECT_EQ(openMsgBoxCount(), 2);
        QTest::mouseClick(inner->button(0), Qt::LeftButton);
        EXPECT_TRUE(msgBoxOpen()) << "the outer box is still open";
    }
    EXPECT_TRUE(msgBoxOpen());
    outer->close();
    EXPECT_FALSE(msgBoxOpen());
    EXPECT_EQ(openMsgBoxCount(), 0);

    // A box that is destroyed without being closed (its owner went away)
    // is no longer open and counts as closed by its close box.
    {
        // The box is parented to owner and deleted when owner leaves this scope, without close()
        // ever being called.
        QWidget owner;
        auto *dropped = new frmMsg(&owner);
        dropped->setButtons(3);
        dropped->Init();
        EXPECT_TRUE(msgBoxOpen());
        // Reset so that the check below proves the destruction itself recorded 2, the close-box
        // answer the table gives set 3.
        setMsgResult(0);
    }
    EXPECT_FALSE(msgBoxOpen());
    EXPECT_EQ(lastMsgResult(), 2);
}

// A hook that opens a second box from inside the first, as a timer or a
// signal handler may while a box is shown.
class NestingHook : public sw::platform::MessageBoxHook
{
public:
    // Records msgBoxOpen() at each call into the hook, one entry per call, in call order.
    std::vector<bool> openWhileAnswering;
    bool openAfterInner = false;

    // msgBox calls this in place of showing a box. The "outer" prompt opens "inner" from inside,
    // which this hook answers with 7; outer then answers 6.
    int answer(const QString &prompt, int, const QString &) override
    {
        openWhileAnswering.push_back(msgBoxOpen());
        if (prompt == QLatin1String("outer")) {
            EXPECT_EQ(msgBox(QStringLiteral("inner"), 4), 7);
            openAfterInner = msgBoxOpen();
            return 6;
        }
        return 7;
    }
};

TEST(MessageBoxState, NestedCallsThroughTheHookKeepTheOpenState)
{
    NestingHook hook;
    // The previous hook is restored after the call so later tests do not reach this stack object;
    // the EXPECT inside the hook does not abort, so the restore always runs.
    sw::platform::MessageBoxHook *previous = sw::platform::MessageBoxHook::installed();
    sw::platform::MessageBoxHook::install(&hook);
    const int code = msgBox(QStringLiteral("outer"), 36);
    sw::platform::MessageBoxHook::install(previous);

    EXPECT_EQ(code, 6);
    EXPECT_EQ(lastMsgResult(), 6);
    // Both calls see a box open, so going through the hook still counts as an open box, nested or
    // not.
    EXPECT_EQ(hook.openWhileAnswering, (std::vector<bool>{true, true}));
    EXPECT_TRUE(hook.openAfterInner);
    EXPECT_FALSE(msgBoxOpen());
}

TEST(MessageBoxState, TheHookGetsPromptCodeAndTitle)
{
    sw::test::FakeMessageBox fake;
    // The queued answers come back in order: 2 for the first call, 1 for the second.
    fake.answerNext(2);
    fake.answerNext(1);
    EXPECT_EQ(msgBox(QStringLiteral("Frage"), 33), 2);
    EXPECT_EQ(msgBox(QStringLiteral("Hinweis"), 64, QStringLiteral("Hilfe")), 1);
    ASSERT_EQ(fake.calls().size(), 2u);
    EXPECT_EQ(fake.calls()[0].prompt, QStringLiteral("Frage"));
    EXPECT_EQ(fake.calls()[0].buttons, 33);
    // A call without a title gets the program's title.
    EXPECT_EQ(fake.calls()[0].title, QStringLiteral("Sumwright"));
    EXPECT_EQ(fake.calls()[1].title, QStringLiteral("Hilfe"));
    EXPECT_EQ(lastMsgResult(), 1);
    EXPECT_FALSE(msgBoxOpen());
}

TEST(MessageBoxState, CaptionsComeFromTheLanguageTexts)
{
    programState().texts.setLanguageLoaded(true);
    programState().texts.languageTexts().insert(QStringLiteral("MSGBOX.YES"), QStringLiteral("Yes"));
    programState().texts.languageTexts().insert(QStringLiteral("MSGBOX.NO"), QStringLiteral("No"));
    auto box = showBox(4);
    // The texts are dropped right after the box is built, so the English captions show they were
    // read at creation; later tests see the defaults again.
    sw::test::forgetLanguage();
    EXPECT_EQ(box->button(0)->Caption(), QStringLiteral("No"));
    EXPECT_EQ(box->button(1)->Caption(), QStringLiteral("Yes"));
    // The letters still answer.
    QTest::keyClick(box->focusWidget(), 'n');
    EXPECT_EQ(box->answer(), 7);
}

} // namespace

namespace {

TEST(Foreground, RestoresAMinimisedWindowAndActivatesIt)
{
    // A null widget returns false.
    EXPECT_FALSE(forceForeground(nullptr));
    QWidget other;
    other.show();
    QWidget window;
    window.show();
    // Shown first, then minimised, so there is a real window to restore.
    window.showMinimized();
    QWidget *child = new QWidget(&window);
    other.activateWindow();
    // Activation is asynchronous, so the test waits up to a second instead of checking once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return other.isActiveWindow(); }, 1000))
        << "waited 1000 ms for: other.isActiveWindow()";

    // A child is passed; its top-level window must be the one restored and activated.
    forceForeground(child); // the child's window is meant
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isActiveWindow(); }, 1000))
        << "waited 1000 ms for: window.isActiveWindow()";
}

} // namespace

TEST(MessageBoxDismiss, EachSetClosesWithTheAnswerThatRefuses)
{
    const struct
    {
        int code;
        int answer;
    } cases[] = {
        {msgOKOnly, msgResultOK},          {msgOKCancel, msgResultCancel}, {msgAbortRetryIgnore, msgResultAbort},
        {msgYesNoCancel, msgResultCancel}, {msgYesNo, msgResultNo},        {msgRetryCancel, msgResultCancel},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        // Default button on the accepting side: the answer must not follow the focus.
        QTimer::singleShot(0, [] { dismissModalDialogs(); });
        EXPECT_EQ(msgBox(QStringLiteral("Wirklich?"), c.code | msgQuestion | msgDefaultButton2), c.answer);
        EXPECT_EQ(lastMsgResult(), c.answer);
        // The dismissal also brings the open-box count back to zero.
        EXPECT_EQ(openMsgBoxCount(), 0);
    }
}

TEST(MessageBoxDismiss, NestedBoxesAndOtherDialogsCloseTogether)
{
    int inner = 0;
    int fileDialog = -1;
    // This fires inside the outer box's loop and opens the inner box; the nested timer then opens
    // a modal picker inside the inner box's loop, and only the picker's own timer calls
    // dismissModalDialogs.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            QDialog picker;
            picker.setModal(true);
            QTimer::singleShot(0, [] { dismissModalDialogs(); });
            fileDialog = picker.exec();
        });
        inner = msgBox(QStringLiteral("inner"), msgOKCancel);
    });
    // The outer question stays unanswered unless the dismissal reaches it.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget *open = QApplication::activeModalWidget())
            ADD_FAILURE() << "still open: " << open->metaObject()->className();
        QApplication::exit(1);
    });
    guard.start(5000);
    // All three must close with their refusing answers: No for the outer box, Cancel for the inner
    // one and Rejected for the picker.
    EXPECT_EQ(msgBox(QStringLiteral("outer"), msgYesNo), msgResultNo);
    EXPECT_EQ(inner, msgResultCancel);
    EXPECT_EQ(fileDialog, int(QDialog::Rejected));
    EXPECT_EQ(openMsgBoxCount(), 0);
}
