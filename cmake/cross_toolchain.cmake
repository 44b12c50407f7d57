# Shared part of the cross toolchain files (cmake/toolchain-*.cmake): Debian's cross compiler for the
# triplet VELMAR_CROSS_TRIPLET, the target's libraries from Debian multiarch (/usr/lib/<multiarch>, headers
# in /usr/include), pkg-config reading only the target's .pc files, and test programs run through
# VELMAR_CROSS_EMULATOR (empty where the host runs them itself).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${VELMAR_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${VELMAR_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${VELMAR_CROSS_MULTIARCH})
# Search the target's own prefix and the multiarch folders of /usr, never the host's libraries; host
# programs (pkg-config, the tools CMake runs) come from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${VELMAR_CROSS_TRIPLET} /usr)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${VELMAR_CROSS_MULTIARCH}/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
if(VELMAR_CROSS_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELMAR_CROSS_EMULATOR})
endif()
