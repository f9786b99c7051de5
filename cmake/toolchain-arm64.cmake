# SPDX-License-Identifier: GPL-3.0-or-later
# 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu; the programs run under qemu-user:
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-arm64.cmake -DVELMARCH_TESTS=OFF -DVELMARCH_PGO=OFF
#   qemu-aarch64 -L /usr/aarch64-linux-gnu build-arm64/velmarch-dev bench
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)
