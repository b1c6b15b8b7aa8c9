// Names and texts with their control characters made visible, as reports and terminals are given them.

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace runfiles {

// The length of the valid UTF-8 character that starts at `at` (0: the byte
// there begins none: a stray continuation byte, a cut or overlong sequence, a
// surrogate, beyond U+10FFFF).
inline qsizetype utf8CharLength(QByteArrayView bytes, qsizetype at)
{
    const auto byte = [&bytes](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    unsigned char low = 0x80; // the range of the second byte
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (at + length > bytes.size() || byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (qsizetype k = 2; k < length; ++k) {
        if (byte(at + k) < 0x80 || byte(at + k) > 0xBF)
            return 0;
    }
    return length;
}

// The bytes of a name or a text as a report or a terminal is given them.
// Reports are plain text, read in terminals too: every control character in
// a name (C0 bytes, DEL, the C1 controls U+0080..U+009F in UTF-8, and a byte
// 0x80..0x9F that is no part of a valid UTF-8 character, which a terminal may
// take as a C1 control) stands as "\xHH" for each of its bytes, so that none
// of them acts. Everything else, other bytes that are not UTF-8 included,
// stays as it is.
inline QByteArray visibleControls(QByteArrayView bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(bytes.size());
    const auto escape = [&out](unsigned char byte) {
        out += "\\x";
        out += digits[byte >> 4];
        out += digits[byte & 0xF];
    };
    for (qsizetype i = 0; i < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        const qsizetype length = utf8CharLength(bytes, i);
        const bool c1 = length == 2 && byte == 0xC2 && static_cast<unsigned char>(bytes[i + 1]) <= 0x9F;
        if (c1) {
            escape(byte);
            escape(static_cast<unsigned char>(bytes[i + 1]));
        } else if (length == 0 ? byte >= 0x80 && byte <= 0x9F : byte < 0x20 || byte == 0x7F) {
            escape(byte);
        } else {
            out.append(bytes.sliced(i, qMax<qsizetype>(length, 1)));
        }
        i += qMax<qsizetype>(length, 1);
    }
    return out;
}

inline QString visibleControlsText(const QString &text)
{
    return QString::fromUtf8(visibleControls(QByteArrayView(text.toUtf8())));
}

} // namespace runfiles
