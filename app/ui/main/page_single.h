// The single-file page: SingleFilePage.

#pragma once

#include <QStringList>
#include <QWidget>

class FileHashList;
class ImageList;
class QFrame;
class QLabel;
class QMenu;
class RunController;

namespace tessellink {
class DataObject;
class Grid;
class VistaButton;
} // namespace tessellink

// The single-file page of the main window: a list of files with their MD5
// digests, filled by the file dialog or by dropped files, each new row hashed
// in one run through the run controller; the list saved as a text file or
// copied, and a row's digest compared with one on the clipboard.
//
// The list is a FileHashList the page owns (app/core/filehashlist.h); the
// grid shows it through a FileHashGridView. While its rows are hashed the
// page shows the pass's percentage in the window's title.
class SingleFilePage : public QWidget
{
    Q_OBJECT
public:
    // `runs` must outlive the page.
    SingleFilePage(RunController &runs, QWidget *parent);

    // The captions from the language file.
    void applyTexts();
    // Tab stops on the page's controls, or on none of them.
    void setTabStops(bool on);
    // The list's columns (at load, once the language is read).
    void setUpGrid();
    // The file list the grid shows.
    const FileHashList &fileList() const { return *m_files; }
    // The progress of the file being hashed, in its row.
    void showFileProgress(qint16 percent);

    // Hashes the rows of the file list from `firstRow` to the last one, one
    // single-file run per row; a negative `firstRow` hashes nothing.
    void hashPendingFiles(qint32 firstRow);
    // Appends the files (folders are passed over; when nothing but folders
    // is given, a box says so and names them) and hashes the new rows;
    // refused while a run is active. The way in for dropped files and for
    // any other caller that hands over files.
    void addSingleFiles(const QStringList &files);
    void chooseFilesClicked();
    void clearFileHashList();
    void saveFileHashList();
    void copyFileHashList();
    void compareWithClipboard();
    // Sets the entries of the file list's context menu by the selection and
    // the clipboard (the menu then pops up at the mouse).
    void updateFileHashMenu();

    QFrame *picFileHashBorder = nullptr;
    tessellink::Grid *grdFileHash = nullptr;
    tessellink::VistaButton *cmdChooseFiles = nullptr;
    tessellink::VistaButton *cmdClear = nullptr;
    tessellink::VistaButton *cmdSave = nullptr;
    QLabel *lblStatus = nullptr;
    QMenu *mnuFileHashPopUp = nullptr;
    ImageList *imlIcons = nullptr;

signals:
    // The file the list was saved as (the verify page's file dialog starts
    // from the last file chosen).
    void fileChosen(const QString &path);

private:
    void buildMenu();
    void filesDropped(tessellink::DataObject *dropped);

    RunController &m_runs;
    // Made after the grid, so that it goes after the grid's view.
    FileHashList *m_files = nullptr;
    // The row whose file the single-file run hashes.
    qint32 hashingRow = -1;
};
