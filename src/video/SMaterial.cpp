/*
 * Describes each render setting as a table row with a flag, its switch values, a getter and a
 * setter, and carries out flag switching and overrides as walks over those rows. setFlag and
 * SOverrideMaterial::apply select the rows whose flag shares a bit with the given mask, so a new
 * row with a flag takes part in both without further code. The rest manages the texture matrix
 * that a layer owns and allocates on demand: copies duplicate it, moves hand it over, and a null
 * pointer reads as a default matrix.
 */
#include "kel/video/SMaterial.h"

#include "MaterialFields.h"
#include "kel/video/SOverrideMaterial.h"

#include <utility>

namespace kel::video
{

namespace materialFields
{
namespace
{

// Expands to two arguments, the getter and the setter of a row. The lambdas capture nothing, which
// is what lets them convert to the plain function pointers in Setting.
#define KEL_SWITCH(field) [](const auto& h) -> s32 { return h.field ? 1 : 0; }, [](auto& h, s32 v) { h.field = v != 0; }
// The mask keeps the low bits that the field holds, so a value out of range wraps: 0x12 under the
// mask 0xF is stored as 2.
#define KEL_BITS(field, mask)                                                                                          \
    [](const auto& h) -> s32 { return s32(h.field); }, [](auto& h, s32 v) { h.field = u8(u32(v) & (mask)); }

template <class Holder>
using Get = s32 (*)(const Holder&);
template <class Holder>
using Set = void (*)(Holder&, s32);

// The value for off is fixed at 0, so a row states only its value for on.
constexpr MaterialSetting material(const c8* key, Kind kind, Read read, u32 flag, s32 on, Get<SMaterial> get,
                                   Set<SMaterial> set, const c8* const* literals = nullptr, bool switched = true)
{
    return {key, kind, read, literals, flag, switched, on, 0, false, get, set};
}

// A layer row without a flag is also one that setFlag leaves alone, so `switched` follows from the
// flag.
constexpr LayerSetting layer(const c8* key, Kind kind, u32 flag, s32 on, bool sharedKey, Get<SMaterialLayer> get,
                             Set<SMaterialLayer> set, const c8* const* literals = nullptr)
{
    return {key, kind, Read::Always, literals, flag, flag != 0, on, 0, sharedKey, get, set};
}

constexpr Kind B = Kind::Bool;
constexpr Kind I = Kind::Int;
constexpr Read Always = Read::Always;
constexpr Read Present = Read::WhenPresent;

// The value for on need not be 1: ZBuffer switches to COMPARISON_LESS_EQUAL and ColorMask to
// COLOR_PLANE_ALL. Rows with a null key have no attribute but still answer to their flag.
const MaterialSetting MaterialTable[] = {
    material("Wireframe", B, Always, MATERIAL_FLAG_WIREFRAME, 1, KEL_SWITCH(Wireframe)),
    material("GouraudShading", B, Always, MATERIAL_FLAG_GOURAUD_SHADING, 1, KEL_SWITCH(GouraudShading)),
    material("Lighting", B, Always, MATERIAL_FLAG_LIGHTING, 1, KEL_SWITCH(Lighting)),
    material("ZWriteEnable", B, Always, MATERIAL_FLAG_ZWRITE_ENABLE, 1, KEL_SWITCH(ZWriteEnable)),
    material("ZBuffer", I, Always, MATERIAL_FLAG_ZBUFFER, COMPARISON_LESS_EQUAL, KEL_BITS(ZBuffer, 0xFF)),
    material("BackfaceCulling", B, Always, MATERIAL_FLAG_BACK_FACE_CULLING, 1, KEL_SWITCH(BackfaceCulling)),
    material("FrontfaceCulling", B, Always, MATERIAL_FLAG_FRONT_FACE_CULLING, 1, KEL_SWITCH(FrontfaceCulling)),
    material("FogEnable", B, Always, MATERIAL_FLAG_FOG_ENABLE, 1, KEL_SWITCH(FogEnable)),
    material("NormalizeNormals", B, Always, MATERIAL_FLAG_NORMALIZE_NORMALS, 1, KEL_SWITCH(NormalizeNormals)),
    material("UseMipMaps", B, Read::OnWhenMissing, MATERIAL_FLAG_USE_MIP_MAPS, 1, KEL_SWITCH(UseMipMaps)),
    material("AntiAliasing", I, Always, MATERIAL_FLAG_ANTI_ALIASING, ANTI_ALIASING_SIMPLE,
             KEL_BITS(AntiAliasing, 0xFF)),
    material("ColorMask", I, Present, MATERIAL_FLAG_COLOR_MASK, COLOR_PLANE_ALL, KEL_BITS(ColorMask, 0xF)),
    material("ColorMaterial", I, Present, MATERIAL_FLAG_COLOR_MATERIAL, COLOR_MATERIAL_DIFFUSE,
             KEL_BITS(ColorMaterial, 0x7)),
    material("PolygonOffsetFactor", I, Present, MATERIAL_FLAG_POLYGON_OFFSET, 1, KEL_BITS(PolygonOffsetFactor, 0x7)),
    // The offset flag takes the direction over with the factor, but switching the flag leaves it alone.
    material("PolygonOffsetDirection", Kind::Enum, Present, MATERIAL_FLAG_POLYGON_OFFSET, 0,
             KEL_BITS(PolygonOffsetDirection, 0x1), PolygonOffsetDirectionNames, false),
    material(nullptr, Kind::None, Always, MATERIAL_FLAG_POINT_CLOUD, 1, KEL_SWITCH(PointCloud)),
    material(nullptr, Kind::None, Always, MATERIAL_FLAG_BLEND_OPERATION, BLEND_OPERATION_ADD,
             KEL_BITS(BlendOperation, 0xF)),
};

// WrapUSetting and WrapVSetting are positions in this table (3 and 4), so a row added or moved
// ahead of the wrap rows must change them too. The LODBias setter goes through u8 to keep the
// sign: -8 becomes 0xF8 and is stored as -8 again.
const LayerSetting LayerTable[] = {
    layer("BilinearFilter", B, MATERIAL_FLAG_BILINEAR_FILTER, 1, true, KEL_SWITCH(BilinearFilter)),
    layer("TrilinearFilter", B, MATERIAL_FLAG_TRILINEAR_FILTER, 1, true, KEL_SWITCH(TrilinearFilter)),
    layer("AnisotropicFilter", I, MATERIAL_FLAG_ANISOTROPIC_FILTER, 255, true, KEL_BITS(AnisotropicFilter, 0xFF)),
    layer("TextureWrapU", Kind::Enum, MATERIAL_FLAG_TEXTURE_WRAP, TEXTURE_CLAMP_CLAMP, false,
          KEL_BITS(TextureWrapU, 0xF), TextureClampNames),
    layer("TextureWrapV", Kind::Enum, MATERIAL_FLAG_TEXTURE_WRAP, TEXTURE_CLAMP_CLAMP, false,
          KEL_BITS(TextureWrapV, 0xF), TextureClampNames),
    layer(
        "LODBias", I, 0, 0, false, [](const SMaterialLayer& h) -> s32 { return h.LODBias; },
        [](SMaterialLayer& h, s32 v) { h.LODBias = s8(u8(u32(v) & 0xFF)); }),
};

#undef KEL_SWITCH
#undef KEL_BITS

} // namespace

std::span<const MaterialSetting> materialSettings() { return MaterialTable; }
std::span<const LayerSetting> layerSettings() { return LayerTable; }

} // namespace materialFields

const SMaterial IdentityMaterial;

// One flag can switch several rows, as the texture wrap flag does for both U and V. Rows with flag
// 0 never match.
void SMaterial::setFlag(EMaterialFlag flag, bool on)
{
    for (const auto& setting : materialFields::materialSettings())
        if ((setting.flag & flag) && setting.switched)
            setting.set(*this, on ? setting.on : setting.off);
    // Unlike an override, a switch reaches all texture layers.
    for (const auto& setting : materialFields::layerSettings())
        if ((setting.flag & flag) && setting.switched)
            for (SMaterialLayer& layer : TextureLayer)
                setting.set(layer, on ? setting.on : setting.off);
}

void SOverrideMaterial::apply(SMaterial& material) const
{
    if (!Enabled || EnableFlags == 0)
        return;
    // `switched` is not looked at here, so the polygon offset flag copies the direction along with
    // the factor. Settings whose flag is not enabled keep the material's own values.
    for (const auto& setting : materialFields::materialSettings())
        if (setting.flag & EnableFlags)
            setting.set(material, setting.get(Material));
    // Drivers take the per-layer settings over for the first layer only.
    for (const auto& setting : materialFields::layerSettings())
        if (setting.flag & EnableFlags)
            setting.set(material.TextureLayer[0], setting.get(Material.TextureLayer[0]));
}

// Layers: the texture matrix is the only resource, and it is copied by value.

SMaterialLayer::SMaterialLayer(const SMaterialLayer& other) { *this = other; }

// Both constructors delegate to assignment, which reads and may delete textureMatrix_, so that
// pointer has to be null before the body runs.
SMaterialLayer::SMaterialLayer(SMaterialLayer&& other) noexcept { *this = std::move(other); }

SMaterialLayer& SMaterialLayer::operator=(const SMaterialLayer& other)
{
    if (this == &other)
        return *this;
    copySettings(other);
    // A source without a matrix must leave this layer without one too, or the old matrix would
    // stay in effect. Otherwise setTextureMatrix writes into the existing allocation when there is
    // one.
    if (!other.textureMatrix_)
    {
        delete textureMatrix_;
        textureMatrix_ = nullptr;
    }
    else
        setTextureMatrix(*other.textureMatrix_);
    return *this;
}

SMaterialLayer& SMaterialLayer::operator=(SMaterialLayer&& other) noexcept
{
    // Without this test a self-move would delete the matrix and then take the dangling pointer
    // back.
    if (this == &other)
        return *this;
    copySettings(other);
    delete textureMatrix_;
    // Nulling the source's pointer leaves a single owner, so its destructor does not free the
    // matrix a second time. The source keeps its other settings.
    textureMatrix_ = std::exchange(other.textureMatrix_, nullptr);
    return *this;
}

// Copies everything but the matrix, whose ownership the two assignments handle differently. A new
// field of the layer has to be added here, or copies and moves lose it.
void SMaterialLayer::copySettings(const SMaterialLayer& other)
{
    Texture = other.Texture;
    TextureWrapU = other.TextureWrapU;
    TextureWrapV = other.TextureWrapV;
    BilinearFilter = other.BilinearFilter;
    TrilinearFilter = other.TrilinearFilter;
    AnisotropicFilter = other.AnisotropicFilter;
    LODBias = other.LODBias;
}

SMaterialLayer::~SMaterialLayer() { delete textureMatrix_; }

// Reading a const layer allocates nothing: layers without a matrix share one static default.
const core::matrix4& SMaterialLayer::getTextureMatrix() const
{
    static const core::matrix4 identity;
    return textureMatrix_ ? *textureMatrix_ : identity;
}

// The caller may write through the result, so the layer needs a matrix of its own. Calling this on
// a non-const layer allocates one even if it is only read.
core::matrix4& SMaterialLayer::getTextureMatrix()
{
    if (!textureMatrix_)
        textureMatrix_ = new core::matrix4();
    return *textureMatrix_;
}

void SMaterialLayer::setTextureMatrix(const core::matrix4& matrix)
{
    if (textureMatrix_)
        *textureMatrix_ = matrix;
    else
        textureMatrix_ = new core::matrix4(matrix);
}

bool SMaterialLayer::operator==(const SMaterialLayer& other) const
{
    const bool sameMatrix = !textureMatrix_ || !other.textureMatrix_ || *textureMatrix_ == *other.textureMatrix_;
    return Texture == other.Texture && TextureWrapU == other.TextureWrapU && TextureWrapV == other.TextureWrapV &&
           BilinearFilter == other.BilinearFilter && TrilinearFilter == other.TrilinearFilter &&
           AnisotropicFilter == other.AnisotropicFilter && LODBias == other.LODBias && sameMatrix;
}

} // namespace kel::video
