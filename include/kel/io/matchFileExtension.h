#pragma once

#include "kel/core/string.h"

#include <string_view>

namespace kel::io
{

/// True when the text after the last '.' of `filename` equals one of the alternatives, ASCII case ignored.
/// A name without '.' never matches; an empty alternative (the default) matches a name ending in '.'.
bool matchFileExtension(const path& filename, std::string_view ext1, std::string_view ext2 = "",
                        std::string_view ext3 = "");

} // namespace kel::io
