#include "HookRenderer.h"
#include "MemoryFiles.h"
#include "RealDevice.h"
#include "SceneTesting.h"
#include "ShapeTesting.h"
#include "kel/io/IAttributes.h"
#include "kel/scene/CFrameListMesh.h"
#include "kel/scene/CMesh.h"
#include "kel/scene/CMeshBuffer.h"
#include "kel/scene/IAnimatedMeshSceneNode.h"
#include "kel/scene/IBillboardTextSceneNode.h"
#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/ILightManager.h"
#include "kel/scene/IMeshSceneNode.h"
#include "kel/scene/ITerrainSceneNode.h"
#include "kel/scene/IVolumeLightSceneNode.h"
#include "kel/video/IImage.h"
#include "kel/video/IImagePresenter.h"
#include "video/software/CSoftwareDriver.h"
#include "video/software/corvid/CCorvidVideoDriver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

namespace kel::scene
{
namespace
{

using core::vector3df;

/// What one draw call read: its counts and the sum of the squared coordinates of the positions its indices name.
struct SDrawn
{
    u32 vertices = 0;
    u32 indices = 0;
    vector3df squares;
    bool operator==(const SDrawn&) const = default;
};

void PrintTo(const SDrawn& d, std::ostream* out)
{
    *out << d.vertices << " vertices, " << d.indices << " indices, squares " << d.squares.X << " " << d.squares.Y << " "
         << d.squares.Z;
}

/// A driver that, like a hardware driver calling a material renderer of the application, runs `duringDraw`
/// inside a draw call after it has taken the arrays and before it reads them.
class HookDriver : public test::RecordingDriver
{
public:
    void drawMeshBuffer(const IMeshBuffer* buffer) override
    {
        if (buffer)
            drawVertexPrimitiveList(buffer->getVertices(), buffer->getVertexCount(), buffer->getIndices(),
                                    buffer->getIndexCount() / 3, buffer->getVertexType(), video::PRIMITIVE_TRIANGLES,
                                    buffer->getIndexType());
    }
    void drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices, u32 primitiveCount,
                                 video::EVertexType vertexType, video::EPrimitiveType,
                                 video::EIndexType indexType) override
    {
        if (auto hook = std::exchange(duringDraw, nullptr))
            hook();
        SDrawn d{vertexCount, 3 * primitiveCount, {}};
        const auto* bytes = static_cast<const u8*>(vertices);
        for (u32 k = 0; k < d.indices; ++k)
        {
            const u32 index = indexType == video::INDEX_32_BIT ? static_cast<const u32*>(indices)[k]
                                                               : static_cast<const u16*>(indices)[k];
            const vector3df& p =
                reinterpret_cast<const video::SVertex*>(bytes + index * video::getVertexPitch(vertexType))->position;
            d.squares += p * p;
        }
        drawn.push_back(d);
    }

    std::function<void()> duringDraw;
    std::vector<SDrawn> drawn;
};

/// A mesh of one triangle, `size` across, whose only holder is the caller.
RefPtr<CMesh> triangle(f32 size)
{
    auto buffer = makeRef<CMeshBuffer<video::SVertex>>();
    buffer->vertices = {video::SVertex(0, 0, 0, 0, 0, -1, video::SColor(0xFFFFFFFF), 0, 0),
                        video::SVertex(size, 0, 0, 0, 0, -1, video::SColor(0xFFFFFFFF), 1, 0),
                        video::SVertex(0, size, 0, 0, 0, -1, video::SColor(0xFFFFFFFF), 0, 1)};
    buffer->indices = {0, 1, 2};
    buffer->recalculateBoundingBox();
    auto mesh = makeRef<CMesh>();
    mesh->addMeshBuffer(buffer.get());
    mesh->recalculateBoundingBox();
    return mesh;
}

/// A RAW heightmap of `size` x `size` 8-bit samples, all `height`.
RefPtr<io::IReadFile> flatHeights(u32 size, u8 height) { return test::readFile(std::vector<u8>(size * size, height)); }

/// Reads the node's own attributes back with one whole number changed.
void reread(ISceneNode& node, const c8* name, s32 value)
{
    auto in = adopt(io::createAttributes());
    node.serializeAttributes(in.get());
    in->setInt(name, value);
    node.deserializeAttributes(in.get());
}

struct SLetGo
{
    const char* node;
    /// Makes the node, drawn in front of the camera; the scene holds it, and it holds what it draws alone.
    std::function<ISceneNode*(ISceneManager&)> make;
    /// Makes the node let go of what it draws.
    std::function<void(ISceneNode&)> letGo;
};

// A node told, inside its own draw, to let go of what it draws keeps it until its render returns: that frame
// shows what it drew before, and the next one what it was given.
TEST(NodesTold, ToLetGoOfWhatTheyDrawKeepItUntilTheirRenderReturns)
{
    auto font = makeRef<test::FakeBitmapFont>();
    font->bank->addTexture(makeRef<test::SizedTexture>(64, 64).get());
    font->glyphs[L'A'] = font->bank->addGlyph(0, core::recti(0, 0, 8, 8));
    // A second texture, so that the text is drawn in two calls.
    font->bank->addTexture(makeRef<test::SizedTexture>(64, 64).get());
    font->glyphs[L'B'] = font->bank->addGlyph(1, core::recti(0, 0, 8, 8));
    const SLetGo cases[] = {
        {"mesh", [](ISceneManager& s) { return s.addMeshSceneNode(triangle(1).get()); },
         [](ISceneNode& n) { static_cast<IMeshSceneNode&>(n).setMesh(triangle(2).get()); }},
        {"animated mesh",
         [](ISceneManager& s) { return s.addAnimatedMeshSceneNode(makeRef<CFrameListMesh>(triangle(1).get()).get()); },
         [](ISceneNode& n)
         { static_cast<IAnimatedMeshSceneNode&>(n).setMesh(makeRef<CFrameListMesh>(triangle(2).get()).get()); }},
        {"water surface", [](ISceneManager& s) { return s.addWaterSurfaceSceneNode(triangle(1).get(), 0); },
         [](ISceneNode& n) { static_cast<IMeshSceneNode&>(n).setMesh(triangle(2).get()); }},
        {"octree", [](ISceneManager& s) { return s.addOctreeSceneNode(triangle(1).get()); },
         [](ISceneNode& n) { static_cast<IMeshSceneNode&>(n).setMesh(triangle(2).get()); }},
        {"cube", [](ISceneManager& s) { return s.addCubeSceneNode(1); }, [](ISceneNode& n) { reread(n, "Size", 2); }},
        {"sphere", [](ISceneManager& s) { return s.addSphereSceneNode(1, 8); },
         [](ISceneNode& n) { reread(n, "PolyCountX", 5); }},
        {"volume light", [](ISceneManager& s) { return s.addVolumeLightSceneNode(nullptr, -1, 4, 4); },
         [](ISceneNode& n) { static_cast<IVolumeLightSceneNode&>(n).setSubDivideU(6); }},
        {"terrain",
         [](ISceneManager& s) -> ISceneNode*
         {
             ITerrainSceneNode* terrain =
                 s.addTerrainSceneNode(static_cast<io::IReadFile*>(nullptr), nullptr, -1, vector3df(-4, -1, -4), {},
                                       {1, 1, 1}, video::SColor(0xFFFFFFFF), 2, 5, 0, true);
             return terrain->loadHeightmapRaw(flatHeights(9, 0).get(), 8) ? terrain : nullptr;
         },
         [](ISceneNode& n) { static_cast<ITerrainSceneNode&>(n).loadHeightmapRaw(flatHeights(5, 9).get(), 8); }},
        {"billboard text",
         [&font](ISceneManager& s) {
             return s.addBillboardTextSceneNode(font.get(), L"AA", nullptr, {2, 1}, vector3df(0.5f, 0.5f, 0));
         },
         [](ISceneNode& n) { static_cast<IBillboardTextSceneNode&>(n).setText(L"AAA"); }},
        {"billboard text of two textures",
         [&font](ISceneManager& s) {
             return s.addBillboardTextSceneNode(font.get(), L"AB", nullptr, {2, 1}, vector3df(0.5f, 0.5f, 0));
         },
         [](ISceneNode& n) { static_cast<IBillboardTextSceneNode&>(n).setText(L"BBA"); }},
        {"sky dome", [](ISceneManager& s) { return s.addSkyDomeSceneNode(nullptr, 8, 4); },
         [](ISceneNode& n) { reread(n, "HorizontalResolution", 6); }},
    };
    for (const SLetGo& c : cases)
    {
        SCOPED_TRACE(c.node);
        auto driver = makeRef<HookDriver>();
        auto fileSystem = adopt(io::createFileSystem());
        auto scene = adopt(createSceneManager(driver.get(), fileSystem.get()));
        scene->addCameraSceneNode(nullptr, vector3df(0.5f, 0.5f, -10), vector3df(0.5f, 0.5f, 0));
        ISceneNode* node = c.make(*scene);
        ASSERT_NE(node, nullptr);
        scene->drawAll();
        const std::vector<SDrawn> before = std::exchange(driver->drawn, {});
        ASSERT_FALSE(before.empty());

        driver->duringDraw = [&] { c.letGo(*node); };
        scene->drawAll();
        EXPECT_FALSE(driver->duringDraw) << "the hook never ran";
        EXPECT_EQ(std::exchange(driver->drawn, {}), before);
        scene->drawAll();
        ASSERT_FALSE(driver->drawn.empty());
        EXPECT_NE(driver->drawn.front(), before.front());
    }
}

/// Arms the renderer's hook as each node begins to render, after every node has registered.
class ArmingLightManager : public ILightManager
{
public:
    void beforeRender(core::array<RefPtr<ISceneNode>>&) override {}
    void afterRender() override {}
    void beforeRenderPass(ERenderPass) override {}
    void afterRenderPass(ERenderPass) override {}
    void beforeNodeRender(ISceneNode*) override
    {
        if (hook)
            (whenSet ? renderer->whenSet : renderer->whenAsked) = std::exchange(hook, nullptr);
    }
    void afterNodeRender(ISceneNode*) override {}
    RefPtr<test::HookRenderer> renderer;
    std::function<void()> hook;
    /// Arms the renderer's hook for the material it is handed rather than for the question whether it blends.
    bool whenSet = false;
};

class NoPresenter : public video::IImagePresenter
{
public:
    bool present(video::IImage*, void*, const core::rect<s32>*) override { return true; }
};

// The software drivers call no renderer of the application while they draw; the node asks one whether it blends
// as it draws, and that may give it another mesh: it draws the buffer in hand and then the new mesh.
TEST(NodesTold, ByTheirRendererOnTheSoftwareDriversDrawWhatTheyHold)
{
    NoPresenter presenter;
    for (const video::EDriverType type : {video::DRIVER_SOFTWARE, video::DRIVER_CORVID})
        for (const bool animated : {false, true})
        {
            SCOPED_TRACE(animated ? "animated mesh node" : "mesh node");
            SCOPED_TRACE(type);
            SDeviceCreationParameters parameters;
            parameters.WindowSize = {32, 24};
            auto fileSystem = adopt(io::createFileSystem());
            auto driver =
                adopt(type == video::DRIVER_SOFTWARE
                          ? video::createSoftwareDriver(parameters.WindowSize, false, fileSystem.get(), &presenter)
                          : video::createCorvidDriver(parameters, fileSystem.get(), &presenter));
            auto scene = adopt(createSceneManager(driver.get(), fileSystem.get()));
            scene->addCameraSceneNode(nullptr, vector3df(0.5f, 0.5f, -10), vector3df(0.5f, 0.5f, 0));
            auto lights = makeRef<ArmingLightManager>();
            lights->renderer = makeRef<test::HookRenderer>();
            scene->setLightManager(lights.get());
            auto old = triangle(1);
            old->getMeshBuffer(0)->getMaterial().MaterialType =
                driver->addMaterialRenderer(lights->renderer.get(), "asked");
            auto replacement = triangle(2);
            ISceneNode* node = nullptr;
            if (animated)
            {
                IAnimatedMeshSceneNode* a = scene->addAnimatedMeshSceneNode(makeRef<CFrameListMesh>(old.get()).get());
                auto frames = makeRef<CFrameListMesh>(replacement.get());
                lights->hook = [a, frames] { a->setMesh(frames.get()); };
                node = a;
            }
            else
            {
                IMeshSceneNode* m = scene->addMeshSceneNode(old.get());
                lights->hook = [m, replacement] { m->setMesh(replacement.get()); };
                node = m;
            }
            old = nullptr;
            driver->beginScene(true, true, video::SColor(0xFF000000), video::SExposedWindowData(), nullptr);
            scene->drawAll();
            driver->endScene();
            EXPECT_FALSE(lights->hook);
            EXPECT_FALSE(lights->renderer->whenAsked) << "the renderer was never asked while the node rendered";
            EXPECT_EQ(node->getMaterial(0).MaterialType, video::MATERIAL_SOLID);
            driver->beginScene(true, true, video::SColor(0xFF000000), video::SExposedWindowData(), nullptr);
            scene->drawAll();
            driver->endScene();
        }
}

/// A white square of side 3, facing the camera, about (`x`, `y`, 0), drawn unlit from both sides with `type`.
RefPtr<CMeshBuffer<video::SVertex>> square(f32 x, f32 y, s32 type)
{
    auto buffer = makeRef<CMeshBuffer<video::SVertex>>();
    const video::SColor white(0xFFFFFFFF);
    buffer->vertices = {video::SVertex(x - 1.5f, y - 1.5f, 0, 0, 0, -1, white, 0, 0),
                        video::SVertex(x + 1.5f, y - 1.5f, 0, 0, 0, -1, white, 1, 0),
                        video::SVertex(x + 1.5f, y + 1.5f, 0, 0, 0, -1, white, 1, 1),
                        video::SVertex(x - 1.5f, y + 1.5f, 0, 0, 0, -1, white, 0, 1)};
    buffer->indices = {0, 1, 2, 0, 2, 3};
    buffer->getMaterial().Lighting = false;
    buffer->getMaterial().BackfaceCulling = false;
    buffer->getMaterial().MaterialType = type;
    buffer->recalculateBoundingBox();
    return buffer;
}

/// A 64 x 48 frame drawn by a real driver.
struct DrivenFrame : test::RealDevice
{
    static SDeviceCreationParameters parametersFor(video::EDriverType type)
    {
        SDeviceCreationParameters parameters;
        parameters.DriverType = type;
        parameters.WindowSize = {64, 48};
        parameters.LoggingLevel = LOG_ERROR;
        return parameters;
    }

    explicit DrivenFrame(video::EDriverType type) : RealDevice(parametersFor(type)) {}

    /// Whether each of `points` (pixels from the top left) is lit in the next frame.
    std::vector<bool> draw(const std::vector<core::vector2di>& points)
    {
        const std::vector<u32> pixels = drawFrame();
        std::vector<bool> lit;
        for (const core::vector2di& p : points)
        {
            const size_t at = size_t(p.Y) * 64 + size_t(p.X);
            lit.push_back(at < pixels.size() && (pixels[at] & 0xFFFFFF) != 0);
        }
        return lit;
    }
};

struct SGivenAnother
{
    const char* node;
    /// Adds the node over `mesh` and gives the call that hands it another mesh.
    std::function<std::function<void(IMesh*)>(ISceneManager&, IMesh* mesh)> make;
};

// A node of the mesh kinds given another mesh while it draws, by the application's renderer when a driver hands
// it the material or when the node asks it whether it blends: that frame shows every buffer of the old mesh, and
// the next one the new mesh.
TEST(NodesTold, ByTheirRendererToTakeAnotherMeshDrawAllOfTheOldThenTheNew)
{
    const SGivenAnother nodes[] = {
        {"octree",
         [](ISceneManager& s, IMesh* mesh) -> std::function<void(IMesh*)>
         { return [node = s.addOctreeSceneNode(mesh)](IMesh* other) { node->setMesh(other); }; }},
        {"mesh",
         [](ISceneManager& s, IMesh* mesh) -> std::function<void(IMesh*)>
         { return [node = s.addMeshSceneNode(mesh)](IMesh* other) { node->setMesh(other); }; }},
        {"animated mesh",
         [](ISceneManager& s, IMesh* mesh) -> std::function<void(IMesh*)>
         {
             return [node = s.addAnimatedMeshSceneNode(makeRef<CFrameListMesh>(mesh).get())](IMesh* other)
             { node->setMesh(makeRef<CFrameListMesh>(other).get()); };
         }},
    };
    const struct
    {
        video::EDriverType driver;
        bool whenSet;
    } drivers[] = {{video::DRIVER_OPENGL, true},
                   {video::DRIVER_OPENGL, false},
                   {video::DRIVER_CORVID, false},
                   {video::DRIVER_SOFTWARE, false}};
    // The centres of the three old squares on the screen, then that of the new one.
    const std::vector<core::vector2di> centres = {{19, 17}, {32, 17}, {45, 17}, {32, 37}};
    for (const SGivenAnother& n : nodes)
        for (const auto& d : drivers)
        {
            SCOPED_TRACE(d.whenSet ? "handed the material" : "asked whether it blends");
            SCOPED_TRACE(d.driver);
            SCOPED_TRACE(n.node);
            DrivenFrame frame(d.driver);
            if (!frame.device)
            {
                EXPECT_EQ(d.driver, video::DRIVER_OPENGL) << "no device";
                continue;
            }
            ISceneManager* scene = frame.device->getSceneManager();
            scene->addCameraSceneNode(nullptr, vector3df(0, 0, -10), vector3df(0, 0, 0));
            auto lights = makeRef<ArmingLightManager>();
            lights->renderer = makeRef<test::HookRenderer>();
            lights->whenSet = d.whenSet;
            const s32 type = frame.device->getVideoDriver()->addMaterialRenderer(lights->renderer.get(), "hooked");
            auto old = makeRef<CMesh>();
            for (const f32 x : {-4.0f, 0.0f, 4.0f})
                old->addMeshBuffer(square(x, 2, type).get());
            old->recalculateBoundingBox();
            auto replacement = makeRef<CMesh>();
            replacement->addMeshBuffer(square(0, -4, type).get());
            replacement->recalculateBoundingBox();
            const std::function<void(IMesh*)> replace = n.make(*scene, old.get());
            old = nullptr;
            // The first frame, so that OpenGL hands the renderer its material in the first draw call.
            scene->setLightManager(lights.get());
            lights->hook = [replace, replacement] { replace(replacement.get()); };
            EXPECT_EQ(frame.draw(centres), (std::vector<bool>{true, true, true, false}));
            EXPECT_FALSE(lights->hook);
            EXPECT_FALSE(lights->renderer->whenSet || lights->renderer->whenAsked) << "the hook never ran";
            EXPECT_EQ(frame.draw(centres), (std::vector<bool>{false, false, false, true}));
            scene->setLightManager(nullptr);
        }
}

struct SRegistering
{
    const char* node;
    /// Adds the node over `mesh`, which it holds alone, and gives the call that makes it let go of it.
    std::function<std::function<void()>(ISceneManager&, CMesh& mesh, bool readOnly)> make;
};

// A renderer asked, as a node registers for its passes, whether it blends may give the node another mesh with
// fewer buffers: the registration walks what it began with or what the node now has, never past either.
TEST(NodesTold, ByTheirRendererWhileTheyRegisterWalkWhatTheyHold)
{
    auto replaceWithTriangle = [](auto& node) { return [&node] { node.setMesh(triangle(2).get()); }; };
    const SRegistering cases[] = {
        {"mesh",
         [&](ISceneManager& s, CMesh& mesh, bool readOnly)
         {
             IMeshSceneNode* node = s.addMeshSceneNode(&mesh);
             node->setReadOnlyMaterials(readOnly);
             return replaceWithTriangle(*node);
         }},
        {"animated mesh",
         [](ISceneManager& s, CMesh& mesh, bool readOnly) -> std::function<void()>
         {
             IAnimatedMeshSceneNode* node = s.addAnimatedMeshSceneNode(makeRef<CFrameListMesh>(&mesh).get());
             node->setReadOnlyMaterials(readOnly);
             return [node] { node->setMesh(makeRef<CFrameListMesh>(triangle(2).get()).get()); };
         }},
        {"octree",
         [&](ISceneManager& s, CMesh& mesh, bool) { return replaceWithTriangle(*s.addOctreeSceneNode(&mesh)); }},
    };
    NoPresenter presenter;
    for (const SRegistering& c : cases)
        for (const bool readOnly : {false, true})
        {
            SCOPED_TRACE(c.node);
            SCOPED_TRACE(readOnly ? "the buffers' materials" : "the node's materials");
            auto fileSystem = adopt(io::createFileSystem());
            auto driver = adopt(video::createSoftwareDriver({32, 24}, false, fileSystem.get(), &presenter));
            auto scene = adopt(createSceneManager(driver.get(), fileSystem.get()));
            scene->addCameraSceneNode(nullptr, vector3df(0.5f, 0.5f, -10), vector3df(0.5f, 0.5f, 0));
            auto renderer = makeRef<test::HookRenderer>();
            const s32 asked = driver->addMaterialRenderer(renderer.get(), "asked");
            // Four buffers, so that a walk that keeps the old count reads well past the new single material.
            auto old = makeRef<CMesh>();
            for (int i = 0; i < 4; ++i)
            {
                auto buffer = triangle(1);
                buffer->getMeshBuffer(0)->getMaterial().MaterialType = asked;
                old->addMeshBuffer(buffer->getMeshBuffer(0));
            }
            old->recalculateBoundingBox();
            renderer->whenAsked = c.make(*scene, *old, readOnly);
            old = nullptr;
            driver->beginScene(true, true, video::SColor(0xFF000000), video::SExposedWindowData(), nullptr);
            scene->drawAll();
            driver->endScene();
            EXPECT_FALSE(renderer->whenAsked) << "the renderer was never asked";
            driver->beginScene(true, true, video::SColor(0xFF000000), video::SExposedWindowData(), nullptr);
            scene->drawAll();
            driver->endScene();
        }
}

} // namespace
} // namespace kel::scene
