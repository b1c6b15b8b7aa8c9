// The Windows-1252 conversion of texts made on Windows, and the rule that
// reads a file as UTF-8 when it is valid UTF-8.

#include "app/core/textcodec.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <initializer_list>

namespace {

// The edges of the code page: ASCII's last character, the block 0x80 to 0x9F
// that differs from Latin-1, Latin-1's first and last, and a character the
// code page lacks.
TEST(Windows1252, EdgesOfTheCodePageMapToTheirBytes)
{
    const struct
    {
        char16_t character;
        int byte; // -1: not in the code page, written as "?"
    } cases[] = {
        {0x007F, 0x7F}, // DEL, the last of ASCII
        {0x20AC, 0x80}, // euro sign
        {0x0081, 0x81}, // undefined byte: the control character of its number
        {0x0178, 0x9F}, // Y with diaeresis
        {0x00A0, 0xA0}, // no-break space
        {0x00FF, 0xFF}, // y with diaeresis
        {0x0080, -1}, // the control character whose byte holds the euro sign
        {0x0100, -1}, // A with macron
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.character));
        const QString text(QChar(c.character));
        bool ok = true;
        const QByteArray bytes = toWindows1252(text, &ok);
        ASSERT_EQ(bytes.size(), 1);
        if (c.byte < 0) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(bytes, QByteArray("?"));
        } else {
            EXPECT_TRUE(ok);
            EXPECT_EQ(static_cast<unsigned char>(bytes.at(0)), c.byte);
            EXPECT_EQ(fromWindows1252(bytes), text);
        }
    }
}

// Every byte gives one character, and that character gives the byte back.
TEST(Windows1252, EveryByteRoundTrips)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = fromWindows1252(all);
    ASSERT_EQ(text.size(), 256);
    bool ok = false;
    EXPECT_EQ(toWindows1252(text, &ok), all);
    EXPECT_TRUE(ok);
    // One unknown character among known ones spoils only its own byte.
    EXPECT_EQ(toWindows1252(QStringLiteral("a\u0100\u20ACb"), &ok), QByteArray("a?\x80"
                                                                               "b"));
    EXPECT_FALSE(ok);
}

TEST(Windows1252, FilesAreReadAsUtf8WhenTheyAreValidUtf8)
{
    const QString umlauts = QStringLiteral("Prüfsumme €");
    EXPECT_EQ(decodeAnsiText(umlauts.toUtf8()), umlauts);
    EXPECT_EQ(decodeAnsiText(toWindows1252(umlauts)), umlauts);
    EXPECT_TRUE(isValidUtf8(umlauts.toUtf8()));
    EXPECT_FALSE(isValidUtf8(toWindows1252(umlauts)));
}

} // namespace

namespace {

// The characters decodeFileName gives, written as UTF-16 code units.
QString units(std::initializer_list<char16_t> codes)
{
    QString text;
    for (const char16_t c : codes)
        text.append(QChar(c));
    return text;
}

} // namespace

// Every single byte: ASCII stays itself, every other byte alone is no valid
// UTF-8 and stands for itself as U+DC80..U+DCFF; each comes back exactly.
TEST(FileNames, EverySingleByteRoundTrips)
{
    for (int b = 1; b < 256; ++b) {
        const QByteArray bytes(1, char(b));
        const QString text = decodeFileName(bytes);
        ASSERT_EQ(text.size(), 1) << b;
        EXPECT_EQ(text.at(0).unicode(), b < 0x80 ? b : 0xDC00 + b) << b;
        EXPECT_EQ(encodeFileName(text), bytes) << b;
        EXPECT_EQ(hasRawNameBytes(text), b >= 0x80) << b;
    }
}

// Valid sequences decode as UTF-8; the bytes of every invalid one are kept
// one by one, and the text gives the very same bytes back.
TEST(FileNames, MixedValidAndInvalidSequences)
{
    const struct
    {
        const char *what;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"Latin-1 byte in a name", QByteArray("caf\xe9.txt"), QStringLiteral("caf") + units({0xDCE9}) + ".txt"},
        {"byte-order mark bytes reversed", QByteArray("\xff\xfe"), units({0xDCFF, 0xDCFE})},
        {"valid two, three and four bytes", QByteArray("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"),
         QString::fromUtf8("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80")},
        {"valid then invalid then valid", QByteArray("\xc3\xa9\xe9\xc3\xa9"),
         QString::fromUtf8("\xc3\xa9") + units({0xDCE9}) + QString::fromUtf8("\xc3\xa9")},
        {"stray continuation bytes",
         QByteArray("a\x80\xbf"
                    "b"),
         QStringLiteral("a") + units({0xDC80, 0xDCBF}) + "b"},
        {"truncated three-byte sequence", QByteArray("\xe2\x82"), units({0xDCE2, 0xDC82})},
        {"truncated before ASCII", QByteArray("\xe2\x82x"), units({0xDCE2, 0xDC82}) + "x"},
        {"overlong slash", QByteArray("\xc0\xaf"), units({0xDCC0, 0xDCAF})},
        {"overlong three-byte NUL", QByteArray("\xe0\x80\x80"), units({0xDCE0, 0xDC80, 0xDC80})},
        {"overlong four-byte", QByteArray("\xf0\x82\x82\xac"), units({0xDCF0, 0xDC82, 0xDC82, 0xDCAC})},
        {"encoded high surrogate", QByteArray("\xed\xa0\x80"), units({0xDCED, 0xDCA0, 0xDC80})},
        {"encoded low surrogate", QByteArray("\xed\xbf\xbf"), units({0xDCED, 0xDCBF, 0xDCBF})},
        {"beyond U+10FFFF", QByteArray("\xf4\x90\x80\x80"), units({0xDCF4, 0xDC90, 0xDC80, 0xDC80})},
        {"last code point", QByteArray("\xf4\x8f\xbf\xbf"), units({0xDBFF, 0xDFFF})},
        {"escape-like bytes written as UTF-8", QByteArray("\xed\xb3\xa9"), units({0xDCED, 0xDCB3, 0xDCA9})},
    };
    for (const auto &c : cases) {
        const QString text = decodeFileName(c.bytes);
        EXPECT_EQ(text, c.text) << c.what;
        EXPECT_EQ(encodeFileName(text), c.bytes) << c.what;
        EXPECT_EQ(hasRawNameBytes(text), !isValidUtf8(c.bytes)) << c.what;
    }
}

// Text from elsewhere: valid text is plain UTF-8, and a lone surrogate that
// stands for no byte never turns into one.
TEST(FileNames, EncodingOtherText)
{
    const QString ordinary = QString::fromUtf8("/home/Jürgen/Prüfsummen \xf0\x9f\x98\x80.md5");
    EXPECT_EQ(encodeFileName(ordinary), ordinary.toUtf8());
    EXPECT_FALSE(hasRawNameBytes(ordinary));
    EXPECT_EQ(encodeFileName(units({'a', 0xD800, 'b'})), QByteArray("a\xef\xbf\xbd"
                                                                    "b"));
    EXPECT_EQ(encodeFileName(units({0xDC41})), QByteArray("\xef\xbf\xbd"));
    EXPECT_EQ(encodeFileName(units({0xDC7F})), QByteArray("\xef\xbf\xbd"));
    // A surrogate pair whose low half lies in the escape range is one character.
    EXPECT_EQ(encodeFileName(units({0xD800, 0xDC80})), QByteArray("\xf0\x90\x82\x80"));
    EXPECT_FALSE(hasRawNameBytes(units({0xD800, 0xDC80})));
}

// Names appended one after another to a buffer that is kept (as a line of a
// check file is built): each lands after what was there, byte for byte.
TEST(FileNames, AppendedAfterEachOther)
{
    QByteArray out("start|");
    QByteArray expected = out;
    const QString names[] = {QStringLiteral("plain/ascii.txt"), QString(), QString::fromUtf8("\xc3\xa9tude"),
                             QStringLiteral("dir/") + units({0xDCE9}) + QStringLiteral("x"),
                             QString::fromUtf8("long ascii run before the end \xe2\x82\xac"), QStringLiteral("z")};
    for (const QString &name : names) {
        appendFileName(out, name);
        expected += encodeFileName(name);
        expected += '|';
        out += '|';
        EXPECT_EQ(out, expected) << qPrintable(name);
    }
    EXPECT_EQ(expected, QByteArray("start|plain/ascii.txt||\xc3\xa9tude|dir/\xe9x|long ascii run before the end "
                                   "\xe2\x82\xac|z|"));
    // A buffer emptied for the next line keeps nothing of the last.
    out.truncate(0);
    appendFileName(out, QStringLiteral("next"));
    EXPECT_EQ(out, QByteArray("next"));
}
