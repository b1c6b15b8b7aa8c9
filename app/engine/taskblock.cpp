// The task block's low-level pieces, shared by its writers and its reader.

#include "app/engine/taskblock.h"

#include "app/core/language.h"
#include "app/core/taskblockkeys.h"
#include "app/core/textcodec.h"

#include <QSet>

#include <initializer_list>

namespace taskblock {

namespace {

// Items of a group are joined and split by a comma followed by a blank, so a comma with no blank
// after it never splits a group.
const QString kSeparator = QStringLiteral(", ");

// Each level escapes everything the level before it does, and more.
enum class Escape {
    Lines, // "<%", CR, LF, TAB
    Splits, // and every comma followed by a blank
    All, // and every comma and parenthesis
};

// Encodes a value so the block reader's splits and line ends leave it whole, using five-character
// codes that decodeValue turns back. For example, "a, b" at Splits becomes "a<%c%> b", but "a,b"
// stays as it is. At All, "f(1)" becomes "f<%b%>1<%e%>".
QString escapeValue(const QString &value, Escape level)
{
    QString out;
    out.reserve(value.size() + 8);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        const QChar next = i + 1 < value.size() ? value.at(i + 1) : QChar();
        // A literal "<%" becomes "<%<%>", which decodeValue reads back as "<%". This way a value
        // that happens to contain a code-like text is not decoded into something else.
        if (c == QLatin1Char('<') && next == QLatin1Char('%')) {
            out += QStringLiteral("<%<%>");
            // Skips the '%' as well, because it is already written as part of the code.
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

// values runs parallel to items, so each item's tag is written with its own (possibly escaped)
// value. The tail piece goes before the item at index tailBefore, or at the end when tailBefore is
// negative or past the last item. An empty tail is left out. Example: items A and B with
// tailBefore 1 give A="x", tail, B="y".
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
    // The group as its line's parser leaves it.
    const std::optional<Element> line = parseElement(QStringLiteral("g=(") + group + QLatin1Char(')'));
    // A text the element parser cannot read cannot give back anything.
    if (!line)
        return false;
    // An empty group gives no pieces at all, rather than one empty piece.
    const QStringList pieces = line->value.isEmpty() ? QStringList() : line->value.split(kSeparator);
    const bool hasTail = !tail.isEmpty();
    // A comma-blank left inside a value adds a piece, so a different count means the split would
    // break a value apart.
    if (pieces.size() != items.size() + (hasTail ? 1 : 0))
        return false;
    qsizetype p = 0;
    // The loop runs one step past the last item, so that a tail placed at the end is checked too.
    for (qsizetype i = 0; i <= items.size(); ++i) {
        // The tail is checked only for being a group with the same tag, not for its contents.
        if (hasTail && (i == tailBefore || (i == items.size() && (tailBefore < 0 || tailBefore >= items.size())))) {
            const std::optional<Element> e = parseElement(pieces.at(p++));
            const std::optional<Element> expected = parseElement(tail);
            if (!e || !expected || !e->isGroup || e->tag != expected->tag)
                return false;
        }
        if (i == items.size())
            break;
        const std::optional<Element> e = parseElement(pieces.at(p++));
        // Tags are compared upper-cased, because parseElement upper-cases them. Values are
        // compared after decoding, as the reader will see them.
        if (!e || e->isGroup || e->tag != items.at(i).first.toUpper() || decodeValue(e->value) != items.at(i).second)
            return false;
    }
    return true;
}

} // namespace

// A piece with no '=' gives an element with an empty tag, not nullopt. A value shorter than two
// characters gives nullopt; for example a="a" cut to its opening quote. The first and last
// characters are dropped whatever they are; callers check the quotes with quoted().
std::optional<Element> parseElement(const QString &piece)
{
    Element result;
    const qsizetype equals = piece.indexOf(QLatin1Char('='));
    if (equals < 0)
        return result;
    // Blanks are removed from the tag and it is upper-cased, so "start time" and "START_TIME"
    // differ only by the underscore.
    result.tag = piece.left(equals).remove(QLatin1Char(' ')).toUpper();
    QString value = trimBlanks(piece.mid(equals + 1));
    result.isGroup = value.startsWith(QLatin1Char('(')) && value.endsWith(QLatin1Char(')'));
    if (value.size() < 2)
        return std::nullopt;
    value = value.mid(1, value.size() - 2);
    // Only the first inner group is handled: from the first '(' to the first ')' after it.
    // Example: (TYPE="weekly", DAYS=(MON="yes", TUE="no"), REPEAT="no") keeps DAYS=(MON="yes"<%,%>
    // TUE="no") as one piece when the outer value is split on ", ".
    if (result.isGroup) {
        // Keep the items of an inner group together when the group is split.
        const qsizetype open = value.indexOf(QLatin1Char('('));
        const qsizetype close = open < 0 ? -1 : value.indexOf(QLatin1Char(')'), open);
        // When no ')' follows the '(', close is -1 and the value is left as it is. The same
        // happens when there is no '(' at all.
        if (close > open) {
            const QString inner = value.mid(open, close - open).replace(QLatin1Char(','), QStringLiteral("<%,%>"));
            value = value.left(open) + inner + value.mid(close);
        }
    }
    result.value = value;
    return result;
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

// The comparison ignores case, so "Yes" counts as yes. Any other text, including an empty one,
// counts as no.
bool isYes(const QString &value)
{
    return value.toUpper() == QLatin1String("YES");
}

// Only five-character codes of the form "<%x%>" are decoded. A code with an unknown character is
// copied as it stands, one character at a time. Both ',' and 'c' give a comma: ',' is the code
// parseElement writes into inner groups. Example: "a<%c%> b" gives "a, b".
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
            // Moves past the remaining four characters of the code.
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

// Writes the group as plain text first and keeps it if the reader gives the items back. If not, it
// escapes at Splits and then at All. Only values that hold a comma, parenthesis, line break, TAB
// or "<%" are escaped; the tail is never escaped.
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
        // All is the last level, so its result is returned without a read-back check.
        if (level == Escape::All || readsBack(group, items, tail, tailBefore))
            break;
    }
    return group;
}

// A key on a line of its own is never split at commas. So only line ends, TAB and "<%" are
// escaped. A value counts as plain only when decoding leaves it unchanged. For example, the
// literal text "x<%n%>y" is written as "x<%<%>n%>y" and reads back as "x<%n%>y".
QString writeLine(const QString &key, const QString &value)
{
    const bool plain = !value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n'))
                       && !value.contains(QLatin1Char('\t')) && decodeValue(value) == value;
    return key + QStringLiteral("=\"") + (plain ? value : escapeValue(value, Escape::Lines)) + QLatin1Char('"');
}

namespace {

// The kinds of value the block is written with.
enum class Kind {
    Text, // any text in double quotes
    Name, // a text in double quotes that is not empty
    YesNo, // "yes" or "no"
    Number, // a whole number, a minus sign allowed
    Count, // the count of entries: digits (what an update writes over a longer count may follow)
    Schedule, // the schedule group
    Switches, // a group of the three switches
    Element, // a location or exception group
    Days, // the weekdays of a weekly schedule
};

// One key that the block or a group may hold, with the kind of value it must carry.
struct Rule
{
    const char *tag;
    Kind kind;
};

// One item of a line or group as it stands.
struct Item
{
    QString tag; // upper-cased, blanks removed
    QString raw; // the value as written, blanks trimmed
    QString value; // the value without its enclosing characters
    bool isGroup = false;
};

// Each damage text passes getText a key and a default text, and then fills in the key name and,
// where present, the value.
QString damageMissing(const QString &key)
{
    return getText(QStringLiteral("Reason.TaskBlockMissing"), QStringLiteral("Im Auftragsblock fehlt \"%1\"."))
        .arg(key);
}

QString damageValue(const QString &key, const QString &value)
{
    return getText(QStringLiteral("Reason.TaskBlockValue"),
                   QStringLiteral("Im Auftragsblock hat \"%1\" den ungültigen Wert %2."))
        .arg(key, value);
}

QString damageUnexpected(const QString &key)
{
    return getText(QStringLiteral("Reason.TaskBlockUnexpected"),
                   QStringLiteral("Im Auftragsblock steht der unerwartete Eintrag \"%1\"."))
        .arg(key);
}

QString damageTwice(const QString &key)
{
    return getText(QStringLiteral("Reason.TaskBlockTwice"), QStringLiteral("Im Auftragsblock steht \"%1\" zweimal."))
        .arg(key);
}

// A key as the message names it: in lower case, after the group it is in.
QString keyName(const QString &where, const QString &tag)
{
    // An empty tag is shown as "?". Example: where "x" and tag "MON" give "x: mon".
    const QString key = tag.isEmpty() ? QStringLiteral("?") : tag.toLower();
    return where.isEmpty() ? key : where + QStringLiteral(": ") + key;
}

// A text as short as a message can show it.
QString shortText(const QString &text)
{
    // Texts longer than 80 characters are cut to 80 characters and followed by an ellipsis
    // character.
    constexpr qsizetype kShown = 80;
    return text.size() <= kShown ? text : text.left(kShown) + QChar(0x2026);
}

// An empty text is false. Only ASCII digits count, so "+1" is false.
bool isDigits(QStringView text)
{
    return !text.isEmpty()
           && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// At least two characters are needed, so a lone '"' is not a quoted value.
bool quoted(const QString &raw)
{
    return raw.size() >= 2 && raw.startsWith(QLatin1Char('"')) && raw.endsWith(QLatin1Char('"'));
}

// For a group kind only the parentheses are checked here; inner() checks the group's items. Number
// allows one leading minus, so "-" alone fails. Count allows digits followed by a '"' and more
// digits or quotes. Example: files="12"5" has the value 12"5, with digits 12 and rest "5, and
// fits.
bool valueFits(const Item &item, Kind kind)
{
    switch (kind) {
    case Kind::Schedule:
    case Kind::Switches:
    case Kind::Element:
    case Kind::Days:
        return item.isGroup;
    case Kind::Text:
        return quoted(item.raw);
    case Kind::Name:
        return quoted(item.raw) && !decodeValue(item.value).isEmpty();
    case Kind::YesNo: {
        const QString upper = item.value.toUpper();
        return quoted(item.raw) && (upper == QLatin1String("YES") || upper == QLatin1String("NO"));
    }
    case Kind::Number: {
        const QStringView digits = QStringView(item.value).mid(item.value.startsWith(QLatin1Char('-')) ? 1 : 0);
        return quoted(item.raw) && isDigits(digits);
    }
    case Kind::Count: {
        qsizetype digits = 0;
        while (digits < item.value.size() && isDigits(QStringView(item.value).mid(digits, 1)))
            ++digits;
        const QStringView rest = QStringView(item.value).mid(digits);
        return quoted(item.raw) && digits > 0
               && std::all_of(rest.begin(), rest.end(), [](QChar c) {
                      return c == QLatin1Char('"') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
                  });
    }
    }
    // Reached only for a Kind value that no case names.
    return false;
}

// Checks items against rules and stops at the first fault. That fault's text is left in damage,
// and the failing call returns false.
class BlockCheck
{
public:
    QString damage;

    // The items of a line list or a group's text, each key at most once
    // unless `repeated` names it.
    bool readItems(const QStringList &pieces, const QString &where, QList<Item> &items,
                   std::initializer_list<const char *> repeated = {})
    {
        // Items are appended to the list the caller passes in. A piece with no '=' is named as an
        // unexpected entry.
        for (const QString &piece : pieces) {
            const qsizetype equals = piece.indexOf(QLatin1Char('='));
            if (equals < 0)
                return fail(damageUnexpected(keyName(where, shortText(piece.trimmed()))));
            const QString raw = trimBlanks(piece.mid(equals + 1));
            const std::optional<Element> e = parseElement(piece);
            if (!e) {
                // A value too short to hold its enclosing characters (one cut
                // to its opening quote).
                return fail(damageValue(keyName(where, piece.left(equals).remove(QLatin1Char(' ')).toUpper()),
                                        shortText(raw)));
            }
            // raw keeps the enclosing quotes or parentheses for quoted() and for the message;
            // value does not have them.
            Item item{e->tag, raw, e->value, e->isGroup};
            const bool mayRepeat =
                std::any_of(repeated.begin(), repeated.end(), [&](const char *tag) { return item.tag == QLatin1String(tag); });
            if (!mayRepeat && std::any_of(items.cbegin(), items.cend(), [&](const Item &seen) { return seen.tag == item.tag; }))
                return fail(damageTwice(keyName(where, item.tag)));
            items << item;
        }
        return true;
    }

    // Every rule's key is there with its kind of value, and no other key.
    bool matches(const QList<Item> &items, const QString &where, std::initializer_list<Rule> rules,
                 bool required = true)
    {
        // Each item must have a rule, a value of that rule's kind and, for a group, fitting items
        // of its own. Only after that are missing keys looked for.
        for (const Item &item : items) {
            const auto rule = std::find_if(rules.begin(), rules.end(),
                                           [&](const Rule &r) { return item.tag == QLatin1String(r.tag); });
            if (rule == rules.end())
                return fail(damageUnexpected(keyName(where, item.tag)));
            if (!valueFits(item, rule->kind))
                return fail(damageValue(keyName(where, item.tag), shortText(item.raw)));
            if (!inner(item, where, rule->kind))
                return false;
        }
        for (const Rule &rule : rules) {
            if (!required || rule.kind == Kind::Days || rule.kind == Kind::Element)
                continue; // weekdays are written when set, locations are counted apart
            if (!std::any_of(items.cbegin(), items.cend(), [&](const Item &i) { return i.tag == QLatin1String(rule.tag); }))
                return fail(damageMissing(keyName(where, QString::fromLatin1(rule.tag))));
        }
        return true;
    }

    // `required`: every key the block must hold is asked for (a line on its
    // own holds one key only).
    bool block(const QList<QString> &lines, bool required = true)
    {
        // The lines of the block, where locations and exceptions may repeat.
        QList<Item> items;
        if (!readItems(lines, QString(), items, {blockkey::location, blockkey::exception}))
            return false;
        return matches(items, QString(),
                       {{blockkey::files, Kind::Count},
                        {blockkey::created, Kind::Text},
                        {blockkey::changed, Kind::Text},
                        {blockkey::name, Kind::Text},
                        {blockkey::description, Kind::Text},
                        {blockkey::update, Kind::YesNo},
                        {blockkey::startTime, Kind::Schedule},
                        {blockkey::saveEvents, Kind::Switches},
                        {blockkey::messages, Kind::Switches},
                        {blockkey::location, Kind::Element},
                        {blockkey::exception, Kind::Element}},
                       required);
    }

    // The key of a block line, as readItems takes it ("" for none); none
    // when its value is too short to be read.
    static std::optional<QString> keyOf(const QString &line)
    {
        // A line with no '=' gives "", which readItems would name as an unexpected entry.
        if (!line.contains(QLatin1Char('=')))
            return QString();
        const std::optional<Element> e = parseElement(line);
        if (!e)
            return std::nullopt;
        return e->tag;
    }

private:
    // Every check returns at once when fail is called, so damage keeps the first fault found.
    bool fail(const QString &text)
    {
        damage = text;
        return false;
    }

    // The items of a group, checked by what the group is.
    bool inner(const Item &group, const QString &where, Kind kind)
    {
        // Only the four group kinds have items of their own to check.
        if (kind != Kind::Schedule && kind != Kind::Switches && kind != Kind::Element && kind != Kind::Days)
            return true;
        const QString name = keyName(where, group.tag);
        // A weekday group's commas were turned into "<%,%>" by parseElement when its schedule
        // group was read, so that group is split at that code.
        const QString separator = kind == Kind::Days ? QStringLiteral("<%,%>") : QStringLiteral(", ");
        QList<Item> items;
        if (!readItems(group.value.isEmpty() ? QStringList() : group.value.split(separator), name, items))
            return false;
        // The pointer goes to the first item with that tag. It stays valid only while items lives.
        const auto find = [&items](const char *tag) -> const Item * {
            for (const Item &item : items) {
                if (item.tag == QLatin1String(tag))
                    return &item;
            }
            return nullptr;
        };
        switch (kind) {
        case Kind::Switches:
            return matches(items, name,
                           {{"NEW_FILES", Kind::YesNo}, {"CHANGED_FILES", Kind::YesNo}, {"DELETED_FILES", Kind::YesNo}});
        case Kind::Days:
            return matches(items, name,
                           {{"MON", Kind::YesNo},
                            {"TUE", Kind::YesNo},
                            {"WED", Kind::YesNo},
                            {"THU", Kind::YesNo},
                            {"FRI", Kind::YesNo},
                            {"SAT", Kind::YesNo},
                            {"SUN", Kind::YesNo}},
                           false);
        // The TYPE value, in any case but quoted, decides the keys: "file" needs NAME and TYPE
        // only, and "folder" also needs FILES, SUBFOLDERS and HIDDEN. Any other TYPE is a value
        // fault.
        case Kind::Element: {
            const Item *type = find("TYPE");
            if (!type)
                return fail(damageMissing(keyName(name, QStringLiteral("TYPE"))));
            const QString kindName = type->value.toUpper();
            if (kindName == QLatin1String("FILE") && quoted(type->raw))
                return matches(items, name, {{"NAME", Kind::Name}, {"TYPE", Kind::Text}});
            if (kindName != QLatin1String("FOLDER") || !quoted(type->raw))
                return fail(damageValue(keyName(name, type->tag), shortText(type->raw)));
            return matches(items, name,
                           {{"NAME", Kind::Name},
                            {"TYPE", Kind::Text},
                            {"FILES", Kind::Text},
                            {"SUBFOLDERS", Kind::YesNo},
                            {"HIDDEN", Kind::YesNo}});
        }
        // An unquoted TYPE gives an empty kind name and so falls through to the value fault. Each
        // schedule type requires its own keys, except DAYS, which matches never requires.
        case Kind::Schedule: {
            const Item *type = find("TYPE");
            if (!type)
                return fail(damageMissing(keyName(name, QStringLiteral("TYPE"))));
            const QString kindName = quoted(type->raw) ? type->value.toUpper() : QString();
            if (kindName == QLatin1String("ONCE"))
                return matches(items, name,
                               {{"TYPE", Kind::Text}, {"DATE", Kind::Text}, {"TIME", Kind::Text}, {"REPEAT", Kind::YesNo}});
            if (kindName == QLatin1String("SYSTEM_START"))
                return matches(items, name, {{"TYPE", Kind::Text}});
            if (kindName == QLatin1String("DAILY"))
                return matches(items, name, {{"TYPE", Kind::Text}, {"TIME", Kind::Text}, {"REPEAT", Kind::YesNo}});
            if (kindName == QLatin1String("WEEKLY"))
                return matches(
                    items, name,
                    {{"TYPE", Kind::Text}, {"TIME", Kind::Text}, {"DAYS", Kind::Days}, {"REPEAT", Kind::YesNo}});
            if (kindName == QLatin1String("INTERVAL"))
                return matches(items, name,
                               {{"TYPE", Kind::Text},
                                {"INTERVAL_DAYS", Kind::Number},
                                {"HOURS", Kind::Number},
                                {"MINUTES", Kind::Number},
                                {"REPEAT", Kind::YesNo}});
            return fail(damageValue(keyName(name, type->tag), shortText(type->raw)));
        }
        // Cannot be reached, because non-group kinds return early.
        default:
            return true;
        }
    }
};

} // namespace

// Gives "" for a sound block; otherwise the first fault. Each line is then checked on its own with
// no key required, and a repeated key counts as damaged only from its second line on. Only when
// two or more lines are damaged is their count added. For example, a second NAME line plus a line
// cut to its opening quote make 2.
QString blockDamage(const QList<QString> &lines)
{
    BlockCheck check;
    check.block(lines);
    if (check.damage.isEmpty())
        return check.damage;
    // The first damage is named; how many lines are damaged is counted:
    // each line that is damaged on its own, or names a key a line before it
    // named (locations and exceptions may repeat).
    int damaged = 0;
    QSet<QString> seen;
    for (const QString &line : lines) {
        const std::optional<QString> key = BlockCheck::keyOf(line);
        if (!key) {
            ++damaged; // a value too short to be read
            continue;
        }
        BlockCheck alone;
        const bool repeated = !key->isEmpty() && *key != QLatin1String(blockkey::location)
                              && *key != QLatin1String(blockkey::exception) && seen.contains(*key);
        seen.insert(*key);
        if (repeated || !alone.block({line}, false))
            ++damaged;
    }
    // A missing key belongs to no line, so it may leave the count at zero. In that case only the
    // first fault is named.
    if (damaged < 2)
        return check.damage;
    return check.damage + QLatin1Char(' ')
           + getText(QStringLiteral("Reason.TaskBlockDamagedLines"),
                     QStringLiteral("Im Auftragsblock sind %1 Zeilen beschädigt."))
                 .replace(QStringLiteral("%1"), QString::number(damaged));
}

} // namespace taskblock
