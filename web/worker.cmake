# The engine as a classic Web Worker script: velmarch.js with velmarch.wasm
# beside it (configure with emcmake and -DVELMARCH_WEB_WORKER=ON; web/ builds
# it this way). The platform layer is platform/web_worker.cpp, whose reads
# of the input let the Worker's messages in through Asyncify. Asyncify
# instruments only the functions whose direct calls can reach its waits
# (the input reads and polls, the search and the loops above them): calls
# through function pointers (the input classifier, the iteration report)
# never reach them, so Asyncify is told to ignore such calls.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "VELMARCH_WEB_WORKER needs the Emscripten tool chain (emcmake cmake ...)")
endif()

# Link-time optimisation across the modules, as the native Release build has.
add_compile_options(-flto)
add_link_options(-flto)

# OFF only for the benchmark's measure of what the yielding costs (see
# platform/web_worker.cpp): such a Worker cannot take input once started.
option(VELMARCH_WORKER_YIELD "The Worker lets messages in during searches and waits (Asyncify)" ON)
if(VELMARCH_WORKER_YIELD)
  set(VELMARCH_WORKER_ASYNCIFY_OPTIONS -sASYNCIFY=1 -sASYNCIFY_IGNORE_INDIRECT=1 -sASYNCIFY_STACK_SIZE=262144)
else()
  add_compile_definitions(VELMARCH_WORKER_YIELD=0)
endif()

set(VELMARCH_WORKER_PRE_JS ${CMAKE_CURRENT_LIST_DIR}/worker/pre.js)
set(VELMARCH_WORKER_LINK_OPTIONS
  -sENVIRONMENT=worker
  -sFILESYSTEM=0
  -sALLOW_MEMORY_GROWTH=1
  ${VELMARCH_WORKER_ASYNCIFY_OPTIONS}
  "SHELL:--pre-js ${VELMARCH_WORKER_PRE_JS}")
