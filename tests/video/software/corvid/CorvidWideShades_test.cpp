/*
 * Checks that the vector code for shading and for drawing spans gives exactly the results of the
 * scalar code. One test runs single shades on random attributes; the other draws the same random
 * spans into separate scenes, one per routine, and compares whole buffers. Renderers serve only to
 * turn textures into the stages a shade context is built from. Without KEL_CORVID_WIDE there is
 * nothing to compare and no test is compiled.
 */
#include "CorvidTesting.h"

#include "video/software/corvid/CorvidShades.h"

#include <gtest/gtest.h>

#include <random>
#include <type_traits>

namespace kel::video
{
namespace
{

#if KEL_CORVID_WIDE
/// Random attributes, extremes included: colours outside 0..1, coordinates far outside the texture, small and
/// large 1/w.
void randomAttributes(std::mt19937& random, corvid::SAttributes& v)
{
    std::uniform_real_distribution<f32> any(-0.2f, 1.2f);
    // 1/w comes first because the other attributes are stored multiplied by it: with 1/w at 0.5, a
    // colour of 1.0 is stored as 0.5. ATTRIBUTE_X is not set here; a caller that needs it sets it
    // afterwards.
    v[corvid::ATTRIBUTE_IW] = std::uniform_real_distribution<f32>(0.001f, 4.0f)(random);
    // One channel in four is exactly 1.0 before scaling, to hit the upper end of the range and not
    // just its surroundings.
    for (u32 i = corvid::ATTRIBUTE_ALPHA; i <= corvid::ATTRIBUTE_BLUE; ++i)
        v[i] = (random() % 4 == 0 ? 1.0f : any(random)) * v[corvid::ATTRIBUTE_IW];
    for (u32 i = corvid::ATTRIBUTE_U0; i <= corvid::ATTRIBUTE_V1; ++i)
        v[i] = std::uniform_real_distribution<f32>(-3000.0f, 3000.0f)(random) * v[corvid::ATTRIBUTE_IW];
}

TEST(CorvidWideShades, GiveTheScalarPixels)
{
    std::mt19937 random(23);
    auto noise = [&](u32 width, u32 height)
    {
        auto image = kel::test::makeImage(A8R8G8B8, width, height);
        // About a third of the texels become opaque white, so full channels turn up often among
        // the noise.
        for (u32 y = 0; y < height; ++y)
            for (u32 x = 0; x < width; ++x)
                image->setPixel(x, y, SColor(u32(random()) | (random() % 3 == 0 ? 0xFFFFFFFFu : 0u)));
        return makeRef<CCorvidTexture>(image.get(), "noise", 0);
    };
    auto powerOfTwo = noise(16, 8);
    auto odd = noise(5, 3);
    auto white = test::uniformTexture(0xFFFFFFFF);
    test::SCorvidScene scene;
    auto renderer = scene.renderer(12);
    for (u32 n = 0; n < 30000; ++n)
    {
        CCorvidTexture* textures[3] = {powerOfTwo.get(), odd.get(), white.get()};
        // The two remainders walk through all nine pairs of textures every nine rounds.
        renderer->setTexture(0, textures[n % 3], 0);
        renderer->setTexture(1, textures[(n / 3) % 3], 0);
        // Taken after both textures are set, so the context belongs to this round's pair.
        const SCorvidTextureStage stages[2] = {renderer->getStage(0), renderer->getStage(1)};
        const corvid::SShadeContext context(stages, 0);
        corvid::SAttributes v{};
        randomAttributes(random, v);
        auto same = [&](auto shade, const char* name)
        {
            // Both versions start from the same random pixel, so a shade that reads the target, or
            // leaves it alone, is compared fairly too.
            u32 wide = u32(random()), scalar = wide;
            shade.applyWide(v, wide, context);
            shade.applyScalar(v, scalar, context);
            // ASSERT_EQ leaves only this lambda; the other shades and rounds still run after a
            // failure.
            ASSERT_EQ(wide, scalar) << name << " at " << n;
        };
        same(corvid::ShadeTexture(), "texture");
        same(corvid::ShadeModulate<1>(), "modulate");
        same(corvid::ShadeModulate<2>(), "modulate 2");
        same(corvid::ShadeModulate<4>(), "modulate 4");
    }
}

// The pointers are borrowed from the scene's buffers, so the scene has to outlive the returned
// target.
corvid::STarget targetOf(const test::SCorvidScene& scene)
{
    return {static_cast<u32*>(scene.target->lock()), scene.depth->lock(), scene.stencil->lock(), s32(scene.width()),
            s32(scene.height())};
}

/// Random spans drawn a pixel at a time, four at a time and by the routine chosen for this machine (eight at a
/// time, or four at a time in the code of machines with 256-bit vectors, where it has them) give the same
/// pixels and depths.
template <u32 Carried, class Depth, class Shade>
void expectQuadsMatch(std::mt19937& random, const char* name)
{
    SCOPED_TRACE(name);
    auto powerOfTwo = test::uniformTexture(0xFF804020, 16, 8);
    auto noiseImage = [&](u32 width, u32 height)
    {
        auto image = kel::test::makeImage(A8R8G8B8, width, height);
        for (u32 y = 0; y < height; ++y)
            for (u32 x = 0; x < width; ++x)
                image->setPixel(x, y, SColor(u32(random())));
        return image;
    };
    auto noise = makeRef<CCorvidTexture>(noiseImage(32, 16).get(), "noise", CCorvidTexture::FLAG_MIP_MAPS);
    // Kept at its size, so it is addressed by true modulo.
    auto odd = makeRef<CCorvidTexture>(noiseImage(6, 5).get(), "odd", 0);
    // The width of 37 is no multiple of 4 or 8 (37 = 4 * 8 + 5), so a span over the full width
    // leaves pixels over after the last whole group.
    test::SCorvidScene one(37, 5), four(37, 5), picked(37, 5);
    const auto chosen = corvid::spanRoutine<Carried, Depth, Shade>(targetOf(picked));
    // Only a routine other than the ones drawn above is worth comparing.
    const bool otherRoutine = chosen != &corvid::drawSpanWith<Carried, Depth, Shade>;
    auto renderer = one.renderer(6);
    for (u32 n = 0; n < 400; ++n)
    {
        // Every fourth round uses the uniform texture, and every fifth puts the odd-sized one in
        // the second stage. The level arguments cycle separately, which mixes the combinations.
        renderer->setTexture(0, n % 4 ? noise.get() : powerOfTwo.get(), s32(n % 3));
        renderer->setTexture(1, n % 5 == 4 ? odd.get() : noise.get(), s32(n % 2));
        const SCorvidTextureStage stages[2] = {renderer->getStage(0), renderer->getStage(1)};
        const corvid::SShadeContext context(stages, 0);
        SCorvidSpan span;
        span.y = s32(random() % 5);
        for (auto& side : span.side)
            randomAttributes(random, side);
        // Spans may begin up to 5 pixels left of the target and end well past its right edge, at
        // most at 70, so clipping on both sides is covered, as are spans of almost no width.
        span.side[0][corvid::ATTRIBUTE_X] = std::uniform_real_distribution<f32>(-5.0f, 30.0f)(random);
        span.side[1][corvid::ATTRIBUTE_X] =
            span.side[0][corvid::ATTRIBUTE_X] + std::uniform_real_distribution<f32>(0.0f, 40.0f)(random);
        // Depths to pass and to fail; for the rules that treat equal depth apart, the span's own depths with
        // some of them moved away.
        for (u32 i = 0; i < 37 * 5; ++i)
            one.depth->lock()[i] = four.depth->lock()[i] = picked.depth->lock()[i] =
                random() % 3 ? 0.0f : 5.0f * f32(random() % 3);
        // Random depths would hardly ever equal the span's own. A first scalar drawing therefore
        // stores those depths in all three scenes, and the drawing under test then meets them
        // again. DepthTest and NoDepth skip this and use the buffers as filled above.
        if constexpr (!std::is_same_v<Depth, corvid::DepthTest> && !std::is_same_v<Depth, corvid::NoDepth>)
        {
            for (const test::SCorvidScene* scene : {&one, &four, &picked})
                corvid::drawSpanWith<Carried, corvid::DepthTestAndWrite, Shade, false>(targetOf(*scene), span, context);
            // A pixel drawn again at equal depth must show, so the first drawing is painted over.
            for (u32 i = 0; i < 37 * 5; ++i)
            {
                // Moves about a quarter of the depths away from equality, for example 2.0 to 1.0;
                // a stored 0 stays 0.
                if (random() % 4 == 0)
                    one.depth->lock()[i] *= 0.5f;
                // The random change is made once and copied, because the three scenes must be
                // identical before the drawing under test.
                four.depth->lock()[i] = picked.depth->lock()[i] = one.depth->lock()[i];
                for (const test::SCorvidScene* scene : {&one, &four, &picked})
                    scene->target->setPixel(i % 37, i / 37, SColor(0xFF123456));
            }
        }
        // The last template argument picks the code: false draws a pixel at a time, true four at a
        // time.
        corvid::drawSpanWith<Carried, Depth, Shade, false>(targetOf(one), span, context);
        corvid::drawSpanWith<Carried, Depth, Shade, true>(targetOf(four), span, context);
        if (otherRoutine)
            chosen(targetOf(picked), span, context);
        // The whole buffer is compared, not just the span, so a pixel written beside it or in
        // another row is found as well. Depths must be equal without any tolerance.
        for (u32 i = 0; i < 37 * 5; ++i)
        {
            ASSERT_EQ(one.target->getPixel(i % 37, i / 37), four.target->getPixel(i % 37, i / 37)) << n << " " << i;
            ASSERT_EQ(one.depth->lock()[i], four.depth->lock()[i]) << n << " " << i;
            if (otherRoutine)
            {
                ASSERT_EQ(one.target->getPixel(i % 37, i / 37), picked.target->getPixel(i % 37, i / 37))
                    << "as chosen, " << n << " " << i;
                ASSERT_EQ(one.depth->lock()[i], picked.depth->lock()[i]) << "as chosen, " << n << " " << i;
            }
        }
    }
}

TEST(CorvidWideShades, FourPixelsAtATimeGiveTheSamePixels)
{
    std::mt19937 random(29);
    using namespace corvid;
    // The carried attributes have to cover what the shade reads: one texture with colour for
    // ShadeTexture, two textures for the modulating shades.
    constexpr u32 Textured = CarryIw | CarryTexture0 | CarryColor;
    constexpr u32 TwoTextures = CarryIw | CarryTexture0 | CarryTexture1;
    // All cases share one generator, so their order decides which spans each one gets. A failed
    // assertion ends only its own case.
    expectQuadsMatch<Textured, DepthTestAndWrite, ShadeTexture>(random, "texture");
    expectQuadsMatch<Textured, NoDepth, ShadeTexture>(random, "texture without depth");
    expectQuadsMatch<TwoTextures, DepthTestAndWrite, ShadeModulate<4>>(random, "modulate 4");
    expectQuadsMatch<TwoTextures, DepthTest, ShadeModulate<1>>(random, "modulate");
    expectQuadsMatch<TwoTextures, DepthLeadingStrictAndWrite, ShadeModulate<2>>(random, "modulate 2, leading");
    expectQuadsMatch<TwoTextures, DepthLeadingStrictAndWrite, ShadeModulatePoint4>(random, "point-sampled, leading");
    expectQuadsMatch<TwoTextures, NoDepth, ShadeModulate<4>>(random, "modulate 4 without depth");
}
#endif

} // namespace
} // namespace kel::video
