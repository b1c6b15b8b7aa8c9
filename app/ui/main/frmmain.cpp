#include "app/ui/main/frmmain.h"

frmMain::frmMain(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Sumwright"));
    resize(640, 480);
}
