// Verifying check files and task files: checkFile.

#include "app/core/datekeys.h"
#include "app/core/textcodec.h"
#include "app/engine/cfilehash.h"
#include "app/engine/engineyield.h"
#include "app/engine/runfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <exception>

#include <sys/stat.h>

using namespace runfiles;

namespace {

const QString kTab = QStringLiteral("\t");

// Where the count of a task file stands in the rewritten check file.
struct CountPatch
{
    qint64 offset = -1; // byte offset of the text files="<total>"
    qint64 room = 0; // bytes from there to the end of its line
};

// Writes "files=", a double quote, the number and a double quote over the
// old count. When the old line has no room for it (a file edited by hand),
// the line is rewritten with the longer text.
void patchCount(const QString &path, const CountPatch &patch, qint64 count)
{
    if (patch.offset < 0)
        return;
    const QByteArray text = QByteArrayLiteral("files=\"") + QByteArray::number(count) + '"';
    QFile file(path);
    if (text.size() <= patch.room) {
        openOrFail(file, QIODevice::ReadWrite);
        if (!file.seek(patch.offset))
            throw cFilesError{57, QStringLiteral("Device I/O error: ") + path};
        put(file, text, path);
        return;
    }
    openOrFail(file, QIODevice::ReadOnly);
    QByteArray data = file.readAll();
    file.close();
    data.replace(patch.offset, patch.room, text);
    openOrFail(file, QIODevice::WriteOnly | QIODevice::Truncate);
    put(file, data, path);
}

// An existing file (anything but a folder), found with one system call: it is
// asked once for every entry of the check file.
bool existingFile(const QString &path)
{
    struct stat st;
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool samePath(const QString &a, const QString &b)
{
    return a == b || (!a.isEmpty() && !b.isEmpty() && QDir::cleanPath(a) == QDir::cleanPath(b));
}

} // namespace

void cFileHash::checkFile()
{
    if (m_active)
        return;

    const double start = beginRun();
    // The run keeps its own reference: a handler may hand the engine another task.
    const std::shared_ptr<cTask> task = m_task;

    // Every way out of the run leaves the engine ready for the next one.
    auto finish = [&]() {
        m_elapsed = TimerEx() - start;
        m_active = false;
    };

    if (!task) {
        emit Error(m_currentModus, errorInvalidFile);
        finish();
        return;
    }
    if (!task->Filename().isEmpty() && QFileInfo(task->Filename()).isRelative())
        task->setFilename(QFileInfo(task->Filename()).absoluteFilePath());
    const QString checkPath = task->Filename();

    try {
        // The kind of file: a task file carries its own definition.
        bool isTask = false;
        if (task->loadFromFile()) {
            isTask = true;
            m_currentModus = modusVerifyTask;
        } else if (m_files.isGoodFile(checkPath)) {
            m_currentModus = modusVerifyCheckFile;
            task->loadFolderSettings();
        } else {
            emit Error(m_currentModus, errorInvalidFile);
            finish();
            return;
        }
        const qint32 m = m_currentModus;

        qint64 total = 0;
        QString root;
        bool searchDeleted = false;
        bool searchNew = false;
        if (isTask) {
            total = task->fileCount();
            searchDeleted = task->saveEvents()->deletedFiles() || task->messages()->deletedFiles();
            searchNew = task->saveEvents()->newFiles() || task->messages()->newFiles();
        } else {
            total = m_files.fileLineCount(checkPath, 16384);
            if (!m_customFolder.isEmpty()) {
                root = withSlash(m_customFolder);
                m_useCustomRoot = true;
            } else {
                const QString rootLine = m_files.findRootTag(checkPath);
                const QString value = rootLine.isEmpty() ? QString() : task->getTagValue(rootLine).trimmed();
                if (!value.isEmpty()) {
                    root = withSlash(value);
                    m_customFolder = root;
                    m_useCustomRoot = true;
                } else {
                    root = withSlash(m_files.getPath(checkPath));
                }
            }
            // A check file of full paths (such as the hash list export): its
            // paths are used as they stand and there is no folder to search.
            // A relative path never begins with "/", so the last entry tells,
            // whether or not its file is still there.
            qint32 nth = 0;
            const QString last = m_files.readLastLine(checkPath, true, nth);
            const qsizetype lastTab = last.indexOf(QLatin1Char('\t'));
            const QString lastPath = lastTab < 0 ? QString() : last.mid(lastTab + 1);
            const bool fullPaths = lastPath.startsWith(QLatin1Char('/'));
            if (fullPaths)
                root.clear();
            searchDeleted = task->saveEvents()->deletedFiles();
            searchNew = task->saveEvents()->newFiles() && !fullPaths;
        }

        // A task file that lists no files (all were gone when it was last
        // updated) is verified like any other: its folders may have files again.
        emit Status(m, stepStarted, 0);
        double scale = 95;
        if (searchNew) {
            m_files.killFile(scratchFilePath());
            m_files.killFile(listFilePath());
            collectTaskFiles(task, isTask ? modusTask : modusFolder, m);
            scale = 92;
        }

        m_changedFiles = 0;
        m_deletedFiles = 0;
        m_newFiles = 0;
        m_errors = 0;
        // The verified files, each as often as it was verified: what the walk
        // found beyond them are the new files.
        QHash<QString, qint32> verified;
        m_files.killFile(eventLogPath());
        m_files.killFile(tempHash());

        QFile eventLog(eventLogPath());
        openOrFail(eventLog, QIODevice::WriteOnly | QIODevice::Append);
        const QString runStart = formatDateTimeWithKey(currentDateTime());
        QFile in(checkPath);
        openOrFail(in, QIODevice::ReadOnly);
        QFile out(tempHash());
        openOrFail(out, QIODevice::WriteOnly | QIODevice::Append);

        auto logFinding = [&](const char *code, const QString &path) {
            putLine(eventLog, QLatin1String(code) + kTab + oneLine(path), eventLogPath());
        };
        auto isCheckFile = [&](const QString &path) { return samePath(path, checkPath); };

        const QString countText =
            isTask ? QStringLiteral("files=\"") + QString::number(total) + QLatin1Char('"') : QString();
        CountPatch countPatch;
        qint64 written = 0;
        qint64 lineIndex = 0;
        bool entries = false;

        // The lines are read one ahead: the file of the next entry is named to
        // the library while the current one is hashed. A line that could not
        // be read fails the run only when its turn comes, as before.
        struct Line
        {
            QString text;
            bool failed = false;
        };
        auto readLine = [&](Line &line) {
            if (in.atEnd())
                return false;
            const QByteArray raw = in.readLine();
            line.failed = raw.isEmpty() && in.error() != QFileDevice::NoError;
            line.text = line.failed ? QString() : decodeAnsiText(chopLineEnd(raw));
            return true;
        };
        // The full path of the next entry's file, for the read-ahead only.
        auto prefetchNext = [&](const Line &line) {
            if (line.failed)
                return;
            const qsizetype t = line.text.indexOf(QLatin1Char('\t'));
            if (t < 0)
                return;
            QString path = root;
            path += QStringView(line.text).mid(t + 1);
            if (!path.contains(QLatin1Char('\\')))
                hashOBJ->prefetch(path);
        };
        Line next;
        bool haveNext = readLine(next);

        while (haveNext && !m_cancel) {
            const Line current = std::move(next);
            if (current.failed)
                throw cFilesError{57, QStringLiteral("Device I/O error: ") + checkPath};
            haveNext = readLine(next);
            const QString &text = current.text;
            ++lineIndex;
            const qsizetype tab = text.indexOf(QLatin1Char('\t'));

            if (!entries) {
                if (tab < 0) {
                    // Header, empty lines, root line and task block stay as they are.
                    if (isTask && countPatch.offset < 0) {
                        const qsizetype at = text.indexOf(countText);
                        if (at >= 0) {
                            const qint64 lead = text.left(at).toUtf8().size();
                            countPatch.offset = out.pos() + lead;
                            countPatch.room = text.toUtf8().size() - lead;
                        }
                    }
                    putLine(out, text, tempHash());
                    continue;
                }
                if (tab != 32)
                    continue; // not an entry, and not part of the header either
                entries = true;
                if (!isTask)
                    total = total - lineIndex + 1;
                lineIndex = 1;
                if (searchNew)
                    verified.reserve(qsizetype(qBound(qint64(0), total, qint64(1) << 24)));
                m_fileCount = qint32(total);
                emit Status(m, stepHashing, 5);
            }
            if (tab < 0) {
                engineYield();
                continue; // lines without a TAB among the entries are skipped
            }

            const QString stored = text.left(tab);
            const QString pathText = text.mid(tab + 1);
            QString fullPath = root + pathText;
            if (pathText.contains(QLatin1Char('\\')) && !existingFile(fullPath)) {
                // Made on Windows: its folders are separated by backslashes.
                fullPath = root + QString(pathText).replace(QLatin1Char('\\'), QLatin1Char('/'));
            }
            m_currentFiles = qint32(lineIndex);
            m_currentFile = fullPath;
            emit Status(m, stepFileProgress, progress(double(lineIndex), double(total), scale, 5));

            if (haveNext)
                prefetchNext(next);
            // The digest of a missing file fails at once; whether the file is
            // there is asked only then (one system call less for every entry).
            const QString digest = hashOBJ->getFileHash(fullPath);
            const bool exists = !digest.isEmpty() || existingFile(fullPath);
            if (exists) {
                if (digest.isEmpty()) {
                    if (!m_cancel) {
                        // The file could not be read: reported, and its stored
                        // line is kept so that it is still watched next time.
                        logFinding("ERR", fullPath);
                        ++m_errors;
                        putLine(out, stored + kTab + pathText, tempHash());
                        ++written;
                    }
                } else {
                    if (digest != stored && !isCheckFile(fullPath)) {
                        logFinding("CHA", fullPath);
                        ++m_changedFiles;
                        if (!isTask)
                            emit Changed(whichChanged, digest + kTab + fullPath);
                    }
                    putLine(out, digest + kTab + pathText, tempHash());
                    ++written;
                }
                if (searchNew)
                    ++verified[fullPath];
            } else if (searchDeleted && !isCheckFile(fullPath)) {
                logFinding("DEL", fullPath);
                ++m_deletedFiles;
                if (!isTask)
                    emit Changed(whichDeleted, stored + kTab + fullPath);
            }
            engineYield();
        }
        in.close();
        if (!out.flush())
            throw cFilesError{57, QStringLiteral("Device I/O error: ") + tempHash()};

        // What the walk found and no entry named are the new files.
        if (searchNew && !m_cancel) {
            QStringList fresh;
            QFile list(listFilePath());
            if (list.open(QIODevice::ReadOnly)) {
                if (!list.atEnd())
                    list.readLine(); // the count line
                while (!list.atEnd()) {
                    const QByteArray raw = chopLineEnd(list.readLine());
                    if (raw.isEmpty())
                        continue;
                    QString path = QString::fromUtf8(raw);
                    const auto it = verified.find(cFiles::pathOfListLine(path));
                    if (it != verified.end() && it.value() > 0) {
                        --it.value();
                        continue;
                    }
                    fresh << path;
                }
                list.close();
            }
            verified.clear();
            const qint64 newCount = fresh.size();
            const qint64 base = entries ? lineIndex : 0;
            qint64 k = 0;
            for (const QString &line : std::as_const(fresh)) {
                if (m_cancel)
                    break;
                bool listable = true;
                const QString path = cFiles::pathOfListLine(line, &listable);
                ++k;
                m_currentFiles = qint32(base + k);
                m_currentFile = path;
                emit Status(m, stepFileProgress, progress(double(k), double(newCount), 3, 97));
                if (isCheckFile(path)) {
                    engineYield();
                    continue;
                }
                if (k < newCount) {
                    bool nextListable = true;
                    const QString nextPath = cFiles::pathOfListLine(fresh.at(k), &nextListable);
                    if (nextListable)
                        hashOBJ->prefetch(nextPath);
                }
                // A name with a line break cannot stand on a line of the file.
                const QString digest = listable ? hashOBJ->getFileHash(path) : QString();
                if (digest.isEmpty()) {
                    if (!m_cancel) {
                        logFinding("ERR", path);
                        ++m_errors;
                    }
                } else {
                    logFinding("NEW", path);
                    ++m_newFiles;
                    if (!isTask)
                        emit Changed(whichNew, digest + kTab + path);
                    const QString relative = !root.isEmpty() && path.startsWith(root) ? path.mid(root.size()) : path;
                    putLine(out, digest + kTab + relative, tempHash());
                    ++written;
                }
                engineYield();
            }
        }
        out.close();
        if (out.error() != QFileDevice::NoError)
            throw cFilesError{57, QStringLiteral("Device I/O error: ") + tempHash()};
        eventLog.close();

        if (isTask)
            patchCount(tempHash(), countPatch, written);

        finish();
        if (isTask && task->saveEvents()->any())
            writeLog(runStart);
        if (m_cancel)
            emit Status(m, stepCancelled, 0);
        else
            emit Status(m, stepDone, 100);
    } catch (const cFilesError &error) {
        reportEngineError(error.number, error.description, QStringLiteral("cFileHash - checkFile() - "));
        finish();
    } catch (const std::exception &error) {
        reportEngineError(7, QString::fromLocal8Bit(error.what()), QStringLiteral("cFileHash - checkFile() - "));
        finish();
    }
}
