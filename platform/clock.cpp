#include "platform/clock.h"

namespace sw::platform {

SW_SERVICE_SLOT_DEFINE(Clock, Clock)

QDateTime Clock::now() const
{
    return QDateTime::currentDateTime();
}

} // namespace sw::platform
