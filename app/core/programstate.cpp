// The state one run of the program shares between its parts: ProgramState.

#include "app/core/programstate.h"

namespace {
ProgramState *g_installed = nullptr;
} // namespace

ProgramState::ProgramState()
    : m_previous(g_installed)
{
    g_installed = this;
}

ProgramState::~ProgramState()
{
    if (g_installed == this)
        g_installed = m_previous;
}

ProgramState &programState()
{
    if (!g_installed) {
        // Made on first use and installed by its constructor; never ends.
        static ProgramState *builtIn = new ProgramState;
        return *builtIn;
    }
    return *g_installed;
}
