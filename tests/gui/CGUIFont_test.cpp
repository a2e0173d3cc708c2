/*
 * Measures and draws text with bitmap fonts from three sources: the built-in font, pictures whose
 * glyph boxes are marked by corner pixels, and XML descriptions with a texture beside them. Layout
 * is checked as plain numbers, because a null driver records the positions and source boxes that a
 * font hands it in a batch. Fonts created with the same name share a sprite bank, so a later load
 * appends boxes and textures that the earlier font can see too. The last test covers the
 * environment's registry, which finds fonts by name and keeps the built-in one first.
 */
#include "TempDirectory.h"
#include "gui/CGUIFont.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/gui/IGUISpriteBank.h"
#include "kel/io/IFileSystem.h"
#include "video/CNullVideoDriver.h"
#include "video/image/CImage.h"

#include <gtest/gtest.h>

using namespace kel;
using namespace kel::gui;

namespace
{

// A null driver that records the glyphs a batch draws.
class BatchRecorder : public video::CNullVideoDriver
{
public:
    using CNullVideoDriver::CNullVideoDriver;
    using CNullVideoDriver::draw2DImageBatch;
    using CNullVideoDriver::writeImageToFile;
    // The arrays run in parallel: entry i of positions is where entry i of sources is drawn.
    // Declaring this overload would hide the base class's others, which the using line above
    // brings back.
    void draw2DImageBatch(const video::ITexture*, const core::array<core::vector2di>& positions,
                          const core::array<core::recti>& sources, const core::recti*, video::SColor, bool) override
    {
        // Counted apart from the glyphs, so that a test can tell one batch of three from three
        // batches of one.
        ++batches;
        for (u32 i = 0; i < positions.size(); ++i)
            glyphs.push_back({positions[i], sources[i]});
    }
    std::vector<std::pair<core::vector2di, core::recti>> glyphs;
    int batches = 0;
};

// The file system and the driver come before the environment, which is built from them and
// destroyed first.
struct Gui
{
    RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    RefPtr<BatchRecorder> driver = makeRef<BatchRecorder>(fileSystem.get(), core::dimension2du(640, 480));
    RefPtr<IGUIEnvironment> environment = adopt(createGUIEnvironment(fileSystem.get(), driver.get(), nullptr));
};

// A font image in the corner-pixel convention: the first row starts yellow, red, green; '#' is ink, 'y' an
// upper-left and 'r' a lower-right corner, '.' background.
RefPtr<video::IImage> fontImage(const std::vector<std::string>& rows)
{
    // The width is taken from the first row, so the other rows must be at least as long; the loop
    // below indexes them without a check.
    const core::dimension2du size(u32(rows[0].size()), u32(rows.size()));
    auto image = makeRef<video::CImage>(video::A8R8G8B8, size);
    for (u32 y = 0; y < size.Height; ++y)
        for (u32 x = 0; x < size.Width; ++x)
        {
            const char c = rows[y][x];
            // A '.' falls through to the same green as 'g'. The third pixel of the first row
            // therefore has the colour of the background.
            const u32 colour = c == 'y'   ? 0xFFFFFF00
                               : c == 'r' ? 0xFFFF0000
                               : c == 'g' ? 0xFF18FF00
                               : c == '#' ? 0xFFFFFFFF
                                          : 0xFF18FF00;
            image->setPixel(x, y, video::SColor(colour));
        }
    return image;
}

TEST(CGUIFont, TheBuiltInFontMeasuresWithItsGivenWidths)
{
    Gui gui;
    IGUIFont* font = gui.environment->getBuiltInFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getType(), GUI_FONT_TYPE_BITMAP);
    struct Case
    {
        const wchar* text;
        u32 width, height;
    };
    // An empty text is still one line high. A carriage return with a line feed counts as one
    // break, so "MW\r\nW" is two lines, 16 wide and 20 high; either of them alone also breaks,
    // which makes "M\rM\nM" three lines and 30 high.
    const Case cases[] = {
        {L"", 0, 10},      {L" ", 2, 10},        {L"M", 8, 10},       {L"W", 8, 10},
        {L"\x100", 2, 10}, {L"MW\r\nW", 16, 20}, {L"M\rM\nM", 8, 30}, {L"\x2603", 2, 10}, // unmapped: a space
    };
    for (const Case& c : cases)
        EXPECT_EQ(font->getDimension(c.text), core::dimension2du(c.width, c.height)) << int(c.text[0]);

    // With both letters 8 wide, M covers 0 to 8 and W the next 8. Position 9 is thus in the second
    // character, and 17 lies past the end of the text.
    EXPECT_EQ(font->getCharacterFromPos(L"MW", 0), 0);
    EXPECT_EQ(font->getCharacterFromPos(L"MW", 9), 1);
    EXPECT_EQ(font->getCharacterFromPos(L"MW", 17), -1);
    EXPECT_EQ(font->getCharacterFromPos(L"", 0), -1);
}

TEST(CGUIFont, GlyphsAreDrawnFromTheirBoxesInOneBatch)
{
    Gui gui;
    auto* font = static_cast<IGUIBitmapFont*>(gui.environment->getBuiltInFont());
    ASSERT_NE(font, nullptr);
    const core::array<core::recti>& boxes = font->getSpriteBank()->getPositions();
    ASSERT_EQ(boxes.size(), 247u);
    const core::recti m = boxes[font->getSpriteIndexForCharacter(L'M')];
    const core::recti w = boxes[font->getSpriteIndexForCharacter(L'W')];
    EXPECT_EQ(m.getSize(), core::dimension2di(8, 10));

    // M starts at x 10 and is 8 wide, the space adds 2, so W lands at 20. The line break returns
    // to x 10 and goes down by the line height, from 20 to 30.
    font->draw(L"M W\nW", {10, 20, 110, 120}, video::SColor(0xFFFFFFFF));
    EXPECT_EQ(gui.driver->batches, 1);
    const std::vector<std::pair<core::vector2di, core::recti>> expected = {
        {{10, 20}, m}, {{20, 20}, w}, {{10, 30}, w}}; // the space advances 2 and draws nothing
    EXPECT_EQ(gui.driver->glyphs, expected);

    // Centred lines all start where the widest starts.
    gui.driver->glyphs.clear();
    // The widest line is 16 in a width of 36, so it starts at 10; two lines of 10 in a height of
    // 40 start at 10 as well. The single M of the second line also starts at 10, where centring it
    // alone would give 14.
    font->draw(L"MM\nM", {0, 0, 36, 40}, video::SColor(0xFFFFFFFF), true, true);
    ASSERT_EQ(gui.driver->glyphs.size(), 3u);
    EXPECT_EQ(gui.driver->glyphs[0].first, core::vector2di(10, 10));
    EXPECT_EQ(gui.driver->glyphs[2].first, core::vector2di(10, 20));

    // With no invisible characters the space's blank glyph is drawn.
    gui.driver->glyphs.clear();
    font->setInvisibleCharacters(nullptr);
    font->draw(L" ", {0, 0, 10, 10}, video::SColor(0xFFFFFFFF));
    EXPECT_EQ(gui.driver->glyphs.size(), 1u);
}

TEST(CGUIFont, CornerPixelsMarkTheGlyphBoxes)
{
    Gui gui;
    auto font = makeRef<CGUIFont>(gui.environment.get(), "tiny");
    // The 'y' pixels at (0, 0) and (4, 0) pair with the 'r' pixels at (3, 2) and (8, 2). The
    // yellow at (0, 0) serves both as the colour sample and as a corner, while the red at (1, 0)
    // is a sample only. The call to release hands the image's reference over to load.
    ASSERT_TRUE(font->load(fontImage({"yrg.y.....", ".#...##...", "...r....r."}).release(), "tiny"));
    const core::array<core::recti>& boxes = font->getSpriteBank()->getPositions();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], core::recti(0, 0, 3, 2));
    EXPECT_EQ(boxes[1], core::recti(4, 0, 8, 2));
    // Boxes are given to characters in order from the space, so the space is 3 wide and '!' is 4:
    // 7 together, with a height of 2.
    EXPECT_EQ(font->getDimension(L" !"), core::dimension2du(7, 2));

    // The same bank again: new boxes come after the old ones, from a second texture.
    auto again = makeRef<CGUIFont>(gui.environment.get(), "tiny");
    ASSERT_TRUE(again->load(fontImage({"yrg", "...", "..r"}).release(), "tiny2"));
    // A reference into the shared bank, so the box added by the second font shows up here without
    // asking for the array again.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(font->getSpriteBank()->getSprites()[2].Frames[0].textureNumber, 1u);
    // Each font counts from the first box it added itself: the space is box 2 here and still box 0
    // in the first font.
    EXPECT_EQ(again->getSpriteIndexForCharacter(L' '), 2u);

    // More lower-right than upper-left corners: the load fails and leaves the bank as it was.
    auto broken = makeRef<CGUIFont>(gui.environment.get(), "tiny");
    // Three lower-right corners in the second row face two upper-left ones in the first, so they
    // cannot be paired. The texture count is checked too, because one left behind would shift the
    // numbers of later textures.
    EXPECT_FALSE(broken->load(fontImage({"yrg.y.", "r.r.r."}).release(), "tiny3"));
    EXPECT_EQ(boxes.size(), 3u);
    EXPECT_EQ(font->getSpriteBank()->getTextureCount(), 2u);
}

TEST(CGUIFont, XMLFontsFindTheirTexturesBesideTheDescription)
{
    Gui gui;
    kel::test::TempDirectory folder;
    folder.write("fonts/small.xml", "<?xml version=\"1.0\"?>\n"
                                    "<font type=\"bitmap\">\n"
                                    "<Texture index=\"0\" filename=\"glyphs.bmp\" hasAlpha=\"true\" />\n"
                                    "<c c=\"A\" r=\"1, 2,3 14\" u=\"1\" o=\"2\" />\n"
                                    "<c c=\" \" r=\"5;6 7 8\" />\n"
                                    "<c r=\"0,0,9,9\" />\n"
                                    "<c c=\"A\" r=\"0,0,9,9\" />\n"
                                    "</font>\n");
    auto texture = makeRef<video::CImage>(video::A8R8G8B8, core::dimension2du(16, 16));
    // The picture must be on the disk before getFont, which loads it while reading the
    // description. The description names it without a folder, so it is found only if the folder of
    // the XML file is put in front.
    ASSERT_TRUE(gui.driver->writeImageToFile(texture.get(), folder / "fonts/glyphs.bmp", 0));
    IGUIFont* font = gui.environment->getFont(folder / "fonts/small.xml");
    ASSERT_NE(font, nullptr);
    auto* bitmap = static_cast<IGUIBitmapFont*>(font);
    const core::array<core::recti>& boxes = bitmap->getSpriteBank()->getPositions();
    // The second "A" still adds its box to the bank although the character keeps pointing at the
    // first one.
    ASSERT_EQ(boxes.size(), 3u); // the element without a character is skipped
    EXPECT_EQ(boxes[0], core::recti(1, 2, 3, 14));
    // Commas and spaces separate numbers but a semicolon does not: reading stops after the 5 and
    // the other three stay zero.
    EXPECT_EQ(boxes[1], core::recti(5, 0, 0, 0));
    EXPECT_EQ(font->getDimension(L"A"), core::dimension2du(5, 12));         // the first "A" wins: 1 + 2 + 2
    EXPECT_EQ(font->getKerningWidth(L"A", L"A"), 3);                        // its overhang plus the previous underhang
    // Case and the kind of slash are ignored in the lookup. The second spelling need not exist on
    // the disk, and the equal pointer shows that no new font was made.
    EXPECT_EQ(gui.environment->getFont(folder / "FONTS\\small.XML"), font); // the same registered name
}

TEST(CGUIFont, AnXMLFontsTextureNamedInUTF8IsFound)
{
    Gui gui;
    kel::test::TempDirectory folder;
    folder.write("small.xml", "<?xml version=\"1.0\"?>\n<font type=\"bitmap\">\n"
                              "<Texture index=\"0\" filename=\"gr\xC3\xBCn\xF0\x9F\x98\x80.bmp\" hasAlpha=\"true\" />\n"
                              "<c c=\"A\" r=\"0,0,9,9\" />\n</font>\n");
    // The texture is written under the very bytes that the description uses, with a two-byte and a
    // four-byte UTF-8 character in the name.
    auto texture = makeRef<video::CImage>(video::A8R8G8B8, core::dimension2du(16, 16));
    ASSERT_TRUE(gui.driver->writeImageToFile(texture.get(), folder / "gr\xC3\xBCn\xF0\x9F\x98\x80.bmp", 0));
    auto* font = static_cast<IGUIBitmapFont*>(gui.environment->getFont(folder / "small.xml"));
    ASSERT_NE(font, nullptr);
    EXPECT_NE(font->getSpriteBank()->getTexture(0), nullptr);
}

TEST(CGUIFont, AFontMadeElsewhereLoadsFromTheDiskAndFromAnArchive)
{
    // The picture and the archive come from outside tools, so a machine without them skips the
    // test instead of failing it.
    if (!kel::test::haveTool("convert") || !kel::test::haveTool("zip"))
        GTEST_SKIP() << "needs ImageMagick and zip";
    kel::test::TempDirectory folder;
    folder.write("made/letters.xml", "<?xml version=\"1.0\"?>\n<font type=\"bitmap\">\n"
                                     "<Texture index=\"0\" filename=\"letters.png\" hasAlpha=\"true\" />\n"
                                     "<c c=\"x\" r=\"0,0,6,9\" />\n<c c=\"y\" r=\"6,0,13,11\" />\n</font>\n");
    const std::string made = (folder.path() / "made").string();
    ASSERT_TRUE(kel::test::run("convert -size 16x16 xc:white '" + made + "/letters.png'"));
    // Changing into the folder first stores the entries without a path, which is why "letters.xml"
    // is enough to find the description in the archive.
    ASSERT_TRUE(kel::test::run("cd '" + made + "' && zip -q ../letters.zip letters.xml letters.png"));

    Gui onDisk;
    IGUIFont* fromDisk = onDisk.environment->getFont(folder / "made/letters.xml");
    ASSERT_NE(fromDisk, nullptr);
    // The widths 6 and 7 add up to 13, and the taller of the heights 9 and 11 counts.
    EXPECT_EQ(fromDisk->getDimension(L"xy"), core::dimension2du(13, 11));

    // A second environment, so that a font or texture registered from the disk cannot answer for
    // the archive.
    Gui inArchive;
    ASSERT_TRUE(inArchive.fileSystem->addArchive(folder / "letters.zip", true, false));
    IGUIFont* fromArchive = inArchive.environment->getFont("letters.xml");
    ASSERT_NE(fromArchive, nullptr);
    EXPECT_EQ(fromArchive->getDimension(L"xy"), core::dimension2du(13, 11));
    // The picture beside the description inside the archive, read by the image reader (the null driver keeps
    // no pixels).
    const video::ITexture* picture = static_cast<IGUIBitmapFont*>(fromArchive)->getSpriteBank()->getTexture(0);
    ASSERT_NE(picture, nullptr);
    EXPECT_STREQ(picture->getName().chars(), "letters.png");
}

TEST(CGUIFont, TheRegistryKeepsTheBuiltInFontFirst)
{
    Gui gui;
    IGUIFont* builtIn = gui.environment->getBuiltInFont();
    auto other = makeRef<CGUIFont>(gui.environment.get(), "!early");
    EXPECT_EQ(gui.environment->addFont("!early", other.get()), other.get());
    EXPECT_EQ(gui.environment->getBuiltInFont(), builtIn); // though "!early" sorts first
    auto third = makeRef<CGUIFont>(gui.environment.get(), "x");
    // The name matches the registered one despite its case, so the font already there is returned.
    // The reference count of 1 shows that the registry kept nothing of the rejected font.
    EXPECT_EQ(gui.environment->addFont("!EARLY", third.get()), other.get());
    EXPECT_EQ(third->getReferenceCount(), 1);
    gui.environment->removeFont(builtIn);
    // With the built-in font gone, the first font left in the registry takes its place.
    EXPECT_EQ(gui.environment->getBuiltInFont(), other.get());
    EXPECT_EQ(gui.environment->getFont("no such font.png"), nullptr);
}

} // namespace
