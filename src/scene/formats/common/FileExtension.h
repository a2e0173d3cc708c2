#pragma once

#include "kel/io/matchFileExtension.h"

#include <string_view>

namespace kel::scene
{

/// True when the text after the last '.' of the name is one of the extensions, ASCII case ignored; a name
/// without '.' or ending in '.' never is.
inline bool hasExtension(const io::path& fileName, std::string_view ext1, std::string_view ext2 = {})
{
    return io::matchFileExtension(fileName, ext1, ext2.empty() ? ext1 : ext2, ext1);
}

} // namespace kel::scene
