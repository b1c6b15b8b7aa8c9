#include "app/ui/main/formhelpers.h"

#include <tessellink/check.h>

namespace formhelpers {

tessellink::Check *newPageCheck(QWidget *parent, const char *name, const QString &caption, qint32 value)
{
    auto *check = newControl<tessellink::Check>(parent, name);
    check->setCaption(caption);
    check->setValue(value);
    check->setBackColor(0xFFFFFF);
    return check;
}

} // namespace formhelpers
