#pragma once

#include "kel/core/types.h"

namespace kel::scene
{

/// The render passes of a frame, drawn in the order camera, light, sky box, solid, shadow, transparent,
/// transparent effect. A node registers for a pass with `ISceneManager::registerForRenderPass` and draws in
/// its `render` when that pass runs.
enum ERenderPass : u32
{
    /// Outside `drawAll`.
    RENDER_PASS_NONE = 0,
    /// The cameras: they set the view and projection before anything is drawn.
    RENDER_PASS_CAMERA = 1,
    /// The lights: they hand their light to the driver.
    RENDER_PASS_LIGHT = 2,
    /// Drawn before the solid nodes, never culled.
    RENDER_PASS_SKY_BOX = 4,
    /// Opaque nodes, ordered by their first texture.
    RENDER_PASS_SOLID = 8,
    /// Blended nodes, farthest first.
    RENDER_PASS_TRANSPARENT = 16,
    /// A registration request only: solid or transparent, decided by the node's materials.
    RENDER_PASS_AUTOMATIC = 24,
    /// Blended effects drawn after the transparent nodes, farthest first.
    RENDER_PASS_TRANSPARENT_EFFECT = 32,
    /// Stencil shadow volumes, followed by one fill of the shadowed area.
    RENDER_PASS_SHADOW = 64,
};

} // namespace kel::scene
