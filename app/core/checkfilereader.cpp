// The reader of check files and task files: the sections a pass finds, the probe and the last line.

#include "app/core/checkfilereader.h"

#include "app/core/taskblockkeys.h"
#include "app/core/textcodec.h"

#include <algorithm>
#include <iterator>
#include <memory>

namespace checkfile {

namespace {

// The header lines searched for the folder options.
constexpr qint64 kFolderOptionLines = 50;

// A line that begins with a key of the task block after its count: the key
// (blanks removed, any case) and "=".
bool isBlockKeyLine(QByteArrayView line)
{
    if (line.contains('\t'))
        return false;
    QByteArray key = line.first(qMin<qsizetype>(line.size(), 32)).toByteArray();
    const qsizetype equals = key.indexOf('=');
    if (equals < 0)
        return false;
    key = key.left(equals).replace(' ', QByteArray()).toUpper();
    return key != blockkey::files
           && std::any_of(std::begin(blockkey::all), std::end(blockkey::all),
                          [&key](const char *k) { return key == k; });
}

} // namespace

void EntryCensus::damaged(QByteArrayView line, qint64 number)
{
    if (m_damaged++ == 0) {
        m_firstDamagedLine = number;
        m_firstDamagedBytes = line.toByteArray();
    }
}

void EntryCensus::take(QByteArrayView line, qint64 number)
{
    if (m_linesFromFirst == 0 && !isEntryBytes(line)) {
        if (isDamagedEarlyEntry(line))
            damaged(line, number);
        return;
    }
    ++m_linesFromFirst;
    const qsizetype tab = line.indexOf('\t');
    if (tab < 0)
        return;
    ++m_entries;
    if (entryDamage(line) != EntryDamage::none)
        damaged(line, number);
    // A full path begins with "/" in either reading of the bytes; "/" and
    // "\" are the same bytes in either reading too.
    const QByteArrayView path = line.sliced(tab + 1);
    if (path.startsWith('/'))
        return;
    ++m_relative;
    m_relativeSlash = m_relativeSlash || path.contains('/');
    m_relativeBackslash = m_relativeBackslash || path.contains('\\');
}

void TaskBlock::take(QByteArrayView line)
{
    if (m_first && !m_checkFileShape && !isHeaderStart(line)) {
        m_step = NotTaskFile;
        return;
    }
    m_first = false;
    if (m_blockEnded) {
        // Only a file without a good last line gets here: it must hold no
        // entry at all.
        if (isEntryBytes(line))
            m_step = NotTaskFile;
        return;
    }
    if (m_inBlock) {
        m_step = stepInBlock(line);
        return;
    }
    if (!m_headerEnded) {
        if (line.startsWith(';'))
            m_headerSeen = true;
        else if (line.isEmpty() && m_headerSeen)
            m_headerEnded = true;
        return;
    }
    constexpr qsizetype kCountKeySize = sizeof(blockkey::files) - 1;
    if (line.first(qMin(kCountKeySize, line.size())).toByteArray().toUpper() == blockkey::files
        && !line.contains('\t')) {
        m_inBlock = true;
        m_lines.append(line.toByteArray());
        return;
    }
    // The entries have begun without a block: a plain check file.
    if (isEntryBytes(line))
        m_step = NotTaskFile;
    else
        m_strayBlockLine = m_strayBlockLine || isBlockKeyLine(line);
}

TaskBlock::Step TaskBlock::stepInBlock(QByteArrayView line)
{
    if (line.isEmpty() || line.contains('\t')) {
        m_blockEnded = true;
        if (m_checkFileShape)
            return Done;
        return isEntryBytes(line) ? NotTaskFile : More;
    }
    m_lines.append(line.toByteArray());
    return More;
}

Reader::Reader(Shape shape)
    : m_block(shape == Shape::checkFile)
{
}

Reader::Reader(QIODevice &in, Shape shape, qsizetype maxLine)
    : m_source(std::make_unique<LineReader>(in, maxLine))
    , m_block(shape == Shape::checkFile)
{
}

Reader::~Reader() = default;

bool Reader::next(QByteArrayView &line)
{
    if (!m_source || !m_source->next(line))
        return false;
    take(line);
    return true;
}

void Reader::take(QByteArrayView line)
{
    ++m_lines;
    m_census.take(line, m_lines);
    if (!m_optionsDone || !m_typesDone)
        takeOption(line);
    if (!m_rootDone)
        takeRoot(line);
    if (m_block.m_step == TaskBlock::More)
        m_block.take(line);
}

void Reader::takeOption(QByteArrayView line)
{
    if (line.startsWith(';')) {
        // Counted in characters of the line as the program reads it.
        const QString text = decodeAnsiText(QByteArray::fromRawData(line.data(), line.size()));
        if (m_types.isNull()) {
            m_types = typesOfLine(text);
            m_typesDone = !m_types.isNull();
        }
        if (text.size() > 4 && !m_optionsDone) {
            const QStringView suffix = QStringView(text).last(2);
            if (suffix.compare(QLatin1String("-S"), Qt::CaseInsensitive) == 0) {
                m_options.hidden = false;
                m_optionsDone = true;
            } else if (suffix.compare(QLatin1String("-H"), Qt::CaseInsensitive) == 0) {
                m_options.subfolders = false;
                m_optionsDone = true;
            } else if (suffix.compare(QLatin1String("-N"), Qt::CaseInsensitive) == 0) {
                m_options.subfolders = false;
                m_options.hidden = false;
                m_optionsDone = true;
            }
        }
        m_headerSeen = true;
    } else if (line.isEmpty() && m_headerSeen) {
        m_optionsDone = true;
        m_typesDone = true;
    }
    if (m_lines >= kFolderOptionLines) {
        m_optionsDone = true;
        m_typesDone = true;
    }
}

void Reader::takeRoot(QByteArrayView line)
{
    if (entriesBegun()) {
        m_rootDone = true;
        return;
    }
    // Only a line holding ="  can be one: the others are not decoded.
    if (!line.contains("=\"") || !isRootLine(decodeAnsiText(QByteArray::fromRawData(line.data(), line.size()))))
        return;
    m_rootLine = line.toByteArray();
    m_rootLineNumber = m_lines;
    m_rootDone = true;
}

bool Reader::failed() const
{
    return m_source && m_source->failed();
}

bool Reader::tooLong() const
{
    return m_source && m_source->tooLong();
}

bool Reader::cutOff() const
{
    return m_source && m_source->cutOff();
}

const QByteArray &Reader::cutBytes() const
{
    static const QByteArray none;
    return m_source ? m_source->cutBytes() : none;
}

EntryLine Reader::entry(QStringView line)
{
    EntryLine entry;
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    if (tab < 0)
        return entry;
    entry.hasTab = true;
    entry.digest = line.first(tab);
    entry.path = line.sliced(tab + 1);
    entry.damage = entryDamage(entry.digest, entry.path);
    return entry;
}

QByteArray lastLine(QIODevice &in, bool skipBlankLines, qint32 &nthLastLine)
{
    const qint64 length = in.size();
    if (length <= 0)
        return QByteArray();

    // No line of a check file is longer than kMaxLineBytes: the
    // scan looks back no further than such lines (with their line ends, and
    // a few blank lines after them) could reach, however large the file.
    const qint64 reach = (qint64(qMax(nthLastLine, 0)) + 1) * (kMaxLineBytes + 2) + 64 * 1024;
    const qint64 floor = qMax<qint64>(0, length - reach);

    // The position of the last LF before `end`, found by reading backwards
    // a chunk at a time (the chunk read last is kept: blank lines at the end
    // are found in it); -1 when there is none after `floor`.
    constexpr qint64 kChunk = 64 * 1024;
    QByteArray chunk;
    qint64 chunkStart = length;
    auto lineFeedBefore = [&](qint64 end) -> qint64 {
        while (end > floor) {
            if (end <= chunkStart || end > chunkStart + chunk.size()) {
                const qint64 start = qMax<qint64>(floor, end - kChunk);
                if (!in.seek(start))
                    return -1;
                chunk = in.read(end - start);
                if (chunk.size() != end - start)
                    return -1;
                chunkStart = start;
            }
            const qsizetype at = chunk.lastIndexOf('\n', end - chunkStart - 1);
            if (at >= 0)
                return chunkStart + at;
            end = chunkStart;
        }
        return -1;
    };

    // The line end after the last line is not part of it; a file without a
    // final line end still gives its last line whole.
    qint64 pos = length;
    in.seek(length - 1);
    if (in.read(1) == "\n")
        pos = length - 1;

    QByteArray line;
    while (nthLastLine >= 0) {
        for (;;) {
            const qint64 lineFeed = lineFeedBefore(pos);
            if (lineFeed < 0)
                return QByteArray(); // the scan passed the start of the file
            in.seek(lineFeed + 1);
            line = in.read(pos - lineFeed - 1);
            line.replace('\r', QByteArray()); // CR is no part of a line's text
            pos = lineFeed;
            if (!skipBlankLines || !line.trimmed().isEmpty())
                break;
        }
        --nthLastLine;
    }
    return line;
}


bool hasCheckFileShape(QIODevice &in)
{
    // The first bytes refuse most files that are none, before the end of a
    // file of any size is looked for.
    const QByteArray first = in.readLine(4);
    if (!isHeaderStart(first))
        return false;
    qint32 nth = 0;
    return looksLikeCheckFile(first, decodeAnsiText(lastLine(in, true, nth)));
}

} // namespace checkfile
