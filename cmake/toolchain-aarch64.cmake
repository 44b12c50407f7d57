# 64-bit ARM (arm64): Debian's g++-aarch64-linux-gnu, arm64 multiarch libraries, tests under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(VELMAR_CROSS_TRIPLET aarch64-linux-gnu)
set(VELMAR_CROSS_MULTIARCH aarch64-linux-gnu)
set(VELMAR_CROSS_EMULATOR qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/cross_toolchain.cmake)
