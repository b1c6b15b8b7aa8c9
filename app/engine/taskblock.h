// The task block's low-level pieces, shared by its writers and its reader.

#pragma once

// Low-level pieces of the task block shared by its writers and its reader.
//
// The block has no quoting of its own: a group's items are split at ", ", a
// comma between the group's first "(" and the first ")" after it becomes
// "<%,%>", and a line break or TAB ends the block. A value that would not
// read back as written is therefore escaped, and only such a value: every
// block whose values read back unchanged is written exactly as before.
// The escapes are five characters long, "<%" code "%>", and hold no comma
// or parenthesis themselves:
//   "<%c%>" comma     "<%b%>" "("     "<%e%>" ")"
//   "<%r%>" CR        "<%n%>" LF      "<%t%>" TAB     "<%<%>" "<%"
// The reader decodes them in every plain value, and also "<%,%>", which is
// what the block's own rule leaves of a comma between parentheses, so such
// commas come back as commas.

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace taskblock {

// key and value of one item of a group, as written (value without quotes).
using Item = std::pair<QString, QString>;

// One element of the block as the reader sees it.
struct Element
{
    QString tag; // upper-cased, blanks removed
    QString value;
    bool isGroup = false;
};

// Splits `piece` at its first "=" into the key and the value without its
// enclosing quotes or parentheses (the items of an inner group kept
// together); an empty element when there is no "="; none when the value is
// too short to hold its enclosing characters.
std::optional<Element> parseElement(const QString &piece);

// "yes" or "no".
QString yesNo(bool value);

// The block's yes test: the value upper-cased is "YES".
bool isYes(const QString &value);

// The value with every escape turned back into its characters; any other
// "<%" stays as it is.
QString decodeValue(const QString &value);

// A group text of key="value" items joined by ", ", each value escaped as
// far as needed for the reader to give back exactly `items`. `tail` (such
// as the days group of a weekly schedule) is inserted before item
// `tailBefore`, as ", " and the text, when not empty; it must read back by
// itself and is never escaped.
QString writeGroup(const QList<Item> &items, const QString &tail = QString(), int tailBefore = -1);

// A level-0 line: key, "=", the value in double quotes, escaped only when
// needed.
QString writeLine(const QString &key, const QString &value);

// What is wrong with the lines of a task block read from a task file, in
// words; "" when the block is whole: every key the block is written with is
// there once, and each holds a value of the kind written for it (a count of
// digits, yes or no, a schedule kind with the items of that kind, three
// switches, a location or exception with its name and type and, for a
// folder, its file types and switches). Keys are matched as the reader
// matches them (blanks removed, any case); a free text (a name, a
// description, file types) may hold anything.
QString blockDamage(const QList<QString> &lines);

} // namespace taskblock
