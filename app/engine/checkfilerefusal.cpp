// Why a file given to verify is neither a check file nor a task file.

#include "app/engine/checkfilerefusal.h"

#include "app/core/checkfileformat.h"
#include "app/core/files.h"
#include "app/core/language.h"
#include "app/core/textcodec.h"
#include "app/engine/cfiles.h"
#include "app/engine/reasontexts.h"
#include "app/engine/virtualfs.h"
#include "app/engine/visiblecontrols.h"

#include <QFile>
#include <QTextBoundaryFinder>

namespace {

// A line as a message quotes it: at most 60 characters, then "…", cut
// between two characters (never inside one that takes two UTF-16 units, or
// between a character and the marks that belong to it); no control
// character acts.
QString quotedLine(const QByteArray &bytes)
{
    // The cut is counted in UTF-16 units but moved back to a character boundary: if unit 60 falls
    // inside a surrogate pair, toPreviousBoundary gives 59, and 59 units plus "…" are shown.
    constexpr qsizetype shownChars = 60;
    QString text = decodeAnsiText(bytes);
    // Callers remove only the line feed, so the carriage return of a CRLF line is removed here and
    // is not quoted.
    if (text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    if (text.size() > shownChars) {
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
        characters.setPosition(shownChars);
        // qMax keeps the cut at 0 or more in case no earlier boundary is found.
        const qsizetype cut = characters.isAtBoundary() ? shownChars : characters.toPreviousBoundary();
        text = text.left(qMax<qsizetype>(cut, 0)) + QStringLiteral("…");
    }
    return QStringLiteral("\u201E") + runfiles::visibleControlsText(text) + QStringLiteral("\u201C");
}

// "digest, blank, blank or '*', name": the lines other tools list digests in.
bool isBlankSeparatedDigestLine(const QByteArray &line)
{
    // 35 bytes is the least that can match: 32 hex digits, two separator bytes and at least one
    // byte of name.
    if (line.size() < 35)
        return false;
    for (qsizetype i = 0; i < 32; ++i) {
        if (!checkfile::isHexDigit(uchar(line.at(i))))
            return false;
    }
    return line.at(32) == ' ' && (line.at(33) == ' ' || line.at(33) == '*');
}

} // namespace

QString givenFileUnreadableKind(const QString &path)
{
    // An empty kind means a regular file or one that is not there; only then, and only for a
    // non-empty path, is the virtual file system probed.
    const QString kind = fileKindText(otherKind(path));
    if (kind.isEmpty() && !path.isEmpty() && virtualfs::fileIsVirtual(encodeFileName(path), true))
        return virtualFileSystemText();
    return kind;
}

QString checkFileRefusalReason(const QString &path)
{
    QFile file;
    // A file that cannot be opened as a regular file gets no reason, as the header promises.
    if (!openRegularFile(file, path))
        return QString();
    const qint64 size = file.size();
    if (size == 0)
        return getText(QStringLiteral("Reason.CheckFileEmpty"), QStringLiteral("Die Datei ist leer."));
    // The first line is read with a limit, so a file without line breaks is not read whole here.
    QByteArray first = file.readLine(4096);
    if (first.endsWith('\n'))
        first.chop(1);
    // A first line that is no header is told apart: a listing of digest lines with blanks gets its
    // own text, and any other line gets the general one.
    if (!checkfile::isHeaderStart(first)) {
        if (isBlankSeparatedDigestLine(first))
            return getText(QStringLiteral("Reason.CheckFileBlankSeparated"),
                           QStringLiteral("Zeile 1 (%1) trennt Prüfsumme und Name durch Leerzeichen.\r\nErwartet werden "
                                          "Kopfzeilen, die mit \";\" beginnen, und Einträge aus 32 Zeichen "
                                          "Prüfsumme, einem Tabulator und dem Pfad."))
                .replace(QStringLiteral("%1"), quotedLine(first));
        return getText(QStringLiteral("Reason.CheckFileFirstLine"),
                       QStringLiteral("Zeile 1 (%1) beginnt nicht mit \";\".\r\nErwartet wird eine Kopfzeile, die mit "
                                      "\";\" beginnt."))
            .replace(QStringLiteral("%1"), quotedLine(first));
    }
    qint32 nth = 0;
    // A last line that is an entry means neither the first nor the last line decides the refusal,
    // so no reason is given.
    const QString last = cFiles().readLastLine(path, true, nth);
    if (checkfile::isEntryLine(last))
        return QString();
    // The last line's number, counted where the file is small enough to be
    // read for it.
    constexpr qint64 countedUpTo = 64 * 1024 * 1024;
    QString which = getText(QStringLiteral("Reason.CheckFileLastLine"), QStringLiteral("Die letzte Zeile"));
    // The file is still open from the first line, so it is rewound and read again for the count.
    // Trailing blanks and line breaks are dropped first: "a\nb\n\n" keeps "a\nb", which has one
    // '\n', so it has 2 lines.
    if (size <= countedUpTo && file.seek(0)) {
        const QByteArray bytes = file.readAll();
        qsizetype end = bytes.size();
        while (end > 0 && (bytes.at(end - 1) == '\n' || bytes.at(end - 1) == '\r' || bytes.at(end - 1) == ' '
                           || bytes.at(end - 1) == '\t'))
            --end;
        // One is added because the last line has no line feed after the trimmed end.
        const qsizetype lines = std::count(bytes.cbegin(), bytes.cbegin() + end, '\n') + 1;
        which = getText(QStringLiteral("Reason.CheckFileLastLineNumber"), QStringLiteral("Die letzte Zeile (Zeile %1)"))
                    .replace(QStringLiteral("%1"), QString::number(lines));
    }
    return getText(QStringLiteral("Reason.CheckFileNoEntry"),
                   QStringLiteral("%1, %2, ist kein Eintrag.\r\nErwartet werden 32 Zeichen Prüfsumme, ein Tabulator "
                                  "und der Pfad."))
        .replace(QStringLiteral("%1"), which)
        .replace(QStringLiteral("%2"), quotedLine(last.toUtf8()));
}

QString damagedRootLineReason(qint64 line, const QByteArray &bytes)
{
    return getText(QStringLiteral("Reason.CheckFileRootLine"),
                   QStringLiteral("Zeile %1 (%2) ist eine beschädigte root-Zeile: nach dem schließenden "
                                  "Anführungszeichen folgt noch Text, oder es fehlt.\r\nErwartet wird root=\", der "
                                  "Ordner und ein Anführungszeichen am Ende der Zeile."))
        .replace(QStringLiteral("%1"), QString::number(line))
        .replace(QStringLiteral("%2"), quotedLine(bytes));
}
