// The open, save and folder dialogs as a replaceable service.

#pragma once

#include "platform/service.h"

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QString>

class QFileDialog;
class QWidget;

namespace sw::platform {

// The open, save and folder dialogs.
class FileDialogs
{
    SW_SERVICE_SLOT(FileDialogs)
public:
    // Open-file-name flag bits that the program passes.
    enum Flags {
        OverwritePrompt = 0x2,
        AllowMultiSelect = 0x200,
        FileMustExist = 0x1000,
    };

    virtual ~FileDialogs() = default;

    // Shows the open dialog (save == false) or the save dialog, in the folder
    // of `fileName` when that is an absolute path, else in `startFolder`
    // (when that is a folder) with `fileName` proposed. `filter` is a
    // list of display texts and patterns, all separated by "|"
    // ("Alle Dateien (*.*)|*.*"). The answer is empty when cancelled, one full
    // path, or with AllowMultiSelect and several files: the folder, then each
    // chosen name, separated by NUL characters.
    virtual QString fileDialog(QWidget *owner, bool save, const QString &title, const QString &fileName,
                               const QString &filter, int flags, const QString &startFolder);

    // The folder browser, opened in `startFolder` (the home folder when that
    // is no folder); the chosen folder, or an empty text when cancelled.
    virtual QString chooseFolder(QWidget *owner, const QString &title, const QString &startFolder);
};

// "Text (*.a;*.b)|*.a;*.b|..." turned into Qt's ";;"-separated name filters.
QString qtNameFilters(const QString &filter);

// Where a dialog of `size` (its contents, without the window manager's
// frame) stands over its owner's frame `ownerFrame`: centred on it, with the
// whole frame (`frame`: the frame's width on each side, taken from the
// owner's) inside the screen's free area `area`, title bar first.
QPoint dialogPosition(const QSize &size, const QRect &ownerFrame, const QMargins &frame, const QRect &area);

// Where the client area of a window of `size` stands over its owner's frame
// `ownerFrame` (dialogPosition). `frame` is the window's own frame, zero while
// the window manager has not framed it yet (before its first showing); then
// the owner's frame `ownerMargins` stands for it, as both have the same window
// manager, so the first showing stands where every later one does.
QPoint ownedWindowPosition(const QSize &size, const QRect &ownerFrame, const QMargins &frame,
                           const QMargins &ownerMargins, const QRect &area);

// The width of the window manager's frame on each side of `window` (zero
// while it is not known).
QMargins frameMargins(const QWidget &window);

// Places the client area of `window` by ownedWindowPosition over the window
// `owner`, inside the owner's screen.
void placeOverOwner(QWidget &window, const QWidget &owner);

// The toolkit's file dialog writes its size and "Date Modified" columns in
// the system's locale (C.UTF-8 gives "bytes" and English month names on many
// systems); after this call `dialog` writes them in the default locale, the
// program's language. No report of this upstream is known; the proxy can go
// when the dialog's model follows the default locale by itself (a dialog
// under C.UTF-8 with a German default locale showing German month names).
void showDatesInDefaultLocale(QFileDialog &dialog);

} // namespace sw::platform
