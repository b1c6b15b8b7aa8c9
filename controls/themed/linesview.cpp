// LinesView: the read-only box of many lines that keeps no document.

#include "controls/themed/linesview.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <climits>

namespace tessellink {

namespace {

// The margin around the text, as a text document has it.
constexpr qreal kMargin = 4;

// With wrapping, lines break at word boundaries, and a word wider than the line breaks anywhere.
// Without wrapping, lines are laid out at the very large width that lineWidth returns, so they
// never break.
QTextOption textOption(bool wrap, Qt::Alignment alignment)
{
    QTextOption option(alignment);
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    return option;
}

} // namespace

// The vertical single step of 1 makes the vertical scroll value count whole lines, not pixels.
// paintEvent, positionAt, ensureVisible and updateScrollBars all read that value as the index of
// the top line.
LinesView::LinesView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(1);
}

LinesView::~LinesView() = default;

// Replaces the whole content. The selection collapses to the start and both scroll bars go back to
// 0. m_widest is reset, so the horizontal range regrows as the new lines get painted.
void LinesView::setLines(std::shared_ptr<const TextLines> lines)
{
    m_lines = std::move(lines);
    m_anchor = m_cursor = Position{};
    m_widest = 0;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
}

// For lines added to the shared text in place: the selection and scroll position stay, and only
// the ranges and the picture are refreshed.
void LinesView::linesAdded()
{
    updateScrollBars();
    viewport()->update();
}

// Skips the unchanged case, because updateScrollBars lays out lines from the end of the text.
void LinesView::setWrapping(bool wrap)
{
    if (m_wrap == wrap)
        return;
    m_wrap = wrap;
    updateScrollBars();
    viewport()->update();
}

// Only repaints. Every paint builds fresh layouts through layOut, which applies the new alignment
// there.
void LinesView::setTextAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    viewport()->update();
}

// The position after the last character of the last line. An empty view gives a default Position.
LinesView::Position LinesView::end() const
{
    const qsizetype count = lineCount();
    return count == 0 ? Position{} : Position{count - 1, line(count - 1).size()};
}

// With wrapping, the viewport width less both margins, but at least 1 so that a very narrow
// viewport still lays out. Without wrapping, INT_MAX / 2, so no line is ever broken.
qreal LinesView::lineWidth() const
{
    return m_wrap ? std::max<qreal>(1, viewport()->width() - 2 * kMargin) : qreal(INT_MAX / 2);
}

// Lays out one stored line into a reused layout and returns the summed pixel height of its rows.
// Rows sit at x = kMargin and y from 0, so callers draw the layout at the line's top.
qreal LinesView::layOut(qsizetype index, QTextLayout &layout) const
{
    layout.setText(line(index));
    layout.setFont(font());
    layout.setTextOption(textOption(m_wrap, m_alignment));
    layout.setCacheEnabled(true);
    qreal height = 0;
    const qreal width = lineWidth();
    layout.beginLayout();
    for (;;) {
        QTextLine row = layout.createLine();
        if (!row.isValid())
            break;
        // With leading included, row.height() is the full line spacing.
        row.setLeadingIncluded(true);
        row.setLineWidth(width);
        row.setPosition(QPointF(kMargin, height));
        height += row.height();
        // A negative leading shrinks the line: ceil rounds toward zero, so a leading of -1.5 takes
        // 1 pixel off.
        if (row.leading() < 0)
            height += std::ceil(row.leading());
    }
    layout.endLayout();
    return height;
}

void LinesView::updateScrollBars()
{
    // As far down as shows the last line at the bottom.
    const qsizetype count = lineCount();
    const qreal visible = viewport()->height() - kMargin - 1;
    qreal y = 0;
    qsizetype fit = 0;
    QTextLayout layout;
    // Counts how many lines from the end fit, summing heights truncated to whole pixels. Example:
    // 10 lines of 16 px in a 60 px viewport give visible 55. Three lines fit (48 px) and the
    // fourth reaches 64, so fit is 3, the maximum is 7 and the page step is 3.
    for (qsizetype i = count - 1; i >= 0; --i) {
        y += int(layOut(i, layout));
        if (y > visible)
            break;
        ++fit;
    }
    QScrollBar *v = verticalScrollBar();
    // Taking fit as at least 1 lets the last line be scrolled to even when it is taller than the
    // viewport. An empty view gives -1, which the clamp turns into a range of 0..0.
    const int maximum = int(std::clamp<qsizetype>(count - std::max<qsizetype>(fit, 1), 0, INT_MAX));
    v->setRange(0, maximum);
    v->setPageStep(int(std::max<qsizetype>(fit, 1)));

    QScrollBar *h = horizontalScrollBar();
    if (m_wrap) {
        h->setRange(0, 0);
    } else {
        // In pixels, from the widest line painted so far plus both margins. Because m_widest only
        // grows in paintEvent, this range can widen after a paint.
        h->setRange(0, std::max(0, int(std::ceil(m_widest + 2 * kMargin)) - viewport()->width()));
        h->setPageStep(viewport()->width());
        h->setSingleStep(20);
    }
}

// Lays out and draws lines from the top line index until y passes the viewport's bottom. The
// horizontal scroll value shifts every line left.
void LinesView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const qsizetype count = lineCount();
    const qsizetype top = verticalScrollBar()->value();
    const qreal x = -horizontalScrollBar()->value();
    // The top margin shows only above the first line.
    qreal y = top == 0 ? kMargin : 0;
    // Ordering anchor and cursor makes a backward drag paint the same as a forward one.
    const Position from = std::min(m_anchor, m_cursor);
    const Position to = std::max(m_anchor, m_cursor);
    // The highlight follows the focus, using the inactive colours when another widget has it.
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    QTextCharFormat selected;
    selected.setBackground(palette().brush(group, QPalette::Highlight));
    selected.setForeground(palette().brush(group, QPalette::HighlightedText));
    painter.setPen(palette().color(QPalette::Text));
    // The width before this paint, used to tell whether this paint found a wider line.
    const qreal widest = m_widest;
    QTextLayout layout;
    for (qsizetype i = top; i < count && y < viewport()->height(); ++i) {
        const qreal height = layOut(i, layout);
        QList<QTextLayout::FormatRange> ranges;
        if (from != to && from.line <= i && i <= to.line) {
            const qsizetype start = i == from.line ? from.column : 0;
            // A selection that goes on to the next line takes the line break.
            const qsizetype stop = i == to.line ? to.column : layout.text().size() + 1;
            if (stop > start)
                ranges.append(QTextLayout::FormatRange{int(start), int(stop - start), selected});
        }
        layout.draw(&painter, QPointF(x, y), ranges);
        // The caret shows only on the cursor's line, while the blink phase is on and the view has
        // focus. Its column is clamped to the line's length.
        if (i == m_cursor.line && m_caretShown && hasFocus())
            layout.drawCursor(&painter, QPointF(x, y), int(std::min(m_cursor.column, layout.text().size())));
        // Without wrapping, the widest line is learned only from lines actually painted, which is
        // why a paint can widen the horizontal range.
        if (!m_wrap)
            m_widest = std::max(m_widest, layout.maximumWidth());
        y += height;
    }
    // Recomputes the ranges only when a wider line appeared, because updateScrollBars lays lines
    // out again.
    if (m_widest > widest)
        updateScrollBars();
}

void LinesView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void LinesView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    // A new font changes row heights and widths, so the ranges change with it.
    if (event->type() == QEvent::FontChange) {
        updateScrollBars();
        viewport()->update();
    }
}

// The pixel deltas are not needed: paintEvent reads both scroll values itself, so a full repaint
// is enough.
void LinesView::scrollContentsBy(int, int)
{
    viewport()->update();
}

void LinesView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // Starts the blink again with the caret visible.
    showCaret();
}

void LinesView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // With the timer stopped, the caret stays hidden because paintEvent also requires focus.
    m_blink.stop();
    viewport()->update();
}

// Walks down from the top line with the same y origin as paintEvent. It picks the line under the
// point, or the last line that is shown when the point lies below. Within that line it takes the
// row under the point, or the last row, and converts x to a column. A point above the view lands
// on the top line's first row.
LinesView::Position LinesView::positionAt(QPointF point) const
{
    const qsizetype count = lineCount();
    if (count == 0)
        return {};
    const qsizetype top = verticalScrollBar()->value();
    const qreal x = point.x() + horizontalScrollBar()->value();
    qreal y = top == 0 ? kMargin : 0;
    QTextLayout layout;
    qsizetype i = top;
    for (; i < count; ++i) {
        const qreal height = layOut(i, layout);
        // A line cut off by the viewport's bottom catches every point below it.
        const bool last = i == count - 1 || y + height >= viewport()->height();
        if (point.y() < y + height || last) {
            const qreal within = point.y() - y;
            for (int r = 0; r < layout.lineCount(); ++r) {
                const QTextLine row = layout.lineAt(r);
                if (within < row.y() + row.height() || r == layout.lineCount() - 1)
                    return Position{i, row.xToCursor(x)};
            }
            return Position{i, 0};
        }
        y += height;
    }
    // Reached only when the top line index is at or past the line count.
    return end();
}

// A line above the top is scrolled to directly. Otherwise, heights are summed upward from the
// position until they pass the room, and the topmost line that still fits becomes the new top.
// This branch never scrolls up.
void LinesView::ensureVisible(Position position)
{
    QScrollBar *v = verticalScrollBar();
    if (position.line < v->value()) {
        v->setValue(int(position.line));
        return;
    }
    // The lines from the top down to the position must fit.
    const qreal room = viewport()->height() - (v->value() == 0 ? kMargin : 0);
    qreal y = 0;
    QTextLayout layout;
    qsizetype top = position.line;
    for (qsizetype i = position.line; i >= v->value(); --i) {
        y += layOut(i, layout);
        if (y > room)
            break;
        top = i;
    }
    if (top > v->value())
        v->setValue(int(std::min<qsizetype>(top, INT_MAX)));
}

// Sets both ends, scrolls the cursor into view and restarts the caret blink.
void LinesView::select(Position anchor, Position cursor)
{
    m_anchor = anchor;
    m_cursor = cursor;
    ensureVisible(cursor);
    showCaret();
}

void LinesView::showCaret()
{
    // Shown at once where it went, then blinking.
    m_caretShown = true;
    const int flash = QApplication::cursorFlashTime();
    // The timer toggles the caret every half of the flash time. A flash time of 0, or no focus,
    // leaves the caret steady.
    if (hasFocus() && flash > 0)
        m_blink.start(flash / 2, this);
    else
        m_blink.stop();
    viewport()->update();
}

QString LinesView::selectedText(const QString &lineBreak) const
{
    return text(std::min(m_anchor, m_cursor), std::max(m_anchor, m_cursor), lineBreak);
}

// Columns are clamped to each line's length, and lines are joined with lineBreak, with none after
// the last. For example, lines "hello" and "world" from {0,2} to {1,3} with "\n" give "llo\nwor".
QString LinesView::text(Position from, Position to, const QString &lineBreak) const
{
    if (from == to)
        return QString();
    QString text;
    for (qsizetype i = from.line; i <= to.line; ++i) {
        const QString row = line(i);
        const qsizetype start = i == from.line ? std::min(from.column, row.size()) : 0;
        const qsizetype stop = i == to.line ? std::min(to.column, row.size()) : row.size();
        text += QStringView(row).mid(start, stop - start);
        if (i < to.line)
            text += lineBreak;
    }
    return text;
}

// Unlike select, this neither scrolls nor restarts the caret blink.
void LinesView::selectAll()
{
    m_anchor = Position{};
    m_cursor = end();
    viewport()->update();
}

void LinesView::copy() const
{
    // An empty selection leaves the clipboard as it was.
    if (hasSelection())
        QApplication::clipboard()->setText(selectedText(QStringLiteral("\n")));
}

// ---- the mouse ------------------------------------------------------------------

LinesView::Position LinesView::wordStart(Position p) const
{
    const QString row = line(p.line);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, row);
    finder.setPosition(std::min(p.column, row.size()));
    // A column at a word start stays where it is; anything else moves to the previous boundary. In
    // "foo bar", column 5 goes to 4 and column 4 stays.
    if (!finder.isAtBoundary() || !(finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem))
        finder.toPreviousBoundary();
    // Clamped to 0 in case no previous boundary was found.
    return Position{p.line, std::max<qsizetype>(0, finder.position())};
}

LinesView::Position LinesView::wordEnd(Position p) const
{
    const QString row = line(p.line);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, row);
    finder.setPosition(std::min(p.column, row.size()));
    // In "foo bar", column 1 gives 3. With no later boundary, -1 comes back and the line's end is
    // used instead.
    const qsizetype next = finder.toNextBoundary();
    return Position{p.line, next < 0 ? row.size() : next};
}

// Character mode moves only the cursor. Word and line modes keep the whole unit first clicked
// selected: the anchor swaps to the far end of that unit, and the cursor snaps to whole units on
// the side being dragged to.
void LinesView::extendSelectionTo(QPointF point)
{
    const Position at = positionAt(point);
    switch (m_selecting) {
    case Unit::Character:
        m_cursor = at;
        break;
    case Unit::Word:
        if (at < m_unitAnchorStart) {
            m_anchor = m_unitAnchorEnd;
            m_cursor = wordStart(at);
        } else {
            m_anchor = m_unitAnchorStart;
            // The max keeps the clicked word whole while the mouse is still inside it.
            m_cursor = std::max(wordEnd(at), m_unitAnchorEnd);
        }
        break;
    case Unit::Line:
        if (at < m_unitAnchorStart) {
            m_anchor = m_unitAnchorEnd;
            m_cursor = Position{at.line, 0};
        } else {
            m_anchor = m_unitAnchorStart;
            // Dragging down takes the line break along: the cursor goes to the next line's start,
            // or to the end on the last line.
            m_cursor = at.line + 1 < lineCount() ? Position{at.line + 1, 0} : end();
        }
        break;
    // No drag in progress, so nothing changes and nothing repaints.
    case Unit::None:
        return;
    }
    viewport()->update();
}

void LinesView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPointF point = event->position();
    // A third click counts only within the double-click interval after the double click, and near
    // its point.
    if (m_tripleClick.isActive()
        && (point - m_tripleClickPoint).manhattanLength() < QApplication::startDragDistance()) {
        // A third click selects the line with its line break.
        m_tripleClick.stop();
        const Position at = positionAt(point);
        m_unitAnchorStart = Position{at.line, 0};
        m_unitAnchorEnd = at.line + 1 < lineCount() ? Position{at.line + 1, 0} : end();
        m_anchor = m_unitAnchorStart;
        m_cursor = m_unitAnchorEnd;
        m_selecting = Unit::Line;
        viewport()->update();
        return;
    }
    // A plain click moves both ends; with Shift the anchor stays and the selection extends.
    const Position at = positionAt(point);
    if (!(event->modifiers() & Qt::ShiftModifier))
        m_anchor = at;
    m_cursor = at;
    m_selecting = Unit::Character;
    showCaret();
}

// Selects the word under the pointer, then records the point and starts the timer that lets a
// following press become a triple click.
void LinesView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const Position at = positionAt(event->position());
    m_unitAnchorStart = wordStart(at);
    m_unitAnchorEnd = wordEnd(at);
    m_anchor = m_unitAnchorStart;
    m_cursor = m_unitAnchorEnd;
    m_selecting = Unit::Word;
    m_tripleClickPoint = event->position();
    m_tripleClick.start(QApplication::doubleClickInterval(), this);
    viewport()->update();
}

void LinesView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_selecting == Unit::None || !(event->buttons() & Qt::LeftButton))
        return;
    m_dragPoint = event->position();
    // Horizontal edges count only without wrapping, since a wrapping view has no horizontal range.
    const bool outside = m_dragPoint.y() < 0 || m_dragPoint.y() >= viewport()->height()
                         || (!m_wrap && (m_dragPoint.x() < 0 || m_dragPoint.x() >= viewport()->width()));
    // The auto-scroll timer keeps the text moving while the mouse stands still past an edge.
    if (outside && !m_autoScroll.isActive())
        m_autoScroll.start(50, this);
    else if (!outside)
        m_autoScroll.stop();
    extendSelectionTo(m_dragPoint);
}

void LinesView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_autoScroll.stop();
    m_selecting = Unit::None;
    // Where the clipboard has a selection mode, the finished selection is placed there too.
    if (hasSelection() && QApplication::clipboard()->supportsSelection())
        QApplication::clipboard()->setText(selectedText(QStringLiteral("\n")), QClipboard::Selection);
}

// Three timers share this handler. The triple-click timer is single-shot, since it is stopped on
// firing. The blink timer flips the caret. The auto-scroll timer steps the scroll bars.
void LinesView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_tripleClick.timerId()) {
        m_tripleClick.stop();
        return;
    }
    if (event->timerId() == m_blink.timerId()) {
        m_caretShown = !m_caretShown;
        viewport()->update();
        return;
    }
    if (event->timerId() != m_autoScroll.timerId())
        return QAbstractScrollArea::timerEvent(event);
    // Dragged past an edge: the text moves under the mouse a step at a time.
    QScrollBar *v = verticalScrollBar();
    if (m_dragPoint.y() < 0)
        v->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (m_dragPoint.y() >= viewport()->height())
        v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    if (!m_wrap) {
        QScrollBar *h = horizontalScrollBar();
        if (m_dragPoint.x() < 0)
            h->triggerAction(QAbstractSlider::SliderSingleStepSub);
        else if (m_dragPoint.x() >= viewport()->width())
            h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    }
    // Clamped into the viewport so that positionAt finds the edge line and column after the
    // scroll.
    const QPointF inside(std::clamp<qreal>(m_dragPoint.x(), 0, viewport()->width() - 1),
                         std::clamp<qreal>(m_dragPoint.y(), 0, viewport()->height() - 1));
    extendSelectionTo(inside);
}

// ---- keys and menu --------------------------------------------------------------

LinesView::Position LinesView::moved(Position from, Move move) const
{
    // An empty view has only the default position.
    const qsizetype count = lineCount();
    if (count == 0)
        return {};
    QTextLayout layout;
    layOut(from.line, layout);
    // Only the line of `from` is laid out, and its column is clamped to that line's length.
    const int column = int(std::min<qsizetype>(from.column, layout.text().size()));
    // The row of a wrapped line that holds the column.
    const QTextLine row = layout.lineForTextPosition(column);
    switch (move) {
    case Move::Left:
        if (column > 0)
            return Position{from.line, layout.previousCursorPosition(column)};
        // At column 0, Left crosses to the end of the previous line; on the first line the
        // position stays.
        return from.line > 0 ? Position{from.line - 1, line(from.line - 1).size()} : from;
    case Move::Right:
        if (column < layout.text().size())
            return Position{from.line, layout.nextCursorPosition(column)};
        return from.line + 1 < count ? Position{from.line + 1, 0} : from;
    case Move::WordLeft:
        if (column > 0)
            return Position{from.line, layout.previousCursorPosition(column, QTextLayout::SkipWords)};
        return from.line > 0 ? Position{from.line - 1, line(from.line - 1).size()} : from;
    case Move::WordRight:
        if (column < layout.text().size())
            return Position{from.line, layout.nextCursorPosition(column, QTextLayout::SkipWords)};
        return from.line + 1 < count ? Position{from.line + 1, 0} : from;
    case Move::RowStart:
        return Position{from.line, row.isValid() ? row.textStart() : 0};
    case Move::RowEnd: {
        if (!row.isValid())
            return Position{from.line, layout.text().size()};
        // The end of a wrapped row stands before the space it broke at.
        qsizetype end = row.textStart() + row.textLength();
        // Example: "hello world" wrapped after "hello ". The row has start 0 and length 6, and
        // character 5 is a space, so the end is 5. A row that ends the line keeps its full end.
        if (row.lineNumber() + 1 < layout.lineCount() && end > row.textStart()
            && layout.text().at(end - 1).isSpace())
            --end;
        return Position{from.line, end};
    }
    case Move::Up:
    case Move::Down: {
        // To the row above or below, as near the same place as it has.
        const qreal x = row.isValid() ? row.cursorToX(column) : 0;
        const bool up = move == Move::Up;
        const int rowNumber = row.isValid() ? row.lineNumber() : 0;
        if (up ? rowNumber > 0 : rowNumber + 1 < layout.lineCount())
            return Position{from.line, layout.lineAt(rowNumber + (up ? -1 : 1)).xToCursor(x)};
        const qsizetype next = from.line + (up ? -1 : 1);
        // Past the first or last line, the caret goes to the start or end of the text.
        if (next < 0 || next >= count)
            return up ? Position{0, 0} : end();
        QTextLayout other;
        layOut(next, other);
        // The row entered is the neighbouring line's last row going up, or its first row going
        // down.
        return Position{next, other.lineAt(up ? other.lineCount() - 1 : 0).xToCursor(x)};
    }
    case Move::PageUp:
    case Move::PageDown: {
        // Repeats Up or Down pageStep times, which is the count of lines that fit, and stops early
        // when a step no longer moves.
        const qsizetype page = std::max(1, verticalScrollBar()->pageStep());
        Position to = from;
        for (qsizetype i = 0; i < page; ++i) {
            const Position step = moved(to, move == Move::PageUp ? Move::Up : Move::Down);
            if (step == to)
                break;
            to = step;
        }
        return to;
    }
    case Move::Start:
        return {};
    case Move::End:
        return end();
    }
    return from;
}

void LinesView::keyPressEvent(QKeyEvent *event)
{
    // Copy and Select All are checked before the movement keys.
    if (event == QKeySequence::Copy) {
        copy();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        selectAll();
        return;
    }
    // Nothing to type into: the keys move the caret, with Shift the end of
    // the selection, as in the locked box of one text.
    static const struct
    {
        QKeySequence::StandardKey move;
        QKeySequence::StandardKey select;
        Move where;
    } moves[] = {
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, Move::Left},
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, Move::Right},
        {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, Move::WordLeft},
        {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, Move::WordRight},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, Move::Up},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, Move::Down},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, Move::RowStart},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, Move::RowEnd},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, Move::PageUp},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, Move::PageDown},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, Move::Start},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, Move::End},
    };
    // The first entry whose select or move sequence matches wins. A select key keeps the anchor; a
    // move key brings the anchor along, collapsing the selection.
    for (const auto &m : moves) {
        const bool select = event->matches(m.select);
        if (!select && !event->matches(m.move))
            continue;
        // A page key turns the page, and the caret goes along with it.
        if (m.where == Move::PageUp || m.where == Move::PageDown)
            verticalScrollBar()->triggerAction(m.where == Move::PageUp ? QAbstractSlider::SliderPageStepSub
                                                                       : QAbstractSlider::SliderPageStepAdd);
        const Position to = moved(m_cursor, m.where);
        this->select(select ? m_anchor : to, to);
        return;
    }
    // The keypad flag is ignored, so the Space key counts the same however it was sent.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // Space pages down and Shift+Space pages up, without moving the caret.
    if (event->key() == Qt::Key_Space && (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) {
        verticalScrollBar()->triggerAction(mods == Qt::ShiftModifier ? QAbstractSlider::SliderPageStepSub
                                                                     : QAbstractSlider::SliderPageStepAdd);
        return;
    }
    // Other keys are ignored, so they pass on to the parent.
    event->ignore();
}

void LinesView::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu of a read-only text box, in the toolkit's words.
    QMenu menu(this);
    // Qt's own text-control translation context, so the entries read as they do in Qt's text
    // widgets.
    QAction *copyAction =
        menu.addAction(QCoreApplication::translate("QWidgetTextControl", "&Copy"), this, [this] { copy(); });
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(hasSelection());
    menu.addSeparator();
    QAction *all =
        menu.addAction(QCoreApplication::translate("QWidgetTextControl", "Select All"), this, [this] { selectAll(); });
    all->setShortcut(QKeySequence::SelectAll);
    // Enabled when there is more than one line or the only line has text.
    all->setEnabled(lineCount() > 1 || !line(0).isEmpty());
    // exec blocks until the menu closes, so the menu can live on the stack.
    menu.exec(event->globalPos());
}

} // namespace tessellink
