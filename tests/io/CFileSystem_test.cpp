/*
 * Drives a file system made by createFileSystem through mounting, searching, reordering and
 * removing archives, and through its disk files, listings, working directories and XML helpers.
 * Most tests use a fixture whose temporary working directory holds small archives; they share a
 * member name, and its text tells which archive answered. Other archives and loaders, defined
 * here, run hooks while the file system is asking them, and so change it, or drop its last
 * reference, in the middle of a call. addArchiveObject takes over the caller's reference when it
 * succeeds, so the tests hand it a new object or a released RefPtr.
 */
#include "ArchiveTesting.h"
#include "ByteBuilder.h"
#include "CapturingLogger.h"
#include "PakFixture.h"
#include "TempDirectory.h"
#include "kel/io/IAttributes.h"
#include "kel/io/IXMLReader.h"
#include "kel/io/IXMLWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <utility>

using namespace kel;
using namespace kel::io;
using test::entryNames;
using test::makePak;
using test::member;

namespace
{

// Runs in a temporary working directory holding a few archives.
struct FileSystem : ::testing::Test
{
    // The old working directory is noted before the body changes it, for the destructor to return
    // to. All three archives hold "same.txt", each with its own text.
    FileSystem() : previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(temp.path());
        temp.write("one.pak", makePak({{"same.txt", "from one"}, {"only-one.txt", "1"}}));
        temp.write("two.pak", makePak({{"same.txt", "from two"}, {"maps/level.bsp", "level"}}));
        temp.write("three.pak", makePak({{"same.txt", "from three"}}));
        temp.write("disk.txt", "on disk");
    }
    // Runs before the members are destroyed, so the process has left the temporary directory by
    // the time `temp` goes.
    ~FileSystem() override { std::filesystem::current_path(previous); }

    // Gives the whole content, or "<absent>" when nothing opens, so that a missing file is not
    // taken for an empty one.
    std::string open(const char* name)
    {
        auto file = adopt(fs->openFile(name));
        return file ? test::readAll(file) : "<absent>";
    }
    // Base names of the mounted archives in the order they are searched. It needs archives that
    // have a file list: Changing, which returns null for it, must not be mounted here.
    std::vector<std::string> order()
    {
        std::vector<std::string> names;
        for (u32 i = 0; i < fs->getArchiveCount(); ++i)
            names.push_back(fs->getBaseName(fs->getArchive(i)->getFileList()->getPath()).chars());
        return names;
    }

    // Members are destroyed in reverse order: the file system goes first, with the archives it
    // holds, and the directory their files lie in last.
    test::TempDirectory temp;
    std::filesystem::path previous;
    RefPtr<IFileSystem> fs = adopt(createFileSystem());
};

// A loader of its own, to see that the newest loader is asked first.
struct Claiming : IArchiveLoader
{
    // Claims the name, but createArchive then makes nothing, so a mount can succeed only if the
    // file system goes on to the next loader.
    bool isLoadableFileName(const path& name) const override { return name.endsWith(".pak"); }
    bool isLoadableFile(IReadFile*) const override { return false; }
    bool isLoadableType(EArchiveType) const override { return false; }
    IFileArchive* createArchive(const path&, bool, bool) const override
    {
        ++asked;
        return nullptr;
    }
    IFileArchive* createArchiveFromFile(IReadFile*, bool, bool) const override { return nullptr; }
    mutable int asked = 0;
};

/// An archive that holds nothing and, when first asked for a file, runs `whenAsked`.
struct Changing final : IFileArchive
{
    explicit Changing(std::function<void(Changing&)> hook) : whenAsked(std::move(hook)) {}
    IReadFile* openEntry(const path&) override
    {
        ++asked;
        // Moving the hook to a local makes it run once and keeps it alive should it remove this
        // archive. No member is touched after it has run.
        if (auto hook = std::exchange(whenAsked, nullptr))
            hook(*this);
        return nullptr;
    }
    IReadFile* openEntryByIndex(u32) override { return nullptr; }
    const IFileEntryList* getFileList() const override { return nullptr; }
    std::function<void(Changing&)> whenAsked;
    int asked = 0;
};

} // namespace

// An archive asked for a file may mount archives (enough to move the storage) or remove itself or others: the
// walk touches nothing freed, skips none that stays and asks those mounted meanwhile too.
TEST_F(FileSystem, ArchivesThatMountOrRemoveArchivesWhileAsked)
{
    // The test keeps a reference of its own, so that the count of questions can be read whatever
    // happens to the mounted one.
    auto declining = makeRef<Changing>(nullptr);
    auto mountMany = [&](Changing&)
    {
        for (int i = 0; i < 40; ++i)
            fs->addArchiveObject(new Changing(nullptr));
        // Releases a copy, which gives the file system its own reference and leaves `declining`
        // valid.
        fs->addArchiveObject(RefPtr<IFileArchive>(declining).release());
    };
    ASSERT_TRUE(fs->addArchiveObject(new Changing(mountMany)));
    EXPECT_EQ(open("disk.txt"), "on disk");
    // It was mounted while the walk was under way, behind 41 others, and was still asked, exactly
    // once.
    EXPECT_EQ(declining->asked, 1);
    // The first archive, the 40 mounted by its hook, and `declining`.
    EXPECT_EQ(fs->getArchiveCount(), 42u);

    // The ones behind move down after each removal, so index 0 is right every time.
    for (u32 count = fs->getArchiveCount(); count > 0; --count)
        fs->removeArchive(0);
    auto removeItself = [&](Changing& self) { EXPECT_TRUE(fs->removeArchiveObject(&self)); };
    auto removeFirst = [&](Changing&) { EXPECT_TRUE(fs->removeArchive(0)); };
    auto staying = makeRef<Changing>(nullptr);
    ASSERT_TRUE(fs->addArchiveObject(new Changing(removeItself)));
    ASSERT_TRUE(fs->addArchiveObject(RefPtr<IFileArchive>(staying).release()));
    ASSERT_TRUE(fs->addArchiveObject(new Changing(removeFirst)));
    ASSERT_TRUE(fs->addArchive("one.pak"));
    // The walk goes over four archives. The first removes itself, `staying` moves to index 0 and
    // is asked, the third then removes index 0, which is `staying`, and "one.pak" answers. The
    // third and "one.pak" remain, hence the count of 2.
    EXPECT_EQ(open("same.txt"), "from one");
    EXPECT_EQ(staying->asked, 1);
    EXPECT_EQ(fs->getArchiveCount(), 2u);
}

TEST_F(FileSystem, BuiltInLoadersOldestFirst)
{
    // Index 0 is the oldest loader. As mounting asks the newest first, this order also decides
    // which format gets the first try.
    const EArchiveType types[] = {ARCHIVE_PAK, ARCHIVE_NPK, ARCHIVE_TAR, ARCHIVE_WAD, ARCHIVE_FOLDER};
    for (u32 i = 0; i < 5; ++i)
        EXPECT_TRUE(fs->getArchiveLoader(i)->isLoadableType(types[i])) << i;
    // The count itself is one past the last index and gives null.
    EXPECT_EQ(fs->getArchiveLoader(fs->getArchiveLoaderCount()), nullptr);
    EXPECT_EQ(fs->getArchiveCount(), 0u);
}

TEST_F(FileSystem, OpensFromArchivesInMountOrderThenFromTheDisk)
{
    ASSERT_TRUE(fs->addArchive("one.pak"));
    ASSERT_TRUE(fs->addPakArchive("two.pak"));
    // Both archives hold this member; the one mounted first answers, and letter case does not
    // matter.
    EXPECT_EQ(open("SAME.TXT"), "from one");
    EXPECT_EQ(open("maps/level.bsp"), "level");
    EXPECT_EQ(open("disk.txt"), "on disk");
    EXPECT_EQ(open("missing.txt"), "<absent>");
    // Moves "two.pak" one place forward, to the front, so the same name now comes from it.
    EXPECT_TRUE(fs->moveArchive(1, -1));
    EXPECT_EQ(open("same.txt"), "from two");
    auto file = adopt(fs->openFile("disk.txt"));
    EXPECT_EQ(file->getFileName(), fs->getAbsolutePath("disk.txt"));
}

// A disk file carries its resolved name however it was asked for; a name through a missing directory is
// flattened before it is opened, as the absolute name it stands for.
TEST_F(FileSystem, OpensDiskFilesUnderTheirResolvedName)
{
    std::filesystem::create_directory("real");
    temp.write("real/inside.txt", "inside");
    // The link's target is relative to the place of the link, so "linked/inside.txt" and
    // "real/inside.txt" are one file and must report one name.
    std::filesystem::create_directory_symlink("real", "linked");
    const path resolved = fs->getAbsolutePath("real/inside.txt");
    for (const char* name : {"real/inside.txt", "linked/inside.txt", "./linked//inside.txt", "gone/../real/inside.txt",
                             "real\\inside.txt"})
    {
        auto file = adopt(fs->openFile(name));
        ASSERT_TRUE(file) << name;
        EXPECT_EQ(file->getFileName(), resolved) << name;
        EXPECT_EQ(test::readAll(file), "inside") << name;
    }
    // A directory and an empty name open nothing, just as a missing file does.
    for (const char* name : {"real/missing.txt", "linked/missing.txt", "real", "gone/inside.txt", ""})
        EXPECT_EQ(adopt(fs->openFile(name)), nullptr) << name;
}

TEST_F(FileSystem, MountsAPathOnce)
{
    // addArchive gives the archive through its last argument, also when the path was mounted
    // before; comparing the two pointers shows that no second one was made.
    IFileArchive* first = nullptr;
    IFileArchive* again = nullptr;
    ASSERT_TRUE(fs->addArchive("one.pak", true, true, ARCHIVE_UNKNOWN, "secret", &first));
    EXPECT_EQ(first->password, "secret");
    // By another spelling of the same file: no second archive; a new password replaces the old, none keeps it.
    EXPECT_TRUE(fs->addArchive(temp / "one.pak", true, true, ARCHIVE_UNKNOWN, "", &again));
    EXPECT_EQ(again, first);
    EXPECT_EQ(first->password, "secret");
    EXPECT_TRUE(fs->addArchive("./one.pak", true, true, ARCHIVE_PAK, "other"));
    EXPECT_EQ(first->password, "other");
    EXPECT_EQ(fs->getArchiveCount(), 1u);
}

TEST_F(FileSystem, FindsTheFormatByNameOrContent)
{
    // PAK content under a name that does not tell its format, so that the content has to.
    temp.write("data.bin", makePak({{"in.txt", "content"}}));
    IFileArchive* archive = nullptr;
    ASSERT_TRUE(fs->addArchive("data.bin", true, true, ARCHIVE_UNKNOWN, "", &archive));
    EXPECT_EQ(archive->getType(), ARCHIVE_PAK);
    EXPECT_EQ(open("in.txt"), "content");
    // A type that no loader takes, or a file that is none of its type, mounts nothing and says so.
    const test::CapturingLogger logger;
    EXPECT_FALSE(fs->addArchive("disk.txt", true, true, ARCHIVE_TAR));
    EXPECT_FALSE(fs->addArchive("disk.txt", true, true, EArchiveType(makeFourCC('n', 'o', 'n', 'e'))));
    EXPECT_FALSE(fs->addArchive("missing.pak"));
    // One message for each failed call, so the last belongs to "missing.pak".
    ASSERT_EQ(logger.messages.size(), 3u);
    EXPECT_EQ(logger.messages[2], "Could not create archive for: missing.pak");
    EXPECT_EQ(logger.levels[2], LOG_ERROR);
    EXPECT_EQ(fs->getArchiveCount(), 1u);
}

TEST_F(FileSystem, MountsFromAnOpenFile)
{
    const test::CapturingLogger logger;
    auto file = adopt(fs->openFile("one.pak"));
    // Refusing an open file, or null, returns false without a message, whereas addArchive logs an
    // error.
    EXPECT_FALSE(fs->addArchiveFromFile(file, true, true, ARCHIVE_FOLDER));
    EXPECT_FALSE(fs->addArchiveFromFile(nullptr));
    EXPECT_TRUE(logger.messages.empty());
    ASSERT_TRUE(fs->addArchiveFromFile(file, true, true, ARCHIVE_PAK));
    // The file is mounted already: the call succeeds, and the count stays at 1.
    EXPECT_TRUE(fs->addArchiveFromFile(file));
    EXPECT_EQ(fs->getArchiveCount(), 1u);
    file = nullptr; // the archive holds its own reference
    EXPECT_EQ(open("only-one.txt"), "1");
}

TEST_F(FileSystem, MountsAnArchiveLyingInsideAnother)
{
    const std::vector<u8> inner = makePak({{"deep.txt", "deep"}});
    // The string is built from a range, not from a pointer, because archive bytes may contain
    // zeros that would end it early.
    temp.write("outer.pak", makePak({{"inner.pak", std::string(inner.begin(), inner.end())}}));
    ASSERT_TRUE(fs->addArchive("outer.pak"));
    // There is no "inner.pak" on the disk; it can be opened only through "outer.pak", which must
    // be mounted first.
    ASSERT_TRUE(fs->addArchive("inner.pak"));
    EXPECT_EQ(open("deep.txt"), "deep");
    // Known as mounted, and removable, by the name it was mounted with.
    EXPECT_TRUE(fs->addArchive("inner.pak"));
    EXPECT_EQ(fs->getArchiveCount(), 2u);
    EXPECT_TRUE(fs->removeArchiveByPath("inner.pak"));
    EXPECT_EQ(fs->getArchiveCount(), 1u);
    EXPECT_EQ(open("deep.txt"), "<absent>");
}

TEST_F(FileSystem, RemovesArchives)
{
    ASSERT_TRUE(fs->addArchive("one.pak"));
    ASSERT_TRUE(fs->addArchive("two.pak"));
    ASSERT_TRUE(fs->addArchive("three.pak"));
    // With three archives the last index is 2, so 3 is the first that must be refused.
    EXPECT_FALSE(fs->removeArchive(3));
    EXPECT_EQ(fs->getArchive(3), nullptr);
    EXPECT_FALSE(fs->removeArchiveByPath("missing.pak"));
    // Mounted by a relative name and removed by its full path: both stand for the same file.
    EXPECT_TRUE(fs->removeArchiveByPath(temp / "two.pak"));
    EXPECT_EQ(order(), (std::vector<std::string>{"one.pak", "three.pak"}));
    // "three.pak" moved down to index 1 when "two.pak" went.
    EXPECT_TRUE(fs->removeArchiveObject(fs->getArchive(1)));
    EXPECT_FALSE(fs->removeArchiveObject(nullptr));
    EXPECT_TRUE(fs->removeArchive(0));
    EXPECT_EQ(fs->getArchiveCount(), 0u);
}

TEST_F(FileSystem, MovesArchivesAsFarAsTheyGo)
{
    ASSERT_TRUE(fs->addArchive("one.pak"));
    ASSERT_TRUE(fs->addArchive("two.pak"));
    ASSERT_TRUE(fs->addArchive("three.pak"));
    // A move that changes nothing returns false, be it forward from the front or by zero places.
    EXPECT_FALSE(fs->moveArchive(0, -1));
    EXPECT_FALSE(fs->moveArchive(1, 0));
    EXPECT_FALSE(fs->moveArchive(3, -2)); // past the end: nothing moves
    EXPECT_FALSE(fs->moveArchive(7, -5));
    EXPECT_EQ(order(), (std::vector<std::string>{"one.pak", "two.pak", "three.pak"}));
    // Index 5 does not exist, so the archive stops at the last place, 2, and the two behind it
    // move up.
    EXPECT_TRUE(fs->moveArchive(0, 5));
    EXPECT_EQ(order(), (std::vector<std::string>{"two.pak", "three.pak", "one.pak"}));
    EXPECT_TRUE(fs->moveArchive(2, -1));
    EXPECT_EQ(order(), (std::vector<std::string>{"two.pak", "one.pak", "three.pak"}));
    // 2 - 0x7FFFFFFF is far below zero but still fits in 32 bits; the move ends at index 0.
    EXPECT_TRUE(fs->moveArchive(2, -0x7FFFFFFF));
    EXPECT_EQ(order(), (std::vector<std::string>{"three.pak", "two.pak", "one.pak"}));
}

TEST_F(FileSystem, TakesArchiveObjectsAndLoaders)
{
    auto loader = makeRef<Claiming>();
    fs->addArchiveLoader(loader);
    fs->addArchiveLoader(nullptr);
    // One reference is the test's and one the file system's; adding null did nothing.
    EXPECT_EQ(loader->getReferenceCount(), 2);
    ASSERT_TRUE(fs->addArchive("one.pak"));
    // The newest loader was asked once, and since it made nothing an older one mounted the
    // archive.
    EXPECT_EQ(loader->asked, 1);

    auto bytes = makePak({{"object.txt", "object"}});
    auto file = adopt(fs->openMemoryReadFile(bytes.data(), s32(bytes.size()), "object.pak", false));
    // Loader 0 is still the built-in PAK loader, as new ones go behind it. The archive it creates
    // belongs to the caller until addArchiveObject takes it.
    IFileArchive* archive = fs->getArchiveLoader(0)->createArchiveFromFile(file, true, true);
    ASSERT_TRUE(fs->addArchiveObject(archive)); // the file system has the reference now
    EXPECT_FALSE(fs->addArchiveObject(archive));
    EXPECT_FALSE(fs->addArchiveObject(nullptr));
    // Neither did the accepted call add a reference nor the refused one drop any: the single one
    // is the file system's.
    EXPECT_EQ(archive->getReferenceCount(), 1);
    EXPECT_EQ(open("object.txt"), "object");
}

TEST_F(FileSystem, FileExistsInArchivesAndAsRegularDiskFiles)
{
    // With both flags false the member keeps its path as written, yet the lookup below finds it in
    // capitals.
    ASSERT_TRUE(fs->addArchive("two.pak", false, false));
    EXPECT_TRUE(fs->fileExists("MAPS/LEVEL.BSP"));
    EXPECT_FALSE(fs->fileExists("maps"));
    EXPECT_TRUE(fs->fileExists("disk.txt"));
    EXPECT_FALSE(fs->fileExists("missing.txt"));
    temp.makeDirectory("folder");
    // A directory exists on the disk but is no regular file, so it does not count.
    EXPECT_FALSE(fs->fileExists("folder"));
    EXPECT_FALSE(fs->fileExists("."));
}

TEST_F(FileSystem, WorkingDirectories)
{
    temp.makeDirectory("sub");
    const path here = fs->getWorkingDirectory();
    EXPECT_EQ(here, fs->getAbsolutePath("."));
    EXPECT_TRUE(fs->changeWorkingDirectory("sub"));
    EXPECT_EQ(fs->getWorkingDirectory(), here + "/sub");
    // A change that fails must leave the working directory as it was.
    EXPECT_FALSE(fs->changeWorkingDirectory("missing"));
    EXPECT_EQ(fs->getWorkingDirectory(), here + "/sub");

    // Returns the mode it replaces. Each mode has a working directory of its own, and the virtual
    // one starts empty.
    EXPECT_EQ(fs->setFileListMode(FILE_LIST_VIRTUAL), FILE_LIST_NATIVE);
    EXPECT_EQ(fs->getWorkingDirectory(), "");
    // No archive is mounted, so the name is only worked on as text: the first '/' and "." go, "x"
    // and ".." cancel out, and "maps/" is left.
    EXPECT_TRUE(fs->changeWorkingDirectory("/maps/./x/.."));
    EXPECT_EQ(fs->getWorkingDirectory(), "maps/");
    EXPECT_EQ(fs->setFileListMode(FILE_LIST_NATIVE), FILE_LIST_VIRTUAL);
    EXPECT_EQ(fs->getWorkingDirectory(), here + "/sub");
}

TEST_F(FileSystem, ListsTheDisk)
{
    temp.makeDirectory("dir");
    auto list = adopt(fs->createFileList());
    const path here = fs->getWorkingDirectory() + "/";
    EXPECT_EQ(list->getPath(), here);
    std::vector<std::string> expected;
    // Directories come first, then files by name. The native list has an entry for the parent but
    // none for the directory itself.
    for (const char* name : {"../", "dir/", "disk.txt", "one.pak", "three.pak", "two.pak"})
        expected.push_back(std::string(here.chars()) + name);
    EXPECT_EQ(entryNames(*list), expected);
    // "on disk" is 7 bytes long.
    EXPECT_EQ(list->getFileSize(u32(list->findFile(here + "disk.txt"))), 7u);
    EXPECT_EQ(list->getFileName(u32(list->findFile(here + "disk.txt"))), "disk.txt");
}

TEST_F(FileSystem, ListsTheMountedArchives)
{
    ASSERT_TRUE(fs->addArchive("two.pak", false, false));
    const std::vector<u8> wad = []
    {
        // A WAD with a single lump: the header is three fields of four bytes, so the entry that
        // follows it starts at byte 12.
        test::ByteBuilder bytes;
        bytes.text("WAD3").u32le(1).u32le(12).u32le(0).u32le(0).u32le(0).u8le(0x43).zeros(3).field("LUMP", 16);
        return bytes.bytes();
    }();
    ASSERT_TRUE(test::mountBytes(*fs, wad, "t.wad", ARCHIVE_WAD, false, false));
    fs->setFileListMode(FILE_LIST_VIRTUAL);
    // At the top: members without a separator and those that begin with one alike.
    auto top = adopt(fs->createFileList());
    // The list holds only what lies directly at the top: "maps/level.bsp" is left out, and "maps"
    // gets no entry either.
    EXPECT_EQ(entryNames(*top), (std::vector<std::string>{"/./", "/../", "/LUMP.wal2", "same.txt"}));
    fs->changeWorkingDirectory("maps");
    auto maps = adopt(fs->createFileList());
    EXPECT_EQ(entryNames(*maps), (std::vector<std::string>{"maps/./", "maps/../", "maps/level.bsp"}));
    // Index 2 comes after the two dot entries; "level" has 5 bytes.
    EXPECT_EQ(maps->getFileSize(2), 5u);
}

TEST_F(FileSystem, WritesFiles)
{
    {
        // The block ends the life of the writer, so that the file is closed before it is read
        // back.
        auto file = adopt(fs->openWriteFile("written.txt"));
        ASSERT_TRUE(file);
        EXPECT_EQ(file->write("abc", 3), 3);
    }
    EXPECT_EQ(open("written.txt"), "abc");
    auto list = adopt(fs->createEmptyFileList("a\\b", true, false));
    EXPECT_EQ(list->getPath(), "a/b");
    EXPECT_EQ(list->getFileCount(), 0u);
}

TEST_F(FileSystem, HandsOutXMLReadersWritersAndAttributes)
{
    // A file that cannot be opened, or a null one, gives null and not an empty reader.
    EXPECT_EQ(fs->openXMLReader("absent.xml"), nullptr);
    EXPECT_EQ(fs->openXMLReader8("absent.xml"), nullptr);
    EXPECT_EQ(fs->openXMLReaderFromFile(nullptr), nullptr);
    EXPECT_EQ(fs->openXMLReader8FromFile(nullptr), nullptr);
    EXPECT_EQ(fs->openXMLWriterFromFile(nullptr), nullptr);

    {
        auto writer = adopt(fs->openXMLWriter("written.xml"));
        ASSERT_TRUE(writer);
        writer->writeXMLHeader(); // the byte-order mark tells the reader the width
        writer->writeElement(L"root", true);
        EXPECT_FALSE(writer->hasWriteFailed());
    }
    // The reader keeps its own reference to the file it was made from.
    auto reader = adopt(fs->openXMLReader("written.xml"));
    ASSERT_TRUE(reader);
    bool sawRoot = false;
    // Reads to the end, as other nodes may come before the root element.
    while (reader->read())
        sawRoot = sawRoot || std::wstring_view(reader->getNodeName()) == L"root";
    EXPECT_TRUE(sawRoot);

    // The same file, written from wide strings, must open in the narrow reader too.
    auto narrow = adopt(fs->openXMLReader8("written.xml"));
    EXPECT_TRUE(narrow);
    auto attributes = adopt(fs->createAttributes());
    ASSERT_TRUE(attributes);
    EXPECT_EQ(attributes->getAttributeCount(), 0u);
}

namespace
{

using Hook = std::function<void()>;

/// An archive and an archive loader of the application that run a hook whenever the file system asks them
/// anything; the archive runs another when it is destroyed, the loader tells.
struct HookArchive final : IFileArchive
{
    explicit HookArchive(Hook whenAsked) : hook(std::move(whenAsked)) {}
    ~HookArchive() override
    {
        // Empty unless a test sets it, and calling an empty std::function would throw.
        if (onDestroy)
            onDestroy();
    }
    IReadFile* openEntry(const path&) override { return ask<IReadFile*>(); }
    IReadFile* openEntryByIndex(u32) override { return ask<IReadFile*>(); }
    const IFileEntryList* getFileList() const override { return ask<const IFileEntryList*>(); }
    template <class T>
    T ask() const
    {
        // Runs at every question, unlike the hook of Changing, so a hook that may act only once
        // has to keep count itself.
        hook();
        return nullptr;
    }
    Hook hook, onDestroy;
};

struct HookArchiveLoader final : IArchiveLoader
{
    // `destroyed` may be null; otherwise it must outlive the loader, whose destructor writes to
    // it.
    HookArchiveLoader(Hook whenAsked, bool* destroyed = nullptr) : hook(std::move(whenAsked)), gone(destroyed) {}
    ~HookArchiveLoader() override
    {
        if (gone)
            *gone = true;
    }
    bool isLoadableFileName(const path&) const override { return ask<bool>(); }
    bool isLoadableFile(IReadFile*) const override { return ask<bool>(); }
    // Takes every type, while the other questions answer false or null: the file system gets as
    // far as asking it, and the mount still fails.
    bool isLoadableType(EArchiveType) const override { return true; }
    IFileArchive* createArchive(const path&, bool, bool) const override { return ask<IFileArchive*>(); }
    IFileArchive* createArchiveFromFile(IReadFile*, bool, bool) const override { return ask<IFileArchive*>(); }
    template <class T>
    T ask() const
    {
        hook();
        return T{};
    }
    Hook hook;
    bool* gone;
};

} // namespace

// The application's last reference to a file system may go from inside one of its calls, in an archive or an
// archive loader that the call asked: the call ends without touching what was freed, and the file system goes
// when it returns, with the loaders it held.
TEST(FileSystemLifetime, TheLastReferenceDroppedInsideACallEndsItAfterIt)
{
    // Each row has a name for the trace and a call that must reach `dropLast`. The mounted archive
    // starts with it as its hook; rows that want the drop to come from elsewhere silence that hook
    // first.
    const std::pair<const char*, std::function<void(IFileSystem&, HookArchive&, const Hook&)>> calls[] = {
        {"openFile", [](IFileSystem& fs, HookArchive&, const Hook&) { EXPECT_EQ(fs.openFile("x.txt"), nullptr); }},
        {"openXMLReader",
         [](IFileSystem& fs, HookArchive&, const Hook&) { EXPECT_EQ(fs.openXMLReader("x.xml"), nullptr); }},
        {"openXMLReader8",
         [](IFileSystem& fs, HookArchive&, const Hook&) { EXPECT_EQ(fs.openXMLReader8("x.xml"), nullptr); }},
        {"fileExists", [](IFileSystem& fs, HookArchive&, const Hook&) { EXPECT_FALSE(fs.fileExists("x.txt")); }},
        {"createFileList",
         [](IFileSystem& fs, HookArchive&, const Hook&)
         {
             fs.setFileListMode(FILE_LIST_VIRTUAL);
             // The list must stay usable although the file system may be gone. The archive gave no
             // file list, so only the two dot entries are in it.
             EXPECT_EQ(adopt(fs.createFileList())->getFileCount(), 2u); // "." and ".."
         }},
        {"removeArchiveByPath",
         [](IFileSystem& fs, HookArchive&, const Hook&) { EXPECT_FALSE(fs.removeArchiveByPath("x.pak")); }},
        {"removeArchive, by the archive's destructor",
         [](IFileSystem& fs, HookArchive& archive, const Hook& dropLast)
         {
             archive.hook = [] {};
             // The file system holds the only reference to the archive, so removing it runs the
             // destructor, and with it the drop, inside removeArchive.
             archive.onDestroy = dropLast;
             EXPECT_TRUE(fs.removeArchive(0));
         }},
        {"addArchive, by a loader",
         [](IFileSystem& fs, HookArchive& archive, const Hook& dropLast)
         {
             // Without this the archive could drop the file system first, and the loader's turn
             // would go untested.
             archive.hook = [] {};
             fs.addArchiveLoader(makeRef<HookArchiveLoader>(dropLast).get());
             EXPECT_FALSE(fs.addArchive("x.hook"));
         }},
        {"addArchiveFromFile, by a loader",
         [](IFileSystem& fs, HookArchive& archive, const Hook& dropLast)
         {
             archive.hook = [] {};
             fs.addArchiveLoader(makeRef<HookArchiveLoader>(dropLast).get());
             static const char bytes[] = "not an archive";
             // 14 is the length of the text without its final zero. The temporary RefPtr keeps the
             // file until the call has returned.
             EXPECT_FALSE(fs.addArchiveFromFile(adopt(fs.openMemoryReadFile(bytes, 14, "x.hook", false)).get()));
         }},
    };
    for (const auto& [what, call] : calls)
    {
        SCOPED_TRACE(what);
        // A bare pointer, because the hook gives up the only reference; a RefPtr would drop it a
        // second time.
        IFileSystem* fs = createFileSystem();
        int drops = 0;
        const Hook dropLast = [&]
        {
            // The hook may run several times in one call, and only the first may drop: by a later
            // one the reference is already spent.
            if (drops++ == 0)
                fs->drop();
        };
        bool gone = false;
        // The temporary RefPtr lets go at the end of the line, which leaves the file system as
        // sole owner. So `gone` turns true only when the file system releases its loaders.
        fs->addArchiveLoader(makeRef<HookArchiveLoader>([] {}, &gone).get());
        auto archive = makeRef<HookArchive>(dropLast);
        ASSERT_TRUE(fs->addArchiveObject(RefPtr<IFileArchive>(archive).release()));
        // Taken while `archive` still points to it; the reference stays valid only as long as the
        // file system keeps the archive.
        HookArchive& mounted = *archive;
        archive = nullptr; // the file system holds it alone
        call(*fs, mounted, dropLast);
        EXPECT_GE(drops, 1);
        EXPECT_TRUE(gone);
        // If no hook ran, the reference was never given up and has to be dropped here, or the file
        // system would leak.
        if (drops == 0)
            fs->drop();
    }
}
