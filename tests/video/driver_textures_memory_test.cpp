// The drivers' textures made from images, with each allocation refused in turn: a texture holds its whole image
// (every level of it), or there is none and the log names it; nothing leaves the driver.

#include "FixedLogger.h"
#include "ImageHoldingDriver.h"
#include "MemoryBudget.h"
#include "kel/device/SDeviceCreationParameters.h"
#include "kel/video/IImagePresenter.h"
#include "video/software/CSoftwareDriver.h"
#include "video/software/corvid/CCorvidVideoDriver.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kel::video
{
namespace
{

struct : IImagePresenter
{
    bool present(IImage*, void*, const core::rect<s32>*) override { return true; }
} presenter;

/// True when every level of the texture can be locked.
bool holdsItsLevels(ITexture& texture)
{
    for (u32 level = 0; level < (texture.hasMipMaps() ? 8u : 1u); ++level)
    {
        const bool locked = texture.lock(TEXTURE_LOCK_READ_ONLY, level) != nullptr;
        texture.unlock();
        if (!locked)
            return false;
    }
    return true;
}

struct TestDriver
{
    const char* name;
    RefPtr<IVideoDriver> driver;
    /// The driver's textures can be locked, and it draws into render targets.
    bool lockable;
};

/// A driver that keeps its images as they are, and both software drivers.
std::vector<TestDriver> testDrivers()
{
    SDeviceCreationParameters parameters;
    parameters.WindowSize = {16, 16};
    return {
        {"images held", makeRef<CImageHoldingDriver>(nullptr), false},
        {"software", adopt(createSoftwareDriver({16, 16}, false, nullptr, &presenter)), true},
        {"corvid", adopt(createCorvidDriver(parameters, nullptr, &presenter)), true},
    };
}

TEST(TexturesWhileMemoryRunsOut, AreWholeOrNullWithTheirNameLogged)
{
    const std::vector<TestDriver> drivers = testDrivers();
    test::FixedLogger logger;
    for (const auto& d : drivers)
    {
        SCOPED_TRACE(d.name);
        IVideoDriver& driver = *d.driver;
        auto image = adopt(driver.createImage(A8R8G8B8, {16, 8}));
        image->fill(SColor(0xFF102030));
        // The mip-map levels below 16 x 8, packed: 8 x 4, 4 x 2, 2 x 1 and four of 1 x 1.
        std::vector<u8> levels(4 * (32 + 8 + 2 + 4), 0x7F);
        const struct
        {
            const char* what;
            std::function<ITexture*()> make;
        } cases[] = {
            {"empty",
             [&] {
                 return driver.addEmptyTexture({16, 8}, "made", A8R8G8B8);
             }},
            {"from image", [&] { return driver.addTextureFromImage("made", image.get()); }},
            {"with levels", [&] { return driver.addTextureFromImage("made", image.get(), levels.data()); }},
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
                    EXPECT_EQ(driver.findTexture("made"), texture);
                    EXPECT_EQ(texture->getOriginalSize(), core::dimension2d<u32>(16, 8));
                    if (d.lockable)
                    {
                        EXPECT_TRUE(holdsItsLevels(*texture)) << "a texture holds its whole image";
                    }
                }
                else
                {
                    EXPECT_TRUE(logger.saw("Not enough memory to load file: made"));
                    EXPECT_EQ(driver.getTextureCount(), 0u);
                    ++failures;
                }
                driver.removeAllTextures();
            }
            EXPECT_GT(failures, 0u);
        }
    }
}

// The software drivers' render targets with each allocation refused in turn: the call gives a target whose
// pixels are there, null, or `std::bad_alloc`, and a call that fails leaves the cache as it was.
TEST(RenderTargetsWhileMemoryRunsOut, AreWholeOrNone)
{
    const std::vector<TestDriver> drivers = testDrivers();
    test::FixedLogger logger;
    const io::path name = "target";
    for (const auto& d : drivers)
    {
        if (!d.lockable)
            continue;
        SCOPED_TRACE(d.name);
        IVideoDriver& driver = *d.driver;
        u32 failures = 0;
        for (size_t single = 1;; ++single)
        {
            SCOPED_TRACE(single);
            const auto run = test::runRefusing(single, [&] { return driver.addRenderTargetTexture({8, 4}, name); });
            if (ITexture* target = run.answer)
            {
                EXPECT_TRUE(target->lock(TEXTURE_LOCK_READ_ONLY, 0)) << "a target holds its pixels";
                target->unlock();
                ASSERT_TRUE(driver.setRenderTarget(target, true, true, SColor(0xFF00FF00)));
                driver.draw2DRectangle(SColor(0xFFFF0000), core::rect<s32>(0, 0, 8, 4));
                ASSERT_TRUE(driver.setRenderTarget(nullptr, false, false, SColor(0)));
            }
            else
            {
                ++failures;
                EXPECT_EQ(driver.getTextureCount(), 0u);
            }
            driver.removeAllTextures();
            if (run.refusals == 0)
                break;
        }
        EXPECT_GT(failures, 0u);
    }
}

} // namespace
} // namespace kel::video
