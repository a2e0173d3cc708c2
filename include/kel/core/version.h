#pragma once

#include "kel/core/types.h"

namespace kel
{

/// The library's own version text.
inline constexpr const c8* KEL_VERSION_TEXT = "1.8.4";

} // namespace kel
