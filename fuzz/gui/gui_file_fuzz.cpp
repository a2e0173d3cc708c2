// Loads a GUI file from untrusted bytes into a fresh environment, draws and posts input to what was read,
// saves it and loads the saved file again: the save succeeds, and the second load is a GUI file too.
#include "FuzzChecks.h"
#include "StringWriteFile.h"
#include "kel/core/RefPtr.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/io/IFileSystem.h"
#include "kel/io/IReadFile.h"
#include "video/CNullVideoDriver.h"

#include <cstdlib>

using namespace kel;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    static RefPtr<video::IVideoDriver> driver = adopt(video::createNullDriver(fileSystem.get(), {640, 480}));
    auto environment = adopt(gui::createGUIEnvironment(fileSystem.get(), driver.get(), nullptr));
    auto file = adopt(io::createMemoryReadFile(data, s32(size), "fuzz.xml", false));
    const bool loaded = environment->loadGUI(file.get());
    environment->drawAll();
    SEvent click{};
    click.EventType = EVENT_MOUSE_INPUT;
    click.MouseInput.Event = MOUSE_LEFT_PRESSED;
    click.MouseInput.X = 50;
    click.MouseInput.Y = 50;
    environment->postEventFromUser(click);

    auto out = makeRef<fuzz::StringWriteFile>("fuzz.xml");
    require(environment->saveGUI(out.get()));
    if (loaded)
    {
        auto again = adopt(gui::createGUIEnvironment(fileSystem.get(), driver.get(), nullptr));
        auto saved = adopt(io::createMemoryReadFile(out->bytes.data(), s32(out->bytes.size()), "fuzz.xml", false));
        require(again->loadGUI(saved.get()));
    }
    // Each environment adds its built-in font's texture to the shared driver.
    driver->removeAllTextures();
    return 0;
}
