// The reader of check files and task files, the counterpart of
// checkfile::Writer: the lines of a file (LineReader) and, taken from them in
// one pass, what the format's sections hold (Reader): the header's folder
// options, the root line, the task block and the census of the entries with
// their damage. The rules of a single line are in checkfileformat.h.
#pragma once

#include "app/core/checkfileformat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringView>

#include <memory>

namespace checkfile {

// Reads the lines of a device through a buffer of its own: one read per
// chunk and no allocation per line (QIODevice::readLine without a size makes
// a buffer of the device's chunk size for every line). Also used for the
// engine's line-based work files.
class LineReader
{
public:
    // `maxLine`: the longest line taken (bytes without its line end; 0: no
    // limit). A longer one is not read whole: the reading ends there (tooLong()).
    explicit LineReader(QIODevice &in, qsizetype maxLine = 0)
        : m_in(in)
        , m_maxLine(maxLine)
    {
    }

    // The next line without its LF or CR LF, valid until the next call; false
    // at the end, when the device could not be read (failed()) and at a line
    // longer than the limit (tooLong()).
    inline bool next(QByteArrayView &line);

    bool failed() const { return m_failed; }
    // The line last given is the file's last and lost its line end (the file
    // was cut short inside it); cutBytes() are its bytes as they stand.
    bool cutOff() const { return m_cutOff; }
    const QByteArray &cutBytes() const { return m_cutBytes; }
    // The reading ended at a line longer than the limit.
    bool tooLong() const { return m_tooLong; }

private:
    static constexpr qint64 kChunk = 64 * 1024;
    QIODevice &m_in;
    qsizetype m_maxLine = 0;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    // Where the search for the next line end goes on: no LF stands between
    // m_pos and it.
    qsizetype m_searched = 0;
    bool m_end = false;
    bool m_failed = false;
    bool m_cutOff = false;
    QByteArray m_cutBytes;
    bool m_tooLong = false;
};

// Inline: it is called for every line of files of millions of lines.
bool LineReader::next(QByteArrayView &line)
{
    if (m_tooLong)
        return false;
    for (;;) {
        // Only the bytes not yet searched are searched: a line that takes
        // many reads costs the time of reading it, not its square.
        const qsizetype end = m_buffer.indexOf('\n', qMax(m_pos, m_searched));
        if (end >= 0) {
            line = QByteArrayView(m_buffer.constData() + m_pos, end - m_pos);
            m_pos = end + 1;
            break;
        }
        m_searched = m_buffer.size();
        if (m_end || m_failed) {
            // A read that failed leaves no whole line behind it: what
            // was read of the line is none.
            if (m_failed || m_pos >= m_buffer.size())
                return false;
            line = QByteArrayView(m_buffer.constData() + m_pos, m_buffer.size() - m_pos);
            m_pos = m_buffer.size();
            // The file ends inside this line: it was cut short there.
            m_cutOff = true;
            m_cutBytes = line.toByteArray();
            break;
        }
        // CR LF: one byte more than the line may stand before its LF.
        if (m_maxLine > 0 && m_buffer.size() - m_pos > m_maxLine + 1) {
            m_tooLong = true;
            m_buffer = QByteArray();
            return false;
        }
        m_buffer.remove(0, m_pos);
        m_searched -= m_pos;
        m_pos = 0;
        const qsizetype kept = m_buffer.size();
        m_buffer.resize(kept + kChunk);
        const qint64 n = m_in.read(m_buffer.data() + kept, kChunk);
        m_buffer.resize(kept + qMax<qint64>(n, 0));
        if (n < 0)
            m_failed = true;
        else if (n == 0)
            m_end = true;
    }
    if (line.endsWith('\r'))
        line.chop(1);
    if (m_maxLine > 0 && line.size() > m_maxLine) {
        m_tooLong = true;
        return false;
    }
    return true;
}

// An entry line split at its first TAB: the digest before it and the path
// after it, both as they stand (a TAB in the path stays in the path), and
// what keeps it from being verified (entryDamage). A line without a TAB is no
// entry: `hasTab` is false, digest and path are empty.
struct EntryLine
{
    bool hasTab = false;
    QStringView digest;
    QStringView path;
    EntryDamage damage = EntryDamage::none;
};

// What a file's entries are, counted by the Reader: how many there are and
// whether they all name full paths. The entries begin as isEntryBytes says,
// and from there on every line with a TAB is one.
class EntryCensus
{
public:
    // The entry lines.
    qint64 entries() const { return m_entries; }
    // The lines from the first entry on, that one included (0 without entries).
    qint64 linesFromFirstEntry() const { return m_linesFromFirst; }
    // There are entries, and every one names a full path (the hash list
    // export): no folder's files are listed, so none is searched.
    bool fullPathsOnly() const { return m_entries > 0 && m_relative == 0; }
    // The entries that are damaged (entryDamage, or before the first entry
    // isDamagedEarlyEntry), and the first of them: its line's number in the
    // file (from 1) and its bytes.
    qint64 damagedEntries() const { return m_damaged; }
    qint64 firstDamagedLine() const { return m_firstDamagedLine; }
    const QByteArray &firstDamagedBytes() const { return m_firstDamagedBytes; }
    // Whether a relative entry's path holds "/", and whether one holds "\":
    // what tells how the file separates its folders.
    bool relativeWithSlash() const { return m_relativeSlash; }
    bool relativeWithBackslash() const { return m_relativeBackslash; }

private:
    friend class Reader;
    // Line `number` (from 1) of the file.
    void take(QByteArrayView line, qint64 number);
    void damaged(QByteArrayView line, qint64 number);

    qint64 m_damaged = 0;
    qint64 m_firstDamagedLine = 0;
    QByteArray m_firstDamagedBytes;
    qint64 m_entries = 0;
    qint64 m_linesFromFirst = 0;
    qint64 m_relative = 0;
    bool m_relativeSlash = false;
    bool m_relativeBackslash = false;
};

// The task block of a task file, found line by line from the top: the header
// ends at the first empty line after a ";" line; the first line after it that
// begins with "FILES" (any case) and holds no TAB starts the block, which
// runs to the first empty line or line with a TAB. A file whose entries begin
// before a block is no task file.
class TaskBlock
{
public:
    enum Step {
        More, // more lines may tell
        Done, // the block is complete
        NotTaskFile, // the file cannot be a task file
    };

    Step step() const { return m_step; }
    // After the last line: true when the file holds a task block.
    bool found() const { return m_step != NotTaskFile && !m_first && !m_lines.isEmpty(); }
    // After the last line: true when the block was ended by an empty line or
    // an entry; false when the file ends inside it, as a file cut short by a
    // copy, a sync or a full disk does (the block is always ended when written).
    bool closed() const { return m_blockEnded; }
    // The block's lines, without line breaks.
    const QList<QByteArray> &lines() const { return m_lines; }
    // No block was found, but a line after the header begins with a key of
    // one (such as name= or location=): a task file whose first block line
    // was damaged, never a plain check file.
    bool strayBlockLine() const { return m_strayBlockLine; }

private:
    friend class Reader;
    explicit TaskBlock(bool checkFileShape)
        : m_checkFileShape(checkFileShape)
    {
    }
    void take(QByteArrayView line);
    Step stepInBlock(QByteArrayView line);

    bool m_checkFileShape;
    Step m_step = More;
    bool m_first = true;
    bool m_headerSeen = false;
    bool m_headerEnded = false;
    bool m_inBlock = false;
    bool m_blockEnded = false;
    bool m_strayBlockLine = false;
    QList<QByteArray> m_lines;
};

// Reads a check file or task file line by line and applies the format's
// rules to each line: its census (EntryCensus), the folder options of its header
// (the first header line (";") longer than 4 characters that ends, upper-cased,
// in "-S", "-H" or "-N" decides; the search ends at the first empty line
// after a header line and after 50 lines) and the file types of its line of
// types in the same lines, its root line (the first line
// before the entries that isRootLine), and its task block (TaskBlock). What
// is known so far can be asked at any line; a caller stops reading once it
// knows what it needs.
class Reader
{
public:
    // How the task block is looked for. A file that passed
    // looksLikeCheckFile (`checkFile`) ends its block search at the block's
    // end. A task file whose run found no file has no entry and so not that
    // shape (`other`); it must then begin with a header line and hold no
    // entry line anywhere.
    enum class Shape { checkFile, other };

    // A reader of lines given to take().
    explicit Reader(Shape shape = Shape::checkFile);
    // A reader of the lines of `in` (next()); no line longer than `maxLine`
    // bytes is held (0: no limit, for a file the program wrote itself).
    explicit Reader(QIODevice &in, Shape shape = Shape::checkFile, qsizetype maxLine = kMaxLineBytes);
    ~Reader();
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    // Reads the next line of the device and takes it: its bytes without the
    // line end, valid until the next call. False at the end, when the device
    // could not be read (failed()) and at a line longer than any of a check
    // file (tooLong()).
    bool next(QByteArrayView &line);
    // Takes the file's next line (its bytes without the line end).
    void take(QByteArrayView line);

    // The lines taken.
    qint64 lines() const { return m_lines; }
    const EntryCensus &census() const { return m_census; }
    FolderOptions folderOptions() const { return m_options; }
    // No further line can change the folder options; the file types.
    bool folderOptionsKnown() const { return m_optionsDone; }
    bool fileTypesKnown() const { return m_typesDone; }
    // The file types the header's line of types names (typesOfLine), read
    // with the folder options; a null string without such a line.
    const QString &fileTypes() const { return m_types; }
    // The first root line's bytes (empty: none before the entries), and its
    // line's number in the file (from 1).
    const QByteArray &rootLine() const { return m_rootLine; }
    qint64 rootLineNumber() const { return m_rootLineNumber; }
    // The entries have begun: no root line follows.
    bool entriesBegun() const { return m_census.linesFromFirstEntry() > 0; }
    const TaskBlock &taskBlock() const { return m_block; }

    bool failed() const;
    bool tooLong() const;
    bool cutOff() const;
    const QByteArray &cutBytes() const;

    // The text of a line (as the program reads text files) split as an entry.
    static EntryLine entry(QStringView line);

private:
    void takeOption(QByteArrayView line);
    void takeRoot(QByteArrayView line);

    std::unique_ptr<LineReader> m_source;
    qint64 m_lines = 0;
    EntryCensus m_census;
    FolderOptions m_options;
    bool m_optionsDone = false;
    bool m_typesDone = false;
    bool m_headerSeen = false;
    QString m_types;
    QByteArray m_rootLine;
    qint64 m_rootLineNumber = 0;
    bool m_rootDone = false;
    TaskBlock m_block;
};

// The n-th line from the end of a file (0: the last) without its line end
// and CRs, blank lines passed over when `skipBlankLines`; empty when the scan
// reaches the start of the file first. Read back from the end a chunk at a
// time, no further than lines of kMaxLineBytes could reach, however large
// the file.
QByteArray lastLine(QIODevice &in, bool skipBlankLines, qint32 &nthLastLine);

// The check-file probe: whether the file's first line and its last
// non-blank line give it a check file's shape (looksLikeCheckFile). A file
// whose first bytes are no header line is refused without reading on.
bool hasCheckFileShape(QIODevice &in);

} // namespace checkfile
