#include "CorvidTesting.h"

#include "video/software/corvid/CorvidShades.h"

#include <gtest/gtest.h>

#include <random>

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
    v[corvid::ATTRIBUTE_IW] = std::uniform_real_distribution<f32>(0.001f, 4.0f)(random);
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
        renderer->setTexture(0, textures[n % 3], 0);
        renderer->setTexture(1, textures[(n / 3) % 3], 0);
        const SCorvidTextureStage stages[2] = {renderer->getStage(0), renderer->getStage(1)};
        const corvid::SShadeContext context(stages, 0);
        corvid::SAttributes v{};
        randomAttributes(random, v);
        auto same = [&](auto shade, const char* name)
        {
            u32 wide = u32(random()), scalar = wide;
            shade.applyWide(v, wide, context);
            shade.applyScalar(v, scalar, context);
            ASSERT_EQ(wide, scalar) << name << " at " << n;
        };
        same(corvid::ShadeTexture(), "texture");
        same(corvid::ShadeModulate<1>(), "modulate");
        same(corvid::ShadeModulate<2>(), "modulate 2");
        same(corvid::ShadeModulate<4>(), "modulate 4");
    }
}
#endif

} // namespace
} // namespace kel::video
