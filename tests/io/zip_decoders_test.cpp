/*
 * Tests `unpackZipEntry` on its own, with streams packed in memory by zlib, bzip2 and liblzma. A
 * table gives for each method the function that packs for it, its flags and the message expected
 * on damage, so the same checks run over the whole table. The remaining tests cover the end marker
 * of LZMA and the methods that cannot be read. Failures must both return nothing and log an error.
 */
#include "CapturingLogger.h"
#include "io/archive/ZipDecoders.h"

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <vector>

using namespace kel;
using namespace kel::io;

namespace
{

using Bytes = std::vector<u8>;

/// Text that packs well (so bzip2 and LZMA outgrow their first guess) with some variety in it.
Bytes sampleData(size_t size)
{
    // The phrase repeats every 20 bytes and its letters move up by 0, 1 or 2, changing every 4096
    // bytes. At 4096 the index is 16, an `f`, and the shift is 1, so the byte is `g`.
    Bytes data(size);
    for (size_t i = 0; i < size; ++i)
        data[i] = u8("the quick brown fox "[i % 20] + (i / 4096 % 3));
    return data;
}

Bytes rawDeflate(const Bytes& data)
{
    z_stream stream{};
    // Negative window bits give a bare deflate stream without zlib's header and checksum, as zip
    // and gzip hold it.
    deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The bound is large enough for a single `deflate` call to finish the stream.
    Bytes out(deflateBound(&stream, uLong(data.size())));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = uInt(data.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

Bytes bzip2(const Bytes& data)
{
    // One per cent plus 600 bytes is the room bzip2 asks for in the worst case: 303600 bytes for
    // 300000.
    Bytes out(data.size() + data.size() / 100 + 600);
    // Goes in as the room available and comes back as the packed length.
    unsigned size = unsigned(out.size());
    char none = 0; // the library refuses a null source even when it is empty
    char* source = data.empty() ? &none : const_cast<char*>(reinterpret_cast<const char*>(data.data()));
    EXPECT_EQ(
        BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &size, source, unsigned(data.size()), 9, 0, 0),
        BZ_OK);
    out.resize(size);
    return out;
}

/// A zip LZMA entry: version, properties size, properties, then a raw stream that ends with a marker.
Bytes zipLzma(const Bytes& data)
{
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    // Version 9.20, then the properties' size, 5, in two bytes. The five zeros only hold the place
    // of the properties, which are encoded at offset 4; the stream follows at offset 9.
    Bytes out = {9, 20, 5, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(lzma_properties_encode(filters, out.data() + 4), LZMA_OK);
    lzma_stream stream = LZMA_STREAM_INIT;
    EXPECT_EQ(lzma_raw_encoder(&stream, filters), LZMA_OK);
    out.resize(9 + data.size() + data.size() / 2 + 1024);
    stream.next_in = data.data();
    stream.avail_in = data.size();
    stream.next_out = out.data() + 9;
    stream.avail_out = out.size() - 9;
    EXPECT_EQ(lzma_code(&stream, LZMA_FINISH), LZMA_STREAM_END);
    out.resize(9 + stream.total_out);
    lzma_end(&stream);
    return out;
}

struct SMethod
{
    u16 method;
    Bytes (*pack)(const Bytes&);
    u16 flags;
    // Kept per method because LZMA's message has a colon that the others lack.
    const char* damagedMessage;
};

Bytes stored(const Bytes& data) { return data; }

const SMethod Methods[] = {
    {ZIP_METHOD_STORED, stored, 0, "Error decompressing data.bin"},
    {ZIP_METHOD_DEFLATE, rawDeflate, 0, "Error decompressing data.bin"},
    {ZIP_METHOD_BZIP2, bzip2, 0, "Error decompressing data.bin"},
    {ZIP_METHOD_LZMA, zipLzma, ZipFlagLzmaEndMarker, "Error decompressing: data.bin"},
};

std::optional<SUnpacked> unpack(const SMethod& m, const Bytes& input, u32 size, bool sizeKnown = true)
{
    return unpackZipEntry(m.method, input, SUnpackRequest{m.flags, size, sizeKnown}, "data.bin");
}

Bytes contents(const SUnpacked& unpacked) { return Bytes(unpacked.bytes.get(), unpacked.bytes.get() + unpacked.size); }

} // namespace

TEST(ZipDecoders, GiveBackExactlyTheRecordedBytes)
{
    for (const SMethod& m : Methods)
    {
        SCOPED_TRACE(m.method);
        test::CapturingLogger log;
        for (size_t size : {size_t(0), size_t(1), size_t(300000)})
        {
            const Bytes data = sampleData(size);
            const std::optional<SUnpacked> unpacked = unpack(m, m.pack(data), u32(size));
            ASSERT_TRUE(unpacked) << size;
            EXPECT_EQ(contents(*unpacked), data);
        }
        EXPECT_TRUE(log.messages.empty());

        // Without a known size (gzip) the stream's own end decides, whatever the hint says.
        const Bytes data = sampleData(200000);
        // A stored entry has no end of its own, so there the whole input counts: 200000 bytes, not
        // the 7 hinted at.
        const std::optional<SUnpacked> unknown = unpack(m, m.pack(data), 7, false);
        ASSERT_TRUE(unknown);
        EXPECT_EQ(contents(*unknown), data);
    }
}

TEST(ZipDecoders, RefuseShortDamagedAndMismatchedStreams)
{
    const Bytes data = sampleData(100000);
    for (const SMethod& m : Methods)
    {
        SCOPED_TRACE(m.method);
        const Bytes packed = m.pack(data);
        // Properties byte 225 is just out of range: the highest valid one is (4 * 5 + 4) * 9 + 8 =
        // 224.
        Bytes damaged = packed;
        if (m.method == ZIP_METHOD_DEFLATE)
            damaged[0] = 0xFF; // block type 3 does not exist
        else if (m.method == ZIP_METHOD_BZIP2)
            damaged[packed.size() / 2] ^= 0x10; // caught by the block checksum
        else if (m.method == ZIP_METHOD_LZMA)
            damaged[4] = 225; // lc, lp and pb out of range
        // Half the input, a size one too large, one too small, one beyond the signed range, and a
        // damaged stream. A stream that yields more than recorded is refused as well, not cut.
        const struct
        {
            Bytes input;
            u32 size;
        } cases[] = {
            {Bytes(packed.begin(), packed.begin() + packed.size() / 2), u32(data.size())},
            {packed, u32(data.size() + 1)},
            {packed, u32(data.size() - 1)},
            {packed, 0x80000000u},
            {damaged, u32(data.size())},
        };
        for (const auto& c : cases)
        {
            // Stored data was not damaged above, so the last case would be a valid entry.
            if (m.method == ZIP_METHOD_STORED && &c == &cases[4])
                continue;
            test::CapturingLogger log;
            EXPECT_FALSE(unpack(m, c.input, c.size)) << "input " << c.input.size() << ", size " << c.size;
            EXPECT_TRUE(log.has(m.damagedMessage)) << (log.messages.empty() ? "" : log.messages[0]);
            EXPECT_EQ(log.levels, std::vector<ELogLevel>{LOG_ERROR});
        }
    }
}

TEST(ZipDecoders, LzmaWithoutTheMarkerFlagStopsAtTheRecordedSize)
{
    const Bytes data = sampleData(50000);
    const Bytes packed = zipLzma(data);
    // Without the flag the output may stop in mid-stream: 1000 of 50000 bytes come back as a
    // success.
    for (u32 size : {u32(data.size()), u32(1000)})
    {
        const std::optional<SUnpacked> unpacked =
            unpackZipEntry(ZIP_METHOD_LZMA, packed, SUnpackRequest{0, size, true}, "x");
        ASSERT_TRUE(unpacked);
        EXPECT_EQ(contents(*unpacked), Bytes(data.begin(), data.begin() + size));
    }
    // With the marker flag the stream must end where the record says.
    test::CapturingLogger log;
    EXPECT_FALSE(unpackZipEntry(ZIP_METHOD_LZMA, packed, SUnpackRequest{ZipFlagLzmaEndMarker, 1000, true}, "x"));
    EXPECT_TRUE(log.has("Error decompressing: x"));
}

TEST(ZipDecoders, NameTheMethodsTheyCannotRead)
{
    test::CapturingLogger log;
    const Bytes input(10, 0);
    EXPECT_FALSE(unpackZipEntry(7, input, {}, "a.bin"));
    EXPECT_FALSE(unpackZipEntry(ZIP_METHOD_AES, input, {}, "a.bin"));
    const path longName("textures/a_rather_long_directory_name/and_a_long_file_name.tga");
    EXPECT_FALSE(unpackZipEntry(98, input, {}, longName));
    // The log keeps 63 characters of a message. The fixed part takes 41 of them, which leaves 22
    // for the name: `textures/a_rather_long`.
    const std::string cut = std::string("file has unsupported compression method. ") + longName.chars();
    EXPECT_EQ(log.messages,
              (std::vector<std::string>{"file has unsupported compression method. a.bin",
                                        "Decryption support not enabled. File cannot be read.", cut.substr(0, 63)}));
    EXPECT_EQ(log.levels, std::vector<ELogLevel>(3, LOG_ERROR));
}
