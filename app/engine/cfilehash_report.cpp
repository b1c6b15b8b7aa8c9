// The run report of a verified task file: writeLog.

#include "app/core/checkfileformat.h"
#include "app/core/datekeys.h"
#include "app/core/language.h"
#include "app/engine/cfilehash.h"
#include "app/engine/engineyield.h"
#include "app/engine/runfiles.h"
#include "app/engine/runprogress.h"
#include "app/engine/visiblecontrols.h"
#include "app/engine/enginefailures.h"
#include "platform/savefile.h"

#include <QFile>

#include <algorithm>
#include <exception>
#include <vector>

using namespace runfiles;

namespace {

// One section of the report: the event log's lines of one kind.
struct ReportSection
{
    const char *code;
    QString caption;
    bool due;
};

struct ReportRun
{
    std::shared_ptr<cTask> task;
    std::shared_ptr<cHandleType> save;
    QString reportPath;
    qint32 linksSkipped = 0;
    // The sections of the report, each due when it has lines to list.
    std::vector<ReportSection> sections;
    // The event log's lines, read once for each section due.
    qint64 total = 0;
};

} // namespace

// The steps of a run report, on the engine that runs it: each takes the
// state of the report (ReportRun).
struct cFileHash::ReportSteps
{
    cFileHash &engine;

    // The report's head and counts.
    QString reportSummary(const ReportRun &report, const QString &runStart);
    // The report's sections, in their order, each due when it has lines to list.
    std::vector<ReportSection> reportSections(const ReportRun &report) const;
    // Adds the summary and the due sections to the report file, replaced in one step.
    void appendReport(const ReportRun &report, const QString &summary);
    void writeReportSection(const ReportRun &report, const ReportSection &section, QIODevice &out, qint64 &linesRead);
};

void cFileHash::writeLog(const QString &runStart)
{
    if (m_active || m_cancel)
        return;
    m_active = true;
    m_cancel = false;
    ReportRun report;
    ReportSteps steps{*this};
    report.task = m_task;
    const std::shared_ptr<cTask> &task = report.task;

    try {
        const qint64 logLines = m_files.fileLineCount(eventLogPath(), 16384);
        raiseStatus(modusReport, stepReportStarted, 0);

        report.reportPath = task ? task->logFile() : QString();
        report.save = task ? task->saveEvents() : std::make_shared<cHandleType>();
        for (const SkippedEntry &skipped : std::as_const(m_result.skipped))
            report.linksSkipped += skipped.reason == SkippedEntry::LinkNotFollowed;

        report.sections = steps.reportSections(report);
        // Each section due is a pass over the event log: the report step's
        // progress runs over them.
        report.total = logLines * std::count_if(report.sections.begin(), report.sections.end(),
                                                [](const ReportSection &section) { return section.due; });
        const QString summary = steps.reportSummary(report, runStart);
        if (!report.reportPath.isEmpty())
            steps.appendReport(report, summary);
        m_files.killFile(eventLogPath());
    } catch (const cFilesError &error) {
        reportEngineError(error.description);
        m_active = false;
        return;
    } catch (const std::exception &error) {
        reportEngineError(runStoppedText(task ? task->logFile() : QString(), error));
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

QString cFileHash::ReportSteps::reportSummary(const ReportRun &report, const QString &runStart)
{
    const std::shared_ptr<cTask> &task = report.task;
    const QString crLf = QStringLiteral("\r\n");
    const QString dashes(80, QLatin1Char('-'));

    QString text;
    if (!report.reportPath.isEmpty() && QFile::exists(report.reportPath))
        text += crLf; // separates this run from the one before
    text += dashes + crLf;
    // The task's own texts show their control characters, as the names below do.
    text += QLatin1Char(' ') + engine.m_logTextTask + QStringLiteral(": ")
            + visibleControlsText(task ? task->Name() : QString()) + crLf;
    text += QLatin1Char(' ') + engine.m_logTextDescription + QStringLiteral(": ")
            + visibleControlsText(task ? task->Description() : QString()) + crLf;
    text += QLatin1Char(' ') + engine.m_logTextCreated + QStringLiteral(": ")
            + visibleControlsText(task ? task->Created() : QString()) + crLf;
    text += QLatin1Char(' ') + engine.m_logTextExecuted + QStringLiteral(": ") + runStart + crLf;
    text += QLatin1Char(' ') + engine.m_logTextCompleted + QStringLiteral(": ")
            + formatDateTimeWithKey(currentDateTime()) + crLf;
    text += dashes + crLf;
    text += crLf;
    text += engine.m_logTextCheckedFiles + QStringLiteral(": ") + QString::number(engine.m_fileCount) + crLf;

    auto countLine = [&](bool recorded, const QString &caption, qint32 count) {
        if (recorded)
            text += caption + QStringLiteral(": ") + QString::number(count) + crLf;
    };
    const cHandleType &save = *report.save;
    const qint32 errors = engine.m_result.errorCount();
    countLine(save.changedFiles(), engine.m_logTextChangedFiles, engine.m_result.changedCount());
    countLine(save.deletedFiles(), engine.m_logTextDeletedFiles, engine.m_result.deletedCount());
    countLine(save.newFiles(), engine.m_logTextNewFiles, engine.m_result.newCount());
    countLine(errors > 0, engine.m_logTextErrors, errors);
    text.chop(2);
    return text;
}

void cFileHash::ReportSteps::appendReport(const ReportRun &report, const QString &summary)
{
    const QString &reportPath = report.reportPath;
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
    out.useNewFileMode();
    openOrFail(out, QIODevice::WriteOnly);
    put(out, before, reportPath);
    put(out, checkfile::lineBytes(summary), reportPath);

    qint64 linesRead = 0;
    for (const ReportSection &section : report.sections) {
        if (section.due && !engine.m_cancel)
            writeReportSection(report, section, out, linesRead);
    }
    if (engine.m_cancel) {
        out.cancelWriting();
    } else if (!out.commit()) {
        runfiles::failSave(out, reportPath);
    }
}

std::vector<ReportSection> cFileHash::ReportSteps::reportSections(const ReportRun &report) const
{
    const cHandleType &save = *report.save;
    return {
        {"CHA", engine.m_logTextChangedFiles, engine.m_result.changedCount() > 0 && save.changedFiles()},
        {"DEL", engine.m_logTextDeletedFiles, engine.m_result.deletedCount() > 0 && save.deletedFiles()},
        {"NEW", engine.m_logTextNewFiles, engine.m_result.newCount() > 0 && save.newFiles()},
        {"ERR", engine.m_logTextErrors, engine.m_result.errorCount() > 0},
        {"OUT",
         getText(QStringLiteral("Log.OutsideEntriesReport"),
                 QStringLiteral("Einträge außerhalb der Orte des Auftrags (trotzdem geprüft)")),
         !engine.m_result.outside.isEmpty()},
        {"SKP", getText(QStringLiteral("Log.LinksNotFollowed"), QStringLiteral("Nicht verfolgte Verknüpfungen")),
         report.linksSkipped > 0},
    };
}

void cFileHash::ReportSteps::writeReportSection(const ReportRun &report, const ReportSection &section, QIODevice &out,
                                                qint64 &linesRead)
{
    const QString &reportPath = report.reportPath;
    const QByteArray crLf = QByteArrayLiteral("\r\n");
    put(out, crLf, reportPath);
    putLine(out, section.caption + QLatin1Char(':'), reportPath);
    QFile log(engine.eventLogPath());
    openOrFail(log, QIODevice::ReadOnly);
    const QByteArray code(section.code);
    while (!log.atEnd() && !engine.m_cancel) {
        const QByteArray line = chopLineEnd(log.readLine());
        ++linesRead;
        engine.raiseStatus(modusReport, stepReportLine, progress(double(linesRead), double(report.total), 100, 0));
        if (line.left(3) == code) {
            QByteArray entry = visibleControls(line.mid(4));
            entry += crLf;
            put(out, entry, reportPath);
        }
        engineYield();
    }
}
