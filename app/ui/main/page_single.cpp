// The single-file page: the digests of single files, their export and the
// compare with a digest from the clipboard.

#include "app/ui/main/page_single.h"

#include "app/ui/main/formhelpers.h"
#include "app/ui/main/pagegrid.h"
#include "app/core/checkfileformat.h"
#include "app/core/filehashlist.h"
#include "app/core/language.h"
#include "app/ui/common/columnfit.h"
#include "app/ui/common/filedialog.h"
#include "app/ui/common/filegrids.h"
#include "app/ui/common/hashlist_ui.h"
#include "app/ui/common/imagelist.h"
#include "app/ui/common/messagebox.h"
#include "app/engine/cfilehash.h"
#include "app/engine/task.h"
#include "app/ui/main/runcontroller.h"
#include "platform/ui/shell.h"

#include <tessellink/dataobject.h>
#include <tessellink/grid.h>
#include <tessellink/vistabutton.h>

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenu>

#include <cmath>

using namespace formhelpers;

namespace {

// Creates a named VistaButton child through newControl and gives it its German default caption;
// applyTexts later sets the caption again through mainCaption.
tessellink::VistaButton *newButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = newControl<tessellink::VistaButton>(parent, name);
    button->setCaption(caption);
    return button;
}

// Replaces "%1", "%2" and "%3" in one pass, so that a value that itself holds
// a placeholder is taken as it stands.
QString fillPlaceholders(const QString &pattern, const QStringList &values)
{
    QString result;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern.at(i) == QLatin1Char('%') && i + 1 < pattern.size()) {
            // digitValue gives -1 for anything but a digit, so only "%1" to "%9" that name an
            // existing value are replaced. With three values, "%4", "%0" and a "%" at the very end
            // are copied as they stand. "%10" becomes the first value followed by "0".
            const int n = pattern.at(i + 1).digitValue();
            if (n >= 1 && n <= values.size()) {
                result += values.at(n - 1);
                // Skips the digit as well, so both characters of the placeholder are consumed.
                // Example: pattern "%1 und %2" with values {"a%2", "b"} gives "a%2 und b", because
                // the output is never scanned again.
                ++i;
                continue;
            }
        }
        result += pattern.at(i);
    }
    return result;
}

// Every run of exactly 32 hexadecimal digits in the text, in order.
void appendHexRuns(const QString &text, QStringList &runs)
{
    // start is -1 while no run is open. The loop goes one step past the end with hex false, so a
    // run that ends at the last character is closed and checked too.
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool hex = i < text.size() && checkfile::isHexDigit(text.at(i).unicode());
        if (hex && start < 0)
            start = i;
        if (!hex && start >= 0) {
            // Only runs of exactly 32 digits are taken, so a 40-digit run yields nothing rather
            // than its first 32 digits. A run already in the list is not added twice. The check is
            // case-sensitive, so "ABC…" and "abc…" would both be kept.
            if (i - start == 32 && !runs.contains(text.mid(start, 32)))
                runs << text.mid(start, 32);
            start = -1;
        }
    }
}

// The MD5 digests a clipboard text holds: each 32-digit hexadecimal run of
// its lines (a list of digests and names, one a line), then those a digest
// broken over lines gives when the line breaks and tabs are taken out.
QStringList clipboardDigests(const QString &clip)
{
    // The per-line pass comes first, so its digests lead the list; compareWithClipboard falls back
    // to the first entry. Only line breaks and tabs are removed, not spaces. Two hex lines that
    // meet when joined form a longer run, which the second pass then drops.
    QStringList runs;
    appendHexRuns(clip, runs);
    QString joined = clip;
    joined.remove(QLatin1Char('\r'));
    joined.remove(QLatin1Char('\n'));
    joined.remove(QLatin1Char('\t'));
    appendHexRuns(joined, runs);
    return runs;
}

} // namespace

// The header's comment on m_files requires the grid to exist before the list. Clear and Save start
// disabled; hashPendingFiles enables them once a run leaves rows, and clearFileHashList disables
// them again.
SingleFilePage::SingleFilePage(RunController &runs, QWidget *parent)
    : QWidget(parent)
    , m_runs(runs)
{
    picFileHashBorder = newGridBorder(this, "picFileHashBorder", 120);
    grdFileHash = new tessellink::Grid(picFileHashBorder);
    grdFileHash->setObjectName(QStringLiteral("grdFileHash"));
    imlIcons = new ImageList(this);
    m_files = new FileHashList(this);
    // Binds the grid to the list and the icons; the page keeps no pointer to this view.
    new FileHashGridView(*grdFileHash, *m_files, *imlIcons);

    cmdChooseFiles = newButton(this, "cmdChooseFiles", QStringLiteral("Dateien auswählen"));
    cmdChooseFiles->setGeometry(px(120), px(5100), px(2160), px(375));
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setTextFormat(Qt::PlainText);
    lblStatus->setGeometry(px(2460), px(5160), px(3000), px(255));
    cmdClear = newButton(this, "cmdClear", QStringLiteral("Tabelle leeren"));
    cmdClear->setGeometry(px(5640), px(5100), px(1695), px(375));
    cmdClear->setEnabled(false);
    cmdSave = newButton(this, "cmdSave", QStringLiteral("Speichern"));
    cmdSave->setGeometry(px(7545), px(5100), px(1695), px(375));
    cmdSave->setEnabled(false);

    buildMenu();

    connect(cmdChooseFiles, &tessellink::VistaButton::Click, this, &SingleFilePage::chooseFilesClicked);
    connect(cmdClear, &tessellink::VistaButton::Click, this, &SingleFilePage::clearFileHashList);
    connect(cmdSave, &tessellink::VistaButton::Click, this, &SingleFilePage::saveFileHashList);
    // Only the dropped data object is used; the other parameters of the drop signal are ignored.
    connect(grdFileHash, &tessellink::Grid::OLEDragDrop, this,
            [this](tessellink::DataObject *dropped, qint32 &, qint16 &, qint16 &, float &, float &) {
                filesDropped(dropped);
            });
    // updateFileHashMenu runs before each popup, so the entries match the selection and the
    // clipboard at that moment.
    popUpOnRightClick(grdFileHash, mnuFileHashPopUp, [this] { updateFileHashMenu(); });
}

void SingleFilePage::buildMenu()
{
    // updateFileHashMenu looks the actions up by these object names. The separator is named
    // through newSeparator so it can be hidden together with the compare entry; the second
    // separator has no name and always shows.
    mnuFileHashPopUp = new QMenu(this);
    mnuFileHashPopUp->setObjectName(QStringLiteral("mnuFileHashPopUp"));
    QAction *compare = newAction(mnuFileHashPopUp, "mnuCompare", QStringLiteral("Mit Zwischenablage vergleichen"));
    newSeparator(mnuFileHashPopUp, "mnuBar17");
    QAction *copy = newAction(mnuFileHashPopUp, "mnuCopyToClipboard", QStringLiteral("In die Zwischenablage kopieren"));
    QAction *save = newAction(mnuFileHashPopUp, "mnuSave", QStringLiteral("Speichern"));
    mnuFileHashPopUp->addSeparator();
    QAction *clear = newAction(mnuFileHashPopUp, "mnuClearList", QStringLiteral("Liste leeren"));
    connect(compare, &QAction::triggered, this, &SingleFilePage::compareWithClipboard);
    connect(copy, &QAction::triggered, this, &SingleFilePage::copyFileHashList);
    connect(save, &QAction::triggered, this, &SingleFilePage::saveFileHashList);
    connect(clear, &QAction::triggered, this, &SingleFilePage::clearFileHashList);
}

void SingleFilePage::applyTexts()
{
    for (tessellink::VistaButton *button : {cmdChooseFiles, cmdClear, cmdSave})
        button->setCaption(mainCaption(button));
    // Separators carry no caption, so they are skipped.
    for (QAction *action : mnuFileHashPopUp->actions()) {
        if (!action->isSeparator())
            action->setText(mainCaption(action));
    }
}

void SingleFilePage::setTabStops(bool on)
{
    // The status label is not listed; it never takes focus.
    for (QWidget *control : std::initializer_list<QWidget *>{grdFileHash, cmdChooseFiles, cmdClear, cmdSave})
        control->setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
}

void SingleFilePage::setUpGrid()
{
    // The header notes this runs once the language is read, because the column titles come from
    // getText.
    setUpListGrid(grdFileHash, picFileHashBorder);
    grdFileHash->setProgressBarStyle(3);
    grdFileHash->setMultiSelect(false);
    grdFileHash->AddColumn(getText(QStringLiteral("Main.FileHashColumn1"), QStringLiteral("Datei")), 3200);
    grdFileHash->AddColumn(getText(QStringLiteral("Main.FileHashColumn2"), QStringLiteral("Status")), 1200, 4, 4);
    grdFileHash->AddColumn(getText(QStringLiteral("Main.FileHashColumn3"), QStringLiteral("MD5 Prüfsumme")), 3200);
    // The digest is read whole; the file name takes the rest.
    fitColumns(*grdFileHash, {{3200, QString(), true}, {1200}, {3200, widestDigest(grdFileHash->fontMetrics())}});
    grdFileHash->setImageList(imlIcons);
    grdFileHash->setOLEDropMode(1);
    grdFileHash->setRedraw(true);
}

void SingleFilePage::showFileProgress(qint16 percent)
{
    // hashingRow is set by the loop in hashPendingFiles. Outside a pass it is -1, or one past the
    // last row hashed, and it is passed on unchecked.
    m_files->setProgress(hashingRow, percent);
}

void SingleFilePage::chooseFilesClicked()
{
    // Refused while any run is active, because hashPendingFiles would need the run controller for
    // a second run.
    if (m_runs.isActive())
        return;
    const std::optional<QStringList> chosen = filesToAdd(window(), nullptr, false);
    // A cancelled dialog gives nullopt, so -1 is passed and nothing is hashed. The value append
    // returns is taken as the first new row.
    hashPendingFiles(chosen ? m_files->append(*chosen) : -1);
}

void SingleFilePage::filesDropped(tessellink::DataObject *dropped)
{
    // Drops without a file list, such as plain text, are ignored.
    if (!dropped || !dropped->GetFormat(tessellink::DataObject::vbCFFiles))
        return;
    addSingleFiles(dropped->Files());
}

void SingleFilePage::addSingleFiles(const QStringList &files)
{
    if (m_runs.isActive() || files.isEmpty())
        return;
    // Every given path that is not in exactly the same spelling in the returned list is later
    // named as passed over. If filesToAdd returns nothing at all, every given path is named.
    const QStringList usable = filesToAdd(window(), &files, false).value_or(QStringList());
    // The files beside them are hashed first.
    if (!usable.isEmpty())
        hashPendingFiles(m_files->append(usable));
    // This page hashes files: the folders dropped, alone or beside files,
    // are passed over, and it says so.
    QStringList folders;
    for (const QString &path : files) {
        if (!usable.contains(path))
            folders << path;
    }
    if (folders.isEmpty())
        return;
    QString names;
    // Example: 14 folders dropped give ten quoted names, each on its own line, and then "und 4
    // weitere".
    constexpr qsizetype namedAtMost = 10;
    for (qsizetype i = 0; i < folders.size() && i < namedAtMost; ++i)
        names += QStringLiteral("\n\u201E") + folders.at(i) + QStringLiteral("\u201C");
    if (folders.size() > namedAtMost)
        names += QStringLiteral("\n") + text("Messages.ListMore", "und %1 weitere")
                                            .replace(QStringLiteral("%1"), QString::number(folders.size() - namedAtMost));
    msgBox(text("Messages.DroppedFolders", "Auf dieser Seite werden nur Dateien geprüft. Ordner werden "
                                           "übergangen:")
               + names,
           msgOKOnly | msgExclamation, window()->windowTitle());
}

void SingleFilePage::hashPendingFiles(qint32 firstRow)
{
    // The title is saved before the loop writes percentages into it and restored at the end on
    // every path: nothing to hash, run refused, or pass done.
    const QString caption = window()->windowTitle();
    // No new row (nothing was added): nothing to hash.
    if (firstRow >= 0 && firstRow < m_files->count()) {
        // The row count is fixed when the pass starts, so rows appended meanwhile are not hashed
        // in it. The loop also stops early if the list shrinks under it.
        const qint32 rows = m_files->count();
        const qint32 count = rows - firstRow;
        // A header click must not reorder the rows while they are hashed.
        grdFileHash->setColumnSort(false);
        // The controller gets one request for the whole pass, named by the first new row's path.
        // Each row is then hashed by its own createFile call on the same engine.
        const RunRequest request = RunRequest::from(RunRequest::Origin::singleFile, m_files->row(firstRow).path);
        const bool ran = m_runs.run(request, [&](cFileHash &engine) {
            // One task is reused: it is cleared before each file, and that file is added as its
            // only location.
            auto task = std::make_shared<cTask>();
            for (hashingRow = firstRow; hashingRow < rows; ++hashingRow) {
                // A shutdown asked for meanwhile cancels the rest of the pass.
                if (m_runs.isShuttingDown() || hashingRow >= m_files->count())
                    break;
                // A single file shows no percentage. The title shows progress before each row is
                // hashed, so 100 % never appears. Example: count 8 gives 0, 12 (12.5 rounded to
                // even), 25, 38 (37.5), and so on.
                if (count > 1) {
                    // Rounded to the nearest whole number, a half to the even one.
                    const double percent = double(hashingRow - firstRow) / count * 100.0;
                    window()->setWindowTitle(caption + QStringLiteral(" - ") + QString::number(qint64(std::nearbyint(percent)))
                                   + QStringLiteral(" %"));
                }
                m_files->setProcessing(hashingRow);
                task->Clear(false);
                task->addElement(cTask::elementLocation, m_files->row(hashingRow).path, 1, QString(), true, true);
                // An empty output marks the row failed; any other output is stored as its digest.
                const QString digest = engine.createFile(cFileHash::modusSingleFile, task, QString()).output;
                if (!digest.isEmpty())
                    m_files->setDigest(hashingRow, digest);
                else
                    m_files->setFailed(hashingRow);
            }
        });
        // Sorting is switched back on whether or not the run took place.
        grdFileHash->setColumnSort(true);
        // When the controller refuses the run, the status label and the buttons are left as they
        // were.
        if (ran) {
            // The count covers the whole list, not just this pass. Example: two files added to a
            // list of three report 5 files checked.
            const qint32 total = m_files->count();
            if (total > 1)
                lblStatus->setText(text("Status.GridCompletePlural", "%1 Dateien überprüft.")
                                       .replace(QStringLiteral("%1"), QString::number(total)));
            else if (total == 1)
                lblStatus->setText(text("Status.GridComplete", "1 Datei überprüft."));
            cmdSave->setEnabled(total > 0);
            cmdClear->setEnabled(cmdSave->isEnabled());
        }
    }
    window()->setWindowTitle(caption);
}

void SingleFilePage::clearFileHashList()
{
    // Any answer other than No clears the list.
    if (m_runs.isActive())
        return;
    if (msgBox(text("Messages.ClearList", "Möchten Sie die Tabelle wirklich leeren?"), msgYesNo | msgQuestion,
               window()->windowTitle())
        == msgResultNo)
        return;
    m_files->clear();
    grdFileHash->Refresh();
    grdFileHash->setRedraw(true);
    // The icons are emptied with the rows, so no icon of a removed file stays in the image list.
    imlIcons->Clear();
    cmdClear->setEnabled(false);
    cmdSave->setEnabled(false);
    lblStatus->clear();
}

void SingleFilePage::saveFileHashList()
{
    if (m_runs.isActive())
        return;
    // An empty list is refused with a box titled by the error caption's text.
    if (m_files->count() == 0) {
        msgBox(text("Messages.NoFileSelected", "Bitte wählen Sie eine Datei aus!"), msgExclamation,
               text("Messages.FolderDoesntExistCaption", "Fehler"));
        return;
    }
    qint32 flags = 0;
    QString target = showFileDialog(window(), QStringLiteral("save"), QStringLiteral("Speichern unter"), QString(),
                                    text("Main.SaveFilter", "Textdatei (*.txt)|*.txt|Alle Dateien (*.*)|*.*"), flags);
    if (target.isEmpty())
        return;
    // Emitted with the name as chosen in the dialog, before the extension is added, and also when
    // the write that follows fails.
    emit fileChosen(target);
    target = withDefaultExtension(target, QStringLiteral(".txt"));
    // The list replaces an existing file in one step, so a failed write
    // leaves the old file as it was.
    QString error;
    // false writes the list to the file; copyFileHashList passes true and an empty path for the
    // clipboard.
    if (!saveHashList(target, *m_files, false, &error))
        showSaveFailure(target, error, window());
}

void SingleFilePage::copyFileHashList()
{
    // Unlike saving, this checks neither for a run nor for an empty list.
    saveHashList(QString(), *m_files, true);
}

void SingleFilePage::compareWithClipboard()
{
    // With an empty list nothing happens and no box is shown.
    if (m_files->count() == 0)
        return;
    // The grid shows the list's rows in the list's order.
    qint32 row = 0;
    // The first selected row is taken, or row 0 when none is selected. The menu offers this entry
    // only for exactly one selected row.
    for (qint32 i = 0; i < grdFileHash->ItemCount() && i < m_files->count(); ++i) {
        if (grdFileHash->ItemSelected(i)) {
            row = i;
            break;
        }
    }
    const FileHashRow &file = m_files->row(row);
    // What the digest column shows, also when the file could not be read.
    const QString digest = fileHashStatusText(file);
    // Reads the clipboard text through the platform layer.
    const QStringList found = clipboardDigests(sw::platform::Clipboard::instance().text());
    if (found.isEmpty()) {
        msgBox(fillPlaceholders(text("Messages.CompareHashNone", "Die Zwischenablage enthält keine MD5 Prüfsumme "
                                                                 "(32 hexadezimale Ziffern), die mit der Datei "
                                                                 "\"%1\" verglichen werden kann."),
                                {file.name}),
               msgOKOnly | msgExclamation, window()->windowTitle());
        return;
    }
    // The file's own digest anywhere in the clipboard matches; else the
    // first digest found is the one compared.
    QString clip = found.first();
    // Example: the clipboard holds three digests and the file's own is the second one, so the
    // second is compared. If none match, the first is compared and a mismatch is reported.
    for (const QString &candidate : found) {
        if (candidate.compare(digest, Qt::CaseInsensitive) == 0) {
            clip = candidate;
            break;
        }
    }
    // The comparison ignores case, so an upper-case digest on the clipboard matches a lower-case
    // one. A failed file's status text is never 32 hex digits, so it never matches.
    const bool equal = clip.compare(digest, Qt::CaseInsensitive) == 0;
    QString pattern = equal ? text("Messages.CompareHashSuccess",
                                   "Die Hashwerte\\n    %1 und\\n    %2\\n für die Datei \"%3\" stimmen überein!")
                            : text("Messages.CompareHashFail", "Die Hashwerte\\n    %1 und\\n    %2\\n für die Datei "
                                                               "\"%3\" stimmen nicht überein!");
    // The language texts hold "\n" as two characters. They are turned into line breaks before the
    // values go in, so a "\n" inside a file name stays as written.
    pattern.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    // %1 is the clipboard digest, %2 the file's own, %3 its name. The single pass keeps a name
    // that holds "%1" unchanged.
    msgBox(fillPlaceholders(pattern, {clip, digest, file.name}),
           msgOKOnly | (equal ? msgInformation : msgExclamation), window()->windowTitle());
}

void SingleFilePage::updateFileHashMenu()
{
    const bool rows = m_files->count() > 0;
    const auto action = [this](const char *name) {
        return mnuFileHashPopUp->findChild<QAction *>(QLatin1String(name));
    };
    // The names must match those set in buildMenu; findChild returns null for a name it does not
    // know.
    action("mnuCopyToClipboard")->setEnabled(rows);
    action("mnuSave")->setEnabled(rows);
    action("mnuClearList")->setEnabled(rows);
    // The compare entry is enabled by any clipboard text, even text without a digest;
    // compareWithClipboard reports that case in its own box.
    const bool one = grdFileHash->SelectedCount() == 1;
    action("mnuCompare")->setVisible(one);
    action("mnuBar17")->setVisible(one);
    if (one)
        action("mnuCompare")->setEnabled(!sw::platform::Clipboard::instance().text().isEmpty());
}

