// The Windows-1252 conversion of texts made on Windows, and the rule that
// reads a file as UTF-8 when it is valid UTF-8.

#include "app/core/textcodec.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

namespace {

// The edges of the code page: ASCII's last character, the block 0x80 to 0x9F
// that differs from Latin-1, Latin-1's first and last, and a character the
// code page lacks.
TEST(Windows1252, BoundaryCharacters)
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
