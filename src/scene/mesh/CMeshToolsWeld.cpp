/*
 * Merges nearly equal vertices of each buffer into a new mesh and leaves the source unchanged.
 * Vertices are taken in order; each one either joins an earlier vertex that `weldable` accepts or
 * becomes a survivor, and `redirect` records its new number. The indices are then rewritten
 * through `redirect`, so that table must be complete first.
 */
#include "scene/mesh/CMeshTools.h"

#include "kel/core/Logging.h"
#include "scene/mesh/MeshRebuild.h"
#include "scene/mesh/VertexGrid.h"

namespace kel::scene
{

namespace
{
// Whether vertex j may stand for vertex i: positions, normals and tangent frames within `tolerance`, texture
// coordinates within the fixed 0.000001, colours identical.
template <class V>
bool weldable(const V& j, const V& i, f32 tolerance)
{
    auto near = [](const auto& x, const auto& y, f32 t)
    {
        // Components are compared one by one, so the tolerance is a box and not a distance: an
        // offset of 0.9 times the tolerance on all three axes still matches.
        for (auto field : std::remove_cvref_t<decltype(x)>::fields())
            if (!core::equals(y.*field, x.*field, t))
                return false;
        return true;
    };
    if (!near(j.position, i.position, tolerance) || !near(j.normal, i.normal, tolerance) ||
        !near(j.texCoords, i.texCoords, core::ROUNDING_ERROR_f32) || j.color != i.color)
        return false;
    if constexpr (std::is_same_v<V, video::SVertexTwoCoords>)
        return near(j.texCoords2, i.texCoords2, core::ROUNDING_ERROR_f32);
    if constexpr (std::is_same_v<V, video::SVertexTangents>)
        return near(j.tangent, i.tangent, tolerance) && near(j.binormal, i.binormal, tolerance);
    return true;
}
} // namespace

IMesh* CMeshTools::createWeldedMesh(IMesh* mesh, f32 tolerance) const
{
    if (!mesh)
        return nullptr;
    // This loop only reports unsupported layouts; the rebuild below still runs.
    for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
        if (const IMeshBuffer* source = mesh->getMeshBuffer(b); source && !isKnownVertexType(source->getVertexType()))
            Logging::log("Cannot create welded mesh, vertex type unsupported", LOG_ERROR);
    // Shared by all buffers but resized and filled again for each, so no number carries over.
    core::array<u32> redirect;
    return rebuild<SameLayout>(mesh, true,
                               [&](auto vertices, auto indices, auto& survivors, auto& numbers)
                               {
                                   const u32 count = u32(vertices.size());
                                   redirect.setSize(count);
                                   survivors.reallocate(count);
                                   // Each vertex joins the survivor of the first earlier source vertex it matches,
                                   // whether or not that one survived itself.
                                   VertexGrid grid(tolerance, count);
                                   for (u32 i = 0; i < count; ++i)
                                   {
                                       // The search precedes the insertion, so a vertex cannot
                                       // match itself and `redirect[*match]` is already set.
                                       // Matches chain: at 0, 0.8 and 1.6 tolerances along X, the
                                       // third vertex matches only the second, yet takes the first
                                       // one's number.
                                       const std::optional<u32> match =
                                           grid.findLowest(vertices[i].position, [&](u32 j)
                                                           { return weldable(vertices[j], vertices[i], tolerance); });
                                       grid.insert(vertices[i].position, i);
                                       if (match)
                                           redirect[i] = redirect[*match];
                                       else
                                       {
                                           redirect[i] = survivors.size();
                                           survivors.push_back(vertices[i]);
                                       }
                                   }
                                   numbers.reallocate(u32(indices.size()));
                                   // Triangles whose corners were welded together are kept, with
                                   // repeated indices.
                                   forEachTriangle(indices, count,
                                                   [&](u32, u32 x, u32 y, u32 z)
                                                   {
                                                       for (u32 corner : {x, y, z})
                                                           numbers.push_back(redirect[corner]);
                                                   });
                               })
        .release();
}

} // namespace kel::scene
