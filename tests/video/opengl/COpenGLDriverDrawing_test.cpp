#include "HookRenderer.h"
#include "OpenGLFixture.h"

#include "kel/scene/CFrameListMesh.h"
#include "kel/scene/CMesh.h"
#include "kel/scene/CMeshBuffer.h"
#include "kel/scene/IAnimatedMeshSceneNode.h"
#include "kel/scene/IMeshSceneNode.h"
#include "kel/scene/ISceneManager.h"
#include "video/image/CImage.h"

#include <algorithm>
#include <functional>
#include <utility>

using namespace kel;
using namespace kel::video;

namespace
{

/// Counts what the driver asks of it; draws with whatever state is current.
class CountingRenderer : public IMaterialRenderer
{
public:
    void onSetMaterial(const SMaterial&, const SMaterial&, bool, IMaterialRendererServices*) override { ++set; }
    bool onRender(IMaterialRendererServices*, EVertexType) override
    {
        ++rendered;
        return true;
    }
    void onUnsetMaterial() override { ++unset; }

    u32 set = 0;
    u32 rendered = 0;
    u32 unset = 0;
};

class OpenGLDrawingTest : public test::OpenGLDriverTest
{
protected:
    void SetUp() override
    {
        OpenGLDriverTest::SetUp();
        if (!IsSkipped() && !HasFatalFailure())
            driver_->beginScene(true, true, SColor(0xFF000000), SExposedWindowData(), nullptr);
    }

    /// A quad over the whole window, in clip space, in one colour.
    void quad(SColor color, EVertexType type = VERTEX_STANDARD)
    {
        const u16 indices[6] = {0, 1, 2, 0, 2, 3};
        const core::vector3df corners[4] = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
        if (type == VERTEX_TANGENTS)
        {
            SVertexTangents vertices[4];
            for (u32 i = 0; i < 4; ++i)
            {
                vertices[i].position = corners[i];
                vertices[i].color = color;
            }
            driver_->drawVertexPrimitiveList(vertices, 4, indices, 2, type, PRIMITIVE_TRIANGLES, INDEX_16_BIT);
            return;
        }
        SVertex vertices[4];
        for (u32 i = 0; i < 4; ++i)
            vertices[i] = SVertex(corners[i], {0, 0, 1}, color, {0, 0});
        driver_->drawVertexPrimitiveList(vertices, 4, indices, 2, type, PRIMITIVE_TRIANGLES, INDEX_16_BIT);
    }

    static SMaterial unlit()
    {
        SMaterial m;
        m.Lighting = false;
        m.BackfaceCulling = false;
        return m;
    }
};

TEST_F(OpenGLDrawingTest, EqualMaterialsAreAppliedOnceAndRenderedEachDraw)
{
    const auto counting = makeRef<CountingRenderer>();
    const s32 type = driver_->addMaterialRenderer(counting.get(), "counting");
    ASSERT_EQ(type, 24);
    SMaterial m = unlit();
    m.MaterialType = type;
    driver_->setMaterial(m);
    quad(SColor(0xFFFFFFFF));
    driver_->setMaterial(m);
    quad(SColor(0xFFFFFFFF));
    EXPECT_EQ(counting->set, 1u);
    EXPECT_EQ(counting->rendered, 2u);

    // A texture matrix that was missing before and is the identity now changes nothing.
    m.TextureLayer[0].setTextureMatrix(core::matrix4());
    driver_->setMaterial(m);
    quad(SColor(0xFFFFFFFF));
    EXPECT_EQ(counting->set, 1u);

    m.Thickness = 3;
    driver_->setMaterial(m);
    quad(SColor(0xFFFFFFFF));
    EXPECT_EQ(counting->set, 2u);

    // 2D drawing in between asks for every state again, and the renderer in force is unset once.
    driver_->draw2DRectangle(SColor(0xFF000000), core::rect<s32>(0, 0, 1, 1), nullptr);
    EXPECT_EQ(counting->unset, 1u);
    quad(SColor(0xFFFFFFFF));
    EXPECT_EQ(counting->set, 3u);
    driver_->setMaterial(unlit());
    quad(SColor(0xFFFFFFFF));
    EXPECT_EQ(counting->unset, 2u);
}

/// A renderer of the application that runs a hook when it is set, rendered or unset, and tells when it is
/// destroyed, which happens with the driver that holds it.
class HookRenderer : public IMaterialRenderer
{
public:
    HookRenderer(std::function<void()> whenAsked, bool& destroyed) : hook_(std::move(whenAsked)), gone_(destroyed) {}
    ~HookRenderer() override { gone_ = true; }
    void onSetMaterial(const SMaterial&, const SMaterial&, bool, IMaterialRendererServices*) override { hook_(); }
    bool onRender(IMaterialRendererServices*, EVertexType) override
    {
        hook_();
        return true;
    }
    void onUnsetMaterial() override { hook_(); }

private:
    std::function<void()> hook_;
    bool& gone_;
};

// The device, and with it the application's last reference to the driver, may go in a material renderer that a
// draw call asked: the call ends without touching what was freed, and the driver goes when it returns.
TEST_F(OpenGLDrawingTest, TheLastReferenceDroppedInsideADrawEndsTheDriverAfterIt)
{
    struct Call
    {
        const char* what;
        bool inForceBefore; // the renderer is in force when the call begins, as the last one drawn with
        std::function<void()> call;
    };
    const Call calls[] = {
        {"drawVertexPrimitiveList", false, [this] { quad(SColor(0xFFFFFFFF)); }},
        {"draw3DBox", false,
         [this] { static_cast<IVideoDriver*>(driver_)->draw3DBox(core::box3df(-1, -1, -1, 1, 1, 1)); }},
        {"draw2DRectangle", true,
         [this] { driver_->draw2DRectangle(SColor(0xFF000000), core::rect<s32>(0, 0, 4, 4), nullptr); }},
    };
    for (const Call& c : calls)
    {
        SCOPED_TRACE(c.what);
        if (!device_)
            device_ = adopt(new CSDLDevice(creationParameters()));
        driver_ = dynamic_cast<COpenGLDriver*>(device_->getVideoDriver());
        ASSERT_NE(driver_, nullptr);
        bool armed = false, gone = false;
        auto renderer = makeRef<HookRenderer>(
            [&]
            {
                if (std::exchange(armed, false))
                    device_ = nullptr;
            },
            gone);
        SMaterial m = unlit();
        m.MaterialType = driver_->addMaterialRenderer(renderer.get(), "hook");
        renderer = nullptr; // the driver holds it alone
        driver_->setMaterial(m);
        if (c.inForceBefore)
            quad(SColor(0xFFFFFFFF));
        armed = true;
        c.call();
        EXPECT_FALSE(device_);
        EXPECT_TRUE(gone);
        driver_ = nullptr;
    }
}

/// A mesh of one quad from x = `left` to `right` in clip space, in one colour, drawn with `material`.
RefPtr<scene::CMesh> quadMesh(f32 left, f32 right, SColor color, const SMaterial& material)
{
    auto buffer = makeRef<scene::CMeshBuffer<SVertex>>();
    for (const auto& [x, y] : {std::pair(left, -1.0f), {left, 1.0f}, {right, 1.0f}, {right, -1.0f}})
        buffer->vertices.push_back(SVertex({x, y, 0}, {0, 0, -1}, color, {0, 0}));
    buffer->indices = {0, 1, 2, 0, 2, 3};
    buffer->getMaterial() = material;
    buffer->recalculateBoundingBox();
    auto mesh = makeRef<scene::CMesh>();
    mesh->addMeshBuffer(buffer.get());
    mesh->recalculateBoundingBox();
    return mesh;
}

// The application's renderer gives the node another mesh while the driver draws the node's only reference to the
// old one: the frame shows the old mesh whole and the next one the new mesh.
TEST_F(OpenGLDrawingTest, AMeshReplacedInsideItsOwnDrawIsDrawnToTheEndOfTheFrame)
{
    scene::ISceneManager* scene = device_->getSceneManager();
    auto renderer = makeRef<test::HookRenderer>();
    std::function<void()>& duringDraw = renderer->whenSet;
    SMaterial hooked = unlit();
    hooked.MaterialType = driver_->addMaterialRenderer(renderer.get(), "hook");
    for (const bool animated : {false, true})
    {
        SCOPED_TRACE(animated ? "animated mesh node" : "mesh node");
        scene->clear();
        auto left = quadMesh(-1, 0, SColor(0xFFFF0000), hooked);
        auto right = quadMesh(0, 1, SColor(0xFF00FF00), unlit());
        std::function<void()> replace;
        if (animated)
        {
            scene::IAnimatedMeshSceneNode* node =
                scene->addAnimatedMeshSceneNode(makeRef<scene::CFrameListMesh>(left.get()).get());
            auto frames = makeRef<scene::CFrameListMesh>(right.get());
            replace = [node, frames] { node->setMesh(frames.get()); };
        }
        else
        {
            scene::IMeshSceneNode* node = scene->addMeshSceneNode(left.get());
            replace = [node, right] { node->setMesh(right.get()); };
        }
        left = nullptr; // the node holds the mesh it draws alone
        duringDraw = replace;
        driver_->beginScene(true, true, SColor(0xFF000000), SExposedWindowData(), nullptr);
        scene->drawAll();
        EXPECT_FALSE(duringDraw) << "the renderer was never asked";
        EXPECT_EQ(pixel(Width / 4, Height / 2), SColor(0xFFFF0000));
        EXPECT_EQ(pixel(3 * Width / 4, Height / 2), SColor(0xFF000000));
        driver_->beginScene(true, true, SColor(0xFF000000), SExposedWindowData(), nullptr);
        scene->drawAll();
        EXPECT_EQ(pixel(Width / 4, Height / 2), SColor(0xFF000000));
        EXPECT_EQ(pixel(3 * Width / 4, Height / 2), SColor(0xFF00FF00));
    }
}

TEST_F(OpenGLDrawingTest, BeginSceneClearsOnlyWhatItIsAsked)
{
    driver_->beginScene(true, true, SColor(0xFF00FF00), SExposedWindowData(), nullptr);
    SMaterial noDepthWrites = unlit();
    noDepthWrites.ZWriteEnable = false;
    driver_->setMaterial(noDepthWrites);
    quad(SColor(0xFFFF0000));
    driver_->beginScene(false, false, SColor(0xFF0000FF), SExposedWindowData(), nullptr);
    EXPECT_EQ(pixel(1, 1), SColor(0xFFFF0000)) << "nothing was cleared";
    driver_->beginScene(false, true, SColor(0xFF0000FF), SExposedWindowData(), nullptr);
    EXPECT_EQ(pixel(1, 1), SColor(0xFFFF0000)) << "only depth was cleared";
    EXPECT_TRUE(driver_->getLastMaterial().ZWriteEnable);
    GLboolean depthMask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_EQ(depthMask, GL_TRUE);
}

TEST_F(OpenGLDrawingTest, VertexColoursArriveWithAndWithoutBGRAArrays)
{
    driver_->setMaterial(unlit());
    quad(SColor(0xFF102030));
    EXPECT_EQ(pixel(2, 2), SColor(0xFF102030));
    driver_->extensionsForTesting().setExtension(EXTENSION_ARB_vertex_array_bgra, false);
    driver_->extensionsForTesting().setExtension(EXTENSION_EXT_vertex_array_bgra, false);
    quad(SColor(0xFF405060));
    EXPECT_EQ(pixel(2, 2), SColor(0xFF405060));
}

TEST_F(OpenGLDrawingTest, PrimitiveCountsBecomeIndexCounts)
{
    driver_->beginScene(true, true, SColor(0xFF000000), SExposedWindowData(), nullptr);
    driver_->setMaterial(unlit());
    // A strip of two triangles passes 4 indices, the whole quad.
    const SVertex strip[4] = {
        {{-1, -1, 0}, {0, 0, 1}, SColor(0xFFFFFFFF), {0, 0}},
        {{-1, 1, 0}, {0, 0, 1}, SColor(0xFFFFFFFF), {0, 0}},
        {{1, -1, 0}, {0, 0, 1}, SColor(0xFFFFFFFF), {0, 0}},
        {{1, 1, 0}, {0, 0, 1}, SColor(0xFFFFFFFF), {0, 0}},
    };
    const u16 indices[4] = {0, 1, 2, 3};
    driver_->drawVertexPrimitiveList(strip, 4, indices, 2, VERTEX_STANDARD, PRIMITIVE_TRIANGLE_STRIP, INDEX_16_BIT);
    EXPECT_EQ(pixel(1, 1), SColor(0xFFFFFFFF));
    EXPECT_EQ(pixel(Width - 2, Height - 2), SColor(0xFFFFFFFF));
    driver_->endScene();
    EXPECT_EQ(driver_->getPrimitiveCountDrawn(0), 2u);

    // Points draw the first vertices in order, whatever the indices say.
    driver_->beginScene(true, true, SColor(0xFF000000), SExposedWindowData(), nullptr);
    const f32 x = 1.0f / f32(Width);
    const f32 y = 1.0f / f32(Height);
    const SVertex points[2] = {
        {{x, y, 0}, {0, 0, 1}, SColor(0xFFFF0000), {0, 0}},
        {{-1 + x, 1 - y, 0}, {0, 0, 1}, SColor(0xFF00FF00), {0, 0}},
    };
    const u16 backwards[2] = {1, 1};
    driver_->drawVertexPrimitiveList(points, 2, backwards, 1, VERTEX_STANDARD, PRIMITIVE_POINTS, INDEX_16_BIT);
    EXPECT_EQ(pixel(Width / 2, Height / 2 - 1), SColor(0xFFFF0000));
    EXPECT_EQ(pixel(0, 0), SColor(0xFF000000)) << "the second vertex is not drawn";

    // Nothing at all for empty lists.
    driver_->drawVertexPrimitiveList(points, 0, backwards, 1, VERTEX_STANDARD, PRIMITIVE_POINTS, INDEX_16_BIT);
    driver_->drawVertexPrimitiveList(points, 2, backwards, 0, VERTEX_STANDARD, PRIMITIVE_POINTS, INDEX_16_BIT);
    driver_->endScene();
    EXPECT_EQ(driver_->getPrimitiveCountDrawn(0), 1u);
}

TEST_F(OpenGLDrawingTest, TangentArraysAreSwitchedOffAfterTheDraw)
{
    driver_->setMaterial(unlit());
    quad(SColor(0xFF808080), VERTEX_TANGENTS);
    EXPECT_EQ(pixel(3, 3), SColor(0xFF808080));
    for (const GLenum unit : {GL_TEXTURE0, GL_TEXTURE1, GL_TEXTURE2})
    {
        driver_->extensions().glClientActiveTextureARB(unit);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY)) << unit - GL_TEXTURE0;
    }
    driver_->extensions().glClientActiveTextureARB(GL_TEXTURE0);
    driver_->stateCache().invalidate();
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
}

TEST_F(OpenGLDrawingTest, MaterialColoursGoToGL)
{
    SMaterial m;
    m.ColorMaterial = COLOR_MATERIAL_NONE;
    m.AmbientColor = SColor(0xFF112233);
    m.EmissiveColor = SColor(0xFF445566);
    m.Shininess = 0;
    m.SpecularColor = SColor(0xFFFFFFFF);
    driver_->setMaterial(m);
    quad(SColor(0xFFFFFFFF));
    GLfloat color[4] = {};
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, color);
    EXPECT_FLOAT_EQ(color[0], 0x11 / 255.0f);
    glGetMaterialfv(GL_FRONT, GL_EMISSION, color);
    EXPECT_FLOAT_EQ(color[2], 0x66 / 255.0f);
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, color);
    EXPECT_FLOAT_EQ(color[0], 0.0f) << "no shininess, no highlight";
    EXPECT_FLOAT_EQ(color[3], 1.0f);

    m.Shininess = 20;
    driver_->setMaterial(m);
    quad(SColor(0xFFFFFFFF));
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, color);
    EXPECT_FLOAT_EQ(color[0], 1.0f);
}

TEST_F(OpenGLDrawingTest, WithoutMultitexturingTwoLayerTypesDrawTheirFirstLayer)
{
    const auto image = makeRef<CImage>(A8R8G8B8, core::dimension2d<u32>(2, 2));
    image->fill(SColor(0xFF804020));
    ITexture* first = driver_->addTextureFromImage("first", image.get(), nullptr);
    image->fill(SColor(0xFFFFFFFF));
    ITexture* second = driver_->addTextureFromImage("second", image.get(), nullptr);
    driver_->extensionsForTesting().multiTexture = false;
    driver_->extensionsForTesting().maxTextureUnits = 1;
    for (const s32 type : {MATERIAL_SOLID_2_LAYER, MATERIAL_DETAIL_MAP, MATERIAL_LIGHTMAP_M4})
    {
        SMaterial m = unlit();
        m.MaterialType = type;
        m.TextureLayer[0].Texture = first;
        m.TextureLayer[1].Texture = second;
        driver_->setMaterial(m);
        quad(SColor(0xFFFFFFFF));
        const SColor seen = pixel(4, 4);
        EXPECT_NEAR(seen.getRed(), 0x80, 2) << type;
        EXPECT_NEAR(seen.getGreen(), 0x40, 2) << type;
    }
}

} // namespace

TEST_F(OpenGLDrawingTest, ValuesBeyondWhatGLTakesDrawAsTheNearestItTakes)
{
    // The quad lies 50 units before the local viewer, whose view is squeezed in depth to reach it; GL lights
    // its corners, at sqrt(2) from the axis of the lights, which stand `distance` before it.
    core::matrix4 world;
    world.setTranslation({0, 0, -50});
    core::matrix4 projection;
    projection.setScale({1, 1, 0.01f});
    auto litBy = [&](SLight light, f32 distance)
    {
        driver_->setTransform(TRANSFORM_PROJECTION, projection);
        driver_->setTransform(TRANSFORM_WORLD, world);
        driver_->removeAllDynamicLights();
        light.Position = {0, 0, distance - 50};
        light.Direction = {0, 0, -1};
        driver_->addDynamicLight(light);
        SMaterial material;
        material.ColorMaterial = COLOR_MATERIAL_NONE;
        material.AmbientColor = SColor(0xFF000000);
        material.BackfaceCulling = false;
        driver_->setMaterial(material);
        quad(SColor(0xFFFFFFFF));
    };
    // The corners are 35 degrees off the axis of a spot 2 units away, 4 degrees off one 20 units away.
    auto spot = [&](f32 outerCone, f32 falloff, f32 distance)
    {
        SLight light;
        light.Type = LIGHT_SPOT;
        light.OuterCone = outerCone;
        light.Falloff = falloff;
        litBy(light, distance);
    };
    auto specular = [&](f32 shininess)
    {
        driver_->setTransform(TRANSFORM_PROJECTION, projection);
        driver_->setTransform(TRANSFORM_WORLD, world);
        driver_->removeAllDynamicLights();
        SLight light;
        light.Type = LIGHT_DIRECTIONAL;
        light.Direction = core::vector3df(0, -0.2f, -0.98f).normalize();
        light.DiffuseColor = SColorf(0, 0, 0);
        driver_->addDynamicLight(light);
        SMaterial material;
        material.ColorMaterial = COLOR_MATERIAL_NONE;
        material.AmbientColor = material.DiffuseColor = SColor(0xFF000000);
        material.SpecularColor = SColor(0xFFFFFFFF);
        material.Shininess = shininess;
        material.BackfaceCulling = false;
        driver_->setMaterial(material);
        quad(SColor(0xFFFFFFFF));
    };
    auto attenuated = [&](f32 linear)
    {
        SLight light;
        light.Attenuation = {1.0f, linear, 0.0f};
        litBy(light, 2.0f);
    };
    // Each draws with a value before the one beyond what GL takes, and then with the nearest GL takes.
    struct SCase
    {
        const c8* name;
        std::function<void(f32)> draw;
        f32 before, beyond, nearest;
    };
    const SCase cases[] = {
        {"shininess", specular, 5.0f, 200.0f, 128.0f},
        {"negative shininess", specular, 5.0f, -3.0f, 0.0f},
        {"spot cut-off between 90 and 180", [&](f32 cone) { spot(cone, 0.0f, 2.0f); }, 20.0f, 100.0f, 90.0f},
        {"spot cut-off above 180", [&](f32 cone) { spot(cone, 0.0f, 2.0f); }, 20.0f, 270.0f, 180.0f},
        {"negative spot cut-off", [&](f32 cone) { spot(cone, 0.0f, 2.0f); }, 90.0f, -10.0f, 0.0f},
        {"spot falloff", [&](f32 falloff) { spot(90.0f, falloff, 20.0f); }, 1.0f, 200.0f, 128.0f},
        {"negative spot falloff", [&](f32 falloff) { spot(90.0f, falloff, 20.0f); }, 100.0f, -1.0f, 0.0f},
        {"negative attenuation", attenuated, 1.0f, -0.3f, 0.0f},
    };
    for (const SCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        auto after = [&](f32 value)
        {
            driver_->beginScene(true, true, SColor(0xFF000000), SExposedWindowData(), nullptr);
            testCase.draw(testCase.before);
            testCase.draw(value);
            return pixel(Width / 2, Height / 2);
        };
        const SColor nearest = after(testCase.nearest);
        EXPECT_NE(nearest, after(testCase.before)) << "the case does not tell the values apart";
        EXPECT_EQ(after(testCase.beyond), nearest);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    driver_->endScene();
}

TEST_F(OpenGLDrawingTest, APointListLeavesNoPointStateBehind)
{
    // The four corners of a quad inside the window, drawn as points 8 pixels wide.
    auto cloud = [this]
    {
        SMaterial material = unlit();
        material.PointCloud = true;
        material.Thickness = 8.0f;
        driver_->setMaterial(material);
        SVertex vertices[4];
        const f32 corners[4][2] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}};
        for (u32 i = 0; i < 4; ++i)
            vertices[i] = SVertex({corners[i][0], corners[i][1], 0.5f}, {0, 0, 1}, SColor(0xFFFFFFFF), {0, 0});
        const u16 indices[6] = {0, 1, 2, 0, 2, 3};
        driver_->drawVertexPrimitiveList(vertices, 4, indices, 2, VERTEX_STANDARD, PRIMITIVE_TRIANGLES, INDEX_16_BIT);
        const std::vector<u32> words = frame();
        return std::count(words.begin(), words.end(), 0xFFFFFFFFu);
    };
    EXPECT_EQ(cloud(), 4 * 8 * 8);

    for (const EPrimitiveType type : {PRIMITIVE_POINTS, PRIMITIVE_POINT_SPRITES})
    {
        SCOPED_TRACE(type);
        driver_->beginScene(true, true, SColor(0xFF000000), SExposedWindowData(), nullptr);
        SMaterial material = unlit();
        material.Thickness = 2.0f;
        driver_->setMaterial(material);
        const SVertex point({0, 0, 0.5f}, {0, 0, 1}, SColor(0xFF00FF00), {0, 0});
        const u16 index = 0;
        driver_->drawVertexPrimitiveList(&point, 1, &index, 1, VERTEX_STANDARD, type, INDEX_16_BIT);
        driver_->beginScene(true, true, SColor(0xFF000000), SExposedWindowData(), nullptr);
        EXPECT_EQ(cloud(), 4 * 8 * 8);
    }
    driver_->endScene();
}

TEST_F(OpenGLDrawingTest, ASpotConeBetween90And180DrawsAsTheNearerOfTheTwo)
{
    // A floor filling the window (clip space, seen straight on) under a spot light a quarter above it, aimed away
    // from it and 30 degrees up: GL lights the vertices inside the cone by the light's ambient colour alone, so
    // a pixel is white inside the cone and black outside, and the model is the cone itself.
    const f32 height = 0.25f, up = 30 * core::DEGTORAD;
    const core::vector3df axis(0, std::cos(up), std::sin(up));
    constexpr u32 Columns = Width / 2, Rows = Height / 2;
    std::vector<SVertex> vertices;
    for (u32 row = 0; row <= Rows; ++row)
        for (u32 column = 0; column <= Columns; ++column)
            vertices.push_back(SVertex({2.0f * f32(column) / Columns - 1, 1 - 2.0f * f32(row) / Rows, 0}, {0, 0, 1},
                                       SColor(0xFFFFFFFF), {0, 0}));
    std::vector<u16> indices;
    for (u32 row = 0; row < Rows; ++row)
        for (u32 column = 0; column < Columns; ++column)
        {
            const u16 corner = u16(row * (Columns + 1) + column), below = u16(corner + Columns + 1);
            indices.insert(indices.end(), {corner, u16(corner + 1), u16(below + 1), corner, u16(below + 1), below});
        }
    auto drawn = [&](f32 outerCone)
    {
        driver_->beginScene(true, true, SColor(0xFF000000), SExposedWindowData(), nullptr);
        driver_->setTransform(TRANSFORM_PROJECTION, core::matrix4());
        driver_->setTransform(TRANSFORM_VIEW, core::matrix4());
        driver_->setTransform(TRANSFORM_WORLD, core::matrix4());
        driver_->setAmbientLight(SColorf(0, 0, 0, 1));
        driver_->removeAllDynamicLights();
        SLight light;
        light.Type = LIGHT_SPOT;
        light.AmbientColor = SColorf(1, 1, 1);
        light.DiffuseColor = light.SpecularColor = SColorf(0, 0, 0);
        light.Falloff = 0;
        light.OuterCone = outerCone;
        light.Position = {0, 0, height};
        light.Direction = axis;
        driver_->addDynamicLight(light);
        SMaterial material;
        material.ColorMaterial = COLOR_MATERIAL_NONE;
        material.AmbientColor = SColor(0xFFFFFFFF);
        material.DiffuseColor = material.SpecularColor = material.EmissiveColor = SColor(0xFF000000);
        material.BackfaceCulling = false;
        driver_->setMaterial(material);
        driver_->drawVertexPrimitiveList(vertices.data(), u32(vertices.size()), indices.data(), indices.size() / 3,
                                         VERTEX_STANDARD, PRIMITIVE_TRIANGLES, INDEX_16_BIT);
        return frame();
    };
    // The pixels that differ from the cone of `degrees` around the axis, by the floor point at each pixel's centre.
    auto differences = [&](const std::vector<u32>& pixels, f64 degrees)
    {
        u32 count = 0;
        for (u32 y = 0; y < Height; ++y)
            for (u32 x = 0; x < Width; ++x)
            {
                const core::vector3d<f64> toPoint((x + 0.5) * 2 / Width - 1, 1 - (y + 0.5) * 2 / Height, -height);
                const f64 cosine =
                    toPoint.dotProduct(core::vector3d<f64>(axis.X, axis.Y, axis.Z)) / toPoint.getLength();
                const bool inside = degrees >= 180 || cosine >= std::cos(degrees * core::DEGTORAD64);
                const bool white = ((pixels[y * Width + x] >> 16) & 0xFF) > 127;
                count += inside != white;
            }
        return count;
    };

    // Where the cone's edge crosses the floor, GL's shading between vertices blurs the picture by a cell or so.
    constexpr u32 Edge = 2 * Width;
    struct SCase
    {
        f32 cone, nearer;
    };
    for (const SCase c : {SCase{100, 90}, SCase{134, 90}, SCase{135, 180}, SCase{179, 180}})
    {
        SCOPED_TRACE(c.cone);
        const std::vector<u32> pixels = drawn(c.cone);
        EXPECT_LE(differences(pixels, c.nearer), c.nearer == 180 ? 0 : Edge);
    }
    EXPECT_GT(differences(drawn(90), 180), Width * Height / 2) << "the two cones GL takes light the same floor";
    // A cone of 179 degrees misses only a sliver of the floor, around the point behind the light on its axis.
    EXPECT_LE(differences(drawn(179), 179), 4u);
    driver_->endScene();
}
