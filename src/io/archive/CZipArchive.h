#pragma once

#include "CWindowArchive.h"

#include <vector>

namespace kel::io
{

/// What the zip reader keeps of one entry's headers.
struct SZipEntryRecord
{
    /// Where the entry's data starts: after the local header's name and extra field, or the gzip header.
    u64 dataOffset = 0;
    u16 flags = 0;
    u16 method = 0;
    u32 compressedSize = 0;
    u32 uncompressedSize = 0;
    /// From the AES extra field of an encrypted entry (method 99), when it has one.
    bool hasAes = false;
    /// 1, 2 or 3 for 128-, 192- or 256-bit keys.
    u8 aesStrength = 0;
    /// How the data is packed under the encryption.
    u16 aesMethod = 0;
};

/// A ZIP or PK3 archive, or a gzip file read as an archive of one entry. The directory is read once at
/// construction; stored entries open as windows on the archive file, packed and encrypted ones as memory files
/// of the unpacked bytes. Encrypted entries use the archive's `password`.
class CZipArchive : public CWindowArchive
{
public:
    /// Reads the directory of `file` (at position 0), which the archive holds. A file that is not an archive of
    /// its kind gives an archive with no entries.
    CZipArchive(IReadFile* file, bool ignoreCase, bool ignorePaths, bool isGzip);

protected:
    /// The entry's bytes; null with a logged reason when it cannot be unpacked or decrypted.
    IReadFile* openIndexed(u32 index) override;

private:
    void readZipDirectory(IReadFile& file);
    void readCentralDirectory(IReadFile& file);
    void readGzipMember(IReadFile& file);
    void add(const path& name, const SZipEntryRecord& record);

    IReadFile* openEncrypted(const SZipEntryRecord& record, const path& name);

    std::vector<SZipEntryRecord> entryRecords_;
    bool isGzip_;
};

} // namespace kel::io
