/*
 * Builds new meshes from a source mesh and leaves the source as it was. Each function gives
 * `rebuild` a callback that fills one buffer's new vertex records and index numbers, and passes
 * the finished mesh to the caller, who then owns it. The callbacks differ in how they treat shared
 * vertices: the plain copy keeps them, the unique-primitives copy splits them, and the layout
 * conversions merge equal ones. A null mesh gives a null result.
 */
#include "scene/mesh/CMeshTools.h"

#include "scene/mesh/MeshRebuild.h"
#include "scene/mesh/VertexGrid.h"

namespace kel::scene
{

namespace
{
// A record of layout `To` made from `from` as the layout conversions make it: the standard fields, second
// texture coordinates equal to the first, a zero tangent frame.
template <class To, class From>
To converted(const From& from)
{
    // A record already in the target layout passes through whole, so an existing tangent frame or
    // second coordinate set survives; only a real change of layout resets them.
    if constexpr (std::is_same_v<To, From>)
        return from;
    else
    {
        To to = withStandardFields<To>(from);
        if constexpr (std::is_same_v<To, video::SVertexTwoCoords>)
            to.texCoords2 = from.texCoords;
        return to;
    }
}

// A copy in layout `To` in which records equal by the engine's vertex comparison are stored once, in the
// order of their first use; unused records are dropped.
template <class To>
RefPtr<CMesh> convertLayout(IMesh* mesh)
{
    return rebuild<Layout<To>>(mesh, false,
                               [](auto vertices, auto indices, auto& records, auto& numbers)
                               {
                                   // One record per index is the upper bound, reached when no two
                                   // corners are equal. Two triangles forming a quad reserve 6 and
                                   // usually end with 4.
                                   records.reallocate(u32(indices.size()));
                                   numbers.reallocate(u32(indices.size()));
                                   VertexMap<To> map(records, u32(indices.size()));
                                   forEachTriangle(indices, u32(vertices.size()),
                                                   [&](u32, u32 a, u32 b, u32 c)
                                                   {
                                                       // Conversion comes before the comparison, so
                                                       // vertices that differ only in a field `To` lacks
                                                       // become one record. Two vertices that differ only
                                                       // in `texCoords2`, for example, share a single
                                                       // `SVertex`.
                                                       for (u32 corner : {a, b, c})
                                                           numbers.push_back(
                                                               map.numberOf(converted<To>(vertices[corner])));
                                                   });
                               });
}
} // namespace

// Copies vertices and indices one for one, without `forEachTriangle`, so unused vertices and
// indices past the end are carried over and vertex numbers stay valid between source and copy.
IMesh* CMeshTools::createMeshCopy(IMesh* mesh) const
{
    if (!mesh)
        return nullptr;
    return rebuild<SameLayout>(mesh, true,
                               [](auto vertices, auto indices, auto& records, auto& numbers)
                               {
                                   records.reallocate(u32(vertices.size()));
                                   for (const auto& vertex : vertices)
                                       records.push_back(vertex);
                                   numbers.reallocate(u32(indices.size()));
                                   for (u32 index : indices)
                                       numbers.push_back(index);
                               })
        .release();
}

// Gives every corner its own record, so flat normals or per-face mapping written later cannot
// spill into a neighbouring triangle. A quad of 4 vertices and 6 indices becomes 6 vertices
// numbered 0 to 5.
IMesh* CMeshTools::createMeshUniquePrimitives(IMesh* mesh) const
{
    if (!mesh)
        return nullptr;
    return rebuild<SameLayout>(mesh, true,
                               [](auto vertices, auto indices, auto& records, auto& numbers)
                               {
                                   records.reallocate(u32(indices.size()));
                                   numbers.reallocate(u32(indices.size()));
                                   forEachTriangle(indices, u32(vertices.size()),
                                                   [&](u32, u32 a, u32 b, u32 c)
                                                   {
                                                       for (u32 corner : {a, b, c})
                                                       {
                                                           // The size is read before the push, which makes it
                                                           // the number of the record about to be added.
                                                           numbers.push_back(records.size());
                                                           records.push_back(vertices[corner]);
                                                       }
                                                   });
                               })
        .release();
}

IMesh* CMeshTools::createMeshWith1TCoords(IMesh* mesh) const
{
    return mesh ? convertLayout<video::SVertex>(mesh).release() : nullptr;
}

IMesh* CMeshTools::createMeshWith2TCoords(IMesh* mesh) const
{
    return mesh ? convertLayout<video::SVertexTwoCoords>(mesh).release() : nullptr;
}

// `recalculateNormals`, `smooth` and `angleWeighted` matter only when `recalculateTangents` is
// true. Otherwise converted vertices keep a zero frame.
IMesh* CMeshTools::createMeshWithTangents(IMesh* mesh, bool recalculateNormals, bool smooth, bool angleWeighted,
                                          bool recalculateTangents) const
{
    if (!mesh)
        return nullptr;
    RefPtr<CMesh> result = convertLayout<video::SVertexTangents>(mesh);
    // `this->` is required because the bool parameter of the same name hides the method.
    if (recalculateTangents)
        this->recalculateTangents(result.get(), recalculateNormals, smooth, angleWeighted);
    return result.release();
}

} // namespace kel::scene
