/*
 * Checks the driver as a whole: what it reports after its start, how it clears, and what happens
 * when its device or GL context goes away. The first tests compare the driver's answers with those
 * of the GL or with fixed values. The lifetime tests run tables of named functions, opening a new
 * device whenever the last case has released its own. One table makes objects within a frame and
 * drops them after their device; the other takes the context from a living driver and goes on
 * calling it.
 */
#include "OpenGLShaderTesting.h"

#include "kel/device/createDevice.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/gui/IGUISkin.h"
#include "kel/gui/IGUISpriteBank.h"
#include "kel/gui/IGUIWindow.h"
#include "kel/io/IAttributes.h"
#include "kel/scene/CMeshBuffer.h"
#include "kel/scene/IMeshGenerator.h"
#include "kel/scene/IMeshSceneNode.h"
#include "kel/scene/ISceneManager.h"

#include <functional>
#include <vector>

using namespace kel;
using namespace kel::video;

namespace
{

using test::OpenGLDriverTest;

TEST_F(OpenGLDriverTest, StartsWithTheBuiltInRenderersAndIdentityTransforms)
{
    EXPECT_EQ(driver_->getDriverType(), DRIVER_OPENGL);
    EXPECT_EQ(driver_->getMaterialRendererCount(), 24u);
    // Compares pointers: the whole range of lightmap types must share a single renderer object.
    for (u32 type = MATERIAL_LIGHTMAP; type <= MATERIAL_LIGHTMAP_LIGHTING_M4; ++type)
        EXPECT_EQ(driver_->getMaterialRenderer(type), driver_->getMaterialRenderer(MATERIAL_LIGHTMAP));
    EXPECT_STREQ(driver_->getMaterialRendererName(MATERIAL_ONETEXTURE_BLEND), "onetexture_blend");
    for (u32 state = 0; state < TRANSFORM_COUNT; ++state)
        EXPECT_TRUE(driver_->getTransform(ETransformationState(state)).isIdentity());
    EXPECT_EQ(driver_->getColorFormat(), R8G8B8);
    EXPECT_EQ(driver_->getCurrentRenderTargetSize(), core::dimension2d<u32>(Width, Height));
    EXPECT_EQ(driver_->getMaxPrimitiveCount(), 0x7FFFFFFFu);
}

TEST_F(OpenGLDriverTest, NameIsTheVersionUpToItsFirstSpace)
{
    const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const std::wstring name = driver_->getName();
    // A version of "4.6.0 Name" gives "OpenGL 4.6.0". Without a space, find returns npos and
    // substr takes the whole string.
    const std::string expected = "OpenGL " + version.substr(0, version.find(' '));
    // Narrows the wide characters one by one, which works as long as the name is plain ASCII.
    EXPECT_EQ(std::string(name.begin(), name.end()), expected);
    EXPECT_EQ(driver_->getVendorInfo(), core::stringc(reinterpret_cast<const char*>(glGetString(GL_VENDOR))));
}

TEST_F(OpenGLDriverTest, PublishesTheLimitsOfTheGL)
{
    const io::IAttributes& attributes = driver_->getDriverAttributes();
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    // The driver uses at most four texture layers: 8 units are published as 4, while 2 stay 2.
    EXPECT_EQ(attributes.getInt("MaxTextures"), std::min(units, 4));
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    EXPECT_EQ(attributes.getInt("MaxTextureSize"), size);
    EXPECT_EQ(driver_->getMaxTextureSize(), core::dimension2d<u32>(u32(size), u32(size)));
    GLint lights = 0;
    glGetIntegerv(GL_MAX_LIGHTS, &lights);
    EXPECT_EQ(attributes.getInt("MaxLights"), lights);
    EXPECT_EQ(driver_->getMaxDynamicLightCount(), u32(lights));
    EXPECT_GE(attributes.getInt("Version"), 200);
    EXPECT_GE(attributes.getInt("ShaderLanguageVersion"), 100);
    // Only the presence of this attribute is checked, not its value.
    EXPECT_TRUE(attributes.hasAttribute("MaxTextureLODBias"));
}

TEST_F(OpenGLDriverTest, DisabledFeaturesAreOffForTheDriverToo)
{
    // The feature must be on to begin with, or finding it off below would prove nothing.
    ASSERT_TRUE(driver_->queryFeature(FEATURE_VERTEX_BUFFER_OBJECT));
    driver_->disableFeature(FEATURE_VERTEX_BUFFER_OBJECT, true);
    EXPECT_FALSE(driver_->queryFeature(FEATURE_VERTEX_BUFFER_OBJECT));
    // This one is reported as off without having been disabled here.
    EXPECT_FALSE(driver_->queryFeature(FEATURE_TEXTURE_COMPRESSION));
}

TEST_F(OpenGLDriverTest, ClearsTheBackBufferWithTheGivenColour)
{
    ASSERT_TRUE(driver_->beginScene(true, true, SColor(0xFF336699), SExposedWindowData(), nullptr));
    EXPECT_EQ(pixel(0, 0), SColor(0xFF336699));
    // Opposite corners, so that a clear of just a part of the buffer would be noticed.
    EXPECT_EQ(pixel(Width - 1, Height - 1), SColor(0xFF336699));
    EXPECT_TRUE(driver_->endScene());
}

TEST_F(OpenGLDriverTest, DevicesOfTheOpenGLTypeComeWithTheDriver)
{
    // The fixture's device goes first, so that the one made below is not opened beside it. The
    // driver pointer is cleared before the device that the driver came from.
    driver_ = nullptr;
    device_ = nullptr;
    const RefPtr<IDevice> device = adopt(createDeviceFromParameters(creationParameters()));
    ASSERT_NE(device, nullptr);
    ASSERT_NE(device->getVideoDriver(), nullptr);
    EXPECT_EQ(device->getVideoDriver()->getDriverType(), DRIVER_OPENGL);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// For tests that release the fixture's device and go on with another. Since openDevice is called
// at the start of each pass, a table of cases can destroy its device every time and still find one
// ready.
class LifetimeTest : public test::OpenGLDrawingTest
{
protected:
    /// A fresh device and driver after a case that let the last ones go.
    void openDevice()
    {
        // The first case runs on the device that is already there.
        if (device_)
            return;
        device_ = adopt(new CSDLDevice(creationParameters()));
        driver_ = dynamic_cast<COpenGLDriver*>(device_->getVideoDriver());
        // A failed ASSERT only returns from this function, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_NE(driver_, nullptr);
    }
};

TEST_F(LifetimeTest, WhatTheApplicationKeepsOutlivesTheDevice)
{
    using Kept = std::vector<RefPtr<IReferenceCounted>>;
    // Each is made and used in a frame, then held by the application past its device, and dropped in order.
    const std::pair<const char*, std::function<Kept()>> cases[] = {
        {"texture",
         [&]
         {
             // The functions capture by reference, so they see the device and driver that are
             // current when they are called, not those at the time the table was built.
             ITexture* texture = plainTexture("kept", SColor(0xFF00FF00));
             api()->draw2DImage(texture, core::vector2d<s32>(0, 0));
             return Kept{texture};
         }},
        {"render target",
         [&]
         {
             ITexture* target = api()->addRenderTargetTexture(core::dimension2d<u32>(16, 16), "target");
             api()->setRenderTarget(target, true, true, SColor(0xFF0000FF));
             drawQuad(unlit(MATERIAL_SOLID));
             // Back to the window before the target is used as a texture, since drawing into a
             // texture while reading from it is undefined in the GL.
             api()->setRenderTarget(static_cast<ITexture*>(nullptr), false, false, SColor(0));
             SMaterial material = unlit(MATERIAL_SOLID);
             material.TextureLayer[0].Texture = target;
             drawQuad(material);
             return Kept{target};
         }},
        {"render target without frame buffer objects",
         [&]
         {
             // Switched off before the target is made, so that the target is created without frame
             // buffer objects. The setting does not reach the next case, which gets a fresh
             // driver.
             api()->disableFeature(FEATURE_FRAME_BUFFER_OBJECT, true);
             ITexture* target = api()->addRenderTargetTexture(core::dimension2d<u32>(16, 16), "copied");
             api()->setRenderTarget(target, true, true, SColor(0xFF0000FF));
             api()->setRenderTarget(static_cast<ITexture*>(nullptr), false, false, SColor(0));
             return Kept{target};
         }},
        {"high-level shader renderer",
         [&]
         {
             const s32 type = api()->addHighLevelShaderMaterial("void main() { gl_Position = ftransform(); }", "main",
                                                                0, "void main() { gl_FragColor = vec4(1.0); }");
             drawQuad(unlit(type));
             return Kept{api()->getMaterialRenderer(u32(type))};
         }},
        {"assembly shader renderer",
         [&]
         {
             // No vertex program is given, so this renderer has a pixel program alone.
             const s32 type = api()->addShaderMaterial(nullptr, "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n");
             drawQuad(unlit(type));
             return Kept{api()->getMaterialRenderer(u32(type))};
         }},
        // The six built-in normal-map and parallax-map types: the first of each kind owns the programs.
        {"normal-map and parallax-map renderers",
         [&]
         {
             Kept renderers;
             for (u32 type = MATERIAL_NORMAL_MAP_SOLID; type <= MATERIAL_PARALLAX_MAP_TRANSPARENT_VERTEX_ALPHA; ++type)
             {
                 SMaterial material = unlit(s32(type));
                 material.TextureLayer[0].Texture = plainTexture("colour", SColor(0xFFFFFFFF));
                 material.TextureLayer[1].Texture = plainTexture("normals", SColor(0xFF8080FF));
                 drawQuad<SVertexTangents>(material);
                 // While the driver lives, each type must report 0, the full capability; after its
                 // loss the common check below expects 1.
                 EXPECT_EQ(api()->getMaterialRenderer(type)->getRenderCapability(), 0);
                 // Stored in the order of their types, so the owner of the shared programs is
                 // dropped before the renderers that use them.
                 renderers.push_back(api()->getMaterialRenderer(type));
             }
             return renderers;
         }},
        // The window's sprite bank holds the driver too, which outlives the device and its GL context then.
        {"GUI window",
         [&]
         {
             gui::IGUIEnvironment* gui = device_->getGUIEnvironment();
             gui::IGUIWindow* window = gui->addWindow(core::recti(0, 0, 60, 40), false, L"Kept");
             gui->drawAll();
             // Two objects are kept, and the window stands first, so it is dropped before the
             // texture.
             return Kept{window, gui->getSkin()->getSpriteBank()->getTexture(0)};
         }},
        {"mesh buffer in buffer objects",
         [&]
         {
             // With a minimum of 0 even this buffer of three vertices qualifies for buffer
             // objects.
             api()->setMinHardwareBufferVertexCount(0);
             auto buffer = makeRef<scene::CMeshBuffer<SVertex>>();
             // The first element names the pair type and the braces after it follow. The corners
             // are listed so that indices 0, 1, 2 form one triangle.
             for (const auto& [x, y] : {std::pair(-1.0f, 1.0f), {1.0f, 1.0f}, {1.0f, -1.0f}})
                 buffer->vertices.push_back(SVertex(x, y, 0.5f, 0, 0, -1, SColor(0xFFFFFFFF), 0, 0));
             buffer->indices = {0, 1, 2};
             buffer->setHardwareMappingHint(scene::HARDWARE_MAPPING_STATIC, scene::BUFFER_VERTEX_AND_INDEX);
             api()->setMaterial(unlit(MATERIAL_SOLID));
             api()->drawMeshBuffer(buffer.get());
             // Proves that the buffer really went into buffer objects; otherwise the case could
             // pass without testing their release.
             EXPECT_TRUE(api()->getHardwareBuffer(buffer.get()));
             return Kept{buffer};
         }},
        {"node with an occlusion query",
         [&]
         {
             scene::ISceneManager* scene = device_->getSceneManager();
             auto cube = adopt(scene->getMeshGenerator()->createCubeMesh(core::vector3df(0.5f, 0.5f, 0.5f)));
             scene::IMeshSceneNode* node = scene->addMeshSceneNode(cube.get());
             api()->addOcclusionQuery(node);
             // The query must have been added and run before the update has a result to fetch.
             api()->runOcclusionQuery(node, true);
             api()->updateOcclusionQuery(node, true);
             return Kept{node};
         }},
    };
    for (const auto& [kind, make] : cases)
    {
        // Adds the name of the case to each failure message in this pass, since all cases share
        // the same checks.
        SCOPED_TRACE(kind);
        ASSERT_NO_FATAL_FAILURE(openDevice());
        api()->beginScene(true, true, SColor(0xFF000000));
        // Runs between beginScene and endScene, so that what is made here is also used in a frame.
        Kept kept = make();
        api()->endScene();
        // Asked while the context still exists, as glGetError needs a current one.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        // From here on the objects in kept are held by the test, and the calls below must cope
        // without the device.
        driver_ = nullptr;
        device_ = nullptr;
        // Without its window's context a texture has nothing to lock, whether its driver is gone or held.
        for (const RefPtr<IReferenceCounted>& object : kept)
        {
            // The kept objects are of mixed kinds, so the cast picks out the textures and passes
            // over the rest. A null pointer casts to null and is skipped too.
            if (auto* texture = dynamic_cast<ITexture*>(object.get()))
            {
                EXPECT_EQ(texture->lock(TEXTURE_LOCK_READ_WRITE, 0), nullptr);
            }
        }
        // A renderer answers what it can without its driver: it can draw nothing.
        for (const RefPtr<IReferenceCounted>& object : kept)
        {
            if (auto* renderer = dynamic_cast<IMaterialRenderer*>(object.get()))
            {
                EXPECT_EQ(renderer->getRenderCapability(), 1);
            }
        }
        // Each is dropped by its last holder, so it goes here, after its driver or at least its context.
        for (RefPtr<IReferenceCounted>& object : kept)
        {
            // The loops above let a null through, so it is caught here before the count is read.
            ASSERT_NE(object, nullptr);
            // Read just before each drop, so a kept object may be held by one ahead of it in the
            // list, but not by one behind it. A count above 1 means that something else still
            // holds it.
            EXPECT_EQ(object->getReferenceCount(), 1);
            object = nullptr;
        }
    }
}

TEST_F(LifetimeTest, ADriverWhoseContextIsGoneCallsNoEntryPoint)
{
    // The two ways a driver loses its window's context while the application goes on with it.
    const std::pair<const char*, std::function<RefPtr<IReferenceCounted>()>> losses[] = {
        {"another device opens its window",
         [&]
         {
             // The same parameters as the fixture's, but with another driver type. The device is
             // returned so that its window stays open during the calls below.
             SDeviceCreationParameters parameters = creationParameters();
             parameters.DriverType = DRIVER_CORVID;
             RefPtr<IReferenceCounted> other = adopt<IReferenceCounted>(createDeviceFromParameters(parameters));
             EXPECT_NE(other, nullptr);
             return other;
         }},
        {"its device goes while the driver is held",
         [&]
         {
             // The reference must be taken before the device goes, or the driver could go with it
             // and leave nothing to call.
             RefPtr<IReferenceCounted> held(driver_);
             device_ = nullptr;
             return held;
         }},
    };
    for (const auto& [loss, lose] : losses)
    {
        SCOPED_TRACE(loss);
        ASSERT_NO_FATAL_FAILURE(openDevice());
        // Lives until the end of the pass: it keeps the other device open in one case and the
        // driver itself alive in the other.
        RefPtr<IReferenceCounted> holder = lose();
        // Emptied so that the messages found below come from this pass and not from an earlier one
        // or from opening the device.
        log_.clear();

        // Each step below reaches for entry points when the context is there.
        EXPECT_EQ(api()->addRenderTargetTexture(core::dimension2d<u32>(16, 16), "target"), nullptr);
        EXPECT_TRUE(log_.has("Could not create render target texture, the driver's OpenGL context is gone."));
        // Failure is a type of -1 here, in place of the null pointer that a texture gives.
        EXPECT_EQ(api()->addShaderMaterial(nullptr, "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n"), -1);
        EXPECT_EQ(api()->addHighLevelShaderMaterial("void main() { gl_Position = ftransform(); }"), -1);
        EXPECT_TRUE(log_.has("Could not create shader material, the driver's OpenGL context is gone."));
        EXPECT_TRUE(log_.has("Could not create high-level shader material, the driver's OpenGL context is gone."));
        api()->beginScene(true, true, SColor(0xFF000000));
        // Two textured layers, vertices with two sets of coordinates and a blend equation bring
        // several kinds of state into a single draw.
        SMaterial twoLayers = unlit(MATERIAL_LIGHTMAP);
        twoLayers.TextureLayer[0].Texture = plainTexture("mip-mapped", SColor(0xFFFFFFFF));
        twoLayers.TextureLayer[1].Texture = plainTexture("light", SColor(0xFF808080));
        twoLayers.BlendOperation = BLEND_OPERATION_SUBTRACT;
        drawQuad<SVertexTwoCoords>(twoLayers);
        SMaterial material = unlit(MATERIAL_SOLID);
        // A thickness other than 1 together with a point primitive takes the draw through the
        // point states as well.
        material.Thickness = 4.0f;
        api()->setMaterial(material);
        const SVertex point(0, 0, 0.5f, 0, 0, -1, SColor(0xFFFFFFFF), 0, 0);
        const u16 index = 0;
        api()->drawVertexPrimitiveList(&point, 1, &index, 1, VERTEX_STANDARD, PRIMITIVE_POINTS, INDEX_16_BIT);
        // With the minimum at 0 and the static hint below, this mesh buffer would go into buffer
        // objects if the context were there.
        api()->setMinHardwareBufferVertexCount(0);
        auto buffer = makeRef<scene::CMeshBuffer<SVertex>>();
        // Three equal corners make a triangle without area, which is enough as no pixel is read.
        buffer->vertices = {point, point, point};
        buffer->indices = {0, 1, 2};
        buffer->setHardwareMappingHint(scene::HARDWARE_MAPPING_STATIC, scene::BUFFER_VERTEX_AND_INDEX);
        api()->drawMeshBuffer(buffer.get());
        // The frame cannot be shown without the context, so endScene has to report failure.
        EXPECT_FALSE(api()->endScene());

        driver_ = nullptr;
        device_ = nullptr;
        // Released last. In the second case this lets go of the driver after its device has gone;
        // in the first the other window stays open while this device is destroyed.
        holder = nullptr;
    }
}

} // namespace
