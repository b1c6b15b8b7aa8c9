#pragma once

#include "platform/service.h"

#include <QDateTime>

namespace sw::platform {

// The one clock every date key, report name and due test reads.
class Clock
{
    SW_SERVICE_SLOT(Clock)
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const; // local time
};

} // namespace sw::platform
