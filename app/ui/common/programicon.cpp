#include "app/ui/common/programicon.h"

#include <QApplication>
#include <QFile>
#include <QStyle>

QIcon programIcon()
{
    const QString builtIn = QStringLiteral(":/qt-project.org/styles/commonstyle/images/harddrive-16.png");
    if (QFile::exists(builtIn))
        return QIcon(builtIn);
    return QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon);
}
