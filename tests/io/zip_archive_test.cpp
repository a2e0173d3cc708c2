/*
 * Tests the reading of zip and gzip archives, on files made by the command-line tools and on
 * copies with changed bytes. The fixture writes known files into a folder, a test runs a tool
 * there, `mount` opens the result as an archive and `open` unpacks an entry for comparison with
 * the bytes kept in memory. Tests of refusals also compare the log, so that an entry fails for the
 * expected reason. A test whose tools are not installed is skipped. The loader's own checks of
 * names and signatures come last and use files in memory.
 */
#include "CapturingLogger.h"
#include "TempDirectory.h"
#include "io/archive/CArchiveLoader.h"
#include "io/archive/archiveFormats.h"
#include "kel/core/RefPtr.h"
#include "kel/core/byteswap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kel;
using namespace kel::io;

namespace
{

using Bytes = std::vector<u8>;

using test::haveTool;

// A file that cannot be opened gives empty bytes, not an error.
Bytes readDiskFile(const std::filesystem::path& name)
{
    std::ifstream in(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, so it is flushed and closed by the end of the statement and the file
// can be mounted at once.
void writeDiskFile(const std::filesystem::path& name, const Bytes& bytes)
{
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes readAll(IReadFile& file)
{
    // A negative size counts as 0. With nothing to read the first read is skipped, since an empty
    // vector may have no buffer. A short read shrinks the result, so it shows up as a difference
    // in the caller's comparison.
    Bytes bytes(size_t(std::max(file.getSize(), 0)));
    const s32 got = bytes.empty() ? 0 : file.read(bytes.data(), u32(bytes.size()));
    bytes.resize(size_t(std::max(got, 0)));
    u8 more;
    EXPECT_EQ(file.read(&more, 1), 0) << "nothing past the end";
    return bytes;
}

/// Offsets of every local header of a zip, by walking their signatures from the start.
std::vector<size_t> localHeaders(const Bytes& zip)
{
    std::vector<size_t> offsets;
    // The walk ends at the first signature that is not a local header, normally where the central
    // directory begins. The length is tested first, so the 30 fixed bytes can be read.
    for (size_t p = 0; p + 30 <= zip.size() && core::loadU32LE(&zip[p]) == 0x04034B50;)
    {
        offsets.push_back(p);
        // Fixed part, name, extra field and packed data: an 8-byte name, no extra field and 100
        // packed bytes lead 138 bytes on. This needs the packed size in the local header, so it
        // does not work for entries whose sizes follow the data.
        p += 30 + core::loadU16LE(&zip[p + 26]) + core::loadU16LE(&zip[p + 28]) + core::loadU32LE(&zip[p + 18]);
    }
    return offsets;
}

/// Each test works in a folder of its own, filled by the archiving tools.
class ZipArchive : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders.
        folder_ =
            std::filesystem::temp_directory_path() / ("kel_zip_" + std::to_string(getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_ / "maps");
        // With a number that does not repeat on each line, the deflated text spans several reads of the archive.
        text_.clear();
        // A fixed seed gives the same text in each run. It must not be 0, because the shifts below
        // would then yield 0 for ever.
        u32 tag = 2463534242u;
        for (int i = 0; i < 20000; ++i)
        {
            tag ^= tag << 13, tag ^= tag >> 17, tag ^= tag << 5;
            for (char c : "line " + std::to_string(i) + " of the text " + std::to_string(tag) + "\n")
                text_.push_back(u8(c));
        }
        noise_.resize(40000);
        u32 state = 12345;
        // Bits 16 to 23 are taken because the low bits of such a generator repeat after a short
        // period, which would make the noise compressible.
        for (u8& byte : noise_)
            byte = u8((state = state * 1103515245 + 12345) >> 16);
        writeDiskFile(folder_ / "text.txt", text_);
        writeDiskFile(folder_ / "noise.bin", noise_);
        writeDiskFile(folder_ / "empty", {});
        // The capital letter matters: `expectTheFiles` asks for `maps/level.bsp`, which is found
        // only if case is ignored.
        writeDiskFile(folder_ / "maps" / "Level.bsp", Bytes{'b', 's', 'p'});
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    /// Runs `command` in the test's folder.
    void run(const std::string& command)
    {
        // The parentheses make the redirection cover a whole pipeline or `&&` chain. For a
        // pipeline the shell reports the last command's status, so a failing `zip` before `| cat`
        // goes unnoticed here. A failed assertion leaves only this helper; the test itself goes
        // on.
        ASSERT_EQ(std::system(("cd '" + folder_.string() + "' && (" + command + ") >/dev/null 2>&1").c_str()), 0)
            << command;
    }
    std::filesystem::path at(const std::string& name) const { return folder_ / name; }

    // The password is set after the archive is created, so mounting and listing work without it
    // and a wrong one shows only when an entry is opened. A missing file is reported with EXPECT,
    // since ASSERT cannot be used in a function that returns a value.
    RefPtr<IFileArchive> mount(const std::string& name, const c8* password = "", bool ignoreCase = true)
    {
        auto file = adopt(createReadFile(at(name).c_str()));
        EXPECT_TRUE(file) << name;
        if (!file)
            return nullptr;
        auto loader = makeRef<CArchiveLoader>(nullptr, zipArchiveFormat);
        auto archive = adopt(loader->createArchiveFromFile(file, ignoreCase, false));
        if (archive)
            archive->password = password;
        return archive;
    }

    /// The entry's bytes, or nothing when it does not open.
    static std::optional<Bytes> open(IFileArchive& archive, const char* name)
    {
        // An empty entry gives empty bytes and a refused one gives `nullopt`; the tests rely on
        // the difference.
        auto file = adopt(archive.openEntry(name));
        if (!file)
            return std::nullopt;
        EXPECT_TRUE(file->getFileName().equalsIgnoreCase(name)) << file->getFileName().chars();
        return readAll(*file);
    }

    /// The test files, as every archive of them must give them back.
    void expectTheFiles(IFileArchive& archive)
    {
        EXPECT_EQ(open(archive, "text.txt"), text_);
        EXPECT_EQ(open(archive, "NOISE.BIN"), noise_);
        EXPECT_EQ(open(archive, "empty"), Bytes());
        EXPECT_EQ(open(archive, "maps/level.bsp"), (Bytes{'b', 's', 'p'}));
        const IFileEntryList& list = *archive.getFileList();
        const s32 text = list.findFile("text.txt");
        // A name that is not found gives a negative index. The test must stop here, as the cast
        // below would turn -1 into 4294967295.
        ASSERT_GE(text, 0);
        EXPECT_EQ(list.getFileSize(u32(text)), text_.size());
        EXPECT_GE(list.findFile("maps/"), 0) << "the directory entry";
        EXPECT_FALSE(archive.openEntry("maps"));
    }

    std::filesystem::path folder_;
    Bytes text_, noise_;
};

} // namespace

TEST_F(ZipArchive, ReadsWhatTheArchiversWrote)
{
    if (!haveTool("zip") || !haveTool("7z"))
        GTEST_SKIP() << "zip and 7z are needed";
    const char* commands[] = {
        "zip -q -0 -r out.zip text.txt noise.bin empty maps",
        "zip -q -9 -r out.zip text.txt noise.bin empty maps",
        "7z a -tzip -mm=Deflate out.zip text.txt noise.bin empty maps",
        "7z a -tzip -mm=BZip2 out.zip text.txt noise.bin empty maps",
        "7z a -tzip -mm=LZMA out.zip text.txt noise.bin empty maps",
        // Written to a pipe, every entry has its sizes after its data.
        "zip -q -r - text.txt noise.bin empty maps | cat > out.zip",
    };
    for (const char* command : commands)
    {
        SCOPED_TRACE(command);
        // Both archivers add to an archive that already exists, so entries of the previous command
        // would remain.
        std::filesystem::remove(at("out.zip"));
        run(command);
        test::CapturingLogger log;
        RefPtr<IFileArchive> archive = mount("out.zip");
        ASSERT_TRUE(archive);
        EXPECT_EQ(archive->getType(), ARCHIVE_ZIP);
        // Three files, the directory `maps/` and the file inside it.
        EXPECT_EQ(archive->getFileList()->getFileCount(), 5u);
        expectTheFiles(*archive);
        EXPECT_TRUE(log.messages.empty()) << log.messages[0];
    }
}

TEST_F(ZipArchive, ReadsAStreamFromStandardInput)
{
    if (!haveTool("zip"))
        GTEST_SKIP() << "zip is needed";
    // Into a file, the local header says its sizes lie in a zip64 field; into a pipe, that they follow the data.
    const std::pair<const char*, u16> cases[] = {
        {"zip -q piped.zip - < text.txt", 0},
        {"cat text.txt | zip -q - - | cat > piped.zip", 8},
    };
    for (const auto& [command, flags] : cases)
    {
        SCOPED_TRACE(command);
        std::filesystem::remove(at("piped.zip"));
        run(command);
        const Bytes zip = readDiskFile(at("piped.zip"));
        ASSERT_GE(zip.size(), 30u);
        // Bit 3 of the flags says that the sizes follow the data. Checking it proves that the tool
        // wrote the form this case is about.
        EXPECT_EQ(core::loadU16LE(&zip[6]) & 8, flags);
        EXPECT_EQ(core::loadU32LE(&zip[22]), 0xFFFFFFFF);
        RefPtr<IFileArchive> archive = mount("piped.zip");
        ASSERT_TRUE(archive);
        // `zip` names an entry read from standard input `-`.
        EXPECT_EQ(open(*archive, "-"), text_);
    }
}

TEST_F(ZipArchive, DecryptsAesEntriesAndRefusesWrongPasswordsAndDamage)
{
    if (!haveTool("7z"))
        GTEST_SKIP() << "7z is needed";
    const char* commands[] = {
        "7z a -tzip -pSecret -mem=AES128 out.zip text.txt noise.bin empty maps",
        "7z a -tzip -pSecret -mem=AES192 -mm=BZip2 out.zip text.txt noise.bin empty maps",
        "7z a -tzip -pSecret -mem=AES256 -mm=LZMA out.zip text.txt noise.bin empty maps",
        "7z a -tzip -pSecret -mem=AES256 -mm=Copy out.zip text.txt noise.bin empty maps",
    };
    for (const char* command : commands)
    {
        SCOPED_TRACE(command);
        std::filesystem::remove(at("out.zip"));
        run(command);
        {
            test::CapturingLogger log;
            RefPtr<IFileArchive> archive = mount("out.zip", "Secret");
            ASSERT_TRUE(archive);
            expectTheFiles(*archive);
            EXPECT_TRUE(log.has("Reading encrypted file."));
            for (const std::string& line : log.messages)
                EXPECT_EQ(line.find("Secret"), std::string::npos) << "the password is never logged";
        }
        // One differs only in case, one is empty and one has a character too many. The log is
        // compared as a whole, so nothing may be reported after the wrong password.
        for (const char* password : {"secret", "", "Secret!"})
        {
            test::CapturingLogger log;
            RefPtr<IFileArchive> archive = mount("out.zip", password);
            EXPECT_FALSE(open(*archive, "text.txt")) << password;
            EXPECT_EQ(log.messages, (std::vector<std::string>{"Reading encrypted file.", "Wrong password"}));
        }
        {
            test::CapturingLogger log;
            RefPtr<IFileArchive> archive = mount("out.zip", std::string(129, 'S').c_str());
            EXPECT_FALSE(open(*archive, "text.txt"));
            EXPECT_TRUE(log.has("Wrong password")) << "a password too long for the scheme";
        }

        // One flipped byte in the middle of the ciphertext.
        RefPtr<IFileArchive> archive = mount("out.zip", "Secret");
        const IFileEntryList& list = *archive->getFileList();
        // `list` refers into the archive, so the offset has to be fetched before the archive is
        // released below.
        const u32 offset = list.getFileOffset(u32(list.findFile("text.txt")));
        archive = nullptr;
        Bytes zip = readDiskFile(at("out.zip"));
        // The packed text is far longer than 1000 bytes, so this hits its encrypted data and not
        // the salt or the password check before it. The password is still accepted, and the
        // authentication code has to reveal the change.
        zip[offset + 1000] ^= 0x01;
        writeDiskFile(at("damaged.zip"), zip);
        test::CapturingLogger log;
        EXPECT_FALSE(open(*mount("damaged.zip", "Secret"), "text.txt"));
        EXPECT_TRUE(log.has("Error on encryption check"));
    }
}

TEST_F(ZipArchive, FindsTheAesRecordAmongOtherFieldsAndRefusesOtherCiphers)
{
    if (!haveTool("zip") || !haveTool("7z"))
        GTEST_SKIP() << "zip and 7z are needed";
    run("7z a -tzip -pSecret -mem=AES256 aes.zip text.txt");
    const Bytes zip = readDiskFile(at("aes.zip"));
    ASSERT_EQ(core::loadU16LE(&zip[8]), 99);
    // The extra field follows the name: with `text.txt` it starts at 30 + 8 = 38. The AES record
    // must come first in it, because the code below inserts another field right before that
    // record.
    const size_t extra = 30 + core::loadU16LE(&zip[26]);
    ASSERT_EQ(core::loadU16LE(&zip[extra]), 0x9901);

    // Another field before the AES record; the local header alone describes the entry, so the rest can go.
    Bytes withField(zip.begin(), zip.begin() + std::ptrdiff_t(extra));
    // Two bytes of id, two of length (4) and four of content, 8 bytes in all.
    const Bytes field = {0x55, 0x54, 4, 0, 1, 2, 3, 4};
    withField.insert(withField.end(), field.begin(), field.end());
    withField.insert(withField.end(), zip.begin() + std::ptrdiff_t(extra),
                     zip.begin() + std::ptrdiff_t(extra + core::loadU16LE(&zip[28]) + core::loadU32LE(&zip[18])));
    // The header's extra length must grow by the same 8 bytes, or the data would be taken to start
    // 8 bytes too early.
    core::storeU16LE(&withField[28], u16(core::loadU16LE(&zip[28]) + field.size()));
    writeDiskFile(at("field.zip"), withField);
    EXPECT_EQ(open(*mount("field.zip", "Secret"), "text.txt"), text_);

    Bytes notAes = zip;
    notAes[extra + 6] = 'X'; // the vendor is no longer "AE"
    writeDiskFile(at("notaes.zip"), notAes);
    {
        test::CapturingLogger log;
        EXPECT_FALSE(open(*mount("notaes.zip", "Secret"), "text.txt"));
        EXPECT_EQ(log.messages, (std::vector<std::string>{"Reading encrypted file.", "Error on encryption check"}));
    }

    run("zip -q -P Secret old.zip text.txt empty");
    test::CapturingLogger log;
    RefPtr<IFileArchive> archive = mount("old.zip", "Secret");
    EXPECT_FALSE(open(*archive, "text.txt"));
    // An encrypted entry is refused even when its file was empty, which accounts for the second
    // message.
    EXPECT_FALSE(open(*archive, "empty"));
    EXPECT_EQ(log.messages, std::vector<std::string>(2, "Decryption support not enabled. File cannot be read."));
}

TEST_F(ZipArchive, TurnsToTheCentralDirectoryWhenLocalSizesCannotBeTrusted)
{
    if (!haveTool("zip"))
        GTEST_SKIP() << "zip is needed";
    // Storing without compression to a regular file leaves the sizes in the local headers, which
    // `localHeaders` needs for its walk.
    run("zip -q -0 out.zip text.txt noise.bin empty");
    const Bytes zip = readDiskFile(at("out.zip"));
    const std::vector<size_t> headers = localHeaders(zip);
    ASSERT_EQ(headers.size(), 3u);

    // The second header says its sizes follow the data (and says 0 here); the first is not listed twice.
    Bytes descriptor = zip;
    descriptor[headers[1] + 6] |= 8;
    // Eight bytes from offset 18 cover both the packed and the unpacked size.
    std::fill_n(descriptor.begin() + std::ptrdiff_t(headers[1]) + 18, 8, 0);
    writeDiskFile(at("descriptor.zip"), descriptor);
    // A zip64 marker in place of the sizes.
    Bytes marker = zip;
    std::fill_n(marker.begin() + std::ptrdiff_t(headers[0]) + 18, 8, 0xFF);
    writeDiskFile(at("marker.zip"), marker);
    for (const char* name : {"descriptor.zip", "marker.zip"})
    {
        SCOPED_TRACE(name);
        RefPtr<IFileArchive> archive = mount(name);
        EXPECT_EQ(archive->getFileList()->getFileCount(), 3u);
        EXPECT_EQ(open(*archive, "text.txt"), text_);
        EXPECT_EQ(open(*archive, "noise.bin"), noise_);
    }

    // Without an end record there is no directory to turn to.
    Bytes noEnd = descriptor;
    // The end record takes 22 bytes when the archive has no comment. The list then stays empty,
    // although the first local header is still intact.
    noEnd.resize(noEnd.size() - 22);
    writeDiskFile(at("noend.zip"), noEnd);
    EXPECT_EQ(mount("noend.zip")->getFileList()->getFileCount(), 0u);

    // Data before the first header: nothing is found.
    Bytes leading = {'j', 'u', 'n', 'k'};
    leading.insert(leading.end(), zip.begin(), zip.end());
    writeDiskFile(at("leading.zip"), leading);
    EXPECT_EQ(mount("leading.zip")->getFileList()->getFileCount(), 0u);
}

TEST_F(ZipArchive, RefusesDamagedStreamsAndDataPastTheEnd)
{
    if (!haveTool("zip"))
        GTEST_SKIP() << "zip is needed";
    run("zip -q -9 packed.zip text.txt");
    run("zip -q -0 stored.zip noise.bin");
    const Bytes packed = readDiskFile(at("packed.zip")), stored = readDiskFile(at("stored.zip"));
    auto dataOffset = [](const Bytes& zip) { return 30 + core::loadU16LE(&zip[26]) + core::loadU16LE(&zip[28]); };
    const size_t data = dataOffset(packed);

    Bytes badBlock = packed;
    badBlock[data] = 0xFF; // a deflate block of the type that does not exist
    Bytes tooLarge = packed;
    // The unpacked size at offset 22 becomes 2147483648, one more than a signed 32-bit size can
    // hold.
    core::storeU32LE(&tooLarge[22], 0x80000000);
    // Both cuts also remove the central directory, so the entry is known from its local header
    // alone, which promises more data than is left.
    Bytes cutPacked(packed.begin(), packed.begin() + std::ptrdiff_t(data + 100));
    Bytes cutStored(stored.begin(), stored.begin() + dataOffset(stored) + 1000);
    const struct
    {
        const char* file;
        Bytes bytes;
        const char* entry;
    } cases[] = {
        {"badblock.zip", badBlock, "text.txt"},
        {"toolarge.zip", tooLarge, "text.txt"},
        {"cutpacked.zip", cutPacked, "text.txt"},
        {"cutstored.zip", cutStored, "noise.bin"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        writeDiskFile(at(c.file), c.bytes);
        test::CapturingLogger log;
        RefPtr<IFileArchive> archive = mount(c.file);
        // The damage does not keep the entry out of the list; it is reported when the entry is
        // opened.
        EXPECT_EQ(archive->getFileList()->getFileCount(), 1u);
        EXPECT_FALSE(open(*archive, c.entry));
        EXPECT_EQ(log.messages, std::vector<std::string>{std::string("Error decompressing ") + c.entry});
    }
}

TEST_F(ZipArchive, ReadsTheFirstMemberOfAGzipFile)
{
    if (!haveTool("gzip"))
        GTEST_SKIP() << "gzip is needed";
    // `-n` leaves the name out of the header, so the entry's name has to come from the archive's:
    // `noise.bin.gz` gives `noise.bin`, and `noise.TGZ` gives `noise.tar`.
    run("gzip -k -9 text.txt && gzip -k -n noise.bin && cp noise.bin.gz noise.TGZ");
    // The joined file ends with the noise's size, 40000, while its first member unpacks to the
    // much longer text. A reader that took that number as the exact size would fail here.
    run("cat text.txt.gz noise.bin.gz > both.gz");
    const struct
    {
        const char* file;
        const char* entry;
        const Bytes* bytes;
    } cases[] = {
        {"text.txt.gz", "text.txt", &text_},    // the stored name
        {"noise.bin.gz", "noise.bin", &noise_}, // named after the archive
        {"noise.TGZ", "noise.tar", &noise_},
        {"both.gz", "text.txt", &text_}, // the first member, whatever the last one's size
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        test::CapturingLogger log;
        RefPtr<IFileArchive> archive = mount(c.file);
        ASSERT_TRUE(archive);
        EXPECT_EQ(archive->getType(), ARCHIVE_GZIP);
        ASSERT_EQ(archive->getFileList()->getFileCount(), 1u);
        EXPECT_EQ(archive->getFileList()->getFullFileName(0), path(c.entry));
        EXPECT_EQ(open(*archive, c.entry), *c.bytes);
        EXPECT_TRUE(log.messages.empty());
    }
    EXPECT_EQ(mount("text.txt.gz")->getFileList()->getFileSize(0), text_.size()) << "the trailer's size";

    Bytes cut = readDiskFile(at("text.txt.gz"));
    // The half that is left still has the header with the stored name, so the entry is listed as
    // `text.txt`, but it has lost the end of the stream and the trailer.
    cut.resize(cut.size() / 2);
    writeDiskFile(at("cut.gz"), cut);
    Bytes stored = readDiskFile(at("noise.bin.gz"));
    // Byte 2 of the header is the compression method. As this file stores no name, the entry is
    // called `method` after `method.gz`.
    stored[2] = 0; // not deflate
    writeDiskFile(at("method.gz"), stored);
    test::CapturingLogger log;
    EXPECT_FALSE(open(*mount("cut.gz"), "text.txt"));
    EXPECT_FALSE(open(*mount("method.gz"), "method"));
    EXPECT_EQ(log.messages, (std::vector<std::string>{"Error decompressing text.txt",
                                                      "file has unsupported compression method. method"}));
}

TEST(ZipLoader, KnowsItsNamesContentsAndTypes)
{
    auto loader = makeRef<CArchiveLoader>(nullptr, zipArchiveFormat);
    for (const char* name : {"level.PK3", "Data.ZIP", "a.Gz", "b.TGZ", "a.", "dir.zip/x.pk3"})
        EXPECT_TRUE(loader->isLoadableFileName(name)) << name;
    // The whole extension has to match: `zipx` and `gz2` merely begin with a known one, and `zip`
    // without a dot is no extension.
    for (const char* name : {"a.zipx", "zip", "a.gz2", "a.tar"})
        EXPECT_FALSE(loader->isLoadableFileName(name)) << name;

    const struct
    {
        Bytes bytes;
        bool loadable;
        EArchiveType type;
    } cases[] = {
        {{0x50, 0x4B, 0x03, 0x04}, true, ARCHIVE_ZIP},
        {{0x1F, 0x8B, 0x08, 0x00}, true, ARCHIVE_GZIP},
        {{0x1F, 0x8B, 0x08}, false, ARCHIVE_GZIP},
        {{0x50, 0x4B, 0x05, 0x06}, false, ARCHIVE_ZIP},
        {{}, false, ARCHIVE_ZIP},
    };
    // The type does not depend on the file being loadable: three bytes of a gzip header are too
    // few for `isLoadableFile`, yet the archive is of the gzip type. Contents without the gzip
    // signature, even none at all, give a zip archive.
    for (const auto& c : cases)
    {
        auto file = adopt(createMemoryReadFile(c.bytes.data(), s32(c.bytes.size()), "a.zip", false));
        EXPECT_EQ(loader->isLoadableFile(file), c.loadable) << c.bytes.size();
        // The same file object was just examined by `isLoadableFile`, so the position that check
        // leaves behind must not affect the result.
        auto archive = adopt(loader->createArchiveFromFile(file, true, true));
        ASSERT_TRUE(archive) << "an empty archive, not a failure";
        EXPECT_EQ(archive->getType(), c.type);
        EXPECT_EQ(archive->getFileList()->getFileCount(), 0u);
    }
    EXPECT_FALSE(loader->createArchiveFromFile(nullptr, true, true));
    EXPECT_TRUE(loader->isLoadableType(ARCHIVE_ZIP));
    EXPECT_TRUE(loader->isLoadableType(ARCHIVE_GZIP));
    EXPECT_FALSE(loader->isLoadableType(ARCHIVE_PAK));
}
