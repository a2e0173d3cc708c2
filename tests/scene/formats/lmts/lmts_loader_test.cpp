/*
 * Builds small LMTS files in memory with LMTSFile, loads them through the fixture's loader and
 * checks the mesh buffers, materials and log messages that come out. The loads go through
 * createMesh on a loader that lives as long as one test, so a test that loads repeatedly also
 * shows that nothing carries over from one file to the next. Positions need no tables: triangle t
 * lies at x = t, so a vertex position tells which triangle it came from. Failures are checked
 * twice, by the null mesh and by the message a CapturingLogger catches during the load.
 */
#include "scene/formats/lmts/CLMTSMeshLoader.h"

#include "../LevelScene.h"
#include "ByteBuilder.h"
#include "CapturingLogger.h"
#include "LMTSFileBuilder.h"
#include "MemoryFiles.h"
#include "TempDirectory.h"
#include "kel/io/IAttributes.h"
#include "kel/io/IFileSystem.h"
#include "kel/io/IReadFile.h"
#include "kel/scene/CMeshBuffer.h"
#include "kel/scene/IAnimatedMesh.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/IImage.h"
#include "kel/video/IImagePresenter.h"
#include "kel/video/ITexture.h"

#include <bit>
#include <gtest/gtest.h>

using namespace kel;
using namespace kel::scene;
using Buffer = CMeshBuffer<video::SVertexTwoCoords>;

namespace
{

using test::LMTSFile;
using test::Subset;
using test::Texture;

struct LMTSLoader : test::LevelScene
{
    RefPtr<CLMTSMeshLoader> loader = makeRef<CLMTSMeshLoader>(fileSystem.get(), driver.get(), scene->getParameters());

    RefPtr<IAnimatedMesh> load(const LMTSFile& file) { return load(file.bytes()); }
    RefPtr<IAnimatedMesh> load(const std::vector<u8>& bytes)
    {
        // The temporary read file lives until the end of this statement, so it is there for the
        // whole createMesh call and let go right after.
        return adopt(loader->createMesh(test::readFile(bytes, "level.lmts").get()));
    }
};

TEST_F(LMTSLoader, BothByteOrdersAndPaddedRecordsGiveTheSameMesh)
{
    // Big-endian comes again after little-endian because the loader is the same object throughout:
    // a byte order remembered from the file before would break the third round.
    for (bool bigEndian : {true, false, true})
        for (bool padded : {false, true})
        {
            SCOPED_TRACE(testing::Message() << bigEndian << padded);
            LMTSFile file;
            file.bigEndian = bigEndian;
            if (padded)
            {
                // Each record grows past its known fields (24 to 32, 12 to 16, 28 to 36) and the
                // builder fills the rest with zeros, so the loader has to step by the sizes in the
                // header.
                file.headerSize = 32;
                file.subsetSize = 16;
                file.vertexSize = 36;
            }
            // The middle subset is empty but still gets a buffer, which keeps buffer numbers equal
            // to subset numbers here.
            file.subsets = {{0, 2}, {2, 0}, {2, 1}};
            file.triangles = 3;
            auto mesh = load(file);
            ASSERT_TRUE(mesh);
            EXPECT_EQ(mesh->getMeshType(), ANIMATED_MESH_LMTS);
            ASSERT_EQ(mesh->getMeshBufferCount(), 3u);
            const Buffer& pair = buffer(mesh.get(), 0);
            ASSERT_EQ(pair.vertices.size(), 6u);
            for (u16 i = 0; i < 6; ++i)
                EXPECT_EQ(pair.indices[i], i);
            // Vertex 4 is corner 1 of triangle 1: x = 1 + 1 = 2, and its second coordinates are
            // the corner's own (1, 0). Normal and colour are not in the file.
            const video::SVertexTwoCoords& v = pair.vertices[4];
            EXPECT_EQ(v.position, core::vector3df(2, 0, 0));
            EXPECT_EQ(v.normal, core::vector3df(0, 0, 1));
            EXPECT_EQ(v.color, video::SColor(0xFFFFFFFF));
            EXPECT_EQ(v.texCoords, core::vector2df(0.25f, 0.75f));
            EXPECT_EQ(v.texCoords2, core::vector2df(1, 0));
            EXPECT_EQ(buffer(mesh.get(), 1).vertices.size(), 0u);
            EXPECT_EQ(buffer(mesh.get(), 2).vertices[0].position, core::vector3df(2, 0, 0));
            EXPECT_EQ(mesh->getBoundingBox(), core::box3df(0, 0, 0, 3, 1, 0));
        }
}

TEST_F(LMTSLoader, TexturesAndLightMapsComeFromTheirOwnLists)
{
    writePicture("wall.bmp");
    writePicture("light.bmp");
    scene->getParameters()->setString("LMTS_TexturePath", (folder / "").data());
    LMTSFile file;
    // Flag 1 marks a light map, so the records split into textures {wall} and light maps {light,
    // missing}, while subsets number the records as they stand in the file.
    file.textures = {{"wall.bmp"}, {"light.bmp", 1}, {"missing.bmp", 1}};
    // The texture number 1 names a light-map record: its place in the light maps picks the texture.
    file.subsets = {{0, 1, 0, 1}, {0, 1, 1, 2}, {0, 1, 0, 9}};
    file.triangles = 1;
    test::CapturingLogger log;
    auto mesh = load(file);
    ASSERT_TRUE(mesh);
    EXPECT_TRUE(log.saw("LMTS WARNING: Texture does not exist"));
    EXPECT_TRUE(log.saw("missing.bmp"));

    const video::SMaterial& lit = buffer(mesh.get(), 0).getMaterial();
    ASSERT_TRUE(lit.TextureLayer[0].Texture && lit.TextureLayer[1].Texture);
    EXPECT_TRUE(named(lit.TextureLayer[0].Texture, "/wall.bmp"));
    EXPECT_TRUE(named(lit.TextureLayer[1].Texture, "/light.bmp"));
    EXPECT_EQ(lit.MaterialType, video::MATERIAL_LIGHTMAP);
    EXPECT_FALSE(lit.Lighting);
    // Buffer 1 asks for the missing picture and buffer 2 for record 9 of three; both fall back to
    // a solid material and keep the wall.
    for (u32 b : {1u, 2u})
    {
        const video::SMaterial& unlit = buffer(mesh.get(), b).getMaterial();
        EXPECT_EQ(unlit.TextureLayer[0].Texture, lit.TextureLayer[0].Texture) << b;
        EXPECT_FALSE(unlit.TextureLayer[1].Texture) << b;
        EXPECT_EQ(unlit.MaterialType, video::MATERIAL_SOLID) << b;
        EXPECT_FALSE(unlit.Lighting) << b;
    }
}

TEST_F(LMTSLoader, WrongIdsAndShortFilesGiveNullWithAReason)
{
    const c8* messages[] = {"LMTS ERROR: wrong header magic id!", "LMTS ERROR: wrong texture magic id!",
                            "LMTS ERROR: wrong subset magic id!", "LMTS ERROR: wrong triangle magic id!"};
    for (u32 block = 0; block < 4; ++block)
    {
        LMTSFile file;
        file.subsets = {{0, 1}};
        file.triangles = 1;
        // This value matches none of the four ids in either byte order; the other blocks stay
        // valid, so the message must name the block at fault.
        file.ids[block] = 0x12345678;
        test::CapturingLogger log;
        EXPECT_FALSE(load(file)) << block;
        EXPECT_TRUE(log.has(messages[block])) << block;
    }

    LMTSFile file;
    file.textures = {{"a.bmp"}};
    file.subsets = {{0, 1}};
    file.triangles = 1;
    const std::vector<u8> whole = file.bytes();
    // Every proper prefix is tried, from the empty file to one byte short. The whole file then
    // loads although no a.bmp was written, so a missing picture is no reason for null.
    for (size_t cut = 0; cut < whole.size(); ++cut)
    {
        test::CapturingLogger log;
        EXPECT_FALSE(load({whole.begin(), whole.begin() + std::ptrdiff_t(cut)})) << cut;
        EXPECT_FALSE(log.messages.empty()) << cut;
    }
    EXPECT_TRUE(load(whole));
}

TEST_F(LMTSLoader, TrianglesPastTheListAreSkippedAndLargeSubsetsGoOnInFurtherBuffers)
{
    LMTSFile file;
    file.triangles = 22000;
    // The first subset would end at 22010, so 10 of its 20 triangles exist and give 30 vertices.
    // The second needs 66000 vertices, more than 16-bit indices reach; 65535 is 21845 whole
    // triangles, so the next buffer starts with triangle 21845 and counts its indices from 0
    // again.
    file.subsets = {{21990, 20}, {0, 22000}};
    auto mesh = load(file);
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->getMeshBufferCount(), 3u);
    EXPECT_EQ(buffer(mesh.get(), 0).vertices.size(), 30u);
    EXPECT_EQ(buffer(mesh.get(), 1).vertices.size(), 65535u);
    EXPECT_EQ(buffer(mesh.get(), 2).vertices.size(), 66000u - 65535u);
    EXPECT_EQ(buffer(mesh.get(), 2).vertices[0].position, core::vector3df(21845, 0, 0));
    EXPECT_EQ(buffer(mesh.get(), 2).indices[0], 0);
    EXPECT_EQ(buffer(mesh.get(), 2).getMaterial(), buffer(mesh.get(), 1).getMaterial());
}

TEST_F(LMTSLoader, AcceptsOnlyTheLmtsExtension)
{
    // Case does not matter, but the name must end in a dot and the extension: the bare word and a
    // trailing dot are refused.
    for (const auto& [name, accepted] : std::vector<std::pair<const c8*, bool>>{
             {"a.lmts", true}, {"A.LMTS", true}, {"a.lmts.bak", false}, {"lmts", false}, {"a.", false}})
        EXPECT_EQ(loader->isLoadableExtension(name), accepted) << name;
}

} // namespace
