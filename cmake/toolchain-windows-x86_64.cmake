# SPDX-License-Identifier: GPL-3.0-or-later
# 64-bit Windows with Debian's MinGW-w64 (the POSIX-threads compiler); the programs run under wine:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-windows-x86_64.cmake -DVELMARCH_TESTS=OFF -DVELMARCH_PGO=OFF
#   wine build-windows/velmarch-dev.exe bench
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
