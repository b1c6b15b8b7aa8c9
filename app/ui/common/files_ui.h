#pragma once

// The file and folder routines that need the desktop: the folder browser,
// file icons and opening a file with its associated program, and two helpers
// of the windows' type combo boxes and bordered grids.

#include <QIcon>
#include <QString>

class QComboBox;
class QWidget;

// The folder browser, owned by the program's active window, with the title;
// it opens in `startFolder` when that is a folder, else where the last
// dialog was (dialogStartFolder in app/ui/common/filedialog.h). The chosen
// folder's path (which becomes the last used one), or an empty text when
// cancelled.
QString browseFolder(const QString &title, const QString &startFolder = QString());

// The icon the desktop shows for the file or folder; a null icon when the
// path does not exist. Callers pass the flags 257 (an icon, small size); a
// QIcon carries every size, so the flags change nothing.
QIcon getFileIcon(quint32 flags, const QString &path);

// Opens the file with the program the desktop associates with its type.
// When the desktop has none (or no handler could be started), a message box
// owned by `owner` says so and names the file's path; false then.
bool shellOpenFile(const QString &path, QWidget *owner = nullptr);

// The type-pattern test of a type combo box whose last list entry is the
// custom entry (see SharedTexts::isValidTypePattern in app/core/sharedtexts.h).
bool isValidTypePattern(const QComboBox *combo, const QString &pattern);

// Places the control inside its border box: 15 twips (1 pixel) from its left
// and top edges, the border's width and height less twice that.
void fitIntoBorder(QWidget *control, const QWidget *border);
