#pragma once

#include <QString>

namespace sw::test {

// The folder that stands in for the user's home during this test run
// ($HOME, $XDG_* and $TMPDIR all lie below it).
QString sandboxRoot();

// The folder of the test sources (for fixtures under tests/).
QString sourceRoot();

// Removes the folder and all below it by the names' bytes: tests leave names
// that are not valid UTF-8, which a removal by decoded names would keep.
void removeTree(const char *root);

} // namespace sw::test
