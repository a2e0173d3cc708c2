#include "OpenGLShaderTesting.h"
#include "kel/video/IImage.h"
#include "kel/video/IMaterialRendererServices.h"
#include "kel/video/IShaderConstantCallback.h"
#include "kel/video/SVertex.h"

#include <cmath>
#include <functional>

using namespace kel;
using namespace kel::video;

namespace
{

/// Runs a function as the constant callback of a shader material.
class FunctionCallback : public IShaderConstantCallback
{
public:
    explicit FunctionCallback(std::function<void(IMaterialRendererServices*)> function) : function_(std::move(function))
    {
    }
    void onSetConstants(IMaterialRendererServices* services, s32) override { function_(services); }

private:
    std::function<void(IMaterialRendererServices*)> function_;
};

using ShaderMaterialTest = test::OpenGLDrawingTest;
using test::expectColor;

constexpr const c8* PassThroughVertex =
    "void main() { gl_Position = ftransform(); gl_TexCoord[0] = gl_MultiTexCoord0; }";

TEST_F(ShaderMaterialTest, GlslUniformsSetByNameReachThePixels)
{
    const c8* fragment = "uniform vec4 colour; uniform float weights[2];"
                         "void main() { gl_FragColor = colour * (weights[0] + weights[1]); }";
    std::vector<bool> answers;
    auto callback = adopt(new FunctionCallback(
        [&](IMaterialRendererServices* services)
        {
            const f32 colour[4] = {0.2f, 0.4f, 0.6f, 1.0f};
            const f32 weights[2] = {0.25f, 0.75f};
            const bool flags[1] = {true};
            answers = {services->setVertexShaderConstant("colour", colour, 4),
                       services->setPixelShaderConstant("weights", weights, 2),
                       services->setPixelShaderConstant("weights[0]", weights, 2),
                       services->setPixelShaderConstant("missing", weights, 1),
                       services->setPixelShaderConstant("colour", flags, 1),
                       services->setPixelShaderConstant(nullptr, weights, 1)};
        }));
    // GL 2.0's program objects, then those of the shader-object extension that older GLs have.
    for (const u16 version : {driver_->extensions().glVersion, u16(150)})
    {
        SCOPED_TRACE(version);
        driver_->extensionsForTesting().glVersion = version;
        const s32 type =
            api()->addHighLevelShaderMaterial(PassThroughVertex, "main", 0, fragment, "main", 0, nullptr, "main", 0,
                                              PRIMITIVE_TRIANGLES, PRIMITIVE_TRIANGLE_STRIP, 0, callback.get());
        ASSERT_GE(type, s32(MATERIAL_TYPE_COUNT));
        answers.clear();
        api()->beginScene(true, true, SColor(0xFF000000));
        drawQuad(unlit(type));
        expectColor(pixel(32, 32), 51, 102, 153);
        EXPECT_EQ(answers, (std::vector<bool>{true, true, true, false, false, false}));
        api()->endScene();
    }
}

// The device, and with it the last reference to the driver, may go in a shader's constant callback: the draw ends
// without touching what was freed, and the driver goes, with the callback it held, when the draw returns.
TEST_F(ShaderMaterialTest, TheLastReferenceDroppedInAConstantCallbackEndsTheDriverAfterTheDraw)
{
    struct Noting : FunctionCallback
    {
        Noting(std::function<void(IMaterialRendererServices*)> function, bool& destroyed)
            : FunctionCallback(std::move(function)),
              gone(destroyed)
        {
        }
        ~Noting() override { gone = true; }
        bool& gone;
    };
    bool gone = false;
    auto callback = makeRef<Noting>([&](IMaterialRendererServices*) { device_ = nullptr; }, gone);
    const s32 type = api()->addHighLevelShaderMaterial(
        PassThroughVertex, "main", 0, "void main() { gl_FragColor = vec4(1.0); }", "main", 0, nullptr, "main", 0,
        PRIMITIVE_TRIANGLES, PRIMITIVE_TRIANGLE_STRIP, 0, callback.get());
    ASSERT_GE(type, s32(MATERIAL_TYPE_COUNT));
    callback = nullptr; // the driver holds it alone
    drawQuad(unlit(type));
    EXPECT_FALSE(device_);
    EXPECT_TRUE(gone);
    driver_ = nullptr;
}

TEST_F(ShaderMaterialTest, GlslGeometryShadersNeedTheFeature)
{
    if (api()->queryFeature(FEATURE_GEOMETRY_SHADER))
        GTEST_SKIP() << "the GL has geometry shaders";
    // Not even compiled: a broken one does no harm.
    EXPECT_GE(api()->addHighLevelShaderMaterial(PassThroughVertex, "main", 0,
                                                "void main() { gl_FragColor = vec4(1.0); }", "main", 0,
                                                "this is no shader", "main", 0),
              s32(MATERIAL_TYPE_COUNT));
}

TEST_F(ShaderMaterialTest, GlslSamplerAndMatrixUniforms)
{
    // A float names a texture unit by its whole part; a matrix takes only whole matrices.
    const c8* fragment = "uniform sampler2D picture; uniform mat4 tint;"
                         "void main() { gl_FragColor = texture2D(picture, vec2(0.5)) * tint[0]; }";
    u32 matrixValues = 16;
    std::vector<bool> answers;
    auto callback = adopt(new FunctionCallback(
        [&](IMaterialRendererServices* services)
        {
            const f32 unit = 2.9f;
            f32 tint[16] = {};
            tint[0] = tint[1] = tint[2] = tint[3] = matrixValues == 16 ? 1.0f : 0.5f;
            answers = {services->setPixelShaderConstant("picture", &unit, 1),
                       services->setPixelShaderConstant("tint", tint, matrixValues)};
        }));
    const s32 type =
        api()->addHighLevelShaderMaterial(PassThroughVertex, "main", 0, fragment, "main", 0, nullptr, "main", 0,
                                          PRIMITIVE_TRIANGLES, PRIMITIVE_TRIANGLE_STRIP, 0, callback.get());
    ASSERT_GE(type, 0);
    SMaterial material = unlit(type);
    material.TextureLayer[0].Texture = plainTexture("green", SColor(0xFF00FF00));
    material.TextureLayer[2].Texture = plainTexture("red", SColor(0xFFFF0000));

    api()->beginScene(true, true, SColor(0xFF000000));
    drawQuad(material);
    expectColor(pixel(10, 10), 255, 0, 0);
    // Fifteen values are no matrix: nothing is set, and the call still succeeds.
    matrixValues = 15;
    drawQuad(material);
    expectColor(pixel(10, 10), 255, 0, 0);
    EXPECT_EQ(answers, (std::vector<bool>{true, true}));
    api()->endScene();
}

TEST_F(ShaderMaterialTest, GlslWithoutUniformsLinksAndRefusesEveryName)
{
    bool answered = true;
    auto callback = adopt(new FunctionCallback(
        [&](IMaterialRendererServices* services)
        {
            const f32 value = 1.0f;
            const s32 number = 1;
            answered = services->setPixelShaderConstant("anything", &value, 1) ||
                       services->setVertexShaderConstant("anything", &number, 1);
        }));
    const s32 type = api()->addHighLevelShaderMaterial(
        PassThroughVertex, "main", 0, "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }", "main", 0, nullptr,
        "main", 0, PRIMITIVE_TRIANGLES, PRIMITIVE_TRIANGLE_STRIP, 0, callback.get());
    ASSERT_GE(type, 0);
    api()->beginScene(true, true, SColor(0xFF000000));
    drawQuad(unlit(type));
    expectColor(pixel(5, 40), 0, 255, 0);
    EXPECT_FALSE(answered);
    api()->endScene();
}

TEST_F(ShaderMaterialTest, BrokenShadersGiveMinusOneAndTheirLog)
{
    test::CapturingLogger log;
    const u32 renderers = api()->getMaterialRendererCount();
    EXPECT_EQ(api()->addHighLevelShaderMaterial(PassThroughVertex, "main", 0, "void main() { gl_FragColor = ; }"), -1);
    EXPECT_TRUE(log.has("GLSL shader failed to compile"));
    // The GL's own words follow.
    EXPECT_GE(log.messages.size(), 2u);

    log.clear();
    EXPECT_EQ(api()->addShaderMaterial(nullptr, "!!ARBfp1.0\nMOV result.color, nothing;\nEND\n"), -1);
    ASSERT_FALSE(log.messages.empty());
    EXPECT_EQ(log.messages[0].rfind("Pixel shader compilation failed at position ", 0), 0u) << log.messages[0];
    EXPECT_EQ(api()->getMaterialRendererCount(), renderers);
}

TEST_F(ShaderMaterialTest, ShaderMaterialsBlendThroughTheirBaseType)
{
    const s32 type = api()->addHighLevelShaderMaterial(
        PassThroughVertex, "main", 0, "void main() { gl_FragColor = vec4(0.4, 0.0, 0.0, 1.0); }", "main", 0, nullptr,
        "main", 0, PRIMITIVE_TRIANGLES, PRIMITIVE_TRIANGLE_STRIP, 0, nullptr, MATERIAL_TRANSPARENT_ADD);
    ASSERT_GE(type, 0);
    EXPECT_TRUE(api()->getMaterialRenderer(u32(type))->isTransparent());
    SMaterial material = unlit(type);
    material.ZBuffer = COMPARISON_ALWAYS;
    api()->beginScene(true, true, SColor(0xFF000064));
    drawQuad(material);
    // Added to what was there: source + destination x (1 - source).
    expectColor(pixel(32, 32), 102, 0, 100);
    // Again without a change of material: still blended.
    drawQuad(material);
    expectColor(pixel(32, 32), 163, 0, 100);
    api()->endScene();
}

TEST_F(ShaderMaterialTest, AssemblyConstantsReachTheirRegisters)
{
    // The vertex program adds registers 5, 6 and 7; the fragment program scales by fragment register 0.
    const c8* vertex = "!!ARBvp1.0\n"
                       "TEMP sum;\n"
                       "DP4 result.position.x, state.matrix.mvp.row[0], vertex.position;\n"
                       "DP4 result.position.y, state.matrix.mvp.row[1], vertex.position;\n"
                       "DP4 result.position.z, state.matrix.mvp.row[2], vertex.position;\n"
                       "DP4 result.position.w, state.matrix.mvp.row[3], vertex.position;\n"
                       "ADD sum, program.local[5], program.local[6];\n"
                       "ADD result.color, sum, program.local[7];\n"
                       "END\n";
    const c8* fragment = "!!ARBfp1.0\nMUL result.color, fragment.color, program.local[0];\nEND\n";
    s32 calls = 0;
    auto callback = adopt(new FunctionCallback(
        [&](IMaterialRendererServices* services)
        {
            ++calls;
            const f32 vertexRegisters[12] = {0.1f, 0.0f, 0.0f, 1.0f, 0.0f, 0.2f, 0.0f, 0.0f, 0.0f, 0.0f, 0.4f, 0.0f};
            const f32 scale[4] = {1.0f, 2.0f, 2.0f, 1.0f};
            services->setVertexShaderConstant(vertexRegisters, 5, 3);
            services->setPixelShaderConstant(scale, 0, 1);
        }));
    const s32 type = api()->addShaderMaterial(vertex, fragment, callback.get());
    ASSERT_GE(type, s32(MATERIAL_TYPE_COUNT));

    api()->beginScene(true, true, SColor(0xFF000000));
    drawQuad(unlit(type));
    expectColor(pixel(32, 32), 26, 102, 204);
    EXPECT_EQ(calls, 1);
    // A material without programs has no constants to set.
    const s32 empty = api()->addShaderMaterial(nullptr, nullptr, callback.get());
    ASSERT_GE(empty, 0);
    drawQuad(unlit(empty));
    EXPECT_EQ(calls, 1);
    api()->endScene();
}

TEST_F(ShaderMaterialTest, AssemblyFogVariantFollowsTheMaterial)
{
    const c8* fragment = "!!ARBfp1.0\n#_KEL_FOG_MODE_\nMOV result.color, fragment.color;\nEND\n";
    const s32 type = api()->addShaderMaterial(nullptr, fragment);
    ASSERT_GE(type, 0);
    api()->setFog(SColor(0xFFFF0000), FOG_LINEAR, 0.0f, 0.001f, 0.01f, true, false);

    api()->beginScene(true, true, SColor(0xFF000000));
    SMaterial material = unlit(type);
    material.FogEnable = true;
    drawQuad(material, SColor(0xFF0000FF));
    expectColor(pixel(32, 32), 255, 0, 0);
    // Only the fog switch differs, and the plain variant takes over.
    material.FogEnable = false;
    drawQuad(material, SColor(0xFF0000FF));
    expectColor(pixel(32, 32), 0, 0, 255);
    // Only the driver's fog mode changes between two equal materials: the variant follows it (a density of 0
    // fogs nothing, while the linear variant would still fog everything).
    material.FogEnable = true;
    drawQuad(material, SColor(0xFF0000FF));
    expectColor(pixel(32, 32), 255, 0, 0);
    api()->setFog(SColor(0xFFFF0000), FOG_EXPONENTIAL, 0.0f, 0.001f, 0.0f, true, false);
    drawQuad(material, SColor(0xFF0000FF));
    expectColor(pixel(32, 32), 0, 0, 255);
    api()->endScene();
}

TEST_F(ShaderMaterialTest, WithoutAssemblyProgramsApplicationsGetMinusOne)
{
    auto& extensions = driver_->extensionsForTesting();
    for (EOpenGLExtension extension : {EXTENSION_ARB_vertex_program, EXTENSION_ARB_fragment_program,
                                       EXTENSION_NV_vertex_program, EXTENSION_NV_fragment_program})
        extensions.setExtension(extension, false);
    test::CapturingLogger log;
    EXPECT_EQ(api()->addShaderMaterial(nullptr, "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n"), -1);
    EXPECT_FALSE(log.messages.empty());
    // No programs at all still make a valid, empty material.
    EXPECT_GE(api()->addShaderMaterial(nullptr, nullptr), s32(MATERIAL_TYPE_COUNT));
    // The built-in types stay, drawn by their base types.
    EXPECT_EQ(api()->getMaterialRenderer(MATERIAL_NORMAL_MAP_SOLID)->getRenderCapability(), 1);
    EXPECT_EQ(api()->getMaterialRenderer(MATERIAL_PARALLAX_MAP_TRANSPARENT_ADD)->getRenderCapability(), 1);
}

TEST_F(ShaderMaterialTest, NormalMapsLightTheColourMap)
{
    ASSERT_EQ(api()->getMaterialRendererName(MATERIAL_NORMAL_MAP_SOLID), std::string("normalmap_solid"));
    EXPECT_EQ(api()->getMaterialRenderer(MATERIAL_NORMAL_MAP_SOLID)->getRenderCapability(), 0);
    EXPECT_TRUE(api()->getMaterialRenderer(MATERIAL_NORMAL_MAP_TRANSPARENT_ADD)->isTransparent());
    EXPECT_TRUE(api()->getMaterialRenderer(MATERIAL_PARALLAX_MAP_TRANSPARENT_VERTEX_ALPHA)->isTransparent());

    ITexture* colourMap = plainTexture("colour", SColor(0xFFC86432));
    // Flat: the normal points straight out of the surface; alpha 0.5 is height 0.
    ITexture* normalMap = plainTexture("normal", SColor(0x808080FF));

    for (const s32 type : {MATERIAL_NORMAL_MAP_SOLID, MATERIAL_PARALLAX_MAP_SOLID})
    {
        SCOPED_TRACE(type);
        SMaterial material;
        material.MaterialType = type;
        material.TextureLayer[0].Texture = colourMap;
        material.TextureLayer[1].Texture = normalMap;

        api()->removeAllDynamicLights();
        api()->beginScene(true, true, SColor(0xFF000000));
        drawQuad<SVertexTangents>(material);
        expectColor(pixel(32, 32), 0, 0, 0);

        // A white light in front of the middle, as far away as its radius. The corners are farther: there the
        // light vector is (1, -1, 1.5) in tangent space, so both the cosine and the attenuation are
        // 1.5 / sqrt(4.25), and the middle gets what the corners' values interpolate to.
        SLight light;
        light.Position = core::vector3df(0.0f, 0.0f, -1.0f);
        light.Radius = 1.5f;
        api()->addDynamicLight(light);
        drawQuad<SVertexTangents>(material);
        const f32 corner = 1.5f / std::sqrt(4.25f);
        expectColor(pixel(Width / 2, Height / 2), u32(200 * corner * corner), u32(100 * corner * corner),
                    u32(50 * corner * corner), 4);
        api()->endScene();
    }
}

TEST_F(ShaderMaterialTest, ParallaxShiftFollowsEachMaterialsScale)
{
    // Red on the left half, green on the right; the normal map is flat and at full height.
    auto image = adopt(api()->createImage(A8R8G8B8, core::dimension2d<u32>(64, 2)));
    for (u32 y = 0; y < 2; ++y)
        for (u32 x = 0; x < 64; ++x)
            image->setPixel(x, y, SColor(x < 32 ? 0xFFFF0000 : 0xFF00FF00));
    SMaterial material;
    material.MaterialType = MATERIAL_PARALLAX_MAP_SOLID;
    material.TextureLayer[0].Texture = api()->addTextureFromImage("halves", image.get());
    material.TextureLayer[1].Texture = plainTexture("height", SColor(0xFF8080FF));
    SLight light;
    light.Position = core::vector3df(0.0f, 0.0f, -1.0f);
    light.Radius = 100.0f;
    api()->addDynamicLight(light);

    // Near the right edge the eye vector leans left by about 0.6 in texture space: a scale of 1 moves the
    // look-up into the red half, the 0.02 that stands for 0 keeps it in the green.
    api()->beginScene(true, true, SColor(0xFF000000));
    for (const auto& [scale, redWins] : {std::pair{0.0f, false}, std::pair{1.0f, true}, std::pair{0.0f, false}})
    {
        SCOPED_TRACE(scale);
        material.MaterialTypeParam = scale;
        drawQuad<SVertexTangents>(material);
        const SColor seen = pixel(60, Height / 2);
        EXPECT_EQ(seen.getRed() > seen.getGreen(), redWins) << std::hex << seen.color;
    }
    api()->endScene();
}

} // namespace
