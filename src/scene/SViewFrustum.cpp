#include "kel/scene/SViewFrustum.h"

#include <cmath>

namespace kel::scene
{

namespace
{

/// Where three planes meet; the origin when two of them do not meet.
core::vector3df corner(const core::plane3df& a, const core::plane3df& b, const core::plane3df& c)
{
    core::vector3df point;
    a.intersectWithPlanes(b, c, point);
    return point;
}

} // namespace

void SViewFrustum::setFromMatrix(const core::matrix4& combined)
{
    const f32* m = combined.M;
    // Each side of the clip volume is w ± x (or y, z) ≥ 0 in clip coordinates, a row combination of the matrix;
    // the depth range runs from 0 at the near plane to w at the far plane.
    auto fromRows = [m](u32 r, f32 sign)
    {
        return core::plane3df(core::vector3df(m[3] + sign * m[r], m[7] + sign * m[4 + r], m[11] + sign * m[8 + r]),
                              m[15] + sign * m[12 + r]);
    };
    planes[FRUSTUM_PLANE_LEFT] = fromRows(0, 1);
    planes[FRUSTUM_PLANE_RIGHT] = fromRows(0, -1);
    planes[FRUSTUM_PLANE_TOP] = fromRows(1, -1);
    planes[FRUSTUM_PLANE_BOTTOM] = fromRows(1, 1);
    planes[FRUSTUM_PLANE_FAR] = fromRows(2, -1);
    planes[FRUSTUM_PLANE_NEAR] = core::plane3df(core::vector3df(m[2], m[6], m[10]), m[14]);

    // The rows point into the volume; the negative scale turns the normals outwards.
    for (core::plane3df& plane : planes)
    {
        const f32 lengthSQ = plane.Normal.dotProduct(plane.Normal);
        if (lengthSQ == 0)
            continue;
        const f32 scale = -1.0f / std::sqrt(lengthSQ);
        plane.Normal *= scale;
        plane.D *= scale;
    }
    recalculateBoundingBox();
}

void SViewFrustum::transform(const core::matrix4& matrix)
{
    core::matrix4 inverse = core::matrix4::zero();
    matrix.getInverse(inverse);
    for (core::plane3df& plane : planes)
        matrix.transformPlane(plane, inverse);
    matrix.transformVect(cameraPosition);
    recalculateBoundingBox();
}

void SViewFrustum::recalculateBoundingBox()
{
    boundingBox.reset(cameraPosition);
    boundingBox.addInternalPoint(getFarTopLeft());
    boundingBox.addInternalPoint(getFarTopRight());
    boundingBox.addInternalPoint(getFarBottomLeft());
    boundingBox.addInternalPoint(getFarBottomRight());
    // An orthogonal volume does not narrow to the camera position: its near corners lie outside the box of the
    // far ones when it looks along a diagonal. For a perspective volume they add nothing.
    const core::plane3df& near = planes[FRUSTUM_PLANE_NEAR];
    boundingBox.addInternalPoint(corner(near, planes[FRUSTUM_PLANE_TOP], planes[FRUSTUM_PLANE_LEFT]));
    boundingBox.addInternalPoint(corner(near, planes[FRUSTUM_PLANE_TOP], planes[FRUSTUM_PLANE_RIGHT]));
    boundingBox.addInternalPoint(corner(near, planes[FRUSTUM_PLANE_BOTTOM], planes[FRUSTUM_PLANE_LEFT]));
    boundingBox.addInternalPoint(corner(near, planes[FRUSTUM_PLANE_BOTTOM], planes[FRUSTUM_PLANE_RIGHT]));
}

core::vector3df SViewFrustum::getFarTopLeft() const
{
    return corner(planes[FRUSTUM_PLANE_FAR], planes[FRUSTUM_PLANE_TOP], planes[FRUSTUM_PLANE_LEFT]);
}

core::vector3df SViewFrustum::getFarTopRight() const
{
    return corner(planes[FRUSTUM_PLANE_FAR], planes[FRUSTUM_PLANE_TOP], planes[FRUSTUM_PLANE_RIGHT]);
}

core::vector3df SViewFrustum::getFarBottomLeft() const
{
    return corner(planes[FRUSTUM_PLANE_FAR], planes[FRUSTUM_PLANE_BOTTOM], planes[FRUSTUM_PLANE_LEFT]);
}

core::vector3df SViewFrustum::getFarBottomRight() const
{
    return corner(planes[FRUSTUM_PLANE_FAR], planes[FRUSTUM_PLANE_BOTTOM], planes[FRUSTUM_PLANE_RIGHT]);
}

} // namespace kel::scene
