/*
 * Builds stencil shadow volumes from a mesh, one per shadow-casting light in reach of the parent
 * node, and hands them to the driver in the shadow pass. updateShadowVolumes copies the mesh into
 * flat arrays, joins corners that lie at one point, refreshes the edge neighbours if needed, and
 * calls buildVolume with each light moved into the parent's space; render draws the result under
 * the parent's transformation. The order matters, since joining rewrites the indices that the
 * neighbour search and the silhouette read. VolumesUsed tells how many entries of Volumes count,
 * as the arrays are kept for reuse.
 */
#include "scene/nodes/CShadowVolumeSceneNode.h"

#include "kel/core/math.h"
#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/IMesh.h"
#include "kel/scene/IMeshBuffer.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/IVideoDriver.h"
#include "scene/mesh/VertexVisitor.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

namespace kel::scene
{

namespace
{

constexpr f32 Tolerance = 1e-6f;

bool samePosition(const core::vector3df& a, const core::vector3df& b) { return a.equals(b, Tolerance); }

core::vector3df normalised(core::vector3df v) { return v.normalize(); }

/// Whether two corners of a face lie at one point: nearer than about sixteen steps of a float at the face's
/// largest coordinate, and never nearer than equal positions are. Rounding alone leaves corners that far apart
/// (a generated sphere's last ring lies on its pole so), and a face with two of them has a normal of noise.
bool coincide(const core::vector3df& a, const core::vector3df& b, f32 magnitude)
{
    // At a largest coordinate of 1 the factor gives about 0.0000019, at 1000 about 0.0019; below
    // about 0.52 the fixed tolerance is the larger and wins.
    const f32 tolerance = std::max(Tolerance, magnitude * 0x1p-19f);
    return a.getDistanceFromSQ(b) <= tolerance * tolerance;
}

f32 largestCoordinate(const core::vector3df& p) { return std::max({std::fabs(p.X), std::fabs(p.Y), std::fabs(p.Z)}); }

/// Finds mesh positions equal within the tolerance without comparing every pair: positions are sorted by the
/// grid cell they fall in, cells twice as wide as the tolerance, so equal positions lie in neighbouring cells.
class PositionIndex
{
public:
    // Keeps a reference to the positions, which must outlive the index and stay unchanged, as the
    // entries hold only cell and number.
    explicit PositionIndex(const core::array<core::vector3df>& positions) : positions_(positions)
    {
        entries_.reserve(positions.size());
        for (u32 i = 0; i < positions.size(); ++i)
            entries_.push_back({cellOf(positions[i], 0), i});
        // Sorted by cell, then by position number, which lets forEachEqual find a cell by binary
        // search and read its entries in a row.
        std::sort(entries_.begin(), entries_.end());
    }

    /// Calls `visit(i)` for every position i equal to `p`.
    template <class Visit>
    void forEachEqual(const core::vector3df& p, Visit visit) const
    {
        // A cell is four tolerances wide and the searched range two, so the range spans at most
        // two cells on an axis. For a coordinate of 0.0000045 it runs from 0.0000035 to 0.0000055
        // and covers cells 0 and 1.
        const Cell low = cellOf(p, -Tolerance), high = cellOf(p, Tolerance);
        for (s64 x = low.x; x <= high.x; ++x)
            for (s64 y = low.y; y <= high.y; ++y)
                for (s64 z = low.z; z <= high.z; ++z)
                {
                    const Entry key{{x, y, z}, 0};
                    for (auto it = std::lower_bound(entries_.begin(), entries_.end(), key);
                         it != entries_.end() && it->cell == key.cell; ++it)
                        if (samePosition(positions_[it->position], p))
                            visit(it->position);
                }
    }

private:
    struct Cell
    {
        s64 x, y, z;
        // NOLINTNEXTLINE(modernize-use-nullptr): the check sees the literal zero of the defaulted comparison.
        auto operator<=>(const Cell&) const = default;
    };
    struct Entry
    {
        Cell cell;
        u32 position;
        // NOLINTNEXTLINE(modernize-use-nullptr): as above.
        auto operator<=>(const Entry&) const = default;
    };

    static s64 cellOf(f32 value) { return core::saturatingCast<s64>(std::floor(f64(value) / (4.0 * Tolerance))); }
    static Cell cellOf(const core::vector3df& p, f32 shift)
    {
        return {cellOf(p.X + shift), cellOf(p.Y + shift), cellOf(p.Z + shift)};
    }

    const core::array<core::vector3df>& positions_;
    std::vector<Entry> entries_;
};

} // namespace

// Without a mesh the node starts empty and takes what its owner passes to followMesh; with one,
// followMesh has no effect.
CShadowVolumeSceneNode::CShadowVolumeSceneNode(const IMesh* shadowMesh, ISceneNode* parent, ISceneManager* manager,
                                               s32 id, bool zfail, f32 extrusionLength)
    : IShadowVolumeSceneNode(parent, manager, id),
      ShadowMesh(shadowMesh),
      ExtrusionLength(extrusionLength),
      ZFail(zfail),
      FollowsOwner(!shadowMesh)
{
    if (ShadowMesh)
        BBox = ShadowMesh->getBoundingBox();
    // BBox is the mesh's box, and the extruded volume reaches beyond it; culling by that box would
    // lose shadows that fall into view.
    AutomaticCulling = CULLING_OFF;
}

void CShadowVolumeSceneNode::setShadowMesh(const IMesh* mesh)
{
    // The caller's mesh stays, whatever the owner draws from now on.
    FollowsOwner = false;
    holdMesh(mesh);
    // render stops at zero volumes, so the old shadow disappears at once and not only with the
    // next update.
    if (!ShadowMesh)
        VolumesUsed = 0;
}

void CShadowVolumeSceneNode::followMesh(const IMesh* mesh)
{
    if (FollowsOwner)
        holdMesh(mesh);
}

void CShadowVolumeSceneNode::holdMesh(const IMesh* mesh)
{
    if (mesh == ShadowMesh.get())
        return;
    ShadowMesh = mesh;
    if (ShadowMesh)
        BBox = ShadowMesh->getBoundingBox();
    // Only marks the table; the search itself runs in the next updateShadowVolumes, after the new
    // mesh is copied.
    NeighboursStale = true;
}

// Flattens the buffers into one position array and one index array; ShadowMesh must be set.
// Indices are shifted by the vertices before their buffer: after a buffer of 4 vertices, index 1
// of the next becomes 5. It runs in each update that builds volumes, so vertices changed in place
// are picked up.
void CShadowVolumeSceneNode::copyMesh()
{
    u32 indexTotal = 0, vertexTotal = 0;
    const u32 bufferCount = ShadowMesh->getMeshBufferCount();
    for (u32 b = 0; b < bufferCount; ++b)
        if (const IMeshBuffer* buffer = ShadowMesh->getMeshBuffer(b))
        {
            indexTotal += buffer->getIndexCount();
            vertexTotal += buffer->getVertexCount();
        }
    MeshPositions.setSize(vertexTotal);
    // An upper bound: triangles that are incomplete or name missing vertices are left out below,
    // and the array is cut to what was written.
    MeshIndices.setSize(indexTotal - indexTotal % 3);

    MeshIndexCount = 0;
    MeshVertexCount = 0;
    for (u32 b = 0; b < bufferCount; ++b)
    {
        const IMeshBuffer* buffer = ShadowMesh->getMeshBuffer(b);
        if (!buffer)
            continue;
        const u32 vertexCount = buffer->getVertexCount();
        // Taken before this buffer's positions are appended, since that moves MeshVertexCount on.
        const u32 offset = MeshVertexCount;
        // Whole triangles whose corners name vertices of the buffer, read by the buffer's index width.
        visitIndexType(buffer->getIndexType(),
                       [&]<class Index>(VertexTag<Index>)
                       {
                           const auto* indices = static_cast<const Index*>(buffer->getIndices());
                           if (!indices)
                               return;
                           forEachTriangle(std::span<const Index>(indices, buffer->getIndexCount()), vertexCount,
                                           [&](u32, u32 a, u32 b2, u32 c)
                                           {
                                               // Stops a whole triangle at a time, so the count
                                               // stays a multiple of three.
                                               if (MeshIndexCount + 3 > MeshIndices.size())
                                                   return;
                                               MeshIndices[MeshIndexCount++] = offset + a;
                                               MeshIndices[MeshIndexCount++] = offset + b2;
                                               MeshIndices[MeshIndexCount++] = offset + c;
                                           });
                       });
        for (u32 v = 0; v < vertexCount && MeshVertexCount < MeshPositions.size(); ++v)
            MeshPositions[MeshVertexCount++] = buffer->getPosition(v);
    }
    MeshIndices.setSize(MeshIndexCount);
    MeshPositions.setSize(MeshVertexCount);
}

void CShadowVolumeSceneNode::updateShadowVolumes()
{
    ISceneNode* parent = getParent();
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    const u32 lightCount = driver ? driver->getDynamicLightCount() : 0;
    // An update can arrive from within a driver call while render still reads these arrays. They
    // are moved aside once, and the new volumes go into fresh ones.
    if (VolumesDrawn && !VolumesRetired)
    {
        RetiredVolumes = std::move(Volumes);
        RetiredBackCapBoxes = std::move(BackCapBoxes);
        VolumesRetired = true;
    }
    // Without a mesh or a light there is no shadow, and the last frame's must not stay.
    if (!ShadowMesh || !parent || lightCount == 0)
    {
        VolumesUsed = 0;
        return;
    }

    // Read before copyMesh overwrites them, as changed counts call for new neighbours.
    const u32 oldIndexCount = MeshIndexCount, oldVertexCount = MeshVertexCount;
    VolumesUsed = 0;
    copyMesh();
    FaceFlags.setSize(MeshIndexCount / 3);
    const bool joinsChanged = findCoincidentCorners();
    // If none of these holds, the last table stays, so a mesh that only moves its vertices pays
    // for no search.
    const bool rebuild =
        NeighboursStale || joinsChanged || MeshIndexCount != oldIndexCount || MeshVertexCount != oldVertexCount;
    // Needed in each update, as copyMesh has just restored the unjoined indices; the flag only
    // decides whether the joins are worked out anew.
    joinCoincidentCorners(rebuild);
    if (rebuild)
        computeNeighbours();
    NeighboursStale = false;

    core::matrix4 toParent = parent->getAbsoluteTransformation();
    core::matrix4 inverse;
    if (toParent.getInverse(inverse))
        toParent = inverse;
    const core::vector3df origin = parent->getAbsolutePosition();
    for (u32 i = 0; i < lightCount; ++i)
    {
        const video::SLight& light = driver->getDynamicLight(i);
        // Squares are compared, so the cut lies at twice the light's radius: with radius 10, a
        // parent at distance 21 gives 441 > 400 and the light is skipped.
        if (!light.CastShadows || light.Position.getDistanceFromSQ(origin) > 4 * light.Radius * light.Radius)
            continue;
        core::vector3df position = light.Position;
        toParent.transformVect(position);
        buildVolume(position);
    }
}

// Lists the edges whose ends coincide, each as the number of its first corner in MeshIndices,
// overwriting the last update's list while comparing with it. Returns whether the list changed:
// from 4, 7 to 4, 8 the second entry differs, from 4, 7 to 4 the length does.
bool CShadowVolumeSceneNode::findCoincidentCorners()
{
    const u32 previous = CoincidentEdges.size();
    u32 found = 0;
    bool changed = false;
    for (u32 c = 0; c < MeshIndexCount; c += 3)
    {
        const core::vector3df* p[3] = {&MeshPositions[MeshIndices[c]], &MeshPositions[MeshIndices[c + 1]],
                                       &MeshPositions[MeshIndices[c + 2]]};
        const f32 magnitude = std::max({largestCoordinate(*p[0]), largestCoordinate(*p[1]), largestCoordinate(*p[2])});
        for (u32 k = 0; k < 3; ++k)
            if (coincide(*p[k], *p[(k + 1) % 3], magnitude))
            {
                changed = changed || found >= previous || CoincidentEdges[found] != c + k;
                if (found < CoincidentEdges.size())
                    CoincidentEdges[found] = c + k;
                else
                    CoincidentEdges.push_back(c + k);
                ++found;
            }
    }
    CoincidentEdges.setSize(found);
    return changed || found != previous;
}

void CShadowVolumeSceneNode::joinCoincidentCorners(bool rebuild)
{
    if (rebuild)
    {
        // Each set of joined corners is named by its lowest vertex, whose position all of them take, so the
        // faces around a face of no area share their corners exactly.
        JoinedVertex.setSize(CoincidentEdges.empty() ? 0 : MeshVertexCount);
        for (u32 v = 0; v < JoinedVertex.size(); ++v)
            JoinedVertex[v] = v;
        // Follows the links to the lowest vertex of a set and shortens the path on the way, so
        // long chains stay cheap.
        const auto root = [&](u32 v)
        {
            while (JoinedVertex[v] != v)
                v = JoinedVertex[v] = JoinedVertex[JoinedVertex[v]];
            return v;
        };
        for (u32 edge : CoincidentEdges)
        {
            // The second index wraps within the face: edge 5 is the last of face 1 and ends at
            // corner 5 - 2 + 0 = 3.
            const u32 a = root(MeshIndices[edge]), b = root(MeshIndices[edge - edge % 3 + (edge + 1) % 3]);
            // Linking the higher root to the lower keeps the lowest vertex as the set's name, and
            // links that only go down cannot form a loop.
            JoinedVertex[std::max(a, b)] = std::min(a, b);
        }
        for (u32 v = 0; v < JoinedVertex.size(); ++v)
            JoinedVertex[v] = root(v);
    }
    // Empty when the last rebuild found no coincident corners; the indices then stay as copied.
    if (!JoinedVertex.empty())
        for (u32 c = 0; c < MeshIndexCount; ++c)
            MeshIndices[c] = JoinedVertex[MeshIndices[c]];
}

// Compares vertex numbers, not positions, so it recognises coincident corners only after
// joinCoincidentCorners.
bool CShadowVolumeSceneNode::hasNoArea(u32 face) const
{
    const u32 a = MeshIndices[3 * face], b = MeshIndices[3 * face + 1], c = MeshIndices[3 * face + 2];
    return a == b || b == c || c == a;
}

// Stores one face number per edge, edge k of face f at 3 * f + k. Each distinct corner position
// gets a sorted run of the faces touching it, and an edge's neighbour is the first other face
// found in the runs of both its ends. An edge without one gets its own face, which
// buildCapsAndSilhouette reads as an open border.
void CShadowVolumeSceneNode::computeNeighbours()
{
    const u32 faceCount = MeshIndexCount / 3;
    EdgeNeighbours.setSize(MeshIndexCount);

    // The faces touching each corner's position (within the tolerance), sorted, one run a position. Only
    // positions that corners use take part, and corners at bit-identical positions share one run.
    core::array<core::vector3df> cornerPositions;
    std::vector<u32> cornerVertex;
    {
        std::vector<u8> used(MeshVertexCount, 0);
        for (u32 c = 0; c < MeshIndexCount; ++c)
            used[MeshIndices[c]] = 1;
        for (u32 v = 0; v < MeshVertexCount; ++v)
            if (used[v])
            {
                cornerPositions.push_back(MeshPositions[v]);
                cornerVertex.push_back(v);
            }
    }
    std::vector<std::vector<u32>> facesAt(cornerPositions.size());
    std::vector<u32> slotOf(MeshVertexCount, 0);
    for (u32 i = 0; i < cornerVertex.size(); ++i)
        slotOf[cornerVertex[i]] = i;
    // A face of no area is no one's neighbour: the faces on either side of it meet.
    for (u32 c = 0; c < MeshIndexCount; ++c)
        if (!hasNoArea(c / 3))
            facesAt[slotOf[MeshIndices[c]]].push_back(c / 3);

    std::vector<u32> order(cornerPositions.size());
    for (u32 i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](u32 a, u32 b)
              {
                  return std::tie(cornerPositions[a].X, cornerPositions[a].Y, cornerPositions[a].Z, a) <
                         std::tie(cornerPositions[b].X, cornerPositions[b].Y, cornerPositions[b].Z, b);
              });

    const PositionIndex index(cornerPositions);
    std::vector<u32> runOf(cornerPositions.size(), 0);
    std::vector<u32> runStart;
    std::vector<u32> runs;
    for (u32 k = 0; k < order.size(); ++k)
    {
        const u32 slot = order[k];
        if (k > 0 && cornerPositions[order[k - 1]] == cornerPositions[slot])
        {
            runOf[slot] = runOf[order[k - 1]];
            continue;
        }
        runOf[slot] = u32(runStart.size());
        const u32 start = u32(runs.size());
        runStart.push_back(start);
        // One face can be reached through several equal positions, hence the sort and the removal
        // of duplicates after this; the walk over two runs below also needs them sorted.
        index.forEachEqual(cornerPositions[slot],
                           [&](u32 other) { runs.insert(runs.end(), facesAt[other].begin(), facesAt[other].end()); });
        std::sort(runs.begin() + start, runs.end());
        runs.erase(std::unique(runs.begin() + start, runs.end()), runs.end());
    }
    // A closing entry, so that the last run has an end as well.
    runStart.push_back(u32(runs.size()));
    auto runBegin = [&](u32 vertex) { return runs.begin() + runStart[runOf[slotOf[vertex]]]; };
    auto runEnd = [&](u32 vertex) { return runs.begin() + runStart[runOf[slotOf[vertex]] + 1]; };

    for (u32 f = 0; f < faceCount; ++f)
        for (u32 k = 0; k < 3; ++k)
        {
            const u32 a = MeshIndices[3 * f + k], b = MeshIndices[3 * f + (k + 1) % 3];
            // The lowest-numbered other face with a corner at each end of the edge.
            u32 found = f;
            if (hasNoArea(f))
            {
                EdgeNeighbours[3 * f + k] = f;
                continue;
            }
            auto i = runBegin(a), iEnd = runEnd(a);
            auto j = runBegin(b), jEnd = runEnd(b);
            // Walks both runs together. For face 5 with runs 2, 5, 9 and 5, 7, 9 it passes 2,
            // skips 5 as the face itself, passes 7 and stops at 9.
            while (i != iEnd && j != jEnd)
            {
                if (*i < *j)
                    ++i;
                else if (*j < *i)
                    ++j;
                else if (*i == f)
                {
                    ++i;
                    ++j;
                }
                else
                {
                    found = *i;
                    break;
                }
            }
            EdgeNeighbours[3 * f + k] = found;
        }
}

// The light must be in the mesh's space. The volume is a plain triangle list: the caps first, if
// z-fail asks for them, then two triangles for each silhouette edge.
void CShadowVolumeSceneNode::buildVolume(const core::vector3df& light)
{
    if (VolumesUsed >= Volumes.size())
    {
        Volumes.push_back(core::array<core::vector3df>());
        // A volume may outgrow its first guess; doubling keeps that linear.
        Volumes.getLast().setGrowthRule(core::GROWTH_DOUBLING);
        BackCapBoxes.push_back(core::box3df(-1, -1, -1, 1, 1, 1));
    }
    core::array<core::vector3df>& volume = Volumes[VolumesUsed];
    core::box3df& backCapBox = BackCapBoxes[VolumesUsed];
    ++VolumesUsed;
    volume.setSize(0);
    if (volume.capacity() != 5 * MeshIndexCount)
        volume.reallocate(5 * MeshIndexCount);

    Extruded.setSize(MeshVertexCount);
    // Pushes each vertex away from the light by ExtrusionLength: a light at (0, 10, 0), a vertex
    // at (0, 4, 0) and a length of 100 give (0, -96, 0).
    for (u32 v = 0; v < MeshVertexCount; ++v)
        Extruded[v] = MeshPositions[v] + normalised(MeshPositions[v] - light) * ExtrusionLength;

    // The worst case, in which each edge of each face is on the silhouette and stores two
    // vertices; buildCapsAndSilhouette writes without a check.
    SilhouetteEdges.setSize(2 * MeshIndexCount);
    const u32 edges = buildCapsAndSilhouette(light, volume, backCapBox);
    for (u32 j = 0; j < edges; ++j)
    {
        const u32 a = SilhouetteEdges[2 * j], b = SilhouetteEdges[2 * j + 1];
        const core::vector3df &pa = MeshPositions[a], &pb = MeshPositions[b];
        const core::vector3df &ea = Extruded[a], &eb = Extruded[b];
        volume.push_back(pa);
        volume.push_back(pb);
        volume.push_back(ea);
        volume.push_back(pb);
        volume.push_back(eb);
        volume.push_back(ea);
    }
}

// Flags the faces turned away from the light, adds the caps and returns the number of silhouette
// edges. Extruded must already hold the points for this light, and EdgeNeighbours must match the
// current indices.
u32 CShadowVolumeSceneNode::buildCapsAndSilhouette(const core::vector3df& light, core::array<core::vector3df>& volume,
                                                   core::box3df& backCapBox)
{
    if (MeshIndexCount < 3)
    {
        backCapBox = core::box3df(0, 0, 0, 0, 0, 0);
        return 0;
    }
    backCapBox.reset(MeshPositions[MeshIndices[0]]);
    const u32 faceCount = MeshIndexCount / 3;
    for (u32 f = 0; f < faceCount; ++f)
    {
        const u32 i0 = MeshIndices[3 * f], i1 = MeshIndices[3 * f + 1], i2 = MeshIndices[3 * f + 2];
        if (hasNoArea(f))
        {
            // Such a face has no usable normal; left unflagged, it adds neither cap nor edges.
            FaceFlags[f] = false;
            continue;
        }
        const core::vector3df &p0 = MeshPositions[i0], &p1 = MeshPositions[i1], &p2 = MeshPositions[i2];
        const core::vector3df normal = normalised((p1 - p0).crossProduct(p2 - p0));
        // Faces turned away from the light, seen from the face itself.
        const bool away = normal.dotProduct(light - p0) <= 0;
        FaceFlags[f] = away;
        if (ZFail && away)
        {
            // The near cap is the face with its winding reversed and the far cap the extruded face
            // with its winding kept, so both look out of the volume.
            volume.push_back(p2);
            volume.push_back(p1);
            volume.push_back(p0);
            for (u32 corner : {i0, i1, i2})
            {
                volume.push_back(Extruded[corner]);
                backCapBox.addInternalPoint(Extruded[corner]);
            }
        }
    }

    u32 edges = 0;
    // A second loop, because a neighbour may have a higher number and its flag must be set by now.
    for (u32 f = 0; f < faceCount; ++f)
    {
        if (!FaceFlags[f])
            continue;
        for (u32 k = 0; k < 3; ++k)
        {
            const u32 g = EdgeNeighbours[3 * f + k];
            // The silhouette runs where a face turned away meets one turned to the light, and
            // along edges without a neighbour, as on the rim of an open mesh. The corner order is
            // that of the face turned away.
            if (g == f || !FaceFlags[g])
            {
                SilhouetteEdges[2 * edges] = MeshIndices[3 * f + k];
                SilhouetteEdges[2 * edges + 1] = MeshIndices[3 * f + (k + 1) % 3];
                ++edges;
            }
        }
    }
    return edges;
}

void CShadowVolumeSceneNode::registerForRendering()
{
    if (isVisible() && SceneManager)
        SceneManager->registerForRenderPass(this, RENDER_PASS_SHADOW);
    ISceneNode::registerForRendering();
}

void CShadowVolumeSceneNode::render()
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    const ISceneNode* parent = getParent();
    if (!VolumesUsed || !driver || !parent)
        return;
    // The volumes were built in the parent's space, so they are drawn with its transformation and
    // not with the node's own.
    const core::matrix4& toWorld = parent->getAbsoluteTransformation();
    driver->setTransform(video::TRANSFORM_WORLD, toWorld);

    const ICameraSceneNode* camera = SceneManager->getActiveCamera();
    SViewFrustum frustum;
    if (ZFail && camera)
    {
        frustum = camera->getViewFrustum();
        core::matrix4 toParent;
        if (!toWorld.getInverse(toParent))
            toParent = core::matrix4::zero();
        frustum.transform(toParent);
    }
    static const core::array<core::vector3df> nothing;
    // The volumes of this frame are drawn to the end, whatever the application updates while the driver draws.
    const core::array<core::vector3df>* volumes = Volumes.pointer();
    const core::box3df* backCapBoxes = BackCapBoxes.pointer();
    const u32 count = VolumesUsed;
    // Makes an update during a driver call move the arrays aside instead of rebuilding them under
    // the pointers above; the count is fixed for the same reason.
    VolumesDrawn = true;
    for (u32 i = 0; i < count; ++i)
    {
        bool draw = true;
        if (ZFail && camera)
        {
            // A volume whose back cap reaches past the far plane cannot be drawn by z-fail.
            const core::box3df& box = backCapBoxes[i];
            core::vector3df far;
            f32 farthest = -1;
            for (u32 c = 0; c < 8; ++c)
            {
                // The bits of c pick the corner: c = 5 takes the greatest X and Y and the least Z.
                const core::vector3df corner((c & 4) ? box.MaxEdge.X : box.MinEdge.X,
                                             (c & 1) ? box.MaxEdge.Y : box.MinEdge.Y,
                                             (c & 2) ? box.MaxEdge.Z : box.MinEdge.Z);
                const f32 distance = corner.getDistanceFromSQ(frustum.cameraPosition);
                if (distance > farthest)
                {
                    farthest = distance;
                    far = corner;
                }
            }
            // A positive distance lies beyond the far plane. Only the box corner farthest from the
            // camera is tested.
            draw = !(frustum.planes[FRUSTUM_PLANE_FAR].getDistanceTo(far) > Tolerance);
        }
        // The driver is called for a rejected volume too, with an empty list.
        driver->drawStencilShadowVolume(draw ? volumes[i] : nothing, ZFail, DebugDataVisible);
    }
    VolumesDrawn = false;
    if (VolumesRetired)
    {
        RetiredVolumes.clear();
        RetiredBackCapBoxes.clear();
        VolumesRetired = false;
    }
}

} // namespace kel::scene
