# The libraries behind the engine. None of their headers reaches a public header.
add_library(kel_private_deps INTERFACE)

find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(BZip2 REQUIRED)
find_package(LibLZMA REQUIRED)
target_link_libraries(kel_private_deps INTERFACE PNG::PNG JPEG::JPEG BZip2::BZip2 LibLZMA::LibLZMA ZLIB::ZLIB)

if(KEL_WITH_SDL)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(SDL12 REQUIRED IMPORTED_TARGET sdl12_compat)
    find_package(OpenGL REQUIRED)
    target_link_libraries(kel_private_deps INTERFACE PkgConfig::SDL12 OpenGL::GL)
    target_compile_definitions(kel_private_deps INTERFACE KEL_WITH_SDL=1)
endif()
