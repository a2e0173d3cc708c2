/*
 * Tests the helpers that mesh readers and writers share: gathering polygons into buffers with
 * 16-bit indices, cutting polygons into triangles, walking a buffer's triangles, noticing writes
 * that fall short, and choosing a texture among several names. Each test builds its own input in
 * memory, except the texture search, whose fixture puts a real picture into a temporary directory.
 * Files with a byte limit play the part of a full disk.
 */
#include "Images.h"
#include "MemoryFiles.h"
#include "TempDirectory.h"
#include "kel/io/IFileSystem.h"
#include "kel/scene/CDynamicMeshBuffer.h"
#include "scene/formats/common/CheckedWriteFile.h"
#include "scene/formats/common/MeshBuilder.h"
#include "scene/formats/common/Polygons.h"
#include "scene/formats/common/TextSink.h"
#include "scene/formats/common/TextureSearch.h"
#include "video/CNullVideoDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace kel::scene
{
namespace
{

using Triangles = std::vector<std::tuple<u32, u32, u32>>;

// The x coordinate serves as the vertex's number, so triangles and bounding boxes show which
// vertices arrived.
video::SVertex at(f32 x) { return video::SVertex(x, 0, 0, 0, 0, 1, video::SColor(0xFFFFFFFF), 0, 0); }

video::SMaterial coloured(u32 diffuse)
{
    video::SMaterial material;
    material.DiffuseColor = video::SColor(diffuse);
    return material;
}

// Each triangle brings 3 vertices, and 65536 is not a multiple of 3: 21845 triangles fill a buffer
// to 65535, and the 21846th would reach 65538, so it goes whole into a new buffer.
TEST(MeshBuilder, SplitsBeforeThePolygonThatWouldPass65536VerticesAndKeepsSlotOrder)
{
    MeshBuilder<video::SVertex> builder;
    const u32 red = builder.addSlot(coloured(0xFFFF0000));
    // Takes a slot number but gets no polygon, and so has no buffer in the mesh: the three
    // expected are red, blue and red's overflow.
    const u32 unused = builder.addSlot();
    const u32 blue = builder.addSlot(coloured(0xFF0000FF));
    EXPECT_EQ(unused, 1u);
    // Blue is used first, yet red's buffer still comes first; red's overflow follows both.
    builder.addTriangle(blue, at(7), at(8), at(9));
    for (u32 t = 0; t < 21846; ++t)
        builder.addTriangle(red, at(f32(t)), at(f32(t)), at(f32(t) + 1));
    bool begun = false;
    // Red's second buffer holds only 3 vertices, so 3 more fit and no buffer is begun.
    builder.bufferFor(red, 3, &begun);
    EXPECT_FALSE(begun);
    builder.material(red).Shininess = 5; // a late change reaches every buffer of the slot

    auto mesh = builder.takeMesh();
    ASSERT_EQ(mesh->getMeshBufferCount(), 3u);
    EXPECT_EQ(mesh->getMeshBuffer(0)->getVertexCount(), 65535u);
    EXPECT_EQ(mesh->getMeshBuffer(1)->getMaterial().DiffuseColor.color, 0xFF0000FFu);
    EXPECT_EQ(mesh->getMeshBuffer(2)->getVertexCount(), 3u);
    // Indices count from the start of their own buffer, so the overflow triangle has 0, 1, 2 and
    // not 65535 onwards.
    const u16* last = static_cast<const u16*>(mesh->getMeshBuffer(2)->getIndices());
    EXPECT_EQ((std::vector<u16>(last, last + 3)), (std::vector<u16>{0, 1, 2}));
    for (u32 b : {0u, 2u})
    {
        EXPECT_EQ(mesh->getMeshBuffer(b)->getMaterial().DiffuseColor.color, 0xFFFF0000u);
        EXPECT_EQ(mesh->getMeshBuffer(b)->getMaterial().Shininess, 5.0f);
    }
    // The last triangle was added with t = 21845, and its third corner lies at t + 1.
    EXPECT_EQ(mesh->getMeshBuffer(2)->getBoundingBox().MaxEdge.X, 21846.0f);
    EXPECT_EQ(mesh->getBoundingBox().MinEdge.X, 0.0f);
    EXPECT_EQ(mesh->getBoundingBox().MaxEdge.X, 21846.0f);
}

TEST(MeshBuilder, APolygonThatFitsExactlyStaysAndTheNextOneBeginsABuffer)
{
    MeshBuilder<video::SVertex> builder;
    const u32 slot = builder.addSlot();
    bool begun = false;
    // bufferFor only finds room; the caller adds the vertices. The resize fills the buffer to the
    // last number that a 16-bit index can reach, 65535, so a request for a single vertex must
    // begin another buffer.
    builder.bufferFor(slot, 65536, &begun).vertices.setSize(65536);
    EXPECT_TRUE(begun);
    builder.bufferFor(slot, 1, &begun);
    EXPECT_TRUE(begun);
    EXPECT_EQ(builder.takeMesh(true).get()->getMeshBufferCount(), 2u);
    // Taking the mesh empties the builder, so a second take finds no buffers.
    EXPECT_EQ(builder.takeMesh().get()->getMeshBufferCount(), 0u);
}

TEST(Polygons, FanAndBothEndsCuts)
{
    Triangles fan;
    triangulateFan(5, [&](u32 a, u32 b, u32 c) { fan.emplace_back(a, b, c); });
    EXPECT_EQ(fan, (Triangles{{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}));
    // The cut moves inwards from both ends in turn. With 6 corners it joins 5 to 0 and 1, then 5
    // and 1 to 4, then 4 and 1 to 2, and last 4 and 2 to 3. N corners give N - 2 triangles, each
    // in the polygon's own winding, and 2 corners give none.
    const std::vector<std::pair<u32, Triangles>> cases = {
        {2, {}},
        {3, {{2, 0, 1}}},
        {4, {{3, 0, 1}, {3, 1, 2}}},
        {5, {{4, 0, 1}, {4, 1, 3}, {3, 1, 2}}},
        {6, {{5, 0, 1}, {5, 1, 4}, {4, 1, 2}, {4, 2, 3}}},
    };
    for (const auto& [corners, expected] : cases)
    {
        Triangles cut;
        triangulateBothEnds(corners, [&](u32 a, u32 b, u32 c) { cut.emplace_back(a, b, c); });
        EXPECT_EQ(cut, expected) << corners << " corners";
    }
    // The edges' cross product is (0, 0, 6), brought to length one. Three equal corners have no
    // direction and must give zero, not the NaN of a division by zero length.
    EXPECT_EQ(faceNormal({0, 0, 0}, {2, 0, 0}, {0, 3, 0}), core::vector3df(0, 0, 1));
    EXPECT_EQ(faceNormal({1, 1, 1}, {1, 1, 1}, {1, 1, 1}), core::vector3df(0, 0, 0));
}

TEST(Polygons, TriangleWalkReadsBothIndexWidthsAndSkipsWhatReachesPastTheVertices)
{
    for (video::EIndexType type : {video::INDEX_16_BIT, video::INDEX_32_BIT})
    {
        auto buffer = makeRef<CDynamicMeshBuffer>(video::VERTEX_STANDARD, type);
        for (u32 v = 0; v < 4; ++v)
            buffer->getVertexBuffer().push_back(at(f32(v)));
        // Ten indices over four vertices: 0 1 2 is walked, 3 2 9 is dropped whole because vertex 9
        // does not exist, 1 3 2 is walked, and the lone 0 at the end makes no triangle.
        for (u32 i : {0u, 1u, 2u, 3u, 2u, 9u, 1u, 3u, 2u, 0u})
            buffer->getIndexBuffer().push_back(i);
        Triangles walked;
        forEachTriangle(*buffer, [&](u32 a, u32 b, u32 c) { walked.emplace_back(a, b, c); });
        EXPECT_EQ(walked, (Triangles{{0, 1, 2}, {1, 3, 2}}));
    }
}

TEST(TextSink, FormatsLikePrintfAndReportsAShortWrite)
{
    auto file = makeRef<test::BufferWriteFile>("out.txt");
    TextSink out(file.get());
    out << "v ";
    // The tiny negative number rounds to zero at six decimals but keeps its sign, as printf does.
    out.fixed3(core::vector3df(-2.5f, 1, -0.0000001f)) << '\n';
    out.number(0) << ' ';
    // This is 2 to the power 32, one more than 32 bits can hold, so a narrowing on the way would
    // print 0.
    out.number(4294967296ull);
    EXPECT_TRUE(out.finish());
    EXPECT_EQ(std::string(file->bytes.begin(), file->bytes.end()), "v -2.500000 1.000000 -0.000000\n0 4294967296");

    // The file takes 5 bytes and the text has 20; finish is where the caller learns of it.
    auto shortFile = makeRef<test::BufferWriteFile>("short.txt", 5);
    TextSink cut(shortFile.get());
    cut << "more than five bytes";
    EXPECT_FALSE(cut.finish());
}

TEST(CheckedWriteFile, RemembersAShortWrite)
{
    auto target = makeRef<test::BufferWriteFile>("out.xml", 4);
    auto checked = makeRef<CheckedWriteFile>(target.get());
    EXPECT_EQ(checked->getFileName(), "out.xml");
    EXPECT_EQ(checked->write("abc", 3), 3);
    EXPECT_TRUE(checked->ok());
    // The limit of 4 leaves room for one byte after "abc". The count written is passed on as it
    // is, while ok() turns false and stays so.
    EXPECT_EQ(checked->write("def", 3), 1);
    EXPECT_EQ(checked->write("g", 1), 0);
    EXPECT_FALSE(checked->ok());
    // With no target at all the file is not ok from the start, before any write.
    EXPECT_FALSE(makeRef<CheckedWriteFile>(nullptr)->ok());
}

struct TextureSearchTest : ::testing::Test
{
    // Runs before each test with a fresh driver and directory, so no texture is loaded yet when a
    // test begins. If the picture can't be written, the fatal assertion keeps the test body from
    // running.
    void SetUp() override
    {
        auto image = test::makeImage(video::A8R8G8B8, 1, 1, 0xFF336699);
        ASSERT_TRUE(driver->writeImageToFile(image.get(), directory / "here.png", 0));
    }

    test::TempDirectory directory;
    // Must stand before the driver, whose initialiser uses it; members are initialised in the
    // order of their declaration.
    RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    RefPtr<video::CNullVideoDriver> driver =
        makeRef<video::CNullVideoDriver>(fileSystem.get(), core::dimension2du(8, 8));
};

TEST_F(TextureSearchTest, TakesTheFirstNameThatExistsAndTellsWhetherItWasLoadedNow)
{
    const io::path here = directory / "here.png";
    STextureFound found = findFirstTexture(*driver, *fileSystem, {"", directory / "missing.png", here});
    ASSERT_NE(found.texture, nullptr);
    EXPECT_EQ(found.name, here);
    EXPECT_TRUE(found.loadedNow);

    // The driver already holds the texture from the first search, so it is found again but not
    // reported as loaded now.
    found = findFirstTexture(*driver, *fileSystem, {here});
    EXPECT_NE(found.texture, nullptr);
    EXPECT_FALSE(found.loadedNow);
}

TEST_F(TextureSearchTest, WithNoNameFoundAsksForTheLastOnlyWhenTold)
{
    const io::path missing = directory / "missing.png";
    // With false, a search that finds nothing leaves the name empty. By default the last name is
    // still asked for, and it is reported although the texture stays null.
    EXPECT_EQ(findFirstTexture(*driver, *fileSystem, {missing}, false).name, "");
    const STextureFound found = findFirstTexture(*driver, *fileSystem, {directory / "gone.png", missing});
    EXPECT_EQ(found.texture, nullptr);
    EXPECT_EQ(found.name, missing);
    EXPECT_FALSE(found.loadedNow);
}

} // namespace
} // namespace kel::scene
