#pragma once

#include "kel/core/SColor.h"
#include "kel/core/vector3d.h"

namespace kel::video
{

/// The kinds of dynamic light.
enum ELightType : u32
{
    /// Shines from `Position` in every direction.
    LIGHT_POINT = 0,
    /// Shines from `Position` along `Direction` within the cones.
    LIGHT_SPOT = 1,
    /// Shines along `Direction` from infinitely far away.
    LIGHT_DIRECTIONAL = 2,
};

/// A dynamic light as the driver receives it (`IVideoDriver::addDynamicLight`).
struct SLight
{
    SColorf AmbientColor{0.0f, 0.0f, 0.0f, 1.0f};
    SColorf DiffuseColor{1.0f, 1.0f, 1.0f, 1.0f};
    SColorf SpecularColor{1.0f, 1.0f, 1.0f, 1.0f};
    /// Constant, linear and quadratic attenuation.
    core::vector3df Attenuation{1.0f, 0.0f, 0.0f};
    /// Degrees between the spot light's direction and the edge of its outer cone. The OpenGL driver takes 0 to 90,
    /// and 180 for a light that shines every way: it sends a cone below 0 as 0, one above 90 as the nearer of 90
    /// and 180 (135 and more as 180), and one above 180 as 180.
    f32 OuterCone = 45.0f;
    /// Degrees of the spot light's inner cone.
    f32 InnerCone = 0.0f;
    /// How the spot light fades from the inner to the outer cone.
    f32 Falloff = 2.0f;
    core::vector3df Position{0.0f, 0.0f, 0.0f};
    core::vector3df Direction{0.0f, 0.0f, 1.0f};
    /// The reach of the light in world units.
    f32 Radius = 100.0f;
    ELightType Type = LIGHT_POINT;
    /// Shadow volumes are built for this light.
    bool CastShadows : 1 = true;
};

} // namespace kel::video
