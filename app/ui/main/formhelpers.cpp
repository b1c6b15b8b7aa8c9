#include "app/ui/main/formhelpers.h"

#include <tessellink/check.h>

#include <QAction>
#include <QMenu>

namespace formhelpers {

tessellink::Check *newPageCheck(QWidget *parent, const char *name, const QString &caption, qint32 value)
{
    auto *check = newControl<tessellink::Check>(parent, name);
    check->setCaption(caption);
    check->setValue(value);
    check->setBackColor(0xFFFFFF);
    return check;
}

QAction *newAction(QMenu *menu, const char *name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

} // namespace formhelpers
