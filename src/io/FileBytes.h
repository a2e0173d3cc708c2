#pragma once

#include "io/CMemoryFile.h"
#include "kel/io/IReadFile.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>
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

/// Reads `count` bytes at `position` in one piece, fewer when the file ends first (none when it ends before
/// `position`): directories and headers are read as blocks and parsed with `core::ByteReader`.
inline std::vector<u8> readBlock(IReadFile& file, u64 position, u64 count)
{
    const s32 size = file.getSize();
    if (size < 0 || position >= u64(size) || !file.seek(s32(position)))
        return {};
    std::vector<u8> bytes(size_t(std::min<u64>(count, u64(size) - position)));
    const s32 got = bytes.empty() ? 0 : file.read(bytes.data(), u32(bytes.size()));
    bytes.resize(size_t(std::max(got, 0)));
    return bytes;
}

/// True when `bytes` are the characters of `text`: a file's magic or tag.
inline bool bytesEqual(std::span<const u8> bytes, std::string_view text)
{
    return std::equal(bytes.begin(), bytes.end(), text.begin(), text.end(),
                      [](u8 byte, c8 character) { return byte == u8(character); });
}

/// The rest of a file, as `readRest` reads it, but without a copy where the file is memory already (a memory
/// file, an unpacked archive member); other files are read into `storage`. The file ends at its end.
inline std::optional<std::span<const u8>> viewRest(IReadFile& file, std::vector<u8>& storage)
{
    if (const auto* memory = dynamic_cast<const CMemoryFile*>(&file))
    {
        const std::span<const u8> bytes = memory->unread();
        file.seek(file.getSize());
        return bytes;
    }
    std::optional<std::vector<u8>> bytes = readRest(file);
    if (!bytes)
        return std::nullopt;
    storage = std::move(*bytes);
    return std::span<const u8>(storage);
}

} // namespace kel::io
