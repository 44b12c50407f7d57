# 32-bit ARM, hard float (armhf, the handheld's word size): Debian's g++-arm-linux-gnueabihf, armhf
# multiarch libraries, tests under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(VELMAR_CROSS_TRIPLET arm-linux-gnueabihf)
set(VELMAR_CROSS_MULTIARCH arm-linux-gnueabihf)
set(VELMAR_CROSS_EMULATOR qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/cross_toolchain.cmake)
