#include "CWindowArchive.h"
#include "archiveFormats.h"
#include "io/FileBytes.h"

#include "kel/core/ByteReader.h"
#include "kel/core/Logging.h"
#include "kel/io/matchFileExtension.h"

#include <vector>

namespace kel::io
{

namespace
{

// A 12-byte header ("0KPN", a value not used, the data offset), then the table of contents: blocks of a tag
// and a length, then the fields of the tag. The tags are words stored little-endian, so "FILE" reads "ELIF".
// Names are a 16-bit length and that many bytes. Numbers are little-endian. Member data lies at the data base
// (the data offset plus 8) plus each file's own offset.
constexpr u32 headerSize = 12;

struct SMember
{
    path name;
    u32 offset;
    u32 size;
    bool isDirectory;
};

bool isNpk(IReadFile& file)
{
    u8 header[headerSize];
    return file.read(header, headerSize) == s32(headerSize) && bytesEqual({header, 4}, "0KPN");
}

// A zero byte ends the 255-byte piece of the name that holds it; later pieces still count.
path readName(core::ByteReader& in)
{
    const u16 length = in.u16le();
    core::ByteReader text = in.sub(length);
    path name;
    while (text.ok() && !text.atEnd())
        name.append(text.fixedString(std::min<size_t>(text.remaining(), 255)));
    return name;
}

// Reads the blocks in `in` into `members`. True at the first other tag; false when the blocks reach the end of
// `in`, so that the table may go on.
bool readBlocks(core::ByteReader in, u32 dataBase, std::vector<SMember>& members)
{
    path directory;
    // The length of `directory` before each open directory block: an end block undoes only its own.
    std::vector<u32> opened;
    while (!in.atEnd())
    {
        const std::span<const u8> tag = in.span(4);
        in.u32le(); // the block length: the fields tell what follows
        if (bytesEqual(tag, "ELIF"))
        {
            const u32 offset = in.u32le();
            const u32 size = in.u32le();
            const path name = readName(in);
            if (in.ok())
                members.push_back({directory + name, dataBase + offset, size, false});
        }
        else if (bytesEqual(tag, "_RID"))
        {
            const path name = readName(in);
            if (!in.ok())
                break;
            opened.push_back(directory.size());
            if (!name.empty() && name != "." && name != "<noname>")
            {
                directory.append(name).append('/');
                members.push_back({directory, dataBase, 0, true});
            }
        }
        else if (bytesEqual(tag, "DNED"))
        {
            if (in.ok() && !opened.empty())
            {
                directory.resize(opened.back());
                opened.pop_back();
            }
        }
        else if (in.ok())
            return true;
    }
    return false;
}

void readTableOfContents(IReadFile& file, CFileEntryList& entries)
{
    const std::vector<u8> header = readBlock(file, 0, headerSize);
    core::ByteReader in(header);
    const bool isNpkFile = bytesEqual(in.span(4), "0KPN");
    in.u32le();
    const u32 dataBase = in.u32le() + 8;
    if (!isNpkFile || !in.ok())
    {
        Logging::log("Failed to load NPK archive.", LOG_INFORMATION);
        return;
    }
    // The table has no length of its own and ends at the first other tag: read as far as the data base says,
    // and further while the blocks run on.
    u64 length = std::max<u64>(dataBase > headerSize ? dataBase - headerSize + 8 : 0, 4096);
    std::vector<SMember> members;
    for (;;)
    {
        const std::vector<u8> blocks = readBlock(file, headerSize, length);
        members.clear();
        if (readBlocks(core::ByteReader(blocks), dataBase, members) || blocks.size() < length)
            break;
        length *= 2;
    }
    for (const SMember& member : members)
        entries.addEntry(member.name, member.offset, member.size, member.isDirectory);
}

} // namespace

const SArchiveFormat npkArchiveFormat = {
    {ARCHIVE_NPK, ARCHIVE_NPK},
    [](const path& filename) { return matchFileExtension(filename, "npk"); },
    isNpk,
    createWindowArchive<ARCHIVE_NPK, readTableOfContents>,
};

} // namespace kel::io
