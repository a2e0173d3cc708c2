/*
 * Lets tests run the null driver's own drawing code and look at the outcome as plain data. A test
 * fills the public vectors and flags of a mesh buffer, mesh or texture and hands it to a
 * RecordingDriver; the base class breaks composite calls down into virtual primitive calls, and
 * the overrides append those to vectors in call order. Nothing here clears the vectors, so a test
 * either counts on from earlier entries or clears them itself. A hardware link takes a reference
 * to its mesh buffer, so a buffer that may get a link has to come from makeRef and not from the
 * stack.
 */
#pragma once

#include "kel/scene/IAnimatedMesh.h"
#include "kel/scene/IMeshBuffer.h"
#include "video/CNullVideoDriver.h"

#include <vector>

// Stand-ins for what the driver draws and queries (mesh buffers, meshes, nodes, lockable textures) and a driver
// that records what its composite calls reach.
namespace kel::test
{

/// A mesh buffer of standard vertices with 16-bit indices.
class TestMeshBuffer : public scene::IMeshBuffer
{
public:
    // The counts go to the vectors' size constructors, so the indices start at zero and refer to
    // vertex 0; that is enough for tests that look at counts alone.
    explicit TestMeshBuffer(u32 vertexCount = 0, u32 indexCount = 0) : vertices(vertexCount), indices(indexCount) {}

    video::SMaterial& getMaterial() override { return material; }
    const video::SMaterial& getMaterial() const override { return material; }
    video::EVertexType getVertexType() const override { return video::VERTEX_STANDARD; }
    // Points into the vector: resizing `vertices` between draws makes an earlier result invalid.
    const void* getVertices() const override { return vertices.data(); }
    void* getVertices() override { return vertices.data(); }
    u32 getVertexCount() const override { return u32(vertices.size()); }
    video::EIndexType getIndexType() const override { return video::INDEX_16_BIT; }
    const void* getIndices() const override { return indices.data(); }
    void* getIndices() override { return indices.data(); }
    u32 getIndexCount() const override { return u32(indices.size()); }
    const core::box3df& getBoundingBox() const override { return box; }
    void setBoundingBox(const core::box3df& newBox) override { box = newBox; }
    // Leaves the box alone: it stays as setBoundingBox or the test stored it and is not fitted to
    // the vertices.
    void recalculateBoundingBox() override {}
    // This and the accessors below do not check the index; `i` must be less than getVertexCount().
    const core::vector3df& getPosition(u32 i) const override { return vertices[i].position; }
    core::vector3df& getPosition(u32 i) override { return vertices[i].position; }
    const core::vector3df& getNormal(u32 i) const override { return vertices[i].normal; }
    core::vector3df& getNormal(u32 i) override { return vertices[i].normal; }
    const core::vector2df& getTCoords(u32 i) const override { return vertices[i].texCoords; }
    core::vector2df& getTCoords(u32 i) override { return vertices[i].texCoords; }
    // Both appends drop their input, so geometry comes from the constructor or from writing to the
    // public vectors.
    void append(const void*, u32, const u16*, u32) override {}
    void append(const IMeshBuffer*) override {}
    scene::EHardwareMappingHint getHardwareMappingHintVertex() const override { return hintVertex; }
    scene::EHardwareMappingHint getHardwareMappingHintIndex() const override { return hintIndex; }
    // Ignores the buffer type, so one call sets both hints. For different hints on vertices and
    // indices, write `hintVertex` and `hintIndex` directly.
    void setHardwareMappingHint(scene::EHardwareMappingHint hint, scene::EBufferType) override
    {
        hintVertex = hintIndex = hint;
    }
    void setDirty(scene::EBufferType) override {}
    // Constant ids: together with the empty setDirty they mean that the buffer never reports a
    // change, even after a test has altered its vectors.
    u32 getChangedIdVertex() const override { return 1; }
    u32 getChangedIdIndex() const override { return 1; }

    std::vector<video::SVertex> vertices;
    std::vector<u16> indices;
    video::SMaterial material;
    core::box3df box;
    // Starting from NEVER, a buffer does not qualify for a hardware copy until a test gives it a
    // hint.
    scene::EHardwareMappingHint hintVertex = scene::HARDWARE_MAPPING_NEVER;
    scene::EHardwareMappingHint hintIndex = scene::HARDWARE_MAPPING_NEVER;
};

/// A static mesh over the buffers it holds.
class TestMesh : public scene::IMesh
{
public:
    u32 getMeshBufferCount() const override { return u32(buffers.size()); }
    // The result is borrowed, the reference stays in `buffers`; an index past the end gives null.
    scene::IMeshBuffer* getMeshBuffer(u32 index) const override
    {
        return index < buffers.size() ? buffers[index].get() : nullptr;
    }
    // Finds nothing even when a held buffer has this material.
    scene::IMeshBuffer* getMeshBuffer(const video::SMaterial&) const override { return nullptr; }
    const core::box3df& getBoundingBox() const override { return box; }
    void setBoundingBox(const core::box3df& newBox) override { box = newBox; }
    void setMaterialFlag(video::EMaterialFlag, bool) override {}
    void setHardwareMappingHint(scene::EHardwareMappingHint, scene::EBufferType) override {}
    void setDirty(scene::EBufferType) override {}

    std::vector<RefPtr<scene::IMeshBuffer>> buffers;
    core::box3df box;
};

/// One frame: the mesh it was given.
class TestAnimatedMesh : public scene::IAnimatedMesh
{
public:
    explicit TestAnimatedMesh(scene::IMesh* frame) : frame_(frame) {}
    // The animated mesh itself reports no buffers; they are reached through the mesh that getMesh
    // returns.
    u32 getMeshBufferCount() const override { return 0; }
    scene::IMeshBuffer* getMeshBuffer(u32) const override { return nullptr; }
    scene::IMeshBuffer* getMeshBuffer(const video::SMaterial&) const override { return nullptr; }
    const core::box3df& getBoundingBox() const override { return box_; }
    void setBoundingBox(const core::box3df&) override {}
    void setMaterialFlag(video::EMaterialFlag, bool) override {}
    void setHardwareMappingHint(scene::EHardwareMappingHint, scene::EBufferType) override {}
    void setDirty(scene::EBufferType) override {}
    u32 getFrameCount() const override { return 1; }
    f32 getAnimationSpeed() const override { return 0; }
    void setAnimationSpeed(f32) override {}
    // Returns the same mesh whatever is asked and keeps just the latest request, so a test can see
    // which frame and loop range the caller passed.
    scene::IMesh* getMesh(s32 frame, s32 detailLevel, s32 startFrameLoop, s32 endFrameLoop) override
    {
        asked = {frame, detailLevel, startFrameLoop, endFrameLoop};
        return frame_.get();
    }

    // Empty until getMesh is first called; afterwards frame, detail level, loop start and loop
    // end, in that order.
    std::vector<s32> asked;

private:
    RefPtr<scene::IMesh> frame_;
    core::box3df box_;
};

/// A node of a kind without a mesh, such as a light.
class TestPlainNode : public scene::ISceneNode
{
public:
    void render() override {}
    const core::box3df& getBoundingBox() const override { return box_; }

private:
    core::box3df box_;
};

/// A texture over texels of its own, `pitch` bytes a row.
class TestTexture : public video::ITexture
{
public:
    // `pitch` is taken as given and may exceed the texels' width to leave padding. A size of {8,
    // 4} with a pitch of 32 holds 8 four-byte texels a row and 128 bytes in total.
    TestTexture(video::EColorFormat format, core::dimension2du size, u32 pitch)
        : ITexture("test"),
          format_(format),
          size_(size),
          pitch_(pitch)
    {
        texels.resize(size_t(pitch) * size.Height);
    }

    // Notes the mode even when the lock is refused, so `locks` counts attempts. Only level 0 has
    // texels; a higher level, or `lockable` set to false, gives null.
    void* lock(video::ETextureLockMode mode, u32 level) override
    {
        locks.push_back(mode);
        return level == 0 && lockable ? texels.data() : nullptr;
    }
    void unlock() override { ++unlocks; }
    const core::dimension2du& getOriginalSize() const override { return size_; }
    const core::dimension2du& getSize() const override { return size_; }
    video::EDriverType getDriverType() const override { return video::DRIVER_NULL; }
    video::EColorFormat getColorFormat() const override { return format_; }
    u32 getPitch() const override { return pitch_; }
    void regenerateMipMapLevels(void*) override { ++regenerated; }

    // Steps down by bytes, then across by texels: with a pitch of 32 and a four-byte Texel, at(2,
    // 1) starts at byte 32 + 2 * 4 = 40. Neither the coordinates nor the fit of Texel to the
    // colour format is checked.
    template <class Texel>
    Texel& at(u32 x, u32 y)
    {
        return reinterpret_cast<Texel*>(texels.data() + size_t(y) * pitch_)[x];
    }

    std::vector<u8> texels;
    std::vector<video::ETextureLockMode> locks;
    u32 unlocks = 0;
    u32 regenerated = 0;
    bool lockable = true;

private:
    video::EColorFormat format_;
    core::dimension2du size_;
    u32 pitch_;
};

/// A null driver that records the primitive calls its composite calls reach, and makes hardware-buffer links
/// when asked to.
class RecordingDriver : public video::CNullVideoDriver
{
public:
    struct Line3D
    {
        core::vector3df start, end;
        video::SColor color;
    };
    // Has no colour, since draw2DLine drops it.
    struct Line2D
    {
        core::vector2di start, end;
    };
    struct Image2D
    {
        const video::ITexture* texture;
        core::vector2di position;
        core::recti source;
        // The caller's pointer, not a copy: it may be read only while the caller's rectangle
        // lives.
        const core::recti* clip;
        video::SColor color;
        bool alpha;
    };
    // The counts and types are kept for each call, but vertices and indices just for small lists,
    // so an empty vector does not mean that the call had no data.
    struct VertexList
    {
        std::vector<video::SVertex> vertices;
        std::vector<u16> indices;
        u32 vertexCount, primitiveCount;
        video::EVertexType vertexType;
        video::EPrimitiveType primitiveType;
        video::EIndexType indexType;
    };

    explicit RecordingDriver(io::IFileSystem* fileSystem = nullptr) : CNullVideoDriver(fileSystem, {640, 480}) {}

    void draw3DLine(const core::vector3df& start, const core::vector3df& end, video::SColor color) override
    {
        lines3D.push_back({start, end, color});
    }
    void draw2DLine(const core::vector2di& start, const core::vector2di& end, video::SColor) override
    {
        lines2D.push_back({start, end});
    }
    // The simple, scaled and batch image calls come down to this overload, so one vector sees them
    // together. The using declaration after it is needed because an override hides the inherited
    // overloads of the same name.
    void draw2DImage(const video::ITexture* texture, const core::vector2di& position, const core::recti& source,
                     const core::recti* clip, video::SColor color, bool alpha) override
    {
        images.push_back({texture, position, source, clip, color, alpha});
    }
    using CNullVideoDriver::draw2DImage;
    // Keeps the four colours in argument order and drops the clip rectangle.
    void draw2DRectangle(const core::recti& area, video::SColor a, video::SColor b, video::SColor c, video::SColor d,
                         const core::recti*) override
    {
        rectangles.push_back({area, {a, b, c, d}});
    }
    using CNullVideoDriver::draw2DRectangle;
    void drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices, u32 primitiveCount,
                                 video::EVertexType vertexType, video::EPrimitiveType primitiveType,
                                 video::EIndexType indexType) override
    {
        // Filled by position: `vertexCount` and `primitiveCount` are both u32, so swapping them in
        // VertexList would still compile and mix up the values.
        VertexList list{{}, {}, vertexCount, primitiveCount, vertexType, primitiveType, indexType};
        // Vertices are read for up to three standard ones, enough for draw3DTriangle. Larger
        // counts leave the pointer untouched, so a test may pass null with a count of 65536 to try
        // a limit.
        if (vertexType == video::VERTEX_STANDARD && vertexCount <= 3)
            list.vertices.assign(static_cast<const video::SVertex*>(vertices),
                                 static_cast<const video::SVertex*>(vertices) + vertexCount);
        // Three indices make one triangle; a 16-bit call with a primitive count of 0 or 1 must
        // therefore point at three readable u16 values.
        if (indexType == video::INDEX_16_BIT && primitiveCount <= 1)
            list.indices.assign(static_cast<const u16*>(indices), static_cast<const u16*>(indices) + 3);
        vertexLists.push_back(std::move(list));
        // Recording adds to the base behaviour and does not replace it; the tests of primitive
        // counts and log messages rely on that.
        CNullVideoDriver::drawVertexPrimitiveList(vertices, vertexCount, indices, primitiveCount, vertexType,
                                                  primitiveType, indexType);
    }
    // Neither this nor setTransform calls the base class: materials and matrices are noted here
    // and go no further.
    void setMaterial(const video::SMaterial& material) override { materials.push_back(material); }
    void setTransform(video::ETransformationState state, const core::matrix4& matrix) override
    {
        transforms.push_back({state, matrix});
    }

    // Without `makeLinks` the result is null, and getHardwareBuffer then gives null too. With it,
    // the new link is registered through addHardwareBuffer, so the base class finds the same link
    // again for the same mesh buffer and can drop it later.
    video::SHardwareBufferLink* createHardwareBuffer(const scene::IMeshBuffer* buffer) override
    {
        if (!makeLinks)
            return nullptr;
        auto* link = new video::SHardwareBufferLink(buffer);
        addHardwareBuffer(link);
        return link;
    }
    void drawHardwareBuffer(video::SHardwareBufferLink* link) override
    {
        // Resetting this is what keeps a link alive, because the base class drops links that go
        // undrawn for more than 20000 frames.
        link->LastUsed = 0;
        ++hardwareDraws;
    }
    void deleteHardwareBuffer(video::SHardwareBufferLink* link) override
    {
        ++hardwareDeletes;
        // The base call does the release; without it the mesh buffer's reference count would stay
        // raised.
        CNullVideoDriver::deleteHardwareBuffer(link);
    }
    void updateOcclusionQuery(scene::ISceneNode*, bool) override { ++occlusionUpdates; }

    u32 queryCount() const { return occlusionQueries_.size(); }
    // `i` must be less than queryCount(); the query keeps its reference to the mesh.
    const scene::IMesh* queryMesh(u32 i) const { return occlusionQueries_[i].Mesh.get(); }

    std::vector<Line3D> lines3D;
    std::vector<Line2D> lines2D;
    std::vector<Image2D> images;
    std::vector<std::pair<core::recti, std::vector<video::SColor>>> rectangles;
    std::vector<VertexList> vertexLists;
    std::vector<video::SMaterial> materials;
    std::vector<std::pair<video::ETransformationState, core::matrix4>> transforms;
    bool makeLinks = false;
    u32 hardwareDraws = 0;
    u32 hardwareDeletes = 0;
    u32 occlusionUpdates = 0;
};

} // namespace kel::test
