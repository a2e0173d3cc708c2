# The libraries behind the engine. None of their headers reaches a public header, so a program that links the
# shared library needs none of them, and one that links the static library only their link files.
# KEL_DEPENDENCIES lists their targets for the library; kel_private_deps adds them to what includes private
# headers (tests, benchmarks, fuzz targets).
add_library(kel_private_deps INTERFACE)

find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(BZip2 REQUIRED)
find_package(LibLZMA REQUIRED)
set(KEL_DEPENDENCIES PNG::PNG JPEG::JPEG BZip2::BZip2 LibLZMA::LibLZMA ZLIB::ZLIB)

if(KEL_WITH_SDL)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(SDL12 REQUIRED IMPORTED_TARGET sdl12_compat)
    find_package(OpenGL REQUIRED)
    list(APPEND KEL_DEPENDENCIES PkgConfig::SDL12 OpenGL::GL)
    target_compile_definitions(kel_private_deps INTERFACE KEL_WITH_SDL=1)
endif()
target_link_libraries(kel_private_deps INTERFACE ${KEL_DEPENDENCIES})
