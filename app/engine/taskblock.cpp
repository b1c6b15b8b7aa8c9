#include "app/engine/taskblock.h"

#include "app/engine/task.h"

namespace taskblock {

namespace {

const QString kSeparator = QStringLiteral(", ");

enum class Escape {
    Lines, // "<%", CR, LF, TAB
    Splits, // and every comma followed by a blank
    All, // and every comma and parenthesis
};

QString escapeValue(const QString &value, Escape level)
{
    QString out;
    out.reserve(value.size() + 8);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        const QChar next = i + 1 < value.size() ? value.at(i + 1) : QChar();
        if (c == QLatin1Char('<') && next == QLatin1Char('%')) {
            out += QStringLiteral("<%<%>");
            ++i;
        } else if (c == QLatin1Char('\r')) {
            out += QStringLiteral("<%r%>");
        } else if (c == QLatin1Char('\n')) {
            out += QStringLiteral("<%n%>");
        } else if (c == QLatin1Char('\t')) {
            out += QStringLiteral("<%t%>");
        } else if (c == QLatin1Char(',')
                   && (level == Escape::All || (level == Escape::Splits && next == QLatin1Char(' ')))) {
            out += QStringLiteral("<%c%>");
        } else if (level == Escape::All && c == QLatin1Char('(')) {
            out += QStringLiteral("<%b%>");
        } else if (level == Escape::All && c == QLatin1Char(')')) {
            out += QStringLiteral("<%e%>");
        } else {
            out += c;
        }
    }
    return out;
}

QString joinGroup(const QList<Item> &items, const QString &tail, int tailBefore, const QList<QString> &values)
{
    QStringList pieces;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i == tailBefore && !tail.isEmpty())
            pieces << tail;
        pieces << items.at(i).first + QStringLiteral("=\"") + values.at(i) + QLatin1Char('"');
    }
    if ((tailBefore < 0 || tailBefore >= items.size()) && !tail.isEmpty())
        pieces << tail;
    return pieces.join(kSeparator);
}

// Reads a group text the way the block reader does and tells whether it
// gives back the items (and the tail as one group piece).
bool readsBack(const QString &group, const QList<Item> &items, const QString &tail, int tailBefore)
{
    // A line break or TAB would end the block.
    if (group.contains(QLatin1Char('\r')) || group.contains(QLatin1Char('\n')) || group.contains(QLatin1Char('\t')))
        return false;
    try {
        // The group as its line's parser leaves it.
        const cTask::ParsedElement line = cTask::parseElement(QStringLiteral("g=(") + group + QLatin1Char(')'));
        const QStringList pieces = line.value.isEmpty() ? QStringList() : line.value.split(kSeparator);
        const bool hasTail = !tail.isEmpty();
        if (pieces.size() != items.size() + (hasTail ? 1 : 0))
            return false;
        qsizetype p = 0;
        for (qsizetype i = 0; i <= items.size(); ++i) {
            if (hasTail && (i == tailBefore || (i == items.size() && (tailBefore < 0 || tailBefore >= items.size())))) {
                const cTask::ParsedElement e = cTask::parseElement(pieces.at(p++));
                const cTask::ParsedElement expected = cTask::parseElement(tail);
                if (!e.isGroup || e.tag != expected.tag)
                    return false;
            }
            if (i == items.size())
                break;
            const cTask::ParsedElement e = cTask::parseElement(pieces.at(p++));
            if (e.isGroup || e.tag != items.at(i).first.toUpper() || decodeValue(e.value) != items.at(i).second)
                return false;
        }
        return true;
    } catch (const cTaskError &) {
        return false;
    }
}

} // namespace

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

bool isYes(const QString &value)
{
    return value.toUpper() == QLatin1String("YES");
}

QString decodeValue(const QString &value)
{
    if (!value.contains(QLatin1String("<%")))
        return value;
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value.at(i) == QLatin1Char('<') && i + 4 < value.size() && value.at(i + 1) == QLatin1Char('%')
            && value.at(i + 3) == QLatin1Char('%') && value.at(i + 4) == QLatin1Char('>')) {
            const QChar code = value.at(i + 2);
            QString decoded;
            if (code == QLatin1Char(',') || code == QLatin1Char('c'))
                decoded = QStringLiteral(",");
            else if (code == QLatin1Char('b'))
                decoded = QStringLiteral("(");
            else if (code == QLatin1Char('e'))
                decoded = QStringLiteral(")");
            else if (code == QLatin1Char('r'))
                decoded = QStringLiteral("\r");
            else if (code == QLatin1Char('n'))
                decoded = QStringLiteral("\n");
            else if (code == QLatin1Char('t'))
                decoded = QStringLiteral("\t");
            else if (code == QLatin1Char('<'))
                decoded = QStringLiteral("<%");
            if (!decoded.isEmpty()) {
                out += decoded;
                i += 4;
                continue;
            }
        }
        out += value.at(i);
    }
    return out;
}

QString writeGroup(const QList<Item> &items, const QString &tail, int tailBefore)
{
    QList<QString> values;
    for (const Item &item : items)
        values << item.second;
    QString group = joinGroup(items, tail, tailBefore, values);
    if (readsBack(group, items, tail, tailBefore))
        return group;

    for (Escape level : {Escape::Splits, Escape::All}) {
        values.clear();
        for (const Item &item : items) {
            const bool plain = !item.second.contains(QLatin1Char(',')) && !item.second.contains(QLatin1Char('('))
                               && !item.second.contains(QLatin1Char(')')) && !item.second.contains(QLatin1Char('\r'))
                               && !item.second.contains(QLatin1Char('\n')) && !item.second.contains(QLatin1Char('\t'))
                               && !item.second.contains(QLatin1String("<%"));
            values << (plain ? item.second : escapeValue(item.second, level));
        }
        group = joinGroup(items, tail, tailBefore, values);
        if (level == Escape::All || readsBack(group, items, tail, tailBefore))
            break;
    }
    return group;
}

QString writeLine(const QString &key, const QString &value)
{
    const bool plain = !value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n'))
                       && !value.contains(QLatin1Char('\t')) && decodeValue(value) == value;
    return key + QStringLiteral("=\"") + (plain ? value : escapeValue(value, Escape::Lines)) + QLatin1Char('"');
}

} // namespace taskblock
