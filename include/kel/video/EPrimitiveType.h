/*
 * Gives draw calls and geometry shader materials one shared numbering of primitive shapes.
 */
#pragma once

#include "kel/core/types.h"

namespace kel::video
{

/// How an index list forms primitives (`IVideoDriver::drawVertexPrimitiveList`).
enum EPrimitiveType : u32
{
    PRIMITIVE_POINTS = 0,
    PRIMITIVE_LINE_STRIP = 1,
    PRIMITIVE_LINE_LOOP = 2,
    PRIMITIVE_LINES = 3,
    // Each index after the second adds a triangle, so 5 indices make 3.
    PRIMITIVE_TRIANGLE_STRIP = 4,
    PRIMITIVE_TRIANGLE_FAN = 5,
    PRIMITIVE_TRIANGLES = 6,
    // Each further index pair adds a quad, so 6 indices make 2.
    PRIMITIVE_QUAD_STRIP = 7,
    PRIMITIVE_QUADS = 8,
    PRIMITIVE_POLYGON = 9,
    PRIMITIVE_POINT_SPRITES = 10,
};

} // namespace kel::video
