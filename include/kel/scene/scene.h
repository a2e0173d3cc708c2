#pragma once

// The scene graph, meshes and mesh tools.
#include "kel/scene/ECullingMode.h"
#include "kel/scene/EHardwareMappingHint.h"
#include "kel/scene/ESceneNodeType.h"
#include "kel/scene/IAnimatedMesh.h"
#include "kel/scene/IAnimatedMeshSceneNode.h"
#include "kel/scene/IMesh.h"
#include "kel/scene/IMeshBuffer.h"
#include "kel/scene/IMeshSceneNode.h"
#include "kel/scene/IMeshTools.h"
#include "kel/scene/ISceneNode.h"
