#pragma once

// Language texts. Every text the program shows has a German default at the
// place where it is used and a key of the form Section.Key; a language file
// ("language.lng" in the program folder) can replace the defaults.

#include <QByteArray>
#include <QHash>
#include <QString>

// The text for a key of the form Section.Key (compared without regard to
// case), the two characters "\n" turned into CR LF; the default when no
// language file was accepted, the key is missing or its text is empty.
QString getText(const QString &key, const QString &defaultText);
