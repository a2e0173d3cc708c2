/*
 * Stores a skinned buffer's vertices in one of three arrays and lets vertexType say which one is
 * live; shared access goes through visitSelected, so callers need not know the layout. Conversions
 * move the records to a richer array before switching vertexType, and the bounding box is rebuilt
 * only after it has been flagged out of date.
 */
#include "kel/scene/CSkinMeshBuffer.h"

#include "scene/mesh/VertexVisitor.h"

namespace kel::scene
{

template <class Visit>
decltype(auto) CSkinMeshBuffer::visitSelected(Visit&& visit)
{
    switch (vertexType)
    {
    case video::VERTEX_TWO_COORDS:
        return visit(vertices2TCoords);
    case video::VERTEX_TANGENTS:
        return visit(verticesTangents);
    default:
        return visit(verticesStandard);
    }
}

const void* CSkinMeshBuffer::getVertices() const { return const_cast<CSkinMeshBuffer*>(this)->getVertices(); }

void* CSkinMeshBuffer::getVertices()
{
    return visitSelected([](auto& vertices) -> void* { return vertices.pointer(); });
}

u32 CSkinMeshBuffer::getVertexCount() const
{
    return const_cast<CSkinMeshBuffer*>(this)->visitSelected([](const auto& vertices) { return vertices.size(); });
}

video::SVertex& CSkinMeshBuffer::standardVertex(u32 i)
{
    // The explicit return type binds each layout to its SVertex part, so the three cases agree on
    // one type. The index is not checked here.
    return visitSelected([i](auto& vertices) -> video::SVertex& { return vertices[i]; });
}

void CSkinMeshBuffer::recalculateBoundingBox()
{
    if (!boxOutOfDate_)
        return;
    // Cleared even for an unknown vertex type, in which case the old box stays.
    boxOutOfDate_ = false;
    if (isKnownVertexType(vertexType))
        boundingBox_ = visitSelected([](auto& vertices) { return boxAround(vertices.pointer(), vertices.size()); });
}

namespace
{
// Appends the records of `from` to `to` in the new layout and frees `from`.
template <class To, class From>
void moveInto(core::array<To>& to, core::array<From>& from)
{
    to.reallocate(to.size() + from.size(), false);
    for (const From& vertex : from)
        to.push_back(withStandardFields<To>(vertex));
    from.clear();
}
} // namespace

void CSkinMeshBuffer::convertTo2TCoords()
{
    if (vertexType != video::VERTEX_STANDARD)
        return;
    // This empties verticesStandard, so pointers taken from getVertices before the call no longer
    // reach the live vertices.
    moveInto(vertices2TCoords, verticesStandard);
    vertexType = video::VERTEX_TWO_COORDS;
}

void CSkinMeshBuffer::convertToTangents()
{
    if (vertexType == video::VERTEX_STANDARD)
        moveInto(verticesTangents, verticesStandard);
    else if (vertexType == video::VERTEX_TWO_COORDS)
        moveInto(verticesTangents, vertices2TCoords);
    else
        return;
    vertexType = video::VERTEX_TANGENTS;
}

} // namespace kel::scene
