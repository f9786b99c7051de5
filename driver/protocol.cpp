// SPDX-License-Identifier: GPL-3.0-or-later
// The protocol the interface speaks, and its choice from the first line.
#include "driver/protocol.h"

#include <cstring>

#include "driver/command.h"
#include "driver/input.h"

int protocol = PROTOCOL_XBOARD_1;

namespace {

// Nothing but blanks and the line end.
bool is_blank_line(const char* line) {
    for (const char* p = line; *p != '\0'; p++)
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return false;
    return true;
}

// "uci" alone on the line, blanks and the line end aside.
bool is_uci_line(const char* line) {
    const char* p = line;
    while (*p == ' ' || *p == '\t') p++;
    if (std::strncmp(p, "uci", 3) != 0) return false;
    for (p += 3; *p != '\0'; p++)
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return false;
    return true;
}

}  // namespace

void choose_protocol() {
    // The line is read as the interpreter reads its lines, and put back for
    // whichever front end runs: it is still the first line that one reads.
    // Blank lines before it choose nothing; they are dropped, as the
    // interpreter would read them without a word.
    char first[INPUT_LINE_SIZE];
    do {
        if (read_input_line(first, INPUT_LINE_SIZE) < 0) return;  // no input at all: the interpreter sees its end
    } while (is_blank_line(first));
    if (is_uci_line(first)) protocol = PROTOCOL_UCI;
    unread_input_line(first);
}
