// The run report of a verified task file: writeLog.

#include "app/core/checkfileformat.h"
#include "app/core/datekeys.h"
#include "app/core/language.h"
#include "app/engine/cfilehash.h"
#include "app/engine/engineyield.h"
#include "app/engine/runfiles.h"
#include "platform/savefile.h"

#include <QFile>

#include <exception>

using namespace runfiles;

void cFileHash::writeLog(const QString &runStart)
{
    if (m_active || m_cancel)
        return;
    m_active = true;
    m_cancel = false;
    const std::shared_ptr<cTask> task = m_task;
    const QString crLf = QStringLiteral("\r\n");

    try {
        const qint64 logLines = m_files.fileLineCount(eventLogPath(), 16384);
        raiseStatus(modusReport, stepReportStarted, 0);

        const QString reportPath = task ? task->logFile() : QString();
        const std::shared_ptr<cHandleType> save = task ? task->saveEvents() : std::make_shared<cHandleType>();
        const QString dashes(80, QLatin1Char('-'));

        QString text;
        if (!reportPath.isEmpty() && QFile::exists(reportPath))
            text += crLf; // separates this run from the one before
        text += dashes + crLf;
        text += QLatin1Char(' ') + m_logTextTask + QStringLiteral(": ") + (task ? task->Name() : QString()) + crLf;
        text += QLatin1Char(' ') + m_logTextDescription + QStringLiteral(": ")
                + (task ? task->Description() : QString()) + crLf;
        text +=
            QLatin1Char(' ') + m_logTextCreated + QStringLiteral(": ") + (task ? task->Created() : QString()) + crLf;
        text += QLatin1Char(' ') + m_logTextExecuted + QStringLiteral(": ") + runStart + crLf;
        text += QLatin1Char(' ') + m_logTextCompleted + QStringLiteral(": ") + formatDateTimeWithKey(currentDateTime())
                + crLf;
        text += dashes + crLf;
        text += crLf;
        text += m_logTextCheckedFiles + QStringLiteral(": ") + QString::number(m_fileCount) + crLf;

        qint64 sections = 0;
        auto countLine = [&](bool recorded, const QString &caption, qint32 count) {
            if (!recorded)
                return;
            text += caption + QStringLiteral(": ") + QString::number(count) + crLf;
            ++sections;
        };
        countLine(save->changedFiles(), m_logTextChangedFiles, m_changedFiles);
        countLine(save->deletedFiles(), m_logTextDeletedFiles, m_deletedFiles);
        countLine(save->newFiles(), m_logTextNewFiles, m_newFiles);
        countLine(m_errors > 0, m_logTextErrors, m_errors);
        qint32 linksSkipped = 0;
        for (const SkippedEntry &skipped : std::as_const(m_result.skipped))
            linksSkipped += skipped.reason == SkippedEntry::LinkNotFollowed;
        sections += !m_result.outside.isEmpty() + (linksSkipped > 0);
        text.chop(2);
        const qint64 total = sections * logLines;

        if (!reportPath.isEmpty()) {
            // The report grows by one block; the file is replaced in one step,
            // so a failure or a cancel leaves the reports written before.
            QByteArray before;
            QFile old(reportPath);
            if (old.exists()) {
                openOrFail(old, QIODevice::ReadOnly);
                before = old.readAll();
                old.close();
            }
            sw::platform::SaveFile out(reportPath);
            openOrFail(out, QIODevice::WriteOnly);
            put(out, before, reportPath);
            put(out, checkfile::lineBytes(text), reportPath);

            struct Kind
            {
                const char *code;
                QString caption;
                bool due;
            };
            const Kind kinds[] = {
                {"CHA", m_logTextChangedFiles, m_changedFiles > 0 && save->changedFiles()},
                {"DEL", m_logTextDeletedFiles, m_deletedFiles > 0 && save->deletedFiles()},
                {"NEW", m_logTextNewFiles, m_newFiles > 0 && save->newFiles()},
                {"ERR", m_logTextErrors, m_errors > 0},
                {"OUT",
                 getText(QStringLiteral("Log.OutsideEntriesReport"),
                         QStringLiteral("Einträge außerhalb der Orte des Auftrags (trotzdem geprüft)")),
                 !m_result.outside.isEmpty()},
                {"SKP",
                 getText(QStringLiteral("Log.LinksNotFollowed"), QStringLiteral("Nicht verfolgte Verknüpfungen")),
                 linksSkipped > 0},
            };
            qint64 i = 0;
            for (const Kind &kind : kinds) {
                if (!kind.due || m_cancel)
                    continue;
                put(out, crLf.toUtf8(), reportPath);
                putLine(out, kind.caption + QLatin1Char(':'), reportPath);
                QFile log(eventLogPath());
                openOrFail(log, QIODevice::ReadOnly);
                const QByteArray code(kind.code);
                while (!log.atEnd() && !m_cancel) {
                    const QByteArray line = chopLineEnd(log.readLine());
                    ++i;
                    raiseStatus(modusReport, stepReportLine, progress(double(i), double(total), 100, 0));
                    if (line.left(3) == code) {
                        QByteArray entry = line.mid(4);
                        entry += crLf.toUtf8();
                        put(out, entry, reportPath);
                    }
                    engineYield();
                }
            }
            if (m_cancel) {
                out.cancelWriting();
            } else if (!out.commit()) {
                runfiles::failSave(out, reportPath);
            }
        }
        m_files.killFile(eventLogPath());
    } catch (const cFilesError &error) {
        reportEngineError(error.number, error.description, QStringLiteral("cFileHash - writeLog()"));
        m_active = false;
        return;
    } catch (const std::exception &error) {
        reportEngineError(7, QString::fromLocal8Bit(error.what()), QStringLiteral("cFileHash - writeLog()"));
        m_active = false;
        return;
    }

    m_active = false;
    if (m_cancel) {
        raiseStatus(modusReport, stepCancelled, 0);
    } else {
        m_result.reportPath = task ? task->logFile() : QString();
        raiseStatus(modusReport, stepReportDone, 100);
    }
}
