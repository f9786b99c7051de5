// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up sequence of the engine.
#include <csignal>
#include <cstdio>

#include "driver/engine.h"
#include "driver/options.h"
#include "driver/protocol.h"
#include "driver/uci.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    // Every protocol line reaches the interface when it ends.
    platform_set_up_standard_streams();
    std::printf("Chess - Velmarch\n");
    std::signal(SIGINT, SIG_IGN);
    if (!parse_options(argc, argv)) return 0;
    if (!init_engine()) return 0;
    new_game();
    choose_protocol();
    return protocol == PROTOCOL_UCI ? uci_loop() : main_loop();
}
