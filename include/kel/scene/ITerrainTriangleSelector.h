#pragma once

#include "kel/scene/ITriangleSelector.h"

namespace kel::scene
{

class ITerrainSceneNode;

/// The selector of a terrain: a snapshot, patch by patch, of the terrain's triangles in world units at one
/// level of detail. Queries hand out whole patches or none, so a small array can get no triangle at all. The
/// snapshot does not follow the terrain: call `rebuildFromTerrain` after moving or reloading it.
class ITerrainTriangleSelector : public ITriangleSelector
{
public:
    /// Takes the triangles of `terrain` anew: every patch at `lod` without stitching, or with -1 every patch at
    /// its current LOD, stitched as drawn, leaving hidden patches empty. A LOD out of range, or a null terrain,
    /// leaves every patch empty.
    virtual void rebuildFromTerrain(ITerrainSceneNode* terrain, s32 lod) = 0;
};

} // namespace kel::scene
