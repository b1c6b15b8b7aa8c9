// The target that builds the tests' precompiled header (tests/CMakeLists.txt)
// needs one source of its own.
