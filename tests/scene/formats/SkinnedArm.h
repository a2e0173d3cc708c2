#pragma once

// Checks shared by the tests of the skeletal readers, which each write the same two-bone arm in their format.
#include "kel/scene/IMeshBuffer.h"

#include <gtest/gtest.h>

namespace kel::test
{

/// The vertex of `buffer` at `place` (within 1e-4), or -1.
inline s32 vertexAt(const scene::IMeshBuffer& buffer, const core::vector3df& place)
{
    for (u32 i = 0; i < buffer.getVertexCount(); ++i)
        if (buffer.getPosition(i).equals(place, 1e-4f))
            return s32(i);
    return -1;
}

/// True when every triangle of `buffer` turns its front, by its corner order, towards its first corner's normal.
inline testing::AssertionResult facesTurnToTheirNormals(const scene::IMeshBuffer& buffer)
{
    const u16* indices = static_cast<const u16*>(buffer.getIndices());
    for (u32 i = 0; i + 2 < buffer.getIndexCount(); i += 3)
    {
        const core::vector3df p0 = buffer.getPosition(indices[i]), p1 = buffer.getPosition(indices[i + 1]),
                              p2 = buffer.getPosition(indices[i + 2]);
        if (!((p1 - p0).crossProduct(p2 - p0).dotProduct(buffer.getNormal(indices[i])) > 0.0f))
            return testing::AssertionFailure() << "triangle " << i / 3 << " turns away from its normal";
    }
    return testing::AssertionSuccess();
}

} // namespace kel::test
