// The guard that ends every run of the engine, on each way out of it.

#pragma once

#include "app/engine/cfilehash.h"
#include "app/engine/runthreads.h"

// Ends a run on every way out: takes the run's duration and leaves the
// engine ready for the next run. end() does so early; later calls and the
// destructor then do nothing. While it lives, the run's threads are
// accounted for (runthreads::RunAccount).
class cFileHash::RunGuard
{
public:
    RunGuard(cFileHash &engine, double start)
        : m_engine(engine)
        , m_start(start)
    {
    }
    ~RunGuard() { end(); }
    RunGuard(const RunGuard &) = delete;
    RunGuard &operator=(const RunGuard &) = delete;
    void end()
    {
        if (m_ended)
            return;
        m_ended = true;
        m_engine.m_elapsed = TimerEx() - m_start;
        m_engine.m_active = false;
        // Files named ahead and not hashed by the run are given up.
        m_engine.hashOBJ->dropAhead();
    }

private:
    runthreads::RunAccount m_threads;
    cFileHash &m_engine;
    double m_start;
    bool m_ended = false;
};
