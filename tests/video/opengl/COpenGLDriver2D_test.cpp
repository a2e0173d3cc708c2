/*
 * Draws flat shapes, images, lines and vertex lists through the driver and checks the result by
 * reading the window back. SetUp opens a scene cleared to opaque black, a test draws into it, and
 * then coversExactly() compares the shape of what was lit while pixel() checks colours at chosen
 * places. A further beginScene within a test wipes the frame, so that the next shape is judged
 * alone. Rectangles are half open throughout: the lower right corner is the first column and row
 * left out.
 */
#include "OpenGLFixture.h"

#include "video/image/CImage.h"

using namespace kel;
using namespace kel::video;

namespace
{

const SColor Black(0xFF000000);

class OpenGL2DTest : public test::OpenGLDriverTest
{
protected:
    void SetUp() override
    {
        OpenGLDriverTest::SetUp();
        // A skip or fatal failure in the base class does not end this function by itself, so it
        // has to return before using the driver.
        if (IsSkipped() || HasFatalFailure())
            return;
        driver_->beginScene(true, true, Black, SExposedWindowData(), nullptr);
    }

    /// A 16 x 16 texture whose every texel is different: red = 16 x column, green = 16 x row.
    ITexture* gridTexture()
    {
        const auto image = makeRef<CImage>(A8R8G8B8, core::dimension2d<u32>(16, 16));
        for (u32 y = 0; y < 16; ++y)
            for (u32 x = 0; x < 16; ++x)
                image->setPixel(x, y, texel(x, y));
        return driver_->addTextureFromImage("grid", image.get(), nullptr);
    }

    // Red and green give the column and row, 15 x 16 = 240 still fitting a byte. The constant blue
    // keeps texel (0, 0) from being black, which coverage() would count as unlit.
    static SColor texel(u32 x, u32 y) { return SColor(0xFF, x * 16, y * 16, 0x80); }

    /// The set pixels of the frame, each black or not.
    static std::vector<bool> coverage()
    {
        std::vector<bool> lit;
        for (const u32 word : frame())
            lit.push_back(word != 0xFF000000u);
        return lit;
    }

    /// True when exactly the pixels of `area` are lit.
    static ::testing::AssertionResult coversExactly(const core::rect<s32>& area)
    {
        const std::vector<bool> lit = coverage();
        for (s32 y = 0; y < s32(Height); ++y)
            for (s32 x = 0; x < s32(Width); ++x)
            {
                const bool inside = x >= area.UpperLeftCorner.X && x < area.LowerRightCorner.X &&
                                    y >= area.UpperLeftCorner.Y && y < area.LowerRightCorner.Y;
                // Fails both ways, on a hole inside the area and on a stray pixel outside it, and
                // stops at the first one in row order.
                if (lit[size_t(y) * Width + size_t(x)] != inside)
                    return ::testing::AssertionFailure() << "pixel " << x << "," << y << (inside ? " unlit" : " lit");
            }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(OpenGL2DTest, RectanglesCoverExactlyTheirPixels)
{
    driver_->draw2DRectangle(SColor(0xFFFF0000), core::rect<s32>(10, 5, 20, 15), nullptr);
    EXPECT_TRUE(coversExactly(core::rect<s32>(10, 5, 20, 15)));
    EXPECT_EQ(pixel(10, 5), SColor(0xFFFF0000));

    driver_->beginScene(true, true, Black, SExposedWindowData(), nullptr);
    const core::rect<s32> clip(15, 0, 40, 10);
    driver_->draw2DRectangle(SColor(0xFF00FF00), core::rect<s32>(10, 5, 20, 15), &clip);
    // The overlap of shape and clip: x from max(10, 15) to min(20, 40), y from max(5, 0) to
    // min(15, 10).
    EXPECT_TRUE(coversExactly(core::rect<s32>(15, 5, 20, 10)));

    driver_->beginScene(true, true, Black, SExposedWindowData(), nullptr);
    driver_->draw2DRectangle(core::rect<s32>(0, 0, 8, 8), SColor(0xFFFF0000), SColor(0xFF00FF00), SColor(0xFF0000FF),
                             SColor(0xFFFFFFFF), nullptr);
    EXPECT_TRUE(coversExactly(core::rect<s32>(0, 0, 8, 8)));
    // Colours go upper left, upper right, lower left, lower right. A corner pixel's centre lies
    // 1/16 of the side in from both edges, so its corner still weighs at least 7/8, about 223 of
    // 255.
    EXPECT_GT(pixel(0, 0).getRed(), 200u);
    EXPECT_GT(pixel(7, 0).getGreen(), 200u);
    EXPECT_GT(pixel(0, 7).getBlue(), 200u);
}

TEST_F(OpenGL2DTest, TranslucentRectanglesBlend)
{
    driver_->draw2DRectangle(SColor(0xFF0000FF), core::rect<s32>(0, 0, 8, 8), nullptr);
    driver_->draw2DRectangle(SColor(0x80FF0000), core::rect<s32>(0, 0, 8, 8), nullptr);
    const SColor seen = pixel(4, 4);
    // Alpha 0x80 is 128 of 255: red gives 255 x 128/255 = 128 and the blue beneath keeps 255 x
    // 127/255 = 127. The margin of 2 allows for rounding.
    EXPECT_NEAR(seen.getRed(), 128.0, 2.0);
    EXPECT_NEAR(seen.getBlue(), 127.0, 2.0);
}

TEST_F(OpenGL2DTest, ImagesLandTexelForPixel)
{
    ITexture* grid = gridTexture();
    driver_->draw2DImage(grid, {20, 10}, core::rect<s32>(2, 3, 12, 9), nullptr, SColor(0xFFFFFFFF), false);
    EXPECT_TRUE(coversExactly(core::rect<s32>(20, 10, 30, 16)));
    // Neighbouring texels differ by 16 in red or green, so a shift by one texel, or filtering
    // between two, breaks the exact match.
    for (u32 y = 0; y < 6; ++y)
        for (u32 x = 0; x < 10; ++x)
            ASSERT_EQ(pixel(20 + x, 10 + y), texel(2 + x, 3 + y)) << x << "," << y;
}

TEST_F(OpenGL2DTest, ClippingCutsTheImageAndShiftsItsTexels)
{
    ITexture* grid = gridTexture();
    // Partly left of the clip rectangle and past the window's right edge.
    const core::rect<s32> clip(25, 0, 100, 100);
    driver_->draw2DImage(grid, {20, 4}, core::rect<s32>(0, 0, 16, 16), &clip, SColor(0xFFFFFFFF), false);
    // The image spans x 20 to 36; the clip cuts 5 columns, so the first visible pixel must show
    // texel column 5, not column 0.
    EXPECT_TRUE(coversExactly(core::rect<s32>(25, 4, 36, 20)));
    EXPECT_EQ(pixel(25, 4), texel(5, 0));

    driver_->beginScene(true, true, Black, SExposedWindowData(), nullptr);
    driver_->draw2DImage(grid, {56, 40}, core::rect<s32>(0, 0, 16, 16), nullptr, SColor(0xFFFFFFFF), false);
    // With no clip the 64 x 48 window does the cutting: 8 columns and 8 rows of the 16 remain,
    // with texel (7, 7) in the last pixel.
    EXPECT_TRUE(coversExactly(core::rect<s32>(56, 40, 64, 48)));
    EXPECT_EQ(pixel(63, 47), texel(7, 7));
}

TEST_F(OpenGL2DTest, BatchesDrawEveryValidQuad)
{
    ITexture* grid = gridTexture();
    core::array<core::vector2d<s32>> positions = {{0, 0}, {10, 0}, {20, 0}};
    // The second rectangle has its corners swapped, which makes it invalid.
    core::array<core::rect<s32>> sources = {core::rect<s32>(0, 0, 4, 4), core::rect<s32>(4, 4, 0, 0),
                                            core::rect<s32>(8, 8, 12, 12)};
    driver_->draw2DImageBatch(grid, positions, sources, nullptr, SColor(0xFFFFFFFF), false);
    EXPECT_EQ(pixel(0, 0), texel(0, 0));
    EXPECT_EQ(pixel(10, 0), Black) << "an invalid source is skipped";
    EXPECT_EQ(pixel(23, 3), texel(11, 11));

    driver_->beginScene(true, true, Black, SExposedWindowData(), nullptr);
    // This overload sets the quads side by side from (1, 1): source 0 fills x 1 to 4, source 2
    // fills 5 to 8, and the invalid source 1 ends the batch. Were it passed over without taking up
    // room, the last 0 would start at x 9 and light the pixel checked below.
    core::array<s32> indices = {0, 2, 1, 0};
    driver_->draw2DImageBatch(grid, core::vector2d<s32>(1, 1), sources, indices, nullptr, SColor(0xFFFFFFFF), false);
    EXPECT_EQ(pixel(1, 1), texel(0, 0));
    EXPECT_EQ(pixel(5, 1), texel(8, 8));
    EXPECT_EQ(pixel(9, 1), Black) << "the batch stops at the first invalid rectangle";
}

TEST_F(OpenGL2DTest, FourColourImagesTakeTheirCornerColours)
{
    const auto image = makeRef<CImage>(A8R8G8B8, core::dimension2d<u32>(4, 4));
    image->fill(SColor(0xFFFFFFFF));
    ITexture* white = driver_->addTextureFromImage("white", image.get(), nullptr);
    // Upper left, lower left, lower right, upper right.
    const SColor colors[4] = {SColor(0xFFFF0000), SColor(0xFF00FF00), SColor(0xFF0000FF), SColor(0xFFFFFF00)};
    driver_->draw2DImage(white, core::rect<s32>(0, 0, 16, 16), core::rect<s32>(0, 0, 4, 4), nullptr, colors, false);
    EXPECT_TRUE(coversExactly(core::rect<s32>(0, 0, 16, 16)));
    EXPECT_GT(pixel(0, 0).getRed(), 200u);
    // Tells red from the yellow of the upper right corner, whose red is just as strong.
    EXPECT_LT(pixel(0, 0).getGreen(), 60u);
    EXPECT_GT(pixel(0, 15).getGreen(), 200u);
    EXPECT_GT(pixel(15, 15).getBlue(), 200u);
    EXPECT_GT(pixel(15, 0).getRed(), 200u);
    EXPECT_GT(pixel(15, 0).getGreen(), 200u);

    driver_->beginScene(true, true, Black, SExposedWindowData(), nullptr);
    const core::rect<s32> clip(4, 4, 8, 8);
    driver_->draw2DImage(white, core::rect<s32>(0, 0, 16, 16), core::rect<s32>(0, 0, 4, 4), &clip, nullptr, false);
    EXPECT_TRUE(coversExactly(clip));
    EXPECT_EQ(pixel(5, 5), SColor(0xFFFFFFFF));
}

TEST_F(OpenGL2DTest, LinesReachBothEndPixels)
{
    driver_->draw2DLine({10, 10}, {20, 10}, SColor(0xFFFFFFFF));
    EXPECT_TRUE(coversExactly(core::rect<s32>(10, 10, 21, 11)));

    driver_->beginScene(true, true, Black, SExposedWindowData(), nullptr);
    // The half pixel goes to the larger coordinate, which here is the start: the end pixel stays out.
    driver_->draw2DLine({20, 12}, {10, 12}, SColor(0xFFFFFFFF));
    EXPECT_TRUE(coversExactly(core::rect<s32>(11, 12, 21, 13)));

    driver_->beginScene(true, true, Black, SExposedWindowData(), nullptr);
    driver_->draw2DLine({5, 3}, {5, 9}, SColor(0xFFFFFFFF));
    EXPECT_TRUE(coversExactly(core::rect<s32>(5, 3, 6, 10)));

    driver_->beginScene(true, true, Black, SExposedWindowData(), nullptr);
    driver_->draw2DLine({7, 7}, {7, 7}, SColor(0xFFFFFFFF));
    EXPECT_TRUE(coversExactly(core::rect<s32>(7, 7, 8, 8)));
}

TEST_F(OpenGL2DTest, PixelsOutsideTheTargetAreNotDrawn)
{
    driver_->drawPixel(3, 4, SColor(0xFF00FF00));
    EXPECT_TRUE(coversExactly(core::rect<s32>(3, 4, 4, 5)));
    EXPECT_EQ(pixel(3, 4), SColor(0xFF00FF00));
    // No new scene is begun here: the first pixel must stay the lone one lit after both calls.
    driver_->drawPixel(Width + 1, 0, SColor(0xFF00FF00));
    driver_->drawPixel(0, Height + 1, SColor(0xFF00FF00));
    EXPECT_TRUE(coversExactly(core::rect<s32>(3, 4, 4, 5)));
}

TEST_F(OpenGL2DTest, VertexListsDrawInPixels)
{
    const SColor red(0xFFFF0000);
    const SVertex vertices[4] = {
        {{4, 4, 0}, {0, 0, 1}, red, {0, 0}},
        {{12, 4, 0}, {0, 0, 1}, red, {1, 0}},
        {{12, 10, 0}, {0, 0, 1}, red, {1, 1}},
        {{4, 10, 0}, {0, 0, 1}, red, {0, 1}},
    };
    const u16 indices[6] = {0, 1, 2, 0, 2, 3};
    // Lighting is on in a default material, yet the vertex red must arrive unchanged.
    SMaterial plain;
    driver_->setMaterial(plain);
    driver_->draw2DVertexPrimitiveList(vertices, 4, indices, 2, VERTEX_STANDARD, PRIMITIVE_TRIANGLES, INDEX_16_BIT);
    EXPECT_TRUE(coversExactly(core::rect<s32>(4, 4, 12, 10)));
    EXPECT_EQ(pixel(5, 5), red);
}

TEST_F(OpenGL2DTest, TheProjectionIsReloadedAfterA3DDraw)
{
    driver_->draw2DRectangle(SColor(0xFFFF0000), core::rect<s32>(0, 0, 4, 4), nullptr);
    // A 3D draw under other matrices, without a new transformation set in between.
    SMaterial plain;
    plain.Lighting = false;
    driver_->setMaterial(plain);
    // Puts 3D matrices in place of the pixel projection. If the driver still took its 2D
    // projection for current after this, the coordinates 10 to 14 would be read under the wrong
    // matrices and miss their pixels.
    driver_->draw3DLine({0, 0, 0}, {0.1f, 0.1f, 0}, SColor(0xFF000000));
    driver_->beginScene(true, true, Black, SExposedWindowData(), nullptr);
    driver_->draw2DRectangle(SColor(0xFFFF0000), core::rect<s32>(10, 10, 14, 14), nullptr);
    EXPECT_TRUE(coversExactly(core::rect<s32>(10, 10, 14, 14)));
}

TEST_F(OpenGL2DTest, The2DMaterialIsUsedWhenEnabled)
{
    ITexture* grid = gridTexture();
    driver_->getMaterial2D().TextureLayer[0].BilinearFilter = false;
    driver_->enableMaterial2D(true);
    driver_->draw2DImage(grid, {0, 0}, core::rect<s32>(0, 0, 16, 16), nullptr, SColor(0xFFFFFFFF), false);
    // Switched off again once the image is drawn, so that the 2D material does not reach later
    // draws.
    driver_->enableMaterial2D(false);
    EXPECT_EQ(pixel(3, 5), texel(3, 5));
    EXPECT_FALSE(driver_->getMaterial2D().Lighting);
}

} // namespace
