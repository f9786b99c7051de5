# SPDX-License-Identifier: GPL-3.0-or-later
# Profile-guided optimisation of the Release build (VELMARCH_PGO).
#
# Before the engine's objects are first compiled, a second tree of the same
# sources is built under pgo-train/ with -fprofile-generate and this tree's
# compiler flags (the profile must match code compiled the same way, whatever
# CXXFLAGS said at configure time), and its velmarch-dev runs the bench and two
# perfts as the training workload. The profiles it writes sit next to its
# objects; they are copied to the same relative places in this tree, where
# -fprofile-use finds them. The profile is kept: later edits recompile only the
# objects they touch, with the profile as it is. The target pgo_retrain drops
# it, so the next build trains again (and recompiles everything). The profile
# changes only how the compiler lays out and inlines the code: the program
# computes exactly what it computes without.

set(VELMARCH_PGO_TRAIN_DIR ${CMAKE_BINARY_DIR}/pgo-train)
set(VELMARCH_PGO_STAMP ${CMAKE_BINARY_DIR}/pgo-profile.stamp)
# The nested build runs outside the outer build's job control, with its own jobs
# (all cores unless VELMARCH_PGO_JOBS says otherwise, as a package build does).
cmake_host_system_information(RESULT VELMARCH_LOGICAL_CORES QUERY NUMBER_OF_LOGICAL_CORES)
set(VELMARCH_PGO_JOBS ${VELMARCH_LOGICAL_CORES} CACHE STRING "Parallel jobs of the instrumented training build")

add_custom_command(OUTPUT ${VELMARCH_PGO_STAMP}
  COMMAND ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR} -B ${VELMARCH_PGO_TRAIN_DIR} -G ${CMAKE_GENERATOR}
          -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
          "-DCMAKE_CXX_FLAGS=${CMAKE_CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${CMAKE_EXE_LINKER_FLAGS}"
          -DVELMARCH_PGO=OFF -DVELMARCH_PGO_TRAINING=ON -DVELMARCH_TESTS=OFF -DVELMARCH_WERROR=${VELMARCH_WERROR}
  COMMAND ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS --unset=MFLAGS
          ${CMAKE_COMMAND} --build ${VELMARCH_PGO_TRAIN_DIR} --target velmarch-dev --parallel ${VELMARCH_PGO_JOBS}
  COMMAND ${CMAKE_COMMAND} -DTREE=${VELMARCH_PGO_TRAIN_DIR} -DOUT=${CMAKE_BINARY_DIR}
          -P ${CMAKE_SOURCE_DIR}/cmake/pgo_train.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${VELMARCH_PGO_STAMP}
  COMMENT "Training the profile for profile-guided optimisation (bench and perfts)"
  VERBATIM)
add_custom_target(velmarch_pgo_profile DEPENDS ${VELMARCH_PGO_STAMP})
add_custom_target(pgo_retrain
  COMMAND ${CMAKE_COMMAND} -E remove ${VELMARCH_PGO_STAMP}
  COMMENT "Dropping the profile: the next build trains it again")

# Link-time optimisation on top lets the profile guide inlining across the
# modules (make_move and the attack tests into the search loops).
include(CheckIPOSupported)
check_ipo_supported(RESULT VELMARCH_IPO_SUPPORTED OUTPUT VELMARCH_IPO_MESSAGE LANGUAGES CXX)

# Every object of the engine's libraries and programs waits for the profile,
# compiles with it, and is compiled again when it changes.
foreach(target velmarch_engine velmarch_frontend velmarch_devlib velmarch velmarch-dev)
  add_dependencies(${target} velmarch_pgo_profile)
  target_compile_options(${target} PRIVATE ${VELMARCH_PGO_USE_OPTIONS})
  if(VELMARCH_IPO_SUPPORTED)
    set_property(TARGET ${target} PROPERTY INTERPROCEDURAL_OPTIMIZATION ON)
  endif()
  get_target_property(target_sources ${target} SOURCES)
  set_source_files_properties(${target_sources} PROPERTIES OBJECT_DEPENDS ${VELMARCH_PGO_STAMP})
endforeach()
