// LinesView: the read-only box of many lines that keeps no document.

#pragma once

#include "tessellink/xptext.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QTextOption>

#include <compare>
#include <memory>

class QTextLayout;

namespace tessellink {

// A read-only box of many lines that keeps no document: it asks its lines
// for the ones in sight each time it draws, so that it holds nothing per
// line. It looks and behaves like the read-only multi-line box: the same
// margins, wrapping and scroll bars, selection with the mouse (drag, double
// click for a word, triple click for a line, Shift+click), a caret that the
// keys move (with Shift they select), Ctrl+A, Ctrl+C and the Copy / Select
// All menu.
class LinesView : public QAbstractScrollArea
{
public:
    // A place in the text: a line and a character of it.
    struct Position
    {
        qsizetype line = 0;
        qsizetype column = 0;
        friend auto operator<=>(const Position &, const Position &) = default;
    };

    explicit LinesView(QWidget *parent = nullptr);
    ~LinesView() override;

    void setLines(std::shared_ptr<const TextLines> lines);
    // The lines grew at their end: the selection and the scrolling stay.
    void linesAdded();
    const std::shared_ptr<const TextLines> &lines() const { return m_lines; }
    qsizetype lineCount() const { return m_lines ? m_lines->count() : 0; }
    QString line(qsizetype index) const { return m_lines ? m_lines->line(index) : QString(); }

    // Lines longer than the box wrap at its width, or run on (a horizontal
    // scroll bar shows them).
    void setWrapping(bool wrap);
    void setTextAlignment(Qt::Alignment alignment);

    // The selection: from the anchor to the cursor; the view scrolls the
    // cursor into sight.
    void select(Position anchor, Position cursor);
    Position anchor() const { return m_anchor; }
    Position cursor() const { return m_cursor; }
    bool hasSelection() const { return m_anchor != m_cursor; }
    Position end() const;
    // The text from `from` to `to` (`from` first) with `lineBreak` between
    // lines; text({}, end(), ...) is the whole text.
    QString text(Position from, Position to, const QString &lineBreak) const;
    // The selected text with `lineBreak` between lines.
    QString selectedText(const QString &lineBreak) const;
    void selectAll();
    void copy() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    // Lays out one line at the box's width; returns its height.
    qreal layOut(qsizetype index, QTextLayout &layout) const;
    qreal lineWidth() const;
    Position positionAt(QPointF point) const;
    void ensureVisible(Position position);
    void updateScrollBars();
    void extendSelectionTo(QPointF point);
    Position wordStart(Position p) const;
    Position wordEnd(Position p) const;
    enum class Move {
        Left,
        Right,
        WordLeft,
        WordRight,
        Up,
        Down,
        RowStart,
        RowEnd,
        PageUp,
        PageDown,
        Start,
        End
    };
    // Where a key's move takes the caret from `from`.
    Position moved(Position from, Move move) const;
    void showCaret();

    std::shared_ptr<const TextLines> m_lines;
    bool m_wrap = true;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    Position m_anchor;
    Position m_cursor;
    // While the mouse selects: by character, by word or by line.
    enum class Unit {
        None,
        Character,
        Word,
        Line
    } m_selecting = Unit::None;
    Position m_unitAnchorStart;
    Position m_unitAnchorEnd;
    QPointF m_dragPoint;
    QBasicTimer m_autoScroll;
    QBasicTimer m_tripleClick;
    // The caret, shown while the view has the focus, blinks.
    QBasicTimer m_blink;
    bool m_caretShown = true;
    QPointF m_tripleClickPoint;
    qreal m_widest = 0; // widest line drawn so far, without wrapping
};

} // namespace tessellink
