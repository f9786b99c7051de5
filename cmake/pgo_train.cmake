# SPDX-License-Identifier: GPL-3.0-or-later
# Training run of the profile-guided optimisation: TREE is the instrumented
# build, OUT the build that compiles with -fprofile-use.
#  1. Removes the profiles of an earlier run, so that counts do not add up.
#  2. Runs the bench and two perfts, from the start and from a position full
#     of castling, pins and en passant (output in TREE/training-*.log).
#  3. Copies every profile to the same relative place in OUT, next to the
#     object that -fprofile-use compiles there.
file(GLOB_RECURSE old_profiles ${TREE}/*.gcda)
if(old_profiles)
  file(REMOVE ${old_profiles})
endif()

foreach(run "bench" "perft;startpos;5"
            "perft;r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1;4")
  execute_process(COMMAND ${TREE}/velmarch-dev ${run} OUTPUT_FILE ${TREE}/training-out.log
                  ERROR_FILE ${TREE}/training-err.log RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "profile training run '${run}' failed (${result}); see ${TREE}/training-*.log")
  endif()
endforeach()

file(GLOB_RECURSE profiles RELATIVE ${TREE} ${TREE}/CMakeFiles/*.gcda)
if(NOT profiles)
  message(FATAL_ERROR "profile training wrote no profile under ${TREE}")
endif()
foreach(profile ${profiles})
  get_filename_component(directory ${OUT}/${profile} DIRECTORY)
  file(MAKE_DIRECTORY ${directory})
  file(COPY_FILE ${TREE}/${profile} ${OUT}/${profile})
endforeach()
