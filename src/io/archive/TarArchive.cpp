#include "CWindowArchive.h"
#include "archiveFormats.h"
#include "io/FileBytes.h"

#include "kel/core/ByteReader.h"
#include "kel/core/Logging.h"
#include "kel/io/matchFileExtension.h"

#include <algorithm>
#include <numeric>
#include <string>

namespace kel::io
{

namespace
{

// 512-byte blocks: a header, then the member's data padded to whole blocks. Only the first 500 bytes of a
// header are read: name (0, 100), size (124, 12, octal), chksum (148, 8, octal), typeflag (156), magic (257)
// and, after "ustar" and a zero byte, the prefix of the name (345, 155).
constexpr u32 blockSize = 512;
constexpr u32 headerSize = 500;
constexpr u32 sizeField = 124;
constexpr u32 checksumField = 148;
constexpr u32 typeField = 156;
constexpr u32 magicField = 257;
constexpr u32 prefixField = 345;

bool isOctal(u8 c) { return c >= '0' && c <= '7'; }
bool isSpace(u8 c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Leading white space, then octal digits up to the first other byte; 0 when there are none. Saturates well
// above 32 bits, so a too large value stays too large.
u64 parseOctal(std::span<const u8> text)
{
    size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    u64 value = 0;
    for (; i < text.size() && isOctal(text[i]); ++i)
        value = std::min<u64>(value * 8 + (text[i] - '0'), u64(1) << 40);
    return value;
}

std::span<const u8> field(std::span<const u8> header, u32 offset, u32 width)
{
    const std::span<const u8> bytes = header.subspan(offset, width);
    return bytes.first(std::find(bytes.begin(), bytes.end(), 0) - bytes.begin());
}

bool hasUstarMagic(std::span<const u8> header) { return bytesEqual(header.subspan(magicField, 5), "ustar"); }

// The standard's unsigned sum over the header with the chksum field taken as spaces; the part after the magic
// counts only with "ustar".
bool checkHeader(IReadFile& file)
{
    const std::vector<u8> header = readBlock(file, 0, headerSize);
    if (header.size() < headerSize)
        return false;
    // The number may run on past its field when all eight bytes are digits.
    const u64 stored = parseOctal(std::span(header).subspan(checksumField));
    const u32 end = hasUstarMagic(header) ? headerSize : magicField;
    u32 sum = std::accumulate(header.begin(), header.begin() + end, 0u);
    sum -= std::accumulate(header.begin() + checksumField, header.begin() + checksumField + 8, 0u);
    sum += 8 * ' ';
    return stored == sum;
}

bool isTar(IReadFile& file) { return file.getSize() % blockSize == 0 && checkHeader(file); }

// Links, devices, directories and fifos carry no data whatever their size field says; every other kind does.
bool hasData(u8 type) { return type < '1' || type > '6'; }

// The name that a GNU long-name record ('L') gives the member after it: its data up to the first zero byte.
std::string longName(std::span<const u8> data)
{
    return std::string(data.begin(), std::find(data.begin(), data.end(), 0));
}

// The "path" of a pax extended header ('x'), whose records read "<length> <key>=<value>\n", the length
// counting the whole record; empty when it has none. A record that breaks this form ends the reading.
std::string paxPath(std::span<const u8> data)
{
    const std::string_view text(reinterpret_cast<const c8*>(data.data()), data.size());
    std::string path;
    for (size_t at = 0; at < text.size();)
    {
        size_t length = 0, i = at;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && length <= text.size(); ++i)
            length = length * 10 + size_t(text[i] - '0');
        if (i == at || i >= text.size() || text[i] != ' ' || length > text.size() - at || length < i - at + 3 ||
            text[at + length - 1] != '\n')
            break;
        const std::string_view record = text.substr(i + 1, at + length - 1 - (i + 1));
        const size_t equals = record.find('=');
        if (equals == std::string_view::npos)
            break;
        if (record.substr(0, equals) == "path")
            path = record.substr(equals + 1);
        at += length;
    }
    return path;
}

void readHeaders(IReadFile& file, CFileEntryList& entries)
{
    const u64 size = u64(std::max(file.getSize(), 0));
    // The names that GNU long-name records and pax extended headers give the next member, which the pax one
    // takes before the other and both before the header's own.
    std::string gnuName, paxName;
    for (u64 position = 0; position + headerSize < size;)
    {
        const std::vector<u8> header = readBlock(file, position, headerSize);
        if (header.size() < headerSize)
            break;
        const u8 type = header[typeField];

        path name;
        name.reserve(255);
        if (!paxName.empty() || !gnuName.empty())
            name = (paxName.empty() ? gnuName : paxName).c_str();
        else
        {
            if (hasUstarMagic(header) && header[magicField + 5] == 0 && header[prefixField] != 0)
                name.append(core::ByteReader(std::span(header).subspan(prefixField)).fixedString(155)).append('/');
            name.append(core::ByteReader(header).fixedString(100));
        }

        const u64 dataSize = parseOctal(field(header, sizeField, 12));
        if (dataSize > 0xFFFFFFFF)
        {
            Logging::log("File too large", name, LOG_WARNING);
            break;
        }
        // A zero type byte is the older form of a regular file; an all-zero block ends the archive.
        const bool empty = std::all_of(header.begin(), header.end(), [](u8 byte) { return byte == 0; });
        const bool isFile = type == '0' || (type == 0 && !empty && !name.endsWith("/"));
        const u64 dataPosition = position + blockSize;
        if (type == 'L' || type == 'x')
        {
            const std::vector<u8> data = readBlock(file, dataPosition, dataSize);
            (type == 'L' ? gnuName : paxName) = type == 'L' ? longName(data) : paxPath(data);
        }
        else
        {
            gnuName.clear();
            paxName.clear();
        }
        if (isFile)
            entries.addEntry(name, u32(dataPosition), u32(dataSize), false);
        position = dataPosition + (hasData(type) ? (dataSize + blockSize - 1) / blockSize * blockSize : 0);
    }
}

} // namespace

const SArchiveFormat tarArchiveFormat = {
    {ARCHIVE_TAR, ARCHIVE_TAR},
    [](const path& filename) { return matchFileExtension(filename, "tar"); },
    isTar,
    createWindowArchive<ARCHIVE_TAR, readHeaders>,
};

} // namespace kel::io
