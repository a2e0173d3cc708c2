/*
 * Feeds levels built by CSMFile to the loader and checks the meshes that come out: buffers,
 * reversed triangles, materials, light maps and texture names. Other cases cover files cut short,
 * impossible counts, faces that name no vertex, and a surface too big for 16-bit indices. The
 * fixture makes a new scene and loader for each test, and most levels exist only in memory.
 */
#include "scene/formats/csm/CCSMLoader.h"

#include "../LevelScene.h"
#include "CSMFileBuilder.h"
#include "CapturingLogger.h"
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

using namespace test::csm;

struct CSMLoader : test::LevelScene
{
    RefPtr<CCSMLoader> loader = makeRef<CCSMLoader>(scene.get(), fileSystem.get());

    // The name matters although no such file is opened: the names of the light map textures begin
    // with it.
    RefPtr<IAnimatedMesh> load(const std::vector<u8>& bytes, const c8* name = "maps/hall.csm")
    {
        return adopt(loader->createMesh(test::readFile(bytes, name).get()));
    }
};

TEST_F(CSMLoader, BuildsOneLightmappedBufferPerSurfaceForBothLayouts)
{
    for (s32 version : {4, 5, 6})
    {
        SCOPED_TRACE(version);
        // Two light maps and two meshes: the first has a lit and a plain surface, the second a
        // single surface without vertices, which still gets a buffer of its own.
        CSMFile file{version, {0xFF102030, 0xFF405060}, {{triangle("", 2), triangle()}, {{}}}};
        auto mesh = load(file.bytes());
        ASSERT_TRUE(mesh);
        EXPECT_EQ(mesh->getMeshType(), ANIMATED_MESH_CSM);
        EXPECT_EQ(mesh->getFrameCount(), 1u);
        ASSERT_EQ(mesh->getMeshBufferCount(), 3u);

        Buffer& lit = buffer(mesh.get(), 0);
        ASSERT_EQ(lit.indices.size(), 3u);
        // The file lists the corners as 0, 1, 2; the loader stores them in reverse order.
        EXPECT_EQ(lit.indices[0], 2);
        EXPECT_EQ(lit.indices[1], 1);
        EXPECT_EQ(lit.indices[2], 0);
        const video::SVertexTwoCoords& v = lit.vertices[0];
        // The second coordinate is turned over: 0.75 in the file becomes 1 - 0.75 = 0.25.
        EXPECT_EQ(v.texCoords, core::vector2df(0.25f, 0.25f));
        EXPECT_EQ(v.texCoords2, core::vector2df(0.25f, 0.25f));
        // The file's blue is 300, of which only the low byte remains: 300 - 256 = 44.
        EXPECT_EQ(v.color, video::SColor(255, 200, 100, 44));
        EXPECT_EQ(lit.getMaterial().MaterialType, video::MATERIAL_LIGHTMAP_ADD);
        EXPECT_FALSE(lit.getMaterial().Lighting);
        video::ITexture* lightMap = lit.getMaterial().TextureLayer[1].Texture;
        ASSERT_TRUE(lightMap);
        EXPECT_EQ(lightMap->getName(), "maps/hall.csmLMAP_2");
        // The second entry, 0xFF405060, has red 0x40; the first would give 0x10, so a number off
        // by one shows here.
        EXPECT_EQ(redOfFirstPixel(lightMap), 0x40u);
        EXPECT_EQ(lit.getBoundingBox(), core::box3df(0, 0, 0, 1, 2, 0));

        const video::SMaterial& plain = buffer(mesh.get(), 1).getMaterial();
        EXPECT_EQ(plain.MaterialType, video::MATERIAL_SOLID);
        EXPECT_TRUE(plain.Lighting);
        EXPECT_FALSE(plain.TextureLayer[0].Texture);
        EXPECT_EQ(buffer(mesh.get(), 2).getVertexCount(), 0u);
        // The box of the empty surface is a point at the origin, not some inverted or unset box.
        EXPECT_EQ(buffer(mesh.get(), 2).getBoundingBox(), core::box3df(0, 0, 0, 0, 0, 0));
        EXPECT_EQ(mesh->getBoundingBox(), core::box3df(0, 0, 0, 1, 2, 0));
        // The rounds share a file name and hence the light map's name; each is to start with no
        // textures.
        driver->removeAllTextures();
    }
}

// Both levels are loaded under the same name and use light map 1, so their textures would be
// confused if they were looked up by name alone. The first mesh is checked after the second load
// for that reason.
TEST_F(CSMLoader, EachLoadUsesItsOwnLightMapsAndMissingNumbersKeepTheLightmapType)
{
    auto first = load(CSMFile{5, {0xFF111111}, {{triangle("", 1)}}}.bytes());
    auto second = load(CSMFile{5, {0xFF222222}, {{triangle("", 1), triangle("", 7)}}}.bytes());
    ASSERT_TRUE(first && second);
    // The file's 0x11 reads back as 0x10, and 0x22 as 0x20: the low bits do not survive, so the
    // expected values differ from those written.
    EXPECT_EQ(redOfFirstPixel(buffer(first.get(), 0).getMaterial().TextureLayer[1].Texture), 0x10u);
    EXPECT_EQ(redOfFirstPixel(buffer(second.get(), 0).getMaterial().TextureLayer[1].Texture), 0x20u);
    // Light map 7 does not exist. The surface gets no second texture, but it is still treated as
    // lightmapped, with lighting off.
    const video::SMaterial& missing = buffer(second.get(), 1).getMaterial();
    EXPECT_FALSE(missing.TextureLayer[1].Texture);
    EXPECT_EQ(missing.MaterialType, video::MATERIAL_LIGHTMAP_ADD);
    EXPECT_FALSE(missing.Lighting);
}

TEST_F(CSMLoader, DamagedFilesGiveNullWhileMissingClosingRecordsAreAccepted)
{
    CSMFile file{5, {0xFF102030}, {{triangle()}}};
    size_t meshesEnd = 0;
    const std::vector<u8> whole = file.bytes(&meshesEnd);
    // Tries each length from the empty file to one byte short of the last mesh's end. Every one
    // must give null and a logged message; the logger is new each time, so an earlier message
    // can't count.
    for (size_t cut = 0; cut < meshesEnd; ++cut)
    {
        test::CapturingLogger log;
        EXPECT_FALSE(load({whole.begin(), whole.begin() + std::ptrdiff_t(cut)})) << cut;
        EXPECT_TRUE(log.saw("CSM")) << cut;
    }
    // This file ends exactly where the cuts above stopped, and it loads.
    file.closing = false;
    EXPECT_TRUE(load(file.bytes()));

    // A negative count, and one more than the bytes can hold.
    for (u32 count : {0xFFFFFFFFu, 0x10000000u})
    {
        test::ByteBuilder patched;
        // Offset 4 holds the number of groups. 0xFFFFFFFF is -1 as a signed number, and 0x10000000
        // would mean over 268 million groups in a tiny file.
        patched.raw(whole).patch32(4, count);
        EXPECT_FALSE(load(patched.bytes())) << count;
    }
}

TEST_F(CSMLoader, FacesNamingMissingVerticesAreSkipped)
{
    Surface surface = triangle();
    // The surface has vertices 0 to 2, so 3 is just past the end and -1 before the start. Only the
    // last face remains, reversed from 2, 1, 0 to 0, 1, 2.
    surface.triangles = {{0, 1, 3}, {-1, 0, 1}, {2, 1, 0}};
    auto mesh = load(CSMFile{5, {}, {{surface}}}.bytes());
    ASSERT_TRUE(mesh);
    const Buffer& only = buffer(mesh.get(), 0);
    ASSERT_EQ(only.indices.size(), 3u);
    EXPECT_EQ(only.indices[0], 0);
    EXPECT_EQ(only.indices[2], 2);
}

TEST_F(CSMLoader, SurfacesBeyondSixteenBitIndicesGoOnInFurtherBuffers)
{
    Surface big;
    big.lightMap = 1;
    // X holds the vertex's number, which lets the checks below recognise corners after they have
    // been moved to another buffer.
    for (u32 i = 0; i < 70000; ++i)
        big.vertices.push_back({f32(i), f32(i % 2), 0, 0, 0});
    // Makes 23333 separate triangles from vertices 0 to 69998; the last vertex belongs to none.
    for (s32 i = 0; i + 2 < 70000; i += 3)
        big.triangles.push_back({i, i + 1, i + 2});
    auto mesh = load(CSMFile{5, {0xFF000000}, {{big}}}.bytes());
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->getMeshBufferCount(), 2u);
    u32 triangles = 0;
    for (u32 b = 0; b < 2; ++b)
    {
        const Buffer& part = buffer(mesh.get(), b);
        EXPECT_EQ(part.getMaterial(), buffer(mesh.get(), 0).getMaterial());
        // Asserted before the loop below uses the indices to reach into the vertices.
        for (u16 index : part.indices)
            ASSERT_LT(index, part.vertices.size());
        // Each triangle keeps its own corners, reversed.
        for (u32 i = 0; i < part.indices.size(); i += 3)
            EXPECT_EQ(part.vertices[part.indices[i]].position.X, part.vertices[part.indices[i + 2]].position.X + 2);
        triangles += part.indices.size() / 3;
    }
    // Together the parts hold each triangle once: none is lost or doubled where the surface is
    // split.
    EXPECT_EQ(triangles, big.triangles.size());
}

TEST_F(CSMLoader, TextureNamesUseForwardSlashesAndEmptyNamesRequestNothing)
{
    writePicture("walls/stone.bmp");
    // Has to be set before the load, as it tells the loader where the textures lie.
    scene->getParameters()->setString("CSM_TexturePath", (folder / "").data());

    // The doubled backslash is a single one in the file, and the picture is found under the name
    // with a forward slash.
    auto mesh = load(CSMFile{5, {}, {{triangle("walls\\stone.bmp"), triangle()}}}.bytes());
    ASSERT_TRUE(mesh);
    video::ITexture* texture = buffer(mesh.get(), 0).getMaterial().TextureLayer[0].Texture;
    EXPECT_TRUE(named(texture, "walls/stone.bmp"));
    EXPECT_FALSE(buffer(mesh.get(), 1).getMaterial().TextureLayer[0].Texture);
    // One texture in all, so the empty name did not lead to a second.
    EXPECT_EQ(driver->getTextureCount(), 1u);
}

TEST_F(CSMLoader, AcceptsOnlyTheCsmExtension)
{
    // Case does not matter, but the ending must be the last one and follow a dot: "a.csm.bak" and
    // a bare "csm" are refused.
    for (const auto& [name, accepted] : std::vector<std::pair<const c8*, bool>>{
             {"a.csm", true}, {"A.CSM", true}, {"b.Csm", true}, {"a.csm.bak", false}, {"csm", false}, {"a.", false}})
        EXPECT_EQ(loader->isLoadableExtension(name), accepted) << name;
}

} // namespace
