// Opening a file with the desktop's program for its type.

#include "app/ui/common/shellopen.h"

#include "app/core/language.h"
#include "app/ui/common/messagebox.h"
#include "platform/ui/shell.h"

bool shellOpenFile(const QString &path, QWidget *owner)
{
    // Only the platform shell's result decides: when it started a handler, no box is shown and
    // true returns.
    if (sw::platform::Shell::instance().open(path))
        return true;
    // Without a handler, the box names the file's path so the user can still find it, and false
    // tells the caller nothing was opened.
    msgBox(getText(QStringLiteral("Messages.NoFileHandler"),
                   QStringLiteral("Die Datei konnte nicht geöffnet werden, weil kein Programm zum Öffnen "
                                  "eingerichtet ist. Sie liegt hier:\r\n%1"))
               .replace(QStringLiteral("%1"), path),
           msgOKOnly | msgExclamation, std::nullopt, owner);
    return false;
}
