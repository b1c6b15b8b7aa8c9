/*
 * Tests loading the protected language file from the program folder and looking up its texts.
 * protect() builds file content the way the loader must take it apart: an MD5 digest over the
 * plain text with the key appended, then the scrambled bytes as hex in lines of 64 digits.
 * LanguageTest points the program folder at a fresh temporary folder and clears the global texts
 * around each test, and install() writes language.lng there and loads it. The tests cover key
 * lookup rules, every reason a file is rejected, tolerated formatting, both encodings, the digest
 * length limit, the key setting file and scrambleBytes.
 */
#include "app/core/language.h"
#include "app/core/md5.h"
#include "app/core/programstate.h"
#include "app/core/textcodec.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Builds a protected language text the way language files are made: the
// digest, then the scrambled Windows-1252 (or, with utf8, UTF-8) bytes in hex,
// in lines of 64 digits.
QString protect(const QString &plain, const QString &key = defaultLanguageKey(), bool utf8 = false,
                const QString &lineEnd = QStringLiteral("\r\n"))
{
    cMD5 md5;
    // The key is appended before hashing, so a different key or any changed character gives a
    // different digest.
    const QString digest = md5.CalculateMD5(plain + key);
    QByteArray bytes = utf8 ? plain.toUtf8() : toWindows1252(plain);
    scrambleBytes(bytes, key);
    // Body digits are written in upper case. The loader also takes lower-case body digits, but an
    // upper-case digest is rejected, as the tests below show.
    const QString hex = QString::fromLatin1(bytes.toHex().toUpper());
    QString out = digest + lineEnd;
    // 64 hex digits is 32 bytes per line, and each line is followed by lineEnd.
    for (qsizetype i = 0; i < hex.size(); i += 64)
        out += hex.mid(i, 64) + lineEnd;
    return out;
}

class LanguageTest : public ::testing::Test
{
protected:
    // The program folder and the language texts are both global, so both are set here and reset in
    // TearDown.
    void SetUp() override
    {
        programState().texts.languageTexts().clear();
        programState().texts.setLanguageLoaded(false);
        sw::platform::setProgramFolder(m_dir.path());
    }
    void TearDown() override
    {
        programState().texts.languageTexts().clear();
        programState().texts.setLanguageLoaded(false);
        sw::platform::setProgramFolder(QString());
    }

    // Writes "language.lng" into the program folder and loads it as the start does.
    bool install(const QByteArray &content)
    {
        QFile file(m_dir.filePath(QStringLiteral("language.lng")));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(content);
        file.close();
        // The result is the loader's own answer, so a rejected file gives false even though the
        // write worked.
        return programState().texts.loadProgramLanguage();
    }

    QTemporaryDir m_dir;
};

// Covers the line forms the parser meets: a comment, a key before any section, a value containing
// '=', a literal \n and \N, an empty value, a two-character line, a line without '=', and a
// section name padded with spaces.
const QString kSample = QStringLiteral("; a comment line\r\n"
                                       "Top = before any section\r\n"
                                       "[Main]\r\n"
                                       "DataType1 = System files\r\n"
                                       "MixedCase=Keeps Its Case\r\n"
                                       "Equation = b=c\r\n"
                                       "Lines = first\\nsecond\r\n"
                                       "Upper = one\\Ntwo\r\n"
                                       "Empty =\r\n"
                                       "a=\r\n"
                                       "no equals sign here\r\n"
                                       "[ Messages ]\r\n"
                                       "error = Fehler aufgetreten\r\n");

} // namespace

TEST_F(LanguageTest, ValidFileGivesItsTexts)
{
    ASSERT_TRUE(install(protect(kSample).toLatin1()));
    EXPECT_TRUE(programState().texts.languageLoaded());

    struct Case
    {
        const char *key;
        QString expected;
    };
    // A lookup is Section.Key, with case ignored in both parts, and values keep their case. Only
    // the first '=' separates key from value, spaces around key, value and section name are
    // trimmed, a lower-case \n becomes CR LF while \N stays as typed, and a key before any section
    // has no prefix.
    const Case cases[] = {
        {"Main.DataType1", QStringLiteral("System files")},
        {"MAIN.DATATYPE1", QStringLiteral("System files")},
        {"main.datatype1", QStringLiteral("System files")},
        {"Main.MixedCase", QStringLiteral("Keeps Its Case")},
        {"Main.Equation", QStringLiteral("b=c")},
        {"Main.Lines", QStringLiteral("first\r\nsecond")},
        {"Main.Upper", QStringLiteral("one\\Ntwo")},
        {"Top", QStringLiteral("before any section")},
        {"Messages.Error", QStringLiteral("Fehler aufgetreten")},
        // Empty value, skipped two-character line, missing key: the default.
        {"Main.Empty", QStringLiteral("default")},
        {"Main.A", QStringLiteral("default")},
        {"Main.Missing", QStringLiteral("default")},
        {"Main.No equals sign here", QStringLiteral("default")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(getText(QString::fromLatin1(c.key), QStringLiteral("default")), c.expected) << c.key;
}

TEST_F(LanguageTest, RejectedFilesLeaveEveryTextAtItsDefault)
{
    const QString good = protect(kSample);
    QString changedDigest = good;
    // Flips one digit between 0 and 1 and keeps the length the same.
    changedDigest[5] = changedDigest[5] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    QString changedBody = good;
    // The digest takes characters 0 to 31, followed by CR LF at 32 and 33, so 42 is the ninth hex
    // digit of the first body line.
    const qsizetype bodyAt = good.indexOf(QLatin1String("\r\n")) + 10;
    changedBody[bodyAt] = changedBody[bodyAt] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    QString upperDigest = good.left(32).toUpper() + good.mid(32);
    QString withTab = good;
    withTab.insert(bodyAt, QLatin1Char('\t'));
    QString notHex = good;
    notHex[bodyAt] = QLatin1Char('g');

    struct Case
    {
        const char *what;
        QString content;
    };
    const Case cases[] = {
        {"one digest digit changed", changedDigest},
        {"one body digit changed", changedBody},
        {"digest in upper case", upperDigest},
        {"a tab in the text", withTab},
        {"a character that is no hex digit", notHex},
        {"digest only", good.left(32)},
        {"empty file", QString()},
        {"duplicate key", protect(QStringLiteral("[Main]\r\nDataType1=x\r\nOther=y\r\ndatatype1=z\r\n"))},
        {"duplicate key across sections written differently",
         protect(QStringLiteral("[Main]\r\nA1=x\r\n[ MAIN ]\r\na1=y\r\n"))},
        {"made with another key", protect(kSample, QStringLiteral("abcdefghijklmnopqrstuvwx"))},
    };
    for (const Case &c : cases) {
        // Cleared before each case, so a text left from an earlier load cannot stand in for a
        // default.
        programState().texts.languageTexts().clear();
        EXPECT_FALSE(install(c.content.toLatin1())) << c.what;
        EXPECT_FALSE(programState().texts.languageLoaded()) << c.what;
        EXPECT_EQ(getText(QStringLiteral("Main.DataType1"), QStringLiteral("Systemdateien")),
                  QStringLiteral("Systemdateien"))
            << c.what;
        EXPECT_EQ(getText(QStringLiteral("Messages.Error"), QStringLiteral("Fehler")), QStringLiteral("Fehler"))
            << c.what;
    }
}

TEST_F(LanguageTest, LineEndsSpacesAndHexCaseOfTheFile)
{
    const QString crlf = protect(kSample);
    struct Case
    {
        const char *what;
        QString content;
    };
    // Tolerated forms: LF line ends, spaces before and after the whole text, and lower-case body
    // digits.
    const Case cases[] = {
        {"CR LF", crlf},
        {"LF", protect(kSample, defaultLanguageKey(), false, QStringLiteral("\n"))},
        {"spaces around the whole text", QStringLiteral("   ") + crlf + QStringLiteral("  ")},
        {"lower-case body digits", crlf.left(32) + crlf.mid(32).toLower()},
    };
    for (const Case &c : cases) {
        programState().texts.languageTexts().clear();
        EXPECT_TRUE(install(c.content.toLatin1())) << c.what;
        EXPECT_EQ(getText(QStringLiteral("main.mixedcase"), QString()), QStringLiteral("Keeps Its Case")) << c.what;
    }
}

TEST_F(LanguageTest, UmlautsInWindows1252AndInUtf8)
{
    const QString plain = QStringLiteral("[Main]\r\nTitle=Prüfsummen für Größe €\r\n");
    // Texts made on the original platform: the plain bytes are Windows-1252.
    ASSERT_TRUE(install(protect(plain).toLatin1()));
    EXPECT_EQ(getText(QStringLiteral("Main.Title"), QString()), QStringLiteral("Prüfsummen für Größe €"));

    programState().texts.languageTexts().clear();
    // The same text also loads when its plain bytes are UTF-8, and gives the same umlauts and euro
    // sign.
    ASSERT_TRUE(install(protect(plain, defaultLanguageKey(), true).toLatin1()));
    EXPECT_EQ(getText(QStringLiteral("Main.Title"), QString()), QStringLiteral("Prüfsummen für Größe €"));
}

TEST_F(LanguageTest, PlainTextAtTheDigestLimit)
{
    // The digest takes at most 32,767 characters: the plain text and the 24 key characters.
    const QString head = QStringLiteral("[Main]\r\nX=");
    // 32,743 characters plus the 24 key characters make 32,767, the most the digest accepts, so
    // this text just fits.
    const QString fits = head + QString(32743 - head.size(), QLatin1Char('x'));
    ASSERT_EQ(fits.size(), 32743);
    EXPECT_TRUE(install(protect(fits).toLatin1()));

    programState().texts.languageTexts().clear();
    // One more character makes 32,768, past the limit, so loading fails whatever digest heads the
    // file.
    const QString tooLong = fits + QLatin1Char('x');
    // A digest over the over-long text cannot be computed; any digest is rejected.
    QByteArray bytes = toWindows1252(tooLong);
    scrambleBytes(bytes, defaultLanguageKey());
    const QString content = QString(32, QLatin1Char('0')) + QString::fromLatin1(bytes.toHex());
    EXPECT_FALSE(install(content.toLatin1()));
    EXPECT_FALSE(programState().texts.languageLoaded());
}

TEST_F(LanguageTest, KeyComesFromTheProgramFolderSetting)
{
    const QString otherKey = QStringLiteral("zyxwvutsrqponmlkjihgfedc");
    const QString content = protect(kSample, otherKey);
    // Made with a key other than the one in use, the file is rejected until the key setting names
    // that key.
    EXPECT_FALSE(install(content.toLatin1()));

    QFile keyFile(m_dir.filePath(languageKeyFileName()));
    ASSERT_TRUE(keyFile.open(QIODevice::WriteOnly));
    keyFile.write(otherKey.toLatin1() + "\n");
    keyFile.close();
    // languageKey() reads the setting file in the program folder written just above.
    EXPECT_EQ(languageKey(), otherKey);
    programState().texts.languageTexts().clear();
    EXPECT_TRUE(install(content.toLatin1()));

    // A malformed key setting falls back to the built-in default.
    ASSERT_TRUE(keyFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    keyFile.write("Not A Key\n");
    keyFile.close();
    // Text that is not accepted as a key falls back to defaultLanguageKey().
    EXPECT_EQ(languageKey(), defaultLanguageKey());
}

TEST_F(LanguageTest, NoFileAndReleasedTexts)
{
    // With no language.lng in the program folder, loading fails and lookups give their defaults.
    EXPECT_FALSE(programState().texts.loadProgramLanguage());
    EXPECT_FALSE(programState().texts.languageLoaded());
    EXPECT_EQ(getText(QStringLiteral("Main.DataType1"), QStringLiteral("Systemdateien")),
              QStringLiteral("Systemdateien"));

    ASSERT_TRUE(install(protect(kSample).toLatin1()));
    // Releasing the texts after a good load makes lookups give their defaults again.
    programState().texts.releaseLanguageTexts();
    EXPECT_EQ(getText(QStringLiteral("Main.DataType1"), QStringLiteral("Systemdateien")),
              QStringLiteral("Systemdateien"));
}

TEST(LanguageScramble, IsItsOwnInverse)
{
    QByteArray bytes;
    for (int i = 0; i < 600; ++i)
        bytes.append(char(i * 7));
    QByteArray scrambled = bytes;
    // The 600 bytes must change under the default key, and applying the same key a second time
    // restores them, so one call undoes the other.
    scrambleBytes(scrambled, defaultLanguageKey());
    EXPECT_NE(scrambled, bytes);
    scrambleBytes(scrambled, defaultLanguageKey());
    EXPECT_EQ(scrambled, bytes);

    QByteArray unchanged = bytes;
    // An empty key leaves the bytes as they are.
    scrambleBytes(unchanged, QString());
    EXPECT_EQ(unchanged, bytes);
}
