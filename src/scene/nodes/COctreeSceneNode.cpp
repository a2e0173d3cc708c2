/*
 * Turns a mesh into chunks whose indices lie in octree cell order, and draws the parts that the
 * camera's box touches. A build collects its result in an SBuilt: copyChunk fills one chunk per
 * usable buffer, sortIntoTree reorders the indices and records which runs belong to which cell,
 * and buildOctree then moves the whole into the node. render brings the view frustum into the
 * node's space, has gather copy the runs of the touched cells into the chunks' visible lists, and
 * issues the draws. Materials, Chunks and the chunk numbers in Runs share one numbering, so they
 * are replaced together.
 */
#include "scene/nodes/COctreeSceneNode.h"

#include "kel/core/Logging.h"
#include "kel/core/SystemClock.h"
#include "kel/io/IAttributes.h"
#include "kel/scene/IAnimatedMesh.h"
#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/IMesh.h"
#include "kel/scene/IMeshBuffer.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/IVideoDriver.h"
#include "scene/mesh/VertexVisitor.h"
#include "scene/nodes/MeshNodeHelpers.h"

#include <algorithm>
#include <vector>

namespace kel::scene
{

namespace
{

// Buffers that fail this get neither chunk nor material, so getMaterial counts usable buffers, not
// mesh buffers: when buffer 0 is empty and buffer 1 is usable, material 0 belongs to buffer 1.
bool isUsable(const IMeshBuffer* buffer)
{
    return buffer && buffer->getVertexCount() != 0 && buffer->getIndexCount() != 0 &&
           isKnownVertexType(buffer->getVertexType());
}

/// The layout a buffer's chunk takes: the mesh's layout, unless converting to it would drop the buffer's
/// second texture coordinates or tangents.
video::EVertexType chunkLayout(video::EVertexType source, video::EVertexType meshLayout)
{
    // A mesh of one standard and one tangent buffer gives two tangent chunks; a two-coordinate
    // buffer beside them would keep its own layout.
    return source == video::VERTEX_STANDARD ? meshLayout : source;
}

/// 16-bit indices name at most this many vertices.
constexpr u32 NarrowIndexLimit = 65536;

} // namespace

COctreeSceneNode::COctreeSceneNode(ISceneNode* parent, ISceneManager* manager, s32 id, s32 minimalPolysPerNode)
    : IMeshSceneNode(parent, manager, id),
      MinimalPolysPerNode(minimalPolysPerNode)
{
}

void COctreeSceneNode::releaseOctrees()
{
    Tree.reset();
    // The chunks being drawn stay until the drawing returns; chunks built since were never drawn.
    if (ChunksDrawn && !ChunksRetired)
    {
        // render holds raw pointers to these elements, so they are moved, not cleared.
        // ChunksRetired keeps a second rebuild during the same draw from overwriting them with the
        // newer arrays.
        RetiredChunks = std::move(Chunks);
        RetiredMaterials = std::move(Materials);
        ChunksRetired = true;
    }
    Chunks.clear();
    CellRunEnds.clear();
    Runs.clear();
    Materials.clear();
    Mesh = nullptr;
}

bool COctreeSceneNode::buildOctree(IMesh* mesh)
{
    if (!mesh)
        return false;
    core::stringc cacheName = meshCacheName(SceneManager, mesh);
    // The mesh may be the node's own, and releaseOctrees drops that reference before Mesh takes it
    // again; this one keeps the mesh alive in between.
    const RefPtr<IMesh> held(mesh);

    const u32 start = SystemClock::getRealTime();
    // A mesh without buffers leaves the layout as it was, so after a first build with one it is
    // still -1 and render returns at once.
    s32 vertexType = VertexType;
    SBuilt built;
    u32 cellCount = 0, indexTotal = 0;
    if (mesh->getMeshBufferCount() != 0)
    {
        // The last usable buffer of another layout than the standard one decides the mesh's layout.
        video::EVertexType layout = video::VERTEX_STANDARD;
        u32 usable = 0;
        for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
            if (const IMeshBuffer* buffer = mesh->getMeshBuffer(b); isUsable(buffer))
            {
                ++usable;
                if (buffer->getVertexType() != video::VERTEX_STANDARD)
                    layout = buffer->getVertexType();
            }
        vertexType = s32(layout);
        built.materials.reallocate(usable);
        built.chunks.reallocate(usable);
        core::array<core::triangle3df> triangles;
        core::array<u32> chunkOfTriangle;
        for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
            if (const IMeshBuffer* buffer = mesh->getMeshBuffer(b); isUsable(buffer))
            {
                // Material and chunk are added in the same turn, which keeps material i the one of
                // chunk i for render.
                built.materials.push_back(buffer->getMaterial());
                copyChunk(built, *buffer, chunkLayout(buffer->getVertexType(), layout), triangles, chunkOfTriangle);
                indexTotal += buffer->getIndexCount();
            }
        sortIntoTree(built, triangles, chunkOfTriangle);
        cellCount = built.tree->getCellCount();
    }
    const u32 elapsed = SystemClock::getRealTime() - start;
    Logging::logf(LOG_INFORMATION, "Needed %ums to create Octree SceneNode.(%u nodes, %u polys)", elapsed, cellCount,
                  indexTotal / 3);

    // Whole now: the node takes it, and nothing from here on allocates.
    releaseOctrees();
    MeshCacheName = std::move(cacheName);
    Mesh = mesh;
    Box = mesh->getBoundingBox();
    VertexType = vertexType;
    Chunks = std::move(built.chunks);
    Materials = std::move(built.materials);
    Tree = std::move(built.tree);
    CellRunEnds = std::move(built.cellRunEnds);
    Runs = std::move(built.runs);
    return true;
}

void COctreeSceneNode::copyChunk(SBuilt& built, const IMeshBuffer& buffer, video::EVertexType layout,
                                 core::array<core::triangle3df>& triangles, core::array<u32>& chunkOfTriangle)
{
    SChunk& chunk = built.chunks.emplace_back();
    chunk.vertexType = layout;
    const u32 vertexCount = buffer.getVertexCount();
    // With 65536 vertices the highest index is 65535 and still fits 16 bits; one vertex more makes
    // the chunk wide. The index width of the source buffer plays no part.
    const bool wide = vertexCount > NarrowIndexLimit;
    chunk.vertices.change(
        u32(layout), [](auto& to, const auto&) -> auto& { return to; });
    chunk.indices.change(
        wide ? 1 : 0, [](auto& to, const auto&) -> auto& { return to; });
    // Must be of the same kind as the indices: gather reads them through the element type of the
    // visible list, and render derives the index width it gives the driver from that list.
    chunk.visible.change(
        wide ? 1 : 0, [](auto& to, const auto&) -> auto& { return to; });
    const u32 chunkNumber = built.chunks.size() - 1;
    visitBuffer(buffer,
                [&](auto sourceVertices, auto sourceIndices)
                {
                    chunk.vertices.visit(
                        [&](auto& vertices)
                        {
                            using Vertex = typename std::remove_reference_t<decltype(vertices)>::value_type;
                            using Source = std::remove_const_t<typename decltype(sourceVertices)::element_type>;
                            vertices.reallocate(vertexCount);
                            for (const Source& v : sourceVertices)
                                if constexpr (std::is_same_v<Vertex, Source>)
                                    vertices.push_back(v);
                                else
                                    vertices.push_back(withStandardFields<Vertex>(v));
                        });
                    // Whole triangles that name existing vertices; the tree sorts them afresh.
                    chunk.indices.visit(
                        [&](auto& indices)
                        {
                            using Index = typename std::remove_reference_t<decltype(indices)>::value_type;
                            indices.reallocate(u32(sourceIndices.size() / 3 * 3));
                            forEachTriangle(sourceIndices, vertexCount,
                                            [&](u32, u32 a, u32 b, u32 c)
                                            {
                                                indices.push_back(Index(a));
                                                indices.push_back(Index(b));
                                                indices.push_back(Index(c));
                                                triangles.push_back(core::triangle3df(sourceVertices[a].position,
                                                                                      sourceVertices[b].position,
                                                                                      sourceVertices[c].position));
                                                // Triangles and chunk numbers grow in step, and the
                                                // triangles of one chunk end up adjacent;
                                                // sortIntoTree relies on both.
                                                chunkOfTriangle.push_back(chunkNumber);
                                            });
                        });
                });
}

void COctreeSceneNode::sortIntoTree(SBuilt& built, const core::array<core::triangle3df>& triangles,
                                    const core::array<u32>& chunkOfTriangle) const
{
    built.tree.emplace(std::span<const core::triangle3df>(triangles.pointer(), triangles.size()), MinimalPolysPerNode,
                       3);

    // Each chunk's indices go into tree order, so that the part of a chunk a cell keeps is one block. A
    // triangle's indices start at three times its number within its chunk.
    core::array<u32> firstOfTriangle(triangles.size());
    for (u32 t = 0, chunkStart = 0; t < triangles.size(); ++t)
    {
        // With two triangles in chunk 0, triangle 2 opens chunk 1 and gets first index 0, and
        // triangle 3 gets (3 - 2) * 3 = 3.
        if (t > 0 && chunkOfTriangle[t] != chunkOfTriangle[t - 1])
            chunkStart = t;
        firstOfTriangle.push_back((t - chunkStart) * 3);
    }
    for (SChunk& chunk : built.chunks)
    {
        // Room for the chunk's full index count, so a query that keeps the whole tree still fits;
        // gather copies without checking or growing.
        chunk.visible.setSize(chunk.indices.size());
        chunk.visibleCount = 0;
    }
    // The new order is collected apart, since the loop below still reads the old one from the
    // chunks while it writes.
    std::vector<VariantArray<u16, u32>> sorted(built.chunks.size());
    for (u32 c = 0; c < built.chunks.size(); ++c)
    {
        sorted[c].change(
            built.chunks[c].indices.kind(), [](auto& to, const auto&) -> auto& { return to; });
        sorted[c].reallocate(built.chunks[c].indices.size());
    }

    const core::array<u32>& order = built.tree->getOrder();
    built.cellRunEnds.reallocate(built.tree->getCellCount());
    for (u32 cellIndex = 0; cellIndex < built.tree->getCellCount(); ++cellIndex)
    {
        const COctree::SCell& cell = built.tree->getCell(cellIndex);
        for (u32 k = cell.Begin; k < cell.OwnEnd; ++k)
        {
            const u32 triangle = order[k];
            const u32 c = chunkOfTriangle[triangle];
            // A new run starts with the cell's first triangle and whenever the chunk changes, so
            // triangles of chunks 0, 0, 1 give a run of 6 indices and one of 3. Without the first
            // test a cell could lengthen the run of the cell before it, and its triangles would be
            // drawn or dropped with that cell.
            if (built.runs.size() == (cellIndex ? built.cellRunEnds[cellIndex - 1] : 0) ||
                built.runs.getLast().chunk != c)
                built.runs.push_back(SRun{c, sorted[c].size(), 0});
            built.runs.getLast().count += 3;
            sorted[c].visit(
                [&](auto& to)
                {
                    built.chunks[c].indices.visit(
                        [&](const auto& from)
                        {
                            using Index = typename std::remove_reference_t<decltype(to)>::value_type;
                            for (u32 i = 0; i < 3; ++i)
                                to.push_back(Index(from[firstOfTriangle[triangle] + i]));
                        });
                });
        }
        // Pushed for a cell without triangles too, repeating the previous end, so the table has
        // one entry per cell number and such a cell yields an empty range.
        built.cellRunEnds.push_back(built.runs.size());
    }
    for (u32 c = 0; c < built.chunks.size(); ++c)
        built.chunks[c].indices = std::move(sorted[c]);
}

// Restarts the visible lists, then appends the runs of the kept cells to the lists of their
// chunks. A later query overwrites the result, so it has to be drawn before the next one.
template <class Test>
void COctreeSceneNode::gather(Test&& test)
{
    for (SChunk& chunk : Chunks)
        chunk.visibleCount = 0;
    if (!Tree)
        return;
    Tree->walk(test,
               [&](const COctree::SCell& cell)
               {
                   // The walk hands over a reference into the tree's cell storage, so the distance
                   // from cell 0 is the number by which CellRunEnds is indexed.
                   const u32 cellIndex = u32(&cell - &Tree->getCell(0));
                   // With ends 1, 1, 3, cell 0 has run 0, cell 1 has none and cell 2 has runs 1
                   // and 2.
                   for (u32 r = cellIndex ? CellRunEnds[cellIndex - 1] : 0; r < CellRunEnds[cellIndex]; ++r)
                   {
                       const SRun& run = Runs[r];
                       SChunk& chunk = Chunks[run.chunk];
                       chunk.visible.visit(
                           [&](auto& visible)
                           {
                               using Index = typename std::remove_reference_t<decltype(visible)>::value_type;
                               const auto* from = static_cast<const Index*>(chunk.indices.pointer()) + run.first;
                               std::copy_n(from, run.count, visible.pointer() + chunk.visibleCount);
                           });
                       chunk.visibleCount += run.count;
                   }
                   return true;
               });
}

// The box must be in the mesh's space, like the cells. Cells are taken whole, so triangles outside
// the box come along with a cell that merely touches it.
void COctreeSceneNode::gatherInBox(const core::box3df& box)
{
    gather(
        [&](const core::box3df& cellBox)
        {
            if (!cellBox.overlaps(box))
                return COctree::RELATION_OUTSIDE;
            return cellBox.liesInside(box) ? COctree::RELATION_INSIDE : COctree::RELATION_PARTLY;
        });
}

void COctreeSceneNode::gatherInFrustum(const SViewFrustum& frustum)
{
    gather(
        [&](const core::box3df& cellBox)
        {
            // The planes face outward, so a cell in front of one of them is out. A clipped plane
            // only lowers the answer to PARTLY and the loop goes on, because a later plane may
            // still exclude the cell.
            COctree::ERelation relation = COctree::RELATION_INSIDE;
            for (const core::plane3df& plane : frustum.planes)
                switch (cellBox.classifyAgainst(plane))
                {
                case core::RELATION_FRONT:
                    return COctree::RELATION_OUTSIDE;
                case core::RELATION_CLIPPED:
                    relation = COctree::RELATION_PARTLY;
                    break;
                default:
                    break;
                }
            return relation;
        });
}

void COctreeSceneNode::registerForRendering()
{
    if (!isVisible())
        return;
    // render counts its calls from here, so the shadow update and the debug drawing happen in the
    // first pass only, even when the node is registered for both.
    FrameRenderCount = 0;
    if (SceneManager)
        registerForPasses(
            *this, *SceneManager, [this] { return Materials.size(); },
            [this](u32 i) -> const video::SMaterial& { return Materials[i]; });
    ISceneNode::registerForRendering();
}

IShadowVolumeSceneNode* COctreeSceneNode::addShadowVolumeSceneNode(const IMesh* shadowMesh, s32 id, bool zfailMethod,
                                                                   f32 infinity)
{
    return Shadow.add(*this, shadowMesh, Mesh.get(), id, zfailMethod, infinity);
}

bool COctreeSceneNode::removeChild(ISceneNode* child)
{
    Shadow.forget(child);
    return ISceneNode::removeChild(child);
}

void COctreeSceneNode::render()
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    const ICameraSceneNode* camera = SceneManager ? SceneManager->getActiveCamera() : nullptr;
    if (VertexType == -1 || !driver || !camera)
        return;
    const bool transparentPass = SceneManager->getSceneNodeRenderPass() == RENDER_PASS_TRANSPARENT;
    ++FrameRenderCount;
    driver->setTransform(video::TRANSFORM_WORLD, AbsoluteTransformation);
    // Comes before the tree test, so the shadow also follows a mesh that gave no tree.
    if (FrameRenderCount == 1)
        Shadow.update(Mesh.get());
    if (!Tree)
        return;

    SViewFrustum frustum = camera->getViewFrustum();
    if (!AbsoluteTransformation.isIdentity())
    {
        core::matrix4 inverse = core::matrix4::zero();
        AbsoluteTransformation.getInverse(inverse);
        frustum.transform(inverse);
    }
    gatherInBox(frustum.getBoundingBox());

    // A driver may call back into the application while it draws, and the application may give the node
    // another mesh there: this frame draws the chunks it began with to the end, with their own materials, and
    // the next frame the new mesh. A rebuild moves them aside without moving an element.
    RefPtr<COctreeSceneNode> self(this);
    // From here until the flag is cleared, releaseOctrees sets the arrays aside instead of
    // emptying them. The pointers and the count below are taken once, so the loop does not see a
    // swap, and self keeps the node alive if the application lets go of it meanwhile.
    ChunksDrawn = true;
    SChunk* chunks = Chunks.pointer();
    const video::SMaterial* materials = Materials.pointer();
    const u32 chunkCount = Chunks.size();
    for (u32 i = 0; i < chunkCount; ++i)
    {
        SChunk& chunk = chunks[i];
        // A material belongs to exactly one of the two passes, so a chunk is drawn in one of them
        // at most.
        if (chunk.visibleCount == 0 || isTransparent(driver, materials[i]) != transparentPass)
            continue;
        driver->setMaterial(materials[i]);
        // The full vertex array goes with a shortened index list: 12 gathered indices make 4
        // triangles.
        driver->drawVertexPrimitiveList(chunk.vertices.pointer(), chunk.vertices.size(), chunk.visible.pointer(),
                                        chunk.visibleCount / 3, chunk.vertexType, video::PRIMITIVE_TRIANGLES,
                                        chunk.visible.kind() == 1 ? video::INDEX_32_BIT : video::INDEX_16_BIT);
    }
    ChunksDrawn = false;
    ChunksRetired = false;
    RetiredChunks.clear();
    RetiredMaterials.clear();

    if (DebugDataVisible && !Materials.empty() && FrameRenderCount == 1)
    {
        driver->setMaterial(debugMaterial());
        if (DebugDataVisible & DEBUG_BUFFER_BOXES)
        {
            // The frustum was moved into the node's space above, so its box compares directly with
            // the cell boxes.
            const core::box3df& box = frustum.getBoundingBox();
            Tree->walk([&](const core::box3df& cellBox)
                       { return cellBox.overlaps(box) ? COctree::RELATION_PARTLY : COctree::RELATION_OUTSIDE; },
                       [&](const COctree::SCell& cell)
                       {
                           driver->draw3DBox(cell.Box, video::SColor(0xFFFFFFFF));
                           return true;
                       });
        }
        if (DebugDataVisible & DEBUG_BOX)
            driver->draw3DBox(Box, video::SColor(0x00FF0000));
    }
}

video::SMaterial& COctreeSceneNode::getMaterial(u32 index)
{
    return index < Materials.size() ? Materials[index] : ISceneNode::getMaterial(index);
}

void COctreeSceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    if (!out)
        return;
    ISceneNode::serializeAttributes(out, options);
    out->addInt("MinimalPolysPerNode", MinimalPolysPerNode);
    out->addString("Mesh", meshNameForWriting(SceneManager, Mesh.get(), options).chars());
}

void COctreeSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    if (!in)
        return;
    const s32 oldMinimal = MinimalPolysPerNode;
    // Set before the rebuild, which reads it when it sorts the triangles into the tree.
    MinimalPolysPerNode = in->getInt("MinimalPolysPerNode");
    core::stringc name = meshNameForReading(SceneManager, in->getString("Mesh"), options);
    // An empty name stands for the current mesh, so a changed minimum alone still leads to a
    // rebuild.
    if (name.empty())
        name = MeshCacheName;
    if (SceneManager && !name.empty())
        if (IAnimatedMesh* animated = SceneManager->getMesh(name))
            if (IMesh* frame = animated->getMesh(0, 255, -1, -1))
                if (name != MeshCacheName || MinimalPolysPerNode != oldMinimal)
                    buildOctree(frame);
    ISceneNode::deserializeAttributes(in, options);
}

} // namespace kel::scene
