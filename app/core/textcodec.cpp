// Text in the Windows-1252 code page, and the rule for reading text files.

#include "app/core/textcodec.h"

#include <QStringDecoder>

namespace {

// Characters of the bytes 0x80 to 0x9F.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

int byteOf(char16_t c)
{
    // Bytes below 0x80 and from 0xA0 to 0xFF are their own code points; only 0x80..0x9F differ,
    // found by a linear search of kHigh. Example: U+00E9 gives 0xE9, U+0100 gives -1.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == c)
            return 0x80 + i;
    }
    return -1;
}

} // namespace

QByteArray toWindows1252(const QString &text, bool *ok)
{
    QByteArray out;
    out.reserve(text.size());
    bool all = true;
    for (const QChar c : text) {
        const int b = byteOf(c.unicode());
        if (b < 0) {
            all = false;
            out.append('?');
        } else {
            out.append(char(b));
        }
    }
    if (ok)
        *ok = all;
    return out;
}

QString fromWindows1252(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    // Each byte maps on its own, 0x80..0x9F through kHigh at index b - 0x80, every other byte to
    // the code point of the same value, so the text has as many characters as there are bytes and
    // decoding never fails.
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        out.append(QChar(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char16_t(b)));
    }
    return out;
}

bool isValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

QString decodeAnsiText(const QByteArray &bytes)
{
    // Stateless makes an incomplete sequence at the end an error too.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    // All or nothing: bytes C3 A9 read as one character as UTF-8, but C3 A9 FF fail and read as
    // three Windows-1252 characters.
    return decoder.hasError() ? fromWindows1252(bytes) : text;
}

QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Only U+0020 counts, unlike QString::trimmed: "\t a " gives "\t a".
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

namespace {

// A byte b that is not part of a valid sequence becomes kEscapeBase + b; ASCII bytes are always
// valid, so only U+DC80..U+DCFF occur, each a lone low surrogate.
constexpr char16_t kEscapeBase = 0xDC00;

bool isContinuation(uchar b)
{
    return (b & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at `p` (at most `left` bytes) and
// its code point; 0 when the bytes there do not begin a valid sequence.
int validSequence(const uchar *p, qsizetype left, char32_t &code)
{
    const uchar b0 = p[0];
    if (b0 < 0x80) {
        code = b0;
        return 1;
    }
    // C0 and C1 are left out because any two-byte form they begin encodes a value below 0x80, an
    // overlong form.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        if (left < 2 || !isContinuation(p[1]))
            return 0;
        code = (char32_t(b0 & 0x1F) << 6) | (p[1] & 0x3F);
        return 2;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (left < 3 || !isContinuation(p[1]) || !isContinuation(p[2]))
            return 0;
        code = (char32_t(b0 & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
        // Overlong forms and encoded surrogates are not valid.
        if (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))
            return 0;
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (left < 4 || !isContinuation(p[1]) || !isContinuation(p[2]) || !isContinuation(p[3]))
            return 0;
        code =
            (char32_t(b0 & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) | (char32_t(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
        // The value is checked rather than the second byte: F0 80 80 80 decodes to 0 (overlong),
        // F4 90 80 80 to 0x110000 (too large).
        if (code < 0x10000 || code > 0x10FFFF)
            return 0;
        return 4;
    }
    return 0; // a continuation byte, C0, C1 or F5..FF
}

void appendUtf8(QByteArray &out, char32_t c)
{
    // Writes the shortest form; callers pass only values up to 0x10FFFF and no lone surrogates.
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

qsizetype utf8CharLength(QByteArrayView bytes, qsizetype at)
{
    char32_t code = 0;
    // at must be below bytes.size(), as validSequence reads its first byte before looking at
    // `left`.
    return validSequence(reinterpret_cast<const uchar *>(bytes.data()) + at, bytes.size() - at, code);
}

QString decodeFileName(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    // An all-ASCII name is copied as Latin-1 in one step; otherwise its ASCII prefix is copied and
    // decoding starts at the first byte from 0x80.
    while (i < size && p[i] < 0x80)
        ++i;
    if (i == size)
        return QString::fromLatin1(bytes.data(), size);

    QString out;
    out.reserve(size);
    out.append(QLatin1StringView(bytes.data(), i));
    while (i < size) {
        char32_t code = 0;
        const int n = validSequence(p + i, size - i, code);
        // One bad byte is escaped and decoding goes on at the next, so E2 28 A1 gives U+DCE2, "(",
        // U+DCA1.
        if (n == 0) {
            out.append(QChar(char16_t(kEscapeBase + p[i])));
            ++i;
            continue;
        }
        // Values beyond U+FFFF take two UTF-16 units: F0 9F 98 80 decodes to 0x1F600 and becomes
        // D83D DE00.
        if (code < 0x10000) {
            out.append(QChar(char16_t(code)));
        } else {
            out.append(QChar(QChar::highSurrogate(code)));
            out.append(QChar(QChar::lowSurrogate(code)));
        }
        i += n;
    }
    return out;
}

QByteArray encodeFileName(QStringView name)
{
    QByteArray out;
    appendFileName(out, name);
    return out;
}

void appendFileName(QByteArray &out, QStringView name)
{
    // The run of ASCII characters at the start (all of most names) is
    // written in one step; the buffer grows as an appended one does.
    const qsizetype at = out.size();
    const qsizetype size = name.size();
    // Grown by the whole name, filled with the ASCII prefix, then cut back to that prefix before
    // the rest is appended.
    out.resize(at + size);
    char *bytes = out.data() + at;
    qsizetype ascii = 0;
    for (; ascii < size && name[ascii].unicode() < 0x80; ++ascii)
        bytes[ascii] = char(name[ascii].unicode());
    out.truncate(at + ascii);
    for (qsizetype i = ascii; i < size; ++i) {
        const char16_t c = name[i].unicode();
        if (c < 0x80) {
            out += char(c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(name[i + 1].unicode())) {
            appendUtf8(out, QChar::surrogateToUcs4(c, name[i + 1].unicode()));
            ++i;
        } else if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF) {
            out += char(c - kEscapeBase);
        } else if (QChar::isSurrogate(c)) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, c);
        }
    }
}

bool hasRawNameBytes(QStringView name)
{
    const qsizetype size = name.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = name[i].unicode();
        // A valid pair is stepped over whole, so its low half in U+DC80..U+DCFF, as in D83D DC80,
        // is not taken for a raw byte.
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(name[i + 1].unicode()))
            ++i;
        else if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF)
            return true;
    }
    return false;
}
