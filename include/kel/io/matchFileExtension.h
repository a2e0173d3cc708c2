#pragma once

#include "kel/core/string.h"

#include <string_view>

namespace kel::io
{

/// True when the text after the last '.' of `filename` equals one of the alternatives, ASCII case ignored.
/// A name without '.' never matches, nor does one ending in '.': an empty alternative (the default) stands for
/// none.
bool matchFileExtension(const path& filename, std::string_view ext1, std::string_view ext2 = "",
                        std::string_view ext3 = "");

} // namespace kel::io
