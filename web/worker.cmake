# The engine as a Web Worker's WebAssembly (configure with emcmake and
# -DVELMARCH_WEB_WORKER=ON; web/ builds it this way). The platform layer is
# platform/web_worker.cpp: its waits for input hand control to the Worker's
# event loop, so that the page's messages come in while the engine runs.
# VELMARCH_WORKER_INPUT says how a wait suspends the engine's stack:
#   asyncify  Asyncify (any browser): it instruments only the functions whose
#             direct calls can reach a wait (the input reads and polls and the
#             loops above them), and the search and quiescence, which poll
#             through their context's callback; Asyncify ignores every other
#             call through a function pointer (the input classifier, the
#             iteration report), which never reaches a wait.
#   jspi      the browser's promise integration for WebAssembly
#             (WebAssembly.Suspending): no instrumentation at all.
#   none      never waits (a read of an empty queue spins): only for the
#             benchmark's measure of what the waiting costs.
# The build is velmarch-INPUT.js with velmarch-INPUT.wasm; web/worker/velmarch.js,
# the Worker script pages start, loads the jspi build where the browser
# has the promise integration and the asyncify build elsewhere.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "VELMARCH_WEB_WORKER needs the Emscripten tool chain (emcmake cmake ...)")
endif()

# Link-time optimisation across the modules, as the native Release build has,
# with a higher inlining limit (as the native build raises GCC's): more of
# the small helpers are inlined into the search loops, about 5 % more nodes
# per second in Chromium for about 20 KB more code.
set(VELMARCH_WORKER_OPTIMIZE -flto "SHELL:-mllvm -inline-threshold=600")
add_compile_options(${VELMARCH_WORKER_OPTIMIZE})
add_link_options(${VELMARCH_WORKER_OPTIMIZE})

set(VELMARCH_WORKER_INPUT asyncify CACHE STRING "How the Worker's waits suspend the engine: asyncify, jspi or none")
set(VELMARCH_WORKER_PRE_JS ${CMAKE_CURRENT_LIST_DIR}/worker/pre.js)
set(VELMARCH_WORKER_OUTPUT_NAME velmarch-${VELMARCH_WORKER_INPUT})
set(VELMARCH_WORKER_LINK_OPTIONS
  -sENVIRONMENT=worker
  -sFILESYSTEM=0
  -sALLOW_MEMORY_GROWTH=1)
if(VELMARCH_WORKER_INPUT STREQUAL "asyncify")
  list(APPEND VELMARCH_WORKER_LINK_OPTIONS -sASYNCIFY=1 -sASYNCIFY_IGNORE_INDIRECT=1 "SHELL:-sASYNCIFY_ADD=['*search*','*quiescence*']" -sASYNCIFY_STACK_SIZE=262144)
elseif(VELMARCH_WORKER_INPUT STREQUAL "jspi")
  add_compile_definitions(VELMARCH_WORKER_JSPI=1)
  # Tells the script glue (pre.js, which follows) to set up the promise integration.
  list(APPEND VELMARCH_WORKER_LINK_OPTIONS "SHELL:--pre-js ${CMAKE_CURRENT_LIST_DIR}/worker/jspi.js")
elseif(VELMARCH_WORKER_INPUT STREQUAL "none")
  add_compile_definitions(VELMARCH_WORKER_YIELD=0)
else()
  message(FATAL_ERROR "VELMARCH_WORKER_INPUT is asyncify, jspi or none, not ${VELMARCH_WORKER_INPUT}")
endif()
list(APPEND VELMARCH_WORKER_LINK_OPTIONS "SHELL:--pre-js ${VELMARCH_WORKER_PRE_JS}")
