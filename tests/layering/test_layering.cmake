# Runs the layering check on the small tree in fixture/ and expects it to fail
# with exactly the wrong includes listed below: every "bad_" file holds one
# (a wrong direction, or one of our files not spelled from the repository
# root), so does the core's file code (files.cpp: its own unit and the text
# codec are allowed, the language texts are not), and none of the allowed
# includes of the "ok" files is reported.
#
#   cmake -DCHECK=<CheckLayers.cmake> -DQT_HEADERS=<Qt include folder> -P test_layering.cmake

cmake_minimum_required(VERSION 3.25)

set(expected
    "app/core/bad_engine.cpp: app/engine/tasktime.h"
    "app/core/bad_ui.cpp: app/ui/common/messagebox.h"
    "app/core/bad_widgets.h: QtWidgets/QLabel"
    "app/core/files.cpp: app/core/language.h"
    "app/ui/common/bad_window.cpp: app/ui/task/frmtask.h"
    "app/engine/bad_controls.cpp: tessellink/grid.h"
    "app/engine/bad_gui.cpp: QImage"
    "app/engine/bad_relative.cpp: ../ui/task/frmtask.h"
    "app/engine/bad_window.cpp: app/ui/main/frmmain.h"
    "app/ui/task/bad_main.cpp: app/ui/main/frmmain.h"
    "controls/grid/bad_app.cpp: app/core/globals.h"
    "controls/grid/bad_beside.cpp: scrollbar.h"
    "controls/grid/bad_short.cpp: themed/windowhandle.h"
    "controls/themed/bad_public.cpp: controls/include/tessellink/ok.h"
    "controls/themed/bad_relative.cpp: ../grid/scrollbar.h"
    "controls/include/tessellink/bad_internal.h: controls/themed/windowhandle.h"
    "controls/include/tessellink/bad_platform.h: platform/cpuload.h"
    "platform/bad_app.cpp: app/core/globals.h"
    "platform/bad_widgets.cpp: QWidget"
    "pthash/bad_platform.cpp: platform/ok.h"
    "pthash/bad_qt.cpp: QString"
    "tests/support/bad_app.cpp: app/core/globals.h")

execute_process(
  COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_CURRENT_LIST_DIR}/fixture -DQT_HEADERS=${QT_HEADERS} -P ${CHECK}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)

if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with wrong-direction includes:\n${out}${err}")
endif()

string(REPLACE "\n" ";" lines "${err}")
set(reported)
foreach(line ${lines})
  if(line MATCHES "^layering: ([^ ]+: [^ ]+) \\(")
    list(APPEND reported "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(SORT reported)
list(SORT expected)

if(NOT reported STREQUAL expected)
  set(missed ${expected})
  list(REMOVE_ITEM missed ${reported})
  set(extra ${reported})
  list(REMOVE_ITEM extra ${expected})
  string(REPLACE ";" "\n  " missed "${missed}")
  string(REPLACE ";" "\n  " extra "${extra}")
  message(FATAL_ERROR "not reported:\n  ${missed}\nreported though allowed:\n  ${extra}\noutput:\n${err}")
endif()
list(LENGTH reported n)
message(STATUS "the check reported each of the ${n} wrong includes and nothing else")
