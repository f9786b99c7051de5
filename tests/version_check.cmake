# Checks that the versions written outside the build agree with VERSION, the
# project version of CMakeLists.txt: the upstream part of the newest entry in
# debian/changelog, and the header line of each manual page.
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

foreach(page doc/velmarch.6 doc/velmarch-book.6)
  file(STRINGS ${SOURCE_DIR}/${page} header REGEX "^\\.TH " LIMIT_COUNT 1)
  if(NOT header MATCHES "\"Velmarch ([^\"]*)\"")
    message(FATAL_ERROR "${page}: no \"Velmarch VERSION\" in its header \"${header}\"")
  endif()
  if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
    message(FATAL_ERROR "${page} has ${CMAKE_MATCH_1}, CMakeLists.txt has ${VERSION}")
  endif()
endforeach()
message(STATUS "debian/changelog and the manual pages carry ${VERSION}")
