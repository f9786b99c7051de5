# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that the versions written outside the build agree with VERSION, the
# project version of CMakeLists.txt: the upstream part of the newest entry in
# debian/changelog. (The manual pages take it from their templates.)
foreach(var SOURCE_DIR VERSION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "version_check.cmake needs -D${var}=...")
  endif()
endforeach()

file(STRINGS ${SOURCE_DIR}/debian/changelog entry LIMIT_COUNT 1)
if(NOT entry MATCHES "^velmarch \\(([^)-]+)-[^)]+\\) ")
  message(FATAL_ERROR "debian/changelog: cannot read the version from \"${entry}\"")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "debian/changelog has ${CMAKE_MATCH_1}, CMakeLists.txt has ${VERSION}")
endif()

message(STATUS "debian/changelog carries ${VERSION}")
