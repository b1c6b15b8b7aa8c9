// Text in the Windows-1252 code page, and the rule for reading text files.

#pragma once

// Text in the code page of files made on Windows (Windows-1252), and the rule
// by which the program reads such text files: UTF-8 when the bytes are valid
// UTF-8, Windows-1252 otherwise.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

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

// The length of the valid UTF-8 character that starts at `at` (0: the byte
// there begins none: a stray continuation byte, a cut or overlong sequence, a
// surrogate, beyond U+10FFFF).
qsizetype utf8CharLength(QByteArrayView bytes, qsizetype at);

// UTF-8 when the bytes are valid UTF-8, Windows-1252 otherwise.
QString decodeAnsiText(const QByteArray &bytes);

// The text without the blanks (" ", not tabs or line breaks) at its ends, as
// the program's text files are trimmed.
QString trimBlanks(const QString &text);

// File names are bytes. decodeFileName gives the text of any byte string
// without loss: valid UTF-8 is decoded as usual, and each byte that is not
// part of a valid sequence (stray continuation bytes, truncated or overlong
// sequences, encoded surrogates, values beyond U+10FFFF) becomes the
// character U+DC00 + byte (U+DC80..U+DCFF), which valid UTF-8 never yields.
// encodeFileName is its exact reverse: each of those characters standing
// alone gives its byte back, everything else is UTF-8. A lone surrogate
// outside that range (never made by decodeFileName) becomes U+FFFD.
QString decodeFileName(QByteArrayView bytes);
QByteArray encodeFileName(QStringView name);
// encodeFileName appending to `out`.
void appendFileName(QByteArray &out, QStringView name);

// True when the text holds a character that stands for a byte of a name
// that is not valid UTF-8.
bool hasRawNameBytes(QStringView name);
