// The library's version, its run-time error and the twips of a pixel.

#include "tessellink/error.h"
#include "tessellink/tessellink.h"
#include "tessellink/units.h"

namespace tessellink {

const char *libraryVersion()
{
    return "1.0";
}

Error::Error(int number, const QString &description)
    : std::runtime_error(QStringLiteral("run-time error %1: %2").arg(number).arg(description).toStdString())
    , m_number(number)
    , m_description(description)
{
}

double twipsPerPixelX()
{
    return 15.0;
}

double twipsPerPixelY()
{
    return 15.0;
}

} // namespace tessellink
