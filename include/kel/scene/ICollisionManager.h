#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/line3d.h"
#include "kel/core/triangle3d.h"
#include "kel/core/vector2d.h"
#include "kel/core/vector3d.h"

namespace kel::scene
{

class ICameraSceneNode;
class ISceneNode;
class ITriangleSelector;

/// The scene manager's collision queries: ray hits against triangle selectors, ellipsoid collide-and-slide,
/// screen and world coordinates, and node picking. A camera argument that is null means the active camera; a
/// root that is null means the scene's root node. Returned nodes carry no reference for the caller.
class ICollisionManager : public virtual IReferenceCounted
{
public:
    /// The hit of the segment on the selector's triangles nearest to its start; a hit exactly at either end
    /// does not count. Writes the point, the triangle and the triangle's node only when it returns true.
    virtual bool getCollisionPoint(const core::line3df& ray, ITriangleSelector* selector,
                                   core::vector3df& outCollisionPoint, core::triangle3df& outTriangle,
                                   ISceneNode*& outNode) = 0;

    /// Moves an axis-aligned ellipsoid centred at `position` with radii `radius` along `velocity`, sliding
    /// along the surfaces it meets, then along `gravity`, and returns its new centre (world units). The
    /// ellipsoid stays `slidingSpeed` (in units of its radii) off every surface. `outHitPosition` is always
    /// written (the last contact, or the origin); `outTriangle` and `outNode` only after a contact, with the last
    /// triangle touched; `outFalling` is true when the gravity motion touched nothing. A null selector or a zero
    /// radius returns `position` and writes nothing.
    virtual core::vector3df collideEllipsoid(ITriangleSelector* selector, const core::vector3df& position,
                                             const core::vector3df& radius, const core::vector3df& velocity,
                                             core::triangle3df& outTriangle, core::vector3df& outHitPosition,
                                             bool& outFalling, ISceneNode*& outNode, f32 slidingSpeed = 0.0005f,
                                             const core::vector3df& gravity = core::vector3df(0, 0, 0)) = 0;

    /// The segment that the pixel `pos` (relative to the viewport) sees: from the camera (for an orthogonal
    /// camera from the camera plane) to the far plane. The zero segment without a camera or driver.
    virtual core::line3df getRayFromScreenCoordinates(const core::vector2d<s32>& pos,
                                                      ICameraSceneNode* camera = nullptr) = 0;

    /// The pixel where the camera sees `pos`, in the render target (or, with `useViewPort`, in the viewport),
    /// Y growing downward; (-1000, -1000) without camera or driver, (-10000, -10000) behind the camera.
    virtual core::vector2d<s32> getScreenCoordinatesFrom3DPosition(const core::vector3df& pos,
                                                                   ICameraSceneNode* camera = nullptr,
                                                                   bool useViewPort = false) = 0;

    /// The node whose bounding box the ray through the pixel enters first, below `root`; null when none.
    /// `idBitMask` 0 accepts every id, otherwise a node's id must share a bit with it.
    virtual ISceneNode* getNodeFromScreenByBox(const core::vector2d<s32>& pos, s32 idBitMask = 0,
                                               bool noDebugObjects = false, ISceneNode* root = nullptr) = 0;

    /// The node whose bounding box the segment enters first, below `root`; null when none.
    virtual ISceneNode* getNodeFromRayByBox(const core::line3df& ray, s32 idBitMask = 0, bool noDebugObjects = false,
                                            ISceneNode* root = nullptr) = 0;

    /// The node whose bounding box the camera's view line (to its far value) enters first; null for a null
    /// camera or when none.
    virtual ISceneNode* getNodeFromCameraByBox(ICameraSceneNode* camera, s32 idBitMask = 0,
                                               bool noDebugObjects = false) = 0;

    /// The node below `root` whose triangle selector has the hit nearest to the ray's start, or null. On a hit
    /// writes the point and the triangle and shortens `ray` to end there; otherwise changes nothing.
    virtual ISceneNode* getNodeAndCollisionPointFromRay(core::line3df& ray, core::vector3df& outCollisionPoint,
                                                        core::triangle3df& outTriangle, s32 idBitMask = 0,
                                                        ISceneNode* root = nullptr, bool noDebugObjects = false) = 0;
};

} // namespace kel::scene
