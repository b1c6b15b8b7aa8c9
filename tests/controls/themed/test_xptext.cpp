// The text box: typing, Enter, the length limit, the read-only state,
// selection, the two boxes of the one-line and multi-line modes, colours
// and border, drops, events and the property bag.

#include "tessellink/classfactory.h"
#include "tessellink/units.h"
#include "tessellink/xptext.h"
#include "render.h"
#include "tests/controls/errornumber.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <limits>
#include <memory>

using namespace tessellink;
using namespace rendertest;
using controltest::errorOf;

namespace {

// Builds the ambient every box in this file is created with: a display name and an 8-point DejaVu
// Sans font. BagWithoutFontOrWithoutColoursLoadsReadably expects this family back when a bag
// carries no usable font.
Ambient hostAmbient()
{
    Ambient ambient;
    ambient.displayName = QStringLiteral("txtName");
    ambient.font = QFont(QStringLiteral("DejaVu Sans"), 8);
    return ambient;
}

// Creates an XPText through the class factory with that ambient and an optional bag, then sizes it
// 200 by 21. The pixel checks rely on that size, for example (199, 20) as the bottom-right border
// pixel and rows 1 to 19 as the inside.
std::unique_ptr<XPText> newText(QWidget *parent = nullptr, const PropertyBag *bag = nullptr)
{
    std::unique_ptr<XPText> t(createControl<XPText>(parent, hostAmbient(), bag));
    t->resize(200, 21);
    return t;
}

// A text box shown in a window and focused.
struct ShownText
{
    // Declared before text, so text is destroyed first and leaves the window's children. In the
    // other order the window would delete the control and the unique_ptr would delete it again.
    QWidget window;
    std::unique_ptr<XPText> text;

    // Shows the window, waits until it is exposed, focuses the control and runs the event loop.
    // This lets the focus reach the inner box before any test sends keys to box().
    explicit ShownText(const PropertyBag *bag = nullptr)
    {
        window.setGeometry(100, 100, 300, 200);
        text = newText(&window, bag);
        text->move(10, 10);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window)) << "window: not shown within 5 s";
        text->setFocus();
        QApplication::processEvents();
    }
    // Picks whichever inner editor the current mode shows: text2 when MultiLine is on, text1
    // otherwise. QTest sends keys to exactly the widget given, so key tests must aim at this one.
    QWidget *box() const { return text->MultiLine() ? static_cast<QWidget *>(text->text2()) : text->text1(); }
};

// A fresh box carries the design text "Text1", the listed colours as stored property values,
// one-line mode and Enabled.
TEST(XPText, NewInstanceIsReadableAndShowsItsDesignText)
{
    auto t = newText();
    EXPECT_EQ(t->Text(), QStringLiteral("Text1"));
    EXPECT_EQ(t->BackColor(), 0x00FFFFFFu);
    EXPECT_EQ(t->BorderColor(), 0u);
    EXPECT_EQ(t->DisabledBorderColor(), 0x00BAC7C9u);
    EXPECT_EQ(t->DisabledBackColor(), 0x00FFFFFFu);
    EXPECT_FALSE(t->MultiLine());
    EXPECT_TRUE(t->Enabled());
    EXPECT_EQ(t->classInfo().progId(), QStringLiteral("Tessellink.XPText"));

    // Column 0 and the corner (199, 20) lie on the 1-px border, and (1, 1) lies just inside it, on
    // the background.
    const QImage img = render(*t);
    EXPECT_EQ(at(img, 0, 10), 0u) << "black border";
    EXPECT_EQ(at(img, 199, 20), 0u);
    EXPECT_EQ(at(img, 1, 1), rgb(255, 255, 255));
    // Dark text on the white box.
    int dark = 0;
    // Glyph pixels depend on the font, so the check only counts clearly dark pixels in the left
    // part of the inside, where the design text starts. More than 5 means text is drawn, and drawn
    // dark.
    for (int y = 1; y < 20; ++y)
        for (int x = 2; x < 60; ++x)
            dark += redOf(at(img, x, y)) < 0x60;
    EXPECT_GT(dark, 5);
}

TEST(XPText, TheTwoBoxesTakeTheirPlacesAndMultiLinePicksOne)
{
    auto t = newText();
    // The geometry is read after a render at the new height of 30.
    t->resize(200, 30);
    render(*t);
    // Text1: left 2 px, width W - 3, centred 1 px low.
    const QRect r1 = t->text1()->geometry();
    EXPECT_EQ(r1.left(), 2);
    EXPECT_EQ(r1.width(), 197);
    // Vertical centring plus one pixel, rounded half to even. For example, a box 21 high gives (30
    // - 21) / 2 + 1 = 5.5, which rounds to 6, while a height of 20 gives exactly 6.
    EXPECT_EQ(r1.top(), roundHalfEven((30 - r1.height()) / 2.0 + 1));
    EXPECT_TRUE(t->text1()->isVisibleTo(t.get()));
    EXPECT_FALSE(t->text2()->isVisibleTo(t.get()));
    t->setMultiLine(true);
    // The multi-line box fills the inside: x and y 2, width 200 - 3 = 197, height 30 - 3 = 27.
    // Only the box of the current mode is visible.
    EXPECT_EQ(t->text2()->geometry(), QRect(2, 2, 197, 27));
    EXPECT_FALSE(t->text1()->isVisibleTo(t.get()));
    EXPECT_TRUE(t->text2()->isVisibleTo(t.get()));
}

TEST(XPText, TypingRaisesKeysAndChange)
{
    ShownText s;
    XPText &t = *s.text;
    t.setText(QString());
    QStringList log;
    QObject::connect(&t, &XPText::Change, [&] { log << QStringLiteral("Change"); });
    QObject::connect(&t, &XPText::KeyDown,
                     [&](qint16 &k, qint16 &sh) { log << QStringLiteral("KeyDown(%1,%2)").arg(k).arg(sh); });
    QObject::connect(&t, &XPText::KeyPress, [&](qint16 &k) { log << QStringLiteral("KeyPress(%1)").arg(k); });
    QObject::connect(&t, &XPText::KeyUp,
                     [&](qint16 &k, qint16 &sh) { log << QStringLiteral("KeyUp(%1,%2)").arg(k).arg(sh); });
    // keyClicks sends a press and a release for each character to the inner box. The control must
    // turn these into its own events.
    QTest::keyClicks(s.box(), QStringLiteral("ab"));
    EXPECT_EQ(t.Text(), QStringLiteral("ab"));
    // Each letter yields KeyDown with the key code of the upper-case letter (65 for 'a'), then
    // KeyPress with the character itself (97), then Change once the text has changed, then KeyUp
    // with the same key code. The shift state is 0 for all of them.
    EXPECT_EQ(log.join(' '), QStringLiteral("KeyDown(65,0) KeyPress(97) Change KeyUp(65,0) "
                                            "KeyDown(66,0) KeyPress(98) Change KeyUp(66,0)"));
    log.clear();
    QTest::keyClick(s.box(), Qt::Key_Left, Qt::ShiftModifier);
    // Shift+Left gives key code 37 with shift mask 1. Only containment is checked, since moving
    // the selection changes no text.
    EXPECT_TRUE(log.contains(QStringLiteral("KeyDown(37,1)"))) << log.join(' ').toStdString();
}

TEST(XPText, EnterTypesNothingInOneLineAndBreaksTheLineInMultiLine)
{
    ShownText s;
    XPText &t = *s.text;
    t.setText(QStringLiteral("ab"));
    QList<int> pressed;
    QObject::connect(&t, &XPText::KeyPress, [&](qint16 &k) { pressed << k; });
    QTest::keyClick(s.box(), Qt::Key_Return);
    // In one-line mode Enter still raises KeyPress with 13, yet the text stays "ab".
    EXPECT_EQ(pressed, QList<int>{13});
    EXPECT_EQ(t.Text(), QStringLiteral("ab"));

    t.setMultiLine(true);
    t.setFocus();
    // The caret is put after "ab" (position 2) before the line break is typed.
    t.setSelStart(2);
    QTest::keyClick(s.box(), Qt::Key_Return);
    QTest::keyClicks(s.box(), QStringLiteral("cd"));
    // The break reads back as CR LF, although the editor's own document holds LF, as
    // TextAddedToAnEditableBoxStaysInItsDocument shows.
    EXPECT_EQ(t.Text(), QStringLiteral("ab\r\ncd"));
}

TEST(XPText, KeyPressHandlerCanCancelOrChangeTheCharacter)
{
    ShownText s;
    XPText &t = *s.text;
    t.setText(QString());
    // The handler receives the character by reference. Setting it to 0 drops the keystroke, and
    // another value is typed instead of the original.
    QObject::connect(&t, &XPText::KeyPress, [](qint16 &k) {
        // Lower-case letters lose 32 and become upper case, for example 'b' (98) becomes 66, 'B'.
        // An 'x' becomes 0.
        if (k == 'x')
            k = 0;
        else if (k >= 'a' && k <= 'z')
            k = qint16(k - 32);
    });
    QTest::keyClicks(s.box(), QStringLiteral("axb"));
    // "axb" becomes 'A', nothing, 'B'.
    EXPECT_EQ(t.Text(), QStringLiteral("AB"));
}

TEST(XPText, SettingTextRaisesChangeOnceForEachBoxThatChanges)
{
    auto t = newText();
    QSignalSpy changes(t.get(), &XPText::Change);
    // New text changes both boxes, so Change is raised twice.
    t->setText(QStringLiteral("neu"));
    EXPECT_EQ(changes.count(), 2);
    // The same text again changes neither box, and no Change follows.
    t->setText(QStringLiteral("neu"));
    EXPECT_EQ(changes.count(), 2);
    t->setMultiLine(true);
    // After switching to multi-line, both boxes already hold "neu", so the count stays at 2.
    t->setText(QStringLiteral("neu"));
    EXPECT_EQ(changes.count(), 2);
}

TEST(XPText, AMultiLineBoxKeepsALongTextOutOfTheOneLineBoxUntilItIsSwitchedBack)
{
    auto t = newText();
    t->setMultiLine(true);
    QSignalSpy changes(t.get(), &XPText::Change);
    const QString list = QStringLiteral("a.txt\r\nb.txt\r\n");
    t->setText(list);
    // Each box's text changed, as before.
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(t->Text(), list);
    // The one-line box does not hold the CR LF list while the multi-line box is shown. Text and
    // the bag still give the whole list.
    EXPECT_NE(t->text1()->text(), list);
    PropertyBag bag;
    t->writeProperties(bag);
    EXPECT_EQ(bag.read<QString>(QStringLiteral("Text"), QString()), list);

    // Switched to one line it shows the text last set, and nothing changed.
    t->setMultiLine(false);
    EXPECT_EQ(t->text1()->text(), list);
    EXPECT_EQ(t->Text(), list);
    EXPECT_EQ(changes.count(), 2);
}

TEST(XPText, MultiLineShowsTheTextLastSetNotLaterTyping)
{
    ShownText s;
    XPText &t = *s.text;
    t.setText(QStringLiteral("gesetzt"));
    // Position 7 is the end of "gesetzt", so the "!" is appended.
    t.setSelStart(7);
    QTest::keyClicks(s.box(), QStringLiteral("!"));
    EXPECT_EQ(t.Text(), QStringLiteral("gesetzt!"));
    t.setMultiLine(true);
    // The typed "!" lived only in the one-line box. The multi-line box shows the text last set by
    // code.
    EXPECT_EQ(t.Text(), QStringLiteral("gesetzt"));
}

TEST(XPText, MaxLengthLimitsTypingAndPastingButNotCode)
{
    struct Case
    {
        bool multiLine;
        QString start;
        int selStart;
        QString typed;
        QString pasted;
        QString expected;
    };
    // All cases use a limit of 5. Typing "defg" after "abc" keeps only "de". Pasting "XYZ" at 1
    // into "abc" leaves room for 2 and gives "aXYbc". In multi-line mode CR LF counts as two, so
    // "\r\nxyz" after "ab" takes CR, LF and "x". Typing "bcdef" after "a" stops at "abcde".
    const Case cases[] = {
        {false, QStringLiteral("abc"), 3, QStringLiteral("defg"), QString(), QStringLiteral("abcde")},
        {false, QStringLiteral("abc"), 1, QString(), QStringLiteral("XYZ"), QStringLiteral("aXYbc")},
        {true, QStringLiteral("ab"), 2, QString(), QStringLiteral("\r\nxyz"), QStringLiteral("ab\r\nx")},
        {true, QStringLiteral("a"), 1, QStringLiteral("bcdef"), QString(), QStringLiteral("abcde")},
    };
    for (const Case &c : cases) {
        // The expected text names the case in any failure message.
        SCOPED_TRACE(c.expected.toStdString());
        ShownText s;
        XPText &t = *s.text;
        t.setMultiLine(c.multiLine);
        t.setMaxLength(5);
        t.setText(c.start);
        // Focus is set again after the mode switch, because the box that had it may now be hidden
        // (compare FocusGoesToTheBoxShown).
        t.setFocus();
        t.setSelStart(c.selStart);
        if (!c.typed.isEmpty())
            QTest::keyClicks(s.box(), c.typed);
        // setSelText replaces the empty selection at the caret, the way a paste would, and it too
        // is held to MaxLength.
        if (!c.pasted.isEmpty())
            t.setSelText(c.pasted);
        EXPECT_EQ(t.Text(), c.expected);
    }

    // A longer text from code stays whole; it can shrink but not grow.
    ShownText s;
    XPText &t = *s.text;
    t.setMaxLength(5);
    // Text set by code is kept whole even though its 20 characters exceed the limit of 5.
    t.setText(QStringLiteral("/home/user/Dokumente"));
    EXPECT_EQ(t.Text(), QStringLiteral("/home/user/Dokumente"));
    t.setSelStart(20);
    QTest::keyClicks(s.box(), QStringLiteral("x"));
    // Typing at the end (position 20) is refused because the text is already over the limit.
    EXPECT_EQ(t.Text(), QStringLiteral("/home/user/Dokumente"));
    QTest::keyClick(s.box(), Qt::Key_Backspace);
    // Backspace removes the last character, which takes the text down to 19 and is allowed.
    EXPECT_EQ(t.Text(), QStringLiteral("/home/user/Dokument"));
}

// A text from code longer than MaxLength can still be edited in the middle:
// Backspace deletes the character before the cursor and nothing else.
TEST(XPText, BackspaceInsideALongerTextFromCode)
{
    for (const bool multiLine : {false, true}) {
        SCOPED_TRACE(multiLine ? "multi-line" : "one line");
        ShownText s;
        XPText &t = *s.text;
        t.setMultiLine(multiLine);
        t.setMaxLength(5);
        t.setText(QStringLiteral("/home/user/Dokumente"));
        t.setFocus();
        // The caret stands after "/home/user" (10 characters). Backspace removes the 'r' at index
        // 9, leaving the caret at 9 with no selection.
        t.setSelStart(10);
        QTest::keyClick(s.box(), Qt::Key_Backspace);
        EXPECT_EQ(t.Text(), QStringLiteral("/home/use/Dokumente"));
        EXPECT_EQ(t.selectionStart(), 9);
        EXPECT_EQ(t.selectionLength(), 0);
    }
}

TEST(XPText, LockedTakesNoTypingButCodeStillSetsTheText)
{
    ShownText s;
    XPText &t = *s.text;
    // Locked is set before the text, so the later setText also shows that code can still write to
    // a locked box.
    t.setLocked(true);
    EXPECT_TRUE(t.Locked());
    t.setText(QStringLiteral("fest"));
    t.setSelStart(4);
    QTest::keyClicks(s.box(), QStringLiteral("xy"));
    QTest::keyClick(s.box(), Qt::Key_Backspace);
    // Neither typed characters nor Backspace reach a locked box.
    EXPECT_EQ(t.Text(), QStringLiteral("fest"));
    t.setMultiLine(true);
    t.setFocus();
    QTest::keyClicks(s.box(), QStringLiteral("xy"));
    EXPECT_EQ(t.Text(), QStringLiteral("fest"));
    // In multi-line mode the lock shows as a read-only editor.
    EXPECT_TRUE(t.text2()->isReadOnly());
}

TEST(XPText, ALockedMultiLineBoxShowsWhereTheFocusIsAndItsKeysMoveTheCaret)
{
    // The caret is the focus mark of a text box; a locked log box that took
    // the focus by Tab would otherwise show nothing.
    ShownText s;
    XPText &t = *s.text;
    t.setMultiLine(true);
    t.setLocked(true);
    t.setText(QStringLiteral("eins\r\nzwei\r\ndrei"));
    t.setFocus();
    QApplication::processEvents();
    auto *box = t.text2();
    ASSERT_TRUE(box->hasFocus());
    // These positions are the editor's own, with LF counted as one. Down from the start lands at
    // 5, the start of "zwei", and End lands at 9.
    box->moveCursor(QTextCursor::Start);
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_End);
    EXPECT_EQ(box->textCursor().position(), 9) << "the caret moved to the end of the second line";
    const QRect caret = box->cursorRect();
    // The viewport is painted over a white image, so everything compared is what the viewport
    // itself draws.
    QImage shown(box->viewport()->size(), QImage::Format_RGB32);
    shown.fill(Qt::white);
    box->viewport()->render(&shown);
    // The caret is drawn at its place (blinking: it shows right after a key).
    bool drawn = false;
    // The loop walks down the caret's middle column, leaving 2 px at each end. It stops at the
    // first row where the pixel under the caret differs from the one 6 px to its right, which a
    // drawn caret produces.
    for (int y = caret.top() + 2; y < caret.bottom() - 2 && !drawn; ++y)
        drawn = shown.pixel(caret.center().x(), y) != shown.pixel(caret.center().x() + 6, y);
    EXPECT_TRUE(drawn);
    QTest::keyClicks(box, QStringLiteral("xy"));
    EXPECT_EQ(t.Text(), QStringLiteral("eins\r\nzwei\r\ndrei")) << "and it stays locked";
    t.setLocked(false);
    QTest::keyClicks(box, QStringLiteral("x"));
    // Once unlocked, the same editor types at the caret it kept: "zwei" becomes "zweix".
    EXPECT_EQ(t.Text(), QStringLiteral("eins\r\nzweix\r\ndrei"));
}

TEST(XPText, SelStartAndSelLengthSelectInBothModes)
{
    auto t = newText();
    t->setText(QStringLiteral("Hallo Welt"));
    // Set through dispatch ids. In "Hallo Welt" (10 characters), start 6 with length 4 selects
    // "Welt".
    t->propertyLet(XPText::DISPID_SelStart, 6);
    t->propertyLet(XPText::DISPID_SelLength, 4);
    EXPECT_EQ(t->SelText(), QStringLiteral("Welt"));
    EXPECT_EQ(t->selectionStart(), 6);
    EXPECT_EQ(t->selectionLength(), 4);
    t->setSelStart(8);
    // A length of 100 from position 8 is cut to the 2 characters left, "lt".
    t->setSelLength(100);
    EXPECT_EQ(t->SelText(), QStringLiteral("lt")) << "cut at the end of the text";
    t->setSelStart(50);
    // A start beyond the text is clamped to its length, 10.
    EXPECT_EQ(t->selectionStart(), 10);

    // Refused in multi-line mode too (whose positions
    // MultiLineSelectionCountsALineBreakAsTwoCharacters takes).
    t->setMultiLine(true);
    // In multi-line mode, reading SelStart through its dispatch id throws Error.
    EXPECT_THROW(t->propertyGet(XPText::DISPID_SelStart), Error) << "set only";
    EXPECT_EQ(errorOf([&] { t->setSelStart(-1); }), ErrInvalidCall) << "no error";
}

TEST(XPText, DisabledColoursAndBorder)
{
    auto t = newText();
    t->setBorderColor(0x00B99D7F);
    t->setBackColor(0x00E0FFFF);
    QImage img = render(*t);
    // Border pixels and the inside pixel are compared in TranslateColor form. The inner editor's
    // palette gets the back colour as its Base colour and black as its Text colour.
    EXPECT_EQ(at(img, 0, 0), TranslateColor(0x00B99D7F));
    EXPECT_EQ(at(img, 199, 20), TranslateColor(0x00B99D7F));
    EXPECT_EQ(at(img, 1, 1), TranslateColor(0x00E0FFFF));
    EXPECT_EQ(t->text1()->palette().color(QPalette::Base), oleToQColor(0x00E0FFFF));
    EXPECT_EQ(t->text1()->palette().color(QPalette::Text), QColor(Qt::black));

    // Disabled, the border takes DisabledBorderColor and the background takes DisabledBackColor,
    // with the defaults from the first test. The text colour also takes the disabled border
    // colour, and the multi-line box's palette follows as well.
    t->setEnabled(false);
    img = render(*t);
    EXPECT_EQ(at(img, 0, 10), TranslateColor(0x00BAC7C9));
    EXPECT_EQ(at(img, 1, 1), rgb(255, 255, 255));
    EXPECT_EQ(t->text1()->palette().color(QPalette::Text), oleToQColor(0x00BAC7C9));
    EXPECT_EQ(t->text2()->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_FALSE(t->text1()->isEnabled());

    // Enabling again restores the own border colour and black text.
    t->setEnabled(true);
    img = render(*t);
    EXPECT_EQ(at(img, 0, 10), TranslateColor(0x00B99D7F));
    EXPECT_EQ(t->text1()->palette().color(QPalette::Text), QColor(Qt::black));
}

// A box lower than its text's room (a form shrunk to fit a small screen)
// keeps its whole border: the one-line box stays inside it.
TEST(XPText, ALowBoxKeepsItsWholeBorder)
{
    // Three heights, from the default 21 down to 14, all with the same text and border colour.
    for (const int height : {21, 16, 14}) {
        SCOPED_TRACE(height);
        QWidget window;
        window.resize(300, 100);
        auto t = newText(&window);
        t->setBorderColor(0x00B99D7F);
        t->setText(QStringLiteral("/tmp"));
        t->resize(200, height);
        // Another field holds the keyboard: the border shows no focus.
        auto *other = new QLineEdit(&window);
        other->move(10, 60);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window)) << "window: not shown within 5 s";
        other->setFocus();
        QApplication::processEvents();
        ASSERT_FALSE(t->text1()->hasFocus());
        const QImage img = render(*t);
        // The midpoint of each of the four edges must still be border-coloured.
        for (const QPoint &p : {QPoint(100, 0), QPoint(100, height - 1), QPoint(0, height / 2), QPoint(199, height / 2)})
            EXPECT_EQ(at(img, p.x(), p.y()), TranslateColor(0x00B99D7F)) << p.x() << "," << p.y();
        const QRect box = t->text1()->geometry();
        // The one-line editor stays inside the 1-px border. At height 14 it must lie within rows 1
        // to 12.
        EXPECT_GE(box.top(), 1);
        EXPECT_LE(box.bottom(), height - 2);
    }
}

TEST(XPText, ScrollBarsOfTheMultiLineBox)
{
    auto t = newText();
    t->setMultiLine(true);
    struct Case
    {
        qint32 bars;
        Qt::ScrollBarPolicy horizontal, vertical;
    };
    // Each ScrollBars value maps to one of two fixed policies per direction, on or off, never
    // as-needed.
    const Case cases[] = {{XPText::None, Qt::ScrollBarAlwaysOff, Qt::ScrollBarAlwaysOff},
                          {XPText::Horizontal, Qt::ScrollBarAlwaysOn, Qt::ScrollBarAlwaysOff},
                          {XPText::Vertical, Qt::ScrollBarAlwaysOff, Qt::ScrollBarAlwaysOn},
                          {XPText::both, Qt::ScrollBarAlwaysOn, Qt::ScrollBarAlwaysOn}};
    for (const Case &c : cases) {
        t->setScrollBars(c.bars);
        EXPECT_EQ(t->text2()->horizontalScrollBarPolicy(), c.horizontal) << c.bars;
        EXPECT_EQ(t->text2()->verticalScrollBarPolicy(), c.vertical) << c.bars;
    }
}

TEST(XPText, MouseEventsOfTheBoxInTwips)
{
    ShownText s;
    XPText &t = *s.text;
    QStringList log;
    auto mouse = [&](const char *name) {
        // The lambda captures the name by value and the log by reference. The returned lambda
        // outlives the call to mouse, so capturing the name by reference would leave it dangling.
        return [&log, name](qint16 &b, qint16 &sh, float &x, float &y) {
            log << QStringLiteral("%1(%2,%3,%4,%5)").arg(QLatin1String(name)).arg(b).arg(sh).arg(x).arg(y);
        };
    };
    QObject::connect(&t, &XPText::MouseDown, mouse("MouseDown"));
    QObject::connect(&t, &XPText::MouseUp, mouse("MouseUp"));
    QObject::connect(&t, &XPText::Click, [&] { log << QStringLiteral("Click"); });
    QObject::connect(&t, &XPText::DblClick, [&] { log << QStringLiteral("DblClick"); });
    // The click point is in text1's coordinates.
    QTest::mouseClick(t.text1(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 5));
    // The reported x and y are that point times 15 (4 becomes 60, 5 becomes 75), with button 1 and
    // shift 0, followed by Click.
    EXPECT_EQ(log.join(' '), QStringLiteral("MouseDown(1,0,60,75) MouseUp(1,0,60,75) Click"));
    log.clear();
    QTest::mouseDClick(t.text1(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 5));
    QTest::mouseRelease(t.text1(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 5));
    // A double-click followed by one more release logs DblClick and one MouseUp.
    EXPECT_EQ(log.join(' '), QStringLiteral("DblClick MouseUp(1,0,60,75)"));
}

TEST(XPText, DropsReachTheHostOnlyInManualMode)
{
    ShownText s;
    XPText &t = *s.text;
    QStringList files;
    int drops = 0;
    qint32 effect = -1;
    // The handler counts drops, keeps the effect and reads the file list only when the data offers
    // files.
    QObject::connect(&t, &XPText::OLEDragDrop, [&](DataObject *data, qint32 &e, qint16 &, qint16 &, float &, float &) {
        ++drops;
        effect = e;
        if (data->GetFormat(DataObject::vbCFFiles))
            files = data->Files();
    });
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a b.md5")), QUrl::fromLocalFile(QStringLiteral("/tmp/c"))});
    // Sends the enter event and the drop event directly to the target. It returns whether the
    // enter event was accepted, which decides if a drop would be taken.
    auto dropOn = [&](QWidget *target, QPoint at) {
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return enter.isAccepted();
    };
    // In the default drop mode the enter event is refused and the host hears nothing.
    EXPECT_FALSE(dropOn(t.text1(), QPoint(5, 5)));
    EXPECT_EQ(drops, 0);
    const QString before = t.Text();

    t.setOLEDropMode(XPText::txOLEDropManual);
    EXPECT_TRUE(dropOn(t.text1(), QPoint(5, 5)));
    EXPECT_EQ(drops, 1);
    // A copy offered by the drag reaches the host as effect 1, and both local paths come through
    // as plain file names.
    EXPECT_EQ(effect, 1) << "a copy";
    EXPECT_EQ(files, (QStringList{"/tmp/a b.md5", "/tmp/c"}));
    EXPECT_EQ(t.Text(), before) << "the box takes nothing by itself";
    // Point (0, 0) of the control lies on its border, outside text1. Drops there reach the host
    // too.
    EXPECT_TRUE(dropOn(&t, QPoint(0, 0))) << "the border";
    EXPECT_EQ(drops, 2);
    t.setMultiLine(true);
    // In multi-line mode the editor's viewport is the widget that receives drops.
    EXPECT_TRUE(dropOn(t.text2()->viewport(), QPoint(5, 5)));
    EXPECT_EQ(drops, 3);
}

TEST(XPText, ResizeEventDuringEveryResizeHandling)
{
    auto t = newText();
    QSignalSpy resized(t.get(), &XPText::Resize);
    t->setBorderColor(0x00908782);
    t->setMultiLine(true);
    // Changing the border colour and switching the mode each raise Resize, two in all.
    EXPECT_EQ(resized.count(), 2);
}

TEST(XPText, FocusGoesToTheBoxShown)
{
    ShownText s;
    XPText &t = *s.text;
    EXPECT_TRUE(t.text1()->hasFocus());
    t.setMultiLine(true);
    // After the mode switch the focus is given again, and it must land in the multi-line box.
    t.setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(t.text2()->hasFocus());
}

// The keyboard's place shows on an empty box too, where no selection can
// show it: the border takes the palette's highlight while either box has
// the focus, and its own colour again when the focus leaves.
TEST(XPText, AnEmptyBoxShowsTheFocusInItsBorder)
{
    for (const bool multiLine : {false, true}) {
        SCOPED_TRACE(multiLine ? "several lines" : "one line");
        ShownText s;
        XPText &t = *s.text;
        // Owned by the window, and used to take the focus away from the text box.
        auto *other = new QLineEdit(&s.window);
        other->move(10, 100);
        other->show();
        t.setBorderColor(0x00B99D7F);
        t.setMultiLine(multiLine);
        t.setText(QString());
        // The active highlight colour is taken from the control's own palette. The assert after it
        // makes sure the border colour differs, so the check can tell the two apart.
        const RgbColor highlight = fromQRgb(t.palette().color(QPalette::Active, QPalette::Highlight).rgb());
        ASSERT_NE(highlight, TranslateColor(0x00B99D7F));
        t.setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(s.box()->hasFocus());
        // With the focus in either box, all four edge midpoints show the highlight.
        for (const QPoint &p : {QPoint(0, 10), QPoint(199, 10), QPoint(100, 0), QPoint(100, 20)})
            EXPECT_EQ(at(render(t), p.x(), p.y()), highlight) << p.x() << "," << p.y();
        // Pixel (1, 10), just inside the border, keeps the back colour.
        EXPECT_EQ(at(render(t), 1, 10), TranslateColor(t.BackColor())) << "only the border changes";
        other->setFocus();
        QApplication::processEvents();
        ASSERT_FALSE(s.box()->hasFocus());
        EXPECT_EQ(at(render(t), 0, 10), TranslateColor(0x00B99D7F));
        t.setFocus();
        // The box is focused and then disabled. The disabled border colour wins over the
        // highlight.
        t.setEnabled(false);
        EXPECT_EQ(at(render(t), 0, 10), TranslateColor(0x00BAC7C9)) << "a disabled box shows no focus";
    }
}

TEST(XPText, PropertyBagRoundTripStoresOnlyWhatDiffers)
{
    auto fresh = newText();
    // The design text "Text1" is cleared first. With it cleared, only Font and ScrollBars are
    // written.
    fresh->setText(QString());
    PropertyBag defaults;
    fresh->writeProperties(defaults);
    EXPECT_EQ(defaults.keys(), (QStringList{"Font", "ScrollBars"})) << "both are always stored";

    auto t = newText();
    const QFont font(QStringLiteral("DejaVu Serif"), 10);
    t->setFont(font);
    t->setBorderColor(0x00B99D7F);
    t->setDisabledBorderColor(0x00112233);
    t->setDisabledBackColor(0x00445566);
    t->setText(QStringLiteral("Prüfsummen"));
    t->setMaxLength(250);
    t->setMultiLine(true);
    t->setBackColor(0x00F0F0F0);
    t->setLocked(true);
    t->setAlignment(2);
    t->setPasswordChar(QStringLiteral("*"));
    t->setEnabled(false);
    t->setLineColor(0x00AA0000);
    t->setLineStyle(3);
    t->setScrollBars(XPText::Vertical);
    t->setOLEDropMode(XPText::txOLEDropManual);
    PropertyBag bag;
    t->writeProperties(bag);
    // Every property changed from its default is stored, in this order.
    EXPECT_EQ(bag.keys(), (QStringList{"Font", "BorderColor", "DisabledBorderColor", "DisabledBackColor", "Text",
                                       "MaxLength", "MultiLine", "BackColor", "Locked", "Alignment", "PasswordChar",
                                       "Enabled", "LineColor", "LineStyle", "ScrollBars", "OLEDropMode"}));

    // A second box is read from that bag, and each value must reach both the property and the
    // inner widget that carries it.
    auto r = newText(nullptr, &bag);
    EXPECT_EQ(r->Font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(r->text2()->font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(r->BorderColor(), 0x00B99D7Fu);
    EXPECT_EQ(r->DisabledBorderColor(), 0x00112233u);
    EXPECT_EQ(r->DisabledBackColor(), 0x00445566u);
    EXPECT_EQ(r->Text(), QStringLiteral("Prüfsummen")) << "the multi-line box has the text too";
    EXPECT_EQ(r->MaxLength(), 250);
    EXPECT_TRUE(r->MultiLine());
    EXPECT_EQ(r->BackColor(), 0x00F0F0F0u);
    EXPECT_TRUE(r->Locked());
    EXPECT_TRUE(r->text2()->isReadOnly());
    EXPECT_EQ(r->Alignment(), 2);
    EXPECT_EQ(r->PasswordChar(), QStringLiteral("*"));
    // A PasswordChar puts the one-line editor into password echo mode.
    EXPECT_EQ(r->text1()->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(r->Enabled());
    EXPECT_EQ(r->LineColor(), 0x00AA0000u);
    EXPECT_EQ(r->LineStyle(), 3);
    EXPECT_EQ(r->ScrollBars(), XPText::Vertical);
    EXPECT_EQ(r->text2()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(r->OLEDropMode(), XPText::txOLEDropManual);
    // Manual drop mode makes text1 accept drops, as DropsReachTheHostOnlyInManualMode needs.
    EXPECT_TRUE(r->text1()->acceptDrops());
}

TEST(XPText, BagWithoutFontOrWithoutColoursLoadsReadably)
{
    // One bag has no Font key, and the other has a Font that is the number 0. Both fall back to
    // the host's font from hostAmbient and to the default colours.
    for (const PropertyBag &bag :
         {PropertyBag{{QStringLiteral("Text"), QStringLiteral("ohne Schrift")}},
          PropertyBag{{QStringLiteral("Font"), 0}, {QStringLiteral("Text"), QStringLiteral("ohne Schrift")}}}) {
        auto t = newText(nullptr, &bag);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->Font().family(), QStringLiteral("DejaVu Sans")) << "the host's font";
        EXPECT_EQ(t->Text(), QStringLiteral("ohne Schrift"));
        EXPECT_EQ(t->BackColor(), 0x00FFFFFFu);
        EXPECT_EQ(t->text1()->palette().color(QPalette::Base), QColor(Qt::white));
        EXPECT_EQ(t->text1()->palette().color(QPalette::Text), QColor(Qt::black));
    }
}

TEST(XPText, MembersAreReachedByDispatchId)
{
    auto t = newText();
    t->propertyLet(XPText::DISPID_Text, QStringLiteral("abc"));
    EXPECT_EQ(t->propertyGet(XPText::DISPID_Text).toString(), QStringLiteral("abc"));
    t->propertyLet(XPText::DISPID_MultiLine, true);
    t->propertyLet(XPText::DISPID_MaxLength, 30);
    EXPECT_EQ(t->propertyGet(XPText::DISPID_MaxLength).toInt(), 30);
    // The colour is passed as a quint32 variant.
    t->propertyLet(XPText::DISPID_BorderColor, QVariant::fromValue<quint32>(0x00908782));
    EXPECT_EQ(t->BorderColor(), 0x00908782u);
    // Events are looked up by index: 1 is Change and 11 is OLEDragDrop.
    EXPECT_EQ(t->classInfo().event(1)->name, std::string("Change"));
    EXPECT_EQ(t->classInfo().event(11)->name, std::string("OLEDragDrop"));
}

} // namespace

// ---- a text given as lines ----------------------------------------------------

namespace {

// A TextLines over a QStringList. The box reads the lines through count and line, and they are not
// copied into a document (see LinesReadBackAsTheTextTheyMakeAndTheNextTextReplacesThem).
class ListLines : public TextLines
{
public:
    explicit ListLines(QStringList lines)
        : m_lines(std::move(lines))
    {
    }
    qsizetype count() const override { return m_lines.size(); }
    QString line(qsizetype index) const override { return m_lines.at(index); }

private:
    QStringList m_lines;
};

std::shared_ptr<ListLines> linesOf(const QString &text)
{
    // Splits on CR LF, so a trailing break leaves an empty last line. For example,
    // "one\r\ntwo\r\n" gives {"one", "two", ""}, and joining with CR LF gives the text back.
    return std::make_shared<ListLines>(text.split(QStringLiteral("\r\n")));
}

QAbstractScrollArea *linesArea(const XPText &t)
{
    // Returns the child scroll area named "Lines", or null when the box has never shown lines, as
    // the editable box in TextAddedToAnEditableBoxStaysInItsDocument expects.
    return t.findChild<QAbstractScrollArea *>(QStringLiteral("Lines"));
}

// A locked multi-line box with a vertical scroll bar, as a result list has.
void makeResultBox(XPText &t)
{
    t.setMultiLine(true);
    t.setScrollBars(XPText::Vertical);
    t.setLocked(true);
    t.resize(220, 120);
}

std::unique_ptr<XPText> newResultBox(QWidget *parent = nullptr)
{
    auto t = newText(parent);
    makeResultBox(*t);
    return t;
}

} // namespace

TEST(XPText, LinesReadBackAsTheTextTheyMakeAndTheNextTextReplacesThem)
{
    auto t = newResultBox();
    t->setText(QStringLiteral("before\r\n"));
    QSignalSpy changes(t.get(), &XPText::Change);
    // Lines replace the earlier text and raise Change at least once. The lines area is shown and
    // the multi-line editor is hidden and left empty.
    t->setLines(linesOf(QStringLiteral("one\r\ntwo\r\n\r\nthree:\r\n")));
    EXPECT_GE(changes.size(), 1);
    ASSERT_TRUE(linesArea(*t));
    EXPECT_TRUE(linesArea(*t)->isVisibleTo(t.get()));
    EXPECT_FALSE(t->text2()->isVisibleTo(t.get()));
    EXPECT_TRUE(t->text2()->toPlainText().isEmpty()) << "the lines are not copied into a document";
    // Text joins the lines with CR LF, including the empty last line that the trailing break gave.
    EXPECT_EQ(t->Text(), QStringLiteral("one\r\ntwo\r\n\r\nthree:\r\n"));

    // Switched to one line, the box shows the same text.
    t->setMultiLine(false);
    EXPECT_EQ(t->Text(), QStringLiteral("one\r\ntwo\r\n\r\nthree:\r\n"));
    t->setMultiLine(true);

    changes.clear();
    // A text set by code replaces the lines. The editor is shown again and the lines area is
    // hidden.
    t->setText(QStringLiteral("after\r\n"));
    EXPECT_GE(changes.size(), 1);
    EXPECT_EQ(t->Text(), QStringLiteral("after\r\n"));
    EXPECT_TRUE(t->text2()->isVisibleTo(t.get()));
    EXPECT_FALSE(linesArea(*t)->isVisibleTo(t.get()));
}

TEST(XPText, LinesLookLikeTheSameTextInTheMultiLineBox)
{
    // Short and wrapped lines, an empty one, scrolled to the top and to the end.
    QString text;
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral("/data/folder %1/file.bin\r\n").arg(i);
    // The text has 30 short lines, a line too long for the width that must wrap, an empty line and
    // "end", so the lines view must match wrapping and blank rows.
    text += QStringLiteral("a long line that does not fit into the width of the box and wraps at a word\r\n\r\nend");
    auto asText = newResultBox();
    auto asLines = newResultBox();
    asText->setText(text);
    asLines->setLines(linesOf(text));
    // The same text given as lines must draw pixel for pixel like the editor.
    EXPECT_EQ(render(*asLines), render(*asText)) << "at the top";

    asText->setSelStart(0);
    asText->setSelLength(12);
    asLines->setSelStart(0);
    asLines->setSelLength(12);
    EXPECT_EQ(render(*asLines), render(*asText)) << "a selection";

    // The largest start scrolls both boxes to the end.
    asText->setSelStart(std::numeric_limits<qint32>::max());
    asLines->setSelStart(std::numeric_limits<qint32>::max());
    EXPECT_GT(linesArea(*asLines)->verticalScrollBar()->value(), 0);
    // The scroll bar counts lines, not the rows of a wrapped line: its
    // thumb may stand a little elsewhere; the text is the same.
    const int textWidth = asText->width() - asText->text2()->verticalScrollBar()->width() - 2;
    EXPECT_EQ(render(*asLines).copy(0, 0, textWidth, asText->height()),
              render(*asText).copy(0, 0, textWidth, asText->height()))
        << "at the end";
}

TEST(XPText, TextAddedToALockedBoxGrowsItsLinesAndReadsBackAsTheJoinedText)
{
    // Each case: what the box held before (a text, or lines), then the
    // pieces added. The box that takes the whole text each time is the
    // measure.
    struct Case
    {
        const char *name;
        QString before;
        bool beforeAsLines;
        QStringList pieces;
    };
    // The cases append whole lines, continue a line, break on LF alone, split CR and LF across two
    // pieces, append after lines and break on a lone CR. What is expected each time is the text
    // the measure box gives.
    const Case cases[] = {
        {"empty box, whole lines", QString(), false, {QStringLiteral("line 1\r\n"), QStringLiteral("line 2\r\n")}},
        {"a line continued", QStringLiteral("head\r\n"), false,
         {QStringLiteral("x"), QStringLiteral("y\r\n"), QStringLiteral("z\r\nlast")}},
        {"LF breaks", QStringLiteral("a"), false, {QStringLiteral("b\nc"), QStringLiteral("\n"), QStringLiteral("\n\nd")}},
        {"CR and LF in two pieces", QString(), false, {QStringLiteral("a\r"), QStringLiteral("\nb\r\n")}},
        {"after lines", QStringLiteral("one\r\ntwo"), true, {QStringLiteral("\r\nthree\r\n"), QStringLiteral("-more")}},
        {"a lone CR breaks the line", QStringLiteral("p"), false, {QStringLiteral("q\rr\r\n")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShownText shown;
        XPText *t = shown.text.get();
        makeResultBox(*t);
        // An editable multi-line box that gets the whole text each time. Its Text is the expected
        // result.
        auto measure = newText();
        measure->setMultiLine(true);
        if (c.beforeAsLines)
            t->setLines(linesOf(c.before));
        else
            t->setText(c.before);
        measure->setText(c.before);
        for (const QString &piece : c.pieces) {
            QSignalSpy changes(t, &XPText::Change);
            t->appendText(piece);
            measure->setText(measure->Text() + piece);
            // Each appendText raises Change exactly once, however many breaks the piece holds.
            EXPECT_EQ(changes.size(), 1);
            const QString text = t->Text();
            EXPECT_EQ(text, measure->Text());
            ASSERT_TRUE(linesArea(*t) && linesArea(*t)->isVisibleTo(t)) << "shown as lines";
            EXPECT_TRUE(t->text2()->toPlainText().isEmpty()) << "no document holds the log";
            // Scrolled to the end, the caret stands after the last character
            // and the last line is in sight; the places before the end are
            // found as in a box given the same lines at once.
            t->setSelStart(std::numeric_limits<qint32>::max());
            t->setSelLength(0);
            EXPECT_EQ(t->selectionStart(), text.size());
            EXPECT_EQ(t->selectionLength(), 0);
            EXPECT_EQ(linesArea(*t)->verticalScrollBar()->value(), linesArea(*t)->verticalScrollBar()->maximum());
            // A box given the same text as lines all at once, for comparing caret places.
            auto atOnce = newResultBox();
            atOnce->setLines(linesOf(text));
            // The loop checks the last three positions, the end itself and one past the end. Both
            // boxes must place or clamp the caret alike, including just around a CR LF.
            for (qsizetype k = std::max<qsizetype>(0, text.size() - 3); k <= text.size() + 1; ++k) {
                t->setSelStart(qint32(k));
                atOnce->setSelStart(qint32(k));
                EXPECT_EQ(t->selectionStart(), atOnce->selectionStart()) << k;
            }
        }
        // The one-line box shows the same text, and a text set later
        // replaces the lines.
        t->setMultiLine(false);
        EXPECT_EQ(t->Text(), measure->Text());
        t->setMultiLine(true);
        // After lines, setText hides the lines area, and a following append goes after that text.
        t->setText(QStringLiteral("new\r\n"));
        EXPECT_EQ(t->Text(), QStringLiteral("new\r\n"));
        EXPECT_FALSE(linesArea(*t)->isVisibleTo(t));
        t->appendText(QStringLiteral("more"));
        EXPECT_EQ(t->Text(), QStringLiteral("new\r\nmore"));
    }
}

TEST(XPText, TextAddedToAnEditableBoxStaysInItsDocument)
{
    auto t = newText();
    t->setMultiLine(true);
    t->setText(QStringLiteral("a\r\n"));
    // An editable box keeps appended text in its document and builds no lines area. The document
    // holds LF breaks while Text reports CR LF.
    t->appendText(QStringLiteral("b\r\n"));
    EXPECT_EQ(t->Text(), QStringLiteral("a\r\nb\r\n"));
    EXPECT_FALSE(linesArea(*t));
    EXPECT_EQ(t->text2()->toPlainText(), QStringLiteral("a\nb\n"));
}

TEST(XPText, MultiLineSelectionCountsALineBreakAsTwoCharacters)
{
    // A multi-line box counts a line break as two characters, whether it
    // holds one text or lines.
    for (const bool asLines : {true, false}) {
        SCOPED_TRACE(asLines ? "lines" : "text");
        auto t = newResultBox();
        const QString text = QStringLiteral("ab\r\ncd\r\nef");
        if (asLines)
            t->setLines(linesOf(text));
        else
            t->setText(text);
        // With each CR LF counted as two in "ab\r\ncd\r\nef" (10 in all), position 4 is the 'c'.
        // Start 4 with length 2 gives "cd".
        t->setSelStart(4);
        t->setSelLength(2);
        EXPECT_EQ(t->SelText(), QStringLiteral("cd"));
        EXPECT_EQ(t->selectionStart(), 4);
        EXPECT_EQ(t->selectionLength(), 2);
        t->setSelStart(0);
        t->setSelLength(10);
        EXPECT_EQ(t->SelText(), text);
        EXPECT_EQ(t->selectionLength(), 10);
        t->setSelStart(1);
        // From 1, a length of 100 is cut to the 9 characters left. A start of 50 is clamped to 10
        // with length 0.
        t->setSelLength(100);
        EXPECT_EQ(t->SelText(), QStringLiteral("b\r\ncd\r\nef")) << "cut at the end of the text";
        t->setSelStart(50);
        EXPECT_EQ(t->selectionStart(), 10);
        EXPECT_EQ(t->selectionLength(), 0);
    }
}

TEST(XPText, LinesAreSelectedWithMouseAndKeysAndCopiedWithLineBreaks)
{
    ShownText s;
    XPText &t = *s.text;
    makeResultBox(t);
    t.setLines(linesOf(QStringLiteral("first line\r\nsecond line\r\nthird")));
    QAbstractScrollArea *area = linesArea(t);
    ASSERT_TRUE(area);
    QWidget *view = area->viewport();
    QApplication::processEvents();
    QStringList log;
    QObject::connect(&t, &XPText::MouseDown, [&](qint16 &, qint16 &, float &, float &) { log << QStringLiteral("down"); });
    QObject::connect(&t, &XPText::Click, [&] { log << QStringLiteral("Click"); });
    QObject::connect(&t, &XPText::DblClick, [&] { log << QStringLiteral("DblClick"); });

    // Drag from the start of the first line into the second line's end.
    const int row = view->fontMetrics().lineSpacing();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(2, 4 + row / 2));
    // The move is sent by hand with the left button held and no button changing, so the view sees
    // a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(view->width() - 2, 4 + row * 3 / 2), view->mapToGlobal(QPointF(0, 0)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(view->width() - 2, 4 + row * 3 / 2));
    // The selection runs from the start of the first line to the end of the second and reads back
    // with CR LF.
    EXPECT_EQ(t.SelText(), QStringLiteral("first line\r\nsecond line"));
    // The lines area reports the press and click through the same MouseDown and Click events as
    // the editors.
    EXPECT_EQ(log.join(' '), QStringLiteral("down Click")) << "the host hears the mouse as from the other boxes";

    // A double click takes the word; Ctrl+C copies with LF as the box does.
    log.clear();
    // A double-click in the third row selects the word "third" and raises DblClick.
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4 + row * 5 / 2));
    EXPECT_EQ(t.SelText(), QStringLiteral("third"));
    EXPECT_TRUE(log.contains(QStringLiteral("DblClick")));
    QTest::keyClick(area, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(area, Qt::Key_C, Qt::ControlModifier);
    // Ctrl+A then Ctrl+C puts the whole text on the clipboard with LF breaks.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("first line\nsecond line\nthird"));
}

TEST(XPText, ManyLinesScrollByKeysAndToTheEnd)
{
    ShownText s;
    XPText &t = *s.text;
    makeResultBox(t);
    QStringList lines;
    for (int i = 0; i < 100000; ++i)
        lines << QStringLiteral("/files/f%1.bin").arg(i);
    // An empty last line, as a text ending in a line break would give.
    lines << QString();
    t.setLines(std::make_shared<ListLines>(lines));
    QAbstractScrollArea *area = linesArea(t);
    ASSERT_TRUE(area);
    QScrollBar *bar = area->verticalScrollBar();
    EXPECT_EQ(bar->value(), 0);
    area->setFocus();
    // The caret goes down the lines; the view follows once it would leave it.
    const int page = bar->pageStep();
    for (int i = 0; i < page; ++i)
        QTest::keyClick(area, Qt::Key_Down);
    EXPECT_EQ(bar->value(), 1);
    QTest::keyClick(area, Qt::Key_PageDown);
    // PageDown scrolls one more page, to 1 + page.
    EXPECT_EQ(bar->value(), 1 + page);
    QTest::keyClick(area, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), bar->maximum());
    // Ctrl+End puts the caret after the last character of the joined text.
    EXPECT_EQ(t.selectionStart(), qint32(t.Text().size()));
    QTest::keyClick(area, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), 0);
    t.setSelStart(std::numeric_limits<qint32>::max());
    EXPECT_EQ(bar->value(), bar->maximum());
    // The bar counts lines, so its maximum is the line count less the rows in sight, with the last
    // line at the bottom.
    EXPECT_GT(bar->maximum(), 99900) << "the last lines fill the box";
}

TEST(XPText, LinesShowTheCaretWhileFocusedAndTheKeysMoveAndSelect)
{
    ShownText s;
    XPText &t = *s.text;
    t.setMultiLine(true);
    t.setLocked(true);
    t.setLines(linesOf(QStringLiteral("abcd\r\nabcd\r\nabcd")));
    t.setFocus();
    QApplication::processEvents();
    QAbstractScrollArea *area = linesArea(t);
    ASSERT_TRUE(area && area->hasFocus());
    QTest::keyClick(area, Qt::Key_Down);
    QTest::keyClick(area, Qt::Key_End);
    // The caret moves Down to the start of the second line and then End to its end. With CR LF
    // counted as two, that end is 4 + 2 + 4 = 10.
    EXPECT_EQ(t.selectionStart(), 10) << "the caret moved to the end of the second line";
    EXPECT_EQ(t.selectionLength(), 0);

    // The caret is drawn there: the view differs from the same view unfocused.
    QImage focused(area->viewport()->size(), QImage::Format_RGB32);
    area->viewport()->render(&focused);
    // Moving the focus to the window removes the caret, so the two paintings differ only if the
    // caret was drawn.
    s.window.setFocus();
    QApplication::processEvents();
    QImage unfocused(area->viewport()->size(), QImage::Format_RGB32);
    area->viewport()->render(&unfocused);
    EXPECT_NE(focused, unfocused);

    area->setFocus();
    // Shift+Home selects from 10 back to 6, "abcd".
    QTest::keyClick(area, Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(t.SelText(), QStringLiteral("abcd"));
    QTest::keyClick(area, Qt::Key_Left);
    QTest::keyClick(area, Qt::Key_Left);
    QTest::keyClick(area, Qt::Key_Down, Qt::ShiftModifier);
    // Left crosses the line break from 6 to 4, and a second Left goes to 3. Shift+Down then
    // reaches column 3 of the second line, 9, so the selection from 3 to 9 is "d\r\nabc".
    EXPECT_EQ(t.SelText(), QStringLiteral("d\r\nabc"));
    QTest::keyClicks(area, QStringLiteral("xy"));
    // The box is locked, so typed keys change nothing.
    EXPECT_EQ(t.Text(), QStringLiteral("abcd\r\nabcd\r\nabcd")) << "nothing is typed into it";
}
