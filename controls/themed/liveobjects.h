#pragma once

namespace tessellink {

// Locks on the library held through class factories (ClassFactory::addRef,
// lockServer); counted with the live objects by DllCanUnloadNow.
void lockServerCount(bool lock);

} // namespace tessellink
