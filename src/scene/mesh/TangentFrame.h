#pragma once

#include "kel/core/vector2d.h"
#include "kel/core/vector3d.h"

namespace kel::scene
{

/// The normal, tangent and binormal of a triangle corner.
struct TangentFrame
{
    core::vector3df normal;
    core::vector3df tangent;
    core::vector3df binormal;
};

/// The tangent frame at corner `a` of the triangle a, b, c with texture coordinates ta, tb, tc: the face
/// normal, the binormal along the texture's U and the tangent along its V, both negated together when they
/// would make a left-handed frame with the normal. Zero vectors stay zero.
inline TangentFrame cornerTangentFrame(const core::vector3df& a, const core::vector3df& b, const core::vector3df& c,
                                       const core::vector2df& ta, const core::vector2df& tb, const core::vector2df& tc)
{
    const core::vector3df e1 = a - b;
    const core::vector3df e2 = c - a;
    TangentFrame frame;
    frame.normal = e2.crossProduct(e1).normalize();
    frame.binormal = (e1 * (tc.X - ta.X) - e2 * (ta.X - tb.X)).normalize();
    frame.tangent = (e1 * (tc.Y - ta.Y) - e2 * (ta.Y - tb.Y)).normalize();
    if (frame.tangent.crossProduct(frame.binormal).dotProduct(frame.normal) < 0.0f)
    {
        frame.tangent = -frame.tangent;
        frame.binormal = -frame.binormal;
    }
    return frame;
}

} // namespace kel::scene
