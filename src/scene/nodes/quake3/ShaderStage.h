#pragma once

// What the shader script node does with one stage: its textures and blend settings, the stage lines read
// once into operations, and per frame the texture matrix, the vertex deformations and the generated
// colours, alpha and texture coordinates.

#include "kel/core/array.h"
#include "kel/core/matrix4.h"
#include "kel/scene/quake3/SShader.h"
#include "kel/video/SVertex.h"
#include "scene/formats/quake3/Keywords.h"

#include <optional>
#include <span>
#include <string_view>

namespace kel::video
{
class ITexture;
} // namespace kel::video

namespace kel::scene
{
template <class T>
class CMeshBuffer;
} // namespace kel::scene

namespace kel::scene::quake3
{

/// The textures of one group of a shader.
struct SStageTexture
{
    /// In list order; no references held: the driver's cache owns them. An entry is null for a name that
    /// did not load.
    core::array<video::ITexture*> textures;
    /// The entry drawn now.
    u32 currentIndex = 0;
    /// Texture changes per second of an animated map; 0 for a fixed texture.
    f32 frequency = 0;
    /// `video::ETextureClamp` of the stage's layer in both directions.
    u32 addressMode = 0;
};

/// The blend settings of one stage.
struct SStageBlend
{
    /// `video::EMaterialType`: solid, additive, alpha channel or one-texture blend.
    s32 materialType = 0;
    /// The modulation packed into a one-texture blend word.
    u32 modulate = 1;
    /// The first material parameter: an alpha reference, or the packed blend word bit for bit.
    f32 param = 0;
    u32 isTransparent = 0;
};

/// Applies a "blendfunc" or "alphafunc" content to `blend`; words it does not know change nothing.
void parseBlendFunc(std::string_view text, SStageBlend& blend);

/// A periodic function of time in seconds.
struct SWave
{
    /// `EWaveFunction`; any other value gives the base.
    s32 waveFunction = WAVE_SIN;
    f32 base = 0;
    f32 amplitude = 1;
    f32 phase = 0;
    /// Cycles per second.
    f32 frequency = 1;

    /// base + amplitude x f(fraction of (t + phase) x frequency). "noise" draws the next value of the noise
    /// sequence that all shader nodes share.
    f32 waveValue(f64 t) const;
};

/// The next value, from -1 to about 1, of the process-wide noise sequence.
f32 nextNoise();

/// The settings a stage's lines collect while the stage is interpreted for one frame.
struct SStageModifier : SWave
{
    /// `EModifierCode` of the texture-coordinate, colour and alpha sources; `NO_KEYWORD` for no alpha source.
    s32 texCoordSource = MODIFIER_TEXTURE;
    s32 colorSource = MODIFIER_IDENTITY;
    s32 alphaSource = NO_KEYWORD;
    /// A "deformvertexes wave" line's spread; the deformations leave its reciprocal.
    f32 spread = 1;
    /// The vector of "move"; the red, green and blue of a constant colour; `x` a constant alpha.
    f32 x = 0, y = 0, z = 0;
    /// Whether a deformation of this stage has written the working positions.
    bool verticesReady = false;

    /// The colour source's own wave and constant colour, taken when its line is read, so that later lines of
    /// the stage do not change them.
    SWave colorWave;
    f32 colorConstant[3] = {0, 0, 0};
    /// The same for the alpha source.
    SWave alphaWave;
    f32 alphaConstant = 0;
};

/// The geometry a stage works on: the level's vertices and the node's working copy of them, shifted by
/// `centreOffset`, with the same count and order.
struct SShaderSurface
{
    std::span<const video::SVertexTwoCoords> source;
    std::span<video::SVertex> work;
    CMeshBuffer<video::SVertex>* workBuffer = nullptr;
    core::vector3df centreOffset;
    /// The active camera's position in level coordinates; none without an active camera.
    std::optional<core::vector3df> camera;
    /// The active camera's view matrix.
    core::matrix4 viewMatrix;
};

/// The rotation v -> c v + (1 - c)(a . v) a + v x s about the unit axis a, c being the cosine of the angle
/// and s the axis scaled by minus its sine (what turns a vector f onto a vector g is f x g reversed).
core::matrix4 axisRotation(const core::vector3df& axis, f32 cosine, const core::vector3df& sine);

// Vertex deformations; each reads and leaves fields of the record as its line's rules say.
void deformWave(SShaderSurface& surface, SStageModifier& record, f64 t);
void deformMove(SShaderSurface& surface, SStageModifier& record, f64 t);
void deformNormal(SShaderSurface& surface, SStageModifier& record, f64 t);
void deformBulge(SShaderSurface& surface, SStageModifier& record, f64 t);
void deformAutosprite(SShaderSurface& surface, SStageModifier& record, f64 t);
void deformAutosprite2(SShaderSurface& surface, SStageModifier& record, f64 t);

// The generators that end every stage, in this order.
void generateColors(SShaderSurface& surface, const SStageModifier& record, f64 t);
void generateAlpha(SShaderSurface& surface, const SStageModifier& record, f64 t);
void generateTexCoords(SShaderSurface& surface, const SStageModifier& record, f64 t);

/// The number that starts exactly at `position` of `text`; 0 for none. `position` moves past it and one more
/// character (by one when there is no number), never reading beyond the text.
f32 readNumber(std::string_view text, u32& position);

/// One stage line, its words matched and its numbers read in the order the line's rules take them.
struct SStageLine
{
    /// `EStageKeyword` of the line's name.
    s32 keyword = NO_KEYWORD;
    /// `EModifierCode` of the content's first word.
    s32 modifier = NO_KEYWORD;
    /// `EWaveFunction` of the line's wave description, when it has one.
    s32 waveFunction = WAVE_SIN;
    f32 numbers[7] = {};
};

/// The lines of a group that do something, in text order.
core::array<SStageLine> readStageLines(const SKeyValueGroup& group);

/// Interprets a stage for the time `t` in seconds: advances its animated map, multiplies the texture matrix
/// of its "tcmod" lines onto `textureMatrix` (the caller passes the identity), runs its deformations and
/// generates the working colours, alpha and texture coordinates. Turns and phases are taken within one
/// cycle, and the offset of a repeating texture within one texture, so that a long run draws as its start.
void animateStage(std::span<const SStageLine> lines, SStageTexture& texture, SShaderSurface& surface, f64 t,
                  core::matrix4& textureMatrix);

} // namespace kel::scene::quake3
