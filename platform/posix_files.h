// SPDX-License-Identifier: GPL-3.0-or-later
// What the POSIX and Emscripten implementations of the platform layer share
// beyond platform.h itself.
#pragma once

// A read of fd as platform_read gives it: the count, READ_ENDED,
// READ_FAILED or READ_WOULD_BLOCK; an interrupted read is retried.
int posix_read(int fd, char* buffer, int size);
