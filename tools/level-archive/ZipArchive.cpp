/*
 * Builds a zip archive in memory. Each added entry is deflated and appended behind its local
 * header, while its sizes, checksum and offset are remembered for the directory. Finishing works
 * on a copy of the bytes, so it can be repeated, and entries can still be added afterwards.
 */
#include "ZipArchive.h"

#include <zlib.h>

namespace level
{

namespace
{

void put16(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(value & 0xFF);
    out.push_back((value >> 8) & 0xFF);
}

// Low half first: 0x04034B50 comes out as 50 4B 03 04.
void put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

constexpr std::uint32_t DosDate = (0 << 9) | (1 << 5) | 1; // 1980-01-01

std::vector<std::uint8_t> deflateRaw(const std::vector<std::uint8_t>& contents)
{
    z_stream stream{};
    // Negative window bits leave out zlib's own header and checksum, as zip expects a bare deflate
    // stream.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    // The bound is large enough for a single Z_FINISH call to complete the stream, so no loop is
    // needed.
    std::vector<std::uint8_t> packed(deflateBound(&stream, contents.size()));
    stream.next_in = const_cast<Bytef*>(contents.data());
    stream.avail_in = static_cast<uInt>(contents.size());
    stream.next_out = packed.data();
    stream.avail_out = static_cast<uInt>(packed.size());
    deflate(&stream, Z_FINISH);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return packed;
}

} // namespace

void ZipArchive::putShared(std::vector<std::uint8_t>& out, const Entry& entry)
{
    put16(out, 20); // needs version 2.0
    // No flags: checksum and sizes are already known here, so no data descriptor follows the
    // contents.
    put16(out, 0);
    put16(out, 8); // deflated
    put16(out, 0);
    put16(out, DosDate);
    put32(out, entry.crc);
    put32(out, entry.packedSize);
    put32(out, entry.size);
    put16(out, static_cast<std::uint32_t>(entry.name.size()));
    put16(out, 0);
}

void ZipArchive::add(const std::string& name, const std::vector<std::uint8_t>& contents)
{
    const std::vector<std::uint8_t> packed = deflateRaw(contents);
    // The offset must be taken before the header is appended; the first entry gets 0.
    const Entry entry{name, static_cast<std::uint32_t>(crc32(0, contents.data(), static_cast<uInt>(contents.size()))),
                      static_cast<std::uint32_t>(contents.size()), static_cast<std::uint32_t>(packed.size()),
                      static_cast<std::uint32_t>(bytes_.size())};
    put32(bytes_, 0x04034B50);
    putShared(bytes_, entry);
    bytes_.insert(bytes_.end(), name.begin(), name.end());
    bytes_.insert(bytes_.end(), packed.begin(), packed.end());
    entries_.push_back(entry);
}

std::vector<std::uint8_t> ZipArchive::finish() const
{
    std::vector<std::uint8_t> out = bytes_;
    const auto directoryStart = static_cast<std::uint32_t>(out.size());
    for (const Entry& entry : entries_)
    {
        put32(out, 0x02014B50);
        put16(out, 20); // made by version 2.0
        putShared(out, entry);
        put16(out, 0);
        put16(out, 0);
        put16(out, 0);
        put32(out, 0);
        put32(out, entry.offset);
        out.insert(out.end(), entry.name.begin(), entry.name.end());
    }
    // Measured before the end record is appended, as that does not count as directory.
    const auto directorySize = static_cast<std::uint32_t>(out.size()) - directoryStart;
    put32(out, 0x06054B50);
    put16(out, 0);
    put16(out, 0);
    // The count appears twice, for this disk and for the whole archive, which are the same here.
    put16(out, static_cast<std::uint32_t>(entries_.size()));
    put16(out, static_cast<std::uint32_t>(entries_.size()));
    put32(out, directorySize);
    put32(out, directoryStart);
    put16(out, 0);
    return out;
}

} // namespace level
