/*
 * Edits existing meshes in place, and also counts triangles and creates the animated wrapper and
 * the tools object. The mesh overloads walk the buffers with `forEachBuffer` and pass each to a
 * buffer overload or a callback, where `visitBuffer` supplies the vertices and indices in their
 * actual types. Normals, tangents and texture mappings are then computed triangle by triangle from
 * the positions. Vertices shared between triangles need care: the smooth modes clear, sum and
 * normalize, while the other modes overwrite, so the last triangle to use a vertex decides its
 * value.
 */
#include "scene/mesh/CMeshTools.h"

#include "kel/scene/CFrameListMesh.h"
#include "kel/scene/IMeshBuffer.h"
#include "scene/mesh/TangentFrame.h"
#include "scene/mesh/VertexVisitor.h"

#include <algorithm>
#include <cmath>

namespace kel::scene
{

namespace
{
// Accepts a null mesh and passes over null buffers, so callbacks may dereference their argument
// and the mesh overloads need no null check of their own.
template <class Visit>
void forEachBuffer(IMesh* mesh, Visit visit)
{
    if (!mesh)
        return;
    for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
        if (IMeshBuffer* buffer = mesh->getMeshBuffer(b))
            visit(buffer);
}

// The direction follows the winding: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1), and swapping the
// last two points gives (0,0,-1).
core::vector3df faceNormal(const core::vector3df& p0, const core::vector3df& p1, const core::vector3df& p2)
{
    return (p1 - p0).crossProduct(p2 - p0).normalize();
}

// The interior angles at a, b and c in radians. The cosines are clamped, so thin triangles give no NaN, and a
// corner next to a side of length 0 has no angle to weigh by.
core::vector3df triangleCornerAngles(const core::vector3df& a, const core::vector3df& b, const core::vector3df& c)
{
    // Each length is named after the corner opposite it: `la` is the side from b to c. The angle
    // at a therefore takes `lb` and `lc` as its near sides and `la` as the opposite one.
    const f32 la = (b - c).getLength(), lb = (a - c).getLength(), lc = (a - b).getLength();
    auto angle = [](f32 near1, f32 near2, f32 opposite)
    {
        if (near1 == 0.0f || near2 == 0.0f)
            return 0.0f;
        // Law of cosines. Near sides 3 and 4 with opposite side 5 give (9 + 16 - 25) / 24 = 0, and
        // acos(0) is a right angle, about 1.571.
        const f32 cosine = (near1 * near1 + near2 * near2 - opposite * opposite) / (2.0f * near1 * near2);
        return std::acos(core::clamp(cosine, -1.0f, 1.0f));
    };
    return {angle(lb, lc, la), angle(la, lc, lb), angle(la, lb, lc)};
}
} // namespace

// Reverses the winding only. Stored normals and tangents keep their old direction, so a caller who
// wants them to follow must recalculate them afterwards.
void CMeshTools::flipSurfaces(IMesh* mesh) const
{
    forEachBuffer(mesh,
                  [](IMeshBuffer* buffer)
                  {
                      visitBuffer(*buffer,
                                  [](auto, auto indices)
                                  {
                                      // The bound leaves an incomplete last triangle alone: with 7
                                      // indices the loop handles t = 0 and t = 3 and stops at 6.
                                      // No vertex is read here, so the indices need no range
                                      // check.
                                      for (size_t t = 0; t + 2 < indices.size(); t += 3)
                                          std::swap(indices[t + 1], indices[t + 2]);
                                  });
                  });
}

void CMeshTools::recalculateNormals(IMesh* mesh, bool smooth, bool angleWeighted) const
{
    forEachBuffer(mesh, [&](IMeshBuffer* buffer) { recalculateNormals(buffer, smooth, angleWeighted); });
}

// Flat mode writes the face normal straight to the three corners, so a shared vertex ends with the
// normal of its last triangle; hard edges need separate vertices, as `createMeshUniquePrimitives`
// makes them. Smooth mode averages over all triangles that use the same vertex number. Vertices at
// equal positions but with different numbers are not joined, so a seam in the vertex data stays
// visible.
void CMeshTools::recalculateNormals(IMeshBuffer* buffer, bool smooth, bool angleWeighted) const
{
    if (!buffer)
        return;
    visitBuffer(*buffer,
                [&](auto vertices, auto indices)
                {
                    const u32 count = u32(vertices.size());
                    if (!smooth)
                    {
                        forEachTriangle(indices, count,
                                        [&](u32, u32 a, u32 b, u32 c)
                                        {
                                            const core::vector3df n = faceNormal(
                                                vertices[a].position, vertices[b].position, vertices[c].position);
                                            vertices[a].normal = vertices[b].normal = vertices[c].normal = n;
                                        });
                        return;
                    }
                    // The old normals must go before the summing starts, or they would count as
                    // one more face. This also clears vertices that no triangle uses, which flat
                    // mode leaves unchanged.
                    for (auto& vertex : vertices)
                        vertex.normal = {0, 0, 0};
                    forEachTriangle(indices, count,
                                    [&](u32, u32 a, u32 b, u32 c)
                                    {
                                        const core::vector3df& pa = vertices[a].position;
                                        const core::vector3df& pb = vertices[b].position;
                                        const core::vector3df& pc = vertices[c].position;
                                        const core::vector3df n = faceNormal(pa, pb, pc);
                                        // With equal weights, a square face whose diagonal ends at
                                        // this corner counts twice, once per triangle. Angle
                                        // weights remove that dependence on the split: the two
                                        // 45-degree corners add up to the same weight as one
                                        // 90-degree corner.
                                        const core::vector3df w =
                                            angleWeighted ? triangleCornerAngles(pa, pb, pc) : core::vector3df(1, 1, 1);
                                        vertices[a].normal += n * w.X;
                                        vertices[b].normal += n * w.Y;
                                        vertices[c].normal += n * w.Z;
                                    });
                    // Normalizing has to wait until every triangle has been added; doing it
                    // earlier would change the share of the faces that follow.
                    for (auto& vertex : vertices)
                        vertex.normal.normalize();
                });
}

void CMeshTools::recalculateTangents(IMesh* mesh, bool recalculateNormals, bool smooth, bool angleWeighted) const
{
    forEachBuffer(mesh,
                  [&](IMeshBuffer* buffer) { recalculateTangents(buffer, recalculateNormals, smooth, angleWeighted); });
}

// Buffers of other layouts are left untouched, and that includes their normals even when
// `recalculateNormals` is set. Flat mode overwrites the frame at each corner, while smooth mode
// sums the frames per vertex and normalizes at the end.
void CMeshTools::recalculateTangents(IMeshBuffer* buffer, bool recalculateNormals, bool smooth,
                                     bool angleWeighted) const
{
    if (!buffer || buffer->getVertexType() != video::VERTEX_TANGENTS)
        return;
    visitBuffer(*buffer,
                [&](auto vertices, auto indices)
                {
                    // The callback is compiled for each vertex layout, and the others have no
                    // tangent or binormal. The check is made at compile time so that the body is
                    // dropped for them; the type test above has already turned such buffers away
                    // at run time.
                    if constexpr (std::is_same_v<typename decltype(vertices)::value_type, video::SVertexTangents>)
                    {
                        const u32 count = u32(vertices.size());
                        if (smooth)
                            for (video::SVertexTangents& vertex : vertices)
                            {
                                vertex.tangent = vertex.binormal = {0, 0, 0};
                                // Normals are cleared only when they will be rebuilt; otherwise
                                // the existing ones would be lost.
                                if (recalculateNormals)
                                    vertex.normal = {0, 0, 0};
                            }
                        forEachTriangle(indices, count,
                                        [&](u32, u32 a, u32 b, u32 c)
                                        {
                                            const u32 corners[3] = {a, b, c};
                                            core::vector3df weights(1, 1, 1);
                                            if (smooth)
                                            {
                                                const core::vector3df& pa = vertices[a].position;
                                                const core::vector3df& pb = vertices[b].position;
                                                const core::vector3df& pc = vertices[c].position;
                                                // In smooth mode a triangle with two coinciding
                                                // corners adds nothing to the sums. Flat mode has no
                                                // such test and still writes a frame to its corners.
                                                if (pa.equals(pb) || pb.equals(pc) || pa.equals(pc))
                                                    return;
                                                if (angleWeighted)
                                                    weights = triangleCornerAngles(pa, pb, pc);
                                            }
                                            const f32 weight[3] = {weights.X, weights.Y, weights.Z};
                                            TangentFrame frames[3];
                                            for (u32 k = 0; k < 3; ++k)
                                            {
                                                // Rotates the triangle so that corner k comes first
                                                // while the winding stays the same: k = 1 reads
                                                // corners 1, 2, 0. Exchanging q and r instead would
                                                // reverse the winding for that corner.
                                                const video::SVertexTangents& p = vertices[corners[k]];
                                                const video::SVertexTangents& q = vertices[corners[(k + 1) % 3]];
                                                const video::SVertexTangents& r = vertices[corners[(k + 2) % 3]];
                                                frames[k] = cornerTangentFrame(p.position, q.position, r.position,
                                                                               p.texCoords, q.texCoords, r.texCoords);
                                            }
                                            for (u32 k = 0; k < 3; ++k)
                                            {
                                                video::SVertexTangents& vertex = vertices[corners[k]];
                                                if (smooth)
                                                {
                                                    vertex.tangent += frames[k].tangent * weight[k];
                                                    vertex.binormal += frames[k].binormal * weight[k];
                                                    if (recalculateNormals)
                                                        vertex.normal += frames[k].normal * weight[k];
                                                }
                                                else
                                                {
                                                    vertex.tangent = frames[k].tangent;
                                                    vertex.binormal = frames[k].binormal;
                                                    if (recalculateNormals)
                                                        vertex.normal = frames[k].normal;
                                                }
                                            }
                                        });
                        if (smooth)
                            for (video::SVertexTangents& vertex : vertices)
                            {
                                if (recalculateNormals)
                                    vertex.normal.normalize();
                                vertex.tangent.normalize();
                                vertex.binormal.normalize();
                            }
                    }
                });
}

// Puts the positions through the matrix and then rebuilds the bounding boxes from the results.
// Normals, tangents and binormals keep their values.
void CMeshTools::transform(IMesh* mesh, const core::matrix4& matrix) const
{
    if (!mesh)
        return;
    // A mesh without buffers ends up with this box, from -1 to 1 on each axis.
    core::box3df meshBox(-1, -1, -1, 1, 1, 1);
    for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
    {
        IMeshBuffer* buffer = mesh->getMeshBuffer(b);
        if (!buffer)
            continue;
        // Runs over the vertices, not the indices: a vertex shared by several triangles must be
        // transformed exactly once.
        visitBuffer(*buffer,
                    [&](auto vertices, auto)
                    {
                        for (auto& vertex : vertices)
                            matrix.transformVect(vertex.position);
                    });
        core::box3df box(-1, -1, -1, 1, 1, 1);
        // The first position replaces the starting box instead of extending it. Otherwise vertices
        // lying between 5 and 6 on an axis would give a box from -1 to 6. A buffer without
        // vertices keeps the -1 to 1 box.
        for (u32 j = 0; j < buffer->getVertexCount(); ++j)
            if (j == 0)
                box.reset(buffer->getPosition(j));
            else
                box.addInternalPoint(buffer->getPosition(j));
        buffer->setBoundingBox(box);
        if (b == 0)
            meshBox = buffer->getBoundingBox();
        else
            meshBox.addInternalBox(buffer->getBoundingBox());
    }
    mesh->setBoundingBox(meshBox);
}

void CMeshTools::makePlanarTextureMapping(IMesh* mesh, f32 resolution) const
{
    forEachBuffer(mesh, [&](IMeshBuffer* buffer) { makePlanarTextureMapping(buffer, resolution); });
}

// Projects each triangle along the axis its normal is closest to, scaling the other two
// coordinates by `resolution`. The choice is made per triangle, so a vertex shared by faces with
// different main axes keeps the coordinates of the last one; split the vertices first if each face
// needs its own mapping.
void CMeshTools::makePlanarTextureMapping(IMeshBuffer* buffer, f32 resolution) const
{
    if (!buffer)
        return;
    visitBuffer(*buffer,
                [&](auto vertices, auto indices)
                {
                    forEachTriangle(
                        indices, u32(vertices.size()),
                        [&](u32, u32 a, u32 b, u32 c)
                        {
                            const core::vector3df n =
                                faceNormal(vertices[a].position, vertices[b].position, vertices[c].position);
                            const f32 x = std::fabs(n.X), y = std::fabs(n.Y), z = std::fabs(n.Z);
                            for (u32 corner : {a, b, c})
                            {
                                const core::vector3df& p = vertices[corner].position;
                                core::vector2df& t = vertices[corner].texCoords;
                                // For a normal of (0,0,1) the last branch applies, and with a
                                // resolution of 0.5 the point (4,2,0) maps to (2,1). A tie between
                                // x and y above z goes to the middle branch; a tie for the largest
                                // that involves z goes to the last.
                                if (x > y && x > z)
                                    t = {p.Y * resolution, p.Z * resolution};
                                else if (x <= y &&
                                         y > z) // a face between the X and Y planes, (1, 1, 0), is not seen edge-on
                                    t = {p.X * resolution, p.Z * resolution};
                                else
                                    t = {p.X * resolution, p.Y * resolution};
                            }
                        });
                });
}

void CMeshTools::makePlanarTextureMapping(IMesh* mesh, f32 resolutionS, f32 resolutionT, u8 axis,
                                          const core::vector3df& offset) const
{
    forEachBuffer(mesh, [&](IMeshBuffer* buffer)
                  { makePlanarTextureMapping(buffer, resolutionS, resolutionT, axis, offset); });
}

// Projects all triangles along one given axis, 0 for X, 1 for Y and 2 for Z, whichever way they
// face. Any other axis leaves the buffer unchanged. Shared vertices get the same result from each
// triangle, since it depends on the position alone.
void CMeshTools::makePlanarTextureMapping(IMeshBuffer* buffer, f32 resolutionS, f32 resolutionT, u8 axis,
                                          const core::vector3df& offset) const
{
    if (!buffer || axis > 2)
        return;
    visitBuffer(*buffer,
                [&](auto vertices, auto indices)
                {
                    forEachTriangle(indices, u32(vertices.size()),
                                    [&](u32, u32 a, u32 b, u32 c)
                                    {
                                        for (u32 corner : {a, b, c})
                                        {
                                            // The offset is added before scaling, so it is in mesh
                                            // units, not texture units. Axis 2, both resolutions
                                            // 0.1 and a shifted point (2,3,0) give (0.5 + 0.2, 0.5
                                            // - 0.3) = (0.7, 0.2); the second coordinate falls as
                                            // the position rises.
                                            const core::vector3df p = vertices[corner].position + offset;
                                            core::vector2df& t = vertices[corner].texCoords;
                                            if (axis == 0)
                                                t = {0.5f + p.Z * resolutionS, 0.5f - p.Y * resolutionT};
                                            else if (axis == 1)
                                                t = {0.5f + p.X * resolutionS, 1.0f - p.Z * resolutionT};
                                            else
                                                t = {0.5f + p.X * resolutionS, 0.5f - p.Y * resolutionT};
                                        }
                                    });
                });
}

// Counts from the number of indices, so leftover indices are ignored (7 count as 2 triangles),
// while triangles that the other tools skip for a bad vertex number are included. A null mesh
// counts 0.
u32 CMeshTools::getPolyCount(IMesh* mesh) const
{
    u32 count = 0;
    forEachBuffer(mesh, [&](IMeshBuffer* buffer) { count += buffer->getIndexCount() / 3; });
    return count;
}

// Counts a single frame, not the sum over all frames. Should `getMesh` return null, the call to
// the other overload still yields 0.
u32 CMeshTools::getPolyCount(IAnimatedMesh* mesh) const
{
    // Frame 0 whenever the mesh has one: a skinned mesh without keys counts no frames but still has it.
    return mesh ? getPolyCount(mesh->getMesh(0, 255, -1, -1)) : 0;
}

// Returns a newly allocated object that the caller owns.
IAnimatedMesh* CMeshTools::createAnimatedMesh(IMesh* mesh, EAnimatedMeshType type) const
{
    return new CFrameListMesh(mesh, type);
}

IMeshTools* createMeshTools() { return new CMeshTools(); }

} // namespace kel::scene
