#pragma once

#include <QString>

namespace sw::test {

// The folder that stands in for the user's home during this test run
// ($HOME, $XDG_* and $TMPDIR all lie below it).
QString sandboxRoot();

// The folder of the test sources (for fixtures under tests/).
QString sourceRoot();

} // namespace sw::test
