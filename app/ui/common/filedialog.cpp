#include "app/ui/common/filedialog.h"

#include "app/core/globals.h"
#include "platform/ui/dialogs.h"

QString showFileDialog(QWidget *owner, const QString &kind, const QString &title, const QString &fileName,
                       const QString &filter, qint32 &flags)
{
    const bool save = kind == QLatin1String("save");
    if (save)
        flags |= fdOverwritePrompt;
    const qint32 state = beginFileAccess();
    const QString answer =
        sw::platform::FileDialogs::instance().fileDialog(owner, save, title, fileName, filter, int(flags));
    endFileAccess(state);
    return answer;
}
