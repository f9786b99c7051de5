// Start-up sequence of the engine.
#include <csignal>
#include <cstdio>

#include "driver/engine.h"
#include "driver/options.h"
#include "driver/protocol.h"
#include "driver/uci.h"

int main(int argc, char** argv) {
    // Line-buffered output: every protocol line reaches the interface when it ends.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("Chess - Velmarch\n");
    std::signal(SIGINT, SIG_IGN);
    if (!parse_options(argc, argv)) return 0;
    if (!init_engine()) return 0;
    new_game();
    choose_protocol();
    return protocol == PROTOCOL_UCI ? uci_loop() : main_loop();
}
