/*
 * Places a node on the line between two points by the time elapsed since the start: one way, there
 * and back, or repeating. A unit direction and a speed per millisecond, derived from the end
 * points and the travel time, turn elapsed milliseconds into an offset. Runs that do not loop set
 * HasFinished when they reach their final point.
 */
#include "scene/animators/CFlyStraightAnimator.h"

#include "kel/io/IAttributes.h"
#include "kel/scene/ISceneNode.h"

namespace kel::scene
{

CFlyStraightAnimator::CFlyStraightAnimator(const core::vector3df& start, const core::vector3df& end, u32 timeForWay,
                                           bool loop, u32 startTime, bool pingPong)
    : ISceneNodeAnimatorFinishing(startTime + timeForWay),
      Start(start),
      End(end),
      StartTime(startTime),
      TimeForWay(timeForWay),
      Loop(loop),
      PingPong(pingPong)
{
    recalculateIntermediateValues();
}

void CFlyStraightAnimator::recalculateIntermediateValues()
{
    // The length has to be taken before Vector is normalized. From (0, 0, 0) to (10, 0, 0) in 2000
    // ms, Vector ends as (1, 0, 0) and TimeFactor as 0.005 units per millisecond.
    Vector = End - Start;
    // Without time for the way there is no speed: the node stands at its final point.
    TimeFactor = TimeForWay ? Vector.getLength() / f32(TimeForWay) : 0.0f;
    Vector.normalize();
}

void CFlyStraightAnimator::animateNode(ISceneNode* node, u32 timeMs)
{
    if (!node)
        return;
    const u32 e = timeMs - StartTime;
    auto offset = [this](f32 u) { return core::vector3df(u * Vector.X, u * Vector.Y, u * Vector.Z) * TimeFactor; };

    core::vector3df position;
    // Handled apart because the branches below divide by TimeForWay. A single trip there and back
    // ends at Start, the others at End.
    if (TimeForWay == 0)
    {
        if (!Loop)
            HasFinished = true;
        position = PingPong && !Loop ? Start : End;
    }
    else if (Loop || PingPong)
    {
        // Whole milliseconds divide exactly; a float of the elapsed time loses milliseconds after some hours.
        if (!Loop && u64(e) >= 2 * u64(TimeForWay))
        {
            HasFinished = true;
            position = Start;
        }
        else
        {
            // Under PingPong the odd ways run backwards. With 2000 ms per way, e = 3000 is way 1
            // with along = 1000, so the node is halfway back from End.
            const f32 along = f32(e % TimeForWay);
            const bool forward = !PingPong || (e / TimeForWay) % 2 == 0;
            position = forward ? Start + offset(along) : End - offset(along);
        }
    }
    else if (e < TimeForWay)
        position = Start + offset(f32(e));
    else
    {
        HasFinished = true;
        position = End;
    }
    node->setPosition(position);
}

ISceneNodeAnimator* CFlyStraightAnimator::createClone(ISceneNode*, ISceneManager*)
{
    return new CFlyStraightAnimator(Start, End, TimeForWay, Loop, StartTime, PingPong);
}

void CFlyStraightAnimator::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    if (!out)
        return;
    out->addVector3d("Start", Start);
    out->addVector3d("End", End);
    out->addInt("TimeForWay", s32(TimeForWay));
    out->addBool("Loop", Loop);
    out->addBool("PingPong", PingPong);
}

void CFlyStraightAnimator::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    if (!in)
        return;
    Start = in->getVector3d("Start");
    End = in->getVector3d("End");
    const s32 time = in->getInt("TimeForWay");
    TimeForWay = time > 0 ? u32(time) : 0;
    Loop = in->getBool("Loop");
    PingPong = in->getBool("PingPong");
    // Vector and TimeFactor are not attributes, so they are rebuilt from the values just read.
    recalculateIntermediateValues();
}

} // namespace kel::scene
