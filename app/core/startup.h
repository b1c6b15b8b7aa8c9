// The start-up and shutdown steps that need no window.

#pragma once

// The start-up and the end of the program, as far as they need no window:
// the command line, the hand-over to a running instance, the shared state the
// windows use, and the clean-up at shutdown. `Main` (app/main.cpp) runs these
// steps in order and loads the windows between them.

#include <QString>
#include <QStringList>

#include <functional>

class InstanceRelay;

// The command-line text: every argument after the program's path, joined by
// single blanks (as the system hands over a command line that was not quoted).
QString commandLineText(const QStringList &arguments);

// The program's arguments as the system handed them over (after the toolkit
// took its own): each by the bytes of its text, so a file name that is not
// valid UTF-8 keeps its bytes (see decodeFileName).
QStringList programArguments(int argc, const char *const *argv);

// Reads the command line. Exactly "-s" sets autoStarted; any other text loses
// every double quote and, when it then names an existing file, its absolute
// path (a relative path taken from the working folder) becomes
// pendingCommand; anything else is no command.
void readCommandLine(const QString &argumentText);

// After readCommandLine: the words that say why the program's arguments name
// nothing it can take (a path that does not exist, a folder, anything but a
// regular file, or more than one path), naming each path; empty when they
// name a file, the autostart switch, "-v" or nothing.
QString commandLineRefusal(const QStringList &arguments);

// Decides whether this start is the running instance. When another instance
// already runs, hands pendingCommand to it ("-v" when there is none) and
// returns true: the program must end at once. Otherwise this process claims
// the relay, removes a "command.dat" left from earlier, listens for second
// starts and returns false. A file to be verified that could not be
// handed over (its "command.dat" could not be written: a full disk), or
// that the running instance dropped because it was busy, puts the words that
// say so, naming the file and the reason, into `failure`; it is emptied
// otherwise. A start that claims the relay but finds the data folder's lock
// held by another instance (one it cannot reach: another runtime folder, or
// none) ends too, with the words in `failure` and `sayInBox` set: they are
// shown in a box.
bool handOverToRunningInstance(InstanceRelay &relay, const QString &exeName, QString *failure = nullptr,
                               bool *sayInBox = nullptr);

// The words that say which runtime folder was not used and why, and where
// the program's connection and lock lie instead (or that a second start
// cannot reach this one); empty when the runtime folder was used as named.
// After the relay was claimed (handOverToRunningInstance).
QString runtimeFolderRefusalText();

// Prepares what the windows share: the language texts from "language.lng" in
// the program folder, the program's locale with the toolkit's translation
// (app/core/programlocale.h), the clock style, the file-type table, the check-file
// header template, the placeholder names and the empty recent-reports list.
void prepareSharedState();

// The windows that the clean-up unloads, and the schedule objects of the main
// window's task list that it releases after them (the core does not include
// the engine's task list). Main sets them once the windows are loaded; an empty function is
// skipped.
struct ShutdownWindows
{
    std::function<void()> unloadTaskEditor; // sets doUnload and unloads it for good
    std::function<void()> unloadAbout;
    std::function<void()> releaseSchedules;
};
void setShutdownWindows(ShutdownWindows windows);

// Unloads the task editor for good (the main window's shutdown does this
// first, the clean-up again; the second time finds it gone).
void unloadTaskEditor();

// The core's part of the shutdown, called once by the main window's shutdown:
// erases the file-type table, unloads the task editor and the about window,
// releases the schedule objects, deletes "command.dat" and forgets the
// language texts. Every step runs even when an earlier one failed.
void shutdownCleanup();
