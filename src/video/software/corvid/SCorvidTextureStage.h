#pragma once

#include "CorvidFixed.h"
#include "kel/core/RefPtr.h"
#include "kel/video/ITexture.h"

namespace kel::video
{

/// Sampling state of one texture stage: the chosen level's texels and how 22.10 fixed-point coordinates
/// address them.
struct SCorvidTextureStage
{
    /// (width - 1) << 10 and (height - 1) << 10 of the level, within 0x7FFFFC00.
    u32 maskU = 0;
    u32 maskV = 0;
    /// floor(log2(pitch)): texel row r starts r << rowShift bytes in.
    u32 rowShift = 2;
    const u32* texels = nullptr;
    /// Sides and pitch of a level whose sides are not both powers of two; it is addressed by true modulo.
    u32 width = 1;
    u32 height = 1;
    u32 pitch = 4;
    bool powerOfTwo = true;
    RefPtr<ITexture> texture;
    /// Keeps the texels alive after the stage is emptied, since the stage goes on describing them.
    RefPtr<ITexture> texelOwner;
    /// The level of detail as passed, not clamped.
    s32 lodLevel = 0;
};

namespace corvid
{

/// The four channel sums of a bilinear fetch, each a byte times 1024 at most (0..261120).
struct SSample
{
    /// Alpha, red, green, blue.
    u32 c[4];
};

inline u32 wrap(s32 texel, u32 size)
{
    const s32 m = texel % s32(size);
    return u32(m < 0 ? m + s32(size) : m);
}

/// Byte offsets of texel columns and rows for the coordinates U, V and U + 1024, V + 1024.
struct STexelOffsets
{
    u32 x0, x1, r0, r1;
};

inline STexelOffsets texelOffsets(const SCorvidTextureStage& stage, s32 u, s32 v)
{
    const u32 u1 = u32(u) + 1024u;
    const u32 v1 = u32(v) + 1024u;
    if (stage.powerOfTwo)
        return {(u32(u) & stage.maskU) >> 8, (u1 & stage.maskU) >> 8, ((u32(v) & stage.maskV) >> 10) << stage.rowShift,
                ((v1 & stage.maskV) >> 10) << stage.rowShift};
    return {wrap(u >> 10, stage.width) * 4, wrap(s32(u1) >> 10, stage.width) * 4,
            wrap(v >> 10, stage.height) * stage.pitch, wrap(s32(v1) >> 10, stage.height) * stage.pitch};
}

inline u32 texelAt(const SCorvidTextureStage& stage, u32 offset)
{
    return *reinterpret_cast<const u32*>(reinterpret_cast<const u8*>(stage.texels) + offset);
}

/// The single texel at U, V.
inline u32 pointSample(const SCorvidTextureStage& stage, s32 u, s32 v)
{
    if (stage.powerOfTwo)
        return texelAt(stage, (((u32(v) & stage.maskV) >> 10) << stage.rowShift) | ((u32(u) & stage.maskU) >> 8));
    return texelAt(stage, wrap(v >> 10, stage.height) * stage.pitch + wrap(u >> 10, stage.width) * 4);
}

/// Four texels weighted by separately truncated 10-bit weights, which sum to 1022 or 1024. The alpha sum is
/// formed only `WithAlpha`.
template <bool WithAlpha = false>
SSample bilinearSample(const SCorvidTextureStage& stage, s32 u, s32 v)
{
    const STexelOffsets o = texelOffsets(stage, u, v);
    const u32 t00 = texelAt(stage, o.r0 + o.x0);
    const u32 t10 = texelAt(stage, o.r0 + o.x1);
    const u32 t01 = texelAt(stage, o.r1 + o.x0);
    const u32 t11 = texelAt(stage, o.r1 + o.x1);
    const u32 fu = u32(u) & 1023;
    const u32 fv = u32(v) & 1023;
    const u32 w00 = ((1024 - fu) * (1024 - fv)) >> 10;
    const u32 w10 = (fu * (1024 - fv)) >> 10;
    const u32 w01 = ((1024 - fu) * fv) >> 10;
    const u32 w11 = (fu * fv) >> 10;
    auto channel = [&](u32 shift)
    {
        return w00 * ((t00 >> shift) & 255) + w10 * ((t10 >> shift) & 255) + w01 * ((t01 >> shift) & 255) +
               w11 * ((t11 >> shift) & 255);
    };
    return {{WithAlpha ? channel(24) : 0u, channel(16), channel(8), channel(0)}};
}

} // namespace corvid
} // namespace kel::video
