// The driver's textures made from images, with each allocation refused in turn: a texture holds its whole image,
// or there is none and the log names it; nothing leaves the driver.

#include "FixedLogger.h"
#include "ImageHoldingDriver.h"
#include "MemoryBudget.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace kel::video
{
namespace
{

TEST(TexturesWhileMemoryRunsOut, AreWholeOrNullWithTheirNameLogged)
{
    const RefPtr<IVideoDriver> driver = makeRef<CImageHoldingDriver>(nullptr);
    auto image = adopt(driver->createImage(A8R8G8B8, {16, 8}));
    image->fill(SColor(0xFF102030));
    test::FixedLogger logger;
    const struct
    {
        const char* what;
        std::function<ITexture*()> make;
    } cases[] = {
        {"empty",
         [&] {
             return driver->addEmptyTexture({16, 8}, "made", A8R8G8B8);
         }},
        {"from image", [&] { return driver->addTextureFromImage("made", image.get()); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        size_t failures = 0;
        bool clean = false;
        for (size_t single = 1; !clean; ++single)
        {
            SCOPED_TRACE(single);
            logger.clear();
            ITexture* texture = nullptr;
            {
                test::MemoryBudget budget(size_t(1) << 30, single);
                texture = c.make();
                clean = budget.refusals() == 0;
            }
            if (texture)
            {
                EXPECT_EQ(driver->findTexture("made"), texture);
                EXPECT_EQ(texture->getSize(), core::dimension2d<u32>(16, 8)) << "a texture holds its whole image";
            }
            else
            {
                EXPECT_TRUE(logger.saw("Not enough memory to load file: made"));
                EXPECT_EQ(driver->getTextureCount(), 0u);
                ++failures;
            }
            driver->removeAllTextures();
        }
        EXPECT_GT(failures, 0u);
    }
}

} // namespace
} // namespace kel::video
