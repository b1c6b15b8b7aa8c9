// The check-file format: how its lines are written and read.

#include "app/core/checkfileformat.h"

#include "app/core/datekeys.h"
#include "app/core/files.h"
#include "app/core/taskblockkeys.h"
#include "app/core/textcodec.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace checkfile {

namespace {

constexpr qsizetype kDigestChars = 32;
// The key of the count (files), "=" and the opening double quote stand
// before the count.
constexpr qint64 kCountOffset = qint64(sizeof(blockkey::files)) - 1 + 2;
// Characters of an overlong path a message shows.
constexpr qsizetype kShownChars = 120;

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

// The number of characters (code points) of a text.
qsizetype characterCount(QStringView text)
{
    qsizetype count = 0;
    for (const QChar c : text)
        count += c.isLowSurrogate() ? 0 : 1;
    return count;
}

} // namespace

QString optionSuffix(bool subfolders, bool hidden)
{
    if (!subfolders && hidden)
        return QStringLiteral(" -h");
    if (subfolders && !hidden)
        return QStringLiteral(" -s");
    if (!subfolders && !hidden)
        return QStringLiteral(" -n");
    return QString();
}

QString headerTemplate(const QString &commentLines)
{
    return commentLines + QStringLiteral("; <datetime><O>\r\n");
}

QString headerText(const QString &pattern, const QString &option, const QDateTime &now)
{
    QString text = pattern;
    text.replace(QStringLiteral("<datetime>"), formatDateTime(now));
    text.replace(QStringLiteral("<O>"), option);
    return text;
}

QString typesLine(const QString &types)
{
    return QStringLiteral("; types=\"") + types + QLatin1Char('"');
}

QString typesOfLine(QStringView line)
{
    const QLatin1String key("types=\"");
    if (!line.startsWith(QLatin1Char(';')))
        return QString();
    const QStringView rest = line.sliced(1).trimmed();
    if (!rest.startsWith(key, Qt::CaseInsensitive) || rest.size() < key.size() + 1 || !rest.endsWith(QLatin1Char('"')))
        return QString();
    const QStringView types = rest.sliced(key.size(), rest.size() - key.size() - 1);
    return types.isEmpty() ? QStringLiteral("") : types.toString();
}

QByteArray lineBytes(const QString &text)
{
    QByteArray bytes;
    if (text.isEmpty())
        return bytes;
    // A text that breaks its lines with LF alone is written the same way.
    QString body = text;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QStringView line : QStringView(body).split(QLatin1Char('\n'))) {
        appendFileName(bytes, line);
        bytes += kLineEnd;
    }
    return bytes;
}

QString rootLine(const QString &folder)
{
    return QStringLiteral("root=\"") + folder + QStringLiteral("\"\r\n");
}

namespace {

// What stands before the count: files=".
QString countOpening()
{
    return blockkey::writtenKey(blockkey::files) + QStringLiteral("=\"");
}

} // namespace

QString blockCountLine()
{
    return countOpening() + QLatin1Char('"') + QString(10, QLatin1Char(' '));
}

QString countText(qint64 count)
{
    return countOpening() + QString::number(count) + QLatin1Char('"');
}

void appendEntry(QByteArray &out, QStringView digest, QStringView path)
{
    appendFileName(out, digest);
    out += '\t';
    appendFileName(out, path);
    out += kLineEnd;
}

QString entryText(QStringView digest, QStringView path)
{
    QString text;
    text.reserve(digest.size() + path.size() + 3);
    return text.append(digest).append(QLatin1Char('\t')).append(path).append(QLatin1String("\r\n"));
}

bool Writer::put(const QByteArray &bytes)
{
    return m_out.write(bytes) == bytes.size();
}

bool Writer::header(const QString &pattern, const QString &option, const QDateTime &now, const QString &types)
{
    QString text = headerText(pattern, option, now);
    // The line of types stands last in the header, before its empty line.
    // (Types that hold a line break cannot stand on it: none is written, and
    // the file's verification searches all files, as for one made before.)
    if (!types.isEmpty() && text.endsWith(QLatin1String("\r\n")) && !types.contains(QLatin1Char('\n'))
        && !types.contains(QLatin1Char('\r')))
        text += typesLine(types) + QStringLiteral("\r\n");
    return put(lineBytes(text));
}

bool Writer::rootLine(const QString &folder)
{
    return put(lineBytes(checkfile::rootLine(folder)));
}

bool Writer::taskBlock(const QString &block)
{
    // The block carries names the user chose: written as they are, without
    // replacing "<datetime>" or "<O>" in them.
    if (!block.isEmpty())
        m_blockStart = m_out.pos();
    return put(lineBytes(block));
}

bool Writer::entry(QStringView digest, QStringView path)
{
    m_line.truncate(0); // the buffer stays for the next entry
    appendEntry(m_line, digest, path);
    return put(m_line);
}

bool Writer::entry(QStringView digest, QByteArrayView pathBytes)
{
    // The line is laid out in place: the digest's digits as bytes (any other
    // character as a name's would be), the TAB, the path's bytes, CR LF.
    const qsizetype size = digest.size() + 1 + pathBytes.size() + 2;
    m_line.resize(size);
    char *out = m_line.data();
    qsizetype i = 0;
    for (; i < digest.size() && digest[i].unicode() < 0x80; ++i)
        out[i] = char(digest[i].unicode());
    if (i < digest.size()) {
        m_line.truncate(0);
        appendFileName(m_line, digest);
        m_line += '\t';
        m_line += pathBytes;
        m_line += kLineEnd;
        return put(m_line);
    }
    out += i;
    *out++ = '\t';
    std::memcpy(out, pathBytes.data(), size_t(pathBytes.size()));
    out += pathBytes.size();
    *out++ = '\r';
    *out = '\n';
    return m_out.write(m_line.constData(), size) == size;
}

bool Writer::lines(const QString &text)
{
    return put(lineBytes(text));
}

bool Writer::count(qint64 entries)
{
    if (m_blockStart < 0)
        return true;
    const qint64 end = m_out.pos();
    const QByteArray number = QByteArray::number(entries) + '"';
    return m_out.seek(m_blockStart + kCountOffset) && put(number) && m_out.seek(end);
}

bool rewriteCount(const QString &path, qint64 offset, qint64 room, qint64 count, QString *error)
{
    const QByteArray text = countText(count).toLatin1();
    QFile file;
    auto failed = [&] {
        if (error)
            *error = path + QStringLiteral(" (") + file.errorString() + QLatin1Char(')');
        return false;
    };
    if (text.size() <= room) {
        if (!openFileByName(file, path, QIODevice::ReadWrite) || !file.seek(offset)
            || file.write(text) != text.size())
            return failed();
        return file.flush() || failed();
    }
    if (!openFileByName(file, path, QIODevice::ReadOnly))
        return failed();
    QByteArray data = file.readAll();
    file.close();
    data.replace(offset, room, text);
    if (!openFileByName(file, path, QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        return failed();
    return file.flush() || failed();
}

bool isEntryLine(QStringView line)
{
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    // 32 characters take at most two UTF-16 units each.
    return tab >= kDigestChars && tab <= 2 * kDigestChars && characterCount(line.first(tab)) == kDigestChars;
}

bool isEntryBytes(QByteArrayView line)
{
    const qsizetype tab = line.indexOf('\t');
    // 32 characters take at most four bytes each.
    if (tab < kDigestChars || tab > 4 * kDigestChars)
        return false;
    const QByteArrayView field = line.first(tab);
    // 32 characters of ASCII are 32 characters under either reading.
    if (tab == kDigestChars && std::all_of(field.begin(), field.end(), [](char c) { return uchar(c) < 0x80; }))
        return true;
    // A line that is not valid UTF-8 is read as Windows-1252: a byte is a character.
    if (!isValidUtf8(QByteArray::fromRawData(line.data(), line.size())))
        return tab == kDigestChars;
    qsizetype count = 0;
    for (const char c : field)
        count += (uchar(c) & 0xc0) == 0x80 ? 0 : 1;
    return count == kDigestChars;
}

bool isRootLine(QStringView line)
{
    return !line.contains(QLatin1Char('\t'))
           && line.trimmed().startsWith(QLatin1String("ROOT=\""), Qt::CaseInsensitive);
}

bool isWholeRootLine(QStringView line)
{
    // ROOT=" and a closing double quote at the end: at least 7 characters.
    const QStringView trimmed = line.trimmed();
    return isRootLine(line) && trimmed.size() >= 7 && trimmed.endsWith(QLatin1Char('"'));
}

bool isHeaderStart(QByteArrayView firstLine)
{
    return firstLine.startsWith(';');
}

bool looksLikeCheckFile(QByteArrayView firstLine, QStringView lastLine)
{
    return isEntryLine(lastLine) && isHeaderStart(firstLine);
}

bool isFullPath(QStringView pathText)
{
    return pathText.startsWith(QLatin1Char('/'));
}

bool isHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

namespace {

// The damage of a digest alone.
EntryDamage digestDamage(QStringView digest)
{
    // A character that is no digit is what is wrong, whatever the length:
    // "é" counts as one character and two bytes.
    if (!std::all_of(digest.begin(), digest.end(), [](QChar c) { return isHexDigit(c.unicode()); }))
        return EntryDamage::digestNotHex;
    if (digest.size() != kDigestChars)
        return EntryDamage::digestLength;
    return EntryDamage::none;
}

} // namespace

EntryDamage entryDamage(QStringView digest, QStringView path)
{
    const EntryDamage damage = digestDamage(digest);
    return damage == EntryDamage::none && path.isEmpty() ? EntryDamage::noName : damage;
}

EntryDamage entryDamage(QByteArrayView line)
{
    const qsizetype tab = line.indexOf('\t');
    const QByteArrayView digest = tab < 0 ? line : line.first(tab);
    const bool named = tab >= 0 && tab + 1 < line.size();
    if (digest.size() == kDigestChars
        && std::all_of(digest.begin(), digest.end(), [](char c) { return isHexDigit(uchar(c)); }))
        return named ? EntryDamage::none : EntryDamage::noName;
    // Anything else is read as the line is read, to count its characters.
    const QString text =
        isValidUtf8(line.toByteArray()) ? QString::fromUtf8(digest) : fromWindows1252(digest.toByteArray());
    return digestDamage(text);
}

namespace {

char16_t unitAt(QStringView line, qsizetype i)
{
    return line[i].unicode();
}
char16_t unitAt(QByteArrayView line, qsizetype i)
{
    return uchar(line[i]);
}

// What begins a line that holds a TAB before the entries and is no entry
// for that: a header line, or a root line (whatever its TAB).
template<typename Line>
bool isHeaderOrRootLine(Line line)
{
    if (!line.isEmpty() && unitAt(line, 0) == u';')
        return true;
    qsizetype i = 0;
    while (i < line.size() && (unitAt(line, i) == u' ' || unitAt(line, i) == u'\t'))
        ++i;
    for (const char16_t key : u"ROOT=\"") {
        if (key == 0)
            break;
        if (i >= line.size())
            return false;
        const char16_t c = unitAt(line, i++);
        if (c != key && !(key >= u'A' && key <= u'Z' && c == key + (u'a' - u'A')))
            return false;
    }
    return true;
}

} // namespace

bool isDamagedEarlyEntry(QStringView line)
{
    return line.contains(QLatin1Char('\t')) && !isEntryLine(line) && !isHeaderOrRootLine(line);
}

bool isDamagedEarlyEntry(QByteArrayView line)
{
    return line.contains('\t') && !isEntryBytes(line) && !isHeaderOrRootLine(line);
}

qsizetype digestCharacters(QStringView digest)
{
    return characterCount(digest);
}

QStringView firstNonHexCharacter(QStringView digest)
{
    for (qsizetype i = 0; i < digest.size(); ++i) {
        if (isHexDigit(digest[i].unicode()))
            continue;
        const bool pair = digest[i].isHighSurrogate() && i + 1 < digest.size() && digest[i + 1].isLowSurrogate();
        return digest.sliced(i, pair ? 2 : 1);
    }
    return QStringView();
}

bool sameDigest(QStringView stored, QStringView fresh)
{
    // Digests are ASCII hexadecimal digits: compared here with ASCII case
    // folding; anything else (another character, another length) is left
    // to the full comparison, which folds every character.
    if (stored.size() == fresh.size()) {
        qsizetype i = 0;
        for (; i < stored.size(); ++i) {
            const char16_t a = stored[i].unicode();
            const char16_t b = fresh[i].unicode();
            if (a >= 0x80 || b >= 0x80)
                break;
            const char16_t lower = a | 0x20;
            if (a != b && (lower != (b | 0x20) || lower < u'a' || lower > u'z'))
                return false;
        }
        if (i == stored.size())
            return true;
    }
    return stored.compare(fresh, Qt::CaseInsensitive) == 0;
}

namespace {

// Whether a path holds "//" or "/./", or begins with "./": steps the file
// system passes over.
bool hasEmptySteps(QStringView path)
{
    if (path.startsWith(QLatin1String("./")))
        return true;
    for (qsizetype at = path.indexOf(QLatin1Char('/')); at >= 0 && at + 1 < path.size();
         at = path.indexOf(QLatin1Char('/'), at + 1)) {
        const QChar next = path[at + 1];
        if (next == QLatin1Char('/')
            || (next == QLatin1Char('.') && at + 2 < path.size() && path[at + 2] == QLatin1Char('/')))
            return true;
    }
    return false;
}

// The path with "//" as "/", "/./" as "/" and a leading "./" dropped, as the
// file system reads them; ".." stays, as a link before it decides where it
// leads.
QString withoutEmptySteps(QStringView path)
{
    QString out;
    out.reserve(path.size());
    qsizetype i = 0;
    while (path.sliced(i).startsWith(QLatin1String("./"))) {
        i += 2;
        while (i < path.size() && path[i] == QLatin1Char('/'))
            ++i; // ".//a" is "a", never "/a"
    }
    for (; i < path.size(); ++i) {
        const QChar c = path[i];
        if (c == QLatin1Char('/') && !out.isEmpty() && out.back() == QLatin1Char('/'))
            continue;
        if (c == QLatin1Char('.') && out.endsWith(QLatin1Char('/')) && i + 1 < path.size()
            && path[i + 1] == QLatin1Char('/')) {
            ++i; // "/./": the "." and its "/" are passed over
            continue;
        }
        out.append(c);
    }
    return out;
}

} // namespace

QString entryPath(const QString &base, QStringView pathText)
{
    if (hasEmptySteps(pathText))
        return entryPath(base, withoutEmptySteps(pathText));
    if (isFullPath(pathText))
        return pathText.toString();
    QString path;
    path.reserve(base.size() + pathText.size());
    return path.append(base).append(pathText);
}

// The number of bytes encodeFileName gives for the text, counted without
// making them: a byte kept from a name that is not UTF-8 is one byte.
static qsizetype encodedSize(QStringView text)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x80)
            bytes += 1;
        else if (c < 0x800)
            bytes += 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            bytes += 4;
            ++i;
        } else if (c >= 0xdc80 && c <= 0xdcff)
            bytes += 1;
        else
            bytes += 3;
    }
    return bytes;
}

bool isPathTooLong(QStringView path)
{
    // At least one byte a character, at most three a UTF-16 unit: the bytes
    // are counted only where the length alone does not tell.
    if (path.size() > kMaxPathBytes)
        return true;
    if (path.size() * 3 <= kMaxPathBytes)
        return false;
    return encodedSize(path) > kMaxPathBytes;
}

QString shownPath(QStringView path)
{
    if (!isPathTooLong(path))
        return path.toString();
    return path.first(kShownChars).toString() + QStringLiteral("… (") + QString::number(encodedSize(path))
           + QStringLiteral(" Bytes)");
}

} // namespace checkfile
