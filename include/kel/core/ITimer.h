#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/SystemClock.h"

namespace kel
{

/// The device's view of the process-wide clock (`SystemClock`): every timer shows the same time.
class ITimer : public virtual IReferenceCounted
{
public:
    /// The wall clock in milliseconds, modulo 2^32.
    virtual u32 getRealTime() const = 0;
    virtual SDateTime getRealTimeAndDate() const = 0;

    /// The virtual time in milliseconds as of the last `tick`.
    virtual u32 getTime() const = 0;
    virtual void setTime(u32 time) = 0;

    /// Stops the virtual clock; stops nest, each needs one `start`.
    virtual void stop() = 0;
    virtual void start() = 0;
    virtual bool isStopped() const = 0;

    /// Virtual milliseconds per real millisecond, never negative.
    virtual void setSpeed(f32 speed = 1.0f) = 0;
    virtual f32 getSpeed() const = 0;

    /// Advances the virtual clock to now; the device calls it once a frame.
    virtual void tick() = 0;
};

} // namespace kel
