// The system's reason for a failed file operation, in German.

#pragma once

// The system's reason for a failed file operation, in the program's language
// (German): the words a user reads after the name of the file.

#include <QString>

namespace sw::platform {

// The reason for the system error number `error`: a full disk and a used-up
// quota in the words the save path uses, every error that reading, writing
// or looking up a file can give in German, any other by the system's own
// description with its number. Empty for 0.
QString systemErrorText(int error);

// Whether `error` says that the connection to the disk holding the file was
// lost (a network file system whose server went away or a handle it no
// longer knows).
bool isLostConnection(int error);

} // namespace sw::platform
