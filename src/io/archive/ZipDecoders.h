#pragma once

#include "kel/core/string.h"

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace kel::io
{

class IReadFile;

/// The compression methods of zip entries.
enum EZipMethod : u16
{
    ZIP_METHOD_STORED = 0,
    ZIP_METHOD_DEFLATE = 8,
    ZIP_METHOD_BZIP2 = 12,
    ZIP_METHOD_LZMA = 14,
    ZIP_METHOD_AES = 99,
};

/// Zip flag bit 0: the entry is encrypted.
constexpr u16 ZipFlagEncrypted = 0x0001;
/// Zip flag bit 1 of an LZMA entry: its stream ends with an end marker.
constexpr u16 ZipFlagLzmaEndMarker = 0x0002;
/// Zip flag bit 3: sizes and checksum follow the data.
constexpr u16 ZipFlagDataDescriptor = 0x0008;

/// Sizes are signed 32-bit: an entry holds fewer than 2^31 bytes.
constexpr u32 ZipEntrySizeLimit = 0x7FFFFFFF;

/// What an unpacking must produce.
struct SUnpackRequest
{
    /// The entry's general purpose flags.
    u16 flags = 0;
    /// The recorded uncompressed size, which the result must match exactly.
    u32 size = 0;
    /// False for gzip: the entry is whatever its first member's stream gives, up to `ZipEntrySizeLimit`.
    bool sizeKnown = true;
};

/// An unpacked entry: `size` bytes, allocated with new[] for a memory file to own.
struct SUnpacked
{
    std::unique_ptr<u8[]> bytes;
    u32 size = 0;
};

/// The compressed bytes of one entry: given whole, or read from the archive file piece by piece as the
/// decoder asks for them, so that a deflated entry needs no copy of all its compressed bytes.
class CZipInput
{
public:
    explicit CZipInput(std::span<const u8> bytes) : size_(bytes.size()), whole_(bytes) {}
    /// `size` bytes of `file` from `offset` on; the file's position is set before every read.
    CZipInput(IReadFile& file, u64 offset, u64 size) : size_(size), file_(&file), offset_(offset) {}

    u64 size() const { return size_; }
    /// True once every byte was handed out (or a read fell short).
    bool atEnd() const { return handed_ == size_; }
    /// The next piece, empty at the end. A read that falls short ends the input there.
    std::span<const u8> next();
    /// All bytes not handed out yet, as one piece.
    std::span<const u8> rest();

private:
    std::span<const u8> read(u64 count);

    u64 size_;
    u64 handed_ = 0;
    std::span<const u8> whole_;
    IReadFile* file_ = nullptr;
    u64 offset_ = 0;
    std::vector<u8> buffer_;
};

/// Unpacks `input` by `method`: stored, deflate (raw), bzip2 or LZMA (with its 4-byte header and properties).
/// The output grows as the decoder produces it. Nothing, with a logged reason naming `name`, for another
/// method, a damaged stream, or one that ends before or runs past its size. Memory running out, for the output
/// or the decoder's state, throws `std::bad_alloc` with everything of the unpacking freed.
std::optional<SUnpacked> unpackZipEntry(u16 method, CZipInput& input, const SUnpackRequest& request, const path& name);
/// The same for bytes held in memory.
std::optional<SUnpacked> unpackZipEntry(u16 method, std::span<const u8> input, const SUnpackRequest& request,
                                        const path& name);

/// Logs, at error level, `pattern` with the entry's name for its one "%s", cut to 63 characters.
void logZipEntryError(std::string_view pattern, const path& name);

} // namespace kel::io
