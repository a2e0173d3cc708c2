#pragma once

#include "kel/core/vector3d.h"

namespace kel::scene
{

class ICameraSceneNode;

/// The unit directions of a quad that faces a camera: `view` from the camera to its target, `horizontal`
/// across the screen (up × view) and the up vector the quad was built with.
struct SCameraFacing
{
    core::vector3df view;
    core::vector3df horizontal;
};

/// The camera-facing directions for `camera`. When its up vector is parallel to its view, the horizontal
/// direction falls back to (up.Y, up.X, up.Z), and to another axis when that is parallel too, so the quad
/// never collapses.
SCameraFacing cameraFacing(const ICameraSceneNode& camera);

} // namespace kel::scene
