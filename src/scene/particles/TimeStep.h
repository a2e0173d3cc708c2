#pragma once

#include "kel/core/types.h"

namespace kel::scene
{

/// The milliseconds from `earlier` to `now`; a clock set back gives 0 instead of a wrapped difference.
inline u32 elapsedSince(u32 earlier, u32 now)
{
    const u32 difference = now - earlier;
    return s32(difference) < 0 ? 0 : difference;
}

/// The seconds since the previous call of an affector that measures its own time, recording `now` as the
/// new previous call; nothing (false) on the first call.
inline bool takeTimeStep(u32& lastTime, u32 now, f32& seconds)
{
    if (lastTime == 0)
    {
        lastTime = now;
        return false;
    }
    seconds = f32(elapsedSince(lastTime, now)) / 1000.0f;
    lastTime = now;
    return true;
}

} // namespace kel::scene
