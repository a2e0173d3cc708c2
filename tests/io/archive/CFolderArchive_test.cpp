/*
 * Tests mounting a directory of the disk as an archive. The fixture moves the process into a
 * temporary directory, where the tests build small trees, mount them by relative names and compare
 * the listed entries and their contents. Links, case, unreadable directories and the choice of
 * loader are covered too.
 */
#include "ArchiveTesting.h"
#include "TempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace kel;
using namespace kel::io;
using test::entryNames;
using test::member;

namespace
{

// Runs in a temporary working directory, so that relative names can be tried.
struct FolderArchive : ::testing::Test
{
    // The members are set up before this body runs, so the old working directory is noted before
    // it is changed.
    FolderArchive() : previous(std::filesystem::current_path()) { std::filesystem::current_path(temp.path()); }
    // This body runs before the members are destroyed, so the process has left the temporary
    // directory by the time temp goes.
    ~FolderArchive() override { std::filesystem::current_path(previous); }

    // Gives null when mounting fails. The tests use the pointer while fs lives and neither adopt
    // nor drop it.
    IFileArchive* mount(const char* name, bool ignoreCase = false)
    {
        IFileArchive* archive = nullptr;
        return fs->addArchive(name, ignoreCase, false, ARCHIVE_FOLDER, "", &archive) ? archive : nullptr;
    }

    test::TempDirectory temp;
    std::filesystem::path previous;
    RefPtr<IFileSystem> fs = adopt(createFileSystem());
};

} // namespace

TEST_F(FolderArchive, ListsEverythingBelowTheDirectory)
{
    temp.write("media/a.txt", "alpha");
    temp.write("media/maps/b.bsp", "level");
    temp.makeDirectory("media/empty");
    IFileArchive* archive = mount("media");
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->getType(), ARCHIVE_FOLDER);
    const path root = fs->getAbsolutePath("media/");
    EXPECT_EQ(archive->getFileList()->getPath(), root);
    // Directories are entries of their own, marked by a final '/', so an empty one shows up as
    // well.
    EXPECT_EQ(entryNames(*archive->getFileList()),
              (std::vector<std::string>{"empty/", "maps/", "a.txt", "maps/b.bsp"}));
    EXPECT_EQ(archive->getFileList()->getFileSize(u32(archive->getFileList()->findFile("a.txt"))), 5u);

    // The name is relative to the mounted folder. There is no "maps" directly in the working
    // directory, so the file can only come from the mount.
    auto level = adopt(fs->openFile("maps/b.bsp"));
    ASSERT_TRUE(level);
    EXPECT_EQ(level->getFileName(), root + "maps/b.bsp");
    EXPECT_EQ(test::readAll(level), "level");
    // A directory is listed but cannot be opened, either by name or by index.
    EXPECT_EQ(archive->openEntry("maps"), nullptr);
    EXPECT_EQ(archive->openEntryByIndex(u32(archive->getFileList()->findFile("maps", true))), nullptr);
}

TEST_F(FolderArchive, KeepsTheDiskSpellingWhenIgnoringCase)
{
    temp.write("media/Maps/B.BSP", "level");
    IFileArchive* archive = mount("media", true);
    ASSERT_TRUE(archive);
    // The list holds names in lower case, but the file must be opened as "Maps/B.BSP", since a
    // disk that tells case apart has no "maps/b.bsp".
    EXPECT_EQ(entryNames(*archive->getFileList()), (std::vector<std::string>{"maps/", "maps/b.bsp"}));
    EXPECT_EQ(member(*archive, "maps/b.bsp"), "level");
}

TEST_F(FolderArchive, TakesEveryNameAndMountsOnlyDirectories)
{
    // The loader is fetched by its position, so the check below makes sure that it is the folder
    // loader before the rest relies on it.
    const IArchiveLoader* loader = fs->getArchiveLoader(4);
    ASSERT_TRUE(loader->isLoadableType(ARCHIVE_FOLDER));
    temp.write("plain.txt", "x");
    temp.makeDirectory("aaa-first");
    for (const char* name : {"plain.txt", "aaa-first", "", "dir/", "missing"})
        EXPECT_TRUE(loader->isLoadableFileName(name)) << name;
    // As the name check accepts everything, creating the archive is the step that must refuse a
    // plain file and a missing name.
    EXPECT_EQ(loader->createArchive("plain.txt", false, false), nullptr);
    EXPECT_EQ(loader->createArchive("missing", false, false), nullptr);
    auto file = adopt(createReadFile("plain.txt"));
    EXPECT_EQ(loader->createArchiveFromFile(file, false, false), nullptr);

    // The working directory and the list mode are as they were.
    fs->setFileListMode(FILE_LIST_VIRTUAL);
    fs->changeWorkingDirectory("inside");
    auto made = adopt(loader->createArchive("aaa-first", false, false));
    EXPECT_TRUE(made);
    // The call returns the mode it replaces, so it both checks that the virtual mode survived and
    // switches to the native one, whose working directory is checked next.
    EXPECT_EQ(fs->setFileListMode(FILE_LIST_NATIVE), FILE_LIST_VIRTUAL);
    EXPECT_EQ(fs->getWorkingDirectory(), fs->getAbsolutePath("."));
}

TEST_F(FolderArchive, ADirectoryNamedLikeAnArchiveMountsAsAFolder)
{
    temp.write("x.pk3/inside.txt", "in");
    IFileArchive* archive = nullptr;
    ASSERT_TRUE(fs->addArchive("x.pk3", false, false, ARCHIVE_UNKNOWN, "", &archive));
    EXPECT_EQ(archive->getType(), ARCHIVE_FOLDER);
    EXPECT_EQ(member(*archive, "inside.txt"), "in");
    // A folder mounted as "x.pk3" is removed by that name, though its own name ends in '/'.
    EXPECT_TRUE(fs->addArchive("x.pk3"));
    // Mounting the same folder again succeeds without adding a second archive, so a single removal
    // leaves none.
    EXPECT_EQ(fs->getArchiveCount(), 1u);
    EXPECT_TRUE(fs->removeArchiveByPath("x.pk3"));
    EXPECT_EQ(fs->getArchiveCount(), 0u);
}

TEST_F(FolderArchive, LinksBackUpAreNotFollowed)
{
    temp.write("media/a.txt", "a");
    temp.write("other/o.txt", "o");
    temp.makeDirectory("media/sub");
    std::filesystem::create_directory_symlink("..", temp.path() / "media/up");
    std::filesystem::create_directory_symlink(".", temp.path() / "media/self");
    // The target of a link counts from the directory that holds the link, so two steps up from
    // "media/sub" lead to the "other" beside "media".
    std::filesystem::create_directory_symlink("../../other", temp.path() / "media/sub/other");
    IFileArchive* archive = mount("media");
    ASSERT_TRUE(archive);
    // "self" is the directory being walked; "up" leads to its parent, which is walked once, but not down into
    // "media" again.
    const std::vector<std::string> names = entryNames(*archive->getFileList());
    // The directory "other" is reached through "sub" and again through "up", and is listed both
    // times. What ends the walk is a directory that it is already inside, not one it has merely
    // seen before.
    EXPECT_EQ(std::count(names.begin(), names.end(), "sub/other/o.txt"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "a.txt"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "self/"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "up/other/o.txt"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "up/media/"), 0);
    EXPECT_EQ(member(*archive, "sub/other/o.txt"), "o");
}

TEST_F(FolderArchive, LeavesOutWhatCannotBeRead)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "every directory can be read with the rights of root";
    temp.write("media/closed/secret.txt", "s");
    temp.write("media/open.txt", "o");
    ASSERT_EQ(chmod((temp / "media/closed").chars(), 0), 0);
    IFileArchive* archive = mount("media");
    // The rights come back before the assertion, because a failed one leaves the test at once and
    // the directory would stay closed.
    chmod((temp / "media/closed").chars(), 0700);
    ASSERT_TRUE(archive);
    // The closed directory is missing as well, not just the file in it.
    EXPECT_EQ(entryNames(*archive->getFileList()), (std::vector<std::string>{"open.txt"}));
}
