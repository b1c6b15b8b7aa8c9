// The count of the library's live objects and class-factory locks.

#pragma once

namespace tessellink {

// Locks on the library held through class factories (ClassFactory::addRef,
// lockServer); counted with the live objects by DllCanUnloadNow.
void lockServerCount(bool lock);

} // namespace tessellink
