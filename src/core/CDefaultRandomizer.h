#pragma once

#include "kel/core/IRandomizer.h"
#include "kel/core/SystemRandom.h"

namespace kel
{

/// The device's randomizer: each call goes to the `SystemRandom` function of the same name.
class CDefaultRandomizer : public IRandomizer
{
public:
    /// Restarts the shared sequence from `SystemRandom::DefaultSeed`, for every user.
    CDefaultRandomizer();

    void reset(s32 value) override;
    s32 rand() override;
    f32 frand() override;
    s32 randMax() const override;
};

} // namespace kel
