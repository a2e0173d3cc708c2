/*
 * Draws small scenes with the basic software driver, and in some tests with Corvid, and checks the
 * pixels, counts and log lines that come out. A driver is paired with a presenter that receives
 * the finished back buffer, so a frame can be seen in two ways: as a screenshot, which is opaque,
 * or as the image handed over when the scene ends, which keeps its alpha. beginScene clears the
 * frame, and the number of drawn primitives is read after endScene. Where two pictures are
 * compared, the same shapes are drawn twice and the pixels must be equal.
 */
#include "video/software/CSoftwareDriver.h"

#include "kel/core/RefPtr.h"
#include "kel/device/SDeviceCreationParameters.h"
#include "kel/io/IAttributes.h"
#include "video/image/CImage.h"
#include "video/software/corvid/CCorvidVideoDriver.h"

#include "CapturingLogger.h"
#include "Images.h"
#include "SoftwareDriverTesting.h"

#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <random>
#include <vector>

namespace kel::video
{
namespace
{

using kel::test::SPresenter;

/// A driver of 64 x 48 with identity transforms: the view volume is -1 <= x, y <= 1, z >= 0.
struct Driver
{
    Driver() : driver(adopt(createSoftwareDriver({64, 48}, false, nullptr, &presenter))) {}

    /// The frame as 0xAARRGGBB pixels, opaque as the screen shows it.
    RefPtr<IImage> frame() { return adopt(driver->createScreenShot(A8R8G8B8, RENDER_TARGET_FRAME_BUFFER)); }
    /// The back buffer with its alpha, as the frame ends.
    IImage* backBuffer()
    {
        // Ending the scene is what hands the image to the presenter, so this closes the frame. The
        // pointer is the presenter's and no reference is taken for the caller.
        driver->endScene();
        return presenter.shown;
    }
    // Counts the pixels that differ from a colour, which tells whether and how much was drawn. The
    // pixels come from an opaque screenshot, so the colour has to be given with alpha 0xFF:
    // 0xFF000000 for the cleared background.
    u32 countOther(u32 color)
    {
        auto image = frame();
        u32 n = 0;
        for (u32 y = 0; y < image->getDimension().Height; ++y)
            for (u32 x = 0; x < image->getDimension().Width; ++x)
                n += image->getPixel(x, y).color != color;
        return n;
    }
    // Clears the colour to opaque black and the depths as well, so each frame starts without
    // anything from the one before.
    void begin() { driver->beginScene(true, true, SColor(0xFF000000), SExposedWindowData(), nullptr); }
    /// Draws triangles and answers the primitives counted for the frame.
    u32 drawFrame(const std::vector<SVertex>& vertices, const std::vector<u16>& indices, EPrimitiveType type,
                  u32 primitives)
    {
        // The frame is begun here, so a caller that checks pixels afterwards sees this call's
        // triangles and nothing older.
        begin();
        driver->drawVertexPrimitiveList(vertices.data(), u32(vertices.size()), indices.data(), primitives,
                                        VERTEX_STANDARD, type, INDEX_16_BIT);
        driver->endScene();
        return driver->getPrimitiveCountDrawn(0);
    }

    // The driver holds the presenter's address. Members are built in this order and destroyed in
    // reverse, so the presenter is there before the driver and outlives it.
    SPresenter presenter;
    RefPtr<IVideoDriver> driver;
};

// A vertex with texture coordinates 0, 0. The default depth of 0.5 is inside the view volume under
// identity transforms.
SVertex at(f32 x, f32 y, f32 z = 0.5f, u32 color = 0xFFFFFFFF)
{
    return SVertex(x, y, z, 0, 0, 1, SColor(color), 0, 0);
}

TEST(SoftwareDriver, AnswersWhatItIs)
{
    Driver d;
    EXPECT_EQ(d.driver->getColorFormat(), A1R5G5B5);
    EXPECT_EQ(d.driver->getMaxPrimitiveCount(), 8388608u);
    EXPECT_EQ(d.driver->getDriverType(), DRIVER_SOFTWARE);
    EXPECT_EQ(d.driver->getDriverAttributes().getInt("MaxTextureSize"), 1024);
    EXPECT_EQ(d.driver->getDriverAttributes().getInt("MaxIndices"), 65536);
    EXPECT_TRUE(d.driver->queryFeature(FEATURE_RENDER_TO_TARGET));
    EXPECT_FALSE(d.driver->queryFeature(EVideoDriverFeature(1)));
    // Switching a feature off changes the driver's answer, not just what it does.
    d.driver->disableFeature(FEATURE_RENDER_TO_TARGET, true);
    EXPECT_FALSE(d.driver->queryFeature(FEATURE_RENDER_TO_TARGET));
}

TEST(SoftwareDriver, EndScenePresentsTheBackBuffer)
{
    Driver d;
    SExposedWindowData window;
    int marker = 0;
    // The window is an opaque pointer here. The address of a local variable is enough, because the
    // test merely compares it.
    window.Window = &marker;
    const core::rect<s32> part(0, 0, 8, 8);
    d.driver->beginScene(true, true, SColor(0xFFFF0000), window, &part);
    // The presenter's failure must come back as the result of endScene, while the image, the
    // window and the source rectangle still reach it.
    d.presenter.answer = false;
    EXPECT_FALSE(d.driver->endScene());
    ASSERT_NE(d.presenter.shown, nullptr);
    // Red at full strength survives the trip through five bits: 31 of 31 expands to 0xFF again.
    EXPECT_EQ(d.presenter.shown->getPixel(3, 3).color, 0xFFFF0000u);
    EXPECT_EQ(d.presenter.window, &marker);
    EXPECT_TRUE(d.presenter.hadSource);
}

TEST(SoftwareDriver, ViewPortAndResize)
{
    Driver d;
    d.driver->setViewPort(core::rect<s32>(-10, -10, 5000, 5000));
    // The view port is cut to the 64 x 48 screen on all four sides.
    EXPECT_EQ(d.driver->getViewPort(), core::rect<s32>(0, 0, 64, 48));
    d.driver->onResize({641, 481});
    // Odd sides are rounded up to even ones, 641 to 642 and 481 to 482.
    EXPECT_EQ(d.frame()->getDimension(), core::dimension2d<u32>(642, 482));
    // The resize also sets the view port to the whole new screen, so the one chosen before does
    // not remain.
    EXPECT_EQ(d.driver->getViewPort(), core::rect<s32>(0, 0, 642, 482));
    EXPECT_EQ(d.driver->getCurrentRenderTargetSize(), core::dimension2d<u32>(642, 482));
}

TEST(SoftwareDriver, DrawsOnlyTrianglesInsideTheViewVolume)
{
    Driver d;
    // One crosses the left edge, one lies behind the camera, one is inside.
    const std::vector<SVertex> vertices = {at(-1.5f, 0.5f),     at(0, 0.5f),        at(-1.2f, -0.5f),
                                           at(-0.5f, 0.5f, -1), at(0.5f, 0.5f, -1), at(0, -0.5f, -1),
                                           at(-0.5f, 0.5f),     at(0.5f, 0.5f),     at(0, -0.5f)};
    // A triangle that crosses a side is dropped whole, not clipped, so of the three only the last
    // is counted.
    EXPECT_EQ(d.drawFrame(vertices, {0, 1, 2, 3, 4, 5, 6, 7, 8}, PRIMITIVE_TRIANGLES, 3), 1u);
    EXPECT_NE(d.countOther(0xFF000000), 0u);

    // A fan of 4 over six indices is four triangles; strips and quads draw nothing.
    const std::vector<SVertex> ring = {at(0, 0),     at(0.5f, 0),      at(0.4f, -0.4f),
                                       at(0, -0.5f), at(-0.4f, -0.4f), at(-0.5f, 0)};
    // The triangles are 0 1 2, 0 2 3, 0 3 4 and 0 4 5: a fan takes two more indices than it has
    // triangles.
    EXPECT_EQ(d.drawFrame(ring, {0, 1, 2, 3, 4, 5}, PRIMITIVE_TRIANGLE_FAN, 4), 4u);
    EXPECT_EQ(d.drawFrame(ring, {0, 1, 2, 3, 4, 5}, PRIMITIVE_TRIANGLE_STRIP, 4), 0u);
    // The strip's frame was cleared before it was drawn, so the pixels of the fan are gone and any
    // pixel here would be the strip's.
    EXPECT_EQ(d.countOther(0xFF000000), 0u);

    test::CapturingLogger log;
    // These indices name the one triangle that was drawn above, so it is their width that keeps it
    // off the screen.
    const u32 wide[] = {6, 7, 8};
    d.begin();
    d.driver->drawVertexPrimitiveList(vertices.data(), 9, wide, 1, VERTEX_STANDARD, PRIMITIVE_TRIANGLES, INDEX_32_BIT);
    d.driver->endScene();
    EXPECT_TRUE(log.has("Software driver can not render 32bit buffers"));
    // The count starts again with each frame. The refused call adds nothing to it.
    EXPECT_EQ(d.driver->getPrimitiveCountDrawn(0), 0u);
    EXPECT_EQ(d.countOther(0xFF000000), 0u);
}

TEST(SoftwareDriver, ALongCallDrawsEveryTriangle)
{
    // 30000 triangles need more than 65534 screen vertices: all are drawn, the last one included.
    Driver d;
    std::vector<SVertex> vertices;
    std::vector<u16> indices;
    // The same three vertices are used over and over. That gives 90000 indices, while their values
    // stay small enough for 16 bits.
    for (u16 i = 0; i < 30000; ++i)
        indices.insert(indices.end(), {0, 1, 2});
    // A tiny triangle keeps the filling cheap, as it is drawn 30000 times.
    vertices = {at(-0.9f, 0.9f), at(-0.8f, 0.9f), at(-0.9f, 0.8f)};
    EXPECT_EQ(d.drawFrame(vertices, indices, PRIMITIVE_TRIANGLES, 30000), 30000u);
}

TEST(SoftwareDriver, GeometryNearerThanOneStaysNearest)
{
    // w = 0.5 gives 65534 / 1, which saturates at 32767 instead of wrapping to -2 and vanishing.
    Driver d;
    core::matrix4 projection;
    // The last element alone sets w to 0.5 for each vertex. Dividing by it doubles the
    // coordinates, so 0.3 lands at 0.6, still inside the view volume.
    projection[15] = 0.5f;
    d.driver->setTransform(TRANSFORM_PROJECTION, projection);
    d.drawFrame({at(-0.3f, 0.3f), at(0.3f, 0.3f), at(0, -0.3f)}, {0, 1, 2}, PRIMITIVE_TRIANGLES, 1);
    // The frame was cleared to the farthest depth, so a triangle whose nearness had turned
    // negative would lose against the empty background.
    EXPECT_NE(d.countOther(0xFF000000), 0u);
}

TEST(SoftwareDriver, ALineThroughTheOriginIsVisible)
{
    Driver d;
    d.begin();
    // Both ends are multiples of (1, 1, 1), so their cross product is zero and gives no direction
    // in which to widen the line. It has to cover pixels all the same.
    d.driver->draw3DLine(core::vector3df(0.1f, 0.1f, 0.1f), core::vector3df(0.6f, 0.6f, 0.6f), SColor(0xFFFFFFFF));
    EXPECT_NE(d.countOther(0xFF000000), 0u);
}

TEST(SoftwareDriver, TwoDimensionalDrawing)
{
    Driver d;
    d.begin();
    d.driver->draw2DRectangle(SColor(0xFF00FF00), core::rect<s32>(10, 10, 20, 15), nullptr);
    // The right and bottom sides are exclusive: 10 columns by 5 rows make 50 pixels.
    EXPECT_EQ(d.countOther(0xFF000000), 50u);
    EXPECT_EQ(d.frame()->getPixel(10, 10).color, 0xFF00FF00u);
    // The left side is right of the right side, so the rectangle is empty and must draw nothing.
    d.driver->draw2DRectangle(SColor(0xFFFF0000), core::rect<s32>(20, 20, 10, 30), nullptr);
    const core::rect<s32> apart(30, 30, 40, 40);
    d.driver->draw2DRectangle(SColor(0xFFFF0000), core::rect<s32>(0, 0, 5, 5), &apart);
    // Neither the reversed rectangle nor the one whose clip rectangle lies elsewhere has added a
    // pixel.
    EXPECT_EQ(d.countOther(0xFF000000), 50u);
    d.driver->draw2DLine(core::vector2d<s32>(-10, 5), core::vector2d<s32>(700, 5), SColor(0xFFFFFFFF));
    // The line is cut to the 64 columns of the screen. Its row 5 is above the rectangle, which
    // starts at row 10, so the two counts simply add up.
    EXPECT_EQ(d.countOther(0xFF000000), 50u + 64u);
}

TEST(SoftwareDriver, RenderTargets)
{
    Driver d;
    test::CapturingLogger log;
    ITexture* target = d.driver->addRenderTargetTexture({100, 60}, "target", A8R8G8B8);
    ASSERT_NE(target, nullptr);
    // The format asked for is not kept: a target has the driver's own 16-bit format.
    EXPECT_EQ(target->getColorFormat(), A1R5G5B5);
    EXPECT_EQ(target->getSize(), core::dimension2d<u32>(100, 60));

    d.begin();
    ASSERT_TRUE(d.driver->setRenderTarget(target, true, true, SColor(0xFF0000FF)));
    EXPECT_EQ(d.driver->getCurrentRenderTargetSize(), core::dimension2d<u32>(100, 60));
    // Setting a target also sets the view port to the whole of it, which is larger than the 64 x
    // 48 screen.
    EXPECT_EQ(d.driver->getViewPort(), core::rect<s32>(0, 0, 100, 60));
    d.driver->beginScene(true, false, SColor(0xFFFF0000), SExposedWindowData(), nullptr); // the back buffer only
    d.driver->drawPixel(1, 1, SColor(0xFFFFFFFF));
    // The rectangle fills the top 8 rows and covers the white pixel at 1, 1. Row 30 keeps the blue
    // of the clearing.
    d.driver->draw2DRectangle(SColor(0xFF00FF00), core::rect<s32>(0, 0, 100, 8), nullptr);
    // The target is given up before it is locked, so that the drawing has reached the image read
    // below.
    ASSERT_TRUE(d.driver->setRenderTarget(nullptr, false, false, SColor(0)));

    // What was drawn reaches the source-size image that locks and 2D drawing read.
    const u16* pixels = static_cast<const u16*>(target->lock());
    // Opaque green in A1R5G5B5: the alpha bit 0x8000 plus 31 << 5 = 0x3E0.
    EXPECT_EQ(pixels[0], 0x83E0);
    // Row 30, column 50 of a row of 100 pixels: the alpha bit plus blue 31. It is not red, so the
    // beginScene in between left the target alone.
    EXPECT_EQ(pixels[30 * 100 + 50], 0x801F);
    target->unlock();
    // The back buffer took the red clearing although a target was set, and none of the target's
    // shapes ended up in it.
    EXPECT_EQ(d.countOther(0xFFFF0000), 0u);

    auto foreign = makeRef<CImage>(A1R5G5B5, core::dimension2d<u32>(4, 4));
    // A texture that claims another driver type must be refused with a log line, and the screen
    // must stay the current target.
    auto other = makeRef<kel::test::SForeignTexture>(DRIVER_OPENGL);
    EXPECT_FALSE(d.driver->setRenderTarget(other.get(), true, true, SColor(0)));
    EXPECT_TRUE(log.has("Fatal Error: Tried to set a texture not owned by this driver."));
    EXPECT_EQ(d.driver->getCurrentRenderTargetSize(), core::dimension2d<u32>(64, 48));
}

/// Draws the same few shapes on any driver, 2D and 3D, some of them over the edges of the target.
void drawShapes(IVideoDriver& driver, ITexture* texture)
{
    // The size is that of the current target, not of the screen, so the shapes land at the same
    // places on a target as on a screen of that size.
    const core::dimension2d<u32> size = driver.getCurrentRenderTargetSize();
    const s32 w = s32(size.Width), h = s32(size.Height);
    SMaterial material;
    material.Lighting = false;
    // Culling is off, so the winding of the shapes below does not matter.
    material.BackfaceCulling = false;
    driver.setMaterial(material);
    const SVertex shaded[3] = {at(-0.9f, -0.8f, 0.5f, 0xFFFF0000), at(0.7f, -0.9f, 0.5f, 0xFF00FF00),
                               at(0.1f, 0.95f, 0.5f, 0xFF0000FF)};
    const u16 triangle[3] = {0, 1, 2};
    driver.drawVertexPrimitiveList(shaded, 3, triangle, 1, VERTEX_STANDARD, PRIMITIVE_TRIANGLES, INDEX_16_BIT);
    material.TextureLayer[0].Texture = texture;
    driver.setMaterial(material);
    // The square is nearer, at 0.25 against the triangle's 0.5, so the overlap also tests the
    // depths.
    SVertex square[4] = {at(0.2f, 0.1f, 0.25f), at(0.9f, 0.1f, 0.25f), at(0.9f, 0.8f, 0.25f), at(0.2f, 0.8f, 0.25f)};
    square[1].texCoords = {1, 0};
    square[2].texCoords = {1, 1};
    square[3].texCoords = {0, 1};
    const u16 quad[6] = {0, 1, 2, 0, 2, 3};
    driver.drawVertexPrimitiveList(square, 4, quad, 2, VERTEX_STANDARD, PRIMITIVE_TRIANGLES, INDEX_16_BIT);

    // This rectangle covers pixel 10, 10, which the caller later looks for in the scaled picture.
    // The shapes drawn after it stay clear of that pixel at the sizes used.
    driver.draw2DRectangle(SColor(0xFF20A040), core::rect<s32>(5, 5, 40, 30), nullptr);
    // Half transparent and 50 pixels past the lower right corner, so blending and clipping are
    // tested together.
    driver.draw2DRectangle(SColor(0x80FF8000), core::rect<s32>(w - 30, h - 20, w + 50, h + 50), nullptr);
    // Both lines start and end outside the target and are slightly slanted, so clipping must not
    // shift the steps that remain inside.
    driver.draw2DLine({-10, h / 2}, {w + 40, h / 2 + 7}, SColor(0xFFFFFFFF));
    driver.draw2DLine({w / 3, -5}, {w / 3 + 2, h + 5}, SColor(0xFFFFFF00));
    // With a texture 8 pixels wide, the last two columns hang over the right side.
    driver.draw2DImage(texture, core::vector2d<s32>(w - 6, 10));
    // Here the last three of 8 rows hang over the bottom, this time through the call with a source
    // rectangle and alpha.
    driver.draw2DImage(texture, core::vector2d<s32>(12, h - 5), core::rect<s32>(0, 0, 8, 8), nullptr,
                       SColor(0xFFFFFFFF), true);
}

TEST(SoftwareDriver, ATargetGetsWhatAScreenOfItsSizeShows)
{
    // Sides that are powers of two and sides that are not, on the basic driver and on Corvid.
    SPresenter presenter;
    for (const EDriverType type : {DRIVER_SOFTWARE, DRIVER_CORVID})
        for (const core::dimension2d<u32> size :
             {core::dimension2d<u32>(100, 60), core::dimension2d<u32>(640, 480), core::dimension2d<u32>(64, 32)})
        {
            SCOPED_TRACE(testing::Message() << "driver " << type << ", " << size.Width << " x " << size.Height);
            // The reference and the large driver are made in the same way apart from the screen
            // size, so a difference between the pictures comes from the target.
            auto make = [&](core::dimension2d<u32> screen)
            {
                SDeviceCreationParameters parameters;
                parameters.WindowSize = screen;
                return adopt(type == DRIVER_SOFTWARE ? createSoftwareDriver(screen, false, nullptr, &presenter)
                                                     : createCorvidDriver(parameters, nullptr, &presenter));
            };
            // A white image that gets blue checks of 2 x 2 texels: x ^ y has bit 1 set at 2, 0 but
            // not at 2, 2. The pattern makes a shifted or mirrored texture visible.
            auto checker = kel::test::makeImage(A8R8G8B8, 8, 8, 0xFFFFFFFF);
            for (u32 y = 0; y < 8; ++y)
                for (u32 x = 0; x < 8; ++x)
                    if ((x ^ y) & 2)
                        checker->setPixel(x, y, SColor(0xFF3050E0));

            // The reference picture: the shapes drawn straight onto a screen of the tested size.
            auto screen = make(size);
            screen->beginScene(true, true, SColor(0xFF000000), SExposedWindowData(), nullptr);
            drawShapes(*screen, screen->addTextureFromImage("checker", checker.get(), nullptr));
            auto expected = adopt(screen->createScreenShot(A8R8G8B8, RENDER_TARGET_FRAME_BUFFER));

            // The screen is larger than each of the tested sizes, so there are pixels right of and
            // below the target to look at.
            auto large = make({700, 520});
            ITexture* texture = large->addTextureFromImage("checker", checker.get(), nullptr);
            ITexture* target = large->addRenderTargetTexture(size, "target", A8R8G8B8);
            // Blue marks the back buffer, while the target is cleared to black like the reference
            // screen. What the target does not cover stays recognisable.
            large->beginScene(true, true, SColor(0xFF0000FF), SExposedWindowData(), nullptr);
            ASSERT_TRUE(large->setRenderTarget(target, true, true, SColor(0xFF000000)));
            EXPECT_EQ(large->getCurrentRenderTargetSize(), size);
            drawShapes(*large, texture);
            ASSERT_TRUE(large->setRenderTarget(nullptr, false, false, SColor(0)));
            // Drawn unscaled at the corner, so pixel x, y of the screen is pixel x, y of the
            // target.
            large->draw2DImage(target, core::vector2d<s32>(0, 0));
            auto shown = adopt(large->createScreenShot(A8R8G8B8, RENDER_TARGET_FRAME_BUFFER));
            u32 differ = 0;
            for (u32 y = 0; y < size.Height; ++y)
                for (u32 x = 0; x < size.Width; ++x)
                    differ += shown->getPixel(x, y) != expected->getPixel(x, y);
            // No tolerance: position, blending and rounding must be the same on a target as on a
            // screen.
            EXPECT_EQ(differ, 0u);
            EXPECT_EQ(shown->getPixel(size.Width, 0).color, 0xFF0000FFu) << "nothing beyond the target's side";
            EXPECT_EQ(shown->getPixel(0, size.Height).color, 0xFF0000FFu);

            // The target as a texture over the whole screen shows the green rectangle at its place, scaled.
            SMaterial material;
            material.Lighting = false;
            material.BackfaceCulling = false;
            material.TextureLayer[0].Texture = target;
            large->setMaterial(material);
            // Earlier depths are dropped so that they cannot hide the quad, which lies at depth
            // 0.5.
            large->clearZBuffer();
            // The corners start at the upper left with texture coordinate 0, 0, so the target
            // appears upright.
            SVertex all[4] = {at(-1, 1), at(1, 1), at(1, -1), at(-1, -1)};
            all[1].texCoords = {1, 0};
            all[2].texCoords = {1, 1};
            all[3].texCoords = {0, 1};
            const u16 quad[6] = {0, 1, 2, 0, 2, 3};
            large->drawVertexPrimitiveList(all, 4, quad, 2, VERTEX_STANDARD, PRIMITIVE_TRIANGLES, INDEX_16_BIT);
            auto textured = adopt(large->createScreenShot(A8R8G8B8, RENDER_TARGET_FRAME_BUFFER));
            // The basic driver's white vertices take one 5-bit step off the texel.
            const SColor green = expected->getPixel(10, 10);
            // The place of pixel 10, 10 after scaling. For a target of 100 x 60 it is 10 * 700 /
            // 100 = 70 and 10 * 520 / 60 = 86.
            const SColor seen = textured->getPixel(10 * 700 / size.Width, 10 * 520 / size.Height);
            // A step of 5 bits is a little over 8 in 8 bits, so 9 lets one step pass and not two.
            EXPECT_NEAR(s32(seen.getGreen()), s32(green.getGreen()), 9);
            EXPECT_NEAR(s32(seen.getRed()), s32(green.getRed()), 9);
        }
}

TEST(SoftwareDriver, FeaturesAnswerWhatTheDriverDoes)
{
    struct Case
    {
        const char* kind;
        EDriverType type;
        bool stencilBuffer;
    };
    // The expected answers are not listed. Each driver's answer is compared with what it draws, so
    // the test holds whichever way a feature goes.
    const Case cases[] = {{"basic", DRIVER_SOFTWARE, false},
                          {"Corvid", DRIVER_CORVID, false},
                          {"Corvid with a stencil buffer", DRIVER_CORVID, true}};
    SPresenter presenter;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        SDeviceCreationParameters parameters;
        parameters.WindowSize = {32, 32};
        parameters.StencilBuffer = c.stencilBuffer;
        auto driver = adopt(c.type == DRIVER_SOFTWARE ? createSoftwareDriver({32, 32}, false, nullptr, &presenter)
                                                      : createCorvidDriver(parameters, nullptr, &presenter));
        SMaterial material;
        material.Lighting = false;
        material.BackfaceCulling = false;

        // Left half red, right half blue; the quad shows texels 1 to 2 of 8, which a texture matrix may shift
        // by half the texture.
        auto halves = kel::test::makeImage(A8R8G8B8, 8, 8, 0xFFFF0000);
        for (u32 y = 0; y < 8; ++y)
            for (u32 x = 4; x < 8; ++x)
                halves->setPixel(x, y, SColor(0xFF0000FF));
        material.TextureLayer[0].Texture = driver->addTextureFromImage("halves", halves.get(), nullptr);
        core::matrix4 shift;
        // This adds a half to u: 0.125 to 0.25 becomes 0.625 to 0.75, which is texels 5 to 6 in
        // the blue half. A driver that ignores the matrix shows red.
        shift[8] = 0.5f;
        material.TextureLayer[0].setTextureMatrix(shift);
        SVertex quad[4] = {at(-1, -1), at(1, -1), at(1, 1), at(-1, 1)};
        for (SVertex& corner : quad)
            corner.texCoords = {corner.position.X < 0 ? 0.125f : 0.25f, corner.position.Y < 0 ? 0.125f : 0.25f};
        const u16 indices[6] = {0, 1, 2, 0, 2, 3};
        driver->beginScene(true, true, SColor(0xFF000000), SExposedWindowData(), nullptr);
        driver->setMaterial(material);
        driver->drawVertexPrimitiveList(quad, 4, indices, 2, VERTEX_STANDARD, PRIMITIVE_TRIANGLES, INDEX_16_BIT);
        const SColor middle = adopt(driver->createScreenShot(A8R8G8B8, RENDER_TARGET_FRAME_BUFFER))->getPixel(16, 16);
        // Exactly one of the two must be strong. A black or mixed pixel would say nothing about
        // the matrix and would make the next check meaningless.
        ASSERT_NE(middle.getRed() > 200, middle.getBlue() > 200) << "a texel of either half";
        EXPECT_EQ(driver->queryFeature(FEATURE_TEXTURE_MATRIX), middle.getBlue() > 200);

        // A shadow volume shades only what a stencil buffer counts.
        material.TextureLayer[0].Texture = nullptr;
        // White on a white frame: any darkening comes from the shadow.
        driver->beginScene(true, true, SColor(0xFFFFFFFF), SExposedWindowData(), nullptr);
        kel::test::drawWallInAShadowVolume(*driver, material);
        driver->drawStencilShadow(false, SColor(0x80000000), SColor(0), SColor(0), SColor(0));
        auto shot = adopt(driver->createScreenShot(A8R8G8B8, RENDER_TARGET_FRAME_BUFFER));
        // Without this check, a driver that shaded the whole screen would pass as one that counts
        // in a stencil buffer.
        EXPECT_EQ(shot->getPixel(2, 2).color, 0xFFFFFFFFu) << "the wall outside the volume";
        // Any change from white at the middle counts as shading, since the two drivers need not
        // round alike.
        EXPECT_EQ(driver->queryFeature(FEATURE_STENCIL_BUFFER), shot->getPixel(16, 16).color != 0xFFFFFFFFu);
    }
}

TEST(SoftwareDriver, AScreenshotIsOpaqueWhileTheBackBufferKeepsItsAlpha)
{
    // A clear colour, a rectangle and a line below full alpha leave alpha in the back buffer that blending
    // reads and a screen ignores.
    for (const EDriverType type : {DRIVER_SOFTWARE, DRIVER_CORVID})
    {
        SCOPED_TRACE(testing::Message() << "driver " << type);
        SPresenter presenter;
        SDeviceCreationParameters parameters;
        parameters.WindowSize = {64, 48};
        auto driver = adopt(type == DRIVER_SOFTWARE ? createSoftwareDriver({64, 48}, false, nullptr, &presenter)
                                                    : createCorvidDriver(parameters, nullptr, &presenter));
        // The clear colour has alpha 0, so what is left of the background is see-through in the
        // back buffer.
        driver->beginScene(true, true, SColor(0x00406080), SExposedWindowData(), nullptr);
        driver->draw2DRectangle(SColor(0xFFFFFFFF), core::rect<s32>(0, 0, 32, 48), nullptr);
        // The half transparent rectangle lies half on the opaque white and half on the clear
        // colour, so it blends with both kinds of alpha.
        driver->draw2DRectangle(SColor(0x80FF0000), core::rect<s32>(16, 8, 48, 40), nullptr);
        driver->draw2DLine(core::vector2d<s32>(0, 44), core::vector2d<s32>(63, 44), SColor(0x0000FF00));
        // The screenshot has to come before endScene, so that both images show the same frame.
        auto shot = adopt(driver->createScreenShot(A8R8G8B8, RENDER_TARGET_FRAME_BUFFER));
        ASSERT_TRUE(driver->endScene());
        IImage* back = presenter.shown;
        ASSERT_TRUE(shot && back);
        // With equal formats no conversion stands between the two, so the colours can be compared
        // exactly.
        EXPECT_EQ(shot->getColorFormat(), back->getColorFormat());
        u32 seeThrough = 0, notOpaque = 0, otherColour = 0;
        for (u32 y = 0; y < 48; ++y)
            for (u32 x = 0; x < 64; ++x)
            {
                const u32 shown = shot->getPixel(x, y).color, kept = back->getPixel(x, y).color;
                seeThrough += kept >> 24 != 0xFF;
                notOpaque += shown >> 24 != 0xFF;
                // Making the screenshot opaque must not touch the colour, so this comparison
                // leaves the alpha out.
                otherColour += (shown & 0xFFFFFF) != (kept & 0xFFFFFF);
            }
        EXPECT_EQ(notOpaque, 0u);
        EXPECT_EQ(otherColour, 0u);
        EXPECT_GT(seeThrough, 32u * 48u / 2) << "the back buffer keeps its alpha";
    }
}

TEST(SoftwareDriver, TheMaterialChoosesTheRenderer)
{
    // A near white-lit triangle, then a far black-lit one over it, on a grey texel (16 in each channel).
    struct Case
    {
        const char* name;
        void (*set)(SMaterial&);
        u16 expected;
    };
    // The values are A1R5G5B5. 0xBDEF is opaque with 15 in each channel, 0x4210 is 16 in each with
    // the alpha bit clear, and 0x8000 is opaque black, which is both the black-lit triangle and
    // the cleared background.
    const Case cases[] = {
        {"solid", [](SMaterial&) {}, 0xBDEF}, // 16 x 31 >> 5; the far one is hidden
        {"no depth", [](SMaterial& m) { m.ZBuffer = 0, m.ZWriteEnable = false; }, 0x8000}, // drawn over
        {"alpha channel", [](SMaterial& m) { m.MaterialType = MATERIAL_TRANSPARENT_ALPHA_CHANNEL; }, 0xFFFF},
        {"alpha reference", [](SMaterial& m) { m.MaterialType = MATERIAL_TRANSPARENT_ALPHA_CHANNEL_REF; }, 0xBDEF},
        {"flat", [](SMaterial& m) { m.GouraudShading = false; }, 0x4210}, // the texel as stored
        {"wireframe", [](SMaterial& m) { m.Wireframe = true, m.MaterialType = MATERIAL_TRANSPARENT_ADD; }, 0x8000},
    };
    for (const Case& c : cases)
    {
        Driver d;
        auto image = makeRef<CImage>(A1R5G5B5, core::dimension2d<u32>(2, 2));
        // 0x80 becomes 16 in five bits, and alpha 0 leaves the texel's alpha bit clear.
        image->fill(SColor(0x00808080));
        ITexture* texture = d.driver->addTextureFromImage("grey", image.get(), nullptr);
        // Dividing by w = z puts both triangles on the same pixels: the far corner -1, 1 at z = 2
        // becomes -0.5, 0.5, just where the near one is at z = 1. The result at the centre then
        // depends on the renderer alone.
        core::matrix4 projection; // w = z
        projection[11] = 1;
        projection[15] = 0;
        d.driver->setTransform(TRANSFORM_PROJECTION, projection);
        SMaterial material;
        material.TextureLayer[0].Texture = texture;
        c.set(material);
        d.driver->setMaterial(material);
        d.begin();
        // The near triangle comes first, so the far one can cover it only if the depths are not
        // compared.
        const std::vector<SVertex> vertices = {at(-0.5f, 0.5f, 1),      at(0.5f, 0.5f, 1),
                                               at(0, -0.5f, 1),         at(-1, 1, 2, 0xFF000000),
                                               at(1, 1, 2, 0xFF000000), at(0, -1, 2, 0xFF000000)};
        const u16 indices[] = {0, 1, 2, 3, 4, 5};
        d.driver->drawVertexPrimitiveList(vertices.data(), 6, indices, 2, VERTEX_STANDARD, PRIMITIVE_TRIANGLES,
                                          INDEX_16_BIT);
        // The back buffer is read instead of a screenshot, because the expected values include the
        // alpha bit.
        IImage* frame = d.backBuffer();
        ASSERT_EQ(frame->getColorFormat(), A1R5G5B5);
        // Row 24, column 32 is the middle of the frame, inside both triangles and away from their
        // edges, so wireframe leaves it black.
        EXPECT_EQ(static_cast<const u16*>(frame->lock())[24 * 64 + 32], c.expected) << c.name;
    }
}

TEST(SoftwareDriver, WildGeometryStaysInsideTheViewPort)
{
    // Odd sizes, NaN, infinite, huge and tiny coordinates, through every renderer the materials reach.
    std::mt19937 random(3);
    const f32 extremes[] = {std::numeric_limits<f32>::quiet_NaN(),
                            std::numeric_limits<f32>::infinity(),
                            -std::numeric_limits<f32>::infinity(),
                            3e38f,
                            -3e38f,
                            1e-30f,
                            0.0f,
                            1e9f,
                            -1e9f};
    std::uniform_real_distribution<f32> unit(-1.5f, 1.5f);
    // Numbers from 0 to 26, of which the first 9 pick an extreme. About one value in three is
    // extreme and the rest are ordinary.
    std::uniform_int_distribution<u32> pick(0, 3 * std::size(extremes) - 1);
    const auto value = [&]
    {
        const u32 k = pick(random);
        return k < std::size(extremes) ? extremes[k] : unit(random);
    };
    // The sides are odd, and two of the sizes are so narrow that the view port has one column or
    // no area at all.
    for (auto [width, height] : {std::pair(37u, 23u), std::pair(1u, 1u), std::pair(3u, 101u)})
    {
        SPresenter presenter;
        auto driver = adopt(createSoftwareDriver({width, height}, false, nullptr, &presenter));
        auto image = makeRef<CImage>(A1R5G5B5, core::dimension2d<u32>(3, 5));
        image->fill(SColor(0xFFFFFFFF));
        ITexture* texture = driver->addTextureFromImage("white", image.get(), nullptr);
        // One pixel is left free on each side. This border is what shows a write outside the view
        // port.
        const core::rect<s32> port(1, 1, s32(width) - 1, s32(height) - 1);
        driver->beginScene(true, true, SColor(0xFF000000), SExposedWindowData(), nullptr);
        for (u32 round = 0; round < 12; ++round)
        {
            core::matrix4 projection;
            // Each third round fills the projection with such values too. The other rounds keep
            // the identity, so that part of the geometry lands on the screen.
            for (u32 i = 0; i < 16; ++i)
                projection[i] = round % 3 == 0 ? value() : projection[i];
            driver->setTransform(TRANSFORM_PROJECTION, projection);
            SMaterial material;
            // The settings repeat at different intervals, so the rounds combine them differently.
            // Round 9, for example, is a textured wireframe with the depths switched off.
            material.TextureLayer[0].Texture = round % 2 ? texture : nullptr;
            material.Wireframe = round % 4 == 1;
            material.GouraudShading = round % 5 != 2;
            material.ZWriteEnable = round % 6 != 3;
            material.ZBuffer = round % 6 == 3 ? 0 : 1;
            material.MaterialType = round % 7 == 4 ? MATERIAL_TRANSPARENT_ADD : MATERIAL_SOLID;
            material.BackfaceCulling = round % 2 == 0;
            driver->setMaterial(material);
            // Set again in each round, before anything is drawn.
            driver->setViewPort(port);
            std::vector<SVertex> vertices;
            std::vector<u16> indices;
            for (u16 i = 0; i < 240; ++i)
            {
                vertices.push_back(SVertex(value(), value(), value(), 0, 0, 1, SColor(random()), value(), value()));
                indices.push_back(u16(random() % 241)); // now and then one past the last vertex
            }
            // Both types use up the 240 indices: 80 separate triangles take 3 each, and a fan of
            // 238 takes two more than its count.
            const EPrimitiveType type = round % 3 == 1 ? PRIMITIVE_TRIANGLE_FAN : PRIMITIVE_TRIANGLES;
            driver->drawVertexPrimitiveList(vertices.data(), 240, indices.data(),
                                            type == PRIMITIVE_TRIANGLES ? 80 : 238, VERTEX_STANDARD, type,
                                            INDEX_16_BIT);
            // The line gets the same wild positions, so its own path to the screen is tested too.
            driver->draw3DLine(vertices[0].position, vertices[1].position, SColor(0xFFFFFFFF));
        }
        auto frame = adopt(driver->createScreenShot(A1R5G5B5, RENDER_TARGET_FRAME_BUFFER));
        u32 drawn = 0;
        for (u32 y = 0; y < height; ++y)
            for (u32 x = 0; x < width; ++x)
                drawn += frame->getPixel(x, y).color != 0xFF000000u;
        // At least the widest frame must show something, or the check of the border would pass on
        // an empty picture. The narrow ones may stay black.
        EXPECT_TRUE(width < 8 || drawn != 0) << width << " x " << height;
        for (u32 y = 0; y < height; ++y)
            for (u32 x = 0; x < width; ++x)
                if (!(port.UpperLeftCorner.X <= s32(x) && s32(x) < port.LowerRightCorner.X &&
                      port.UpperLeftCorner.Y <= s32(y) && s32(y) < port.LowerRightCorner.Y))
                {
                    // The frame was cleared to black and is never cleared again, so a stray pixel
                    // from any of the 12 rounds would still be here unless a later one painted it
                    // black.
                    ASSERT_EQ(frame->getPixel(x, y).color, 0xFF000000u) << x << ", " << y;
                }
    }
}

} // namespace
} // namespace kel::video
