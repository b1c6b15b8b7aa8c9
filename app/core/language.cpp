// The language texts: German defaults, keys and the language file.

#include "app/core/language.h"

#include "app/core/programstate.h"
#include "app/core/md5.h"
#include "app/core/textcodec.h"
#include "platform/paths.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <exception>

namespace {

// The key used when language.key holds no valid key; the mask is mixed into every key byte in
// scrambleBytes.
constexpr char kDefaultKey[] = "q7c2m9x4t1v8k3n6w5p0r2z8";
constexpr std::uint8_t kMask = 0x5A;

// The value of one hex digit in either case. Any other character gives -1, which makes
// decipherLanguageText give up.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// A std::exception thrown by the MD5 calculation counts as a mismatch.
bool digestMatches(const QString &plain, const QString &key, const QString &digest)
{
    try {
        cMD5 md5;
        return md5.CalculateMD5(plain + key) == digest;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

QString getText(const QString &key, const QString &defaultText)
{
    return programState().texts.text(key, defaultText);
}

QString defaultLanguageKey()
{
    return QString::fromLatin1(kDefaultKey);
}

QString languageKeyFileName()
{
    return QStringLiteral("language.key");
}

// Reads the first line of language.key in the program folder. Only a line of exactly 24 lowercase
// letters or digits counts; a missing file or any other line gives the default key.
QString languageKey()
{
    QFile file(sw::platform::programFolder() + QLatin1Char('/') + languageKeyFileName());
    if (file.open(QIODevice::ReadOnly)) {
        const QString line = QString::fromLatin1(file.readLine(256)).trimmed();
        static const QRegularExpression valid(QStringLiteral("^[a-z0-9]{24}$"));
        if (valid.match(line).hasMatch())
            return line;
    }
    return defaultLanguageKey();
}

// Byte i is XORed with key byte i modulo the key length, the mask, and the low 8 bits of i, so the
// same call both scrambles and unscrambles. An empty key leaves the bytes as they are. Worked:
// with a 24-character key, i = 257 uses key byte 17 and position part 1.
void scrambleBytes(QByteArray &bytes, const QString &key)
{
    const qsizetype length = key.size();
    if (length == 0)
        return;
    const QByteArray keyBytes = toWindows1252(key);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const std::uint8_t k = std::uint8_t(keyBytes.at(i % length)) ^ kMask;
        bytes[i] = char(std::uint8_t(bytes.at(i)) ^ k ^ std::uint8_t(i & 0xFF));
    }
}

// The text is a 32-character digest followed by hex pairs; line breaks are dropped first so the
// hex may be wrapped. A text of 32 characters or fewer, an odd hex length or any non-hex character
// gives an empty result, and so does a digest that fits neither reading.
QString decipherLanguageText(const QString &text, const QString &key)
{
    QString protectedText = trimBlanks(text);
    // CR LF and LF line ends are both line ends, wherever they stand.
    protectedText.remove(QLatin1String("\r\n"));
    protectedText.remove(QLatin1Char('\n'));

    if (protectedText.size() <= 32)
        return {};
    const QString hexPart = protectedText.mid(32);
    if (hexPart.size() % 2 != 0)
        return {};
    QByteArray bytes(hexPart.size() / 2, '\0');
    for (qsizetype k = 0; k < bytes.size(); ++k) {
        const int high = hexValue(hexPart.at(2 * k));
        const int low = hexValue(hexPart.at(2 * k + 1));
        if (high < 0 || low < 0)
            return {};
        bytes[k] = char(high * 16 + low);
    }
    scrambleBytes(bytes, key);

    // The digest is compared with the MD5 of the plain text with the key appended, so a file only
    // opens with the key it was made for.
    const QString digest = protectedText.left(32);
    // Files made for the program hold Windows-1252 text; one whose text is
    // UTF-8 is read as such when its digest fits that reading.
    if (isValidUtf8(bytes)) {
        const QString utf8 = QString::fromUtf8(bytes);
        if (digestMatches(utf8, key, digest))
            return utf8;
    }
    const QString ansi = fromWindows1252(bytes);
    if (digestMatches(ansi, key, digest))
        return ansi;
    return {};
}

bool loadLanguageFile(const QString &path, QHash<QString, QString> &texts, const QString &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString plain = decipherLanguageText(decodeAnsiText(file.readAll()), key);
    if (plain.isEmpty())
        return false;

    // Lines of up to two characters are skipped. Section headers and names are uppercased while
    // values keep their case, and a name in section S is stored as "S.NAME". A key already present
    // in texts, whether from this file or from before the call, makes the load answer false.
    static const QRegularExpression lineEnd(QStringLiteral("\r?\n"));
    const QStringList lines = plain.split(lineEnd);
    QString section;
    for (const QString &raw : lines) {
        if (raw.size() <= 2)
            continue;
        const QString line = trimBlanks(raw).toUpper();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = trimBlanks(line.mid(1, line.size() - 2));
            continue;
        }
        if (line.startsWith(QLatin1Char(';')))
            continue;
        const qsizetype equals = raw.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString name = trimBlanks(raw.left(equals)).toUpper();
        const QString value = trimBlanks(raw.mid(equals + 1));
        const QString entryKey = section.isEmpty() ? name : section + QLatin1Char('.') + name;
        if (texts.contains(entryKey))
            return false;
        texts.insert(entryKey, value);
    }
    return true;
}


