// Grid: FindItem and type-ahead.

#include "tessellink/grid.h"

#include "platform/clock.h"

namespace tessellink {

namespace {

// One character of `pattern` at `p` against `c`: "?" any, "#" a digit,
// "[...]" a list or range ("[!...]" negated), anything else itself. Sets
// `next` to the position after the pattern character; false for a broken
// list (an unclosed "[").
bool matchOne(const QString &pattern, qsizetype p, QChar c, qsizetype *next, bool *ok)
{
    *ok = true;
    const QChar k = pattern.at(p);
    if (k == QLatin1Char('?')) {
        *next = p + 1;
        return true;
    }
    if (k == QLatin1Char('#')) {
        *next = p + 1;
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    }
    if (k != QLatin1Char('[')) {
        *next = p + 1;
        return k == c;
    }
    // The list ends at the first "]" after "[", so "]" cannot be listed. "[]" matches nothing and
    // "[!]" matches any character.
    const qsizetype close = pattern.indexOf(QLatin1Char(']'), p + 1);
    if (close < 0) {
        *ok = false;
        return false;
    }
    *next = close + 1;
    qsizetype i = p + 1;
    bool negate = false;
    if (i < close && pattern.at(i) == QLatin1Char('!')) {
        negate = true;
        ++i;
    }
    bool found = false;
    while (i < close) {
        const QChar from = pattern.at(i);
        // A range needs both ends inside the list. In "[a-]" the "-" is literal, so "a" and "-"
        // both match.
        if (i + 2 < close && pattern.at(i + 1) == QLatin1Char('-')) {
            if (c >= from && c <= pattern.at(i + 2))
                found = true;
            i += 3;
        } else {
            if (c == from)
                found = true;
            ++i;
        }
    }
    return found != negate;
}

// Whether `text` matches `pattern` as a whole ("*" any run of characters).
bool likeMatch(const QString &text, const QString &pattern)
{
    // Backtracking uses only the last "*": starP is the pattern position after it and starT where
    // its run ends. On a mismatch the run takes one more text character, so "abcbd" against "a*bd"
    // retries from b, then c, then b.
    qsizetype t = 0;
    qsizetype p = 0;
    qsizetype starP = -1;
    qsizetype starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern.at(p) == QLatin1Char('*')) {
            starP = ++p;
            starT = t;
            continue;
        }
        if (p < pattern.size()) {
            qsizetype next = p;
            bool ok = true;
            if (matchOne(pattern, p, text.at(t), &next, &ok)) {
                p = next;
                ++t;
                continue;
            }
            // A broken list fails the whole match without backtracking.
            if (!ok)
                return false;
        }
        if (starP < 0)
            return false;
        p = starP;
        t = ++starT;
    }
    // Trailing stars match an empty rest, so "ab" matches "ab*".
    while (p < pattern.size() && pattern.at(p) == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

} // namespace

qint32 Grid::FindItem(const QString &searchText, qint32 searchColumn, qint32 searchMode, bool matchCase)
{
    // -1 means the grid's search column. An empty search text or a negative column finds nothing.
    const int col = searchColumn == -1 ? m_searchColumn : searchColumn;
    if (searchText.isEmpty() || col < 0)
        return -1;
    // Case is ignored by upper-casing both texts. The added "*" turns Like into a prefix match
    // that may contain wildcards.
    const QString s = matchCase ? searchText : searchText.toUpper();
    const QString pattern = s + QLatin1Char('*');
    for (int p = 0; p < m_model.itemCount(); ++p) {
        const GridCell *cell = m_model.cellAt(p, col);
        if (!cell)
            continue;
        const QString t = matchCase ? cell->text : cell->text.toUpper();
        bool match = false;
        switch (searchMode) {
        case gdSMEqual:
            match = t == s;
            break;
        case gdSMGreaterEqual:
            match = t.compare(s, Qt::CaseSensitive) >= 0;
            break;
        case gdSMLike:
            match = likeMatch(t, pattern);
            break;
        case gdSMNavigate:
            // The first character must agree and the text must not sort below the search. "BR"
            // finds "BRAVO" but skips "CHARLIE", although that is greater.
            match = !t.isEmpty() && t.front() == s.front() && t.compare(s, Qt::CaseSensitive) >= 0;
            break;
        default:
            break;
        }
        if (match)
            return p;
    }
    return -1;
}


// The typed character `keyAscii`: type-ahead, then KeyPress to the host.
// Returns false when the character was swallowed (set to 0).
bool Grid::handleKeyPress(qint16 &keyAscii)
{
    if (!m_enabled)
        return true;
    // Escape and Enter are swallowed when the Enter key triggers editing. KeyPress is not raised
    // for them.
    if ((keyAscii == 27 || keyAscii == 13) && (m_editTrigger & qint32(gdEditTriggerEnum::gdEnterKey))) {
        keyAscii = 0;
        return false;
    }
    // Type-ahead only takes letters and digits up to 255, and never while a cell is being edited.
    if (!m_suppressTypeAhead && !m_editing && keyAscii >= 0 && keyAscii <= 255
        && QChar(char16_t(keyAscii)).isLetterOrNumber()) {
        const qint64 now = sw::platform::Clock::instance().now().toMSecsSinceEpoch();
        const QChar typed{char16_t(keyAscii)};
        // A gap of 1000 ms or more, or a clock that went back, starts a new text. "b" and then "r"
        // half a second later searches "br".
        if (now - m_typeAheadTick >= 1000 || now < m_typeAheadTick)
            m_typeAheadText = typed;
        else
            m_typeAheadText += typed;
        m_typeAheadTick = sw::platform::Clock::instance().now().toMSecsSinceEpoch();
        // A hit is scrolled to the top with setTopRow. A miss leaves the view as it is.
        const int found = FindItem(m_typeAheadText, m_searchColumn, gdSMNavigate, false);
        if (found != -1)
            setTopRow(found);
    }
    // The host may set keyAscii to 0 in KeyPress, and then the character counts as swallowed.
    emit KeyPress(keyAscii);
    return keyAscii != 0;
}

} // namespace tessellink
