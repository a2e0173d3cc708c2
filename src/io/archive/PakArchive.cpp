#include "CWindowArchive.h"
#include "archiveFormats.h"
#include "io/FileBytes.h"

#include "kel/core/ByteReader.h"
#include "kel/io/matchFileExtension.h"

namespace kel::io
{

namespace
{

// A 12-byte header ("PACK", directory offset, directory length), and the directory: records of a 56-byte
// name, the data position and the data size. Numbers are little-endian.
constexpr u32 headerSize = 12;
constexpr u32 recordSize = 64;
constexpr u32 nameWidth = 56;

bool isPak(IReadFile& file)
{
    u8 header[headerSize];
    return file.read(header, headerSize) == s32(headerSize) && bytesEqual({header, 4}, "PACK");
}

void readDirectory(IReadFile& file, CFileEntryList& entries)
{
    const std::vector<u8> header = readBlock(file, 0, headerSize);
    core::ByteReader in(header);
    if (!bytesEqual(in.span(4), "PACK"))
        return;
    const u32 offset = in.u32le();
    const u32 length = in.u32le();
    if (!in.ok())
        return;
    // A remainder of less than a record is no record.
    const std::vector<u8> directory = readBlock(file, offset, length / recordSize * recordSize);
    for (core::ByteReader records(directory); records.holds(1, recordSize);)
    {
        const path name = records.fixedString(nameWidth);
        const u32 position = records.u32le();
        const u32 size = records.u32le();
        entries.addEntry(name, position, size, false);
    }
}

} // namespace

const SArchiveFormat pakArchiveFormat = {
    {ARCHIVE_PAK, ARCHIVE_PAK},
    [](const path& filename) { return matchFileExtension(filename, "pak"); },
    isPak,
    createWindowArchive<ARCHIVE_PAK, readDirectory>,
};

} // namespace kel::io
