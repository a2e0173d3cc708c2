/*
 * Runs the scene manager's two kinds of text node through whole frames and checks what arrives at
 * the fake font and the recording driver. A plain text node ends as an entry in `font->draws`, a
 * list that grows from frame to frame; a billboard text node ends in `driver->calls`, as mesh
 * buffers or, for long text, as primitive batches. `GlyphFixture` supplies the glyph rectangles,
 * image size and colours from which the expected numbers are worked out. A test that changes the
 * font does so before it adds a node or sets the text again, since that is when a line is laid
 * out.
 */
#include "CapturingLogger.h"
#include "GeometryAssertions.h"
#include "ShapeTesting.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/scene/IBillboardTextSceneNode.h"
#include "kel/scene/ISceneNodeFactory.h"
#include "kel/scene/ITextSceneNode.h"
#include "scene/nodes/CBillboardTextSceneNode.h"
#include "video/CNullVideoDriver.h"

#include <gtest/gtest.h>

namespace kel::scene
{
namespace
{

using core::vector3df;
using test::SDrawCall;
using test::SizedTexture;

// Three frames run over the same node, and the length of `font->draws` tells whether a frame added
// a draw: 1 after the first, 2 after the one behind the camera, and still 2 once the node is
// hidden.
TEST(TextSceneNode, DrawsItsTextCentredOnTheProjectedPositionWhereverThatIs)
{
    test::CallFixture f;
    f.look(vector3df(0, 0, -100), vector3df(0, 0, 0));
    auto font = makeRef<test::FakeBitmapFont>();
    ITextSceneNode* text = f.scene->addTextSceneNode(font.get(), L"hello", video::SColor(0xFF112233));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getType(), SCENE_NODE_TEXT);
    f.frame();
    // On the camera's axis: the middle of the 800 x 600 target.
    ASSERT_EQ(font->draws.size(), 1u);
    const auto& draw = font->draws[0];
    EXPECT_EQ(draw.text, core::stringw(L"hello"));
    // The font gets a one-pixel rectangle at the projected point, and the two centring flags ask
    // it to centre the text there.
    EXPECT_EQ(draw.position, core::recti(400, 300, 401, 301));
    EXPECT_EQ(draw.color, video::SColor(0xFF112233));
    EXPECT_TRUE(draw.hcenter && draw.vcenter);
    EXPECT_TRUE(f.driver->calls.empty()) << "nothing goes into the 3D scene";

    // Behind the camera it is still drawn, far off the target.
    text->setPosition(vector3df(0, 0, -500));
    // A null text counts as an empty one, and the node still asks the font to draw it.
    text->setText(nullptr);
    text->setTextColor(video::SColor(0xFF00FF00));
    f.frame();
    ASSERT_EQ(font->draws.size(), 2u);
    EXPECT_TRUE(font->draws[1].text.empty());
    EXPECT_EQ(font->draws[1].color, video::SColor(0xFF00FF00));
    // The camera stands at z = -100 and looks along +Z, so z = -500 lies 400 units behind it. A
    // negative X is enough to show that the text starts left of the target.
    EXPECT_LT(font->draws[1].position.UpperLeftCorner.X, 0);

    // Hidden, neither it nor its children.
    f.scene->addTextSceneNode(font.get(), L"child", video::SColor(0xFFFFFFFF), text);
    // The child uses the same font, so a draw by either node would raise the count above 2.
    text->setVisible(false);
    f.frame();
    EXPECT_EQ(font->draws.size(), 2u);
}

TEST(TextSceneNode, NeedsAFontAndCanNeitherBeClonedNorLoaded)
{
    test::CallFixture f;
    EXPECT_EQ(f.scene->addTextSceneNode(nullptr, L"no font"), nullptr);
    // The factory call carries a type and a parent but no font, so it yields no node.
    EXPECT_EQ(f.scene->getDefaultSceneNodeFactory()->addSceneNode(SCENE_NODE_TEXT, nullptr), nullptr);
    auto font = makeRef<test::FakeBitmapFont>();
    // A null text is accepted where a null font is not, which gives the checks below a node to
    // work on.
    ITextSceneNode* text = f.scene->addTextSceneNode(font.get(), nullptr);
    EXPECT_EQ(text->clone(), nullptr);
    EXPECT_EQ(text->getMaterialCount(), 0u);
    EXPECT_FALSE(test::attributesOf(*text)->hasAttribute("Text"));
}

/// A bitmap font of two textures: "A" and "B" on the first, whose image is 100 x 50 inside a 128 x 64
/// texture, "C" on the second; anything else draws as "?".
struct GlyphFixture : test::CallFixture
{
    RefPtr<test::FakeBitmapFont> font = makeRef<test::FakeBitmapFont>();
    RefPtr<SizedTexture> first = makeRef<SizedTexture>(100, 50, 128, 64), second = makeRef<SizedTexture>(64, 64);

    GlyphFixture()
    {
        look(vector3df(0, 0, -100), vector3df(0, 0, 0));
        // The order gives the textures their numbers, 0 and 1, which `addGlyph` takes as its first
        // argument. A node's materials follow the same order.
        font->bank->addTexture(first.get());
        font->bank->addTexture(second.get());
        // The widths decide each glyph's share of a line: 10 for "A", 20 for "B", 8 for "C" and 6
        // for the wrong character.
        font->glyphs[L'A'] = font->bank->addGlyph(0, core::recti(0, 0, 10, 20));
        font->glyphs[L'B'] = font->bank->addGlyph(0, core::recti(10, 0, 30, 20));
        font->glyphs[L'C'] = font->bank->addGlyph(1, core::recti(0, 0, 8, 8));
        font->wrongCharacter = font->bank->addGlyph(0, core::recti(30, 0, 36, 20));
    }

    IBillboardTextSceneNode* add(const wchar* text, const core::dimension2df& size = core::dimension2df(30, 4),
                                 const vector3df& position = vector3df(5, 0, 0))
    {
        return scene->addBillboardTextSceneNode(font.get(), text, nullptr, size, position, -1,
                                                video::SColor(0xFFAAAAAA), video::SColor(0xFF555555));
    }
    /// The glyph buffers drawn in the next frame.
    std::vector<SDrawCall> drawn()
    {
        frame();
        std::vector<SDrawCall> glyphs;
        // The pass filter leaves out other nodes' buffers, such as a child cube. Long text arrives
        // as primitives and would not show here, so its test reads the driver directly.
        for (const SDrawCall& call : driver->of(SDrawCall::MESH_BUFFER))
            if (call.pass == RENDER_PASS_TRANSPARENT)
                glyphs.push_back(call);
        return glyphs;
    }
};

TEST(BillboardTextSceneNode, LaysOutOneQuadACharacterInTheBufferOfItsTexture)
{
    GlyphFixture f;
    IBillboardTextSceneNode* text = f.add(L"ABC");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getType(), SCENE_NODE_TEXT);
    const auto drawn = f.drawn();
    // Three characters on two textures give two draws: "A" and "B" share one buffer of 8 vertices
    // and 12 indices, and "C" has 4 vertices in the other.
    ASSERT_EQ(drawn.size(), 2u);
    for (u32 t = 0; t < 2; ++t)
    {
        const video::SMaterial& material = drawn[t].material;
        EXPECT_EQ(drawn[t].pass, RENDER_PASS_TRANSPARENT);
        // The vertices are already in world coordinates, so the world matrix has to be the
        // identity, or the node's position would count twice.
        EXPECT_EQ(drawn[t].world, core::matrix4());
        EXPECT_EQ(material.TextureLayer[0].Texture, t == 0 ? f.first.get() : f.second.get());
        EXPECT_EQ(material.MaterialType, video::MATERIAL_TRANSPARENT_ALPHA_CHANNEL);
        EXPECT_FLOAT_EQ(material.MaterialTypeParam, 1.0f / 255);
        EXPECT_FALSE(material.Lighting || material.ZWriteEnable || material.BackfaceCulling);
    }
    const IMeshBuffer& ab = *drawn[0].buffer;
    ASSERT_EQ(ab.getVertexCount(), 8u);
    ASSERT_EQ(ab.getIndexCount(), 12u);
    ASSERT_EQ(drawn[1].buffer->getVertexCount(), 4u);
    const auto* indices = static_cast<const u16*>(ab.getIndices());
    // A quad is two triangles over four vertices. The second quad repeats the pattern shifted by
    // 4, so 0, 2, 1 becomes 4, 6, 5.
    EXPECT_EQ(std::vector<u16>(indices, indices + 12), (std::vector<u16>{0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6}));
    // Half a texel wider on every side, in texels of the image, not of the larger texture.
    const core::vector2df a[4] = {
        {10.5f / 100, 20.5f / 50}, {10.5f / 100, -0.5f / 50}, {-0.5f / 100, -0.5f / 50}, {-0.5f / 100, 20.5f / 50}};
    // "A" covers 0 to 10 by 0 to 20 in the image, so its right edge is (10 + 0.5) / 100 and its
    // upper edge (0 - 0.5) / 50.
    const auto* vertices = static_cast<const video::SVertex*>(ab.getVertices());
    for (u32 i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(vertices[i].texCoords.X, a[i].X) << i;
        EXPECT_FLOAT_EQ(vertices[i].texCoords.Y, a[i].Y) << i;
        // Vertices 1 and 2 are the upper corners and take the top colour.
        EXPECT_EQ(vertices[i].color, video::SColor(i == 1 || i == 2 ? 0xFFAAAAAA : 0xFF555555)) << i;
    }
    // Kerning is asked for once for each neighbouring pair, here after "A" and after "B"; drawing
    // the frame asks no more.
    EXPECT_EQ(f.font->kerningAskedAfter, (std::vector<wchar>{L'A', L'B'}));
    EXPECT_EQ(text->getMaterialCount(), 2u);

    // A character the font lacks takes its wrong-character glyph.
    text->setText(L"Z");
    const auto wrong = f.drawn();
    // The old glyphs are gone: the buffer that held "C" is now empty and is not drawn.
    ASSERT_EQ(wrong.size(), 1u);
    // The wrong-character rectangle ends at x = 36, and vertex 0 lies on the right edge, half a
    // texel further out.
    EXPECT_FLOAT_EQ(static_cast<const video::SVertex*>(wrong[0].buffer->getVertices())[0].texCoords.X, 36.5f / 100);
}

TEST(BillboardTextSceneNode, SpansItsWidthFacingTheCameraEachGlyphByItsShare)
{
    GlyphFixture f;
    IBillboardTextSceneNode* text = f.add(L"AB");
    const auto drawn = f.drawn();
    ASSERT_EQ(drawn.size(), 1u);
    const auto* quad = static_cast<const video::SVertex*>(drawn[0].buffer->getVertices());
    // Looking along +Z with Y up, the line runs along +X from 5 - 15 to 5 + 15; "A" takes a third, "B" the rest.
    // Vertices 0 and 3 are the lower corners.
    const vector3df expected[8] = {{0, -2, 0},  {0, 2, 0},  {-10, 2, 0}, {-10, -2, 0},
                                   {20, -2, 0}, {20, 2, 0}, {0, 2, 0},   {0, -2, 0}};
    for (u32 i = 0; i < 8; ++i)
    {
        EXPECT_TRUE(test::near(quad[i].position, expected[i], 1e-5f)) << i;
        // The camera looks along +Z, so a normal along -Z points back at it.
        EXPECT_EQ(quad[i].normal, vector3df(0, 0, -1));
    }
    // The box is in node coordinates, so the node's x = 5 is taken off: -10 to 20 in the world
    // becomes -15 to 15.
    EXPECT_TRUE(test::near(text->getBoundingBox().MinEdge, vector3df(-15, -2, 0), 1e-5f));
    EXPECT_TRUE(test::near(text->getBoundingBox().MaxEdge, vector3df(15, 2, 0), 1e-5f));

    // Kerning that sums to nothing or less lays the line out as if it were one pixel long.
    for (s32 kerning : {-15, -40})
    {
        f.font->kerning = kerning;
        // The same text is set again so that the line is laid out with the new kerning.
        text->setText(L"AB");
        const auto* laid = static_cast<const video::SVertex*>(f.drawn().at(0).buffer->getVertices());
        // A width of 30 over one pixel makes 30 units a pixel. "A" still starts at -10, and its 10
        // pixels carry its right edge to -10 + 300 = 290.
        EXPECT_NEAR(laid[2].position.X, -10, 1e-4f) << kerning;
        EXPECT_NEAR(laid[0].position.X, -10 + 10 * 30, 1e-3f) << kerning;
    }
}

TEST(BillboardTextSceneNode, TakesItsSizeFromHeightAndBottomEdge)
{
    struct Case
    {
        f32 height, bottom, top;
        core::dimension2df expected;
    };
    // The width comes from the bottom edge and the top edge is ignored, so (3, 4, 100) gives 4 x
    // 3. A zero width or height becomes 1, so (0, 0, 5) gives 1 x 1.
    const Case cases[] = {{3, 4, 100, {4, 3}}, {0, 0, 5, {1, 1}}, {5, 0, 0, {1, 5}}};
    GlyphFixture f;
    IBillboardTextSceneNode* text = f.add(L"A");
    for (const Case& c : cases)
    {
        text->setSize(c.height, c.bottom, c.top);
        EXPECT_EQ(text->getSize(), c.expected) << c.height;
        f32 height, bottom, top;
        // Only one width is kept, so it comes back for both edges, whatever top value was set.
        text->getSize(height, bottom, top);
        EXPECT_EQ(height, c.expected.Height);
        EXPECT_EQ(bottom, c.expected.Width);
        EXPECT_EQ(top, c.expected.Width);
    }
    text->setSize(core::dimension2df(0, 5));
    EXPECT_EQ(text->getSize(), core::dimension2df(1, 5));

    // The three-value form goes through the dimension form, also one that a subclass overrides.
    struct Sized : CBillboardTextSceneNode
    {
        using CBillboardTextSceneNode::CBillboardTextSceneNode;
        // Declaring this override hides the base's other `setSize` forms, and the using line below
        // brings them back for the three-value call.
        void setSize(const core::dimension2df& size) override { asked.push_back(size); }
        using CBillboardTextSceneNode::setSize;
        std::vector<core::dimension2df> asked;
    };
    // Virtual calls made in the base constructor do not reach `Sized`, so `asked` holds just the
    // one call made below.
    auto sized = makeRef<Sized>(nullptr, f.scene.get(), -1, f.font.get(), L"A", vector3df(0, 0, 0),
                                core::dimension2df(1, 1), video::SColor(0), video::SColor(0));
    sized->setSize(3, 4, 100);
    EXPECT_EQ(sized->asked, (std::vector<core::dimension2df>{{4, 3}}));
}

TEST(BillboardTextSceneNode, ColoursLastUntilTheNextText)
{
    GlyphFixture f;
    IBillboardTextSceneNode* text = f.add(L"AC");
    // Draws a frame and lists the vertex colours in buffer order. "AC" puts one quad in each of
    // two buffers, which makes 8 values.
    auto colours = [&f]
    {
        std::vector<u32> all;
        for (const SDrawCall& call : f.drawn())
            for (u32 i = 0; i < call.buffer->getVertexCount(); ++i)
                all.push_back(static_cast<const video::SVertex*>(call.buffer->getVertices())[i].color.color);
        return all;
    };
    const std::vector<u32> graded = {0xFF555555, 0xFFAAAAAA, 0xFFAAAAAA, 0xFF555555,
                                     0xFF555555, 0xFFAAAAAA, 0xFFAAAAAA, 0xFF555555};
    EXPECT_EQ(colours(), graded);
    text->setColor(video::SColor(0xFF123456));
    EXPECT_EQ(colours(), std::vector<u32>(8, 0xFF123456));
    text->setTextColor(video::SColor(0xFF000000));
    // Setting the text brings back the two colours given at creation. Neither the `setColor` above
    // nor the colour passed to `setTextColor` shows in the new vertices.
    text->setText(L"AC");
    EXPECT_EQ(colours(), graded);
    text->setColor(video::SColor(0xFF0000FF), video::SColor(0xFFFF0000));
    video::SColor top, bottom;
    text->getColor(top, bottom);
    EXPECT_EQ(top, video::SColor(0xFF0000FF));
    EXPECT_EQ(bottom, video::SColor(0xFFFF0000));
    // Each `colours()` call draws a frame of its own, so the colours must also hold from one frame
    // to the next.
    EXPECT_EQ(colours()[1], 0xFF0000FF);
    EXPECT_EQ(colours()[0], 0xFFFF0000);
}

TEST(BillboardTextSceneNode, HiddenOrEmptyDrawsNothingAndKeepsAnHonestBox)
{
    GlyphFixture f;
    IBillboardTextSceneNode* text = f.add(L"A", core::dimension2df(30, 4), vector3df(50, 0, 0));
    f.scene->addCubeSceneNode(1, text);
    text->setVisible(false);
    f.frame();
    // Hiding the node hides its child cube too, whereas the empty text below silences only the
    // node itself.
    EXPECT_TRUE(f.driver->calls.empty());

    text->setVisible(true);
    text->setText(L"");
    EXPECT_TRUE(f.drawn().empty());
    EXPECT_EQ(f.driver->calls.size(), 1u) << "only the child cube";
    // No glyph at all: the box is the world origin in node coordinates.
    EXPECT_TRUE(test::near(text->getBoundingBox().MinEdge, vector3df(-50, 0, 0), 1e-5f));
    // The node stands at x = 50, so the world origin is 0 - 50 = -50 for it, and the box shrinks
    // to that single point.
    EXPECT_TRUE(test::near(text->getBoundingBox().MaxEdge, vector3df(-50, 0, 0), 1e-5f));

    // Glyphs of the second texture only: the first, empty buffer stays out of the box.
    text->setText(L"C");
    EXPECT_EQ(f.drawn().size(), 1u);
    // Had the empty buffer's box at the world origin been merged in, the lower edge would be -50
    // and not -15.
    EXPECT_TRUE(test::near(text->getBoundingBox().MinEdge, vector3df(-15, -2, 0), 1e-5f));
}

TEST(BillboardTextSceneNode, DrawsLongTextInBatchesThatSixteenBitIndicesReach)
{
    GlyphFixture f;
    // 16384 glyphs of four vertices make 65536, as many as a 16-bit index can tell apart (0 to
    // 65535). The three glyphs beyond that need a second batch of 12 vertices.
    const core::stringw many(std::wstring(16384 + 3, L'A').c_str());
    f.add(many.chars());
    f.frame();
    const auto batches = f.driver->of(SDrawCall::PRIMITIVES);
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_TRUE(f.driver->of(SDrawCall::MESH_BUFFER).empty());
    const u32 vertices[2] = {65536, 12};
    for (u32 b = 0; b < 2; ++b)
    {
        ASSERT_EQ(batches[b].vertices.size(), vertices[b]);
        // Four vertices carry two triangles, so the batches hold 32768 and 6 primitives.
        EXPECT_EQ(batches[b].primitives, vertices[b] / 2);
        // Indices count from the start of their own batch, so those of the second stay below 12.
        for (u16 index : batches[b].indices)
            ASSERT_LT(index, vertices[b]);
        // Each batch starts with a whole quad.
        EXPECT_EQ(std::vector<u16>(batches[b].indices.begin(), batches[b].indices.begin() + 6),
                  (std::vector<u16>{0, 2, 1, 0, 3, 2}));
    }
    // The last glyph ends the line.
    EXPECT_TRUE(test::near(batches[1].vertices[0].position, vector3df(20, -2, 0), 1e-2f));
}

TEST(BillboardTextSceneNode, TakesGlyphsOfLaterTexturesAndSkipsWhatTheBankLacks)
{
    GlyphFixture f;
    auto third = makeRef<SizedTexture>(16, 16);
    // This texture gets number 2. It joins the bank before the node is made, and the node then has
    // a material for it.
    f.font->bank->addTexture(third.get());
    f.font->glyphs[L'D'] = f.font->bank->addGlyph(2, core::recti(0, 0, 4, 4));
    // Sprites that name no rectangle, no texture or nothing at all.
    f.font->glyphs[L'E'] = f.font->bank->addGlyph(7, core::recti(0, 0, 4, 4));
    f.font->glyphs[L'F'] = f.font->bank->addGlyph(0, core::recti(0, 0, 4, 4));
    // Changes the sprite that was added last, so this has to follow the line for "F". The sprite
    // keeps a valid texture but asks for rectangle 99, which the bank does not have.
    f.font->bank->sprites.getLast().Frames[0].rectNumber = 99;
    f.font->glyphs[L'G'] = 1000;
    f.font->bank->sprites.push_back(gui::SGUISprite());
    f.font->glyphs[L'H'] = f.font->bank->sprites.size() - 1;

    IBillboardTextSceneNode* text = f.add(L"EFGHD");
    // There is a material for each texture of the bank, also for the two that end up without a
    // glyph.
    EXPECT_EQ(text->getMaterialCount(), 3u);
    EXPECT_EQ(text->getMaterial(2).TextureLayer[0].Texture, third.get());
    const auto drawn = f.drawn();
    ASSERT_EQ(drawn.size(), 1u);
    // One quad is left, that of "D". The four unusable sprites are skipped and not swapped for the
    // wrong-character glyph, which would have drawn from the first texture.
    EXPECT_EQ(drawn[0].buffer->getVertexCount(), 4u);
    EXPECT_EQ(drawn[0].material.TextureLayer[0].Texture, third.get());
}

TEST(BillboardTextSceneNode, NeedsABitmapFontOrTheBuiltInOne)
{
    // The logger has to be in place before the node is added, because the message is logged while
    // the node is made.
    test::CapturingLogger log;
    test::CallFixture f;
    f.look();
    auto other = makeRef<test::OtherFont>();
    IBillboardTextSceneNode* text = f.scene->addBillboardTextSceneNode(other.get(), L"text");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(log.has("Sorry, CBillboardTextSceneNode does not support this font type"));
    EXPECT_EQ(text->getMaterialCount(), 0u);
    // The node exists but has no buffers, so new text and colours are accepted and the frame still
    // draws nothing.
    text->setText(L"more");
    text->setColor(video::SColor(0xFF000000), video::SColor(0xFF000000));
    f.frame();
    EXPECT_TRUE(f.driver->calls.empty());
    EXPECT_EQ(text->clone(), nullptr);

    // Without a font: none without a GUI, the GUI's built-in font with one.
    EXPECT_EQ(f.scene->addBillboardTextSceneNode(nullptr, L"text"), nullptr);
    RefPtr<video::IVideoDriver> driver = adopt(video::createNullDriver(f.fileSystem.get(), {64, 64}));
    RefPtr<gui::IGUIEnvironment> gui = adopt(gui::createGUIEnvironment(f.fileSystem.get(), driver.get(), nullptr));
    RefPtr<ISceneManager> scene = adopt(createSceneManager(driver.get(), f.fileSystem.get(), nullptr, gui.get()));
    IBillboardTextSceneNode* builtIn = scene->addBillboardTextSceneNode(nullptr, L"text");
    ASSERT_NE(builtIn, nullptr);
    EXPECT_GE(builtIn->getMaterialCount(), 1u);
}

} // namespace
} // namespace kel::scene
