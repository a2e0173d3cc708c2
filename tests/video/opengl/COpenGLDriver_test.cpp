#include "OpenGLFixture.h"

#include "kel/device/createDevice.h"
#include "kel/io/IAttributes.h"

using namespace kel;
using namespace kel::video;

namespace
{

using test::OpenGLDriverTest;

TEST_F(OpenGLDriverTest, StartsWithTheBuiltInRenderersAndIdentityTransforms)
{
    EXPECT_EQ(driver_->getDriverType(), DRIVER_OPENGL);
    EXPECT_EQ(driver_->getMaterialRendererCount(), 24u);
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
    const std::string expected = "OpenGL " + version.substr(0, version.find(' '));
    EXPECT_EQ(std::string(name.begin(), name.end()), expected);
    EXPECT_EQ(driver_->getVendorInfo(), core::stringc(reinterpret_cast<const char*>(glGetString(GL_VENDOR))));
}

TEST_F(OpenGLDriverTest, PublishesTheLimitsOfTheGL)
{
    const io::IAttributes& attributes = driver_->getDriverAttributes();
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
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
    EXPECT_TRUE(attributes.hasAttribute("MaxTextureLODBias"));
}

TEST_F(OpenGLDriverTest, DisabledFeaturesAreOffForTheDriverToo)
{
    ASSERT_TRUE(driver_->queryFeature(FEATURE_VERTEX_BUFFER_OBJECT));
    driver_->disableFeature(FEATURE_VERTEX_BUFFER_OBJECT, true);
    EXPECT_FALSE(driver_->queryFeature(FEATURE_VERTEX_BUFFER_OBJECT));
    EXPECT_FALSE(driver_->queryFeature(FEATURE_TEXTURE_COMPRESSION));
}

TEST_F(OpenGLDriverTest, ClearsTheBackBufferWithTheGivenColour)
{
    ASSERT_TRUE(driver_->beginScene(true, true, SColor(0xFF336699), SExposedWindowData(), nullptr));
    EXPECT_EQ(pixel(0, 0), SColor(0xFF336699));
    EXPECT_EQ(pixel(Width - 1, Height - 1), SColor(0xFF336699));
    EXPECT_TRUE(driver_->endScene());
}

TEST_F(OpenGLDriverTest, DevicesOfTheOpenGLTypeComeWithTheDriver)
{
    driver_ = nullptr;
    device_ = nullptr;
    const RefPtr<IDevice> device = adopt(createDeviceFromParameters(creationParameters()));
    ASSERT_NE(device, nullptr);
    ASSERT_NE(device->getVideoDriver(), nullptr);
    EXPECT_EQ(device->getVideoDriver()->getDriverType(), DRIVER_OPENGL);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace
