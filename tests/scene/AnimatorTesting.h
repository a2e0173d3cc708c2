#pragma once

// Doubles for the tests of cameras, lights, animators and shadow volumes: a pointer control that the test
// steers, a driver that keeps the dynamic lights, the shadow volumes and the primitives it is handed, and a
// round trip of a scene through a scene file in memory.

#include "MemoryFiles.h"
#include "SceneTesting.h"
#include "kel/core/ICursorControl.h"
#include "kel/core/SystemClock.h"
#include "kel/io/IAttributes.h"
#include "kel/video/SLight.h"
#include "kel/video/SVertex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kel::test
{

/// A pointer control whose position the test sets. With `reportsLate` a `setPosition` shows only at the next
/// `move`, as a window system that reports the pointer with its next motion event.
class FakeCursor : public ICursorControl
{
public:
    void setVisible(bool visible) override { visible_ = visible; }
    bool isVisible() const override { return visible_; }
    void setPosition(const core::vector2d<f32>& position) override { setPosition(position.X, position.Y); }
    void setPosition(f32 x, f32 y) override
    {
        ++recentres;
        pending = core::vector2df(x, y);
        if (!reportsLate)
            relative = pending;
    }
    void setPosition(const core::vector2d<s32>& position) override { pixels = position; }
    void setPosition(s32 x, s32 y) override { pixels = core::vector2di(x, y); }
    const core::vector2d<s32>& getPosition() override { return pixels; }
    core::vector2d<f32> getRelativePosition() override { return relative; }
    void setReferenceRect(core::rect<s32>*) override {}

    /// The pointer moves to `to` (relative) and tells the scene.
    SEvent move(core::vector2df to)
    {
        relative = to;
        SEvent event{};
        event.EventType = EVENT_MOUSE_INPUT;
        event.MouseInput.Event = MOUSE_MOVED;
        return event;
    }

    core::vector2df relative{0, 0};
    core::vector2df pending{0, 0};
    core::vector2di pixels{10, 10};
    bool reportsLate = false;
    u32 recentres = 0;

private:
    bool visible_ = true;
};

/// The recording driver with a dynamic light list, a stencil buffer, and a record of the shadow volumes, lines
/// and primitive lists it draws.
class LightDriver : public RecordingDriver
{
public:
    bool queryFeature(video::EVideoDriverFeature feature) const override
    {
        return feature == video::FEATURE_STENCIL_BUFFER && stencil;
    }
    void removeAllDynamicLights() override
    {
        RecordingDriver::removeAllDynamicLights();
        lights.clear();
        lightsOn.clear();
    }
    s32 addDynamicLight(const video::SLight& light) override
    {
        lights.push_back(light);
        lightsOn.push_back(true);
        return s32(lights.size()) - 1;
    }
    u32 getDynamicLightCount() const override { return u32(lights.size()); }
    const video::SLight& getDynamicLight(u32 index) const override { return lights[index]; }
    void setDynamicLightOn(u32 index, bool on) override { lightsOn.at(index) = on; }
    void drawStencilShadowVolume(const core::array<core::vector3df>& triangles, bool zfail, u32) override
    {
        volumes.emplace_back(triangles.begin(), triangles.end());
        volumeZFail.push_back(zfail);
    }
    void draw3DLine(const core::vector3df& start, const core::vector3df& end, video::SColor) override
    {
        lines.emplace_back(start, end);
        lineWorlds.push_back(transforms[video::TRANSFORM_WORLD]);
    }
    void drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices, u32 primitiveCount,
                                 video::EVertexType, video::EPrimitiveType type, video::EIndexType) override
    {
        const auto* v = static_cast<const video::SVertex*>(vertices);
        quads.emplace_back(v, v + vertexCount);
        const auto* i = static_cast<const u16*>(indices);
        const bool joined = type == video::PRIMITIVE_TRIANGLE_FAN || type == video::PRIMITIVE_TRIANGLE_STRIP;
        quadIndices.assign(i, i + (joined ? primitiveCount + 2 : 3 * primitiveCount));
    }
    const core::dimension2d<u32>& getScreenSize() const override { return screen; }

    std::vector<video::SLight> lights;
    std::vector<bool> lightsOn;
    std::vector<std::vector<core::vector3df>> volumes;
    std::vector<bool> volumeZFail;
    std::vector<std::pair<core::vector3df, core::vector3df>> lines;
    std::vector<core::matrix4> lineWorlds;
    std::vector<std::vector<video::SVertex>> quads;
    std::vector<u16> quadIndices;
    core::dimension2d<u32> screen{800, 600};
    bool stencil = true;
};

/// A scene manager over a light driver and a fake pointer control.
struct LightFixture
{
    RefPtr<LightDriver> driver = makeRef<LightDriver>();
    RefPtr<FakeCursor> cursor = makeRef<FakeCursor>();
    RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    RefPtr<scene::ISceneManager> scene = adopt(scene::createSceneManager(driver.get(), fileSystem.get(), cursor.get()));

    /// A frame at virtual time `timeMs`.
    void frame(u32 timeMs)
    {
        SystemClock::setTime(timeMs);
        scene->drawAll();
    }

    /// Writes the scene to a scene file in memory and reads it into `into`.
    void copySceneTo(scene::ISceneManager& into) const
    {
        BufferWriteFile file("copy.kelscene");
        ASSERT_TRUE(scene->saveScene(&file));
        ASSERT_TRUE(into.loadScene(readFile(file.bytes, "copy.kelscene").get()));
    }
};

/// The attributes an animator or node writes.
template <class Object>
RefPtr<io::IAttributes> attributesOf(const Object& object, io::SAttributeReadWriteOptions* options = nullptr)
{
    auto attributes = adopt(io::createAttributes());
    object.serializeAttributes(attributes.get(), options);
    return attributes;
}

/// Every attribute as "name=value" text, in order.
inline std::vector<std::string> describe(const io::IAttributes& attributes)
{
    std::vector<std::string> lines;
    for (u32 i = 0; i < attributes.getAttributeCount(); ++i)
        lines.push_back(std::string(attributes.getAttributeName(s32(i))) + "=" +
                        attributes.getStringByIndex(s32(i)).chars());
    return lines;
}

} // namespace kel::test
