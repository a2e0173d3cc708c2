#pragma once

#include "kel/core/RefPtr.h"
#include "kel/core/vector3d.h"
#include "kel/scene/CMeshBuffer.h"
#include "kel/video/IVideoDriver.h"

#include <initializer_list>
#include <utility>
#include <vector>

// What the readers of lightmapped levels share: the flat face normal, buffers that go on in a further buffer
// before 16-bit indices would wrap, and texture-creation flags restored after a load.
namespace kel::scene::levels
{

/// The most vertices one buffer of 16-bit indices can address.
constexpr u32 MAX_BUFFER_VERTICES = 0x10000;

/// The unit normal of (b - a) x (c - a); the zero vector when the three points lie on one line.
inline core::vector3df faceNormal(const core::vector3df& a, const core::vector3df& b, const core::vector3df& c)
{
    core::vector3df normal = (b - a).crossProduct(c - a);
    const f32 length = normal.getLength();
    if (length != 0)
        normal /= length;
    return normal;
}

/// The buffers of one material or record, in order: the newest is filled until a group of vertices would no
/// longer fit its indices, then a further one with the same material takes over.
template <class Vertex>
class SplitBuffers
{
public:
    using Buffer = CMeshBuffer<Vertex>;

    explicit SplitBuffers(const video::SMaterial& material) : material_(material) { next(); }

    /// The buffer that `count` more vertices (at most `MAX_BUFFER_VERTICES`) fit into.
    Buffer& withRoomFor(u32 count)
    {
        if (u64(buffers_.back()->vertices.size()) + count > MAX_BUFFER_VERTICES)
            next();
        return *buffers_.back();
    }
    /// The newest buffer.
    Buffer& current() { return *buffers_.back(); }
    /// True when `withRoomFor` last opened a further buffer; cleared by the call.
    bool takeOpened()
    {
        const bool opened = opened_;
        opened_ = false;
        return opened;
    }
    const std::vector<RefPtr<Buffer>>& buffers() const { return buffers_; }
    video::SMaterial& material() { return material_; }

private:
    void next()
    {
        buffers_.push_back(makeRef<Buffer>());
        buffers_.back()->getMaterial() = material_;
        opened_ = buffers_.size() > 1;
    }

    video::SMaterial material_;
    std::vector<RefPtr<Buffer>> buffers_;
    bool opened_ = false;
};

/// Gives texture-creation flags back the states they had when it was made, as the load that changes them ends.
class TextureFlagsGuard
{
public:
    TextureFlagsGuard(video::IVideoDriver& driver, std::initializer_list<u32> flags) : driver_(driver)
    {
        for (u32 flag : flags)
            saved_.push_back({flag, driver.getTextureCreationFlag(flag)});
    }
    ~TextureFlagsGuard()
    {
        // Switching one of the exclusive flags on switches the others off, so all go off first.
        for (const auto& [flag, on] : saved_)
            driver_.setTextureCreationFlag(flag, false);
        for (const auto& [flag, on] : saved_)
            if (on)
                driver_.setTextureCreationFlag(flag, true);
    }
    TextureFlagsGuard(const TextureFlagsGuard&) = delete;
    TextureFlagsGuard& operator=(const TextureFlagsGuard&) = delete;

private:
    video::IVideoDriver& driver_;
    std::vector<std::pair<u32, bool>> saved_;
};

} // namespace kel::scene::levels
