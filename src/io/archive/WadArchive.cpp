#include "CWindowArchive.h"
#include "archiveFormats.h"
#include "io/FileBytes.h"

#include "kel/core/ByteReader.h"
#include "kel/core/format.h"
#include "kel/io/matchFileExtension.h"

namespace kel::io
{

namespace
{

// A 12-byte header ("WAD2" or "WAD3", lump count, directory offset), and the directory: 32-byte records of
// data position, size, unpacked size, type, compression, two bytes of padding and a 16-byte name whose last byte
// counts as zero. Numbers are little-endian.
constexpr u32 headerSize = 12;
constexpr u32 recordSize = 32;

enum EWadVersion
{
    WAD_2,
    WAD_3,
};

struct SLumpExtension
{
    EWadVersion version;
    u8 type;
    const c8* extension;
};

// Readers find a lump by its extension; the texture lumps of WAD3 are what the WAL2 reader takes.
constexpr SLumpExtension lumpExtensions[] = {
    {WAD_2, 0x40, ".palette"}, {WAD_2, 0x41, ".qtex"}, {WAD_2, 0x42, ".qpic"}, {WAD_2, 0x43, ".sound"},
    {WAD_2, 0x44, ".miptex"},  {WAD_2, 0x46, ".font"}, {WAD_3, 0x43, ".wal2"},
};

path lumpExtension(EWadVersion version, u8 type)
{
    for (const SLumpExtension& row : lumpExtensions)
        if (row.version == version && row.type == type)
            return row.extension;
    return core::format(".%02d", type);
}

bool isWad(IReadFile& file)
{
    u8 tag[4];
    return file.read(tag, 4) == 4 && (bytesEqual(tag, "WAD2") || bytesEqual(tag, "WAD3"));
}

void readDirectory(IReadFile& file, CFileEntryList& entries)
{
    const std::vector<u8> header = readBlock(file, 0, headerSize);
    core::ByteReader in(header);
    const std::span<const u8> tag = in.span(4);
    const u32 count = in.u32le();
    const u32 offset = in.u32le();
    if (!in.ok() || !(bytesEqual(tag, "WAD2") || bytesEqual(tag, "WAD3")))
        return;
    const EWadVersion version = bytesEqual(tag, "WAD2") ? WAD_2 : WAD_3;

    const std::vector<u8> directory = readBlock(file, offset, u64(count) * recordSize);
    for (core::ByteReader records(directory); records.holds(1, recordSize);)
    {
        const u32 position = records.u32le();
        const u32 size = records.u32le();
        records.skip(4);
        const u8 type = records.byte();
        records.skip(3);
        const path name = records.fixedString(15);
        records.skip(1);
        entries.addEntry("/" + name + lumpExtension(version, type), position, size, false);
    }
}

} // namespace

const SArchiveFormat wadArchiveFormat = {
    {ARCHIVE_WAD, ARCHIVE_WAD},
    [](const path& filename) { return matchFileExtension(filename, "wad"); },
    isWad,
    createWindowArchive<ARCHIVE_WAD, readDirectory>,
};

} // namespace kel::io
