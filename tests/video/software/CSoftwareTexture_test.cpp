/*
 * Checks that a software texture built from an image reports the image's own size but hands the
 * renderers a copy rounded up to powers of two, and that a write made under a lock reaches that
 * copy.
 */
#include "video/software/CSoftwareTexture.h"

#include "video/image/CImage.h"

#include "CapturingLogger.h"

#include <gtest/gtest.h>

namespace kel::video
{
namespace
{

TEST(SoftwareTexture, KeepsAPowerOfTwoImageForTheRenderers)
{
    struct Case
    {
        u32 width, height, sideWidth, sideHeight;
    };
    for (const Case c : {Case{256, 128, 256, 128}, Case{100, 60, 128, 64}, Case{1, 1, 1, 1}, Case{1025, 3, 2048, 4}})
    {
        auto source = makeRef<CImage>(A8R8G8B8, core::dimension2d<u32>(c.width, c.height));
        source->fill(SColor(0xFFFF0000));
        auto texture = makeRef<CSoftwareTexture>(source.get(), "t");
        EXPECT_EQ(texture->getSize(), core::dimension2d<u32>(c.width, c.height));
        EXPECT_EQ(texture->getOriginalSize(), texture->getSize());
        EXPECT_EQ(texture->getPitch(), c.width * 2);
        EXPECT_EQ(texture->getColorFormat(), A1R5G5B5);
        EXPECT_EQ(texture->getTexture()->getDimension(), core::dimension2d<u32>(c.sideWidth, c.sideHeight));
        // The two are one object only when both sides are powers of two already: 256 x 128 shares
        // its image, while 100 x 60 gets a separate one of 128 x 64.
        EXPECT_EQ(texture->getImage() == texture->getTexture(), c.width == c.sideWidth && c.height == c.sideHeight);
        EXPECT_EQ(static_cast<const u16*>(texture->lock())[0], 0xFC00);

        // Pixels written under a lock reach the renderers' image at the unlock.
        static_cast<u16*>(texture->lock())[0] = 0x801F;
        // The log has to exist before the unlock, the call whose warning it must catch.
        test::CapturingLogger log;
        texture->unlock();
        EXPECT_EQ(static_cast<const u16*>(texture->getTexture()->lock())[0], 0x801F);
        EXPECT_EQ(log.has("Performance warning, slow unlock of non power of 2 texture."),
                  texture->getImage() != texture->getTexture());
    }
}

} // namespace
} // namespace kel::video
