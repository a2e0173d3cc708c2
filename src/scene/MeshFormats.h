#pragma once

#include "kel/scene/IMeshWriter.h"

namespace kel::scene
{

class ISceneManager;
class ISkinnedMesh;

/// Adds the built-in mesh loaders to a new scene manager, in the order that makes the last of them the first
/// asked: STL, PLY, SMF, OCT, CSM, LMTS, MY3D, DMF, Ogre, MDL, MD3, LWO, MD2, kelmesh, BSP, COLLADA, 3DS, X,
/// MS3D, OBJ, B3D.
void registerBuiltInMeshLoaders(ISceneManager& manager);

/// A new writer of a built-in format with one reference for the caller, or null for another code.
IMeshWriter* createBuiltInMeshWriter(ISceneManager& manager, EMeshWriterType type);

/// A new empty skinned mesh with one reference for the caller.
ISkinnedMesh* createBuiltInSkinnedMesh();

} // namespace kel::scene
