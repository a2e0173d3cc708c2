#pragma once

#include "kel/core/matrix4.h"
#include "kel/video/SMaterial.h"

namespace kel::scene
{

class ICameraSceneNode;
class ISceneNode;

/// What the sky box and the sky dome share: a material that neither lights nor tests nor writes depth, so
/// whatever is drawn later covers the sky, and a world matrix that keeps the sky around the camera.

/// The default material, unlit, without depth test, depth writes or anti-aliasing.
video::SMaterial skyMaterial();

/// The node's absolute transformation with the camera's absolute position as its translation: the sky keeps
/// the node's rotation and scale and goes wherever the camera goes.
core::matrix4 followCamera(const ISceneNode& node, const ICameraSceneNode& camera);

} // namespace kel::scene
