// SPDX-License-Identifier: GPL-3.0-or-later
// Worker processes where the platform starts none (Windows, Emscripten, a
// Web Worker): the book builder then replays every game in its own process.
#include "platform/platform.h"

int platform_processor_count() { return 1; }

bool platform_start_worker(PlatformWorker*, WorkerJob, void*) { return false; }

bool platform_finish_workers(PlatformWorker* workers, int count) {
    for (int i = 0; i < count; i++) workers[i].ended_well = false;
    return true;
}

void platform_abandon_worker(PlatformWorker* worker) { worker->process = -1; }
