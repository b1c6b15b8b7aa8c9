#include "app/ui/main/frmmain.h"
#include "platform/paths.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sumwright"));
    sw::platform::ensureDataFolder();
    frmMain window;
    window.show();
    return app.exec();
}
