#pragma once

#include "kel/core/ITimer.h"

namespace kel
{

/// The device's timer: each call goes to the `SystemClock` function of the same name.
class CTimer : public ITimer
{
public:
    u32 getRealTime() const override;
    SDateTime getRealTimeAndDate() const override;
    u32 getTime() const override;
    void setTime(u32 time) override;
    void stop() override;
    void start() override;
    bool isStopped() const override;
    void setSpeed(f32 speed = 1.0f) override;
    f32 getSpeed() const override;
    void tick() override;
};

} // namespace kel
