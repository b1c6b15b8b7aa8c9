// The check-file format: how its lines are written and read.

#pragma once

// The check file: how its lines are written (Writer) and the rules by which
// each line is read; the reader of a whole file, which applies these rules
// line by line, is checkfile::Reader beside it (checkfilereader.h). Every
// writer (a folder's or a task's run, the update of a task file, the
// verification's rewritten copy, the hash list export) and every reader (the
// verification, the task update, the check-file probes, the task file's
// loader) goes through these two, so that a change of the format is a change
// of them and their tests.
//
// A check file is text; every line, the last one included, ends with CR LF.
// Its sections, in this order:
//  1. Header lines: the header template with every "<datetime>" replaced by
//     the date and time and every "<O>" by the option suffix (below). The
//     template ends with a line break, so an empty line follows.
//  2. Root line (optional): root="<hashed folder>/", then an empty line.
//     Written when the check file does not stand in the folder it lists.
//  3. Task block (task files only): its first line is files="" and ten
//     blanks, over which the number of entries is written once they are
//     written (files="n"); then the block's other lines and an empty line.
//  4. Entry lines: 32 characters of digest, a TAB, the path: relative to the
//     hashed folder in a folder's check file, the full path in a task file
//     and in the export.
//
// Reading: the first line with a TAB and exactly 32 characters before its
// first TAB starts the entries (isEntryLine); lines before it without a TAB
// are header, root or block lines, lines with a TAB and another first field
// are header, root or block lines. From there on every line holding a TAB is
// an entry (Reader::entry); one whose digest is not 32 hexadecimal digits or
// that names no file is damaged (entryDamage). Before the first entry, a line
// holding a TAB that is neither a header line nor a root line is a damaged
// entry too (isDamagedEarlyEntry): what a line is, is told by what begins it,
// never by the length of its first field. Each entry is read where it points
// (entryPath): a full path as it stands, a relative one below the hashed
// folder, whatever the other entries are, "./", "//" and "/./" read as the
// file system reads them.

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringView>

namespace checkfile {

// The option suffix of a folder's header: " -h" (no subfolders), " -s" (no
// hidden files), " -n" (neither), "" (both).
QString optionSuffix(bool subfolders, bool hidden);

// The header template: the comment lines (the language's, each ending with
// a line break) and the line of date, time and options.
QString headerTemplate(const QString &commentLines);

// The header template with "<datetime>" replaced by `now` (short date and
// long time) and "<O>" by `option`.
QString headerText(const QString &pattern, const QString &option, const QDateTime &now);

// The header's comment line that names the file types a folder's check file
// was made for (`types` as a location holds them: "pdf,txt"), without line
// break: ; types="pdf,txt". Written only for a choice of types; other readers
// pass over it as they pass over every comment line.
QString typesLine(const QString &types);
// The types such a line names; a null string when the line is none.
QString typesOfLine(QStringView line);

// The bytes of a text written as lines: each piece between line breaks (CR LF,
// or LF alone) followed by CR LF; file names that are not valid UTF-8 keep
// their bytes. An empty text gives nothing.
QByteArray lineBytes(const QString &text);

// The root line of a check file that lists `folder` (which ends with "/"),
// with its line break.
QString rootLine(const QString &folder);

// The first line of a task block before its count is known, without line break.
QString blockCountLine();

// The text the count of a task file stands as once written: files="n".
QString countText(qint64 count);

// Appends an entry line (digest, TAB, path, CR LF) to `out`.
void appendEntry(QByteArray &out, QStringView digest, QStringView path);
// The same line as text (the clipboard's form of the hash list export):
// encoded as file names are, it gives the bytes appendEntry writes.
QString entryText(QStringView digest, QStringView path);

// Writes a check file section by section onto a device. Each call gives false
// when the device did not take the bytes; its errorString says why.
class Writer
{
public:
    explicit Writer(QIODevice &out)
        : m_out(out)
    {
    }

    // With `types` not empty, the header ends with the line of types.
    bool header(const QString &pattern, const QString &option, const QDateTime &now,
                const QString &types = QString());
    bool rootLine(const QString &folder);
    // The block's text (every line ended by CR LF), as the task gives it; the
    // place of its first line is kept for count().
    bool taskBlock(const QString &block);
    bool entry(QStringView digest, QStringView path);
    // The same with the path's bytes as encodeFileName gives them.
    bool entry(QStringView digest, QByteArrayView pathBytes);
    // Lines written as they stand (a copied header line, a report's lines).
    bool lines(const QString &text);
    // Writes the number of entries into the block's first line, in place;
    // the device's position stays where it was. Nothing without a block.
    bool count(qint64 entries);

private:
    bool put(const QByteArray &bytes);

    QIODevice &m_out;
    qint64 m_blockStart = -1;
    QByteArray m_line;
};

// Writes files="n" at byte `offset` of the file over the `room` bytes that
// the old count text takes up to the end of its line; when the new text is
// longer than that room (a count edited by hand), the line is rewritten with
// it. False with the reason in `error` when the file cannot be written.
bool rewriteCount(const QString &path, qint64 offset, qint64 room, qint64 count, QString *error);

// --- Reading ---

// The one rule for an entry line: its first TAB follows exactly 32
// characters (of any kind: whether they are hexadecimal digits is not asked).
bool isEntryLine(QStringView line);
// The same rule for the bytes of a line, read as the program reads text
// files: UTF-8 when the line is valid UTF-8, Windows-1252 (one character a
// byte) otherwise.
bool isEntryBytes(QByteArrayView line);

// A root line: no TAB, and, blanks trimmed and upper-cased, it begins with
// ROOT=". Only lines before the first entry line count.
bool isRootLine(QStringView line);
// A root line that is whole: after its closing double quote (the line's last
// character, blanks trimmed) nothing follows. Any other root line is damage
// of the file: it names no folder.
bool isWholeRootLine(QStringView line);

// The first line of a check file begins with ";".
bool isHeaderStart(QByteArrayView firstLine);

// True when a file with this first line and this last non-blank line looks
// like a check file.
bool looksLikeCheckFile(QByteArrayView firstLine, QStringView lastLine);

// An entry's path that is a full path (the hash list export, a task file):
// used as it stands instead of below the check file's root.
bool isFullPath(QStringView pathText);

// What keeps an entry from being verified: its digest is not 32 hexadecimal
// digits (of either case), or it names no file. A digest holding a character
// that is no hexadecimal digit is said so whatever its length (a character
// beyond ASCII takes more than one byte: its count of characters would
// mislead). Such a line is damaged: it
// is named and kept as it stands, and nothing is judged from it.
enum class EntryDamage {
    none,
    digestLength, // the digest has another number of characters
    digestNotHex, // a character of the digest is no hexadecimal digit
    noName, // nothing follows the TAB
};
EntryDamage entryDamage(QStringView digest, QStringView path);
// The same for the bytes of an entry line: the digest's bytes before the
// first TAB (32 hexadecimal digits are 32 bytes under either reading of a
// line), the path's after it.
EntryDamage entryDamage(QByteArrayView line);
// A line before the first entry that holds a TAB but does not start the
// entries (isEntryLine), and is neither a header line (";") nor a root line
// (ROOT=" after blanks, any case): an entry whose digest or name is damaged.
// It does not start the entries: the census counts it as damaged, not as an
// entry.
bool isDamagedEarlyEntry(QStringView line);
bool isDamagedEarlyEntry(QByteArrayView line);
// The digest's number of characters and its first character that is no
// hexadecimal digit (none when all are), for the words that name the damage.
qsizetype digestCharacters(QStringView digest);
QStringView firstNonHexCharacter(QStringView digest);

// 0-9, a-f or A-F: a digit of a digest as any tool writes it.
bool isHexDigit(char16_t c);

// Whether a stored digest names the same content as a fresh one: hex digits
// are read in either case, as other tools write them in capitals.
bool sameDigest(QStringView stored, QStringView fresh);

// Where an entry's path points: a full path as it stands, any other below
// `base` (a folder ending with "/"); "//" and "/./" stand for "/" and a
// leading "./" for nothing, as the file system reads them (".." is left to
// the file system: a link before it decides where it leads).
QString entryPath(const QString &base, QStringView pathText);

// No line of a check file or task file is longer than this many bytes (the
// longest the program writes is an entry of the longest path, some 4 KiB): a
// file with a longer line is none of either kind, and is refused as soon as
// that line is met, without holding it whole.
inline constexpr qsizetype kMaxLineBytes = 16 * 1024 * 1024;

// No path on this system is longer than this many bytes: an entry naming a
// longer one is refused as invalid before anything else looks at it.
inline constexpr qsizetype kMaxPathBytes = 4096;
bool isPathTooLong(QStringView path);
// A path as a message may name it: a path longer than allowed is cut to its
// first characters, an ellipsis and its length in bytes.
QString shownPath(QStringView path);

// The folder options the header of a folder's check file carries.
struct FolderOptions
{
    bool subfolders = true;
    bool hidden = true;
};

} // namespace checkfile
