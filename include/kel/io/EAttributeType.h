#pragma once

#include "kel/core/types.h"

namespace kel::io
{

/// The kind of an attribute. Its type string (`IAttributes::getAttributeTypeString`) names the attribute's
/// element in the attribute XML form.
enum EAttributeType : u8
{
    /// "int": a signed 32-bit integer.
    ATTRIBUTE_INT = 0,
    /// "float": a 32-bit float.
    ATTRIBUTE_FLOAT = 1,
    /// "string": a text of 8-bit or wide characters.
    ATTRIBUTE_STRING = 2,
    /// "bool"
    ATTRIBUTE_BOOL = 3,
    /// "enum": one literal out of a list of allowed literals.
    ATTRIBUTE_ENUM = 4,
    /// "color": a `video::SColor`.
    ATTRIBUTE_COLOR = 5,
    /// "colorf": a `video::SColorf`.
    ATTRIBUTE_COLORF = 6,
    /// "vector3d"
    ATTRIBUTE_VECTOR3D = 7,
    /// "position": a 2D integer position.
    ATTRIBUTE_POSITION2D = 8,
    /// "vector2d"
    ATTRIBUTE_VECTOR2D = 9,
    /// "rect": an integer rectangle.
    ATTRIBUTE_RECT = 10,
    /// "matrix"
    ATTRIBUTE_MATRIX = 11,
    /// "quaternion"
    ATTRIBUTE_QUATERNION = 12,
    /// "box3d"
    ATTRIBUTE_BOX3D = 13,
    /// "plane"
    ATTRIBUTE_PLANE = 14,
    /// "triangle"
    ATTRIBUTE_TRIANGLE3D = 15,
    /// "line2d"
    ATTRIBUTE_LINE2D = 16,
    /// "line3d"
    ATTRIBUTE_LINE3D = 17,
    /// "stringwarray": a list of wide texts.
    ATTRIBUTE_STRING_ARRAY = 18,
    /// "floatlist": reported by no attribute of a container.
    ATTRIBUTE_FLOAT_LIST = 19,
    /// "intlist": reported by no attribute of a container.
    ATTRIBUTE_INT_LIST = 20,
    /// "binary": bytes, held as hexadecimal text.
    ATTRIBUTE_BINARY = 21,
    /// "texture": a texture of the video driver.
    ATTRIBUTE_TEXTURE = 22,
    /// "userPointer": an opaque pointer, written but never read back.
    ATTRIBUTE_USER_POINTER = 23,
    /// "dimension2d": a size of unsigned 32-bit integers.
    ATTRIBUTE_DIMENSION2D = 24,
    /// "unknown": what a container reports for a missing attribute.
    ATTRIBUTE_UNKNOWN = 26,
};

} // namespace kel::io
