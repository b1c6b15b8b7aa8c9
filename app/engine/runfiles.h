#pragma once

// Small pieces shared by the engine's verification, task update and report:
// reading and writing the lines of check files and work files.

#include "app/engine/cfiles.h"

#include <QByteArray>
#include <QFileDevice>
#include <QIODevice>
#include <QString>

#include <algorithm>
#include <functional>
#include <utility>

namespace runfiles {

inline const QByteArray &crLf()
{
    static const QByteArray bytes = QByteArrayLiteral("\r\n");
    return bytes;
}

// A line as read by readLine, without its CR LF or LF.
inline QByteArray chopLineEnd(QByteArray line)
{
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// Writes the bytes or throws the engine's file error.
inline void put(QIODevice &out, const QByteArray &bytes, const QString &path)
{
    if (out.write(bytes) != bytes.size())
        throw cFilesError{57, QStringLiteral("Device I/O error: ") + path + QStringLiteral(" (") + out.errorString()
                                  + QLatin1Char(')')};
}

// Writes one line of text (UTF-8) followed by CR LF.
inline void putLine(QIODevice &out, const QString &text, const QString &path)
{
    QByteArray bytes = text.toUtf8();
    bytes += crLf();
    put(out, bytes, path);
}

// Opens the file or throws the engine's file error.
inline void openOrFail(QFileDevice &file, QIODevice::OpenMode mode)
{
    if (!file.open(mode))
        throw cFilesError{75, QStringLiteral("Path/File access error: ") + file.fileName() + QStringLiteral(" (")
                                  + file.errorString() + QLatin1Char(')')};
}

// The integer part of n / total * scale + offset, kept within 0..100; a total
// of 0 counts as the end of the scale.
inline qint16 progress(double n, double total, double scale, double offset)
{
    const double value = total > 0 ? n / total * scale + offset : scale + offset;
    return qint16(std::clamp(int(value), 0, 100));
}

inline QString withSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// A path as it may stand on one line of a line-based work file or report: a
// line break in a file name would split the line, so it is shown as "?".
inline QString oneLine(QString path)
{
    path.replace(QLatin1Char('\r'), QLatin1Char('?'));
    path.replace(QLatin1Char('\n'), QLatin1Char('?'));
    return path;
}

// Reads items one ahead: while the caller works on the item it took, the next
// one is already known (the engine names its file to the library, which may
// read it meanwhile).
template<typename Item>
class LookAhead
{
public:
    // `read` fills its argument with the next item; false at the end.
    explicit LookAhead(std::function<bool(Item &)> read)
        : m_read(std::move(read))
    {
        m_haveNext = m_read(m_next);
    }

    // Moves the next item into `item` and reads the one after it; false at the end.
    bool take(Item &item)
    {
        if (!m_haveNext)
            return false;
        item = std::move(m_next);
        m_next = Item();
        m_haveNext = m_read(m_next);
        return true;
    }

    // The item after the one taken last; null at the end.
    const Item *peek() const { return m_haveNext ? &m_next : nullptr; }

private:
    std::function<bool(Item &)> m_read;
    Item m_next{};
    bool m_haveNext = false;
};

} // namespace runfiles
