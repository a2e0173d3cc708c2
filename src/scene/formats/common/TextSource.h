#pragma once

#include "io/FileBytes.h"

#include <optional>
#include <string_view>
#include <vector>

namespace kel::scene
{

/// The rest of a text file in one piece, without a leading UTF-8 byte-order mark: what the text formats'
/// readers scan. Nothing when the file cannot be read. The view lives as long as `storage` and the file.
inline std::optional<std::string_view> readText(io::IReadFile& file, std::vector<u8>& storage)
{
    const std::optional<std::span<const u8>> bytes = io::viewRest(file, storage);
    if (!bytes)
        return std::nullopt;
    std::string_view text(reinterpret_cast<const c8*>(bytes->data()), bytes->size());
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    return text;
}

} // namespace kel::scene
