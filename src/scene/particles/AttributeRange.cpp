/*
 * Copies a run of attributes from one list to another without losing their kinds. It switches on
 * the kind of each attribute, reads the value by index with the matching getter and adds it under
 * the same name, with text as the fallback.
 */
#include "scene/particles/AttributeRange.h"

#include "kel/core/array.h"
#include "kel/io/IAttributes.h"

namespace kel::scene
{

// The range is cut at the end of `from`: with 5 attributes, `begin` 3 and `end` 9 copy numbers 3
// and 4. An empty or reversed range copies nothing.
void copyAttributeRange(const io::IAttributes& from, u32 begin, u32 end, io::IAttributes& to)
{
    for (u32 i = begin; i < end && i < from.getAttributeCount(); ++i)
    {
        const s32 at = s32(i);
        const c8* name = from.getAttributeName(at);
        switch (from.getAttributeType(at))
        {
// Builds both calls from one word: `Int` gives `addInt` and `getIntByIndex`. A new kind needs both
// functions under that pattern.
#define KEL_COPY_ATTRIBUTE(Kind, Family)                                                                               \
    case io::Kind:                                                                                                     \
        to.add##Family(name, from.get##Family##ByIndex(at));                                                           \
        break;
            KEL_COPY_ATTRIBUTE(ATTRIBUTE_INT, Int)
            KEL_COPY_ATTRIBUTE(ATTRIBUTE_FLOAT, Float)
            KEL_COPY_ATTRIBUTE(ATTRIBUTE_BOOL, Bool)
            KEL_COPY_ATTRIBUTE(ATTRIBUTE_COLOR, Color)
            KEL_COPY_ATTRIBUTE(ATTRIBUTE_COLORF, Colorf)
            KEL_COPY_ATTRIBUTE(ATTRIBUTE_VECTOR3D, Vector3d)
            KEL_COPY_ATTRIBUTE(ATTRIBUTE_VECTOR2D, Vector2d)
            KEL_COPY_ATTRIBUTE(ATTRIBUTE_POSITION2D, Position2d)
            KEL_COPY_ATTRIBUTE(ATTRIBUTE_RECT, Rect)
            KEL_COPY_ATTRIBUTE(ATTRIBUTE_MATRIX, Matrix)
            KEL_COPY_ATTRIBUTE(ATTRIBUTE_QUATERNION, Quaternion)
            KEL_COPY_ATTRIBUTE(ATTRIBUTE_BOX3D, Box3d)
            KEL_COPY_ATTRIBUTE(ATTRIBUTE_PLANE, Plane)
            KEL_COPY_ATTRIBUTE(ATTRIBUTE_TRIANGLE3D, Triangle)
            KEL_COPY_ATTRIBUTE(ATTRIBUTE_LINE2D, Line2d)
            KEL_COPY_ATTRIBUTE(ATTRIBUTE_LINE3D, Line3d)
            KEL_COPY_ATTRIBUTE(ATTRIBUTE_DIMENSION2D, Dimension2d)
            KEL_COPY_ATTRIBUTE(ATTRIBUTE_STRING_ARRAY, Array)
#undef KEL_COPY_ATTRIBUTE
        default:
            // Wide text keeps characters that a narrow string might lose.
            to.addStringW(name, from.getStringWByIndex(at).chars());
            break;
        }
    }
}

} // namespace kel::scene
