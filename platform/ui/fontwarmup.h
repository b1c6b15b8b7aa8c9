// Reading the font configuration while the toolkit starts.

#pragma once

#include <thread>

// Reads the system's font configuration on a thread of its own while the
// toolkit starts. Reading it (the configuration files and the font caches)
// is most of what the first text a window measures costs; the toolkit only
// does it at that first text, on the window thread, after its own start.
// Done here in parallel, the window thread finds it read. Where the process
// has no such configuration library loaded, nothing is done.
class FontConfigurationWarmUp
{
public:
    FontConfigurationWarmUp();
    // Waits for the thread: the configuration is read when this returns.
    ~FontConfigurationWarmUp();
    FontConfigurationWarmUp(const FontConfigurationWarmUp &) = delete;
    FontConfigurationWarmUp &operator=(const FontConfigurationWarmUp &) = delete;

    // Waits for the thread now.
    void finish();

private:
    std::thread m_thread;
};
