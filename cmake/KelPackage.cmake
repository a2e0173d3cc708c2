# What `cmake --install` lays out: the library, the public headers, a CMake package (`find_package(Keldrith)`
# gives the target `Keldrith::Keldrith`) and a pkg-config file (`keldrith`).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KEL_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Keldrith)

install(TARGETS keldrith EXPORT KeldrithTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/kel DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT KeldrithTargets NAMESPACE Keldrith:: DESTINATION ${KEL_PACKAGE_DIR})

configure_package_config_file(cmake/KeldrithConfig.cmake.in ${PROJECT_BINARY_DIR}/KeldrithConfig.cmake
    INSTALL_DESTINATION ${KEL_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/KeldrithConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/KeldrithConfig.cmake ${PROJECT_BINARY_DIR}/KeldrithConfigVersion.cmake
    DESTINATION ${KEL_PACKAGE_DIR})

# The pkg-config file finds the prefix from its own place, so the package works wherever it is installed.
# A static library names the libraries behind it for `pkg-config --static`; a shared one needs none of them.
file(RELATIVE_PATH KEL_PC_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" KEL_PC_PREFIX "${KEL_PC_PREFIX}")
set(KEL_PC_REQUIRES_PRIVATE "")
set(KEL_PC_LIBS_PRIVATE "")
if(NOT KEL_SHARED)
    set(KEL_PC_REQUIRES_PRIVATE "Requires.private: zlib libpng libjpeg liblzma")
    if(KEL_WITH_SDL)
        string(APPEND KEL_PC_REQUIRES_PRIVATE " sdl12_compat gl")
    endif()
    # Debian's bzip2 has no pkg-config file.
    set(KEL_PC_LIBS_PRIVATE "Libs.private: -lbz2")
endif()
configure_file(cmake/keldrith.pc.in ${PROJECT_BINARY_DIR}/keldrith.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/keldrith.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
