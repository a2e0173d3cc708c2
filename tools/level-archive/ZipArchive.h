#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace level
{

/// A zip archive assembled in memory: every entry deflated, dated 1 January 1980, so that the bytes depend on
/// the contents alone.
class ZipArchive
{
public:
    void add(const std::string& name, const std::vector<std::uint8_t>& contents);
    /// The whole archive: the entries, their central directory and its end record.
    std::vector<std::uint8_t> finish() const;

private:
    struct Entry
    {
        std::string name;
        std::uint32_t crc, size, packedSize, offset;
    };
    /// The fields that the local header and the central directory have in common, from the version needed on.
    static void putShared(std::vector<std::uint8_t>& out, const Entry& entry);

    std::vector<Entry> entries_;
    std::vector<std::uint8_t> bytes_;
};

} // namespace level
