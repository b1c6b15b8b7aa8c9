// The test program's answers to a run's thread starts and mappings, with the refusals the tests set.

#include "test_run_refusals.h"

#include "app/engine/runthreads.h"
#include "app/engine/runthreads_system.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include <sys/mman.h>

namespace runthreads {

namespace {

std::atomic<int> g_startsAllowed{-1};
std::atomic<int> g_startsAsked{0};
std::atomic<std::size_t> g_largeFrom{0};
std::atomic<const char *> g_refusedStem{nullptr};
std::atomic<int> g_refused{0};

} // namespace

void setThreadStartsAllowed(int allowed)
{
    g_startsAllowed.store(allowed, std::memory_order_relaxed);
}

void setLargeAllocationsRefused(std::size_t bytes)
{
    g_refused.store(0, std::memory_order_relaxed);
    g_largeFrom.store(bytes, std::memory_order_relaxed);
}

void setThreadAllocationsRefused(const char *threadStem)
{
    g_refused.store(0, std::memory_order_relaxed);
    g_refusedStem.store(threadStem, std::memory_order_seq_cst);
}

bool refusesAllocation()
{
    const char *stem = g_refusedStem.load(std::memory_order_relaxed);
    if (!stem || std::strncmp(thisThreadName(), stem, std::strlen(stem)) != 0)
        return false;
    g_refused.fetch_add(1, std::memory_order_relaxed);
    return true;
}

int refusedAllocations()
{
    return g_refused.load(std::memory_order_relaxed);
}

int takeThreadStartsAsked()
{
    return g_startsAsked.exchange(0, std::memory_order_relaxed);
}

namespace system {

int threadStartRefused()
{
    g_startsAsked.fetch_add(1, std::memory_order_relaxed);
    int allowed = g_startsAllowed.load(std::memory_order_relaxed);
    while (allowed >= 0) {
        if (allowed == 0)
            return EAGAIN;
        if (g_startsAllowed.compare_exchange_weak(allowed, allowed - 1, std::memory_order_relaxed))
            break;
    }
    return 0;
}

void *mapWhole(std::size_t bytes)
{
    const std::size_t from = g_largeFrom.load(std::memory_order_relaxed);
    if (from != 0 && bytes >= from) {
        g_refused.fetch_add(1, std::memory_order_relaxed);
        return nullptr;
    }
    void *memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    return memory == MAP_FAILED ? nullptr : memory;
}

void unmapWhole(void *memory, std::size_t bytes)
{
    ::munmap(memory, bytes);
}

} // namespace system

} // namespace runthreads
