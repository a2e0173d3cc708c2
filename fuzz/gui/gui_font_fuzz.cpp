// Reads untrusted bytes as a font image and as an XML font description, then measures and draws with
// whatever was read.
#include "gui/CGUIFont.h"
#include "kel/core/RefPtr.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/io/IFileSystem.h"
#include "kel/io/IReadFile.h"
#include "kel/io/IXMLReader.h"
#include "video/CNullVideoDriver.h"

using namespace kel;

namespace
{

void exercise(gui::CGUIFont& font)
{
    // The text holds a two-character line break, a space and two characters above 255, so
    // measuring and drawing meet line handling as well as characters a font may lack.
    const wchar* text = L"Fuzz\r\nfont \x100\x2603";
    font.getDimension(text);
    font.getCharacterFromPos(text, 7);
    font.getKerningWidth(L"F", L"u");
    font.draw(text, {0, 0, 100, 40}, video::SColor(0xFFFFFFFF), true, true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The file system and driver last across inputs, while the environment and both fonts are made
    // anew for each one.
    static RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    static RefPtr<video::IVideoDriver> driver = adopt(video::createNullDriver(fileSystem.get(), {640, 480}));
    auto environment = adopt(gui::createGUIEnvironment(fileSystem.get(), driver.get(), nullptr));

    auto image = adopt(io::createMemoryReadFile(data, s32(size), "fuzz.bmp", false));
    auto imageFont = makeRef<gui::CGUIFont>(environment.get(), "fuzz.bmp");
    // The result is not looked at, so a font whose load failed is measured and drawn too.
    imageFont->load(image.get());
    exercise(*imageFont);

    auto description = adopt(io::createMemoryReadFile(data, s32(size), "fuzz.xml", false));
    auto reader = adopt(fileSystem->openXMLReaderFromFile(description.get()));
    auto xmlFont = makeRef<gui::CGUIFont>(environment.get(), "fuzz.xml");
    xmlFont->loadFontXML(reader.get(), "", "fuzz.xml");
    exercise(*xmlFont);
    // The driver outlives this input, so textures left in it would pile up over later runs.
    driver->removeAllTextures();
    return 0;
}
