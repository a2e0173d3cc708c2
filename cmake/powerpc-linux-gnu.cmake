# 32-bit big-endian PowerPC with Debian's cross compiler. Programs are linked statically, so qemu-ppc runs them
# without a PowerPC system root, and CTest runs the tests through it.
#
# The libraries come from build/powerpc-deps/prefix, which scripts/powerpc cross-builds; only that prefix and
# the cross compiler's own root are searched, so the host's libraries are never found.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR powerpc)

set(CMAKE_C_COMPILER powerpc-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER powerpc-linux-gnu-g++)

get_filename_component(KEL_POWERPC_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../build/powerpc-deps/prefix" ABSOLUTE)
if(NOT EXISTS "${KEL_POWERPC_PREFIX}")
    message(WARNING "The PowerPC libraries are not built yet: scripts/powerpc builds them.")
endif()
set(CMAKE_FIND_ROOT_PATH "${KEL_POWERPC_PREFIX}" /usr/powerpc-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

find_program(KEL_QEMU_PPC NAMES qemu-ppc qemu-ppc-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${KEL_QEMU_PPC}")
