#include "io/archive/ZipDecoders.h"

#include "core/LoadBoundary.h"
#include "kel/core/ByteReader.h"
#include "kel/core/Logging.h"
#include "kel/io/IReadFile.h"

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace kel::io
{
namespace
{

// The decoders take their working memory through the global allocation operators, as the rest of the engine
// does, so that memory running out is the same event wherever it happens. Without memory the library gets null
// and reports its own memory error.
void* codecAllocate(size_t count, size_t size)
{
    if (size && count > SIZE_MAX / size)
        return nullptr;
    const size_t bytes = count * size;
    return ::operator new(bytes, std::nothrow);
}
void codecRelease(void* block) { ::operator delete(block); }

voidpf zlibAllocate(voidpf, uInt count, uInt size) { return codecAllocate(count, size); }
void zlibRelease(voidpf, voidpf block) { codecRelease(block); }
void* bzip2Allocate(void*, int count, int size) { return codecAllocate(size_t(count), size_t(size)); }
void bzip2Release(void*, void* block) { codecRelease(block); }
void* lzmaAllocate(void*, size_t count, size_t size) { return codecAllocate(count, size); }
void lzmaRelease(void*, void* block) { codecRelease(block); }
const lzma_allocator LzmaAllocator = {lzmaAllocate, lzmaRelease, nullptr};

/// The output of one unpacking. It grows by doubling as the decoder fills it and never beyond its limit, so
/// what is allocated follows what the data really gives. Growing without memory throws `std::bad_alloc`.
class COutputBuffer
{
public:
    COutputBuffer(u32 limit, u32 initialCapacity) : limit_(limit), initial_(std::max<u32>(1, initialCapacity)) {}

    /// The free space after the bytes produced so far, grown when used up; empty at the limit.
    std::span<u8> room()
    {
        if (size_ == capacity_ && !grow())
            return {};
        return {bytes_.get() + size_, capacity_ - size_};
    }
    void produced(size_t count) { size_ += u32(count); }
    u32 size() const { return size_; }
    SUnpacked release() { return {std::move(bytes_), size_}; }

private:
    bool grow()
    {
        if (capacity_ >= limit_)
            return false;
        const u32 capacity =
            capacity_ == 0 ? std::min(initial_, limit_) : u32(std::min<u64>(limit_, 2 * u64(capacity_)));
        std::unique_ptr<u8[]> bytes(new u8[capacity]);
        if (size_)
            std::memcpy(bytes.get(), bytes_.get(), size_);
        bytes_ = std::move(bytes);
        capacity_ = capacity;
        return true;
    }

    std::unique_ptr<u8[]> bytes_;
    u32 size_ = 0, capacity_ = 0;
    u32 limit_, initial_;
};

enum EDecodeEnd
{
    /// The stream's own end was reached.
    DECODE_STREAM_END,
    /// The output reached its limit before the stream ended.
    DECODE_OUTPUT_FULL,
    DECODE_FAILED,
    /// The decoder could not be set up.
    DECODE_NOT_STARTED,
    /// The decoder found no memory for its state.
    DECODE_OUT_OF_MEMORY,
};

/// What one step of a decoder did with the room it was given.
enum EStep
{
    STEP_ENDED,
    /// The room was filled: give it more.
    STEP_MORE,
    STEP_FAILED,
    STEP_OUT_OF_MEMORY,
};

/// Feeds the decoder room until its stream ends, it fails, or the output reaches its limit. `step` takes the
/// room, returns what happened and how many bytes it wrote there.
template <class Step>
EDecodeEnd drive(COutputBuffer& output, Step step)
{
    for (;;)
    {
        const std::span<u8> room = output.room();
        if (room.empty())
            return DECODE_OUTPUT_FULL;
        size_t written = 0;
        const EStep result = step(room, written);
        output.produced(written);
        if (result != STEP_MORE)
            return result == STEP_ENDED    ? DECODE_STREAM_END
                   : result == STEP_FAILED ? DECODE_FAILED
                                           : DECODE_OUT_OF_MEMORY;
    }
}

EDecodeEnd copyStored(CZipInput& source, COutputBuffer& output, const SUnpackRequest&)
{
    std::span<const u8> input = source.rest();
    return drive(output,
                 [&](std::span<u8> room, size_t& written)
                 {
                     written = std::min(room.size(), input.size());
                     if (written)
                         std::memcpy(room.data(), input.data(), written);
                     input = input.subspan(written);
                     return input.empty() ? STEP_ENDED : STEP_MORE;
                 });
}

EDecodeEnd inflateRaw(CZipInput& input, COutputBuffer& output, const SUnpackRequest&)
{
    z_stream stream{};
    stream.zalloc = zlibAllocate;
    stream.zfree = zlibRelease;
    // Negative window bits: raw deflate, without the zlib header and trailer.
    if (const int started = inflateInit2(&stream, -MAX_WBITS); started != Z_OK)
        return started == Z_MEM_ERROR ? DECODE_OUT_OF_MEMORY : DECODE_NOT_STARTED;
    // Reading the input and growing the output may run out of memory.
    const core::OnScopeExit endStream([&] { inflateEnd(&stream); });
    const EDecodeEnd end =
        drive(output,
              [&](std::span<u8> room, size_t& written)
              {
                  if (stream.avail_in == 0)
                  {
                      const std::span<const u8> piece = input.next();
                      stream.next_in = const_cast<Bytef*>(piece.data());
                      stream.avail_in = uInt(piece.size());
                  }
                  stream.next_out = room.data();
                  stream.avail_out = uInt(room.size());
                  const int result = inflate(&stream, Z_NO_FLUSH);
                  written = room.size() - stream.avail_out;
                  if (result == Z_STREAM_END)
                      return STEP_ENDED;
                  if (result == Z_MEM_ERROR)
                      return STEP_OUT_OF_MEMORY;
                  if (result != Z_OK && result != Z_BUF_ERROR)
                      return STEP_FAILED;
                  // Room left over without the end means the input ran out, unless more of it is to come.
                  return stream.avail_out == 0 || (stream.avail_in == 0 && !input.atEnd()) ? STEP_MORE : STEP_FAILED;
              });
    return end;
}

EDecodeEnd decompressBzip2(CZipInput& source, COutputBuffer& output, const SUnpackRequest&)
{
    const std::span<const u8> input = source.rest();
    bz_stream stream{};
    stream.bzalloc = bzip2Allocate;
    stream.bzfree = bzip2Release;
    if (const int started = BZ2_bzDecompressInit(&stream, 0, 0); started != BZ_OK)
        return started == BZ_MEM_ERROR ? DECODE_OUT_OF_MEMORY : DECODE_NOT_STARTED;
    // Growing the output may run out of memory; on the way out by return the end's answer counts.
    const core::UndoOnUnwind endOnUnwind([&] { BZ2_bzDecompressEnd(&stream); });
    stream.next_in = const_cast<char*>(reinterpret_cast<const char*>(input.data()));
    stream.avail_in = unsigned(input.size());
    const EDecodeEnd end = drive(output,
                                 [&](std::span<u8> room, size_t& written)
                                 {
                                     stream.next_out = reinterpret_cast<char*>(room.data());
                                     stream.avail_out = unsigned(room.size());
                                     const int result = BZ2_bzDecompress(&stream);
                                     written = room.size() - stream.avail_out;
                                     if (result == BZ_STREAM_END)
                                         return STEP_ENDED;
                                     if (result == BZ_MEM_ERROR)
                                         return STEP_OUT_OF_MEMORY;
                                     return result == BZ_OK && stream.avail_out == 0 ? STEP_MORE : STEP_FAILED;
                                 });
    return BZ2_bzDecompressEnd(&stream) == BZ_OK ? end : DECODE_FAILED;
}

/// A zip LZMA entry: 2 bytes of version, 2 bytes of properties size, the 5 properties (lc, lp and pb in one
/// byte, then the dictionary size), then the raw stream.
EDecodeEnd decodeLzma(CZipInput& source, COutputBuffer& output, const SUnpackRequest& request)
{
    const std::span<const u8> input = source.rest();
    constexpr u16 PropertiesSize = 5;
    core::ByteReader header(input);
    header.skip(2);
    const u16 propertiesSize = header.u16le();
    const std::span<const u8> properties = header.span(PropertiesSize);
    if (!header.ok() || propertiesSize != PropertiesSize || properties[0] >= 9 * 5 * 5)
        return DECODE_FAILED;

    lzma_options_lzma options{};
    if (lzma_lzma_preset(&options, LZMA_PRESET_DEFAULT))
        return DECODE_NOT_STARTED;
    options.lc = properties[0] % 9;
    options.lp = properties[0] / 9 % 5;
    options.pb = properties[0] / 45;
    // No match reaches further back than the output is long, so a larger dictionary would be memory for nothing.
    // The output is at most the recorded size, and at most about 7100 bytes for each input byte (a longest match
    // takes 14 range-coded decisions, none cheaper than 0.022 bits); 65536 leaves a wide margin.
    const u32 dictionary = core::loadU32LE(properties.data() + 1);
    const u64 mostOutput = std::min<u64>(u64(input.size()) * 65536, request.sizeKnown ? request.size : ~u64(0));
    const u32 reach = u32(std::min<u64>(dictionary, mostOutput));
    options.dict_size = std::max<u32>(LZMA_DICT_SIZE_MIN, reach);

    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_stream stream = LZMA_STREAM_INIT;
    stream.allocator = &LzmaAllocator;
    if (const lzma_ret started = lzma_raw_decoder(&stream, filters); started != LZMA_OK)
        return started == LZMA_MEM_ERROR ? DECODE_OUT_OF_MEMORY : DECODE_NOT_STARTED;
    // Growing the output may run out of memory.
    const core::OnScopeExit endStream([&] { lzma_end(&stream); });
    stream.next_in = input.data() + header.position();
    stream.avail_in = header.remaining();
    const EDecodeEnd end = drive(output,
                                 [&](std::span<u8> room, size_t& written)
                                 {
                                     stream.next_out = room.data();
                                     stream.avail_out = room.size();
                                     const lzma_ret result = lzma_code(&stream, LZMA_RUN);
                                     written = room.size() - stream.avail_out;
                                     if (result == LZMA_STREAM_END)
                                         return STEP_ENDED;
                                     if (result == LZMA_MEM_ERROR)
                                         return STEP_OUT_OF_MEMORY;
                                     if (result != LZMA_OK)
                                         return STEP_FAILED;
                                     return stream.avail_out == 0 || stream.avail_in != 0 ? STEP_MORE : STEP_FAILED;
                                 });
    return end;
}

using Decoder = EDecodeEnd (*)(CZipInput& input, COutputBuffer& output, const SUnpackRequest& request);

struct SDecoderRow
{
    u16 method;
    Decoder decode;
    /// How many output bytes one input byte is first given room for (deflate's can never exceed 1032).
    u32 expansion;
    /// The message when the decoder cannot be set up; null: the one of a damaged stream.
    const c8* notStartedMessage;
    /// True when a damaged stream is reported with the name as a hint.
    bool nameAsHint;
};

constexpr SDecoderRow Decoders[] = {
    {ZIP_METHOD_STORED, copyStored, 1, nullptr, false},
    {ZIP_METHOD_DEFLATE, inflateRaw, 1032, nullptr, false},
    {ZIP_METHOD_BZIP2, decompressBzip2, 8, "bzip2 decompression failed. File cannot be read.", false},
    {ZIP_METHOD_LZMA, decodeLzma, 8, nullptr, true},
};

} // namespace

void logZipEntryError(std::string_view pattern, const path& name)
{
    // Messages about an entry are kept to 63 characters, long names cut.
    core::stringc text = core::format(pattern, name);
    if (text.size() > 63)
        text.resize(63);
    Logging::log(text.chars(), LOG_ERROR);
}

std::span<const u8> CZipInput::read(u64 count)
{
    count = std::min(count, size_ - handed_);
    if (!file_)
    {
        const std::span<const u8> piece = whole_.subspan(size_t(handed_), size_t(count));
        handed_ += count;
        return piece;
    }
    buffer_.resize(size_t(count));
    const s32 got = count == 0 || !file_->seek(s32(offset_ + handed_)) ? 0 : file_->read(buffer_.data(), u32(count));
    const u64 taken = u64(std::max(got, 0));
    // A short read ends the input: the decoder then finds its stream cut.
    handed_ = taken == count ? handed_ + taken : size_;
    return std::span<const u8>(buffer_).first(size_t(taken));
}

std::span<const u8> CZipInput::next()
{
    // Large enough that the decoder seldom waits for a read, small enough to stay in the cache.
    constexpr u64 PieceSize = 0x10000;
    return read(PieceSize);
}

std::span<const u8> CZipInput::rest() { return read(size_ - handed_); }

std::optional<SUnpacked> unpackZipEntry(u16 method, std::span<const u8> input, const SUnpackRequest& request,
                                        const path& name)
{
    CZipInput whole(input);
    return unpackZipEntry(method, whole, request, name);
}

std::optional<SUnpacked> unpackZipEntry(u16 method, CZipInput& input, const SUnpackRequest& request, const path& name)
{
    const auto row = std::find_if(std::begin(Decoders), std::end(Decoders),
                                  [method](const SDecoderRow& candidate) { return candidate.method == method; });
    if (row == std::end(Decoders))
    {
        if (method == ZIP_METHOD_AES)
            Logging::log("Decryption support not enabled. File cannot be read.", LOG_ERROR);
        else
            logZipEntryError("file has unsupported compression method. %s", name);
        return std::nullopt;
    }

    auto fail = [&](const c8* message) -> std::optional<SUnpacked>
    {
        if (message)
            Logging::log(message, LOG_ERROR);
        else if (row->nameAsHint)
            Logging::log("Error decompressing", name, LOG_ERROR);
        else
            logZipEntryError("Error decompressing %s", name);
        return std::nullopt;
    };
    if (request.size > ZipEntrySizeLimit)
        return fail(nullptr);

    // An LZMA stream without an end marker stops at the recorded size; every other stream must end by itself,
    // so it is given one byte more than it may fill to show a stream that runs on.
    const bool endsAtSize = method == ZIP_METHOD_LZMA && !(request.flags & ZipFlagLzmaEndMarker);
    const u32 limit = !request.sizeKnown ? ZipEntrySizeLimit : endsAtSize ? request.size : request.size + 1;
    const u64 guess = std::max<u64>(input.size() * row->expansion, 0x10000);
    COutputBuffer output(limit, u32(std::min<u64>({guess, u64(request.size) + 1, limit})));

    const EDecodeEnd end = row->decode(input, output, request);
    // Like every other allocation of the opening that finds no memory: the file system's boundary names the entry.
    if (end == DECODE_OUT_OF_MEMORY)
        throw std::bad_alloc();
    if (end == DECODE_NOT_STARTED)
        return fail(row->notStartedMessage);
    const bool complete = endsAtSize ? end != DECODE_FAILED : end == DECODE_STREAM_END;
    if (!complete || (request.sizeKnown && output.size() != request.size))
        return fail(nullptr);
    return output.release();
}

} // namespace kel::io
