#include "CFrameRateCounter.h"

#include "kel/core/math.h"

#include <cmath>

namespace kel::video
{

void CFrameRateCounter::addFrame(u32 now, u32 primitives)
{
    ++framesCounted_;
    primitivesCounted_ += primitives;
    totalPrimitives_ += primitives;
    lastFramePrimitives_ = primitives;

    const u32 elapsed = now - windowStart_; // unsigned, so a wrap of the clock still gives the difference
    if (elapsed < 1500)
        return;

    // The per-second figures are formed in 64 bits: 32 would wrap above 4.29 million primitives a window.
    const f32 perMillisecond = 1.0f / f32(elapsed);
    auto perSecond = [perMillisecond](u32 count) { return std::ceil(f32(u64(count) * 1000) * perMillisecond); };
    framesPerSecond_ = core::saturatingCast<s32>(perSecond(framesCounted_));
    primitivesPerSecond_ = core::saturatingCast<u32>(perSecond(primitivesCounted_));

    windowStart_ = now;
    framesCounted_ = 0;
    primitivesCounted_ = 0;
}

} // namespace kel::video
