// The language texts: German defaults, keys and the language file.

#pragma once

// Language texts. Every text the program shows has a German default at the
// place where it is used and a key of the form Section.Key; a language file
// ("language.lng" in the program folder) can replace the defaults.
//
// The language file is protected: 32 lower-case hexadecimal digits of a
// digest (cMD5 of the plain text followed by the language key), then the
// plain text's bytes scrambled with the language key, two hexadecimal digits
// per byte. Spaces at both ends of the file and its line ends are ignored.
// The plain text holds "[Section]" headers, ";" comments and Name=Value
// entries, one per line.

#include <QByteArray>
#include <QHash>
#include <QString>

// The text for a key of the form Section.Key in the language texts of the
// installed program state: SharedTexts::text (app/core/sharedtexts.h) of
// programState().texts, for code that has no SharedTexts at hand.
QString getText(const QString &key, const QString &defaultText);

// The language key that language files are made with: the built-in default
// unless the program folder holds "language.key" whose first line is 24
// lower-case letters and digits.
QString languageKey();
QString defaultLanguageKey();
// The name of that file in the program folder.
QString languageKeyFileName();

// Reads and checks a language file and adds its entries to `texts` under
// their upper-case keys. True when the file was read and accepted. A rejected
// file, a line that is no valid entry or a key that occurs twice gives false;
// entries added before the failure stay in `texts`.
bool loadLanguageFile(const QString &path, QHash<QString, QString> &texts, const QString &key = languageKey());


// The plain text of a protected language text, or an empty text when it is
// rejected (digest mismatch, no hexadecimal digits, nothing after the digest).
QString decipherLanguageText(const QString &text, const QString &key);

// Combines every byte with the key's character (Windows-1252 code, itself
// combined with a fixed mask) at the same position modulo the key's length
// and with the byte's position; applied twice it restores the bytes. An empty
// key leaves the bytes as they are.
void scrambleBytes(QByteArray &bytes, const QString &key);

