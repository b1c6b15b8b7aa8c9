// What a run asks the system for beyond plain allocations: thread starts and the hashing slots' memory.

#include "app/engine/runthreads_system.h"

#include <sys/mman.h>

namespace runthreads::system {

int threadStartRefused()
{
    // The system answers at the start itself.
    return 0;
}

void *mapWhole(std::size_t bytes)
{
    void *memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    return memory == MAP_FAILED ? nullptr : memory;
}

void unmapWhole(void *memory, std::size_t bytes)
{
    ::munmap(memory, bytes);
}

} // namespace runthreads::system
