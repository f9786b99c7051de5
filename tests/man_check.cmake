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
