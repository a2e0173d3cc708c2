#pragma once

#include "kel/core/format.h"
#include "kel/core/string.h"
#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/ISceneManager.h"

namespace kel::scene
{

/// The attribute name of entry `number` (counted from 1) of a list stored one attribute an entry: "Point1".
inline core::stringc numberedName(const c8* prefix, u32 number) { return core::format("%s%u", prefix, number); }

/// The node as a camera when it is one, else null.
inline ICameraSceneNode* asCamera(ISceneNode* node)
{
    return node && node->getType() == SCENE_NODE_CAMERA ? static_cast<ICameraSceneNode*>(node) : nullptr;
}

/// Whether `camera` is its scene manager's active camera, or has no scene manager.
inline bool isActiveCamera(ICameraSceneNode& camera)
{
    ISceneManager* manager = camera.getSceneManager();
    return !manager || manager->getActiveCamera() == &camera;
}

} // namespace kel::scene
