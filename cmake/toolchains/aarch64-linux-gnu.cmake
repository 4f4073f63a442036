# Cross build for 64-bit ARM Linux with Debian's cross compilers (g++-aarch64-linux-gnu) against a
# folder holding Debian's arm64 packages of the libraries (scripts/cross makes it). Pass the folder as
# -DSTUNTLINE_SYSROOT=DIR. Test programs run under qemu-aarch64 with the folder as their root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(STUNTLINE_SYSROOT "$ENV{STUNTLINE_SYSROOT}" CACHE PATH "Root of the arm64 packages to build against")
if(NOT STUNTLINE_SYSROOT)
  message(FATAL_ERROR "Set STUNTLINE_SYSROOT to the arm64 package folder (scripts/cross arm64 makes one)")
endif()
# try_compile projects read the toolchain file again; they must see the same folder.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES STUNTLINE_SYSROOT)
set(CMAKE_SYSROOT "${STUNTLINE_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH "${STUNTLINE_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# pkg-config answers from the folder's .pc files, with its paths under the folder.
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${STUNTLINE_SYSROOT}")
set(ENV{PKG_CONFIG_LIBDIR}
    "${STUNTLINE_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${STUNTLINE_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L "${STUNTLINE_SYSROOT}")
