// The task name rules of the wizard's first page.

#pragma once

// The task name rules of the wizard's first page: which characters a name
// may not hold, whether a name is in use in the main window's task list, and
// the default name of a new task with its counter.

#include <QString>
#include <QStringList>

#include <functional>

// The counter a name carries at its end: "Name (4)" gives 4. 0 when the name
// does not end in a blank and a number in parentheses.
qint32 getNameCounter(const QString &name);

// True when one of the listed task names equals the name, compared
// case-blind, and the edited task does not carry that same name (a new task
// passes an empty `editedName`).
bool taskNameExists(const QStringList &taskNames, const QString &name, const QString &editedName);

// True when the name holds a character that a task name may not hold: the
// nine characters \ / : * ? " < > | and, since a name is one field of a
// line-based list file, TAB, CR and LF.
bool hasWrongNameChars(const QString &name);

// The message that refuses the name, or an empty text when it is accepted.
QString nameCheckMessage(const QString &name, bool inUse);

// The default name of a new task: `base` when it is not in use; otherwise
// the base without its own counter, a blank and the next free counter in
// parentheses ("Neuer Auftrag (2)", "(3)", ...).
QString proposeTaskName(const QString &base, const std::function<bool(const QString &)> &inUse);
