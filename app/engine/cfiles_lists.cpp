// The file list operations of cFiles: the line index, finding and marking lines, purging marked and repeated lines.

#include "app/engine/cfiles.h"

#include "app/engine/cfiles_parts.h"
#include "app/engine/engineyield.h"
#include "app/engine/enginefailures.h"
#include "app/engine/runfiles.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <memory>
#include <utility>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace cfilesparts;

namespace {

// True only when both stat results name the same inode on the same device with the same size and
// the same modification time to the nanosecond; indexFor keeps its cached index only while this
// holds.
bool sameFileState(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
           && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Up to `size` bytes of an open file from its start; false when it could not
// be read (what was read is kept).
bool readFrom(int fd, qint64 size, QByteArray &data)
{
    // pread reads at explicit offsets, so the descriptor's own position is never moved by the
    // index build.
    data.resize(qsizetype(size));
    qint64 done = 0;
    bool ok = true;
    while (done < data.size()) {
        const ssize_t n = ::pread(fd, data.data() + done, size_t(data.size() - done), done);
        // A read cut short by a signal is retried; another error stops with false, and a zero read
        // (the file shrank meanwhile) stops with true.
        if (n < 0 && errno == EINTR)
            continue;
        ok = n >= 0;
        if (n <= 0)
            break;
        done += n;
    }
    // Whatever ended the loop, only the bytes actually read remain.
    data.truncate(done);
    return ok;
}

// Calls `take(offset, text)` for each line of `data`: the byte offset where
// it starts and its bytes without CR LF or LF.
template<typename Take>
void forEachLine(const QByteArray &data, Take take)
{
    qint64 start = 0;
    while (start < data.size()) {
        // A last line without LF still counts, and data ending in LF gives no extra empty line:
        // "a\r\nb" yields (0, "a") and (3, "b").
        qint64 end = data.indexOf('\n', start);
        if (end < 0)
            end = data.size();
        qint64 textEnd = end;
        if (textEnd > start && data.at(textEnd - 1) == '\r')
            --textEnd;
        take(start, QByteArrayView(data.constData() + start, textEnd - start));
        start = end + 1;
    }
}

} // namespace

void cFiles::dropIndex()
{
    m_index.reset();
}

void cFiles::killFile(const QString &path)
{
    // The cached index holds this file's descriptor and offsets, so it goes before the file does;
    // a missing file is no failure.
    if (m_index && m_index->file == path)
        dropIndex();
    if (fileExists(path) && ::unlink(encodeFileName(path).constData()) != 0)
        fail(kErrPathAccess, path);
}

cFiles::LineIndex *cFiles::indexFor(const QString &file)
{
    const QByteArray local = encodeFileName(file);
    struct stat now;
    if (::stat(local.constData(), &now) != 0) {
        // A missing file is created empty: the search finds nothing.
        dropIndex();
        QFile create(file);
        // Append creates the file without emptying one that appeared since the stat.
        if (!create.open(QIODevice::WriteOnly | QIODevice::Append))
            fail(kErrPathAccess, file);
        create.close();
        if (::stat(local.constData(), &now) != 0)
            fail(kErrFileNotFound, file);
    }
    // findInFile refreshes the stored state after its own writes, so marking does not force a
    // rebuild here.
    if (m_index && m_index->file == file && sameFileState(m_index->state, now))
        return m_index.get();

    dropIndex();
    auto index = std::make_unique<LineIndex>();
    index->file = file;
    // Read-write because findInFile writes mark symbols through this descriptor.
    index->fd.reset(::open(local.constData(), O_RDWR | O_CLOEXEC));
    if (index->fd.get() < 0)
        fail(kErrPathAccess, file);
    if (::fstat(index->fd.get(), &index->state) != 0)
        fail(kErrPathAccess, file);

    QByteArray data;
    readFrom(index->fd.get(), qint64(index->state.st_size), data);
    index->lines.reserve(data.count('\n') + 1);
    // Equal lines collect every offset, in ascending order since the data is read front to back.
    forEachLine(data, [&](qint64 start, QByteArrayView text) { index->lines[decodeFileName(text)].append(start); });
    m_index = std::move(index);
    return m_index.get();
}

bool cFiles::findInFile(const QString &file, const QString &search, qint32 Buffer, bool mark, const QString &markSym)
{
    Q_UNUSED(Buffer);
    m_cancel = false;
    engineYield();
    if (m_cancel)
        return false;

    LineIndex *index = indexFor(file);
    // Only a whole line equal to `search` matches; Buffer plays no part.
    auto it = index->lines.find(search);
    if (it == index->lines.end() || it->isEmpty())
        return false;
    if (!mark || markSym.isEmpty())
        return true;

    // The lowest offset is taken, so repeated calls mark equal lines in file order until none is
    // left.
    const qint64 offset = it->takeFirst();
    QByteArray lineBytes = encodeFileName(search);
    const QByteArray sym = markSym.toUtf8();
    if (it->isEmpty())
        index->lines.erase(it);
    // The symbol overwrites the line's first bytes in place; the file's size does not change.
    if (::pwrite(index->fd.get(), sym.constData(), size_t(sym.size()), offset) != sym.size())
        fail(kErrDeviceIO, file);
    // The marked line now reads differently.
    lineBytes.replace(0, qMin(sym.size(), lineBytes.size()), sym);
    QList<qint64> &marked = index->lines[decodeFileName(lineBytes)];
    // lower_bound keeps the new text's offsets ascending.
    marked.insert(std::lower_bound(marked.begin(), marked.end(), offset), offset);
    ::fstat(index->fd.get(), &index->state);
    return true;
}

qint32 cFiles::clearFile(const QString &source, const QString &Temp, bool onceEach)
{
    m_cancel = false;
    try {
        // The source is about to be replaced, so an index of it would describe a file that is
        // gone.
        if (m_index && (m_index->file == source || m_index->file == Temp))
            dropIndex();
        killFile(Temp);
        QFile out(Temp);
        QFile in(source);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Append))
            fail(kErrPathAccess, Temp);
        if (!in.open(QIODevice::ReadOnly))
            fail(kErrFileNotFound, source);

        qint32 count = 0;
        // The old count line is skipped; ten blanks take its place so patchCount can write the new
        // digits there.
        if (!in.atEnd())
            in.readLine();
        if (out.write(kCountLine) != kCountLine.size())
            fail(kErrDeviceIO, Temp);
        QByteArray buffer;
        QSet<QByteArray> listed;
        while (!in.atEnd() && !m_cancel) {
            const QByteArray line = runfiles::chopLineEnd(in.readLine());
            bool repeated = false;
            if (onceEach && !line.startsWith('>')) {
                // A file is the same however its location was written
                // ("/t/./d" and "/t/d"): compared by its path made clean.
                const bool clean = !line.contains("/.") && !line.contains("//");
                // A line is repeated when inserting its key leaves the set's size unchanged; the
                // first of equal lines is kept.
                const qsizetype before = listed.size();
                listed.insert(clean ? line : encodeFileName(QDir::cleanPath(decodeFileName(line))));
                repeated = listed.size() == before;
            }
            // Marked lines, starting with '>', are dropped whether or not onceEach is set.
            if (!line.startsWith('>') && !repeated) {
                buffer += line;
                buffer += kCrLf;
                ++count;
                if (buffer.size() >= 256 * 1024) {
                    if (out.write(buffer) != buffer.size())
                        fail(kErrDeviceIO, Temp);
                    buffer.clear();
                }
            }
            // A cancel seen here ends the copying early; what was copied is still counted and
            // replaces the source.
            engineYield();
        }
        if (out.write(buffer) != buffer.size())
            fail(kErrDeviceIO, Temp);
        in.close();
        if (!out.flush())
            fail(kErrDeviceIO, Temp);
        out.close();
        // A qint32 count has at most ten digits, so it fits in the ten blanks.
        patchCount(Temp, count);

        // The purged list takes the place of the old one in one step.
        if (::rename(encodeFileName(Temp).constData(), encodeFileName(source).constData()) != 0)
            fail(kErrPathAccess, source);
        killFile(Temp);
        return count;
    } catch (const cFilesError &error) {
        // A cFilesError is reported and 0 returned, the same result as an empty list.
        reportEngineError(error.description);
        return 0;
    }
}
