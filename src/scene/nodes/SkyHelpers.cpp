/*
 * Supplies the material and the world matrix for a sky drawn around the camera; the two functions
 * do not depend on each other and keep no state.
 */
#include "scene/nodes/SkyHelpers.h"

#include "kel/scene/ICameraSceneNode.h"

namespace kel::scene
{

video::SMaterial skyMaterial()
{
    video::SMaterial material;
    material.Lighting = false;
    material.ZWriteEnable = false;
    material.ZBuffer = video::COMPARISON_NEVER;
    material.AntiAliasing = 0;
    return material;
}

core::matrix4 followCamera(const ISceneNode& node, const ICameraSceneNode& camera)
{
    core::matrix4 matrix = node.getAbsoluteTransformation();
    matrix.setTranslation(camera.getAbsolutePosition());
    return matrix;
}

} // namespace kel::scene
