/*
 * Exercises a table of Quake 3 shaders that fills itself from script files on demand. A test
 * writes scripts into a temporary directory, mounts it through the fixture and then asks the table
 * for names. An unknown name makes the table work out a script path, read that script once and
 * search again, so the order of writing, mounting and asking matters. The last test runs without a
 * file system and looks at the stored entries alone.
 */
#include "CapturingLogger.h"
#include "TempDirectory.h"
#include "kel/io/IFileSystem.h"
#include "scene/formats/quake3/CShaderTable.h"

#include <gtest/gtest.h>

namespace kel::scene::quake3
{
namespace
{

struct ShaderTable : ::testing::Test
{
    /// Mounts the directory afresh, so that the file system sees what was written since.
    void mount()
    {
        // On the first call nothing is mounted yet, so the result of the removal is not checked.
        fileSystem->removeArchiveByPath(directory.path().c_str());
        EXPECT_TRUE(fileSystem->addFolderArchive(directory.path().c_str(), true, false));
    }

    // Declared before the file system, so it is destroyed after it, once nothing has the directory
    // mounted.
    test::TempDirectory directory;
    RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
};

TEST_F(ShaderTable, AMissingShaderReadsTheScriptOfItsDirectoryOnce)
{
    directory.write("scripts/base_wall.shader", "textures/base_wall/concrete\n{\n{\nmap $lightmap\n}\n}\n");
    mount();
    CShaderTable table(fileSystem.get());

    // Case and backslashes do not matter in a lookup, and the stored name has the plain form. The
    // part between the last two slashes, base_wall, names the script.
    const SShader* concrete = table.getShader("Textures\\Base_Wall\\Concrete");
    ASSERT_NE(concrete, nullptr);
    EXPECT_EQ(concrete->name, "textures/base_wall/concrete");
    // The script has two brace pairs, so the count includes one group besides those written in
    // braces.
    EXPECT_EQ(concrete->getGroupCount(), 3u);
    EXPECT_EQ(table.getShader("textures/base_wall/concrete"), concrete);

    // The script is not read again, even when it has changed since.
    directory.write("scripts/base_wall.shader", "textures/base_wall/metal\n{\n}\n");
    // Without a fresh mount, a null result could come from an outdated file list instead of from
    // the table's own memory.
    mount();
    EXPECT_EQ(table.getShader("textures/base_wall/metal"), nullptr);
    EXPECT_EQ(table.size(), 1u);

    // A missing script is remembered as well.
    EXPECT_EQ(table.getShader("textures/gothic/floor"), nullptr);
    directory.write("scripts/gothic.shader", "textures/gothic/floor\n{\n}\n");
    mount();
    EXPECT_EQ(table.getShader("textures/gothic/floor"), nullptr);
}

TEST_F(ShaderTable, TheScriptNameFollowsTheSecondLastSlash)
{
    directory.write("shaders/b.shader", "a/b/c\n{\n}\n");
    directory.write("shaders.shader", "plain\n{\n}\nx/plain\n{\n}\n");
    mount();
    CShaderTable table(fileSystem.get(), "shaders");
    // The second last slash of "a/b/c" stands before b, which leads to shaders/b.shader. "plain"
    // has no slash and leads to shaders.shader, the script directory's own name with the
    // extension.
    EXPECT_NE(table.getShader("a/b/c"), nullptr);
    EXPECT_NE(table.getShader("plain"), nullptr);
    EXPECT_NE(table.getShader("x/plain"), nullptr) << "found in the script read for \"plain\"";
}

TEST_F(ShaderTable, LoadingAFileByNameStoresItsShaders)
{
    directory.write("scripts/common.shader", "first\n{\n}\nsecond\n{\n}\nfirst\n{\nsort opaque\n}\n");
    mount();
    test::CapturingLogger log;
    CShaderTable table(fileSystem.get(), "scripts", 1);
    // With true the name is that of a file. The result is null even though the load succeeds; the
    // shaders are then found by their own names.
    EXPECT_EQ(table.getShader("scripts/common.shader", true), nullptr);
    EXPECT_TRUE(log.saw("quake3:getShader Load shader"));
    ASSERT_EQ(table.size(), 3u);

    // Ids are places in the table; the first of two equal names is the one found.
    const SShader* first = table.getShader("first");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->id, 0);
    // Only the later of the two equal entries has the sort key, so its absence shows which one was
    // returned.
    EXPECT_FALSE(first->getGroup(1)->hasKey("sort"));
    EXPECT_EQ(table.get(2)->id, 2);
    EXPECT_EQ(table.get(3), nullptr);

    // Only archive entries and regular files are read.
    EXPECT_EQ(table.getShader("/dev/zero", true), nullptr);
    EXPECT_EQ(table.size(), 3u);
}

TEST_F(ShaderTable, VerboseLookupsAreLogged)
{
    mount();
    test::CapturingLogger log;
    CShaderTable table(fileSystem.get(), "scripts", 2);
    // An entry may be added without groups and still counts as found.
    table.add("known", nullptr);
    EXPECT_NE(table.getShader("KNOWN"), nullptr);
    EXPECT_EQ(table.getShader("textures/gone/x"), nullptr);
    // The message gives the name as asked for and then as stored.
    EXPECT_TRUE(log.saw("KNOWN found known"));
    EXPECT_TRUE(log.saw("scripts/gone.shader for textures/gone/x failed"));
}

TEST(ShaderTableEntries, StayInPlaceWhileTheTableGrows)
{
    CShaderTable table(nullptr);
    // The address is kept while 1000 more entries arrive. Storage that moved its elements when
    // growing would leave this pointer, and those held by callers, dangling.
    const SShader* noShader = &table.add("noshader", makeRef<SGroupList>());
    for (u32 i = 0; i < 1000; ++i)
        table.add(core::stringc(i), nullptr);
    EXPECT_EQ(table.getShader("noshader"), noShader);
    // "noshader" has id 0, so the entry named "999" is at 999 + 1 = 1000.
    EXPECT_EQ(table.getShader("999")->id, 1000);
    EXPECT_EQ(table.getShader("textures/none/here"), nullptr) << "no file system: nothing is read";
}

} // namespace
} // namespace kel::scene::quake3
