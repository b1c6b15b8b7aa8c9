#pragma once

// Text in the code page of files made on Windows (Windows-1252), and the rule
// by which the program reads such text files: UTF-8 when the bytes are valid
// UTF-8, Windows-1252 otherwise.

#include <QByteArray>
#include <QString>

// The Windows-1252 bytes of a text, one byte per character. `ok` (when given)
// becomes false when a character has no byte in that code page; such a
// character is written as "?". The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters of the same
// number, as on Windows.
QByteArray toWindows1252(const QString &text, bool *ok = nullptr);

// The text of Windows-1252 bytes; every byte gives one character.
QString fromWindows1252(const QByteArray &bytes);

// True when the bytes are valid UTF-8.
bool isValidUtf8(const QByteArray &bytes);

// UTF-8 when the bytes are valid UTF-8, Windows-1252 otherwise.
QString decodeAnsiText(const QByteArray &bytes);

// The text without the blanks (" ", not tabs or line breaks) at its ends, as
// the program's text files are trimmed.
QString trimBlanks(const QString &text);
