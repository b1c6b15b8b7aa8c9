// The location list editor of the task wizard.

#pragma once

// The location list editor shared by the task wizard's locations page and
// the exceptions dialog: a location grid (0 name, 1 folder, 2 file types,
// 3 subfolders, 4 hidden files; row tag "1" for a file, else a folder's
// path, a folder placeholder or empty), a type box that floats over the type
// cell being edited, the special-place list, three buttons and a popup menu.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class ImageList;
class QAction;
class QComboBox;
class QKeyEvent;
class QMenu;
class QTimer;
class cTask;

namespace tessellink {
class DataObject;
class Grid;
class VistaButton;
} // namespace tessellink

// Appends one task element per grid row to the task's locations (`Location`
// 0) or exceptions (1): a file row as the path of columns 1 and 0; a folder
// row under its placeholder tag or else its column 1, with the type filter
// and the two switches of columns 2 to 4.
void gridToTask(tessellink::Grid &grd, cTask &task, qint32 Location);

// Appends the task's locations (or, with `exceptions`, its exceptions) to
// the grid. Whether a row is a folder or a file row is decided by the stored
// element, also when its folder is missing now.
void locationsToGrid(const cTask &task, tessellink::Grid &grid, ImageList &images, bool exceptions = false);

// The fixed pictures of the location grids' image lists: 1 the system folder,
// 2 the system's own folder, 3 documents, 4 the main drive.
void addFixedLocationImages(ImageList &images);

class LocationEditor : public QWidget
{
    Q_OBJECT
public:
    // `exceptionsList`: the remove button also wants a name in row 0.
    explicit LocationEditor(bool exceptionsList, QWidget *parent = nullptr);
    ~LocationEditor() override;

    tessellink::Grid *grid() const { return m_grid; }
    QComboBox *typeBox() const { return m_cmbTypen; }
    QComboBox *specialPlaces() const { return m_cmbFolders; }
    tessellink::VistaButton *addFilesButton() const { return m_cmdAddFiles; }
    tessellink::VistaButton *addFolderButton() const { return m_cmdAddFolder; }
    tessellink::VistaButton *removeButton() const { return m_cmdRemove; }
    QMenu *popupMenu() const { return m_mnuFilesPopUp; }
    QAction *deleteAction() const { return m_mnuDelete; }
    ImageList &images() const { return *m_imlIcons; }

    // The grid's columns and settings (the window's load).
    void setupGrid();
    // Empties the image list and puts the fixed pictures back.
    void resetImages();
    // Column widths 2100, 2300, 2100, 300, 300 twips as laid out, grown with
    // the font; the location column takes the room left.
    void setColumnWidths();
    // Refills the type box and the special-place list (and the popup menu's
    // special places from it); the type box rests out of sight.
    void fillTypeBox(const QStringList &entries);
    void fillSpecialPlaces(const QStringList &entries);
    QStringList typeBoxEntries() const;
    QStringList specialPlaceEntries() const;
    // The menu captions (a language file's texts in the wizard).
    void setMenuCaptions(const QString &addFiles, const QString &addFolders, const QString &specialFolder,
                         const QString &deleteItem);
    void setButtonToolTips(const QString &addFiles, const QString &addFolder, const QString &remove);

    // Selects an entry of the special-place list as the program: the same as
    // the user's pick of that entry.
    void selectSpecialPlace(int index);
    void addFiles();
    void addFolder();
    void removeSelected();
    void dropFiles(const QStringList &paths);
    void updateRemoveButton();

    // The type box is over a type cell.
    bool typeBoxOpen() const { return m_typeBoxOpen; }
    QString previousTypeText() const { return m_previousTypeText; }
    void clearPreviousTypeText() { m_previousTypeText.clear(); }
    // The leave check of the type box; true when the pattern was accepted.
    bool leaveCheck();
    // The deferred step of a pick in the type box (tmrHelp's tick).
    void helpTick();

    // How the existence of the hosts folder is tested (tests replace it).
    void setFolderProbe(std::function<bool(const QString &)> probe) { m_folderExists = std::move(probe); }

    // The grid's mouse handlers (the grid raises them; tests may call them).
    void gridMouseDown(qint16 button, float y);
    // `at`: where the button was released (or the menu key asked), in the
    // grid's coordinates.
    void gridMouseUp(qint16 button, const QPoint &at = QPoint());

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The steps of the constructor: the grid in its border, the type box and
    // the special-place list, the three buttons, the popup menu, and the
    // connections of them all.
    void buildGrid();
    void buildBoxes();
    void buildButtons();
    void buildMenu();
    void connectControls();

    void addSpecialPlace(int entry);
    // The rows from `first` on that repeat a location of another row or lie
    // inside one: each is said and kept only when the user confirms it (a
    // task's files are judged once each all the same). Locations only.
    void confirmOverlaps(qint32 first);
    // The full path a row stands for.
    QString rowPath(qint32 row) const;
    // Whether the location of row `outer` reaches the files of row `inner`:
    // the same location, or one inside a folder that takes its subfolders
    // (a file right in a folder without them).
    bool reaches(qint32 outer, qint32 inner) const;
    // Says that `inner` repeats `outer` or lies inside it; true when the user
    // keeps it (or, with `subfolders`, keeps the subfolders just switched on
    // for `outer`).
    bool confirmOverlap(qint32 outer, qint32 inner, bool subfolders = false);
    void addPlaceRow(const QString &name, const QString &folder, const QString &filter, int image, const QString &tag);
    void openTypeBox();
    bool onFolderRow(qint32 row) const;
    void flipCheckCell(qint32 row, qint32 col);
    // A key on the grid's current cell of a folder row: Space flips a check
    // cell or opens the type box, as a click does; F2 opens the type box, F4
    // and Alt+Down open it with its list. True when the key was used.
    bool gridKey(const QKeyEvent &key);
    // Enter or Escape in the open type box: its text taken (when the leave
    // check accepts it) or dropped for the cell's old one; the keyboard goes
    // back to the grid.
    void closeTypeBoxToGrid(bool keepText);
    void restTypeBox();
    void typeTextChanged(const QString &text);
    void typePicked(int index);
    void dragDrop(tessellink::DataObject *dropped);
    void layoutControls();
    QString windowCaption() const;

    bool m_exceptionsList;
    QWidget *m_picFilesBorder = nullptr;
    tessellink::Grid *m_grid = nullptr;
    QComboBox *m_cmbTypen = nullptr;
    QComboBox *m_cmbFolders = nullptr;
    tessellink::VistaButton *m_cmdAddFiles = nullptr;
    tessellink::VistaButton *m_cmdAddFolder = nullptr;
    tessellink::VistaButton *m_cmdRemove = nullptr;
    QMenu *m_mnuFilesPopUp = nullptr;
    QAction *m_mnuAddFiles = nullptr;
    QAction *m_mnuAddFolders = nullptr;
    QMenu *m_mnuSpecialFolder = nullptr;
    QAction *m_mnuDelete = nullptr;
    QList<QAction *> m_mnuPlace;
    QTimer *m_tmrHelp = nullptr;
    std::unique_ptr<ImageList> m_imlIcons;
    QString m_previousTypeText;
    int m_pickedIndex = -1;
    bool m_typeBoxOpen = false;
    bool m_checking = false;
    std::function<bool(const QString &)> m_folderExists;
};
