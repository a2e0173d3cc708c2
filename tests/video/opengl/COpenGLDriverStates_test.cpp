/*
 * Sets states through the driver and checks what the GL then holds, using glGet queries,
 * glIsEnabled, a pixel of the cleared frame or the driver's own getters. Lights, clip planes, fog,
 * view ports and texture matrices are read straight after the driver call, with no draw between.
 * Material states go through drawWith first, because they are read from the GL after a draw. Steps
 * within a test build on the state left by the ones before, so their order matters.
 */
#include "OpenGLFixture.h"

#include "video/image/CImage.h"
#include "video/opengl/COpenGLTexture.h"

using namespace kel;
using namespace kel::video;

namespace
{

using OpenGLStateTest = test::OpenGLDriverTest;

// For states of a single value: a name that returns more, such as GL_VIEWPORT, would write past
// the variable. A query that the GL refuses writes nothing, so the result is then 0.
GLint integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

/// Draws one small triangle with the material, so that its states are applied.
void drawWith(COpenGLDriver* driver, const SMaterial& material)
{
    driver->setMaterial(material);
    const SVertex vertices[3] = {
        {{0, 0, 0}, {0, 0, 1}, SColor(0xFFFFFFFF), {0, 0}},
        {{0.1f, 0, 0}, {0, 0, 1}, SColor(0xFFFFFFFF), {1, 0}},
        {{0, 0.1f, 0}, {0, 0, 1}, SColor(0xFFFFFFFF), {0, 1}},
    };
    // Three vertices and one primitive are counted separately in the call below. The u16 indices
    // must agree with INDEX_16_BIT, and SVertex with VERTEX_STANDARD.
    const u16 indices[3] = {0, 1, 2};
    driver->drawVertexPrimitiveList(vertices, 3, indices, 1, VERTEX_STANDARD, PRIMITIVE_TRIANGLES, INDEX_16_BIT);
}

TEST_F(OpenGLStateTest, DirectionalLightsShineFromOppositeTheirDirection)
{
    SLight light;
    light.Type = LIGHT_DIRECTIONAL;
    light.Direction = {0, -1, 0};
    core::matrix4 world;
    // A translation cannot shift a position whose w is 0, so this matrix is here for the last
    // checks: adding the light must leave it in place, both in the driver and in the GL.
    world.setTranslation({5, 6, 7});
    driver_->setTransform(TRANSFORM_WORLD, world);
    EXPECT_EQ(driver_->addDynamicLight(light), 0);
    GLfloat position[4] = {};
    glGetLightfv(GL_LIGHT0, GL_POSITION, position);
    EXPECT_FLOAT_EQ(position[0], 0.0f);
    // The direction (0, -1, 0) is negated to (0, 1, 0), and w = 0 marks the light as directional
    // for the GL.
    EXPECT_FLOAT_EQ(position[1], 1.0f);
    EXPECT_FLOAT_EQ(position[2], 0.0f);
    EXPECT_FLOAT_EQ(position[3], 0.0f);
    EXPECT_EQ(driver_->getTransform(TRANSFORM_WORLD), world) << "adding a light keeps the world matrix";
    GLfloat modelView[16] = {};
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    // Element 12 is the x translation of a column-major matrix. The view is still identity, so the
    // world's 5 shows up unchanged.
    EXPECT_FLOAT_EQ(modelView[12], 5.0f);
}

TEST_F(OpenGLStateTest, LightsBeyondTheGLsWaitForAFreeOne)
{
    const u32 count = driver_->getMaxDynamicLightCount();
    // The test switches off light 2, so lights 0 to 2 must exist.
    ASSERT_GE(count, 3u);
    // Adds one light more than the GL has. With a count of 8 the indices run from 0 to 8, and
    // light 8 gets an index although no GL light is left for it.
    for (u32 i = 0; i <= count; ++i)
    {
        SLight light;
        light.Position = {f32(i), 0, 0};
        EXPECT_EQ(driver_->addDynamicLight(light), s32(i));
    }
    for (u32 i = 0; i < count; ++i)
        EXPECT_TRUE(glIsEnabled(GL_LIGHT0 + i));
    driver_->setDynamicLightOn(2, false);
    // GL light 2 now shines for the last light.
    EXPECT_TRUE(glIsEnabled(GL_LIGHT2));
    GLfloat position[4] = {};
    glGetLightfv(GL_LIGHT2, GL_POSITION, position);
    // The x position of each light is its index, so it tells which light took the slot: the last
    // one was put at x = count.
    EXPECT_FLOAT_EQ(position[0], f32(count));

    driver_->removeAllDynamicLights();
    for (u32 i = 0; i < count; ++i)
        EXPECT_FALSE(glIsEnabled(GL_LIGHT0 + i));
    // Indices start again from 0 once all lights are removed.
    EXPECT_EQ(driver_->addDynamicLight(SLight()), 0);
}

TEST_F(OpenGLStateTest, ClipPlanesAreInWorldSpaceAndSentAtOnce)
{
    core::matrix4 view;
    view.setTranslation({0, 0, -10});
    driver_->setTransform(TRANSFORM_VIEW, view);
    core::matrix4 world;
    world.setTranslation({100, 0, 0});
    driver_->setTransform(TRANSFORM_WORLD, world);
    ASSERT_TRUE(driver_->setClipPlane(0, core::plane3df(core::vector3df(1, 0, 0), 2.0f), true));
    GLdouble equation[4] = {};
    glGetClipPlane(GL_CLIP_PLANE0, equation);
    // Under the view alone: the world matrix does not move the plane.
    EXPECT_DOUBLE_EQ(equation[0], 1.0);
    // Had the world matrix been applied too, its shift of 100 along the normal would give 2 - 100
    // = -98. The view moves along z only, at right angles to the normal, so the distance stays 2.
    EXPECT_DOUBLE_EQ(equation[3], 2.0);
    EXPECT_TRUE(glIsEnabled(GL_CLIP_PLANE0));

    // Replaces the plane in a slot that is already enabled; the new equation must arrive without a
    // draw or another enable.
    ASSERT_TRUE(driver_->setClipPlane(0, core::plane3df(core::vector3df(0, 1, 0), 3.0f), true));
    glGetClipPlane(GL_CLIP_PLANE0, equation);
    EXPECT_DOUBLE_EQ(equation[1], 1.0);
    EXPECT_DOUBLE_EQ(equation[3], 3.0);

    driver_->enableClipPlane(0, false);
    EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0));
    EXPECT_FALSE(driver_->setClipPlane(1000, core::plane3df(), true));
}

TEST_F(OpenGLStateTest, FogTypesSetTheirParameters)
{
    driver_->setFog(SColor(0xFF804020), FOG_EXPONENTIAL_SQUARED, 1.0f, 2.0f, 0.25f, true, false);
    EXPECT_EQ(integer(GL_FOG_MODE), GL_EXP2);
    GLfloat density = 0;
    glGetFloatv(GL_FOG_DENSITY, &density);
    EXPECT_FLOAT_EQ(density, 0.25f);
    GLfloat color[4] = {};
    glGetFloatv(GL_FOG_COLOR, color);
    // The red byte of 0xFF804020 is 0x80, which is 128 of 255.
    EXPECT_NEAR(color[0], 128.0f / 255.0f, 1e-6f);
    driver_->setFog(SColor(0xFF804020), FOG_LINEAR, 3.0f, 9.0f, 0.25f, false, false);
    EXPECT_EQ(integer(GL_FOG_MODE), GL_LINEAR);
    GLfloat end = 0;
    glGetFloatv(GL_FOG_END, &end);
    EXPECT_FLOAT_EQ(end, 9.0f);
    // GL refuses a negative density and would keep the last one.
    driver_->setFog(SColor(0xFF804020), FOG_EXPONENTIAL, 1.0f, 2.0f, -0.5f, false, false);
    glGetFloatv(GL_FOG_DENSITY, &density);
    // The -0.5 has to arrive as 0. Reading 0.25 here would mean that the value of the first call
    // had survived.
    EXPECT_FLOAT_EQ(density, 0.0f);
}

TEST_F(OpenGLStateTest, BlendingFollowsTheMaterialAndItsType)
{
    SMaterial subtract;
    subtract.Lighting = false;
    // The material type stays at its default, so the operation alone has to turn blending on.
    subtract.BlendOperation = BLEND_OPERATION_SUBTRACT;
    drawWith(driver_, subtract);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(integer(GL_BLEND_EQUATION), GL_FUNC_SUBTRACT);

    SMaterial plain;
    plain.Lighting = false;
    // Drawn straight after the subtracting material, so both the switch and the equation must be
    // put back by the driver.
    drawWith(driver_, plain);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(integer(GL_BLEND_EQUATION), GL_FUNC_ADD) << "no equation stays for later materials";

    // A transparent type that also asks for an operation keeps blending through a change of type.
    SMaterial add = plain;
    add.MaterialType = MATERIAL_TRANSPARENT_ADD;
    add.BlendOperation = BLEND_OPERATION_ADD;
    drawWith(driver_, add);
    SMaterial vertexAlpha = add;
    vertexAlpha.MaterialType = MATERIAL_TRANSPARENT_VERTEX_ALPHA;
    // Only the type differs from the last draw. Leaving the old type must not switch off the
    // blending that the new type and the unchanged operation still need.
    drawWith(driver_, vertexAlpha);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

TEST_F(OpenGLStateTest, DepthWritesStopForTransparentTypesOnly)
{
    SMaterial m;
    m.Lighting = false;
    for (const s32 type : {MATERIAL_TRANSPARENT_ALPHA_CHANNEL, MATERIAL_TRANSPARENT_ADD})
    {
        m.MaterialType = type;
        drawWith(driver_, m);
        EXPECT_EQ(integer(GL_DEPTH_WRITEMASK), GL_FALSE) << type;
    }
    // This type keeps writing depth, unlike the two in the loop, although it belongs to the alpha
    // channel types as well.
    m.MaterialType = MATERIAL_TRANSPARENT_ALPHA_CHANNEL_REF;
    drawWith(driver_, m);
    EXPECT_EQ(integer(GL_DEPTH_WRITEMASK), GL_TRUE);
    // Lifts the stop: the same type that closed the depth mask in the loop now leaves it open.
    driver_->setZWriteOnTransparent(true);
    m.MaterialType = MATERIAL_TRANSPARENT_ALPHA_CHANNEL;
    drawWith(driver_, m);
    EXPECT_EQ(integer(GL_DEPTH_WRITEMASK), GL_TRUE);
}

TEST_F(OpenGLStateTest, PolygonOffsetMovesWithThePolygonMode)
{
    SMaterial wire;
    wire.Lighting = false;
    wire.Wireframe = true;
    wire.PolygonOffsetFactor = 2;
    drawWith(driver_, wire);
    EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_LINE));
    // The GL has separate offset switches for lines and fills, so changing the mode must turn one
    // off as well as the other on.
    SMaterial filled = wire;
    filled.Wireframe = false;
    drawWith(driver_, filled);
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_LINE));
    EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    GLfloat units = 0;
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
    // The factor of 2 is sent negated, as units of -2, which lowers the depth values.
    EXPECT_FLOAT_EQ(units, -2.0f);
}

TEST_F(OpenGLStateTest, ClearingOpensTheColourPlanes)
{
    SMaterial invisible;
    invisible.Lighting = false;
    invisible.ColorMask = COLOR_PLANE_NONE;
    drawWith(driver_, invisible);
    // glClear obeys the colour mask, so with the planes still closed by the last material the
    // green would not reach the buffer.
    driver_->beginScene(true, true, SColor(0xFF00FF00), SExposedWindowData(), nullptr);
    EXPECT_EQ(pixel(1, 1), SColor(0xFF00FF00));
}

TEST_F(OpenGLStateTest, TextureFiltersFollowTheLayer)
{
    const auto image = makeRef<CImage>(A8R8G8B8, core::dimension2d<u32>(4, 4));
    image->fill(SColor(0xFFFFFFFF));
    ITexture* t = driver_->addTextureFromImage("filtered", image.get(), nullptr);
    SMaterial m;
    m.Lighting = false;
    m.TextureLayer[0].Texture = t;
    m.TextureLayer[0].TrilinearFilter = true;
    // More than the GL is expected to offer, so the driver has to cut it down to its maximum, as
    // checked at the end.
    m.TextureLayer[0].AnisotropicFilter = 255;
    // U and V get different modes, so that a mix-up of the S and T axes would show.
    m.TextureLayer[0].TextureWrapU = TEXTURE_CLAMP_CLAMP_TO_EDGE;
    m.TextureLayer[0].TextureWrapV = TEXTURE_CLAMP_MIRROR;
    drawWith(driver_, m);
    // glGetTexParameter reads from the texture bound to the active unit, so the texture is bound
    // here by its GL name.
    glBindTexture(GL_TEXTURE_2D, static_cast<COpenGLTexture*>(t)->getGLTextureName());
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR_MIPMAP_LINEAR);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
    EXPECT_EQ(value, GL_CLAMP_TO_EDGE);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
    EXPECT_EQ(value, GL_MIRRORED_REPEAT);
    // The anisotropy query is valid only where the extension is present.
    if (driver_->extensions().has(EXTENSION_EXT_texture_filter_anisotropic))
    {
        GLfloat anisotropy = 0;
        glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
        EXPECT_FLOAT_EQ(anisotropy, f32(driver_->extensions().maxAnisotropy));
    }
}

TEST_F(OpenGLStateTest, ViewportsAreClippedToTheTargetAndCountedFromTheBottom)
{
    driver_->setViewPort(core::rect<s32>(10, 5, 1000, 20));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 10);
    // The driver counts y from the top and the GL from the bottom, so the lower edge at 20 becomes
    // Height - 20. The right edge of 1000 is cut to Width, and the height is 20 - 5 = 15.
    EXPECT_EQ(viewport[1], s32(Height) - 20);
    EXPECT_EQ(viewport[2], s32(Width) - 10);
    EXPECT_EQ(viewport[3], 15);
    EXPECT_EQ(driver_->getViewPort(), core::rect<s32>(10, 5, Width, 20));

    driver_->setViewPort(core::rect<s32>(-50, -50, -10, -10));
    EXPECT_EQ(driver_->getViewPort(), core::rect<s32>(10, 5, Width, 20)) << "an area outside changes nothing";

    driver_->onResize(core::dimension2d<u32>(32, 24));
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 32);
    // A resize drops the earlier view port and covers the whole new target.
    EXPECT_EQ(driver_->getViewPort(), core::rect<s32>(0, 0, 32, 24));
    EXPECT_EQ(driver_->getCurrentRenderTargetSize(), core::dimension2d<u32>(32, 24));
}

TEST_F(OpenGLStateTest, TextureMatricesMoveTheirTranslation)
{
    core::matrix4 m;
    m[0] = 2;
    // A 2D texture matrix carries its translation in elements 8 and 9. The GL multiplies that
    // column by r, which is 0 for plain 2D coordinates, so the driver moves it to 12 and 13, where
    // q = 1 applies it.
    m[8] = 0.25f;
    m[9] = 0.5f;
    driver_->setTransform(TRANSFORM_TEXTURE_0, m);
    GLfloat loaded[16] = {};
    glGetFloatv(GL_TEXTURE_MATRIX, loaded);
    EXPECT_FLOAT_EQ(loaded[0], 2.0f);
    EXPECT_FLOAT_EQ(loaded[8], 0.0f);
    EXPECT_FLOAT_EQ(loaded[12], 0.25f);
    EXPECT_FLOAT_EQ(loaded[13], 0.5f);
    // The move is made in what the GL gets; the getter still returns the matrix as it was set.
    EXPECT_EQ(driver_->getTransform(TRANSFORM_TEXTURE_0), m);
}

TEST_F(OpenGLStateTest, OverrideLayerSwitchesReachTheFirstLayerOnly)
{
    // A reference into the driver, so the writes below need no setter and stay in force until
    // Enabled is cleared.
    SOverrideMaterial& override = driver_->getOverrideMaterial();
    override.Enabled = true;
    override.EnableFlags = MATERIAL_FLAG_BILINEAR_FILTER;
    override.Material.TextureLayer[0].BilinearFilter = false;
    SMaterial m;
    driver_->setMaterial(m);
    EXPECT_FALSE(driver_->getCurrentMaterial().TextureLayer[0].BilinearFilter);
    // The flag is named in EnableFlags, yet the second layer keeps the material's own value.
    EXPECT_TRUE(driver_->getCurrentMaterial().TextureLayer[1].BilinearFilter);
    override.Enabled = false;
}

} // namespace
