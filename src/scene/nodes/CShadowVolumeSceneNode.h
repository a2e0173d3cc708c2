#pragma once

#include "kel/core/RefPtr.h"
#include "kel/core/array.h"
#include "kel/scene/IShadowVolumeSceneNode.h"

namespace kel::scene
{

/// The engine's shadow volume node, type 'shdw'. It lives under the node it shadows and works in that parent's
/// space: each update copies the shadow mesh's positions and triangles (16- or 32-bit indices) and builds one
/// volume per dynamic light that casts shadows within twice its radius: the silhouette edges extruded away from
/// the light and, with z-fail, a front and a back cap. Every light acts as a point at its position. A face two of
/// whose corners lie at one point has (almost) no area and takes no part: those corners become one, and the faces
/// around it meet across it, so a closed mesh still gives a closed volume. Without a parent it does nothing. It has
/// no attributes and cannot be cloned: its parent makes a new one.
class CShadowVolumeSceneNode : public IShadowVolumeSceneNode
{
public:
    /// `extrusionLength` is how far extruded corners are pushed away from the light, in the parent's units.
    CShadowVolumeSceneNode(const IMesh* shadowMesh, ISceneNode* parent, ISceneManager* manager, s32 id, bool zfail,
                           f32 extrusionLength);

    void setShadowMesh(const IMesh* mesh) override;
    void updateShadowVolumes() override;

    /// The owner's current mesh, taken only while the node follows its owner: made without a mesh and not
    /// given one by `setShadowMesh` since.
    void followMesh(const IMesh* mesh);
    bool followsOwner() const { return FollowsOwner; }
    const IMesh* getShadowMesh() const { return ShadowMesh.get(); }

    void registerForRendering() override;
    void render() override;
    const core::box3df& getBoundingBox() const override { return BBox; }
    ESceneNodeType getType() const override { return SCENE_NODE_SHADOW_VOLUME; }

private:
    void holdMesh(const IMesh* mesh);
    void copyMesh();
    /// Finds the face edges whose corners lie at one point; true when they differ from the last update's.
    bool findCoincidentCorners();
    /// Joins the corners found by `findCoincidentCorners` anew when `rebuild` is set, then names each corner of
    /// `MeshIndices` by the vertex that stands for it.
    void joinCoincidentCorners(bool rebuild);
    bool hasNoArea(u32 face) const;
    void computeNeighbours();
    void buildVolume(const core::vector3df& light);
    u32 buildCapsAndSilhouette(const core::vector3df& light, core::array<core::vector3df>& volume,
                               core::box3df& backCapBox);

    core::box3df BBox{-1, -1, -1, 1, 1, 1};
    core::array<core::array<core::vector3df>> Volumes;
    core::array<core::box3df> BackCapBoxes;
    /// An update while the volumes are drawn (a driver may call the application then) moves them and their boxes
    /// here (once), with every element where it was, and the drawing goes on with them to its end.
    core::array<core::array<core::vector3df>> RetiredVolumes;
    core::array<core::box3df> RetiredBackCapBoxes;
    bool VolumesDrawn = false;
    bool VolumesRetired = false;
    core::array<core::vector3df> MeshPositions;
    /// Three a face.
    core::array<u32> MeshIndices;
    /// For edge k of face f, at 3f + k: the face across that edge, or f itself.
    core::array<u32> EdgeNeighbours;
    core::array<u32> SilhouetteEdges;
    core::array<u8> FaceFlags;
    /// The edges (3f + k) whose two corners lie at one point, found in the last update.
    core::array<u32> CoincidentEdges;
    /// For each vertex, the vertex that stands for it where corners were joined; empty when none were.
    core::array<u32> JoinedVertex;
    /// Each mesh position pushed away from the current light.
    core::array<core::vector3df> Extruded;
    RefPtr<const IMesh> ShadowMesh;
    u32 MeshIndexCount = 0;
    u32 MeshVertexCount = 0;
    u32 VolumesUsed = 0;
    f32 ExtrusionLength;
    bool ZFail;
    /// Set when the mesh changed: its neighbours must be found anew even when the counts stay.
    bool NeighboursStale = true;
    bool FollowsOwner;
};

} // namespace kel::scene
