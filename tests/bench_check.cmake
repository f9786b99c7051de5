# SPDX-License-Identifier: GPL-3.0-or-later
# Runs DEV (velmarch-dev) bench and compares its last line with the recorded
# signature in SIGNATURE_FILE: "bench nodes N".
file(STRINGS ${SIGNATURE_FILE} signature LIMIT_COUNT 1)
execute_process(COMMAND ${DEV} bench RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "velmarch-dev bench failed (exit ${rc})")
endif()
string(STRIP "${out}" out)
string(REGEX REPLACE ".*\n" "" last "${out}")
if(NOT last STREQUAL "bench nodes ${signature}")
  message(FATAL_ERROR "bench signature \"${last}\", recorded \"bench nodes ${signature}\"")
endif()
