// What the launcher (app/launcher.c) hands the program in its environment.

#pragma once

namespace sw::platform {

// Takes every entry "<name>=<value>" out of the null-terminated list of
// environment entries, in place, and returns the value of the last one (null
// when there is none). It neither allocates nor calls the C library's
// environment functions, so it may run before any constructor: called with
// the process's own list (environ), no process started later sees the
// entries. The value stays valid, as the entry's text is not touched.
const char *takeFromEnvironment(char **environment, const char *name);

} // namespace sw::platform
