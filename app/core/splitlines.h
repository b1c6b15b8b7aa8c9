// A text cut into its pieces between separators.

#pragma once

#include <QString>
#include <QStringList>

// The pieces of a text between separators; the text itself when the
// separator does not occur.
inline QStringList splitLines(const QString &text, const QString &separator)
{
    if (separator.isEmpty() || !text.contains(separator))
        return QStringList{text};
    return text.split(separator);
}
