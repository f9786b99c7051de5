// SPDX-License-Identifier: GPL-3.0-or-later
// Table set-up shared by the developer tools and the unit tests.
#include <cstdio>
#include <cstdlib>

#include "eval/eval.h"
#include "search/hash.h"
#include "tools/dev.h"

// Safe to call any number of times (the tests call it before every case):
// init_hash allocates its tables once and clears them on every call, so each
// caller starts from empty tables; the other builders just refill constant
// tables.
void dev_init(long long hash_bytes_request) {
    build_eval_tables();
    if (!init_hash(hash_bytes_request)) {
        std::fprintf(stderr, "velmarch-dev: cannot allocate the hash tables\n");
        std::exit(1);
    }
}
