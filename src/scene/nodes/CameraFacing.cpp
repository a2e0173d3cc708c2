#include "scene/nodes/CameraFacing.h"

#include "kel/scene/ICameraSceneNode.h"

namespace kel::scene
{

SCameraFacing cameraFacing(const ICameraSceneNode& camera)
{
    SCameraFacing facing;
    const core::vector3df up = camera.getUpVector();
    facing.view = camera.getTarget() - camera.getAbsolutePosition();
    facing.view.normalize();
    facing.horizontal = up.crossProduct(facing.view);
    if (facing.horizontal.getLength() == 0)
    {
        facing.horizontal = core::vector3df(up.Y, up.X, up.Z);
        // Up along the view and along (up.Y, up.X, up.Z) at once: any axis across the view will do.
        if (facing.horizontal.crossProduct(facing.view).getLength() == 0)
            facing.horizontal = core::vector3df(1, 0, 0).crossProduct(facing.view).getLength() == 0
                                    ? core::vector3df(0, 0, 1)
                                    : core::vector3df(1, 0, 0);
    }
    facing.horizontal.normalize();
    return facing;
}

} // namespace kel::scene
