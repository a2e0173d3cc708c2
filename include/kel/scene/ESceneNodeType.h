#pragma once

#include "kel/core/types.h"

namespace kel::scene
{

/// The kind of a scene node: four characters packed into a word, the first in the lowest byte. The type
/// names that scene files use come from the scene node factories (`ISceneManager::getSceneNodeTypeName`).
enum ESceneNodeType : u32
{
    /// The scene manager's root node.
    SCENE_NODE_SCENE_MANAGER = makeFourCC('s', 'm', 'n', 'g'),
    SCENE_NODE_CUBE = makeFourCC('c', 'u', 'b', 'e'),
    SCENE_NODE_SPHERE = makeFourCC('s', 'p', 'h', 'r'),
    /// A text node or a billboard text node.
    SCENE_NODE_TEXT = makeFourCC('t', 'e', 'x', 't'),
    SCENE_NODE_WATER_SURFACE = makeFourCC('w', 'a', 't', 'r'),
    SCENE_NODE_TERRAIN = makeFourCC('t', 'e', 'r', 'r'),
    SCENE_NODE_SKY_BOX = makeFourCC('s', 'k', 'y', '_'),
    SCENE_NODE_SKY_DOME = makeFourCC('s', 'k', 'y', 'd'),
    SCENE_NODE_SHADOW_VOLUME = makeFourCC('s', 'h', 'd', 'w'),
    SCENE_NODE_OCTREE = makeFourCC('o', 'c', 't', 'r'),
    SCENE_NODE_MESH = makeFourCC('m', 'e', 's', 'h'),
    SCENE_NODE_LIGHT = makeFourCC('l', 'g', 'h', 't'),
    SCENE_NODE_EMPTY = makeFourCC('e', 'm', 't', 'y'),
    SCENE_NODE_DUMMY_TRANSFORMATION = makeFourCC('d', 'm', 'm', 'y'),
    SCENE_NODE_CAMERA = makeFourCC('c', 'a', 'm', '_'),
    SCENE_NODE_BILLBOARD = makeFourCC('b', 'i', 'l', 'l'),
    SCENE_NODE_ANIMATED_MESH = makeFourCC('a', 'm', 's', 'h'),
    SCENE_NODE_PARTICLE_SYSTEM = makeFourCC('p', 't', 'c', 'l'),
    SCENE_NODE_VOLUME_LIGHT = makeFourCC('v', 'o', 'l', 'l'),
    /// A camera with the orbit camera animator (a creation code: the node itself reports `SCENE_NODE_CAMERA`).
    SCENE_NODE_CAMERA_MAYA = makeFourCC('c', 'a', 'm', 'M'),
    /// A camera with the first-person camera animator (a creation code, as `SCENE_NODE_CAMERA_MAYA`).
    SCENE_NODE_CAMERA_FPS = makeFourCC('c', 'a', 'm', 'F'),
    SCENE_NODE_QUAKE3_SHADER = makeFourCC('q', '3', 's', 'h'),
    /// The base's answer: a node of no known kind.
    SCENE_NODE_UNKNOWN = makeFourCC('u', 'n', 'k', 'n'),
    /// Every kind, in searches (`ISceneManager::findSceneNodeByType`).
    SCENE_NODE_ANY = makeFourCC('a', 'n', 'y', '_'),
};

} // namespace kel::scene
