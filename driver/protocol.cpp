// The protocol the interface speaks.
#include "driver/protocol.h"

int protocol = PROTOCOL_XBOARD_1;
