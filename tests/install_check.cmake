# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build at BUILD_DIR into the empty prefix PREFIX and checks that
# the tree holds exactly the engine, the book builder, their manual pages and the
# xboard plugin file, where the build's install directories say, that nothing
# was installed outside the prefix, and that the installed programs run.
foreach(var BUILD_DIR SOURCE_DIR PREFIX)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "install_check.cmake needs -D${var}=...")
  endif()
endforeach()

# INSTALL_BINDIR, INSTALL_MANDIR, INSTALL_PLUGINDIR as the build configured them.
include(${BUILD_DIR}/install_dirs.cmake)
foreach(var INSTALL_BINDIR INSTALL_MANDIR INSTALL_PLUGINDIR)
  if("${${var}}" STREQUAL "")
    message(FATAL_ERROR "${var} is not set in ${BUILD_DIR}/install_dirs.cmake")
  endif()
endforeach()

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}\n${err}")
endif()

# Exactly these files, nothing else.
set(expected
  "${INSTALL_BINDIR}/velmarch"
  "${INSTALL_BINDIR}/velmarch-book"
  "${INSTALL_MANDIR}/man6/velmarch.6"
  "${INSTALL_MANDIR}/man6/velmarch-book.6"
  "${INSTALL_PLUGINDIR}/velmarch.eng")
list(SORT expected)
file(GLOB_RECURSE installed RELATIVE ${PREFIX} LIST_DIRECTORIES false ${PREFIX}/*)
list(SORT installed)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed tree differs\n  expected: ${expected}\n  installed: ${installed}")
endif()

# Every path the install wrote lies under the prefix.
file(STRINGS ${BUILD_DIR}/install_manifest.txt manifest)
list(LENGTH manifest written)
list(LENGTH expected wanted)
if(NOT written EQUAL wanted)
  message(FATAL_ERROR "install manifest lists ${written} files, expected ${wanted}: ${manifest}")
endif()
foreach(path IN LISTS manifest)
  string(FIND "${path}" "${PREFIX}/" at)
  if(NOT at EQUAL 0)
    message(FATAL_ERROR "installed outside the prefix: ${path}")
  endif()
endforeach()

# The data files are the sources (the manual pages as configured).
foreach(pair "${BUILD_DIR}/velmarch.6|${INSTALL_MANDIR}/man6/velmarch.6"
             "${BUILD_DIR}/velmarch-book.6|${INSTALL_MANDIR}/man6/velmarch-book.6"
             "${SOURCE_DIR}/doc/velmarch.eng|${INSTALL_PLUGINDIR}/velmarch.eng")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 target)
  file(READ ${source} source_text)
  file(READ ${PREFIX}/${target} target_text)
  if(NOT source_text STREQUAL target_text)
    message(FATAL_ERROR "${target} differs from ${source}")
  endif()
endforeach()

# The plugin file: format line, engine command, variants.
file(STRINGS ${PREFIX}/${INSTALL_PLUGINDIR}/velmarch.eng plugin)
if(NOT plugin STREQUAL "plugin spec 0.0;velmarch;chess")
  message(FATAL_ERROR "unexpected plugin file: ${plugin}")
endif()

# The installed programs run: the engine prints its banner and ends with exit
# code 1 after "quit"; the book builder prints its help.
file(WRITE ${PREFIX}.input "quit\n")
execute_process(COMMAND ${PREFIX}/${INSTALL_BINDIR}/velmarch
  INPUT_FILE ${PREFIX}.input RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
file(REMOVE ${PREFIX}.input)
if(NOT rc EQUAL 1 OR NOT out MATCHES "^Chess - Velmarch\n")
  message(FATAL_ERROR "installed velmarch: exit ${rc}, output:\n${out}\n${err}")
endif()
execute_process(COMMAND ${PREFIX}/${INSTALL_BINDIR}/velmarch-book --help
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
if(NOT rc EQUAL 0 OR NOT out MATCHES "usage: velmarch-book")
  message(FATAL_ERROR "installed velmarch-book --help: exit ${rc}, output:\n${out}\n${err}")
endif()

file(REMOVE_RECURSE ${PREFIX})
message(STATUS "installed tree: ${installed}")
