/*
 * Turns a node by adding to its current rotation an amount proportional to the time since the
 * previous step. Each step that turns the node moves StartTime forward, so the next covers just
 * the new time.
 */
#include "scene/animators/CRotationAnimator.h"

#include "kel/io/IAttributes.h"
#include "kel/scene/ISceneNode.h"

#include <cmath>

namespace kel::scene
{

void CRotationAnimator::animateNode(ISceneNode* node, u32 timeMs)
{
    if (!node)
        return;
    const u32 elapsed = timeMs - StartTime;
    if (elapsed == 0)
        return;
    const f32 f = f32(elapsed) * 0.1f;
    core::vector3df rotation = node->getRotation();
    for (f32 core::vector3df::*axis : core::vector3df::fields())
    {
        f32& angle = rotation.*axis;
        // With Rotation.Y = 1 and 16 ms elapsed, f is 1.6: a Y angle of 359 becomes 360.6 and
        // wraps to 0.6.
        angle = std::fma(f, Rotation.*axis, angle);
        // Kept within one turn either way: an angle that grew for hours would lose the small steps of a frame.
        if (angle > 360 || angle < -360)
            angle = std::fmod(angle, 360.0f);
    }
    node->setRotation(rotation);
    StartTime = timeMs;
}

ISceneNodeAnimator* CRotationAnimator::createClone(ISceneNode*, ISceneManager*)
{
    // StartTime is the last step's time, so the copy does not repeat turns already made.
    return new CRotationAnimator(StartTime, Rotation);
}

void CRotationAnimator::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    if (out)
        out->addVector3d("Rotation", Rotation);
}

void CRotationAnimator::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    if (in)
        Rotation = in->getVector3d("Rotation");
}

} // namespace kel::scene
