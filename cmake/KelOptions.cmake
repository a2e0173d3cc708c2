# Compiler settings shared by the library, its tests, benchmarks and fuzz targets.
add_library(kel_options INTERFACE)
target_compile_options(kel_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    # The same bits on every machine: PowerPC would fuse multiply-adds otherwise.
    -ffp-contract=off -fno-fast-math)
# 64-bit file offsets and inode numbers on 32-bit hosts too: without them directory listings fail on file
# systems with large inode numbers.
target_compile_definitions(kel_options INTERFACE _FILE_OFFSET_BITS=64)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12 reports std::string assignments from literals as overlapping copies at -O2, and the deleting
    # destructor of a virtual base as freeing an interior pointer at -O3 (known false alarms).
    target_compile_options(kel_options INTERFACE -Wno-restrict -Wno-free-nonheap-object)
endif()
if(KEL_WERROR)
    target_compile_options(kel_options INTERFACE -Werror)
endif()

find_program(KEL_CCACHE ccache)
if(KEL_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(CMAKE_C_COMPILER_LAUNCHER ${KEL_CCACHE} CACHE STRING "" FORCE)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${KEL_CCACHE} CACHE STRING "" FORCE)
endif()
