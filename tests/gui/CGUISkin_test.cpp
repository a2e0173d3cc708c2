/*
 * Checks the skins' tables of colours, sizes, texts and icons, the rectangles and sprites they
 * draw, and how the tables travel through attributes. Skins are created for one look at a time and
 * mostly used directly, without being made the environment's current skin. Their drawing goes to a
 * driver that records each call in order, so a pane can be compared layer by layer with its area
 * and corner colours.
 */
#include "GUIFixtures.h"

#include "kel/gui/IGUIBitmapFont.h"
#include "kel/gui/IGUISkin.h"
#include "kel/gui/IGUISpriteBank.h"
#include "kel/io/IAttributes.h"
#include "kel/io/IFileSystem.h"
#include "video/CNullVideoDriver.h"

#include <gtest/gtest.h>

using namespace kel;
using namespace kel::gui;
using video::SColor;

namespace
{

// A recorded rectangle. The defaulted comparison covers the area and all four corners, so one
// expectation checks a whole layer.
struct Fill
{
    core::recti area;
    u32 upperLeft, upperRight, lowerLeft, lowerRight;
    friend bool operator==(const Fill&, const Fill&) = default;
};

// Records rectangles, with their corner colours, and the sprites drawn.
class PaneRecorder : public video::CNullVideoDriver
{
public:
    PaneRecorder() : CNullVideoDriver(nullptr, {640, 480}) {}
    using CNullVideoDriver::draw2DImage;
    using CNullVideoDriver::draw2DRectangle;
    // A flat colour is stored as four equal corners, so flat and gradient fills can be compared in
    // the same form.
    void draw2DRectangle(SColor color, const core::recti& area, const core::recti*) override
    {
        fills.push_back({area, color.color, color.color, color.color, color.color});
    }
    void draw2DRectangle(const core::recti& area, SColor a, SColor b, SColor c, SColor d, const core::recti*) override
    {
        fills.push_back({area, a.color, b.color, c.color, d.color});
    }
    void draw2DImage(const video::ITexture*, const core::vector2di& destination, const core::recti& source,
                     const core::recti*, SColor color, bool) override
    {
        images.push_back({destination, source, color.color});
    }
    std::vector<Fill> fills;
    struct Image
    {
        core::vector2di at;
        core::recti source;
        u32 color;
    };
    std::vector<Image> images;
};

struct Gui
{
    RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    RefPtr<PaneRecorder> driver = makeRef<PaneRecorder>();
    RefPtr<IGUIEnvironment> environment = adopt(createGUIEnvironment(fileSystem.get(), driver.get(), nullptr));
    // The returned pointer takes over the creation reference. Creating a skin does not install it
    // in the environment, which keeps its own.
    RefPtr<IGUISkin> skin(EGUISkinType type) { return adopt(environment->createSkin(type)); }
};

TEST(CGUISkin, TablesOfTheLooksAndTheirEdges)
{
    Gui gui;
    auto classic = gui.skin(GUI_SKIN_WINDOWS_CLASSIC);
    auto metallic = gui.skin(GUI_SKIN_WINDOWS_METALLIC);
    auto corvid = gui.skin(GUI_SKIN_CORVID);
    for (s32 i = 0; i < GUI_COLOR_COUNT; ++i)
        EXPECT_EQ(classic->getColor(EGUIDefaultColor(i)), metallic->getColor(EGUIDefaultColor(i)));
    EXPECT_EQ(classic->getColor(GUI_COLOR_3D_FACE), SColor(0x65d2d2d2));
    EXPECT_EQ(corvid->getColor(GUI_COLOR_3D_FACE), SColor(0xc0cbd2d9));
    EXPECT_EQ(classic->getSize(GUI_SIZE_MENU_HEIGHT), 30);
    EXPECT_EQ(corvid->getSize(GUI_SIZE_MENU_HEIGHT), 48);
    EXPECT_EQ(classic->getIcon(GUI_ICON_WINDOW_RESIZE), 242u);
    EXPECT_EQ(classic->getIcon(GUI_ICON_MENU_MORE), 232u);

    // One past the end of each table: a colour reads as 0, a text as "OK", and a size is neither
    // stored nor read from beyond the table.
    EXPECT_EQ(classic->getColor(EGUIDefaultColor(25)), SColor(0));
    EXPECT_STREQ(classic->getDefaultText(EGUIDefaultText(8)), L"OK");
    classic->setSize(EGUIDefaultSize(21), 5);
    EXPECT_EQ(classic->getSize(EGUIDefaultSize(21)), 0);

    IGUIFont* builtIn = gui.environment->getBuiltInFont();
    ASSERT_NE(builtIn, nullptr);
    EXPECT_EQ(classic->getFont(GUI_FONT_MENU), builtIn);
    // Setting null removes the font, and getFont then falls back to the built-in one instead of
    // returning null.
    classic->setFont(nullptr, GUI_FONT_MENU);
    EXPECT_EQ(classic->getFont(GUI_FONT_MENU), builtIn);
    EXPECT_EQ(classic->getSpriteBank(), static_cast<IGUIBitmapFont*>(builtIn)->getSpriteBank());
    EXPECT_NE(gui.environment->getSkin(), classic.get());
    EXPECT_EQ(gui.environment->getSkin()->getType(), GUI_SKIN_WINDOWS_METALLIC);
}

TEST(CGUISkin, ButtonFacesAreFlatOrAGradientIntoTheMix)
{
    Gui gui;
    const core::recti r(10, 20, 50, 40);
    auto classic = gui.skin(GUI_SKIN_WINDOWS_CLASSIC);
    classic->draw3DButtonPaneStandard(nullptr, r);
    const u32 face = 0x65d2d2d2;
    ASSERT_EQ(gui.driver->fills.size(), 4u);
    // The first fill covers the whole button in the darkest colour and later ones are laid over
    // it. The face is the last, set in by 1 at the upper left and by 2 at the lower right, which
    // leaves the lower right edge darker.
    EXPECT_EQ(gui.driver->fills[0], (Fill{r, 0x65323232, 0x65323232, 0x65323232, 0x65323232}));
    EXPECT_EQ(gui.driver->fills[3], (Fill{{11, 21, 48, 38}, face, face, face, face}));

    gui.driver->fills.clear();
    gui.skin(GUI_SKIN_WINDOWS_METALLIC)->draw3DButtonPanePressed(nullptr, r);
    // Each channel of the lower corners: 0x32 x 0.6 + 0xd2 x 0.4 = 114 = 0x72; the alpha 0x65 stays.
    ASSERT_EQ(gui.driver->fills.size(), 4u);
    // Pressed, the face lies one pixel further right and down than the standard one: it starts at
    // (12, 22) instead of (11, 21).
    EXPECT_EQ(gui.driver->fills[3], (Fill{{12, 22, 49, 39}, face, face, 0x65727272, 0x65727272}));
}

TEST(CGUISkin, WindowsTabsAndIcons)
{
    Gui gui;
    auto skin = gui.skin(GUI_SKIN_WINDOWS_METALLIC);
    core::recti client;
    // Passing a rectangle for the client area turns the call into a measurement. The client area
    // begins at y 19, exactly where the title bar ends.
    const core::recti title =
        skin->draw3DWindowBackground(nullptr, true, SColor(0xff0000ff), {0, 0, 100, 80}, nullptr, &client);
    EXPECT_TRUE(gui.driver->fills.empty()); // asked for the client area, nothing is drawn
    EXPECT_EQ(title, core::recti(2, 2, 98, 19));
    EXPECT_EQ(client, core::recti(1, 19, 98, 78));

    skin->draw3DTabBody(nullptr, true, false, {0, 0, 100, 100});
    ASSERT_EQ(gui.driver->fills.size(), 3u);
    EXPECT_EQ(gui.driver->fills[0].area.UpperLeftCorner.Y, 32);

    // A disabled element's icon is grey; icons are centred on the position.
    struct Disabled : IGUIElement
    {
        // Needs neither environment nor parent, since drawIcon is to pick the colour from its
        // enabled state.
        Disabled() : IGUIElement(GUI_ELEMENT_ELEMENT, nullptr, nullptr, -1, {0, 0, 1, 1}) { setEnabled(false); }
    };
    auto disabled = makeRef<Disabled>();
    skin->drawIcon(disabled.get(), GUI_ICON_WINDOW_RESIZE, {100, 100});
    skin->drawIcon(nullptr, GUI_ICON_WINDOW_RESIZE, {100, 100});
    ASSERT_EQ(gui.driver->images.size(), 2u);
    EXPECT_EQ(gui.driver->images[0].color, skin->getColor(GUI_COLOR_GRAY_WINDOW_SYMBOL).color);
    EXPECT_EQ(gui.driver->images[1].color, skin->getColor(GUI_COLOR_WINDOW_SYMBOL).color);
    EXPECT_EQ(gui.driver->images[0].source.getSize(), core::dimension2di(9, 10)); // the resize icon is 9 wide
    // Half of 9 x 10 in whole numbers is 4 and 5, so the upper left corner is at (96, 95).
    EXPECT_EQ(gui.driver->images[0].at, core::vector2di(96, 95));
}

TEST(CGUISkin, AttributesCarryTheTablesButNotTheLook)
{
    Gui gui;
    auto corvid = gui.skin(GUI_SKIN_CORVID);
    corvid->setDefaultText(GUI_TEXT_MESSAGE_BOX_NO, L"Nein");
    auto attributes = adopt(gui.fileSystem->createAttributes());
    corvid->serializeAttributes(attributes.get());
    // The colours, sizes, texts and icons add up to 77 entries, which leaves none for the look
    // itself.
    EXPECT_EQ(attributes->getAttributeCount(), u32(25 + 21 + 8 + 23));

    auto classic = gui.skin(GUI_SKIN_WINDOWS_CLASSIC);
    classic->deserializeAttributes(attributes.get());
    // The values come from the other skin, but the type is fixed when a skin is created and stays
    // classic.
    EXPECT_EQ(classic->getType(), GUI_SKIN_WINDOWS_CLASSIC);
    EXPECT_EQ(classic->getColor(GUI_COLOR_3D_FACE), corvid->getColor(GUI_COLOR_3D_FACE));
    EXPECT_EQ(classic->getSize(GUI_SIZE_MENU_HEIGHT), 48);
    EXPECT_STREQ(classic->getDefaultText(GUI_TEXT_MESSAGE_BOX_NO), L"Nein");

    // A file with only some keys leaves the others as they were.
    auto partial = adopt(gui.fileSystem->createAttributes());
    // The only key present, so just this size may change; a missing key must not be read as zero.
    partial->addInt("MenuHeight", 7);
    auto metallic = gui.skin(GUI_SKIN_WINDOWS_METALLIC);
    metallic->deserializeAttributes(partial.get());
    EXPECT_EQ(metallic->getSize(GUI_SIZE_MENU_HEIGHT), 7);
    EXPECT_EQ(metallic->getColor(GUI_COLOR_3D_FACE), SColor(0x65d2d2d2));
    EXPECT_EQ(metallic->getIcon(GUI_ICON_DIRECTORY), 246u);
}

} // namespace
