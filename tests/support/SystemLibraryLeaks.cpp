// Linked into the test programs that open SDL windows and GL contexts.
#include <dlfcn.h>

#include <initializer_list>

// SDL and the system libraries under it keep some memory until the process ends; what the leak checker finds
// there is not the engine's. SDL loads and unloads most of those libraries itself, which would leave their
// frames unnamed, so they are kept loaded here.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the leak checker asks for this name.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libSDL2-2.0.so\nleak:libdbus-1.so\nleak:libX11.so\nleak:libXi.so\nleak:libXcursor.so\n"
           "leak:libGLX\nleak:libGL.so\nleak:libEGL\nleak:swrast_dri.so\n";
}

namespace
{

[[maybe_unused]] const bool systemLibrariesKept = []
{
    for (const char* library :
         {"libSDL2-2.0.so.0", "libX11.so.6", "libXext.so.6", "libXcursor.so.1", "libXi.so.6", "libXrandr.so.2",
          "libXss.so.1", "libXfixes.so.3", "libdbus-1.so.3", "libGL.so.1", "libEGL.so.1", "libGLX_mesa.so.0",
          // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): the driver's path is joined from three pieces.
          "libudev.so.1", "/usr/lib/" KEL_LIBRARY_ARCHITECTURE "/dri/swrast_dri.so"})
        dlopen(library, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    return true;
}();

} // namespace
