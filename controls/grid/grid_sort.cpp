// The sort engine. The order it gives is exactly that of a plain quicksort
// whose pivot is the middle row (rounded half to even), moved to the front
// of the range; rows that go before the pivot are swapped forward one by
// one, rows with equal keys stay behind it. That order is relied on, so the
// engine replays those swaps; it only avoids the plain algorithm's costs:
//
// - keys are computed once per sort (texts become ranks), not per
//   comparison;
// - the recursion is an explicit loop, into the smaller part first;
// - a pass in which no row goes before the pivot (all keys equal, or the
//   pivot holds the range's greatest key) or every row does is recognised
//   from the range's extreme keys, kept in a segment tree, and replayed as
//   its one or two swaps instead of a full pass.

#include "tessellink/error.h"
#include "tessellink/gridmodel.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace tessellink {

namespace {

// The middle of lo..hi, a half going to the even neighbour.
int middle(int lo, int hi)
{
    const qint64 sum = qint64(lo) + qint64(hi);
    const qint64 half = sum / 2;
    if (sum % 2 == 0)
        return int(half);
    return int(half % 2 == 0 ? half : half + 1);
}

// What a pass over l..h leaves to sort: l..leftEnd and rightBegin..h (either
// may be empty).
struct Parts
{
    int leftEnd;
    int rightBegin;
};

// The quicksort loop shared by every sort: `pass(l, h)` works through l..h
// and returns the parts left. The recursion is an explicit loop, into the
// smaller part first while the larger one waits.
template<typename Pass>
void sortRange(int lo, int hi, Pass &&pass)
{
    std::vector<std::pair<int, int>> pending;
    pending.emplace_back(lo, hi);
    while (!pending.empty()) {
        auto [l, h] = pending.back();
        pending.pop_back();
        while (h > l) {
            const Parts parts = pass(l, h);
            if (parts.leftEnd < l) {
                l = parts.rightBegin;
            } else if (parts.rightBegin > h) {
                h = parts.leftEnd;
            } else if (parts.leftEnd - l < h - parts.rightBegin) {
                pending.emplace_back(parts.rightBegin, h);
                h = parts.leftEnd;
            } else {
                pending.emplace_back(l, parts.leftEnd);
                l = parts.rightBegin;
            }
        }
    }
}

// Greatest and smallest key of a stretch of positions, with point updates
// and a range rebuild.
class ExtremeTree
{
public:
    ExtremeTree(const double *keys, size_t n)
        : m_n(n)
        , m_max(2 * n)
        , m_min(2 * n)
    {
        for (size_t i = 0; i < m_n; ++i)
            m_max[m_n + i] = m_min[m_n + i] = keys[i];
        for (size_t i = m_n - 1; i >= 1; --i)
            pull(i);
    }

    void set(size_t i, double key)
    {
        i += m_n;
        m_max[i] = m_min[i] = key;
        for (i /= 2; i >= 1; i /= 2)
            pull(i);
    }

    // Takes the keys of positions a..b again, after a pass moved them.
    void rebuild(size_t a, size_t b, const double *keys)
    {
        for (size_t i = a; i <= b; ++i)
            m_max[m_n + i] = m_min[m_n + i] = keys[i];
        size_t lo = (a + m_n) / 2;
        size_t hi = (b + m_n) / 2;
        while (hi >= 1) {
            for (size_t i = std::max<size_t>(lo, 1); i <= hi; ++i)
                pull(i);
            if (hi == 1)
                break;
            lo /= 2;
            hi /= 2;
        }
    }

    // Extremes of positions a..b (a <= b).
    void query(size_t a, size_t b, double *greatest, double *smallest) const
    {
        double mx = -std::numeric_limits<double>::infinity();
        double mn = std::numeric_limits<double>::infinity();
        for (a += m_n, b += m_n + 1; a < b; a /= 2, b /= 2) {
            if (a & 1) {
                mx = std::max(mx, m_max[a]);
                mn = std::min(mn, m_min[a]);
                ++a;
            }
            if (b & 1) {
                --b;
                mx = std::max(mx, m_max[b]);
                mn = std::min(mn, m_min[b]);
            }
        }
        *greatest = mx;
        *smallest = mn;
    }

private:
    void pull(size_t i)
    {
        m_max[i] = std::max(m_max[2 * i], m_max[2 * i + 1]);
        m_min[i] = std::min(m_min[2 * i], m_min[2 * i + 1]);
    }

    size_t m_n;
    std::vector<double> m_max;
    std::vector<double> m_min;
};


// The rank of each text among the distinct texts, in code-unit order.
void textRanks(const std::vector<const GridCell *> &cells, std::vector<double> &keys)
{
    const size_t n = cells.size();
    // Few distinct texts (status and yes / no columns): ranked directly.
    constexpr size_t kFew = 16;
    std::vector<QStringView> few;
    std::vector<quint32> fewOf(n);
    size_t scanned = 0;
    for (; scanned < n; ++scanned) {
        const QStringView text(cells[scanned]->text);
        size_t d = 0;
        while (d < few.size() && few[d] != text)
            ++d;
        if (d == few.size()) {
            if (few.size() == kFew)
                break;
            few.push_back(text);
        }
        fewOf[scanned] = quint32(d);
    }
    if (scanned == n) {
        std::vector<quint32> byText(few.size());
        for (size_t d = 0; d < few.size(); ++d)
            byText[d] = quint32(d);
        std::sort(byText.begin(), byText.end(),
                  [&](quint32 a, quint32 b) { return few[a].compare(few[b], Qt::CaseSensitive) < 0; });
        std::vector<double> rankOf(few.size());
        for (size_t r = 0; r < byText.size(); ++r)
            rankOf[byText[r]] = double(r);
        for (size_t k = 0; k < n; ++k)
            keys[k] = rankOf[fewOf[k]];
        return;
    }

    // Sorted by the first four code units, packed into one number; runs
    // that share them are then sorted by their whole texts.
    struct Entry
    {
        quint64 prefix;
        quint32 index;
    };
    std::vector<Entry> entries(n);
    for (size_t e = 0; e < n; ++e) {
        const QStringView text(cells[e]->text);
        quint64 prefix = 0;
        for (qsizetype k = 0; k < 4; ++k)
            prefix = (prefix << 16) | (k < text.size() ? text[k].unicode() : 0);
        entries[e] = {prefix, quint32(e)};
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.prefix < b.prefix; });
    auto textOf = [&](const Entry &entry) { return QStringView(cells[entry.index]->text); };
    double rank = -1;
    for (size_t start = 0; start < n;) {
        size_t end = start + 1;
        while (end < n && entries[end].prefix == entries[start].prefix)
            ++end;
        if (end - start > 1) {
            std::sort(entries.begin() + qsizetype(start), entries.begin() + qsizetype(end),
                      [&](const Entry &a, const Entry &b) { return textOf(a).compare(textOf(b)) < 0; });
        }
        for (size_t r = start; r < end; ++r) {
            if (r == start || textOf(entries[r]) != textOf(entries[r - 1]))
                rank += 1;
            keys[entries[r].index] = rank;
        }
        start = end;
    }
}

} // namespace

namespace {

// The pass over l..h with the pivot already at l: rows with a greater key
// are swapped forward one by one, then the pivot moves behind them.
// Returns the pivot's final position.
int partitionAfterPivot(qint32 *order, double *keys, int l, int h)
{
    const double pivot = keys[l];
    int last = l;
    for (int i = l + 1; i <= h; ++i) {
        if (keys[i] > pivot) {
            ++last;
            if (last != i) {
                std::swap(order[last], order[i]);
                std::swap(keys[last], keys[i]);
            }
        }
    }
    std::swap(order[l], order[last]);
    std::swap(keys[l], keys[last]);
    return last;
}

// One whole pass: the middle row of l..h becomes the pivot.
int partition(qint32 *order, double *keys, int base, int l, int h)
{
    const int mid = middle(l + base, h + base) - base;
    std::swap(order[l], order[mid]);
    std::swap(keys[l], keys[mid]);
    return partitionAfterPivot(order, keys, l, h);
}

// The rest of a range after a pass that left every row on one side of the
// pivot: such passes tend to follow each other (equal keys, few distinct
// keys), so here each one is recognised from the range's extremes and
// replayed with its swaps alone.
void sortRunOfEqualKeys(qint32 *order, double *keys, int base, int first, int end)
{
    ExtremeTree tree(keys + first, size_t(end - first) + 1);
    auto swapAt = [&](int a, int b) {
        if (a == b)
            return;
        std::swap(order[a], order[b]);
        if (keys[a] != keys[b]) {
            std::swap(keys[a], keys[b]);
            tree.set(size_t(a - first), keys[a]);
            tree.set(size_t(b - first), keys[b]);
        }
    };
    sortRange(first, end, [&](int l, int h) {
        swapAt(l, middle(l + base, h + base) - base);
        const double pivot = keys[l];
        double greatest;
        double smallest;
        tree.query(size_t(l - first) + 1, size_t(h - first), &greatest, &smallest);
        if (!(greatest > pivot)) {
            // Nothing goes before the pivot: it stays first.
            return Parts{l - 1, l + 1};
        }
        if (smallest > pivot) {
            // Everything goes before it: the pivot ends last.
            swapAt(l, h);
            return Parts{h - 1, h + 1};
        }
        const int last = partitionAfterPivot(order, keys, l, h);
        tree.rebuild(size_t(l - first), size_t(h - first), keys + first);
        return Parts{last - 1, last + 1};
    });
}

} // namespace

// keys[i] belongs to position lo + i, already turned so that a row goes
// before the pivot when its key is greater than the pivot's.
void GridModel::sortByKeys(int lo, int hi, std::vector<double> &keys)
{
    if (hi <= lo)
        return;
    qint32 *order = m_displayOrder.data() + lo;
    double *key = keys.data();
    constexpr int kShortRange = 32;
    sortRange(0, hi - lo, [&](int l, int h) {
        const int last = partition(order, key, lo, l, h);
        if ((last == l || last == h) && h - l > kShortRange) {
            if (last == l)
                sortRunOfEqualKeys(order, key, lo, l + 1, h);
            else
                sortRunOfEqualKeys(order, key, lo, l, h - 1);
            return Parts{l - 1, h + 1};
        }
        return Parts{last - 1, last + 1};
    });
}

void GridModel::sortByCustom(int lo, int hi, int col, int direction, const CustomCompare &custom)
{
    const bool ascending = direction == 0;
    sortRange(lo, hi, [&](int l, int h) {
        std::swap(m_displayOrder[size_t(l)], m_displayOrder[size_t(middle(l, h))]);
        int last = l;
        for (int i = l + 1; i <= h; ++i) {
            GridRow &row = m_rows[size_t(m_displayOrder[size_t(i)])];
            GridRow &pivotRow = m_rows[size_t(m_displayOrder[size_t(l)])];
            if (size_t(col) >= row.cells.size() || size_t(col) >= pivotRow.cells.size())
                throw Error(ErrSubscript);
            qint32 column = col;
            if (custom && custom(ascending, column, row.cells[size_t(col)].text, pivotRow.cells[size_t(col)].text)) {
                ++last;
                std::swap(m_displayOrder[size_t(last)], m_displayOrder[size_t(i)]);
            }
        }
        std::swap(m_displayOrder[size_t(l)], m_displayOrder[size_t(last)]);
        return Parts{last - 1, last + 1};
    });
}

void GridModel::sortDispatch(int lo, int hi, int col, int direction, const CustomCompare &custom)
{
    const GridColumn &column = this->column(col);
    if (hi <= lo)
        return;
    if (lo < 0 || hi > m_lastRow)
        throw Error(ErrSubscript);
    const qint16 dataType = column.dataType;
    if (dataType == DataTypeCustom) {
        for (int p = lo; p <= hi; ++p) {
            if (size_t(col) >= m_rows[size_t(m_displayOrder[size_t(p)])].cells.size())
                throw Error(ErrSubscript);
        }
        sortByCustom(lo, hi, col, direction, custom);
        return;
    }

    int keyCol = col;
    const bool textKey = dataType != DataTypeNumeric && dataType != DataTypeDate && dataType != DataTypeBoolean;
    if (textKey && column.sortField != -1) {
        keyCol = column.sortField;
        this->column(keyCol);
    }

    const size_t n = size_t(hi - lo) + 1;
    std::vector<const GridCell *> cells(n);
    for (size_t i = 0; i < n; ++i) {
        const GridRow &row = m_rows[size_t(m_displayOrder[size_t(lo) + i])];
        if (size_t(keyCol) >= row.cells.size())
            throw Error(ErrSubscript);
        cells[i] = &row.cells[size_t(keyCol)];
    }

    std::vector<double> keys(n);
    if (textKey) {
        textRanks(cells, keys);
    } else if (dataType == DataTypeNumeric) {
        for (size_t i = 0; i < n; ++i)
            keys[i] = leadingNumber(cells[i]->text);
    } else if (dataType == DataTypeDate) {
        for (size_t i = 0; i < n; ++i) {
            if (!parseDateKey(cells[i]->text, &keys[i]))
                throw Error(ErrTypeMismatch, QStringLiteral("not a date: %1").arg(cells[i]->text));
        }
    } else {
        for (size_t i = 0; i < n; ++i)
            keys[i] = (cells[i]->flags & CellFlagChecked) ? -1.0 : 0.0;
    }
    if (direction != 0) {
        for (double &key : keys)
            key = -key;
    }
    sortByKeys(lo, hi, keys);
}

void GridModel::subSortRuns(const CustomCompare &custom)
{
    if (m_subSortColumn < 0)
        return;
    const int primary = m_sortColumn;
    column(primary);
    const int direction = qint16(column(m_subSortColumn).sortOrder);
    auto textAt = [&](int pos) -> const QString & {
        const GridRow &row = m_rows[size_t(m_displayOrder[size_t(pos)])];
        if (size_t(primary) >= row.cells.size())
            throw Error(ErrSubscript);
        return row.cells[size_t(primary)].text;
    };
    int start = 0;
    while (start <= m_lastRow) {
        int end = start;
        while (end < m_lastRow && textAt(end + 1) == textAt(start))
            ++end;
        if (end > start)
            sortDispatch(start, end, m_subSortColumn, direction, custom);
        start = end + 1;
    }
}

namespace {

// The text without blanks, tabs and line feeds, up to its first character
// outside ASCII.
QByteArray leadingChars(const QString &text)
{
    QByteArray chars;
    chars.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n'))
            continue;
        if (c.unicode() > 127)
            break;
        chars.append(char(c.unicode()));
    }
    return chars;
}

// "&H" hexadecimal or "&O" octal digits up to the first that is not one;
// 0 for any other "&" prefix.
double radixValue(const QByteArray &chars)
{
    const char kind = char(QChar::toUpper(uint(uchar(chars[1]))));
    const int base = kind == 'H' ? 16 : (kind == 'O' ? 8 : 0);
    if (base == 0)
        return 0;
    double value = 0;
    for (qsizetype i = 2; i < chars.size(); ++i) {
        const char c = chars[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0 || digit >= base)
            break;
        value = value * base + digit;
    }
    return value;
}

// The decimal number the characters start with, as from_chars reads it:
// sign, digits with one point, then an exponent ("E" or "D") when digits
// follow it; empty when no digit comes before the exponent.
QByteArray decimalLiteral(const QByteArray &chars)
{
    qsizetype i = 0;
    QByteArray number;
    if (i < chars.size() && (chars[i] == '+' || chars[i] == '-'))
        number.append(chars[i++]);
    bool digits = false;
    bool point = false;
    while (i < chars.size()) {
        const char c = chars[i];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
        number.append(c);
        ++i;
    }
    if (!digits)
        return {};
    if (i < chars.size() && (chars[i] == 'E' || chars[i] == 'e' || chars[i] == 'D' || chars[i] == 'd')) {
        qsizetype j = i + 1;
        QByteArray exponent("e");
        if (j < chars.size() && (chars[j] == '+' || chars[j] == '-'))
            exponent.append(chars[j++]);
        bool expDigits = false;
        while (j < chars.size() && chars[j] >= '0' && chars[j] <= '9') {
            exponent.append(chars[j++]);
            expDigits = true;
        }
        if (expDigits)
            number.append(exponent);
    }
    if (number.startsWith('+'))
        number.remove(0, 1);
    return number;
}

double decimalValue(const QByteArray &number)
{
    double value = 0;
    const auto result = std::from_chars(number.constData(), number.constData() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large: the sign's infinity; too small: zero.
        const bool huge = number.contains("e+") || (!number.contains("e-") && number.contains('e'));
        const bool negative = number.startsWith('-');
        if (huge)
            return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return 0;
    }
    return value;
}

} // namespace

double leadingNumber(const QString &text)
{
    const QByteArray chars = leadingChars(text);
    if (chars.size() >= 2 && chars[0] == '&')
        return radixValue(chars);
    const QByteArray number = decimalLiteral(chars);
    return number.isEmpty() ? 0 : decimalValue(number);
}

namespace {

// Order of day, month and year in the default locale's short date.
QString dateOrder()
{
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    QString order;
    for (const QChar c : format) {
        const QChar k = c == QLatin1Char('d')   ? QLatin1Char('d')
                        : c == QLatin1Char('M') ? QLatin1Char('M')
                        : c == QLatin1Char('y') ? QLatin1Char('y')
                                                : QChar();
        if (!k.isNull() && !order.contains(k))
            order.append(k);
    }
    return order.size() == 3 ? order : QStringLiteral("dMy");
}

bool parseTime(const QString &text, double *fraction)
{
    static const QRegularExpression timeRe(QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*([AaPp][Mm])?$"));
    const QRegularExpressionMatch m = timeRe.match(text);
    if (!m.hasMatch())
        return false;
    int hour = m.captured(1).toInt();
    const int minute = m.captured(2).toInt();
    const int second = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    const QString half = m.captured(4).toUpper();
    if (!half.isEmpty()) {
        if (hour < 1 || hour > 12)
            return false;
        hour = (hour % 12) + (half == QLatin1String("PM") ? 12 : 0);
    }
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    *fraction = (hour * 3600 + minute * 60 + second) / 86400.0;
    return true;
}

} // namespace

bool parseDateKey(const QString &text, double *value)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    double fraction = 0;
    if (parseTime(trimmed, &fraction)) {
        // A time alone is a time on day zero.
        *value = fraction;
        return true;
    }
    static const QRegularExpression dateRe(
        QStringLiteral("^(\\d{1,4})\\s*[./-]\\s*(\\d{1,2})\\s*[./-]\\s*(\\d{1,4})\\.?(?:[\\sT]+(.+))?$"));
    const QRegularExpressionMatch m = dateRe.match(trimmed);
    if (!m.hasMatch())
        return false;
    const QString a = m.captured(1);
    const QString b = m.captured(2);
    const QString c = m.captured(3);
    int day;
    int month;
    QString yearText;
    if (a.size() > 2) {
        yearText = a;
        month = b.toInt();
        day = c.toInt();
    } else {
        const QString order = dateOrder();
        const QString parts[3] = {a, b, c};
        day = parts[order.indexOf(QLatin1Char('d'))].toInt();
        month = parts[order.indexOf(QLatin1Char('M'))].toInt();
        yearText = parts[order.indexOf(QLatin1Char('y'))];
    }
    int year = yearText.toInt();
    if (yearText.size() <= 2)
        year += 2000;
    const QDate date(year, month, day);
    if (!date.isValid())
        return false;
    if (!m.captured(4).isEmpty() && !parseTime(m.captured(4).trimmed(), &fraction))
        return false;
    *value = double(date.toJulianDay()) + fraction;
    return true;
}

} // namespace tessellink
