/*
 * Tests the path functions of the file system and the matching of file extensions. Flattening,
 * directory parts, base names and extensions are checked with tables of inputs and expected
 * results, which need no files. Absolute and relative paths are tried both on names that exist in
 * a temporary directory and on names that do not.
 */
#include "TempDirectory.h"

#include "kel/core/RefPtr.h"
#include "kel/io/IFileSystem.h"
#include "kel/io/matchFileExtension.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace kel;
using namespace kel::io;

namespace
{

// One row of a table: the text given and the text expected back.
struct PathCase
{
    const char* in;
    const char* out;
};

class PathOperations : public ::testing::Test
{
protected:
    path flatten(const char* text, const char* root = "/") const
    {
        path directory(text);
        return fs->flattenPath(directory, root);
    }
    path cwd() const
    {
        char buffer[4096];
        return path(getcwd(buffer, sizeof buffer));
    }

    RefPtr<IFileSystem> fs = adopt(createFileSystem());
};

} // namespace

TEST_F(PathOperations, FlattenPathWithTheRootSlash)
{
    // A ".." removes the name before it, and stays when there is none left to remove. In
    // "a/../../b" the first one takes away "a" and the second is kept, giving "../b/". In
    // "../a/../.." the last one may not cancel the leading "..", so two remain. An empty text
    // gives the root, but "." gives nothing.
    const PathCase cases[] = {
        {"", "/"},
        {"a", "a/"},
        {"a\\b\\c", "a/b/c/"},
        {"./a/./b", "a/b/"},
        {"a/b/../c", "a/c/"},
        {"a/b/c/../..", "a/"},
        {"a/./../b", "b/"},
        {"a/../../b", "../b/"},
        {"../x", "../x/"},
        {"/abs/path", "/abs/path/"},
        {".", ""},
        // A doubled '/' is one separator; only a leading '/' is the root, which ".." never removes.
        {"x//y", "x/y/"},
        {"/a/b/../../c", "/c/"},
        {"/y/..", "/"},
        {"../a/../..", "../../"},
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(flatten(c.in), c.out) << '"' << c.in << '"';
}

TEST_F(PathOperations, FlattenPathWithTheEmptyRoot)
{
    EXPECT_EQ(flatten("", ""), "");
    // The root argument takes the place of the leading '/', so an empty one makes the result
    // relative and "base/" puts the path below "base".
    EXPECT_EQ(flatten("/abs/path", ""), "abs/path/");
    EXPECT_EQ(flatten("x//y", ""), "x/y/");
    EXPECT_EQ(flatten("/y/..", ""), "");
    EXPECT_EQ(flatten("/a", "base/"), "base/a/");
}

TEST_F(PathOperations, DirectoryPart)
{
    // The result is what stands before the last separator of either kind. "/a" has one with
    // nothing before it and gives an empty text; a name without any gives ".".
    const PathCase cases[] = {
        {"dir/file.txt", "dir"},
        {"dir\\sub/file", "dir\\sub"},
        {"x/y/", "x/y"},
        {"/a", ""},
        {"a", "."},
        {".hidden", "."},
        {"", "."},
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(fs->getDirectoryPart(c.in), c.out) << '"' << c.in << '"';
}

TEST_F(PathOperations, BaseName)
{
    // The base name of one input, with its extension kept and with it cut off.
    struct BaseCase
    {
        const char* in;
        const char* kept;
        const char* cut;
    };
    // Only a dot after the last separator counts, so "dir.d/file" has no extension. Just the last
    // extension is cut: "a.tar.gz" becomes "a.tar", and ".hidden", being all extension, becomes
    // empty.
    const BaseCase cases[] = {
        {"dir/file.txt", "file.txt", "file"},
        {"a.tar.gz", "a.tar.gz", "a.tar"},
        {"dir.d/file", "file", "file"},
        {"dir\\file.x", "file.x", "file"},
        {"file.", "file.", "file"},
        {".hidden", ".hidden", ""},
        {"dir/", "", ""},
        {"", "", ""},
    };
    for (const BaseCase& c : cases)
    {
        EXPECT_EQ(fs->getBaseName(c.in, true), c.kept) << '"' << c.in << '"';
        EXPECT_EQ(fs->getBaseName(c.in, false), c.cut) << '"' << c.in << '"';
    }
}

TEST_F(PathOperations, AbsolutePathOfWhatExists)
{
    const test::TempDirectory temp;
    temp.write("dir/file.txt", "x");
    const path real = fs->getAbsolutePath(temp / "dir");
    EXPECT_NE(real.lastChar(), '/');
    // The expected texts are built on an answer of the function itself, so they hold even if the
    // temporary directory is reached through a link. A trailing '/' is kept when given and not
    // added otherwise.
    EXPECT_EQ(fs->getAbsolutePath(temp / "dir/"), real + "/");
    EXPECT_EQ(fs->getAbsolutePath(temp / "dir/./../dir/file.txt"), real + "/file.txt");
    EXPECT_EQ(fs->getAbsolutePath("/"), "/");
}

TEST_F(PathOperations, AbsolutePathOfWhatDoesNotExist)
{
    // Two different names stay two different names, taken from the working directory.
    const path here = cwd();
    EXPECT_EQ(fs->getAbsolutePath("no-such-dir/a.jpg"), here + "/no-such-dir/a.jpg");
    EXPECT_EQ(fs->getAbsolutePath("no-such-dir\\b.jpg"), here + "/no-such-dir/b.jpg");
    // The ".." is resolved from the text alone, as there is no directory on disk to ask.
    EXPECT_EQ(fs->getAbsolutePath("no-such-dir/x/../y/"), here + "/no-such-dir/y/");
    EXPECT_EQ(fs->getAbsolutePath("/no-such-dir/a/../b.jpg"), "/no-such-dir/b.jpg");
    EXPECT_EQ(fs->getAbsolutePath(""), here);
}

TEST_F(PathOperations, RelativePath)
{
    // The two share "/no-such-dir/a", so the way leads one step up out of "d" and then down to
    // "b/c.txt".
    EXPECT_EQ(fs->getRelativePath("/no-such-dir/a/b/c.txt", "/no-such-dir/a/d"), "../b/c.txt");
    EXPECT_EQ(fs->getRelativePath("/no-such-dir/a/b/c.txt", "/no-such-dir/a/b"), "c.txt");
    EXPECT_EQ(fs->getRelativePath("/no-such-dir/a/b/c.tar.gz", "/no-such-dir/x/y"), "../../a/b/c.tar.gz");
    // The last component is copied as it stands: a name ending in '.' names another file than without it.
    EXPECT_EQ(fs->getRelativePath("/no-such-dir/a/b/file.", "/no-such-dir/a"), "b/file.");
    // With either argument empty, the first one comes back unchanged.
    EXPECT_EQ(fs->getRelativePath("", "/a"), "");
    EXPECT_EQ(fs->getRelativePath("x/y", ""), "x/y");

    const test::TempDirectory temp;
    temp.write("media/maps/e1.bsp", "x");
    temp.makeDirectory("media/textures");
    // The '/' at the end of the directory must not count as another level, or there would be two
    // steps up.
    EXPECT_EQ(fs->getRelativePath(temp / "media/maps/e1.bsp", temp / "media/textures/"), "../maps/e1.bsp");
}

TEST(FileExtension, TheTextAfterTheLastDotMatchesOneOfTheGivenInAnyCase)
{
    // Extensions are compared whole, so "gz" does not match "tgz". A name without a dot has no
    // extension: "obj" does not match "obj", and the empty name does not match even the empty
    // alternatives.
    const struct
    {
        const c8* name;
        std::string_view ext1, ext2, ext3;
        bool match;
    } cases[] = {
        {"a.obj", "obj", "", "", true},
        {"dir.x/A.OBJ", "obj", "", "", true},
        {"a.tar.gz", "zip", "pk3", "gz", true},
        {"a.gz", "tgz", "", "", false},
        {"obj", "obj", "", "", false},
        // An empty alternative equals the empty extension of a name ending in '.'.
        {"a.", "obj", "", "", true},
        {"a.", "obj", "ply", "stl", false},
        {"", "", "", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchFileExtension(c.name, c.ext1, c.ext2, c.ext3), c.match) << c.name << " " << c.ext1;
}
