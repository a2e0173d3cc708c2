/*
 * Keeps a mesh's triangles as a flat list in the node's own space and copies them out through the
 * node's current transformation, so a moved node needs no rebuild. A query first checks that the
 * node still exists, then lets `updateFromAnimatedNode` catch up with the animation, and only then
 * filters and writes. These const queries can therefore rewrite `Triangles`, `BoundingBox` and
 * `LastMeshFrame`, which matters when threads share a selector. `CBoundingBoxTriangleSelector`
 * takes the same path with twelve triangles made afresh from the node's box.
 */
#include "scene/collision/CTriangleSelector.h"

#include "kel/scene/IAnimatedMesh.h"
#include "kel/scene/IAnimatedMeshSceneNode.h"
#include "kel/scene/IMesh.h"
#include "scene/mesh/VertexVisitor.h"

#include <algorithm>
#include <span>

namespace kel::scene
{

namespace
{

/// Calls `visit(a, b, c)` with the corner positions of every whole triangle of the mesh, buffer by buffer.
template <class Visit>
void forEachMeshTriangle(const IMesh* mesh, Visit&& visit)
{
    for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
    {
        const IMeshBuffer* buffer = mesh->getMeshBuffer(b);
        if (!buffer)
            continue;
        visitBuffer(*buffer,
                    [&](auto vertices, auto indices)
                    {
                        forEachTriangle(indices, u32(vertices.size()),
                                        [&](u32, u32 a, u32 b2, u32 c)
                                        { visit(vertices[a].position, vertices[b2].position, vertices[c].position); });
                    });
    }
}

/// Frame numbers count whole frames: the fraction is cut off, and a frame before 0 or past the range of u32
/// is taken as 0 or the last one.
u32 wholeFrame(f32 frame) { return core::saturatingCast<u32>(frame); }

} // namespace

CTriangleSelector::CTriangleSelector(ISceneNode* node) : SceneNode(node), HadNode(node != nullptr) {}

CTriangleSelector::CTriangleSelector(const IMesh* mesh, ISceneNode* node) : CTriangleSelector(node)
{
    buildFromMesh(mesh);
}

CTriangleSelector::CTriangleSelector(IAnimatedMeshSceneNode* node) : CTriangleSelector(static_cast<ISceneNode*>(node))
{
    FollowsAnimatedNode = true;
    BoundingBox = core::box3df(-1, -1, -1, 1, 1, 1);
    IAnimatedMesh* animated = node ? node->getMesh() : nullptr;
    if (!animated)
        return;
    // Noted before building, so that a first query at the same frame does not read the mesh again.
    LastMeshFrame = wholeFrame(node->getFrameNr());
    if (const IMesh* frame = animated->getMesh(s32(LastMeshFrame), 255, -1, -1))
        buildFromMesh(frame);
}

CTriangleSelector::CTriangleSelector(const core::box3df& box, ISceneNode* node) : CTriangleSelector(node)
{
    BoundingBox = box;
}

void CTriangleSelector::buildFromMesh(const IMesh* mesh)
{
    Triangles.clear();
    // The box starts at the origin and so always contains it: points from 5 to 10 on an axis give
    // 0 to 10. The box query uses it only as a first rejection, so the extra size loses no
    // triangle.
    BoundingBox = core::box3df(0, 0, 0, 0, 0, 0);
    if (!mesh)
        return;
    // The first pass only counts, so the list gets its full size before the second pass fills it.
    u32 count = 0;
    forEachMeshTriangle(mesh, [&](const auto&, const auto&, const auto&) { ++count; });
    Triangles.reallocate(count);
    forEachMeshTriangle(mesh,
                        [&](const core::vector3df& a, const core::vector3df& b, const core::vector3df& c)
                        {
                            Triangles.push_back(core::triangle3df(a, b, c));
                            BoundingBox.addInternalPoint(a);
                            BoundingBox.addInternalPoint(b);
                            BoundingBox.addInternalPoint(c);
                        });
}

// Overwrites the corners in place and never changes the length of the list, so a count that a
// caller took from `getTriangleCount` to size its array still holds at the next frame.
void CTriangleSelector::refreshFromMesh(const IMesh* mesh) const
{
    if (!mesh)
        return;
    BoundingBox = core::box3df(0, 0, 0, 0, 0, 0);
    u32 at = 0;
    forEachMeshTriangle(mesh,
                        [&](const core::vector3df& a, const core::vector3df& b, const core::vector3df& c)
                        {
                            if (at >= Triangles.size())
                                return;
                            Triangles[at++].set(a, b, c);
                            BoundingBox.addInternalPoint(a);
                            BoundingBox.addInternalPoint(b);
                            BoundingBox.addInternalPoint(c);
                        });
}

void CTriangleSelector::updateFromAnimatedNode() const
{
    if (!FollowsAnimatedNode || !SceneNode.get())
        return;
    // The cast holds because the constructor that sets `FollowsAnimatedNode` takes an
    // `IAnimatedMeshSceneNode`.
    auto* node = static_cast<IAnimatedMeshSceneNode*>(SceneNode.get());
    const u32 frame = wholeFrame(node->getFrameNr());
    if (frame == LastMeshFrame)
        return;
    LastMeshFrame = frame;
    IAnimatedMesh* animated = node->getMesh();
    if (!animated)
        return;
    if (const IMesh* mesh = animated->getMesh(s32(frame), 255, -1, -1))
        refreshFromMesh(mesh);
}

s32 CTriangleSelector::getTriangleCount() const { return nodeIsGone() ? 0 : s32(Triangles.size()); }

ISceneNode* CTriangleSelector::getSceneNodeForTriangle(u32) const { return SceneNode.get(); }

// Joins the caller's matrix with the step from node space to world space. The factors can't be
// swapped, as turning and shifting in another order gives other points. Without a node only the
// caller's matrix applies.
core::matrix4 CTriangleSelector::outputMatrix(const core::matrix4* transform) const
{
    core::matrix4 matrix = transform ? *transform : core::matrix4();
    if (const ISceneNode* node = SceneNode.get())
        matrix *= node->getAbsoluteTransformation();
    return matrix;
}

// Moves the query box instead of every triangle, so the tests run on the stored corners. It fails
// when the node's matrix has no inverse, as with a scale of 0 on one axis; `out` is then still the
// world box and must not be used.
bool CTriangleSelector::toNodeSpace(const core::box3df& worldBox, core::box3df& out) const
{
    out = worldBox;
    const ISceneNode* node = SceneNode.get();
    if (!node)
        return true;
    core::matrix4 inverse;
    if (!node->getAbsoluteTransformation().getInverse(inverse))
        return false;
    inverse.transformBoxEx(out);
    return true;
}

s32 CTriangleSelector::write(std::span<const core::triangle3df> source, core::triangle3df* out, s32 room,
                             const core::matrix4& matrix)
{
    // `room` is checked before the cast, which would turn -1 into a huge size. Twelve triangles
    // with room for 5 give the first 5.
    const s32 count = room <= 0 ? 0 : s32(std::min<size_t>(source.size(), size_t(room)));
    for (s32 i = 0; i < count; ++i)
    {
        const core::triangle3df& t = source[size_t(i)];
        matrix.transformVect(out[i].A, t.A);
        matrix.transformVect(out[i].B, t.B);
        matrix.transformVect(out[i].C, t.C);
    }
    return count;
}

void CTriangleSelector::getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount,
                                     const core::matrix4* transform) const
{
    outTriangleCount = 0;
    if (nodeIsGone())
        return;
    updateFromAnimatedNode();
    outTriangleCount = write({Triangles.pointer(), Triangles.size()}, triangles, arraySize, outputMatrix(transform));
}

void CTriangleSelector::getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount,
                                     const core::box3df& box, const core::matrix4* transform) const
{
    outTriangleCount = 0;
    if (nodeIsGone())
        return;
    // Must come before the box test below, since a new frame changes both the triangles and
    // `BoundingBox`.
    updateFromAnimatedNode();
    core::box3df nodeBox;
    if (!toNodeSpace(box, nodeBox))
    {
        // Without an inverse no box can be told apart in the node's space: the query keeps every triangle.
        getTriangles(triangles, arraySize, outTriangleCount, transform);
        return;
    }
    if (!nodeBox.overlaps(BoundingBox))
        return;
    const core::matrix4 matrix = outputMatrix(transform);
    s32 written = 0;
    for (const core::triangle3df& triangle : Triangles)
    {
        // An `arraySize` of 0 or less ends the loop at once, and `write` below has room for at
        // least one triangle. A kept triangle is copied whole, also where it reaches out of the
        // box.
        if (written >= arraySize)
            break;
        if (!triangle.isTotalOutsideBox(nodeBox))
            written += write({&triangle, 1}, triangles + written, arraySize - written, matrix);
    }
    outTriangleCount = written;
}

void CTriangleSelector::getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount,
                                     const core::line3df& line, const core::matrix4* transform) const
{
    // The box around the segment stands in for it, so the choice is coarse: for a segment from (0,
    // 0, 0) to (10, 10, 0), a small triangle at (9, 1, 0) is returned too. Callers need their own
    // exact test.
    core::box3df box(line.start);
    box.addInternalPoint(line.end);
    getTriangles(triangles, arraySize, outTriangleCount, box, transform);
}

CBoundingBoxTriangleSelector::CBoundingBoxTriangleSelector(ISceneNode* node) : CTriangleSelector(node)
{
    // Sized here so that `getTriangleCount` is right before the first query and the later `set`
    // calls find their elements.
    Triangles.setSize(12);
}

void CBoundingBoxTriangleSelector::getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount,
                                                const core::matrix4* transform) const
{
    const ISceneNode* node = SceneNode.get();
    if (!node)
    {
        outTriangleCount = 0;
        return;
    }
    core::vector3df c[8];
    // Read at each query, so a changed node box is followed. The corners are in the node's space;
    // the base class call below brings them into the world.
    node->getBoundingBox().getCorners(c);
    // Two triangles per face, as corner numbers of `box3d::getCorners`.
    static constexpr u8 faces[12][3] = {{3, 0, 2}, {3, 1, 0}, {3, 2, 7}, {7, 2, 6}, {7, 6, 4}, {5, 7, 4},
                                        {5, 4, 0}, {5, 0, 1}, {1, 3, 7}, {1, 7, 5}, {0, 6, 2}, {0, 4, 6}};
    // Each pair of rows splits one face along a diagonal: rows 0 and 1 use corners 3, 0, 2 and 3,
    // 1, 0, which share the edge from 3 to 0.
    for (u32 i = 0; i < 12; ++i)
        Triangles[i].set(c[faces[i][0]], c[faces[i][1]], c[faces[i][2]]);
    // The class name is needed: a plain call would be virtual and run this method again.
    CTriangleSelector::getTriangles(triangles, arraySize, outTriangleCount, transform);
}

// The query box is not looked at: the twelve triangles come back however far away it is, as far as
// the array has room.
void CBoundingBoxTriangleSelector::getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount,
                                                const core::box3df&, const core::matrix4* transform) const
{
    getTriangles(triangles, arraySize, outTriangleCount, transform);
}

void CBoundingBoxTriangleSelector::getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount,
                                                const core::line3df&, const core::matrix4* transform) const
{
    getTriangles(triangles, arraySize, outTriangleCount, transform);
}

} // namespace kel::scene
