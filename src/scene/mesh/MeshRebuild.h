#pragma once

#include "kel/scene/CMesh.h"
#include "scene/mesh/ResultBuffer.h"
#include "scene/mesh/VertexVisitor.h"

namespace kel::scene
{

/// The record layout of a rebuilt buffer: the source's own, or a fixed one.
struct SameLayout
{
    template <class From>
    using type = From;
};
template <class To>
struct Layout
{
    template <class From>
    using type = To;
};

/// A new mesh with one buffer for each source buffer of a known layout, in order. `fill(vertices, indices,
/// records, numbers)` makes the new records and indices from the source's; the new buffer has the source's
/// material, and either the source's boxes or boxes recomputed from the new records.
template <class RecordLayout, class Fill>
RefPtr<CMesh> rebuild(IMesh* mesh, bool keepBoxes, Fill fill)
{
    RefPtr<CMesh> result = makeRef<CMesh>();
    for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
    {
        const IMeshBuffer* source = mesh->getMeshBuffer(b);
        if (!source)
            continue;
        visitBuffer(*source,
                    [&](auto vertices, auto indices)
                    {
                        using From = std::remove_const_t<typename decltype(vertices)::element_type>;
                        core::array<typename RecordLayout::template type<From>> records;
                        core::array<u32> numbers;
                        fill(vertices, indices, records, numbers);
                        RefPtr<IMeshBuffer> buffer =
                            makeResultBuffer(std::move(records), numbers, source->getMaterial());
                        if (keepBoxes)
                            buffer->setBoundingBox(source->getBoundingBox());
                        else
                            buffer->recalculateBoundingBox();
                        result->addMeshBuffer(buffer);
                    });
    }
    if (keepBoxes)
        result->setBoundingBox(mesh->getBoundingBox());
    else
        result->recalculateBoundingBox();
    return result;
}

} // namespace kel::scene
