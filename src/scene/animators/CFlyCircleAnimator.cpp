/*
 * Moves a node along a circle or ellipse by computing each position afresh from the clock, so
 * skipped or repeated steps add no drift. Construction and reading attributes both end in init(),
 * which derives two unit axes perpendicular to the direction; animateNode() scales these by the
 * cosine and sine of the angle.
 */
#include "scene/animators/CFlyCircleAnimator.h"

#include "core/ClockTime.h"
#include "kel/core/math.h"
#include "kel/io/IAttributes.h"
#include "kel/scene/ISceneNode.h"
#include "scene/animators/AnimatorHelpers.h"

#include <cmath>

namespace kel::scene
{

CFlyCircleAnimator::CFlyCircleAnimator(u32 startTime, const core::vector3df& center, const core::vector3df& direction,
                                       f32 radius, f32 speed, f32 radiusEllipsoid)
    : Center(center),
      Direction(direction),
      Radius(radius),
      RadiusEllipsoid(radiusEllipsoid),
      Speed(speed),
      StartTime(startTime)
{
    init();
}

void CFlyCircleAnimator::init()
{
    Direction.normalize();
    // The vector crossed with a nonzero Direction must not be parallel to it, or the product would
    // be zero: X cannot be when Direction.Y is nonzero, nor Y when it is 0. For (0, 1, 0) this
    // gives VecV (0, 0, 1) and VecU (-1, 0, 0).
    VecV = Direction.Y == 0 ? core::vector3df(0, 50, 0).crossProduct(Direction)
                            : core::vector3df(50, 0, 0).crossProduct(Direction);
    VecV.normalize();
    VecU = VecV.crossProduct(Direction);
    VecU.normalize();
}

void CFlyCircleAnimator::animateNode(ISceneNode* node, u32 timeMs)
{
    if (!node)
        return;
    // The angle within one turn, taken in double: a float of the elapsed milliseconds and of their product
    // with the speed loses the fraction of a turn after some hours.
    const f64 turns = f64(core::signedMillisecondsSince(StartTime, timeMs)) * f64(Speed) / (2 * core::PI64);
    // With a speed of 0.001, 7854 ms are about 1.25 turns; the fraction 0.25 makes t about pi/2,
    // which puts the node at Center + VecV * r.
    const f32 t = f32(core::cycleFraction(turns) * (2 * core::PI64));
    const f32 r = RadiusEllipsoid == 0 ? Radius : RadiusEllipsoid;
    core::vector3df position = VecU * (std::cos(t) * Radius) + Center;
    position += VecV * (std::sin(t) * r);
    node->setPosition(position);
}

ISceneNodeAnimator* CFlyCircleAnimator::createClone(ISceneNode*, ISceneManager*)
{
    return new CFlyCircleAnimator(StartTime, Center, Direction, Radius, Speed, RadiusEllipsoid);
}

void CFlyCircleAnimator::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    if (!out)
        return;
    out->addVector3d("Center", Center);
    out->addFloat("Radius", Radius);
    out->addFloat("Speed", Speed);
    out->addVector3d("Direction", Direction);
    out->addFloat("RadiusEllipsoid", RadiusEllipsoid);
}

void CFlyCircleAnimator::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    if (!in)
        return;
    Center = in->getVector3d("Center");
    Radius = in->getFloat("Radius");
    Speed = in->getFloat("Speed");
    Direction = in->getVector3d("Direction");
    StartTime = 0;
    if (Direction.equals(core::vector3df(0, 0, 0), 1e-6f))
        Direction.set(0, 1, 0);
    else
        Direction.normalize();
    RadiusEllipsoid = in->getFloat("RadiusEllipsoid");
    // Until this runs, VecU and VecV still belong to the old direction.
    init();
}

} // namespace kel::scene
