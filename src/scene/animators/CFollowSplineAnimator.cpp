#include "scene/animators/CFollowSplineAnimator.h"

#include "core/ClockTime.h"
#include "kel/core/math.h"
#include "kel/io/IAttributes.h"
#include "kel/io/SAttributeReadWriteOptions.h"
#include "kel/scene/ISceneNode.h"
#include "scene/animators/AnimatorHelpers.h"

#include <cmath>

namespace kel::scene
{

namespace
{

s32 wrapIndex(s32 index, s32 count)
{
    if (index < 0)
        return index + count;
    if (index >= count)
        return index - count;
    return index;
}

bool forEditor(const io::SAttributeReadWriteOptions* options)
{
    return options && (options->Flags & io::ATTRIBUTE_READ_WRITE_FOR_EDITOR);
}

} // namespace

CFollowSplineAnimator::CFollowSplineAnimator(u32 startTime, const core::array<core::vector3df>& points, f32 speed,
                                             f32 tightness, bool loop, bool pingPong)
    : Points(points),
      Speed(speed),
      Tightness(tightness),
      StartTime(startTime),
      Loop(loop),
      PingPong(pingPong)
{
}

void CFollowSplineAnimator::animateNode(ISceneNode* node, u32 timeMs)
{
    if (!node)
        return;
    const u32 n = Points.size();
    if (n == 0)
    {
        if (!Loop)
            HasFinished = true;
        return;
    }
    // Before the start time there is nothing to show.
    if (!hasStarted(timeMs))
        return;
    if (n == 1)
    {
        if (timeMs != StartTime)
        {
            node->setPosition(Points[0]);
            if (!Loop)
                HasFinished = true;
        }
        return;
    }

    // Segments travelled, in double: a float of hours of milliseconds loses the fraction within a segment.
    const f64 dt = f64(core::millisecondsSince(StartTime, timeMs)) * f64(Speed) * 0.001;
    const f64 whole = std::floor(dt);
    f32 u = f32(dt - whole);
    // Far beyond what a path covers the segment number saturates; the position is then that of the end.
    const s64 segment = std::isfinite(whole) ? core::saturatingCast<s64>(whole) : 0;
    if (!Loop && segment >= s64(n) - 1)
    {
        node->setPosition(Points[n - 1]);
        HasFinished = true;
        return;
    }

    u32 idx;
    const u64 step = u64(segment < 0 ? 0 : segment);
    if (PingPong)
    {
        const u64 m = n - 1;
        const u64 q = step / m;
        const u64 r = step % m;
        if (q % 2)
        {
            u = 1 - u;
            idx = u32((n - 2) - r);
        }
        else
            idx = u32(r);
    }
    else
        idx = u32(step % n);

    const s32 count = s32(n);
    const s32 i = s32(idx);
    const core::vector3df& p0 = Points[wrapIndex(i - 1, count)];
    const core::vector3df& p1 = Points[wrapIndex(i, count)];
    const core::vector3df& p2 = Points[wrapIndex(i + 1, count)];
    const core::vector3df& p3 = Points[wrapIndex(i + 2, count)];

    const f32 u2 = u * u;
    const f32 u3 = u2 * u;
    const f32 h1 = 2 * u3 - 3 * u2 + 1;
    const f32 h2 = -2 * u3 + 3 * u2;
    const f32 h3 = u3 - 2 * u2 + u;
    const f32 h4 = u3 - u2;
    const core::vector3df t1 = (p2 - p0) * Tightness;
    const core::vector3df t2 = (p3 - p1) * Tightness;
    node->setPosition(p1 * h1 + p2 * h2 + t1 * h3 + t2 * h4);
}

// A start that lies ahead of the time, by less than half the clock's range, has not been reached. Once it has,
// the path's time is the unsigned difference from the start, which runs on across the clock's wrap and past
// half its range instead of turning negative there.
bool CFollowSplineAnimator::hasStarted(u32 timeMs)
{
    if (!Started)
        Started = core::signedMillisecondsSince(StartTime, timeMs) >= 0;
    return Started;
}

ISceneNodeAnimator* CFollowSplineAnimator::createClone(ISceneNode*, ISceneManager*)
{
    auto* clone = new CFollowSplineAnimator(StartTime, Points, Speed, Tightness, Loop, PingPong);
    clone->Started = Started;
    return clone;
}

void CFollowSplineAnimator::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    if (!out)
        return;
    out->addFloat("Speed", Speed);
    out->addFloat("Tightness", Tightness);
    out->addBool("Loop", Loop);
    out->addBool("PingPong", PingPong);
    const u32 count = Points.size() + (forEditor(options) ? 1 : 0);
    for (u32 i = 0; i < count; ++i)
        out->addVector3d(numberedName("Point", i + 1).chars(),
                         i < Points.size() ? Points[i] : core::vector3df(0, 0, 0));
}

void CFollowSplineAnimator::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    if (!in)
        return;
    Speed = in->getFloat("Speed");
    Tightness = in->getFloat("Tightness");
    Loop = in->getBool("Loop");
    PingPong = in->getBool("PingPong");
    Points.clear();
    for (u32 number = 1;; ++number)
    {
        const core::stringc name = numberedName("Point", number);
        if (!in->hasAttribute(name.chars()))
            break;
        Points.push_back(in->getVector3d(name.chars()));
    }
    if (forEditor(options))
        for (u32 removed = 0; removed < 2 && Points.size() > 2; ++removed)
        {
            if (!Points.getLast().equals(core::vector3df(0, 0, 0), 1e-6f))
                break;
            Points.erase(Points.size() - 1);
        }
}

} // namespace kel::scene
