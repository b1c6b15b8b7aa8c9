# Every target builds from the sources of its own folder; new files join
# without touching the build files.
function(sw_sources out dir)
  file(GLOB _src CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  set(${out} ${_src} PARENT_SCOPE)
endfunction()

# Test code builds without optimisation while the libraries it tests keep
# the build type: test code is compiled often and optimising it buys
# nothing, a failing test is read in a debugger, and speed is measured in
# bench/, never in a test. With SW_TEST_PCH the test targets share one
# precompiled header (tests/support/precompiled.h, built by the target
# sw_test_pch), which only works while their compile flags and definitions
# are the same; a mismatch is a build error (-Winvalid-pch with SW_WERROR),
# never a silent slow build.
function(sw_test_code target)
  target_compile_options(${target} PRIVATE -O0)
endfunction()

# A target compiles its files in groups of `size` (a unity build): the Qt and
# standard headers every file reads are then parsed once per group instead of
# once per file, which is most of a fresh build's time. Helpers in anonymous
# namespaces of two files in one group must not share a name; a file that
# does is compiled on its own (SKIP_UNITY_BUILD_INCLUSION in its folder).
function(sw_grouped target size)
  if(NOT SW_GROUPED)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${size})
  # The warning is about types of anonymous namespaces used from "another
  # file", which every file of a group is to the group's source.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()

# One test executable per folder under tests/, run by ctest with the
# isolated environment of tests/support.
# With ON_X, the tests run on an X server of their own (xvfb-run) through the
# xcb platform instead of off the screen.
function(sw_test name dir)
  cmake_parse_arguments(T "ON_X" "" "LIBS" ${ARGN})
  sw_sources(_src ${dir})
  add_executable(${name} ${_src})
  target_link_libraries(${name} PRIVATE sw_test_support ${T_LIBS})
  sw_test_code(${name})
  target_precompile_headers(${name} REUSE_FROM sw_test_pch)
  sw_grouped(${name} 8)
  if(T_ON_X)
    add_test(NAME ${name} COMMAND xvfb-run -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "SW_TEST_PLATFORM=xcb" TIMEOUT 600)
  else()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
  endif()
endfunction()

# A library of the sources in `dir`; a folder that holds no sources yet gives
# an interface library, so that everything that links it still builds.
function(sw_library name type dir)
  sw_sources(_src ${dir})
  list(FILTER _src INCLUDE REGEX "\\.cpp$")
  if(_src)
    sw_sources(_all ${dir})
    add_library(${name} ${type} ${_all})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    sw_grouped(${name} 6)
    set(_scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    set(_scope INTERFACE)
  endif()
  set(SW_SCOPE ${_scope} PARENT_SCOPE)
endfunction()

# A shared library of ours: its inline member functions stay inside it (each
# user compiles its own copy anyway; exported, each would be one more symbol
# for the dynamic linker to look up at every start), and its calls to its own
# functions are bound when it is linked, not looked up when it is loaded. No
# library of ours expects a function of its own to be replaced from outside:
# the services tests replace are slots (platform/service.h), not symbols.
function(sw_shared_library target)
  set_target_properties(${target} PROPERTIES VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${target} PRIVATE LINKER:-Bsymbolic-functions)
endfunction()
