/*
 * Drives Corvid triangle renderers with awkward geometry. The first test tiles a target with a
 * jittered mesh and uses a blending renderer as a counter: a missed pixel keeps the fill, a pixel
 * hit once holds the texture's colour. The second feeds NaN, infinite and huge vertex values to
 * the renderers and compares no pixels, so a stray write shows only as a crash or in a memory
 * checker. Both draw from generators with fixed seeds, so an added or removed random call changes
 * the geometry after it.
 */
#include "CorvidTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace kel::video
{
namespace
{

TEST(CorvidRaster, ARandomTriangulationOverhangingTheTargetCoversEachPixelOnce)
{
    std::mt19937 random(7);
    for (const auto& size :
         {core::dimension2d<u32>(37, 23), core::dimension2d<u32>(64, 48), core::dimension2d<u32>(1, 9)})
    {
        const u32 columns = 9, rows = 7;
        // Counted in quarter pixels, so a point moves by at most 1.5 pixels. For the target 1
        // pixel wide the rounded columns are at least 3 pixels apart: neighbours can meet, but not
        // change places.
        std::uniform_int_distribution<int> jitter(-6, 6);
        std::vector<SCorvidVertex> points;
        for (u32 j = 0; j < rows; ++j)
            for (u32 i = 0; i < columns; ++i)
            {
                // Quarter-pixel positions on a grid that reaches past every side of the target.
                const f32 x = -12.0f + (f32(size.Width) + 24.0f) * f32(i) / f32(columns - 1);
                const f32 y = -12.0f + (f32(size.Height) + 24.0f) * f32(j) / f32(rows - 1);
                // Border points stay put, which keeps the outline of the mesh 12 pixels outside
                // the target; jitter there could not be told from a gap.
                const bool inner = i > 0 && j > 0 && i + 1 < columns && j + 1 < rows;
                points.push_back(
                    test::vertex(std::round(x * 4.0f) / 4.0f + (inner ? f32(jitter(random)) / 4.0f : 0.0f),
                                 std::round(y * 4.0f) / 4.0f + (inner ? f32(jitter(random)) / 4.0f : 0.0f)));
            }
        test::SCorvidScene scene(size.Width, size.Height, 0xFF000000);
        // Index 9 adds the texture to the target: 0xFF000000 becomes 0xFF010101 after one hit, and
        // a second blended hit would make it 0xFF020202.
        auto renderer = scene.renderer(9);
        auto texture = test::uniformTexture(0xFF010101);
        renderer->setTexture(0, texture.get(), 0);
        for (u32 j = 0; j + 1 < rows; ++j)
            for (u32 i = 0; i + 1 < columns; ++i)
            {
                const SCorvidVertex& p00 = points[j * columns + i];
                const SCorvidVertex& p10 = points[j * columns + i + 1];
                const SCorvidVertex& p01 = points[(j + 1) * columns + i];
                const SCorvidVertex& p11 = points[(j + 1) * columns + i + 1];
                // Either diagonal may split the cell. In both branches the two triangles wind the
                // same way before jitter and run along the shared edge in opposite directions, so
                // a pixel centre on that edge has to go to exactly one of them.
                if (random() & 1)
                {
                    renderer->drawTriangle(p00, p10, p11);
                    renderer->drawTriangle(p11, p01, p00);
                }
                else
                {
                    renderer->drawTriangle(p10, p01, p00);
                    renderer->drawTriangle(p01, p10, p11);
                }
            }
        for (u32 y = 0; y < size.Height; ++y)
            for (u32 x = 0; x < size.Width; ++x)
                ASSERT_EQ(scene.pixel(x, y), 0xFF010101u)
                    << size.Width << "x" << size.Height << " at " << x << ", " << y;
    }
}

f32 wildValue(std::mt19937& random, f32 low, f32 high)
{
    // Values that are hard to turn into integers: 2147483520 is the largest float below 2^31,
    // -2147483648 just fits an s32, 3e9 does not, and 16777217 is rounded to 2^24 because a float
    // cannot hold it.
    static const f32 Special[] = {std::numeric_limits<f32>::quiet_NaN(),
                                  std::numeric_limits<f32>::infinity(),
                                  -std::numeric_limits<f32>::infinity(),
                                  1e30f,
                                  -1e30f,
                                  3e9f,
                                  -3e9f,
                                  1e-30f,
                                  -1e-30f,
                                  0.0f,
                                  2147483520.0f,
                                  -2147483648.0f,
                                  16777217.0f};
    const u32 pick = random() % 4;
    if (pick == 0)
        return Special[random() % std::size(Special)];
    return std::uniform_real_distribution<f32>(low, high)(random);
}

TEST(CorvidRaster, WildTrianglesNeverWriteOutsideTheTarget)
{
    std::mt19937 random(11);
    auto powerOfTwo = makeRef<CCorvidTexture>(kel::test::makeImage(A8R8G8B8, 16, 8, 0xFF806040).get(), "pot",
                                              CCorvidTexture::FLAG_MIP_MAPS);
    auto odd = makeRef<CCorvidTexture>(kel::test::makeImage(A8R8G8B8, 5, 3, 0x80FFFFFF).get(), "odd",
                                       CCorvidTexture::FLAG_MIP_MAPS);
    for (const auto& size : {core::dimension2d<u32>(1, 1), core::dimension2d<u32>(3, 7), core::dimension2d<u32>(17, 5)})
    {
        test::SCorvidScene scene(size.Width, size.Height);
        for (u32 index = 0; index < 27; ++index)
        {
            auto renderer = scene.renderer(index, index % 3 != 0);
            // The scene hands on a null renderer when the table gives none for this index.
            if (!renderer)
                continue;
            renderer->setParam(1, f32(1 + index % 2));
            // The bits of an integer from 0 to 255 are passed as a float, whose numeric value is
            // therefore zero or a tiny subnormal.
            renderer->setParam(0, std::bit_cast<f32>(u32(random() & 0xFF)));
            // The same remainder decides about the depth buffer, so 0 goes with no depth buffer,
            // and 1 and 2 go with one.
            renderer->setZCompare(index % 3);
            for (u32 n = 0; n < 300; ++n)
            {
                // Remainders by 2 and by 3 give all four pairings of the two textures within six
                // rounds; the last argument runs from -2 to 9.
                renderer->setTexture(0, n % 2 ? powerOfTwo.get() : odd.get(), s32(random() % 12) - 2);
                renderer->setTexture(1, n % 3 ? odd.get() : powerOfTwo.get(), 0);
                SCorvidVertex v[3];
                const f32 w = f32(size.Width) * 3.0f, h = f32(size.Height) * 3.0f;
                for (SCorvidVertex& corner : v)
                {
                    corner.x = wildValue(random, -w, w);
                    corner.y = wildValue(random, -h, h);
                    // Zero and negative 1/w are wanted here, besides the special values.
                    corner.iw = wildValue(random, -0.5f, 2.0f);
                    for (auto& pair : corner.tex)
                        for (f32& t : pair)
                            t = wildValue(random, -100.0f, 100.0f);
                    for (f32& c : corner.color)
                        c = wildValue(random, -0.5f, 1.5f);
                    for (f32& l : corner.light)
                        l = wildValue(random, -0.5f, 1.5f);
                }
                renderer->drawTriangle(v[0], v[1], v[2]);
                renderer->drawLine(v[0], v[1]);
            }
        }
    }
    SUCCEED();
}

} // namespace
} // namespace kel::video
