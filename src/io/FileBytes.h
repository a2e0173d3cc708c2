#pragma once

#include "kel/io/IReadFile.h"

#include <optional>
#include <vector>

namespace kel::io
{

/// Reads a file from its current position to its end in one piece; nothing when a read falls short.
/// Readers parse the result with `core::ByteReader` or `core::TextScanner`.
inline std::optional<std::vector<u8>> readRest(IReadFile& file)
{
    const s32 size = file.getSize(), position = file.getPos();
    if (size < 0 || position < 0 || position > size)
        return std::nullopt;
    std::vector<u8> bytes(size_t(size - position));
    if (!bytes.empty() && file.read(bytes.data(), u32(bytes.size())) != s32(bytes.size()))
        return std::nullopt;
    return bytes;
}

} // namespace kel::io
