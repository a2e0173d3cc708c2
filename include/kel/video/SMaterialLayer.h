#pragma once

#include "kel/core/matrix4.h"
#include "kel/core/types.h"

namespace kel::video
{

class ITexture;

/// How texture coordinates outside 0 to 1 are treated, per direction of a layer.
enum ETextureClamp : u8
{
    TEXTURE_CLAMP_REPEAT = 0,
    TEXTURE_CLAMP_CLAMP = 1,
    TEXTURE_CLAMP_CLAMP_TO_EDGE = 2,
    TEXTURE_CLAMP_CLAMP_TO_BORDER = 3,
    TEXTURE_CLAMP_MIRROR = 4,
    TEXTURE_CLAMP_MIRROR_CLAMP = 5,
    TEXTURE_CLAMP_MIRROR_CLAMP_TO_EDGE = 6,
    TEXTURE_CLAMP_MIRROR_CLAMP_TO_BORDER = 7,
};

/// The names of the wrap modes, by value, followed by null: the attribute form of a material.
inline constexpr const c8* const TextureClampNames[] = {
    "texture_clamp_repeat",
    "texture_clamp_clamp",
    "texture_clamp_clamp_to_edge",
    "texture_clamp_clamp_to_border",
    "texture_clamp_mirror",
    "texture_clamp_mirror_clamp",
    "texture_clamp_mirror_clamp_to_edge",
    "texture_clamp_mirror_clamp_to_border",
    nullptr,
};

/// One texture layer of a material: the texture and how it is sampled.
///
/// The layer takes no reference on its texture: the driver's texture cache keeps it alive. The texture matrix
/// is the layer's own and is copied with it; a layer without one stands for the identity, so copying a layer
/// that never had a matrix allocates nothing.
struct SMaterialLayer
{
    /// Sampled by this layer, or null. Not owned.
    ITexture* Texture = nullptr;
    /// `ETextureClamp` of the U coordinate.
    u8 TextureWrapU : 4 = TEXTURE_CLAMP_REPEAT;
    /// `ETextureClamp` of the V coordinate.
    u8 TextureWrapV : 4 = TEXTURE_CLAMP_REPEAT;
    bool BilinearFilter : 1 = true;
    bool TrilinearFilter : 1 = false;
    /// The highest anisotropy to use; 0 and 1 mean none. Drivers clamp it to what they offer.
    u8 AnisotropicFilter = 0;
    /// Level-of-detail bias in eighths of a mip level.
    s8 LODBias = 0;

    SMaterialLayer() = default;
    SMaterialLayer(const SMaterialLayer& other);
    SMaterialLayer(SMaterialLayer&& other) noexcept;
    SMaterialLayer& operator=(const SMaterialLayer& other);
    SMaterialLayer& operator=(SMaterialLayer&& other) noexcept;
    ~SMaterialLayer();

    /// The texture matrix, or the identity when the layer has none; allocates nothing.
    const core::matrix4& getTextureMatrix() const;
    /// The texture matrix for changing it; a layer without one gets the identity first.
    core::matrix4& getTextureMatrix();
    void setTextureMatrix(const core::matrix4& matrix);
    bool hasTextureMatrix() const { return textureMatrix_ != nullptr; }

    /// Every setting and the texture equal. Texture matrices count only when both layers have one: a layer
    /// without a matrix equals a layer with any matrix.
    bool operator==(const SMaterialLayer& other) const;

private:
    void copySettings(const SMaterialLayer& other);

    core::matrix4* textureMatrix_ = nullptr;
};

} // namespace kel::video
