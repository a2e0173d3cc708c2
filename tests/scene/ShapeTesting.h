#pragma once

// Doubles for the tests of the sky, shape and text nodes: textures of a given size, a driver that keeps a log
// of its draw calls with the material and world matrix of each, and bitmap fonts whose glyphs, kerning and
// sprite bank the test lays out.

#include "AnimatorTesting.h"
#include "kel/gui/IGUIBitmapFont.h"
#include "kel/gui/IGUISpriteBank.h"
#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/IMeshBuffer.h"

#include <map>
#include <string>
#include <vector>

namespace kel::test
{

/// A texture whose driver size may differ from its image's size, as for a texture that is not a power of two.
class SizedTexture : public video::StubTexture
{
public:
    SizedTexture(u32 width, u32 height) : SizedTexture(width, height, width, height) {}
    SizedTexture(u32 originalWidth, u32 originalHeight, u32 width, u32 height)
        : StubTexture("sized"),
          original_(originalWidth, originalHeight),
          size_(width, height)
    {
    }
    const core::dimension2d<u32>& getOriginalSize() const override { return original_; }
    const core::dimension2d<u32>& getSize() const override { return size_; }

private:
    core::dimension2d<u32> original_, size_;
};

/// One draw call as the driver received it, with the material and world matrix current at the time.
struct SDrawCall
{
    enum EKind
    {
        MESH_BUFFER,
        PRIMITIVES,
        IMAGE,
        BOX,
        NORMALS,
    };
    EKind kind;
    video::SMaterial material;
    core::matrix4 world;
    /// The buffer drawn, held so that its address stays its own.
    RefPtr<const scene::IMeshBuffer> buffer;
    std::vector<video::SVertex> vertices;
    std::vector<u16> indices;
    video::EPrimitiveType primitiveType = video::PRIMITIVE_TRIANGLES;
    u32 primitives = 0;
    const video::ITexture* texture = nullptr;
    core::recti destination, source;
    core::box3df box;
    video::SColor color;
    scene::ERenderPass pass = scene::RENDER_PASS_NONE;
};

/// The light driver (stencil buffer, dynamic lights, shadow volumes) with a log of the draw calls.
class CallDriver : public LightDriver
{
public:
    using LightDriver::draw2DImage;
    void drawMeshBuffer(const scene::IMeshBuffer* buffer) override
    {
        SDrawCall& call = record(SDrawCall::MESH_BUFFER);
        call.buffer = buffer;
    }
    void drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices, u32 primitiveCount,
                                 video::EVertexType, video::EPrimitiveType primitiveType, video::EIndexType) override
    {
        SDrawCall& call = record(SDrawCall::PRIMITIVES);
        const auto* v = static_cast<const video::SVertex*>(vertices);
        call.vertices.assign(v, v + vertexCount);
        const u32 indexCount = primitiveType == video::PRIMITIVE_TRIANGLE_FAN ? primitiveCount + 2 : 3 * primitiveCount;
        const auto* i = static_cast<const u16*>(indices);
        call.indices.assign(i, i + indexCount);
        call.primitiveType = primitiveType;
        call.primitives = primitiveCount;
    }
    void draw2DImage(const video::ITexture* texture, const core::recti& destination, const core::recti& source,
                     const core::recti*, const video::SColor*, bool) override
    {
        SDrawCall& call = record(SDrawCall::IMAGE);
        call.texture = texture;
        call.destination = destination;
        call.source = source;
    }
    void draw3DBox(const core::box3df& box, video::SColor color) override
    {
        LightDriver::draw3DBox(box, color);
        SDrawCall& call = record(SDrawCall::BOX);
        call.box = box;
        call.color = color;
    }
    void drawMeshBufferNormals(const scene::IMeshBuffer* buffer, f32, video::SColor color) override
    {
        SDrawCall& call = record(SDrawCall::NORMALS);
        call.buffer = buffer;
        call.color = color;
    }

    /// The calls of one kind, in order.
    std::vector<SDrawCall> of(SDrawCall::EKind kind) const
    {
        std::vector<SDrawCall> found;
        for (const SDrawCall& call : calls)
            if (call.kind == kind)
                found.push_back(call);
        return found;
    }

    std::vector<SDrawCall> calls;
    /// Asked for the pass of each call; not held.
    scene::ISceneManager* scene = nullptr;

private:
    SDrawCall& record(SDrawCall::EKind kind)
    {
        SDrawCall& call = calls.emplace_back();
        call.kind = kind;
        call.material = lastMaterial;
        call.world = transforms[video::TRANSFORM_WORLD];
        call.pass = scene ? scene->getSceneNodeRenderPass() : scene::RENDER_PASS_NONE;
        return call;
    }
};

/// A scene manager over a call driver.
struct CallFixture
{
    RefPtr<CallDriver> driver = makeRef<CallDriver>();
    RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    RefPtr<scene::ISceneManager> scene = adopt(scene::createSceneManager(driver.get(), fileSystem.get()));

    CallFixture() { driver->scene = scene.get(); }
    ~CallFixture() { driver->scene = nullptr; }

    /// The active camera, looking from `position` at `target`.
    scene::ICameraSceneNode* look(const core::vector3df& position = core::vector3df(0, 0, -100),
                                  const core::vector3df& target = core::vector3df(0, 0, 0))
    {
        return scene->addCameraSceneNode(nullptr, position, target);
    }

    /// One frame at virtual time `timeMs`, with a fresh call log.
    void frame(u32 timeMs = 0)
    {
        driver->calls.clear();
        SystemClock::setTime(timeMs);
        scene->drawAll();
    }
};

/// A sprite bank that holds what the test puts into it.
class FakeSpriteBank : public gui::IGUISpriteBank
{
public:
    core::array<core::recti>& getPositions() override { return positions; }
    core::array<gui::SGUISprite>& getSprites() override { return sprites; }
    u32 getTextureCount() const override { return u32(textures.size()); }
    video::ITexture* getTexture(u32 index) const override
    {
        return index < textures.size() ? textures[index].get() : nullptr;
    }
    void addTexture(video::ITexture* texture) override { textures.emplace_back(texture); }
    void setTexture(u32 index, video::ITexture* texture) override
    {
        if (index >= textures.size())
            textures.resize(index + 1);
        textures[index] = texture;
    }
    s32 addTextureAsSprite(video::ITexture*) override { return -1; }
    void clear() override {}
    void draw2DSprite(u32, const core::vector2di&, const core::recti*, video::SColor, u32, u32, bool, bool) override {}
    void draw2DSpriteBatch(const core::array<u32>&, const core::array<core::vector2di>&, const core::recti*,
                           video::SColor, u32, u32, bool, bool) override
    {
    }

    /// A glyph: a sprite of one frame on `texture`, covering `rect`; returns its sprite number.
    u32 addGlyph(u32 texture, const core::recti& rect)
    {
        positions.push_back(rect);
        gui::SGUISprite sprite;
        sprite.Frames.push_back(gui::SGUISpriteFrame{texture, positions.size() - 1});
        sprites.push_back(sprite);
        return sprites.size() - 1;
    }

    core::array<core::recti> positions;
    core::array<gui::SGUISprite> sprites;
    std::vector<RefPtr<video::ITexture>> textures;
};

/// A bitmap font over a fake sprite bank: characters map to sprites, unknown ones to `wrongCharacter`; the
/// kerning is `kerning` plus each character's own entry. It records what it is asked to draw.
class FakeBitmapFont : public gui::IGUIBitmapFont
{
public:
    struct SDraw
    {
        core::stringw text;
        core::recti position;
        video::SColor color;
        bool hcenter, vcenter;
    };

    void draw(const core::stringw& text, const core::recti& position, video::SColor color, bool hcenter, bool vcenter,
              const core::recti*) override
    {
        draws.push_back({text, position, color, hcenter, vcenter});
    }
    core::dimension2du getDimension(const wchar*) const override { return {}; }
    s32 getCharacterFromPos(const wchar*, s32) const override { return -1; }
    void setKerningWidth(s32 width) override { kerning = width; }
    void setKerningHeight(s32) override {}
    s32 getKerningWidth(const wchar* thisLetter, const wchar* previousLetter) const override
    {
        s32 width = kerning;
        if (thisLetter)
            if (auto found = ownKerning.find(*thisLetter); found != ownKerning.end())
                width += found->second;
        if (previousLetter)
            kerningAskedAfter.push_back(*previousLetter);
        return width;
    }
    s32 getKerningHeight() const override { return 0; }
    void setInvisibleCharacters(const wchar*) override {}
    gui::IGUISpriteBank* getSpriteBank() const override { return bank.get(); }
    u32 getSpriteIndexForCharacter(wchar c) const override
    {
        const auto found = glyphs.find(c);
        return found == glyphs.end() ? wrongCharacter : found->second;
    }

    RefPtr<FakeSpriteBank> bank = makeRef<FakeSpriteBank>();
    std::map<wchar, u32> glyphs;
    std::map<wchar, s32> ownKerning;
    u32 wrongCharacter = 0;
    s32 kerning = 0;
    mutable std::vector<wchar> kerningAskedAfter;
    std::vector<SDraw> draws;
};

/// A font of another kind than the bitmap font.
class OtherFont : public gui::IGUIFont
{
public:
    void draw(const core::stringw&, const core::recti&, video::SColor, bool, bool, const core::recti*) override {}
    core::dimension2du getDimension(const wchar*) const override { return {}; }
    s32 getCharacterFromPos(const wchar*, s32) const override { return -1; }
    void setKerningWidth(s32) override {}
    void setKerningHeight(s32) override {}
    s32 getKerningWidth(const wchar*, const wchar*) const override { return 0; }
    s32 getKerningHeight() const override { return 0; }
    void setInvisibleCharacters(const wchar*) override {}
};

} // namespace kel::test
