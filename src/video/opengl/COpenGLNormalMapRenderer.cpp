/*
 * Builds and feeds the assembly programs for normal and parallax mapping with two lights. The
 * program texts are pieced together per kind; the first renderer of a kind compiles them and later
 * ones borrow them. onSetConstants brings lights and eye into model space and writes them to the
 * registers the texts name, so register numbers in both places must agree. The vertex program
 * turns the directions into tangent space and the fragment program lights each pixel with them.
 * Without program support the renderer registers with no programs and is drawn by fixed function.
 */
#include "video/opengl/COpenGLNormalMapRenderer.h"

#include "video/opengl/COpenGLDriver.h"

#include <string>

namespace kel::video
{

namespace
{

// Local registers 12 to 15 hold position and colour of the two lights in model space, matching the
// untransformed vertex position they are compared with. The w of a light's colour is one over its
// squared radius.
constexpr const c8* VertexProgramHead = R"(!!ARBvp1.0
# per-pixel lighting from two lights; texcoord 1 and 2 carry tangent and binormal
PARAM MVP[4] = { state.matrix.mvp };
PARAM Light1Position = program.local[12];
PARAM Light1Color = program.local[13];
PARAM Light2Position = program.local[14];
PARAM Light2Color = program.local[15];
PARAM Half = { 0.5, 0.5, 0.5, 0.5 };
ATTRIB InPosition = vertex.position;
ATTRIB InColor = vertex.color;
ATTRIB InNormal = vertex.normal;
ATTRIB InTexCoord = vertex.texcoord[0];
ATTRIB InTangent = vertex.texcoord[1];
ATTRIB InBinormal = vertex.texcoord[2];
TEMP Direction, TangentSpace, Scale;

DP4 result.position.x, MVP[0], InPosition;
DP4 result.position.y, MVP[1], InPosition;
DP4 result.position.z, MVP[2], InPosition;
DP4 result.position.w, MVP[3], InPosition;
DP4 result.fogcoord.x, MVP[2], InPosition;
MOV result.texcoord[0], InTexCoord;
)";

/// The direction from the vertex to `position` in tangent space, normalised, into TangentSpace.
std::string tangentSpaceDirection(const c8* position)
{
    // `position` is a register name spliced in as text. Direction keeps its full length for
    // lightTerms to measure. For a tangent-space direction (3, 0, 4), w becomes 25, RSQ makes it
    // 0.2, and the result is (0.6, 0, 0.8).
    return std::string("SUB Direction, ") + position + R"(, InPosition;
DP3 TangentSpace.x, InTangent, Direction;
DP3 TangentSpace.y, InBinormal, Direction;
DP3 TangentSpace.z, InNormal, Direction;
DP3 TangentSpace.w, TangentSpace, TangentSpace;
RSQ TangentSpace.w, TangentSpace.w;
MUL TangentSpace, TangentSpace, TangentSpace.w;
)";
}

/// Light k's direction goes to texcoord[k], packed into 0..1; its colour, scaled by radius / distance, to `output`.
std::string lightTerms(u32 light, const c8* output)
{
    // The scale is one over the root of squared distance times inverse squared radius. With radius
    // 10 and distance 20, 400 * 0.01 is 4 and the scale 0.5; at distance 5 it is 2. The packing
    // maps -1 to 0 and 1 to 1. This must follow tangentSpaceDirection, which leaves Direction
    // behind.
    const std::string k = std::to_string(light);
    return tangentSpaceDirection(("Light" + k + "Position").c_str()) + "MAD result.texcoord[" + k +
           "], TangentSpace, Half, Half;\nDP3 Scale.x, Direction, Direction;\nMUL Scale.x, Scale.x, Light" + k +
           "Color.w;\nRSQ Scale.x, Scale.x;\nMUL " + output + ", Light" + k + "Color, Scale.x;\n";
}

constexpr const c8* ProgramEnd = "\nEND\n";

// The fog tag must stay on the second line.
constexpr const c8* FragmentProgramHead = R"(!!ARBfp1.0
#_KEL_FOG_MODE_
PARAM Two = { 2.0, 2.0, 2.0, 2.0 };
PARAM MinusOne = { -1.0, -1.0, -1.0, -1.0 };
TEMP ColorMap, NormalMap, LightDirection, Total, TexCoord, EyeVector;
MOV TexCoord, fragment.texcoord[0];
)";

// Moves the look-up along the eye vector by the scaled height in the normal map's alpha; x and y only, so the
// projective look-up divides by the coordinate's own w.
constexpr const c8* FragmentProgramShift = R"(
PARAM height_scale = program.local[0];
TXP NormalMap, TexCoord, texture[1], 2D;
MAD NormalMap, NormalMap, Two, MinusOne;
MAD EyeVector, fragment.texcoord[3], Two, MinusOne;
MUL NormalMap, NormalMap, height_scale;
MAD TexCoord.xy, EyeVector, NormalMap.w, TexCoord;
)";

// Undoes the 0..1 packing with times two minus one, so 0.5 becomes 0. DP3_SAT clamps surfaces
// facing away from a light to 0. The two lit colours are added and then multiplied by the colour
// map; the alpha is the vertex alpha, passed through the primary colour.
constexpr const c8* FragmentProgramLighting = R"(
TXP ColorMap, TexCoord, texture[0], 2D;
TXP NormalMap, TexCoord, texture[1], 2D;
MAD NormalMap, NormalMap, Two, MinusOne;
MAD LightDirection, fragment.texcoord[1], Two, MinusOne;
DP3_SAT LightDirection.x, NormalMap, LightDirection;
MUL Total, fragment.color.primary, LightDirection.x;
MAD LightDirection, fragment.texcoord[2], Two, MinusOne;
DP3_SAT LightDirection.x, NormalMap, LightDirection;
MAD Total, fragment.color.secondary, LightDirection.x, Total;
MUL result.color.xyz, Total, ColorMap;
MOV result.color.w, fragment.color.primary.w;
)";

std::string vertexProgram(COpenGLNormalMapRenderer::EKind kind)
{
    std::string text(VertexProgramHead);
    // The xyz mask keeps the first light's scaled w out of the primary colour, whose w carries the
    // vertex alpha.
    text += lightTerms(1, "result.color.primary.xyz") + "MOV result.color.primary.w, InColor.w;\n";
    text += lightTerms(2, "result.color.secondary");
    // The eye vector in tangent space, its y and z turned, packed into texcoord[3].
    if (kind == COpenGLNormalMapRenderer::KIND_PARALLAX_MAP)
        text += "PARAM EyePosition = program.local[16];\nTEMP TempEyeVector;\n" + tangentSpaceDirection("EyePosition") +
                "MOV TempEyeVector, TangentSpace;\nMUL TempEyeVector, TempEyeVector, {1,-1,-1,1};\n"
                "MAD result.texcoord[3], TempEyeVector, Half, Half;\n";
    return text.append(ProgramEnd);
}

std::string fragmentProgram(COpenGLNormalMapRenderer::EKind kind)
{
    std::string text(FragmentProgramHead);
    // The shift must come before the lighting text, whose look-ups read the TexCoord it moves.
    if (kind == COpenGLNormalMapRenderer::KIND_PARALLAX_MAP)
        text.append(FragmentProgramShift);
    return text.append(FragmentProgramLighting).append(ProgramEnd);
}

/// `matrix` inverted, or the identity when it cannot be.
core::matrix4 inverseOrIdentity(const core::matrix4& matrix)
{
    // A world matrix that scales an axis to zero has no inverse, for example; positions then pass
    // through unchanged.
    core::matrix4 inverse;
    if (!matrix.getInverse(inverse))
        inverse = core::matrix4();
    return inverse;
}

} // namespace

COpenGLNormalMapRenderer::COpenGLNormalMapRenderer(COpenGLDriver* driver, s32& outMaterialTypeNr,
                                                   IMaterialRenderer* baseMaterial, EKind kind)
    : COpenGLAsmShaderMaterialRenderer(driver, nullptr, baseMaterial, 0),
      kind_(kind)
{
    // Makes this object the receiver of its own constant callback, so onSetConstants supplies the
    // registers.
    setOwnCallback(this);
    outMaterialTypeNr = -1;
    if (getRenderCapability() == 0 && canLoadPrograms())
    {
        const s32 firstType = kind == KIND_NORMAL_MAP ? MATERIAL_NORMAL_MAP_SOLID : MATERIAL_PARALLAX_MAP_SOLID;
        // The cast gives null when the slot holds nothing or another class of renderer; this one
        // then compiles its own programs.
        const auto* first = dynamic_cast<const COpenGLNormalMapRenderer*>(driver->getMaterialRenderer(firstType));
        if (first && first->kind_ == kind)
        {
            VertexShader = first->VertexShader;
            PixelShader = first->PixelShader;
            // The programs belong to the first renderer, so this one must not delete them.
            ownsPrograms_ = false;
            outMaterialTypeNr = driver->addMaterialRenderer(this, nullptr);
        }
        else
        {
            // Success shows as a type number other than -1; otherwise control falls through to the
            // fallback below.
            init(outMaterialTypeNr, vertexProgram(kind).c_str(), fragmentProgram(kind).c_str());
        }
        if (outMaterialTypeNr != -1)
            return;
    }
    // A half-built pair would run the vertex program over fixed-function fragments.
    deletePrograms();
    outMaterialTypeNr = driver->addMaterialRenderer(this, nullptr);
}

// The callback part of this object is gone by the time the base destructor runs, so the pointer to
// it is cleared first.
COpenGLNormalMapRenderer::~COpenGLNormalMapRenderer() { setOwnCallback(nullptr); }

s32 COpenGLNormalMapRenderer::getRenderCapability() const
{
    // 0 means both kinds of program are available, 1 that the fallback is needed. The driver
    // pointer is tested before it is used.
    return hasDriver() && Driver->queryFeature(FEATURE_FRAGMENT_PROGRAM) && Driver->queryFeature(FEATURE_VERTEX_PROGRAM)
               ? 0
               : 1;
}

void COpenGLNormalMapRenderer::onSetMaterial(const SMaterial& material, const SMaterial& lastMaterial,
                                             bool resetAllRenderStates, IMaterialRendererServices* services)
{
    COpenGLAsmShaderMaterialRenderer::onSetMaterial(material, lastMaterial, resetAllRenderStates, services);
    // Kept here because onSetConstants is not handed the material.
    currentScale_ = material.MaterialTypeParam;
}

void COpenGLNormalMapRenderer::onSetConstants(IMaterialRendererServices* services, s32)
{
    IVideoDriver* driver = services->getVideoDriver();
    const core::matrix4& world = driver->getTransform(TRANSFORM_WORLD);
    services->setVertexShaderConstant(world.getTransposed().pointer(), 0, 4);

    const core::matrix4 worldViewProjection =
        driver->getTransform(TRANSFORM_PROJECTION) * driver->getTransform(TRANSFORM_VIEW) * world;
    services->setVertexShaderConstant(worldViewProjection.getTransposed().pointer(), 8, 4);

    const core::matrix4 worldInverse = inverseOrIdentity(world);
    const u32 lightCount = driver->getDynamicLightCount();
    // Both lights are written whatever the count, so no light of an earlier draw stays in the
    // registers. With one light, registers 14 and 15 get a black light, which adds nothing.
    for (u32 i = 0; i < 2; ++i)
    {
        SLight light;
        light.DiffuseColor = SColorf(0.0f, 0.0f, 0.0f, 0.0f);
        light.Position = core::vector3df(0.0f, 0.0f, 0.0f);
        f32 inverseSquaredRadius = 1.0f;
        if (i < lightCount)
        {
            light = driver->getDynamicLight(i);
            // A radius of 10 is stored as 0.01, sparing the vertex program the division.
            inverseSquaredRadius = 1.0f / (light.Radius * light.Radius);
        }
        core::vector3df position;
        worldInverse.transformVect(position, light.Position);
        const f32 registers[8] = {
            position.X,           position.Y,           position.Z,           1.0f,
            light.DiffuseColor.r, light.DiffuseColor.g, light.DiffuseColor.b, inverseSquaredRadius};
        // Two registers per light, position then colour: light 0 fills 12 and 13, light 1 fills 14
        // and 15.
        services->setVertexShaderConstant(registers, s32(12 + 2 * i), 2);
    }

    // Only the parallax programs declare the eye position and the height scale.
    if (kind_ != KIND_PARALLAX_MAP)
        return;
    const core::matrix4 viewInverse = inverseOrIdentity(driver->getTransform(TRANSFORM_VIEW));
    // The eye is the origin of view space; the inverse view takes it to world space and the
    // inverse world from there to model space, in that order.
    core::vector3df eye(0.0f, 0.0f, 0.0f);
    viewInverse.transformVect(eye);
    worldInverse.transformVect(eye);
    const f32 eyeRegister[4] = {eye.X, eye.Y, eye.Z, 1.0f};
    services->setVertexShaderConstant(eyeRegister, 16, 1);

    // A parameter of 0 means the default 0.02, not a flat surface. The height runs from -1 to 1
    // after unpacking, so a stored 1 shifts by 0.02 of the eye vector, 0.5 by nothing and 0 by
    // -0.02.
    const f32 scale = currentScale_ == 0.0f ? 0.02f : currentScale_;
    const f32 scaleRegister[4] = {scale, scale, scale, scale};
    services->setPixelShaderConstant(scaleRegister, 0, 1);
}

} // namespace kel::video
