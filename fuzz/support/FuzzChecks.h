#pragma once

#include <cstdlib>

namespace kel::fuzz
{

/// Ends the run as a finding when a property that must hold for every input does not.
inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace kel::fuzz
