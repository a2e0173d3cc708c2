#pragma once

#include "kel/core/types.h"

namespace kel::video
{

/// Measures a driver's frames and primitives per second over windows of at least 1.5 seconds of real time.
class CFrameRateCounter
{
public:
    /// Registers a finished frame at `now` (real time in milliseconds, wrapping at 2^32) with its primitives.
    void addFrame(u32 now, u32 primitives);

    /// The result of the last completed window; 60 before the first.
    s32 getFramesPerSecond() const { return framesPerSecond_; }
    u32 getLastFramePrimitives() const { return lastFramePrimitives_; }
    u32 getPrimitivesPerSecond() const { return primitivesPerSecond_; }
    /// Every primitive registered, modulo 2^32.
    u32 getTotalPrimitives() const { return totalPrimitives_; }

private:
    s32 framesPerSecond_ = 60;
    u32 lastFramePrimitives_ = 0;
    u32 windowStart_ = 0;
    u32 framesCounted_ = 0;
    u32 primitivesCounted_ = 0;
    u32 primitivesPerSecond_ = 0;
    u32 totalPrimitives_ = 0;
};

} // namespace kel::video
