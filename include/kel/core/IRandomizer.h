#pragma once

#include "kel/core/IReferenceCounted.h"

namespace kel
{

/// The device's view of the process-wide random sequence (`SystemRandom`): all randomizers share it.
class IRandomizer : public virtual IReferenceCounted
{
public:
    /// Restarts the shared sequence from `value`.
    virtual void reset(s32 value) = 0;
    /// The next number, from 1 to `randMax()`.
    virtual s32 rand() = 0;
    /// The next number scaled to 0 to 1, both included.
    virtual f32 frand() = 0;
    virtual s32 randMax() const = 0;
};

} // namespace kel
