#pragma once

#include "kel/core/array.h"
#include "kel/core/matrix4.h"
#include "kel/scene/CMeshBufferBase.h"

namespace kel::scene
{

/// The mesh buffer of skinned meshes: three vertex arrays, one per layout, of which `vertexType` selects the
/// one in use (readers fill standard records and may convert them later), 16-bit indices, a transformation
/// within the mesh, and a box recomputed only after `boundingBoxNeedsRecalculated`.
///
/// The skinned mesh and the readers reach the arrays, `vertexType` and `transformation` directly. The layout
/// only moves forward (standard to two coordinates or tangents, two coordinates to tangents). `append` does
/// nothing here.
class CSkinMeshBuffer : public CMeshBufferBase
{
public:
    core::array<video::SVertexTangents> verticesTangents;
    core::array<video::SVertexTwoCoords> vertices2TCoords;
    core::array<video::SVertex> verticesStandard;
    core::array<u16> indices;
    /// Where the buffer sits in its mesh: set for buffers that move rigidly with a joint, and multiplied into
    /// the buffer's world transformation when it is drawn.
    core::matrix4 transformation;
    video::EVertexType vertexType = video::VERTEX_STANDARD;

    video::EVertexType getVertexType() const override { return vertexType; }
    const void* getVertices() const override;
    void* getVertices() override;
    u32 getVertexCount() const override;
    video::EIndexType getIndexType() const override { return video::INDEX_16_BIT; }
    const void* getIndices() const override { return indices.pointer(); }
    void* getIndices() override { return indices.pointer(); }
    u32 getIndexCount() const override { return indices.size(); }
    /// Recomputes the box from the selected array, but only when it was marked out of date.
    void recalculateBoundingBox() override;

    void append(const void*, u32, const u16*, u32) override {}
    using CMeshBufferBase::append;

    /// The standard part of vertex `i` of the selected array.
    video::SVertex* getVertex(u32 i) { return &standardVertex(i); }
    /// Standard records become two-coordinate records with zero second coordinates; other layouts stay.
    void convertTo2TCoords();
    /// Standard or two-coordinate records become tangent records with a zero tangent frame (second coordinates
    /// are dropped); tangent records stay.
    void convertToTangents();
    /// Marks the box out of date, for the next `recalculateBoundingBox`.
    void boundingBoxNeedsRecalculated() { boxOutOfDate_ = true; }

protected:
    video::SVertex& standardVertex(u32 i) override;

private:
    template <class Visit>
    decltype(auto) visitSelected(Visit&& visit);

    bool boxOutOfDate_ = true;
};

} // namespace kel::scene
