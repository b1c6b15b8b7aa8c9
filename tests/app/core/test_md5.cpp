/*
 * Checks cMD5::CalculateMD5 against fixed digests, against the standard MD5 from
 * QCryptographicHash, and against its input rules. The text is hashed as Windows-1252 bytes. A
 * last block of 56 bytes, or of 57 to 63 bytes in a text longer than 64 bytes, follows a padding
 * rule of its own and gives a digest other than the standard one. Longer texts or characters the
 * code page lacks throw std::overflow_error.
 */
#include "app/core/md5.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QString>

#include <stdexcept>

namespace {

QString as(int count)
{
    return QString(count, QLatin1Char('a'));
}

// Reference digest: the standard MD5 of the given bytes as lowercase hex, fed with the Latin-1
// bytes of all-'a' texts.
QString rfcMd5(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

struct Vector
{
    QString text;
    const char *digest;
};

} // namespace

TEST(TextMd5, MatchesKnownDigestsWithThePaddingQuirk)
{
    const Vector vectors[] = {
        {QString(), "d41d8cd98f00b204e9800998ecf8427e"},
        {QStringLiteral("abc"), "900150983cd24fb0d6963f7d28e17f72"},
        // A last block of exactly 56 bytes gets no 0x80 byte.
        {as(56), "959729528c4d3149aaed8b0aca8859bb"},
        {as(120), "9636cf2d40650b47f6912aac2b8a9649"},
        // Above 64 bytes, the bytes of a 57..63-byte last block from position 56 on are dropped.
        {as(121), "5f2aa09b083787f31cfc627c7902789c"},
        {as(120) + QLatin1Char('b'), "5f2aa09b083787f31cfc627c7902789c"},
    };
    // One object hashes every vector in turn, so no digest may depend on earlier calls.
    cMD5 md5;
    for (const Vector &v : vectors)
        EXPECT_EQ(md5.CalculateMD5(v.text), QString::fromLatin1(v.digest)) << v.text.size() << " characters";
}

TEST(TextMd5, AgreesWithRfc1321OutsideThePaddingQuirk)
{
    cMD5 md5;
    // Each length leaves a last block under 56 bytes, a full block, or 57 to 63 bytes within a
    // single block (1000 leaves 40), so the padding quirk does not apply.
    for (int n : {1, 55, 57, 63, 64, 65, 119, 128, 183, 192, 1000}) {
        const QString text = as(n);
        EXPECT_EQ(md5.CalculateMD5(text), rfcMd5(text.toLatin1())) << n;
    }
    // And differs where the padding rule is its own.
    for (int n : {56, 120, 121, 127, 184, 191, 248})
        EXPECT_NE(md5.CalculateMD5(as(n)), rfcMd5(as(n).toLatin1())) << n;
}

TEST(TextMd5, HashesWindows1252Bytes)
{
    cMD5 md5;
    // "Grüße €" in Windows-1252: ü=FC, ß=DF, €=80.
    const QString text = QStringLiteral("Grüße €");
    EXPECT_EQ(md5.CalculateMD5(text), rfcMd5(QByteArray("Gr\xFC\xDF"
                                                        "e \x80")));
}

TEST(TextMd5, LengthLimitAndCharactersOutsideTheCodePage)
{
    cMD5 md5;
    const QString ok = md5.CalculateMD5(as(32767));
    EXPECT_EQ(ok.size(), 32);
    EXPECT_THROW(md5.CalculateMD5(as(32768)), std::overflow_error);
    EXPECT_THROW(md5.CalculateMD5(QStringLiteral("ab\u4e2d")), std::overflow_error);
    // The object is usable again after an error.
    EXPECT_EQ(md5.CalculateMD5(QStringLiteral("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
}

TEST(TextMd5, ResultIsLowerCaseHex)
{
    cMD5 md5;
    // The input ends in upper-case XYZ, so lowercase output cannot come from the input's case.
    for (int n = 0; n < 200; n += 7) {
        const QString digest = md5.CalculateMD5(as(n) + QStringLiteral("XYZ"));
        ASSERT_EQ(digest.size(), 32);
        for (const QChar c : digest)
            EXPECT_TRUE((c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                        || (c >= QLatin1Char('a') && c <= QLatin1Char('f')))
                << qPrintable(digest);
    }
}
