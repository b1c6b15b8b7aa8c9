// The verify page: the check file to verify, its options and the log.

#include "app/ui/main/page_verify.h"

#include "app/core/files.h"
#include "app/core/language.h"
#include "app/core/textcodec.h"
#include "app/engine/visiblecontrols.h"
#include "app/engine/task.h"
#include "app/ui/common/filedialog.h"
#include "app/ui/common/gridkeys.h"
#include "app/ui/common/messagebox.h"
#include "app/ui/main/formhelpers.h"
#include "platform/ui/shell.h"

#include <tessellink/check.h>
#include <tessellink/dataobject.h>
#include <tessellink/vistabutton.h>
#include <tessellink/xptext.h>

#include <QFontMetrics>
#include <QLabel>

#include <limits>
#include <memory>
#include <utility>

using namespace formhelpers;

namespace {

// The log's lines with a result: the lines it held before, then each group's
// heading and paths, read from the run's lists (shared with the result) when
// the box draws or copies them.
//
//   <lines before> / "" / "<heading>:" / <path> ... / "" / "<heading>:" / ... / ""
class ResultLines : public tessellink::TextLines
{
public:
    ResultLines(QStringList head, QStringList headings, QList<cFileHash::FindingList> groups)
        : m_head(std::move(head))
        , m_headings(std::move(headings))
        , m_groups(std::move(groups))
    {
        m_count = m_head.size() + 1;
        for (const auto &findings : std::as_const(m_groups))
            m_count += 2 + findings.size();
        // Every line but the last ends with CR LF; the empty lines add nothing else.
        m_length = 2 * (m_count - 1);
        for (const QString &line : std::as_const(m_head))
            m_length += line.size();
        for (const QString &heading : std::as_const(m_headings))
            m_length += heading.size();
        for (const auto &findings : std::as_const(m_groups))
            m_length += findings.pathLength();
    }

    qsizetype count() const override { return m_count; }
    qint64 length() const override { return m_length; }

    QString line(qsizetype index) const override
    {
        if (index < m_head.size())
            return m_head.at(index);
        index -= m_head.size();
        for (qsizetype g = 0; g < m_groups.size(); ++g) {
            if (index == 0)
                return QString();
            if (index == 1)
                return m_headings.at(g);
            index -= 2;
            if (index < m_groups.at(g).size())
                return m_groups.at(g).at(index).path;
            index -= m_groups.at(g).size();
        }
        return QString();
    }

private:
    QStringList m_head;
    QStringList m_headings; // with their colons
    QList<cFileHash::FindingList> m_groups;
    qsizetype m_count = 0;
    qint64 m_length = 0;
};

} // namespace

VerifyPage::VerifyPage(std::function<bool()> busy, QWidget *parent)
    : QWidget(parent)
    , m_busy(std::move(busy))
{
    // The options come first in the page's focus order.
    buildOptions();
    buildFields();
}

void VerifyPage::buildOptions()
{
    chkNewFiles = newPageCheck(this, "chkNewFiles", QStringLiteral("Auf neue Dateien überprüfen"), 1);
    chkDeletedFiles = newPageCheck(this, "chkDeletedFiles", QStringLiteral("Auf gelöschte Dateien überprüfen"), 1);
    chkCustomFolder = newPageCheck(this, "chkCustomFolder", QStringLiteral("Prüfverzeichnis manuell auswählen"), 0);
    placePageOptions(chkNewFiles, chkDeletedFiles, chkCustomFolder);
    for (tessellink::Check *option : {chkNewFiles, chkDeletedFiles, chkCustomFolder})
        connect(option, &tessellink::Check::Click, this, &VerifyPage::settingsChanged);
}

void VerifyPage::buildFields()
{
    lblFile = newLabel(this, "lblFile", QStringLiteral("Checkfile:"));
    lblFile->setGeometry(px(120), px(165), px(1400), px(255));
    txtFile = newControl<tessellink::XPText>(this, "txtFile");
    txtFile->setText(QString());
    txtFile->setGeometry(px(1560), px(120), px(6840), px(330));
    txtFile->setOLEDropMode(1);
    cmdChooseHashfile = newControl<tessellink::VistaButton>(this, "cmdChooseHashfile");
    cmdChooseHashfile->setCaption(QStringLiteral("..."));
    cmdChooseHashfile->setGeometry(px(8520), px(120), px(720), px(330));
    cmdClipboard = newControl<tessellink::VistaButton>(this, "cmdClipboard");
    cmdClipboard->setCaption(QStringLiteral("In Zwischenablage kopieren"));
    cmdClipboard->setGeometry(px(4440), px(1680), px(2520), px(375));
    cmdClipboard->setEnabled(false);
    cmdCheckHashfile = newControl<tessellink::VistaButton>(this, "cmdCheckHashfile");
    cmdCheckHashfile->setCaption(QStringLiteral("Checkfile überprüfen"));
    cmdCheckHashfile->setGeometry(px(7080), px(1680), px(2160), px(375));
    txtCheckHashfile = newPageLog(this, "txtCheckHashfile");

    connect(cmdCheckHashfile, &tessellink::VistaButton::Click, this, &VerifyPage::checkRequested);
    // Enter in the file field starts the check once the field names a file,
    // as the button does.
    actOnEnterKey(txtFile, [this] {
        if (!txtFile->Text().trimmed().isEmpty())
            emit checkRequested();
    });
    connect(cmdChooseHashfile, &tessellink::VistaButton::Click, this, &VerifyPage::chooseHashfileClicked);
    connect(txtFile, &tessellink::XPText::DblClick, this, &VerifyPage::chooseHashfileClicked);
    const auto drop = [this](tessellink::DataObject *dropped, qint32 &, qint16 &, qint16 &, float &, float &) {
        hashfileDropped(dropped);
    };
    connect(txtFile, &tessellink::XPText::OLEDragDrop, this, drop);
    connect(txtCheckHashfile, &tessellink::XPText::OLEDragDrop, this, drop);
    connect(cmdClipboard, &tessellink::VistaButton::Click, this, &VerifyPage::copyResultToClipboard);
}

void VerifyPage::applyTexts()
{
    for (tessellink::Check *check : {chkNewFiles, chkDeletedFiles, chkCustomFolder})
        check->setCaption(mainCaption(check));
    cmdCheckHashfile->setCaption(mainCaption("cmdCheckHashfile"));
    // The copy button shares its text with the file list's menu entry.
    cmdClipboard->setCaption(mainCaption("mnuCopyToClipboard"));
    cmdClipboard->resize(px(1695), cmdClipboard->height());
}

void VerifyPage::layoutCaptions()
{
    fitPageOptions(chkNewFiles, chkDeletedFiles, chkCustomFolder);
}

void VerifyPage::setTabStops(bool on)
{
    for (QWidget *control :
         {static_cast<QWidget *>(txtFile), static_cast<QWidget *>(chkNewFiles), static_cast<QWidget *>(chkDeletedFiles),
          static_cast<QWidget *>(txtCheckHashfile), static_cast<QWidget *>(chkCustomFolder),
          static_cast<QWidget *>(cmdCheckHashfile), static_cast<QWidget *>(cmdChooseHashfile)})
        control->setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
}

bool VerifyPage::isTaskFile(const QString &path)
{
    try {
        cTask task;
        task.setFilename(path);
        return task.loadFromFile();
    } catch (...) {
        return false;
    }
}

void VerifyPage::chooseHashfileClicked()
{
    if (m_busy())
        return;
    const QString current = txtFile->Text();
    const QString initial = current.isEmpty() || current.endsWith(QLatin1Char('/')) ? m_lastChosenFile : current;
    qint32 flags = 0;
    const QString answer =
        showFileDialog(window(), QStringLiteral("open"), QStringLiteral("Datei öffnen"), initial,
                       text("Main.Filter", "MD5 Checkfiles (*.md5)|*.md5|Alle Dateien (*.*)|*.*"), flags);
    if (answer.isEmpty())
        return;
    m_lastChosenFile = answer;
    txtFile->setText(answer);
    txtFile->setSelStart(qint32(answer.size()));
}

void VerifyPage::hashfileDropped(tessellink::DataObject *dropped)
{
    if (m_busy() || !dropped || !dropped->GetFormat(tessellink::DataObject::vbCFFiles))
        return;
    const QStringList files = dropped->Files();
    if (!files.isEmpty() && isExistingFile(files.first()))
        txtFile->setText(files.first());
}

void VerifyPage::copyResultToClipboard()
{
    sw::platform::Clipboard::instance().setText(clipboardText());
    msgBox(text("Messages.Clipboard", "Die Daten wurden erfolgreich in die Zwischenablage kopiert!"),
           msgOKOnly | msgInformation, QStringLiteral("Sumwright"));
}

// ---- the result -------------------------------------------------------------

void VerifyPage::clearResult()
{
    // The window goes on while the last run's findings are freed.
    if (!m_resultGroups.isEmpty()) {
        if (m_release.joinable())
            m_release.join();
        m_release = std::jthread([groups = std::exchange(m_resultGroups, {})]() mutable { groups.clear(); });
    }
    cmdClipboard->setEnabled(false);
}

void VerifyPage::collectGroups(const cFileHash::RunResult &result)
{
    const auto add = [this](const QString &heading, const cFileHash::FindingList &findings) {
        if (!findings.isEmpty())
            m_resultGroups.append({heading, findings});
    };
    add(text("Log.ChangedFiles", "Geänderte Dateien"), result.changed);
    if (chkDeletedFiles->Value() == 1)
        add(text("Log.DeletedFiles", "Gelöschte Dateien"), result.deleted);
    if (chkNewFiles->Value() == 1)
        add(text("Log.NewFiles", "Neue Dateien"), result.added);
    // The files and folders that could not be read, counted as "Fehler"
    // above, each with the system's reason; the links not followed.
    cFileHash::FindingList unreadable;
    cFileHash::FindingList links;
    // A name with a line break is said as such, as the create page says it.
    const QString lineBreak = text("Log.LineBreakInNameReason", "enthält einen Zeilenumbruch (CR oder LF) und kann "
                                                                "nicht in einer Zeile der Checkfile stehen");
    for (const SkippedEntry &skipped : result.skipped) {
        QString line = visibleLineBreaks(skipped.path);
        if (skipped.reason == SkippedEntry::FileChangedWhileRead)
            line += text("Log.ChangedWhileRead", " (während des Lesens verändert, nicht geprüft)");
        else if (skipped.reason == SkippedEntry::LineBreakInName && skipped.detail.isEmpty())
            line += QStringLiteral(" - ") + lineBreak;
        else if (!skipped.detail.isEmpty())
            line += QStringLiteral(" (") + skipped.detail + QLatin1Char(')');
        (skipped.reason == SkippedEntry::LinkNotFollowed ? links : unreadable).append(line, QStringView());
    }
    add(text("Log.Errors", "Fehler"), unreadable);
    cFileHash::FindingList outside;
    for (const QString &path : result.outside)
        outside.append(path, QStringView());
    add(text("Log.OutsideEntriesHeading", "Außerhalb des Ordners der Checkfile"), outside);
    add(text("Log.LinksNotFollowed", "Nicht verfolgte Verknüpfungen"), links);
}

void VerifyPage::showResult(const cFileHash::RunResult &result, const QString &summary)
{
    m_resultGroups.clear();
    // The files are listed for a plain check file; a task run lists them in its report.
    if (result.modus == cFileHash::modusVerifyCheckFile)
        collectGroups(result);
    // The summary, then every group's heading and paths; the paths are drawn
    // from the run's lists, never copied into the box.
    QStringList head = (txtCheckHashfile->Text() + summary).split(crLf);
    if (m_resultGroups.isEmpty()) {
        txtCheckHashfile->setText(head.join(crLf) + crLf);
    } else {
        QStringList headings;
        QList<cFileHash::FindingList> groups;
        for (const ResultGroup &group : std::as_const(m_resultGroups)) {
            headings << group.heading + QLatin1Char(':');
            groups << group.findings;
        }
        txtCheckHashfile->setLines(
            std::make_shared<ResultLines>(std::move(head), std::move(headings), std::move(groups)));
    }
    cmdClipboard->setEnabled(!m_resultGroups.isEmpty());
}

QString VerifyPage::clipboardText() const
{
    // Made when asked for: the findings are held once, in the run's result.
    QString copied;
    for (const ResultGroup &group : m_resultGroups) {
        copied += group.heading + QLatin1Char(':') + crLf;
        for (cFileHash::FindingList::Reader finding(group.findings); finding.next();) {
            const cFileHash::DigestText digest = finding.digest();
            // A name is copied as the reports show it: its control bytes as
            // "\xHH", so that none of them acts where the text is pasted.
            copied += (digest.isEmpty() ? QString() : digest.text() + QLatin1Char('\t'))
                      + QString::fromUtf8(runfiles::visibleControls(encodeFileName(finding.path()))) + crLf;
        }
        copied += crLf;
    }
    copied.chop(2);
    return copied;
}

RunRequest VerifyPage::request() const
{
    return RunRequest::from(RunRequest::Origin::page, txtFile->Text());
}
