#pragma once

#include "kel/core/RefPtr.h"
#include "kel/core/array.h"
#include "kel/scene/CSceneManagerLink.h"
#include "kel/scene/ICollisionManager.h"
#include "kel/video/IVideoDriver.h"

namespace kel::scene
{

class ISceneManager;

/// The scene manager's collision manager. It keeps one scratch buffer for the triangles of a query, grown to
/// what the selectors hold and never shrunk, so that steady queries allocate nothing.
class CCollisionManager : public ICollisionManager
{
public:
    /// `manager` owns this object and is not held; the driver is.
    CCollisionManager(ISceneManager* manager, video::IVideoDriver* driver);

    bool getCollisionPoint(const core::line3df& ray, ITriangleSelector* selector, core::vector3df& outCollisionPoint,
                           core::triangle3df& outTriangle, ISceneNode*& outNode) override;
    core::vector3df collideEllipsoid(ITriangleSelector* selector, const core::vector3df& position,
                                     const core::vector3df& radius, const core::vector3df& velocity,
                                     core::triangle3df& outTriangle, core::vector3df& outHitPosition, bool& outFalling,
                                     ISceneNode*& outNode, f32 slidingSpeed = 0.0005f,
                                     const core::vector3df& gravity = core::vector3df(0, 0, 0)) override;
    core::line3df getRayFromScreenCoordinates(const core::vector2d<s32>& pos,
                                              ICameraSceneNode* camera = nullptr) override;
    core::vector2d<s32> getScreenCoordinatesFrom3DPosition(const core::vector3df& pos,
                                                           ICameraSceneNode* camera = nullptr,
                                                           bool useViewPort = false) override;
    ISceneNode* getNodeFromScreenByBox(const core::vector2d<s32>& pos, s32 idBitMask = 0, bool noDebugObjects = false,
                                       ISceneNode* root = nullptr) override;
    ISceneNode* getNodeFromRayByBox(const core::line3df& ray, s32 idBitMask = 0, bool noDebugObjects = false,
                                    ISceneNode* root = nullptr) override;
    ISceneNode* getNodeFromCameraByBox(ICameraSceneNode* camera, s32 idBitMask = 0,
                                       bool noDebugObjects = false) override;
    ISceneNode* getNodeAndCollisionPointFromRay(core::line3df& ray, core::vector3df& outCollisionPoint,
                                                core::triangle3df& outTriangle, s32 idBitMask = 0,
                                                ISceneNode* root = nullptr, bool noDebugObjects = false) override;

private:
    struct SCollisionData;
    struct SPick;

    /// Fills `Triangles` with the triangles near the box of each simple selector under `selector`, in member
    /// order, and notes which selector gave which run; the number of triangles.
    u32 fetch(ITriangleSelector* selector, const core::box3df& box, const core::matrix4* transform);
    /// The node of triangle `index` of the last `fetch`.
    ISceneNode* nodeOfFetched(u32 index) const;

    core::vector3df collideWithWorld(SCollisionData& data, core::vector3df position, core::vector3df velocity);
    void fetchAround(SCollisionData& data, const core::box3df& box);

    /// Tests the children of `parent` and their subtrees.
    void pick(ISceneNode& parent, SPick& pick);
    void pickByBox(ISceneNode& node, const core::line3df& objectRay, const core::box3df& box, SPick& pick);
    void pickByTriangles(ISceneNode& node, ITriangleSelector& selector, SPick& pick);

    ICameraSceneNode* cameraOr(ICameraSceneNode* camera) const;

    CSceneManagerLink SceneManager;
    RefPtr<video::IVideoDriver> Driver;
    core::array<core::triangle3df> Triangles;
    /// For each simple selector of the last fetch: the end of its run in `Triangles`, and the selector.
    core::array<std::pair<u32, ITriangleSelector*>> Runs;
};

} // namespace kel::scene
