#pragma once

#include "kel/core/box3d.h"
#include "kel/core/matrix4.h"
#include "kel/core/plane3d.h"
#include "kel/core/vector3d.h"

namespace kel::scene
{

/// The six planes of a view frustum, indices into `SViewFrustum::planes`.
enum EFrustumPlane : u32
{
    FRUSTUM_PLANE_FAR = 0,
    FRUSTUM_PLANE_NEAR = 1,
    FRUSTUM_PLANE_LEFT = 2,
    FRUSTUM_PLANE_RIGHT = 3,
    FRUSTUM_PLANE_BOTTOM = 4,
    FRUSTUM_PLANE_TOP = 5,
    FRUSTUM_PLANE_COUNT = 6,
};

/// What a camera sees: its position, the six planes of the visible volume, a box around that volume and the
/// matrices the planes were built from. A plain value, copied by its users.
///
/// Every plane normal points out of the visible volume: a point p lies inside when N·p + D is at most 0 for
/// all six planes. After `setFromMatrix` the normals have unit length; after `transform` they need not.
struct SViewFrustum
{
    /// The camera's absolute position when the frustum was built (moved along by `transform`).
    core::vector3df cameraPosition;
    core::plane3df planes[FRUSTUM_PLANE_COUNT];
    /// A box around the camera position and the corners of the near and far planes.
    core::box3df boundingBox;
    core::matrix4 viewMatrix;
    core::matrix4 projectionMatrix;

    /// Rebuilds the six planes (normalised) from the combined matrix, projection × view, then the box. The
    /// camera position is not touched: the caller sets it first. The near plane is the depth-zero plane.
    void setFromMatrix(const core::matrix4& combined);

    /// Moves the frustum by `matrix` (for example into a node's space, with the inverse of the node's absolute
    /// transformation): every plane and the camera position, then the box. A matrix without inverse leaves
    /// zero planes.
    void transform(const core::matrix4& matrix);

    /// Sets the box around the camera position and the eight corners of the near and far planes (a corner
    /// whose planes do not meet counts as the origin).
    void recalculateBoundingBox();

    /// The corners where the far plane meets two side planes; the origin when they do not meet.
    core::vector3df getFarTopLeft() const;
    core::vector3df getFarTopRight() const;
    core::vector3df getFarBottomLeft() const;
    core::vector3df getFarBottomRight() const;

    const core::box3df& getBoundingBox() const { return boundingBox; }
};

} // namespace kel::scene
