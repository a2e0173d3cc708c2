#pragma once

#include "kel/core/types.h"

namespace kel::scene
{

/// The kind of a scene node, a four-character code.
enum ESceneNodeType : u32
{
    SCENE_NODE_MESH = makeFourCC('m', 'e', 's', 'h'),
    SCENE_NODE_ANIMATED_MESH = makeFourCC('a', 'm', 's', 'h'),
    /// The base's answer: a node of no known kind.
    SCENE_NODE_UNKNOWN = makeFourCC('u', 'n', 'k', 'n'),
};

} // namespace kel::scene
