#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace sw::test {

// How a program run by runProgram ended.
struct ProgramRun
{
    bool started = false;
    bool finished = false; // within the time given
    bool exited = false; // ended by exit, not by a signal
    int exitCode = -1;
    QByteArray output; // standard output and standard error, in the order written
};

// Runs `argv` (the program looked up in PATH) in `folder` ("" for this
// process's folder) and waits up to `timeoutMs` for it; a program still
// running then is killed.
//
// The child is made by posix_spawn, which runs only the C library's own code
// between the split and the exec. QProcess starts its child in this
// process's memory (vfork semantics) and runs Qt's code there before the
// exec: under the thread sanitizer that child changes the sanitizer's books
// of this process's thread, whose later locks then go unseen and whose
// ordinary hand-overs are reported as races.
ProgramRun runProgram(const QStringList &argv, const QString &folder = QString(), int timeoutMs = 60000);

// A run of this test program again as another user (ranAsOrdinaryUser and
// the tests that plant files for such a run) is waited for until it ends,
// however slow the build (the address sanitizer's) or the machine: this
// bound only names a run that hangs before ctest's own limit of 600 s ends
// the test without a word.
constexpr int kOrdinaryUserRunMs = 540000;
#define SW_ORDINARY_USER_RUN_HUNG "the run as \"nobody\" did not end within 540 s: it hangs"

// For rows that need an ordinary user (root reads and writes every file and
// folder). When this process is root: runs the current test again as the
// user "nobody" (in a sandbox of its own: the environment is not passed on)
// and expects it to pass; true then (the caller's body must not run as
// root). False when the body is to run here.
bool ranAsOrdinaryUser();

} // namespace sw::test
