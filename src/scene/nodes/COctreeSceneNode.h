#pragma once

#include "kel/core/RefPtr.h"
#include "kel/core/array.h"
#include "kel/scene/IMeshSceneNode.h"
#include "kel/scene/SViewFrustum.h"
#include "kel/video/SMaterial.h"
#include "kel/video/SVertex.h"
#include "scene/collision/COctree.h"
#include "scene/mesh/VariantArray.h"
#include "scene/nodes/ShadowChild.h"

#include <optional>

namespace kel::scene
{

class IMeshBuffer;

/// Draws a large static mesh, type 'octr': the mesh's buffers are copied into chunks of one vertex layout,
/// their triangles sorted into an octree, and each render draws only the triangles of the cells that touch the
/// box around the camera's view, one driver call per chunk. The node keeps copies of the buffers' materials.
class COctreeSceneNode : public IMeshSceneNode
{
public:
    /// A node without mesh; `minimalPolysPerNode` is compared with a cell's INDEX count when splitting.
    COctreeSceneNode(ISceneNode* parent, ISceneManager* manager, s32 id, s32 minimalPolysPerNode);

    /// Builds the octree of `mesh` anew (also for the mesh it already has); false, and nothing changed, for
    /// null. Logs the time it took.
    bool buildOctree(IMesh* mesh);

    void setMesh(IMesh* mesh) override { buildOctree(mesh); }
    IMesh* getMesh() override { return Mesh.get(); }
    /// The node always draws its own copies of the materials.
    void setReadOnlyMaterials(bool) override {}
    bool isReadOnlyMaterials() const override { return false; }

    /// Without a shadow mesh the shadow follows the node's own mesh.
    IShadowVolumeSceneNode* addShadowVolumeSceneNode(const IMesh* shadowMesh = nullptr, s32 id = -1,
                                                     bool zfailMethod = true,
                                                     f32 infinity = DefaultShadowVolumeInfinity) override;
    bool removeChild(ISceneNode* child) override;

    void registerForRendering() override;
    void render() override;
    /// The box of the mesh last built.
    const core::box3df& getBoundingBox() const override { return Box; }
    video::SMaterial& getMaterial(u32 index) override;
    u32 getMaterialCount() const override { return Materials.size(); }
    ESceneNodeType getType() const override { return SCENE_NODE_OCTREE; }

    /// The base's attributes, then "MinimalPolysPerNode" and "Mesh" (the mesh cache's name).
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    /// Rebuilds when "Mesh" names another mesh of the scene manager or "MinimalPolysPerNode" changed.
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    /// One usable buffer of the mesh: its vertices in the chunk's layout, its indices in tree order, and the
    /// indices that the last query gathered.
    struct SChunk
    {
        video::EVertexType vertexType = video::VERTEX_STANDARD;
        VariantArray<video::SVertex, video::SVertexTwoCoords, video::SVertexTangents> vertices;
        /// 32-bit only where the buffer has more vertices than 16 bits can name.
        VariantArray<u16, u32> indices;
        VariantArray<u16, u32> visible;
        u32 visibleCount = 0;
    };

    /// The indices of one chunk that one cell keeps: `count` of them from `first` in the chunk's `indices`.
    struct SRun
    {
        u32 chunk;
        u32 first;
        u32 count;
    };

    /// What a build makes, apart from the node until it is whole, so that a build that runs out of memory leaves
    /// the node as it was.
    struct SBuilt
    {
        core::array<SChunk> chunks;
        core::array<video::SMaterial> materials;
        std::optional<COctree> tree;
        core::array<u32> cellRunEnds;
        core::array<SRun> runs;
    };

    void releaseOctrees();
    static void copyChunk(SBuilt& built, const IMeshBuffer& buffer, video::EVertexType layout,
                          core::array<core::triangle3df>& triangles, core::array<u32>& chunkOfTriangle);
    void sortIntoTree(SBuilt& built, const core::array<core::triangle3df>& triangles,
                      const core::array<u32>& chunkOfTriangle) const;

    /// Gathers into each chunk's `visible` the indices of the cells that `test(box)` keeps, depth first.
    template <class Test>
    void gather(Test&& test);
    void gatherInBox(const core::box3df& box);
    /// The same with the cells not wholly outside one of the frustum's planes.
    void gatherInFrustum(const SViewFrustum& frustum);

    core::box3df Box{-1, -1, -1, 1, 1, 1};
    /// The layout the chunks were converted to; -1 before the first build.
    s32 VertexType = -1;
    core::array<SChunk> Chunks;
    /// While the chunks are drawn, a rebuild moves them and their materials here (once), and the drawing goes
    /// on with them to its end; a move keeps the elements where they are.
    core::array<SChunk> RetiredChunks;
    core::array<video::SMaterial> RetiredMaterials;
    bool ChunksDrawn = false;
    bool ChunksRetired = false;
    std::optional<COctree> Tree;
    /// For each cell, the end of its runs in `Runs` (the runs of cell c follow those of cell c - 1).
    core::array<u32> CellRunEnds;
    core::array<SRun> Runs;
    core::array<video::SMaterial> Materials;
    core::stringc MeshCacheName;
    s32 MinimalPolysPerNode;
    s32 FrameRenderCount = 0;
    RefPtr<IMesh> Mesh;
    ShadowChild Shadow;
};

} // namespace kel::scene
