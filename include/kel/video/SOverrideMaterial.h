#pragma once

#include "kel/video/SMaterial.h"

namespace kel::video
{

/// The driver's override material: while enabled, the settings named in the mask are taken from `Material` for
/// every material the driver makes current. The scene manager enables it per render pass.
struct SOverrideMaterial
{
    /// The settings to take over.
    SMaterial Material;
    /// `EMaterialFlag` bits of the settings taken over.
    u32 EnableFlags = 0;
    /// The render passes (the scene manager's pass codes, or-ed) in which the override is enabled.
    u16 EnablePasses = 0;
    /// Set by the scene manager for each pass from `EnablePasses`.
    bool Enabled = false;

    /// Copies the settings named in `EnableFlags` from `Material` into `material`, when enabled. Per-layer
    /// settings are copied for layer 0 only; the polygon offset flag copies factor and direction.
    void apply(SMaterial& material) const;
};

} // namespace kel::video
