# 32-bit x86 (i686): Debian's g++-i686-linux-gnu and i386 multiarch libraries. An x86-64 Linux host runs
# the programs itself (the i386 C library comes with the multiarch packages), so there is no emulator.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VELMAR_CROSS_TRIPLET i686-linux-gnu)
set(VELMAR_CROSS_MULTIARCH i386-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/cross_toolchain.cmake)
