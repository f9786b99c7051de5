# SPDX-License-Identifier: GPL-3.0-or-later
# 32-bit x86 Linux with Debian's g++-i686-linux-gnu, linked statically (no i386 C library is
# needed to run the programs on an x86-64 machine):
#   cmake -S . -B build-i386 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i386.cmake -DVELMARCH_TESTS=OFF -DVELMARCH_PGO=OFF
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
