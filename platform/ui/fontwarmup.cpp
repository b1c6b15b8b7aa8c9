// Reading the font configuration while the toolkit starts.

#include "platform/ui/fontwarmup.h"

#include <system_error>

#include <dlfcn.h>

FontConfigurationWarmUp::FontConfigurationWarmUp()
{
    // The toolkit's text library loads the configuration library with the
    // program; its entry is looked up by name so that a toolkit without it
    // simply skips this. The library is safe to use from several threads.
    using InitFn = int (*)();
    const auto init = reinterpret_cast<InitFn>(::dlsym(RTLD_DEFAULT, "FcInit"));
    if (!init)
        return;
    try {
        m_thread = std::thread([init] { init(); });
    } catch (const std::system_error &) {
        // No thread to be had (a limit of processes): the toolkit reads the
        // configuration itself when it first needs it.
    }
}

FontConfigurationWarmUp::~FontConfigurationWarmUp()
{
    finish();
}

void FontConfigurationWarmUp::finish()
{
    if (m_thread.joinable())
        m_thread.join();
}
