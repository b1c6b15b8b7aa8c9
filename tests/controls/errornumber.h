#pragma once

// The run-time error a call into the control library raises.

#include "tessellink/error.h"

#include <functional>

namespace controltest {

// The number of the tessellink::Error that `call` throws; 0 when it throws none.
inline int errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const tessellink::Error &e) {
        return e.number();
    }
    return 0;
}

} // namespace controltest
