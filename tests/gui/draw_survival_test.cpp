// Elements told, from inside one of their own draw calls, to let go of what they draw: a hardware driver calls
// the application's material renderers inside its draw calls, and those may change the GUI. Whatever the draw
// walks must live until it returns, whichever of its draw calls the change comes from.

#include "LetGoCases.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/io/IFileSystem.h"
#include "kel/video/IImagePresenter.h"
#include "video/software/CSoftwareDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

namespace kel::gui
{
namespace
{

using testing::LetGoCases;
using testing::SLetGo;
using video::SColor;

class NoPresenter : public video::IImagePresenter
{
public:
    bool present(video::IImage*, void*, const core::rect<s32>*) override { return true; }
};

/// The basic software driver, counting the draw calls it is given: at call number `hookAt` it runs `hook` as a
/// hardware driver runs a material renderer, after it has been handed the arguments and before it reads them.
class HookingDriver : public video::CSoftwareDriver
{
public:
    HookingDriver(io::IFileSystem* fileSystem, video::IImagePresenter* presenter)
        : CSoftwareDriver({160, 120}, fileSystem, presenter)
    {
    }

    void drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices, u32 primitiveCount,
                                 video::EVertexType vertexType, video::EPrimitiveType primitiveType,
                                 video::EIndexType indexType) override
    {
        called();
        CSoftwareDriver::drawVertexPrimitiveList(vertices, vertexCount, indices, primitiveCount, vertexType,
                                                 primitiveType, indexType);
    }
    void draw2DImage(const video::ITexture* texture, const core::vector2di& destination) override
    {
        called();
        CSoftwareDriver::draw2DImage(texture, destination);
    }
    void draw2DImage(const video::ITexture* texture, const core::vector2di& destination, const core::recti& source,
                     const core::recti* clip, SColor color, bool alpha) override
    {
        called();
        CSoftwareDriver::draw2DImage(texture, destination, source, clip, color, alpha);
    }
    void draw2DImage(const video::ITexture* texture, const core::recti& destination, const core::recti& source,
                     const core::recti* clip, const SColor* colors, bool alpha) override
    {
        called();
        CSoftwareDriver::draw2DImage(texture, destination, source, clip, colors, alpha);
    }
    void draw2DImageBatch(const video::ITexture* texture, const core::vector2di& position,
                          const core::array<core::recti>& sources, const core::array<s32>& indices, s32 kerning,
                          const core::recti* clip, SColor color, bool alpha) override
    {
        called();
        CSoftwareDriver::draw2DImageBatch(texture, position, sources, indices, kerning, clip, color, alpha);
    }
    void draw2DImageBatch(const video::ITexture* texture, const core::array<core::vector2di>& positions,
                          const core::array<core::recti>& sources, const core::recti* clip, SColor color,
                          bool alpha) override
    {
        called();
        CSoftwareDriver::draw2DImageBatch(texture, positions, sources, clip, color, alpha);
    }
    void draw2DRectangle(SColor color, const core::recti& area, const core::recti* clip) override
    {
        called();
        CSoftwareDriver::draw2DRectangle(color, area, clip);
    }
    void draw2DRectangle(const core::recti& area, SColor upperLeft, SColor upperRight, SColor lowerLeft,
                         SColor lowerRight, const core::recti* clip) override
    {
        called();
        CSoftwareDriver::draw2DRectangle(area, upperLeft, upperRight, lowerLeft, lowerRight, clip);
    }
    void draw2DLine(const core::vector2di& start, const core::vector2di& end, SColor color) override
    {
        called();
        CSoftwareDriver::draw2DLine(start, end, color);
    }
    void draw2DPolygon(core::vector2di center, f32 radius, SColor color, s32 vertexCount) override
    {
        called();
        CSoftwareDriver::draw2DPolygon(center, radius, color, vertexCount);
    }

    u32 calls = 0;
    u32 hookAt = 0;
    std::function<void()> hook;

private:
    void called()
    {
        if (calls++ != hookAt)
            return;
        if (auto run = std::exchange(hook, nullptr))
            run();
    }
};

// Each case is drawn once to count its draw calls, then built anew for each call and told to let go inside it;
// the frame goes on with what it began with and the next one draws what the element was given.
TEST(GUIDrawsTold, ToLetGoOfWhatTheyDrawKeepItUntilTheirDrawReturns)
{
    NoPresenter presenter;
    auto fileSystem = adopt(io::createFileSystem());
    for (const SLetGo& c : LetGoCases)
    {
        SCOPED_TRACE(c.what);
        // Draws two frames, the first told to let go at draw call `at` when there is one; gives the first
        // frame's draw calls.
        const auto frames = [&](std::optional<u32> at)
        {
            auto driver = makeRef<HookingDriver>(fileSystem.get(), &presenter);
            auto environment = adopt(createGUIEnvironment(fileSystem.get(), driver.get(), nullptr));
            std::function<void()> letGo = c.make(*environment, *driver);
            driver->calls = 0;
            if (at)
            {
                driver->hookAt = *at;
                driver->hook = std::move(letGo);
            }
            u32 first = 0;
            for (int frame = 0; frame < 2; ++frame)
            {
                driver->beginScene(true, true, SColor(0xFF000000), video::SExposedWindowData(), nullptr);
                environment->drawAll();
                driver->endScene();
                if (frame != 0)
                    continue;
                first = driver->calls;
                EXPECT_FALSE(driver->hook) << "the call was never made";
            }
            return first;
        };
        const u32 count = frames(std::nullopt);
        ASSERT_GT(count, 0u);
        for (u32 at = 0; at < count; ++at)
        {
            SCOPED_TRACE(at);
            frames(at);
        }
    }
}

} // namespace
} // namespace kel::gui
