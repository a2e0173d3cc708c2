#pragma once

// Doubles for the scene tests: a driver that records what the scene manager asks of it, an application's own
// node and animator classes driven by callbacks, and a scene manager over them.

#include "StubVideoDriver.h"
#include "kel/core/RefPtr.h"
#include "kel/io/IFileSystem.h"
#include "kel/scene/IAnimatedMesh.h"
#include "kel/scene/ISceneManager.h"
#include "kel/scene/ISceneNode.h"
#include "kel/scene/ISceneNodeAnimator.h"
#include "kel/video/IMaterialRenderer.h"
#include "kel/video/IMaterialRendererServices.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kel::test
{

/// A renderer that only says whether its material type is transparent.
class FlagRenderer : public video::IMaterialRenderer
{
public:
    explicit FlagRenderer(bool transparent) : transparent_(transparent) {}
    void onSetMaterial(const video::SMaterial&, const video::SMaterial&, bool,
                       video::IMaterialRendererServices*) override
    {
    }
    bool isTransparent() const override { return transparent_; }

private:
    bool transparent_;
};

/// A renderer of the application that draws its materials with the driver's basic states.
class BasicStatesRenderer : public video::IMaterialRenderer
{
public:
    void onSetMaterial(const video::SMaterial& material, const video::SMaterial& last, bool resetAll,
                       video::IMaterialRendererServices* services) override
    {
        if (services)
            services->setBasicRenderStates(material, last, resetAll);
    }
};

/// A driver that keeps the state the scene manager hands it: transformations, lights, fog, the override
/// material, stencil fills; its material types 0 to 9 are solid and 10 to 19 transparent.
class RecordingDriver : public video::StubVideoDriver
{
public:
    RecordingDriver() : solid_(makeRef<FlagRenderer>(false)), transparent_(makeRef<FlagRenderer>(true)) {}

    void setTransform(video::ETransformationState state, const core::matrix4& matrix) override
    {
        transforms[state] = matrix;
    }
    const core::matrix4& getTransform(video::ETransformationState state) const override { return transforms[state]; }
    video::IMaterialRenderer* getMaterialRenderer(u32 index) const override
    {
        return index < 10 ? solid_.get() : index < 20 ? transparent_.get() : nullptr;
    }
    u32 getMaxDynamicLightCount() const override { return maxLights; }
    void removeAllDynamicLights() override { ++lightResets; }
    void setAmbientLight(const video::SColorf& color) override { ambient = color; }
    video::SOverrideMaterial& getOverrideMaterial() override { return overrideMaterial; }
    const core::dimension2d<u32>& getCurrentRenderTargetSize() const override { return targetSize; }
    void drawStencilShadow(bool clear, video::SColor, video::SColor, video::SColor, video::SColor) override
    {
        ++stencilFills;
        lastStencilClear = clear;
    }
    void setFog(video::SColor color, video::EFogType type, f32 start, f32 end, f32 density, bool pixel,
                bool range) override
    {
        fogColor = color;
        fogType = type;
        fogStart = start;
        fogEnd = end;
        fogDensity = density;
        fogPixel = pixel;
        fogRange = range;
    }
    void getFog(video::SColor& color, video::EFogType& type, f32& start, f32& end, f32& density, bool& pixel,
                bool& range) override
    {
        color = fogColor;
        type = fogType;
        start = fogStart;
        end = fogEnd;
        density = fogDensity;
        pixel = fogPixel;
        range = fogRange;
    }
    void setMaterial(const video::SMaterial& material) override { lastMaterial = material; }
    void draw3DBox(const core::box3df& box, video::SColor color) override { boxes.emplace_back(box, color); }
    u32 getOcclusionQueryResult(scene::ISceneNode* node) const override
    {
        const auto found = occlusion.find(node);
        return found == occlusion.end() ? 0xFFFFFFFF : found->second;
    }

    core::matrix4 transforms[video::TRANSFORM_COUNT];
    u32 maxLights = 8;
    u32 lightResets = 0;
    video::SColorf ambient;
    video::SOverrideMaterial overrideMaterial;
    core::dimension2d<u32> targetSize{800, 600};
    u32 stencilFills = 0;
    bool lastStencilClear = false;
    video::SColor fogColor{0x00FFFFFF};
    video::EFogType fogType = video::FOG_LINEAR;
    f32 fogStart = 50, fogEnd = 100, fogDensity = 0.01f;
    bool fogPixel = false, fogRange = false;
    std::map<const scene::ISceneNode*, u32> occlusion;
    video::SMaterial lastMaterial;
    std::vector<std::pair<core::box3df, video::SColor>> boxes;

private:
    RefPtr<FlagRenderer> solid_, transparent_;
};

/// An application's own node class: a box, the passes it registers for, its materials and what its `render`
/// does.
class TestNode : public scene::ISceneNode
{
public:
    TestNode(ISceneNode* parent, scene::ISceneManager* manager, s32 id = -1,
             const core::vector3df& position = core::vector3df(0, 0, 0))
        : ISceneNode(parent, manager, id, position)
    {
    }

    void registerForRendering() override
    {
        if (Visible)
            for (scene::ERenderPass pass : passes)
                SceneManager->registerForRenderPass(this, pass);
        ISceneNode::registerForRendering();
    }
    void render() override
    {
        if (onRender)
            onRender(*this);
    }
    const core::box3df& getBoundingBox() const override { return box; }
    video::SMaterial& getMaterial(u32 index) override { return materials[index]; }
    u32 getMaterialCount() const override { return u32(materials.size()); }

    std::vector<scene::ERenderPass> passes;
    std::function<void(TestNode&)> onRender;
    core::box3df box{-1, -1, -1, 1, 1, 1};
    std::vector<video::SMaterial> materials;
};

/// An animator that runs a callback.
class TestAnimator : public scene::ISceneNodeAnimator
{
public:
    explicit TestAnimator(std::function<void(scene::ISceneNode*, u32)> run = {}) : run_(std::move(run)) {}
    void animateNode(scene::ISceneNode* node, u32 timeMs) override
    {
        ++runs;
        if (run_)
            run_(node, timeMs);
    }
    scene::ISceneNodeAnimator* createClone(scene::ISceneNode*, scene::ISceneManager*) override
    {
        return new TestAnimator(run_);
    }

    u32 runs = 0;

private:
    std::function<void(scene::ISceneNode*, u32)> run_;
};

/// The mesh operations of a mesh without buffers, over `IMesh` or `IAnimatedMesh`.
template <class Base>
class NoBuffers : public Base
{
public:
    u32 getMeshBufferCount() const override { return 0; }
    scene::IMeshBuffer* getMeshBuffer(u32) const override { return nullptr; }
    scene::IMeshBuffer* getMeshBuffer(const video::SMaterial&) const override { return nullptr; }
    const core::box3df& getBoundingBox() const override { return box_; }
    void setBoundingBox(const core::box3df& box) override { box_ = box; }
    void setMaterialFlag(video::EMaterialFlag, bool) override {}
    void setHardwareMappingHint(scene::EHardwareMappingHint, scene::EBufferType) override {}
    void setDirty(scene::EBufferType) override {}

private:
    core::box3df box_;
};

/// An animated mesh of one frame, itself, as a loader of a static format might hand it out.
class EmptyMesh : public NoBuffers<scene::IAnimatedMesh>
{
public:
    u32 getFrameCount() const override { return 1; }
    f32 getAnimationSpeed() const override { return 0; }
    void setAnimationSpeed(f32) override {}
    scene::IMesh* getMesh(s32, s32, s32, s32) override { return this; }
};

/// A scene manager over a recording driver and the real file system.
struct SceneFixture
{
    RefPtr<RecordingDriver> driver = makeRef<RecordingDriver>();
    RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    RefPtr<scene::ISceneManager> scene = adopt(scene::createSceneManager(driver.get(), fileSystem.get()));

    /// A new node under `parent` (null: the root), owned by the scene.
    TestNode* addNode(scene::ISceneNode* parent = nullptr, s32 id = -1,
                      const core::vector3df& position = core::vector3df(0, 0, 0))
    {
        auto node = makeRef<TestNode>(parent ? parent : scene->getRootSceneNode(), scene.get(), id, position);
        return node.get();
    }
};

} // namespace kel::test
