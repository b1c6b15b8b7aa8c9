// Names and texts with their control characters made visible, as reports and terminals are given them.

#pragma once

#include "app/core/textcodec.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace runfiles {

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
