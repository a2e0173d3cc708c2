/*
 * Saves GUI trees with saveGUI, reads them back with loadGUI, and checks what survives and how
 * unusual input is answered. A typical test builds elements in a fresh environment, saves them to
 * a memory buffer or a temporary folder, clears the environment, loads the bytes and compares
 * properties or the bytes of a second save. A small factory registered with the environment
 * supplies elements for the type name "element", so much of this runs without a real widget.
 * Hand-written input goes through wideFile when it should have the writer's encoding, or is
 * written as UTF-8 to test the other way in.
 */
#include "GUIFixtures.h"
#include "RoundTrip.h"
#include "TempDirectory.h"
#include "video/CNullVideoDriver.h"

#include "kel/gui/IGUIContextMenu.h"
#include "kel/gui/IGUIElementFactory.h"
#include "kel/gui/IGUIImage.h"
#include "kel/gui/IGUISkin.h"
#include "kel/gui/IGUIWindow.h"
#include "kel/io/IFileSystem.h"
#include "kel/io/IReadFile.h"
#include "kel/io/IWriteFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace kel;
using namespace kel::gui;

namespace
{

// Adds nothing to the base class, so what a save holds for it comes from IGUIElement alone. The ID
// of -1 and the 100 x 100 rectangle are starting values that a test replaces where they matter.
class PlainElement : public IGUIElement
{
public:
    PlainElement(IGUIEnvironment* environment, IGUIElement* parent)
        : IGUIElement(GUI_ELEMENT_ELEMENT, environment, parent, -1, {0, 0, 100, 100})
    {
    }
};

// Builds plain elements for the type name "element", which the standard factory leaves alone.
class PlainFactory : public IGUIElementFactory
{
public:
    explicit PlainFactory(IGUIEnvironment* environment) : environment_(environment) {}
    IGUIElement* addGUIElement(EGUIElementType type, IGUIElement* parent) override
    {
        // Null tells the caller that this factory cannot build the type; no element is created.
        if (type != GUI_ELEMENT_ELEMENT)
            return nullptr;
        // Without a parent the element goes under the root. The temporary from adopt drops the
        // creation reference at the end of the statement, so the returned plain pointer relies on
        // the parent's child list to keep the element alive.
        return adopt(new PlainElement(environment_, parent ? parent : environment_->getRootGUIElement())).get();
    }
    IGUIElement* addGUIElement(const c8* typeName, IGUIElement* parent) override
    {
        // The null check comes first because strcmp must not be given a null pointer.
        return typeName && std::strcmp(typeName, "element") == 0 ? addGUIElement(GUI_ELEMENT_ELEMENT, parent) : nullptr;
    }
    s32 getCreatableTypeCount() const override { return 1; }
    EGUIElementType getCreatableType(s32) const override { return GUI_ELEMENT_ELEMENT; }
    const c8* getCreatableTypeName(s32 index) const override { return index == 0 ? "element" : nullptr; }
    const c8* getTypeName(EGUIElementType type) const override
    {
        return type == GUI_ELEMENT_ELEMENT ? "element" : nullptr;
    }

private:
    // Not counted: the environment holds the factory, and a counted reference back would keep both
    // alive forever.
    IGUIEnvironment* environment_;
};

// A complete environment without a window. The order of the members matters: the environment is
// built from the file system and the driver, so they must be declared before it, and it is
// destroyed before them.
struct Gui
{
    RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    RefPtr<gui::testing::ScreenDriver> driver = makeRef<gui::testing::ScreenDriver>();
    RefPtr<IGUIEnvironment> environment = adopt(createGUIEnvironment(fileSystem.get(), driver.get(), nullptr));
    // The creation reference ends with this statement. From then on the environment's own
    // reference is what keeps the factory alive.
    Gui() { environment->registerGUIElementFactory(adopt(new PlainFactory(environment.get())).get()); }
    IGUIElement* root() { return environment->getRootGUIElement(); }

    // Returns the bytes that saveGUI writes. With a null start the whole tree is written together
    // with the environment; otherwise start becomes the outer element.
    std::string save(IGUIElement* start = nullptr)
    {
        // The file writes straight into this string's memory, so it must not be resized before
        // writing has finished. A tree that needs more than 65536 bytes makes saveGUI fail, and
        // the expectation below reports it.
        std::string bytes(1 << 16, '\0');
        auto file = adopt(fileSystem->openMemoryWriteFile(bytes.data(), s32(bytes.size()), "gui.xml", false));
        EXPECT_TRUE(environment->saveGUI(file.get(), start));
        // The write position is the number of bytes written. Cutting the string there removes the
        // unused zeros, which would otherwise take part in every comparison of two saves.
        bytes.resize(size_t(file->getPos()));
        return bytes;
    }
    // Loads bytes as if they were a file, with new elements placed under parent, or under the root
    // when it is null. The bytes are read in place and need to live only until the call returns.
    bool load(const std::string& bytes, IGUIElement* parent = nullptr)
    {
        auto file = adopt(fileSystem->openMemoryReadFile(bytes.data(), s32(bytes.size()), "gui.xml", false));
        return environment->loadGUI(file.get(), parent);
    }
};

// A GUI file in the writer's own form, as wide characters in host order.
std::string wideFile(std::wstring_view text)
{
    // The byte order mark comes first so that the reader can tell the width and the byte order of
    // the characters. Sizes are computed from wchar, which gives four bytes a character on Linux
    // and two on Windows.
    std::wstring all = L"\xFEFF";
    all += text;
    return std::string(reinterpret_cast<const char*>(all.data()), all.size() * sizeof(wchar));
}

TEST(CGUIFiles, ATreeSurvivesSaveClearLoadSave)
{
    Gui gui;
    auto* panel = gui.environment->addGUIElement("element");
    ASSERT_NE(panel, nullptr);
    panel->setName("panel");
    // Quotes, angle brackets and an ampersand have special meanings in XML, so this caption comes
    // back whole only if the writer escapes them and the reader undoes it.
    panel->setText(L"A \"quoted\" <caption> & more");
    panel->setID(12);
    panel->setRelativePosition({10, 20, 300, 200});
    // Four different values, so that two edges swapped by the writer or the reader would show.
    panel->setAlignment(GUI_ALIGNMENT_LOWER_RIGHT, GUI_ALIGNMENT_SCALE, GUI_ALIGNMENT_CENTER, GUI_ALIGNMENT_UPPER_LEFT);
    panel->setTabStop(true);
    panel->setTabOrder(3);
    panel->setMinSize({4, 5});
    IGUIElement* inner = gui.environment->addGUIElement("element", panel);
    inner->setVisible(false);
    IGUIElement* part = gui.environment->addGUIElement("element", panel);
    part->setSubElement(true);
    gui.environment->getSkin()->setSize(GUI_SIZE_MENU_HEIGHT, 44);

    const std::string first = gui.save();
    gui.environment->clear();
    // A value unlike the saved one, so that the 44 expected below can only have come from the
    // file.
    gui.environment->getSkin()->setSize(GUI_SIZE_MENU_HEIGHT, 1);
    ASSERT_TRUE(gui.load(first));
    ASSERT_EQ(gui.root()->getChildren().size(), 1u);
    IGUIElement* loaded = gui.root()->getChildren().front().get();
    EXPECT_STREQ(loaded->getText(), L"A \"quoted\" <caption> & more");
    EXPECT_EQ(loaded->getRelativePosition(), core::recti(10, 20, 300, 200));
    EXPECT_EQ(loaded->getChildren().size(), 1u); // the sub-element is not saved
    EXPECT_EQ(gui.environment->getSkin()->getSize(GUI_SIZE_MENU_HEIGHT), 44);
    // Comparing the bytes also covers what is not checked one by one above: the ID, name,
    // alignment, tab order, minimum size and the inner element's visibility.
    EXPECT_EQ(gui.save(), first);

    // Saving from another element writes it as the outer element, without the environment.
    const std::string partial = gui.save(loaded);
    // The name is looked for as wide characters inside a byte string. Its length of 7 characters
    // is passed explicitly, because the zero bytes within each character would end an ordinary C
    // string after the first letter.
    EXPECT_EQ(partial.find(reinterpret_cast<const char*>(L"kel_gui"), 0, 7 * sizeof(wchar)), std::string::npos);
}

TEST(CGUIFiles, ForeignFilesAndFullDisksGiveFalse)
{
    Gui gui;
    EXPECT_FALSE(gui.load(""));
    // The length is given because the text contains zero bytes: 8 bytes of PNG signature, 4 of
    // chunk length and 4 of chunk name make 16.
    EXPECT_FALSE(gui.load(std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)));
    EXPECT_FALSE(gui.environment->loadGUI(static_cast<io::IReadFile*>(nullptr)));
    EXPECT_FALSE(gui.environment->loadGUI("no such file.xml"));
    // An unknown element type is no failure: the file itself is a GUI file, so the load succeeds
    // without building that element.
    EXPECT_TRUE(gui.load(wideFile(L"<?xml version=\"1.0\"?>\n<kel_gui><element type=\"nothing\" /></kel_gui>")));

    gui.environment->addGUIElement("element");
    // Room for 25 characters of four bytes or 50 of two, too few for the header and one element.
    // The write runs short in the middle of the save, and that has to reach saveGUI's result.
    char tiny[100];
    auto full = adopt(gui.fileSystem->openMemoryWriteFile(tiny, sizeof(tiny), "full.xml", false));
    EXPECT_FALSE(gui.environment->saveGUI(full.get()));
}

TEST(CGUIFiles, EmptyTagsUnknownTypesAndForeignElements)
{
    Gui gui;
    auto* parent = gui.environment->addGUIElement("element");
    // An empty tag has no end tag of its own. A loader that waited for one would hang the
    // following siblings under the first element, and parent would end up with fewer than three
    // children.
    ASSERT_TRUE(gui.load(wideFile(L"<?xml version=\"1.0\"?>\n"
                                  L"<kel_gui>\n"
                                  L"<element type=\"element\" />\n"
                                  L"<element type=\"element\"><attributes /></element>\n"
                                  L"<element type=\"sprocket\">\n"
                                  L"  <element type=\"element\" />\n"
                                  L"</element>\n"
                                  L"<element type=\"element\">\n"
                                  L"  <wrapper><attributes><int name=\"Id\" value=\"9\" /></attributes></wrapper>\n"
                                  L"</element>\n"
                                  L"</kel_gui>\n"),
                         parent));
    // Two empty siblings, the unknown type's child under the root, and the wrapped attributes applied.
    EXPECT_EQ(parent->getChildren().size(), 3u);
    // One is parent itself and the other is the element inside "sprocket". As no sprocket was
    // built to hold it, it falls back to the root and not to the parent given to the load.
    EXPECT_EQ(gui.root()->getChildren().size(), 2u);
    EXPECT_EQ(parent->getChildren().back()->getID(), 9);
}

// A GUI file written by hand in UTF-8: the image's texture is found by its name's bytes, and the caption keeps
// its characters. Saved again, the name is its characters.
TEST(CGUIFiles, AnImageFindsItsTextureByAUTF8Name)
{
    test::TempDirectory folder;
    const u8 tga[] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 8, 0x10, 0x20, 0x30, 0xFF};
    const std::string name = std::string((folder / "bild gr\xC3\xBCn\xF0\x9F\x98\x80.tga").chars());
    folder.write("bild gr\xC3\xBCn\xF0\x9F\x98\x80.tga", std::vector<u8>(std::begin(tga), std::end(tga)));
    auto fileSystem = adopt(io::createFileSystem());
    auto driver = adopt(video::createNullDriver(fileSystem.get(), {640, 480}));
    auto environment = adopt(createGUIEnvironment(fileSystem.get(), driver.get(), nullptr));
    const io::path file = folder.write("gui.xml", "<?xml version=\"1.0\"?>\n<kel_gui>\n<element type=\"image\">\n"
                                                  "<attributes>\n<string name=\"Caption\" value=\"Gr\xC3\xBC\xC3\x9F"
                                                  "e\"/>\n<texture name=\"Texture\" value=\"" +
                                                      name + "\"/>\n</attributes>\n</element>\n</kel_gui>\n");
    // The first round reads the UTF-8 file and writes saved.xml; the second reads that file, which
    // is in the writer's wide form. Both must give the same caption and the same texture.
    for (const io::path& again : {file, folder / "saved.xml"})
    {
        SCOPED_TRACE(again.chars());
        // Without this the second round would add its image to the first one's and the count of
        // one would fail.
        environment->clear();
        ASSERT_TRUE(environment->loadGUI(again));
        ASSERT_EQ(environment->getRootGUIElement()->getChildren().size(), 1u);
        auto* image = static_cast<IGUIImage*>(environment->getRootGUIElement()->getChildren().front().get());
        EXPECT_STREQ(image->getText(), L"Gr\u00FC\u00DFe");
        ASSERT_NE(image->getImage(), nullptr);
        EXPECT_EQ(std::string(image->getImage()->getName().chars()), name);
        ASSERT_TRUE(environment->saveGUI(folder / "saved.xml"));
    }
    std::string bytes;
    std::ifstream in((folder / "saved.xml").chars(), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The bytes are copied into a wide string instead of being read through a cast pointer, which
    // keeps the access aligned. The closing quote in the search below shows that nothing follows
    // the name.
    std::wstring text(bytes.size() / sizeof(wchar), L'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar));
    EXPECT_NE(text.find(L"bild gr\u00FCn\U0001F600.tga\""), std::wstring::npos);
}

TEST(CGUIFiles, TheSkinFollowsTheFileUnlessItsLookIsUnknown)
{
    Gui gui;
    const auto skinFile = [](const wchar* look)
    {
        std::wstring text = L"<?xml version=\"1.0\"?>\n<kel_gui><attributes><enum name=\"Skin\" value=\"";
        text += look;
        text += L"\" /><int name=\"MenuHeight\" value=\"33\" /></attributes></kel_gui>";
        return wideFile(text);
    };
    IGUISkin* before = gui.environment->getSkin();
    // An unknown look keeps the present skin object, yet the other attributes still apply to it:
    // the height becomes 33, while a colour that the file does not mention keeps its value.
    ASSERT_TRUE(gui.load(skinFile(L"unknown")));
    EXPECT_EQ(gui.environment->getSkin(), before);
    EXPECT_EQ(before->getSize(GUI_SIZE_MENU_HEIGHT), 33);
    EXPECT_EQ(before->getColor(GUI_COLOR_3D_FACE), video::SColor(0x65d2d2d2));

    // A known look of another type brings in a new skin. The plain pointer in before is not used
    // from here on, since it holds no reference to the old one.
    ASSERT_TRUE(gui.load(skinFile(L"windowsClassic")));
    EXPECT_EQ(gui.environment->getSkin()->getType(), GUI_SKIN_WINDOWS_CLASSIC);
    EXPECT_EQ(gui.environment->getSkin()->getSize(GUI_SIZE_MENU_HEIGHT), 33);
}

TEST(CGUIFiles, LoadingFollowsAScreenResizedSinceTheLastFrame)
{
    Gui gui;
    auto* corner = gui.environment->addGUIElement("element");
    corner->setRelativePosition({600, 440, 640, 480});
    corner->setAlignment(GUI_ALIGNMENT_LOWER_RIGHT, GUI_ALIGNMENT_LOWER_RIGHT, GUI_ALIGNMENT_LOWER_RIGHT,
                         GUI_ALIGNMENT_LOWER_RIGHT);
    // Changes the size behind the environment's back: no frame is drawn, so the load itself has to
    // notice it.
    gui.driver->size_ = {320, 240};
    ASSERT_TRUE(gui.load(wideFile(L"<?xml version=\"1.0\"?>\n<kel_gui><attributes /></kel_gui>")));
    // All edges follow the lower right corner. From 640 x 480 to 320 x 240 that corner moves by
    // (-320, -240), which takes (600, 440, 640, 480) to (280, 200, 320, 240).
    EXPECT_EQ(corner->getAbsolutePosition(), core::recti(280, 200, 320, 240));
}

// Three levels of sub menus below each text item, with a separator and a disabled item among them.
void fillMenu(IGUIContextMenu* menu, s32 depth)
{
    menu->addItem(L"Open", 1, true, depth < 3);
    menu->addSeparator();
    menu->addItem(L"Recently opened files", 2, true, depth < 3, true, true);
    menu->addItem(L"Off", 3, false);
    // Items 0 and 2 are the ones added with a sub menu; the separator takes index 1. This
    // condition must match the one passed to addItem, because the sub menu is used without a null
    // check. One call at depth 1 fills 1 + 2 + 4 = 7 menus.
    if (depth < 3)
        for (u32 item : {0u, 2u})
            fillMenu(menu->getSubMenu(item), depth + 1);
}

TEST(CGUIFiles, EveryKindComesBackUnchangedDrawnOrNot)
{
    // Each round has its own screen and environment, so the two differ only in the call to
    // drawAll. Whatever drawing lays out or updates must not change the outcome of the round trip.
    for (const bool drawn : {false, true})
    {
        // The null driver's built-in font lays menus and texts out as on a screen.
        auto screen = adopt(video::createNullDriver(nullptr, core::dimension2du(640, 480)));
        gui::testing::FileGui gui(screen.get());
        IGUIElementFactory* factory = gui.environment->getDefaultGUIElementFactory();
        // The 23 kinds come before "element" and "root", which it does not build.
        for (s32 type = 0; type < GUI_ELEMENT_ELEMENT; ++type)
            EXPECT_NE(factory->addGUIElement(EGUIElementType(type)), nullptr) << factory->getCreatableTypeName(type);

        IGUIContextMenu* bar = gui.environment->addMenu();
        for (const wchar* text : {L"File", L"Edit", L"View"})
            fillMenu(bar->getSubMenu(bar->addItem(text, -1, true, true)), 1);
        // Sub menus that only fit on the left of the screen's edge, once their items have made them wide.
        fillMenu(gui.environment->addContextMenu({520, 300, 530, 310}), 1);
        // Moved after its menus were laid out, so its sub menus now fit on the right.
        IGUIWindow* window = gui.environment->addWindow({330, 40, 630, 300}, false, L"Tools");
        IGUIContextMenu* tools = gui.environment->addMenu(window);
        fillMenu(tools->getSubMenu(tools->addItem(L"Tools", -1, true, true)), 1);
        window->setRelativePosition({10, 40, 310, 300});
        gui.environment->addMessageBox(L"Question", L"Keep the changes?", true, 3);

        if (drawn)
            gui.environment->drawAll();
        SCOPED_TRACE(drawn ? "drawn" : "not drawn");
        gui.expectRoundTrip();
    }
}

TEST(CGUIFiles, DeepNestingEndsTheLoad)
{
    // A thousand start tags without an end tag. The load must give up with false; a loader that
    // recursed without a limit would use more stack for every level.
    Gui gui;
    std::wstring text = L"<?xml version=\"1.0\"?>\n";
    for (int i = 0; i < 1000; ++i)
        text += L"<element type=\"element\">";
    EXPECT_FALSE(gui.load(wideFile(text)));
}

} // namespace
