# Checks that every include of the sources goes in an allowed direction.
#
#   cmake -DROOT=<tree> -DQT_HEADERS=<folder holding QtCore, QtGui, ...> -P CheckLayers.cmake
#
# Each source belongs to the layer of the first folder below that holds it;
# an include of one of our files belongs to the layer of the file it names,
# an include of a Qt header to its Qt module. Every include that the table
# does not allow is printed as "layering: <file>: <include>" and the script
# fails, and so does an include of its own layer by one of the few units
# kept at the bottom of it (SW_LOW_UNITS). So is an include of one of our files in the product's code that is
# not spelled from the repository root ("controls/grid/scrollbar.h", not
# "grid/scrollbar.h" or "scrollbar.h"; a public control header as
# "tessellink/grid.h"). Includes are read from lines that begin with
# "#include", so a commented-out include does not count.

cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
  message(FATAL_ERROR "CheckLayers: ROOT is not set")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)
if(NOT EXISTS "${QT_HEADERS}/QtCore/QString")
  message(FATAL_ERROR "CheckLayers: QT_HEADERS must name the folder that holds QtCore, QtGui, ...")
endif()

# Layer and folder, most specific folder first.
set(SW_LAYER_FOLDERS
    tessellink_api controls/include/tessellink/
    controls controls/
    platform_ui platform/ui/
    platform platform/
    pthash pthash/
    core app/core/
    engine app/engine/
    ui_common app/ui/common/
    ui_task app/ui/task/
    ui_main app/ui/main/
    program app/
    test_fixtures tests/support/fixtures/
    test_support tests/support/)

# What each layer may include of ours. A file always may include its own layer.
set(SW_ALLOW_platform "")
set(SW_ALLOW_platform_ui platform)
set(SW_ALLOW_pthash "")
set(SW_ALLOW_core platform)
set(SW_ALLOW_engine core platform pthash)
set(SW_ALLOW_ui_common core engine platform platform_ui tessellink_api)
set(SW_ALLOW_tessellink_api "")
set(SW_ALLOW_controls tessellink_api platform platform_ui)
set(SW_ALLOW_ui_task core ui_common engine platform platform_ui tessellink_api)
set(SW_ALLOW_ui_main ui_task core ui_common engine platform platform_ui tessellink_api)
set(SW_ALLOW_program ui_main ui_task core ui_common engine platform platform_ui tessellink_api)
set(SW_ALLOW_test_support platform platform_ui)
set(SW_ALLOW_test_fixtures test_support ui_main ui_task core ui_common engine platform platform_ui tessellink_api)

# Layers whose header-only files (a header without a .cpp beside it) a layer
# may include as well: the hashing library links nothing of ours.
set(SW_ALLOW_HEADER_ONLY_pthash platform)

# Units at the bottom of their own layer (a unit is a header and the .cpp
# beside it) and the only units of that layer they may include. The core's
# file code answers with reasons as values and leaves the words to the code
# above it: were it to include the language texts, the files, the language
# texts, the program state, the shared texts and the check-file format would
# include each other in a loop.
set(SW_LOW_UNITS app/core/files)
set(SW_LOW_UNIT_ALLOW_app/core/files app/core/textcodec)

# The Qt modules a layer must not use.
set(SW_QT_DENY_platform Gui Widgets)
set(SW_QT_DENY_pthash Core Gui Widgets Network Test)
set(SW_QT_DENY_core Gui Widgets)
set(SW_QT_DENY_engine Gui Widgets)

set(SW_QT_MODULES Core Gui Widgets Network Test)

# The layer of a path relative to ROOT, or "" when it has none.
function(sw_layer_of path out)
  set(_layer "")
  set(_list ${SW_LAYER_FOLDERS})
  while(_list)
    list(POP_FRONT _list _name _folder)
    string(FIND "${path}" "${_folder}" _at)
    if(_at EQUAL 0)
      set(_layer ${_name})
      break()
    endif()
  endwhile()
  set(${out} "${_layer}" PARENT_SCOPE)
endfunction()

# The file a quoted include names, relative to ROOT, or "" when it cannot tell.
function(sw_resolve_quoted includer name out)
  get_filename_component(_dir "${includer}" DIRECTORY)
  set(_path "")
  if(name MATCHES "^tessellink/")
    set(_path "controls/include/${name}")
  elseif(name MATCHES "^(app|platform|pthash|controls|tests|bench)/")
    set(_path "${name}")
  else()
    # Beside the including file, or, for the control library, below controls/.
    get_filename_component(_beside "${ROOT}/${_dir}/${name}" ABSOLUTE)
    file(RELATIVE_PATH _beside "${ROOT}" "${_beside}")
    if(EXISTS "${ROOT}/${_beside}" OR name MATCHES "^\\.\\.?/" OR NOT name MATCHES "/")
      set(_path "${_beside}")
    elseif(includer MATCHES "^controls/" AND EXISTS "${ROOT}/controls/${name}")
      set(_path "controls/${name}")
    endif()
  endif()
  set(${out} "${_path}" PARENT_SCOPE)
endfunction()

# The Qt module of an angle-bracket include, or "" when it is not Qt's.
function(sw_qt_module_of name out)
  set(_module "")
  if(name MATCHES "^Qt([A-Za-z]+)(/|$)")
    set(_module ${CMAKE_MATCH_1})
  elseif(name MATCHES "^Q[A-Za-z0-9_]+$")
    foreach(_m ${SW_QT_MODULES})
      if(EXISTS "${QT_HEADERS}/Qt${_m}/${name}")
        set(_module ${_m})
        break()
      endif()
    endforeach()
  endif()
  set(${out} "${_module}" PARENT_SCOPE)
endfunction()

set(_globs)
foreach(_top app platform pthash controls tests/support)
  list(APPEND _globs "${ROOT}/${_top}/*.h" "${ROOT}/${_top}/*.cpp")
endforeach()
file(GLOB_RECURSE _files RELATIVE "${ROOT}" ${_globs})
list(SORT _files)

set(_violations 0)
set(_checked 0)
foreach(_file ${_files})
  sw_layer_of("${_file}" _layer)
  if(NOT _layer)
    continue()
  endif()
  math(EXPR _checked "${_checked} + 1")
  string(REGEX REPLACE "\\.(h|cpp)$" "" _unit "${_file}")
  file(STRINGS "${ROOT}/${_file}" _lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(_line ${_lines})
    if(NOT _line MATCHES "#[ \t]*include[ \t]*([\"<])([^\">]+)[\">]")
      continue()
    endif()
    set(_kind "${CMAKE_MATCH_1}")
    set(_name "${CMAKE_MATCH_2}")
    set(_bad FALSE)
    set(_who "${_layer}")
    if(_kind STREQUAL "<")
      sw_qt_module_of("${_name}" _module)
      if(_module AND _module IN_LIST SW_QT_DENY_${_layer})
        set(_bad TRUE)
        set(_why "Qt${_module}")
      endif()
    else()
      sw_resolve_quoted("${_file}" "${_name}" _target)
      # One spelling of each of our files in the product's code: from the
      # repository root, and a public control header from its include folder.
      # A file can then be found by the same text wherever it is included.
      if(_target AND NOT _layer STREQUAL "test_support" AND EXISTS "${ROOT}/${_target}")
        if(_target MATCHES "^controls/include/(tessellink/.*)$")
          set(_spelling "${CMAKE_MATCH_1}")
        else()
          set(_spelling "${_target}")
        endif()
        if(NOT _name STREQUAL _spelling)
          message(NOTICE "layering: ${_file}: ${_name} (written as ${_spelling})")
          math(EXPR _violations "${_violations} + 1")
        endif()
      endif()
      if(_target)
        sw_layer_of("${_target}" _to)
        set(_header_only FALSE)
        if(_to AND _to IN_LIST SW_ALLOW_HEADER_ONLY_${_layer} AND _target MATCHES "\\.h$")
          string(REGEX REPLACE "\\.h$" ".cpp" _source "${_target}")
          if(NOT EXISTS "${ROOT}/${_source}")
            set(_header_only TRUE)
          endif()
        endif()
        if(NOT _to STREQUAL _layer AND NOT _header_only AND NOT (_to AND _to IN_LIST SW_ALLOW_${_layer}))
          set(_bad TRUE)
          if(_to)
            set(_why "${_to}")
          else()
            set(_why "${_target}")
          endif()
        elseif(_to STREQUAL _layer AND _unit IN_LIST SW_LOW_UNITS)
          string(REGEX REPLACE "\\.(h|cpp)$" "" _to_unit "${_target}")
          if(NOT _to_unit STREQUAL _unit AND NOT _to_unit IN_LIST SW_LOW_UNIT_ALLOW_${_unit})
            set(_bad TRUE)
            set(_who "${_unit}")
            set(_why "${_to_unit}")
          endif()
        endif()
      endif()
    endif()
    if(_bad)
      message(NOTICE "layering: ${_file}: ${_name} (${_who} may not include ${_why})")
      math(EXPR _violations "${_violations} + 1")
    endif()
  endforeach()
endforeach()

if(_checked EQUAL 0)
  message(FATAL_ERROR "CheckLayers: no sources found under ${ROOT}")
endif()
if(_violations GREATER 0)
  message(FATAL_ERROR "${_violations} include(s) break the layering (see docs/architecture.md)")
endif()
message(STATUS "layering: ${_checked} files checked, every include allowed")
