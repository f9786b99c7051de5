# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the manual page PAGE with groff, warnings on, and checks that there
# are none and that the page holds every phrase of NEEDLES (separated by "|").
# Without NEEDLES, the phrases are those of the engine's page: every option,
# the exit codes, the book files and a protocol-1 xboard command line.
# Skipped without groff.
find_program(GROFF groff)
if(NOT GROFF)
  message("SKIPPED: groff not found")
  return()
endif()
# No hyphenation and very long lines, so that no phrase is broken apart.
execute_process(COMMAND ${GROFF} -man -Tutf8 -ww -rHY=0 -rLL=1000n -P-c -P-b -P-u ${PAGE}
  RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_VARIABLE warnings)
if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff: exit ${rc}\n${warnings}")
endif()
# groff may print minus signs and hyphens as Unicode characters.
string(REPLACE "−" "-" text "${text}")
string(REPLACE "‐" "-" text "${text}")
string(REGEX REPLACE "[ \t\n]+" " " text "${text}")
if(DEFINED NEEDLES)
  string(REPLACE "|" ";" needles "${NEEDLES}")
else()
  set(needles "-d " "-n " "-p " "-k " "-w " "-x " "-h bytes" "-H mebibytes" "-s depth" "-r bumps"
               "-ab window" "Default: 4194304" "Default: 64" "Default: 60" "Default: 200"
               "EXIT STATUS" "white.bin" "black.bin" "working directory"
               "-firstProtocolVersion 1" "xboard -fcp velmarch" "quit" "edit" "undo" "remove")
endif()
foreach(needle IN LISTS needles)
  string(FIND "${text}" "${needle}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the manual page lacks \"${needle}\"")
  endif()
endforeach()
# The NAME line (what whatis and apropos show) and, with CONTROL, the package
# description in debian/control name every phrase of NAME_NEEDLES.
if(DEFINED NAME_NEEDLES)
  string(REPLACE "|" ";" name_needles "${NAME_NEEDLES}")
  if(NOT text MATCHES "NAME (.*) SYNOPSIS")
    message(FATAL_ERROR "the manual page has no NAME section before its SYNOPSIS")
  endif()
  string(REGEX REPLACE " SYNOPSIS.*" "" name_line "${CMAKE_MATCH_1}")
  set(description "")
  if(DEFINED CONTROL)
    file(READ ${CONTROL} control)
    string(REGEX MATCH "\nDescription:[^\n]*(\n [^\n]*)*" description "${control}")
    string(REGEX REPLACE "[ \t\n]+" " " description "${description}")
  endif()
  foreach(needle IN LISTS name_needles)
    string(FIND "${name_line}" "${needle}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the NAME line \"${name_line}\" lacks \"${needle}\"")
    endif()
    if(DEFINED CONTROL)
      string(FIND "${description}" "${needle}" at)
      if(at EQUAL -1)
        message(FATAL_ERROR "the package description in ${CONTROL} lacks \"${needle}\"")
      endif()
    endif()
  endforeach()
endif()
