#include "CZipArchive.h"
#include "archiveFormats.h"

#include "io/FileBytes.h"
#include "io/archive/ZipAes.h"
#include "io/archive/ZipDecoders.h"
#include "kel/core/ByteReader.h"
#include "kel/core/Logging.h"
#include "kel/io/matchFileExtension.h"

#include <algorithm>

namespace kel::io
{

namespace
{

/// An entry as its headers give it, before it joins the list.
struct SFoundEntry
{
    SZipEntryRecord record;
    path name;
};

constexpr u32 LocalHeaderSignature = 0x04034B50;
constexpr u32 CentralHeaderSignature = 0x02014B50;
constexpr u32 EndRecordSignature = 0x06054B50;
constexpr size_t LocalHeaderSize = 30;
constexpr size_t CentralHeaderSize = 46;
constexpr size_t EndRecordSize = 22;
/// The end record lies in the last bytes of the file: itself and a comment of at most 65535 bytes.
constexpr size_t EndRecordSearchSize = EndRecordSize + 0xFFFF;
/// A size field that only a zip64 record could give.
constexpr u32 SizeInZip64Record = 0xFFFFFFFF;
constexpr u16 AesExtraFieldId = 0x9901;
/// The password verifier before the data and the authentication code after it.
constexpr size_t AesFramingSize = ZipAesVerifierSize + ZipAesCodeSize;

path textUpToZero(std::span<const u8> bytes)
{
    const std::string_view text(reinterpret_cast<const c8*>(bytes.data()), bytes.size());
    return path(text.substr(0, text.find('\0')));
}

/// Walks the extra fields for the AES record (version, vendor "AE", key strength, real method).
void readAesField(std::span<const u8> extra, SZipEntryRecord& record)
{
    core::ByteReader in(extra);
    while (in.holds(4))
    {
        const u16 id = in.u16le();
        core::ByteReader field = in.sub(in.u16le());
        if (id != AesExtraFieldId)
            continue;
        field.skip(2);
        const bool vendor = field.byte() == 'A' && field.byte() == 'E';
        const u8 strength = field.byte();
        const u16 method = field.u16le();
        if (field.ok() && vendor)
        {
            record.hasAes = true;
            record.aesStrength = strength;
            record.aesMethod = method;
            return;
        }
    }
}

/// The local header at `offset`, with the name and the AES data of its extra field; nothing when none is there.
/// A name or extra field cut short by the end of the file ends there.
std::optional<SFoundEntry> readLocalHeader(IReadFile& file, u64 offset)
{
    const std::vector<u8> fixed = readBlock(file, offset, LocalHeaderSize);
    core::ByteReader in(fixed);
    if (in.u32le() != LocalHeaderSignature)
        return std::nullopt;
    SFoundEntry found;
    SZipEntryRecord& record = found.record;
    in.skip(2); // version needed
    record.flags = in.u16le();
    record.method = in.u16le();
    in.skip(8); // time, date, checksum
    record.compressedSize = in.u32le();
    record.uncompressedSize = in.u32le();
    const u16 nameLength = in.u16le(), extraLength = in.u16le();
    if (!in.ok())
        return std::nullopt;

    const std::vector<u8> variable = readBlock(file, offset + LocalHeaderSize, u64(nameLength) + extraLength);
    const std::span<const u8> bytes(variable);
    const std::span<const u8> name = bytes.first(std::min<size_t>(nameLength, bytes.size()));
    found.name = textUpToZero(name);
    if ((record.flags & ZipFlagEncrypted) && record.method == ZIP_METHOD_AES)
        readAesField(bytes.subspan(name.size()), record);
    record.dataOffset = offset + LocalHeaderSize + nameLength + extraLength;
    return found;
}

/// A cursor over the start of a gzip file, read as one block. A field that runs past the block asks for a
/// larger block, unless the block is the whole file: then the field ends with the file.
struct SGzipHeaderCursor
{
    std::span<const u8> block;
    bool wholeFile;
    size_t position = 0;
    bool needMore = false;

    std::span<const u8> take(size_t count)
    {
        if (count > block.size() - position)
        {
            needMore = needMore || !wholeFile;
            count = block.size() - position;
        }
        const std::span<const u8> field = block.subspan(position, count);
        position += count;
        return field;
    }
    u16 u16le()
    {
        const std::span<const u8> field = take(2);
        return field.size() == 2 ? core::loadU16LE(field.data()) : 0;
    }
    /// The text before the next zero byte, which is passed over.
    std::span<const u8> zeroTerminated()
    {
        const std::span<const u8> rest = block.subspan(position);
        const size_t length = size_t(std::find(rest.begin(), rest.end(), 0) - rest.begin());
        const std::span<const u8> text = take(length);
        take(length < rest.size() ? 1 : 0);
        if (length == rest.size())
            needMore = needMore || !wholeFile;
        return text;
    }
};

bool fitsInArchive(const SZipEntryRecord& record, bool isGzip, s32 archiveSize)
{
    return record.compressedSize <= ZipEntrySizeLimit && (isGzip || record.uncompressedSize <= ZipEntrySizeLimit) &&
           record.dataOffset + record.compressedSize <= u64(std::max(archiveSize, 0));
}

IReadFile* openUnpacked(u16 method, CZipInput& input, const SUnpackRequest& request, const path& name)
{
    std::optional<SUnpacked> unpacked = unpackZipEntry(method, input, request, name);
    if (!unpacked)
        return nullptr;
    // The file owns the bytes only once it exists: while it is made, memory may run out.
    IReadFile* file = createMemoryReadFile(unpacked->bytes.get(), s32(unpacked->size), name, true);
    unpacked->bytes.release();
    return file;
}

} // namespace

CZipArchive::CZipArchive(IReadFile* file, bool ignoreCase, bool ignorePaths, bool isGzip)
    : CWindowArchive(file, ignoreCase, ignorePaths, isGzip ? ARCHIVE_GZIP : ARCHIVE_ZIP),
      isGzip_(isGzip)
{
    if (file && isGzip)
        readGzipMember(*file);
    else if (file)
        readZipDirectory(*file);
    sort();
}

void CZipArchive::add(const path& name, const SZipEntryRecord& record)
{
    const bool isDirectory = !name.empty() && name.lastChar() == '/';
    addEntry(name, u32(std::min<u64>(record.dataOffset, 0xFFFFFFFF)), record.uncompressedSize, isDirectory,
             u32(entryRecords_.size()));
    entryRecords_.push_back(record);
}

void CZipArchive::readZipDirectory(IReadFile& file)
{
    // The local headers are trusted until one says its sizes follow its data (or lie in a zip64 record); then
    // the central directory holds them, and what was found before is found again there.
    std::vector<SFoundEntry> found;
    u64 position = 0;
    while (std::optional<SFoundEntry> entry = readLocalHeader(file, position))
    {
        const SZipEntryRecord& record = entry->record;
        if ((record.flags & ZipFlagDataDescriptor) || record.compressedSize == SizeInZip64Record ||
            record.uncompressedSize == SizeInZip64Record)
            return readCentralDirectory(file);
        position = record.dataOffset + record.compressedSize;
        found.push_back(std::move(*entry));
    }
    for (const SFoundEntry& entry : found)
        add(entry.name, entry.record);
}

void CZipArchive::readCentralDirectory(IReadFile& file)
{
    const u64 fileSize = u64(std::max(file.getSize(), 0));
    const u64 searchStart = fileSize > EndRecordSearchSize ? fileSize - EndRecordSearchSize : 0;
    const std::vector<u8> tail = readBlock(file, searchStart, EndRecordSearchSize);
    if (tail.size() < EndRecordSize)
        return;
    // The last end record that fits in the file; without one the archive stays empty.
    std::optional<size_t> at;
    for (size_t p = tail.size() - EndRecordSize + 1; p-- > 0 && !at;)
        if (core::loadU32LE(&tail[p]) == EndRecordSignature)
            at = p;
    if (!at)
        return;
    core::ByteReader end(std::span<const u8>(tail).subspan(*at));
    end.skip(10); // signature, disk numbers, entries on this disk
    const u16 totalEntries = end.u16le();
    end.skip(4); // directory size
    const u32 directoryOffset = end.u32le();

    const std::vector<u8> directory = readBlock(file, directoryOffset, fileSize);
    core::ByteReader in(directory);
    entryRecords_.reserve(std::min<size_t>(totalEntries, directory.size() / CentralHeaderSize));
    while (in.holds(CentralHeaderSize))
    {
        core::ByteReader header = in.sub(CentralHeaderSize);
        if (header.u32le() != CentralHeaderSignature)
            break;
        header.skip(12); // versions, flags, method, time, date: the local header's count
        header.skip(4);  // checksum
        const u32 compressedSize = header.u32le(), uncompressedSize = header.u32le();
        const u16 nameLength = header.u16le(), extraLength = header.u16le(), commentLength = header.u16le();
        header.skip(8); // disk, internal and external attributes
        const u32 localOffset = header.u32le();
        in.skip(size_t(nameLength) + extraLength + commentLength);

        std::optional<SFoundEntry> entry = readLocalHeader(file, localOffset);
        if (!entry)
            continue;
        entry->record.compressedSize = compressedSize;
        entry->record.uncompressedSize = uncompressedSize;
        add(entry->name, entry->record);
    }
}

void CZipArchive::readGzipMember(IReadFile& file)
{
    // Only the first member is read; its header is read as one block, a larger one when a field runs past it.
    const u64 fileSize = u64(std::max(file.getSize(), 0));
    for (u64 blockSize = 4096;; blockSize *= 2)
    {
        const std::vector<u8> block = readBlock(file, 0, blockSize);
        SGzipHeaderCursor in{block, block.size() >= fileSize};
        const std::span<const u8> fixed = in.take(10);
        if (fixed.size() < 10 || fixed[0] != 0x1F || fixed[1] != 0x8B)
            return;
        const u8 method = fixed[2], flags = fixed[3];
        if (flags & 0x04)
            in.take(in.u16le());
        std::optional<path> storedName;
        if (flags & 0x08)
            storedName = textUpToZero(in.zeroTerminated());
        if (flags & 0x10)
            in.zeroTerminated();
        if (flags & 0x02)
            in.take(2);
        if (in.needMore)
            continue;

        SFoundEntry entry;
        SZipEntryRecord& record = entry.record;
        record.dataOffset = in.position;
        record.method = method;
        record.compressedSize = u32(fileSize >= in.position + 8 ? fileSize - 8 - in.position : 0);
        const std::vector<u8> trailer = readBlock(file, record.dataOffset + record.compressedSize, 8);
        record.uncompressedSize = trailer.size() == 8 ? core::loadU32LE(&trailer[4]) : 0;
        if (storedName)
        {
            entry.name = *storedName;
        }
        else
        {
            // Named after the archive: logs/a.tgz holds a.tar, b.gz holds b.
            path name = getPath();
            const s32 slash = name.findLast('/');
            if (slash > 0)
                name = path(name.view().substr(u32(slash) + 1));
            if (matchFileExtension(name, "tgz", "", ""))
            {
                name.resize(name.size() < 2 ? 0 : name.size() - 2);
                name.append("ar");
            }
            else if (matchFileExtension(name, "gz", "", ""))
            {
                name.resize(name.size() - 3);
            }
            entry.name = name;
        }
        add(entry.name, record);
        return;
    }
}

IReadFile* CZipArchive::openIndexed(u32 index)
{
    IReadFile* file = archiveFile();
    if (index >= getFileCount() || isDirectory(index) || !file || getFileId(index) >= entryRecords_.size())
        return nullptr;
    const SZipEntryRecord& record = entryRecords_[getFileId(index)];
    const path& name = getFullFileName(index);

    if (!fitsInArchive(record, isGzip_, file->getSize()))
    {
        logZipEntryError("Error decompressing %s", name);
        return nullptr;
    }
    if (record.flags & ZipFlagEncrypted)
    {
        if (record.method == ZIP_METHOD_AES)
            return openEncrypted(record, name);
        // The old zip cipher: its bytes are not the entry's.
        if (record.method == ZIP_METHOD_STORED || record.method == ZIP_METHOD_DEFLATE ||
            record.method == ZIP_METHOD_BZIP2 || record.method == ZIP_METHOD_LZMA)
        {
            Logging::log("Decryption support not enabled. File cannot be read.", LOG_ERROR);
            return nullptr;
        }
    }
    if (isGzip_ && record.method != ZIP_METHOD_DEFLATE)
    {
        logZipEntryError("file has unsupported compression method. %s", name);
        return nullptr;
    }
    if (record.method == ZIP_METHOD_STORED)
        return createWindowReadFile(name, file, s32(record.dataOffset), s32(record.compressedSize));

    // The compressed bytes are read as the decoder takes them; the entry lies inside the archive (checked above).
    CZipInput input(*file, record.dataOffset, record.compressedSize);
    return openUnpacked(record.method, input, SUnpackRequest{record.flags, record.uncompressedSize, !isGzip_}, name);
}

IReadFile* CZipArchive::openEncrypted(const SZipEntryRecord& record, const path& name)
{
    Logging::log("Reading encrypted file.", LOG_INFORMATION);
    auto refuse = [](const c8* message) -> IReadFile*
    {
        Logging::log(message, LOG_INFORMATION);
        return nullptr;
    };
    const std::span<const u8> secret(reinterpret_cast<const u8*>(password.chars()), password.size());
    if (secret.size() > ZipAesPasswordMax)
        return refuse("Wrong password");
    const u32 strength = record.aesStrength;
    if (!record.hasAes || strength < 1 || strength > 3 ||
        record.compressedSize < zipAesSaltLength(strength) + AesFramingSize)
        return refuse("Error on encryption check");

    // The salt and the verifier first, so that a wrong password reads no more.
    IReadFile& file = *archiveFile();
    const size_t saltLength = zipAesSaltLength(strength);
    const std::vector<u8> header = readBlock(file, record.dataOffset, saltLength + ZipAesVerifierSize);
    if (header.size() != saltLength + ZipAesVerifierSize)
        return refuse("Error on encryption check");
    SZipAesContext context;
    u8 verifier[ZipAesVerifierSize];
    if (zipAesInit(strength, secret, std::span(header).first(saltLength), verifier, context) != 0)
        return refuse("Error on encryption check");
    if (!equalInConstantTime(verifier, std::span(header).subspan(saltLength)))
        return refuse("Wrong password");

    const size_t length = record.compressedSize - saltLength - AesFramingSize;
    std::vector<u8> data = readBlock(file, record.dataOffset + header.size(), length + ZipAesCodeSize);
    if (data.size() != length + ZipAesCodeSize)
        return refuse("Error on encryption check");
    zipAesDecrypt(context, std::span(data).first(length));
    u8 code[ZipAesCodeSize];
    if (zipAesFinish(context, code) != int(ZipAesCodeSize))
        return refuse("Error on encryption closing");
    if (!equalInConstantTime(code, std::span(data).subspan(length)))
        return refuse("Error on encryption check");
    CZipInput input(std::span<const u8>(data).first(length));
    return openUnpacked(record.aesMethod, input, SUnpackRequest{record.flags, record.uncompressedSize, true}, name);
}

namespace
{

bool isZipFileName(const path& filename)
{
    return matchFileExtension(filename, "zip", "pk3", "") || matchFileExtension(filename, "gz", "tgz", "");
}

bool isZipFile(IReadFile& file)
{
    u8 magic[4];
    if (file.read(magic, 4) != 4)
        return false;
    return core::loadU32LE(magic) == LocalHeaderSignature || (magic[0] == 0x1F && magic[1] == 0x8B);
}

IFileArchive* createZipArchive(IReadFile* file, bool ignoreCase, bool ignorePaths)
{
    if (!file)
        return nullptr;
    // The first two bytes alone decide: a zip named a.gz is read as a zip, a gzip named a.zip as gzip.
    u8 magic[2] = {};
    file->seek(0);
    const bool isGzip = file->read(magic, 2) == 2 && magic[0] == 0x1F && magic[1] == 0x8B;
    file->seek(0);
    return new CZipArchive(file, ignoreCase, ignorePaths, isGzip);
}

} // namespace

const SArchiveFormat zipArchiveFormat = {{ARCHIVE_ZIP, ARCHIVE_GZIP}, isZipFileName, isZipFile, createZipArchive};

} // namespace kel::io
