#pragma once

#include "kel/core/types.h"

namespace kel::video
{

/// What a driver draws into (`IVideoDriver::setRenderTarget`).
enum ERenderTarget : s32
{
    /// The window's frame buffer.
    RENDER_TARGET_FRAME_BUFFER = 0,
    RENDER_TARGET_RENDER_TEXTURE = 1,
    RENDER_TARGET_MULTIPLE_RENDER_TEXTURES = 2,
    RENDER_TARGET_STEREO_LEFT_BUFFER = 3,
    RENDER_TARGET_STEREO_RIGHT_BUFFER = 4,
    RENDER_TARGET_STEREO_BOTH_BUFFERS = 5,
    /// Auxiliary buffer n is `RENDER_TARGET_AUX_BUFFER_0` + n.
    RENDER_TARGET_AUX_BUFFER_0 = 6,
};

} // namespace kel::video
