/*
 * Loads square heightmaps into terrain nodes of small scenes over a null driver and compares
 * vertices, patch levels, index lists, ray heights and stored attributes with numbers worked out
 * by hand. Vertex (i, j) has number i * Size + j, with i along X and j along Z. Two vertex sets
 * are told apart throughout: the mesh's grid keeps the untransformed heights, and the draw buffer
 * holds the same vertices in world space. Levels of detail are chosen while the scene is drawn, so
 * a test either places a camera and draws, or sets the levels of patches by hand. The tests share
 * no changing state; they build their own scene and files.
 */
#include "CapturingLogger.h"
#include "MemoryFiles.h"
#include "SceneTesting.h"
#include "TempDirectory.h"
#include "kel/io/IAttributes.h"
#include "kel/io/IFileSystem.h"
#include "kel/scene/CDynamicMeshBuffer.h"
#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/ICollisionManager.h"
#include "kel/scene/IMesh.h"
#include "kel/scene/ISceneManager.h"
#include "kel/scene/ITerrainSceneNode.h"
#include "kel/scene/ITerrainTriangleSelector.h"
#include "kel/video/IImage.h"
#include "kel/video/IVideoDriver.h"
#include "video/CNullVideoDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <utility>

namespace kel::scene
{
namespace
{

using Vertex = video::SVertexTwoCoords;
// The answer of getHeightAt() for a point that is not over the terrain. Being the lowest float, it
// cannot be mistaken for a height expected here, while 0 could.
constexpr f32 Outside = std::numeric_limits<f32>::lowest();

/// A scene over the null driver, which reads and writes images.
struct TerrainScene
{
    // Declaration order matters, since members are initialised from top to bottom: the driver is
    // created from the file system, and the scene from both. Destruction runs the other way round,
    // so the scene goes first.
    RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    RefPtr<video::IVideoDriver> driver = adopt(video::createNullDriver(fileSystem.get(), {640, 480}));
    RefPtr<ISceneManager> scene = adopt(createSceneManager(driver.get(), fileSystem.get()));

    /// An image of `width` x `height` pixels coloured by `pixel(x, y)`.
    RefPtr<video::IImage> image(u32 width, u32 height, const std::function<video::SColor(u32, u32)>& pixel) const
    {
        auto made = adopt(driver->createImage(video::A8R8G8B8, {width, height}));
        for (u32 y = 0; y < height; ++y)
            for (u32 x = 0; x < width; ++x)
                made->setPixel(x, y, pixel(x, y));
        return made;
    }
    /// The image as a PNG file in memory.
    RefPtr<io::IReadFile> imageFile(u32 width, u32 height, const std::function<video::SColor(u32, u32)>& pixel) const
    {
        test::BufferWriteFile out("heights.png");
        // EXPECT_TRUE and not ASSERT_TRUE, because a fatal assertion returns without a value and
        // so does not compile in a function that returns one.
        EXPECT_TRUE(driver->writeImageToFile(image(width, height, pixel).get(), &out));
        return test::readFile(out.bytes, "heights.png");
    }
    /// A terrain under the root without heightmap.
    ITerrainSceneNode* empty(s32 maxLOD = 4, s32 patchSize = 17)
    {
        // The cast picks the overload that takes a file. The closing `true` keeps the node
        // although it has no heightmap; CreationAndItsFailures shows that creation otherwise gives
        // null when loading fails. Position 0, scale 1 and smoothing 0 let a vertex of a later
        // load lie at (row, height, column).
        return scene->addTerrainSceneNode(static_cast<io::IReadFile*>(nullptr), nullptr, -1, {}, {}, {1, 1, 1},
                                          video::SColor(0xFFFFFFFF), maxLOD, patchSize, 0, true);
    }
};

// With three equal channels the brightness is `value` itself, so grey(200) becomes height 200.
// `value` has to stay within 0..255.
video::SColor grey(u32 value) { return video::SColor(255, value, value, value); }

/// The samples in the machine's own byte order.
template <class T>
RefPtr<io::IReadFile> rawFile(const std::vector<T>& samples)
{
    // The bytes are copied as they lie in memory: a u16 of 0x0100 is stored as 00 01 on a
    // little-endian machine and as 01 00 on a big-endian one. Expected heights therefore need no
    // case for the platform.
    std::vector<u8> bytes(samples.size() * sizeof(T));
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return test::readFile(bytes, "heights.raw");
}

/// A RAW terrain of `size` x `size` 8-bit samples from `height(i, j)`.
RefPtr<io::IReadFile> rawGrid(s32 size, const std::function<u8(s32, s32)>& height)
{
    // i is the outer loop, so sample i * size + j belongs to vertex (i, j). Swapping the loops
    // would transpose the terrains built here.
    std::vector<u8> samples;
    for (s32 i = 0; i < size; ++i)
        for (s32 j = 0; j < size; ++j)
            samples.push_back(height(i, j));
    return rawFile(samples);
}

// Vertices of the mesh, before position, turn and scale are applied. Fetch the pointer again after
// a load, because a load may install another mesh buffer, as
// AReloadOfTheSameSizeDrawsOnlyTheNewHeightmap shows.
const Vertex* gridVertices(ITerrainSceneNode& terrain)
{
    return static_cast<const Vertex*>(terrain.getMesh()->getMeshBuffer(0)->getVertices());
}
// Vertices as they are drawn, with the node's transform and texture scales worked in. They are
// numbered like the grid's, so one index serves to compare the two.
const Vertex* drawnVertices(ITerrainSceneNode& terrain)
{
    return static_cast<const Vertex*>(terrain.getDrawBuffer()->getVertices());
}
// The side length is recovered from the vertex count: 4096 vertices give 64. Rounding comes before
// the conversion, so a root that lands slightly below a whole number is not cut to the next lower
// size.
u32 gridSize(ITerrainSceneNode& terrain)
{
    return u32(std::lround(std::sqrt(f64(terrain.getMesh()->getMeshBuffer(0)->getVertexCount()))));
}

/// Drawn indices as a list of triangles of vertex numbers.
std::vector<std::array<u32, 3>> drawnTriangles(ITerrainSceneNode& terrain)
{
    const IIndexBuffer& indices = terrain.getDrawBuffer()->getIndexBuffer();
    std::vector<std::array<u32, 3>> triangles;
    // Adding to k instead of subtracting from the unsigned size keeps the condition right for an
    // empty list, and it leaves out a tail of one or two indices.
    for (u32 k = 0; k + 2 < indices.size(); k += 3)
        triangles.push_back({indices[k], indices[k + 1], indices[k + 2]});
    return triangles;
}

TEST(TerrainHeightmap, AnImageGivesHeightsFromItsBrightnessMirroredAlongX)
{
    TerrainScene s;
    ITerrainSceneNode* terrain = s.empty();
    // Column x of the image feeds grid row Size - 1 - x; rows past the image's height read 0.
    auto file = s.imageFile(64, 32,
                            [](u32 x, u32 y)
                            {
                                // Red tells which brightness is meant: the mean of the largest and
                                // smallest channel is (255 + 0) / 2 = 127.5, while the mean of the
                                // three channels would be 85. Column 63 feeds row 0, so the value
                                // is looked up at h(0, 0); in the same way column 60 feeds row 3.
                                if (x == 63 && y == 0)
                                    return video::SColor(255, 255, 0, 0);
                                return grey(x == 60 && y == 5 ? 200 : 10);
                            });
    test::CapturingLogger log;
    ASSERT_TRUE(terrain->loadHeightmapImage(file.get()));
    EXPECT_TRUE(log.saw("Generated terrain data (64x64) in "));
    // The size follows the image's width of 64. With a height of 32, the vertices with j from 32
    // on have no pixel to read.
    ASSERT_EQ(gridSize(*terrain), 64u);
    const Vertex* v = gridVertices(*terrain);
    auto h = [&](u32 i, u32 j) { return v[i * 64 + j].position.Y; };
    EXPECT_FLOAT_EQ(h(0, 0), 127.5f);
    EXPECT_FLOAT_EQ(h(3, 5), 200.0f);
    EXPECT_FLOAT_EQ(h(1, 1), 10.0f);
    EXPECT_FLOAT_EQ(h(10, 31), 10.0f);
    EXPECT_FLOAT_EQ(h(10, 32), 0.0f);
    EXPECT_EQ(v[3 * 64 + 5].position.X, 3.0f);
    EXPECT_EQ(v[3 * 64 + 5].position.Z, 5.0f);
    // 63 cells make 3 whole patches of 16 a side; the rest is never drawn.
    core::array<s32> lods;
    EXPECT_EQ(terrain->getPatchLODs(lods), 9);
    EXPECT_EQ(terrain->getMaterialCount(), 1u);
}

// Patches a side are (size - 1) / (patchSize - 1), cut to a whole number, and the count is its
// square: 255 / 16 gives 15 and 225 patches, 18 / 9 gives 2 and 4 patches, 8 / 16 gives none. A
// side of 256 makes 65536 vertices, numbered up to 65535, which just fits 16-bit indices. A patch
// size of 17 cuts ten requested levels down to 4.
TEST(TerrainHeightmap, SizesPatchesAndIndexWidth)
{
    struct Case
    {
        u32 size;
        s32 patchSize, maxLOD;
        s32 patches, lods;
        video::EIndexType indexType;
    } cases[] = {
        {257, 17, 10, 256, 4, video::INDEX_32_BIT}, // 66049 vertices need 32 bits
        {256, 17, 4, 225, 4, video::INDEX_16_BIT},  // the last 15 rows belong to no patch
        {19, 10, 10, 4, 10, video::INDEX_16_BIT},   // an unlisted patch size imposes no cap
        {9, 17, 4, 0, 4, video::INDEX_16_BIT},      // smaller than a patch: loads and draws nothing
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        TerrainScene s;
        ITerrainSceneNode* terrain = s.empty(c.maxLOD, c.patchSize);
        test::CapturingLogger log;
        ASSERT_TRUE(terrain->loadHeightmapRaw(rawGrid(s32(c.size), [](s32, s32) { return u8(0); }).get(), 8));
        core::array<s32> lods;
        EXPECT_EQ(terrain->getPatchLODs(lods), c.patches);
        // A terrain that draws nothing says so.
        EXPECT_EQ(log.saw("smaller than a patch"), c.patches == 0);
        // The number of levels is found by probing: the last level, lods - 1, must be accepted and
        // lods itself refused.
        EXPECT_TRUE(terrain->setLODDistance(c.lods - 1, 1000));
        EXPECT_FALSE(terrain->setLODDistance(c.lods, 1000));
        EXPECT_EQ(terrain->getDrawBuffer()->getIndexType(), c.indexType);
        EXPECT_EQ(terrain->getMesh()->getMeshBuffer(0)->getIndexType(), c.indexType);
    }
}

// Wider integers are scaled down so that their top byte counts whole units: 16-bit samples by 256
// and 32-bit samples by 2^24. Thus 0x0100 gives 1, -512 gives -2 and 0x03000000 gives 3. Eight-bit
// and float samples are taken as they are; the byte 0xFE read as signed is -2.
TEST(TerrainHeightmap, RawSamplesDecodeInTheMachinesByteOrder)
{
    struct Case
    {
        const char* name;
        RefPtr<io::IReadFile> file;
        s32 bits;
        bool isSigned, isFloat;
        f32 height;
    } cases[] = {
        {"u8", rawFile(std::vector<u8>(4, 200)), 8, false, false, 200},
        {"s8", rawFile(std::vector<u8>(4, 0xFE)), 8, true, false, -2},
        {"u16", rawFile(std::vector<u16>(4, 0x0100)), 16, false, false, 1},
        {"s16", rawFile(std::vector<s16>(4, -512)), 16, true, false, -2},
        {"u32", rawFile(std::vector<u32>(4, 0x03000000)), 32, false, false, 3},
        {"s32", rawFile(std::vector<s32>(4, -0x01000000)), 32, true, false, -1},
        {"f32", rawFile(std::vector<f32>(4, 12.25f)), 32, false, true, 12.25f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TerrainScene s;
        ITerrainSceneNode* terrain = s.empty();
        ASSERT_TRUE(terrain->loadHeightmapRaw(c.file.get(), c.bits, c.isSigned, c.isFloat));
        // Four samples make a grid of 2 x 2. It is too small for a patch, yet its vertices are
        // filled and can be compared.
        ASSERT_EQ(gridSize(*terrain), 2u);
        for (u32 k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(gridVertices(*terrain)[k].position.Y, c.height);
    }
}

// Without a given width the size is the whole part of the square root of the number of samples
// left: 100 give 10, and 99 give 9, of which 81 are used. Byte k holds the value k, so a height
// tells which sample it came from.
TEST(TerrainHeightmap, RawSizeComesFromTheSamplesLeftInTheFile)
{
    TerrainScene s;
    ITerrainSceneNode* terrain = s.empty();
    std::vector<u8> bytes(100);
    for (u32 k = 0; k < bytes.size(); ++k)
        bytes[k] = u8(k);
    ASSERT_TRUE(terrain->loadHeightmapRaw(rawFile(bytes).get(), 8));
    EXPECT_EQ(gridSize(*terrain), 10u);
    // Sample k becomes vertex (k / Size, k mod Size), unmirrored.
    EXPECT_EQ(gridVertices(*terrain)[23].position, core::vector3df(2, 23, 3));

    bytes.resize(99);
    ASSERT_TRUE(terrain->loadHeightmapRaw(rawFile(bytes).get(), 8));
    EXPECT_EQ(gridSize(*terrain), 9u);

    // Read from the current position on: 36 samples are left.
    auto file = rawFile(bytes);
    // 99 - 63 = 36 samples make a grid of 6 x 6. The first height, 63, shows that reading began at
    // this position and did not go back to the start.
    file->seek(63);
    ASSERT_TRUE(terrain->loadHeightmapRaw(file.get(), 8));
    EXPECT_EQ(gridSize(*terrain), 6u);
    EXPECT_EQ(gridVertices(*terrain)[0].position.Y, 63.0f);

    // A given width takes what it needs and leaves the rest.
    bytes.resize(101);
    ASSERT_TRUE(terrain->loadHeightmapRaw(rawFile(bytes).get(), 8, false, false, 10));
    EXPECT_EQ(gridSize(*terrain), 10u);
}

TEST(TerrainHeightmap, AFailedLoadLeavesTheTerrainAsItWas)
{
    TerrainScene s;
    ITerrainSceneNode* terrain = s.empty();
    ASSERT_TRUE(terrain->loadHeightmapRaw(rawGrid(33, [](s32 i, s32 j) { return u8(i + j); }).get(), 8));
    // Copied, because a pointer into the draw buffer would show the state after the failed load
    // and so compare it with itself.
    const std::vector<Vertex> before(drawnVertices(*terrain), drawnVertices(*terrain) + 33 * 33);
    const core::box3df box = terrain->getBoundingBox();

    // The inputs keep the causes apart. 300 bytes hold 100 samples of 24 bits, so that refusal
    // comes from the sample width and not from the length; 99 samples are one short of 10 x 10;
    // one sample gives a single vertex, which spans no cell. A null message means that just the
    // return value is checked.
    struct Case
    {
        const char* name;
        std::function<bool()> load;
        const char* message;
    } cases[] = {
        {"null file", [&] { return terrain->loadHeightmapRaw(nullptr, 8); }, nullptr},
        {"float of 16 bits",
         [&] { return terrain->loadHeightmapRaw(rawFile(std::vector<u16>(4)).get(), 16, false, true); }, nullptr},
        {"24 bits", [&] { return terrain->loadHeightmapRaw(rawFile(std::vector<u8>(300)).get(), 24); },
         "Error reading heightmap RAW file"},
        {"4 bits", [&] { return terrain->loadHeightmapRaw(rawFile(std::vector<u8>(300)).get(), 4); },
         "Error reading heightmap RAW file"},
        {"too short",
         [&] { return terrain->loadHeightmapRaw(rawFile(std::vector<u8>(99)).get(), 8, false, false, 10); },
         "Error reading heightmap RAW file: File is too small."},
        {"one sample", [&] { return terrain->loadHeightmapRaw(rawFile(std::vector<u8>(1)).get(), 8); }, "too small"},
        {"not an image", [&] { return terrain->loadHeightmapImage(rawFile(std::vector<u8>(64)).get()); },
         "Unable to load heightmap."},
        {"image far wider than high",
         [&] { return terrain->loadHeightmapImage(s.imageFile(400, 20, [](u32, u32) { return grey(9); }).get()); },
         "far wider than high"},
        {"image of one pixel",
         [&] { return terrain->loadHeightmapImage(s.imageFile(1, 1, [](u32, u32) { return grey(9); }).get()); },
         "too small"},
    };
    // The cases run one after another on the same terrain, so a change made by one failing load
    // would also show in those after it.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        test::CapturingLogger log;
        EXPECT_FALSE(c.load());
        if (c.message)
        {
            EXPECT_TRUE(log.saw(c.message));
        }
        // Fatal checks of the counts come first, since the loop below would otherwise read past a
        // shorter buffer.
        ASSERT_EQ(terrain->getMesh()->getMeshBufferCount(), 1u);
        ASSERT_EQ(terrain->getDrawBuffer()->getVertexCount(), 33u * 33u);
        for (u32 k = 0; k < before.size(); ++k)
            ASSERT_EQ(drawnVertices(*terrain)[k].position, before[k].position);
        EXPECT_EQ(terrain->getBoundingBox(), box);
    }
}

// A pass sets an interior height to the mean of its four direct neighbours, without its own
// height, and writes it back at once. (2, 3) becomes (16 + 0 + 0 + 0) / 4 = 4, then (3, 3) becomes
// (4 + 4 + 0 + 0) / 4 = 2 and (3, 4) becomes (1 + 2 + 0 + 0) / 4 = 0.75. A pass that read from an
// untouched copy would leave (3, 3) at 0.
TEST(TerrainHeightmap, SmoothingRunsInPlaceAndKeepsTheBorder)
{
    TerrainScene s;
    ITerrainSceneNode* terrain = s.empty();
    // A corner is no interior vertex's neighbour, so its height shows that the border is left alone.
    ASSERT_TRUE(terrain->loadHeightmapRaw(
        rawGrid(8, [](s32 i, s32 j) { return u8(i == 3 && j == 3 ? 16 : (i == 7 && j == 0 ? 40 : 0)); }).get(), 8,
        false, false, 0, video::SColor(0xFFFFFFFF), 1));
    auto h = [&](s32 i, s32 j) { return gridVertices(*terrain)[i * 8 + j].position.Y; };
    // (2, 3) and (3, 2) are smoothed before (3, 3) and pass their new heights on.
    EXPECT_FLOAT_EQ(h(2, 3), 4);
    EXPECT_FLOAT_EQ(h(3, 2), 4);
    EXPECT_FLOAT_EQ(h(3, 3), 2);
    EXPECT_FLOAT_EQ(h(2, 4), 1);
    EXPECT_FLOAT_EQ(h(3, 4), 0.75f);
    EXPECT_FLOAT_EQ(h(7, 0), 40);
}

TEST(TerrainHeightmap, NormalsFollowTheDrawnSurface)
{
    TerrainScene s;
    ITerrainSceneNode* terrain = s.empty();
    // Level ground: up everywhere, corners included.
    ASSERT_TRUE(terrain->loadHeightmapRaw(rawGrid(17, [](s32, s32) { return u8(7); }).get(), 8));
    for (u32 k = 0; k < 17 * 17; ++k)
        ASSERT_EQ(drawnVertices(*terrain)[k].normal, core::vector3df(0, 1, 0));

    // A slope rising one unit per row along X leans its normals back along -X; scaling the heights by 3
    // makes it steeper in world space, while the grid keeps its own normals.
    ASSERT_TRUE(terrain->loadHeightmapRaw(rawGrid(17, [](s32 i, s32) { return u8(i); }).get(), 8));
    // Vertex (8, 8) lies away from the rim and has ground of the same slope on both sides.
    const u32 middle = 8 * 17 + 8;
    // A surface rising r per unit of X has the normal (-r, 1, 0) divided by sqrt(1 + r * r). For r
    // = 1, X is about -0.707; for r = 3 it is about -0.949, with Y about 0.316.
    auto expectNormal = [&](const core::vector3df& n, f32 riseOverRun)
    {
        const f32 length = std::sqrt(1 + riseOverRun * riseOverRun);
        EXPECT_NEAR(n.X, -riseOverRun / length, 1e-5f);
        EXPECT_NEAR(n.Y, 1 / length, 1e-5f);
        EXPECT_NEAR(n.Z, 0, 1e-5f);
    };
    expectNormal(drawnVertices(*terrain)[middle].normal, 1);
    terrain->setScale({1, 3, 1});
    expectNormal(drawnVertices(*terrain)[middle].normal, 3);
    expectNormal(gridVertices(*terrain)[middle].normal, 1);
    // Turned half round about Y, the slope rises along -X instead.
    terrain->setRotation({0, 180, 0});
    const core::vector3df turned = drawnVertices(*terrain)[middle].normal;
    EXPECT_NEAR(turned.X, 3 / std::sqrt(10.0f), 1e-5f);
    EXPECT_NEAR(turned.Z, 0, 1e-5f);
}

TEST(TerrainHeightmap, AReloadOfTheSameSizeDrawsOnlyTheNewHeightmap)
{
    TerrainScene s;
    ITerrainSceneNode* terrain = s.empty();
    ASSERT_TRUE(terrain->loadHeightmapRaw(rawGrid(17, [](s32 i, s32 j) { return u8(i * 5 + j); }).get(), 8));
    const video::SColor red(255, 255, 0, 0), blue(255, 0, 0, 255);
    // The first heightmap is uneven and uncoloured, this one flat and red, so a position, normal
    // or colour left from the first load would show. Equal sizes matter here, as old vertices
    // would then still fit the new grid.
    ASSERT_TRUE(terrain->loadHeightmapRaw(rawGrid(17, [](s32, s32) { return u8(7); }).get(), 8, false, false, 0, red));
    for (u32 k = 0; k < 17 * 17; ++k)
        for (const Vertex* vertices : {drawnVertices(*terrain), gridVertices(*terrain)})
        {
            const Vertex& v = vertices[k];
            ASSERT_EQ(v.position, core::vector3df(f32(k / 17), 7, f32(k % 17))) << k;
            ASSERT_EQ(v.normal, core::vector3df(0, 1, 0)) << k;
            ASSERT_EQ(v.color, red) << k;
        }

    // A grid that someone else still holds keeps what it had.
    const RefPtr<IMeshBuffer> held(terrain->getMesh()->getMeshBuffer(0));
    // While `held` keeps a reference, the load has to put its vertices into another buffer, or the
    // holder's data would change under it. Vertex 20, which is (1, 3), stays red in the old grid
    // and is blue in the new one.
    ASSERT_TRUE(terrain->loadHeightmapRaw(rawGrid(17, [](s32, s32) { return u8(9); }).get(), 8, false, false, 0, blue));
    EXPECT_NE(terrain->getMesh()->getMeshBuffer(0), held.get());
    EXPECT_EQ(static_cast<const Vertex*>(held->getVertices())[20].color, red);
    EXPECT_EQ(gridVertices(*terrain)[20].color, blue);
    EXPECT_EQ(gridVertices(*terrain)[20].position.Y, 9);
}

TEST(TerrainHeightmap, TextureScalesAreAppliedAfterEveryLoad)
{
    TerrainScene s;
    ITerrainSceneNode* terrain = s.empty();
    ASSERT_TRUE(terrain->loadHeightmapRaw(rawGrid(11, [](s32, s32) { return u8(0); }).get(), 8));
    terrain->setTextureScales(10, 0);
    // Along i the X coordinate runs from 1 down to 1 - scale, and along j the Y coordinate from 0
    // up to scale. At scale 10 and size 11, vertex (10, 0) has X = 1 - 10 = -9 and vertex (0, 10)
    // has Y = 10. The end values do not depend on the size, so one check serves both grids. The
    // second set equals the first because its own scale is 0.
    auto check = [&](u32 size, f32 scale1)
    {
        const Vertex* v = drawnVertices(*terrain);
        const u32 last = size - 1;
        EXPECT_NEAR(v[0].texCoords.X, 1, 1e-5f);
        EXPECT_NEAR(v[last * size].texCoords.X, 1 - scale1, 1e-4f);
        EXPECT_NEAR(v[last].texCoords.Y, scale1, 1e-4f);
        for (u32 k = 0; k < size * size; ++k)
            ASSERT_EQ(v[k].texCoords2, v[k].texCoords);
    };
    check(11, 10);
    // The grid's own copy keeps scale 1.
    EXPECT_NEAR(gridVertices(*terrain)[10].texCoords.Y, 1, 1e-6f);
    // The scales are not set again for this load, so the check passes only if the node remembers
    // them.
    ASSERT_TRUE(terrain->loadHeightmapRaw(rawGrid(21, [](s32, s32) { return u8(0); }).get(), 8));
    check(21, 10);

    // Once the second scale is not 0, the two sets part: at vertex (20, 0) X is 1 - 2 = -1 in the
    // first and 1 - 4 = -3 in the second.
    terrain->setTextureScales(2, 4);
    const Vertex* v = drawnVertices(*terrain);
    EXPECT_NEAR(v[20 * 21].texCoords.X, -1, 1e-5f);
    EXPECT_NEAR(v[20 * 21].texCoords2.X, -3, 1e-5f);
    EXPECT_NEAR(v[20].texCoords2.Y, 4, 1e-5f);
}

/// The drawn positions of a terrain, for comparing two of them.
std::vector<core::vector3df> drawnPositions(ITerrainSceneNode& terrain)
{
    // Positions are copied out, so they can be compared after their terrain has changed or its
    // scene is gone, which SurvivesASceneFile relies on.
    std::vector<core::vector3df> out;
    for (u32 k = 0; k < terrain.getDrawBuffer()->getVertexCount(); ++k)
        out.push_back(drawnVertices(terrain)[k].position);
    return out;
}

void expectSamePositions(const std::vector<core::vector3df>& a, const std::vector<core::vector3df>& b,
                         f32 tolerance = 1e-3f)
{
    // Sizes are compared first so that b[k] stays in range. A failed assertion leaves just this
    // helper; the calling test goes on.
    ASSERT_EQ(a.size(), b.size());
    for (size_t k = 0; k < a.size(); ++k)
        ASSERT_TRUE(a[k].equals(b[k], tolerance)) << k;
}

TEST(TerrainTransform, TheGridTurnsAboutItsCentreWhateverCameBefore)
{
    TerrainScene s;
    auto load = [&](ITerrainSceneNode* terrain)
    { ASSERT_TRUE(terrain->loadHeightmapRaw(rawGrid(33, [](s32 i, s32 j) { return u8(i * 3 + j); }).get(), 8)); };
    // `first` gets its settings once, while `second` is turned to 40 degrees three times, twice
    // before it is moved and scaled. Turning vertices that were already turned would add up to 120
    // degrees and part the two.
    ITerrainSceneNode* first = s.empty();
    load(first);
    first->setScale({2, 1, 3});
    first->setPosition({5, 1, -4});
    first->setRotation({0, 40, 0});

    // The same transform reached another way, with repeated turns in between.
    ITerrainSceneNode* second = s.empty();
    load(second);
    second->setRotation({0, 40, 0});
    second->setRotation({0, 40, 0});
    second->setPosition({5, 1, -4});
    second->setScale({2, 1, 3});
    second->setRotation({0, 40, 0});
    expectSamePositions(drawnPositions(*first), drawnPositions(*second));

    // The pivot is the centre of the scaled, moved, unturned terrain: (5 + 32, 1 + h, -4 + 48).
    const core::vector3df centre = drawnVertices(*first)[16 * 33 + 16].position;
    // Vertex (16, 16) is the middle of the 33 x 33 grid and lies on the pivot, so the turn leaves
    // its place alone: 16 * 2 = 32 along X and 16 * 3 = 48 along Z, plus the node's position.
    EXPECT_NEAR(centre.X, 5 + 32, 1e-3f);
    EXPECT_NEAR(centre.Z, -4 + 48, 1e-3f);
    // The children and the node's own transformation do not move.
    EXPECT_EQ(first->getAbsoluteTransformation().getTranslation(), core::vector3df(0, 0, 0));
    // The position is reported as it was set, although the absolute transformation stays at the
    // origin. The offset already sits in the drawn vertices, and a node matrix that held it too
    // would apply it twice.
    EXPECT_EQ(first->getPosition(), core::vector3df(5, 1, -4));
}

TEST(TerrainTransform, AChosenPivotHoldsUntilTheNextLoad)
{
    TerrainScene s;
    ITerrainSceneNode* terrain = s.empty();
    ASSERT_TRUE(terrain->loadHeightmapRaw(rawGrid(17, [](s32, s32) { return u8(0); }).get(), 8));
    terrain->setPivot({0, 0, 0});
    terrain->setRotation({0, 90, 0});
    // Vertex (i, j) at (i, 0, j) turned about the origin by the inverse of a quarter turn about Y.
    const core::vector3df p = drawnVertices(*terrain)[16 * 17].position;
    // Number 16 * 17 is vertex (16, 0). It starts at (16, 0, 0) and ends up at (0, 0, 16).
    EXPECT_NEAR(p.X, 0, 1e-4f);
    EXPECT_NEAR(p.Z, 16, 1e-4f);

    // The turn of 90 degrees is still set during this load, yet the centre is back at the middle
    // of the grid, 16 / 2 = 8, and no longer at the chosen origin.
    ASSERT_TRUE(terrain->loadHeightmapRaw(rawGrid(17, [](s32, s32) { return u8(0); }).get(), 8));
    EXPECT_NEAR(terrain->getGridCenter().X, 8, 1e-4f);
    EXPECT_NEAR(terrain->getGridCenter().Z, 8, 1e-4f);
}

TEST(TerrainHeight, AtVerticesCellCentresAndOutside)
{
    TerrainScene s;
    ITerrainSceneNode* terrain = s.empty();
    // With nothing loaded the answer is 0 and not Outside.
    EXPECT_EQ(terrain->getHeightAt(1, 1), 0);
    ASSERT_TRUE(terrain->loadHeightmapRaw(rawGrid(17, [](s32 i, s32 j) { return u8(i * j); }).get(), 8));
    terrain->setScale({2, 0.5f, 4});
    terrain->setPosition({10, 3, 20});
    // Undoing position and scale leads back to grid units: (20 - 10) / 2 = 5 and (44 - 20) / 4 =
    // 6. The height there is 5 * 6 = 30, which gives 30 * 0.5 + 3 = 18. In the next check the
    // choice of diagonal matters: 30 and 42 give 21, while the other two corners, 35 and 36, would
    // give 20.75.
    EXPECT_EQ(terrain->getHeightAt(10 + 2 * 5, 20 + 4 * 6), 30 * 0.5f + 3);
    // The centre of cell (5, 6) lies on the diagonal: the mean of h(5, 6) and h(6, 7).
    EXPECT_FLOAT_EQ(terrain->getHeightAt(10 + 2 * 5.5f, 20 + 4 * 6.5f), (30 + 42) / 2.0f * 0.5f + 3);
    // Row 16 is the last one and starts no cell, so a point exactly on the far edge counts as
    // outside. 9 lies before the first row, which is at x = 10, and a NaN coordinate gets the same
    // answer.
    EXPECT_EQ(terrain->getHeightAt(10 + 2 * 16, 20 + 4 * 3), Outside);
    EXPECT_EQ(terrain->getHeightAt(9, 21), Outside);
    EXPECT_EQ(terrain->getHeightAt(std::nanf(""), 21), Outside);
}

/// A smooth landscape of 257 x 257.
RefPtr<io::IReadFile> hills(const TerrainScene& s)
{
    // 127 + 100 * sin * cos stays between 27 and 227, so it fits an 8-bit channel and the cast to
    // unsigned meets no negative value. 257 pixels a side make 16 x 16 patches of 17 vertices with
    // no cell left over.
    return s.imageFile(257, 257,
                       [](u32 x, u32 y)
                       { return grey(u32(127 + 100 * std::sin(f32(x) * 0.05f) * std::cos(f32(y) * 0.07f))); });
}

// Two routes to the same height are compared: getHeightAt(), which answers from x and z, and a
// vertical ray through the triangles of the selector. The selector is created once the transform
// is final.
TEST(TerrainHeight, EqualsADownwardRayThroughTheSelectorOnAMovedScaledTurnedTerrain)
{
    TerrainScene s;
    ITerrainSceneNode* terrain = s.empty();
    ASSERT_TRUE(terrain->loadHeightmapImage(hills(s).get()));
    terrain->setScale({2, 0.5f, 3});
    terrain->setPosition({100, -20, 50});
    terrain->setRotation({0, 30, 0});
    auto selector = adopt(s.scene->createTerrainTriangleSelector(terrain, 0));
    ICollisionManager* collision = s.scene->getCollisionManager();
    const core::box3df box = terrain->getBoundingBox();
    u32 hits = 0;
    for (u32 n = 0; n < 200; ++n)
    {
        // 37 and 91 share no factor with 200, so both sequences run through all 200 steps once.
        // The points are thus spread over the whole box without a random generator, and a failure
        // can be repeated.
        const f32 x = box.MinEdge.X + (box.MaxEdge.X - box.MinEdge.X) * f32((n * 37) % 200) / 200;
        const f32 z = box.MinEdge.Z + (box.MaxEdge.Z - box.MinEdge.Z) * f32((n * 91) % 200) / 200;
        const f32 height = terrain->getHeightAt(x, z);
        core::vector3df point;
        core::triangle3df triangle;
        ISceneNode* node = nullptr;
        const bool hit =
            collision->getCollisionPoint({{x, 1000, z}, {x, -1000, z}}, selector.get(), point, triangle, node);
        // The box around a turned terrain has empty corners. Sides of 512 and 768 units turned by
        // 30 degrees need a box of about 827 x 921, of which the terrain fills roughly half.
        // Points in the corners are skipped, whatever the ray did there.
        if (height == Outside)
            continue;
        ASSERT_TRUE(hit) << x << ", " << z;
        EXPECT_NEAR(point.Y, height, 2e-3f) << x << ", " << z;
        EXPECT_EQ(node, terrain);
        ++hits;
    }
    // About 103 of the 200 points can be expected on the terrain. The bound stops the test from
    // passing when nearly all points were skipped.
    EXPECT_GT(hits, 80u);
}

/// A camera of the scene at `position` looking at `target`, drawn once so that its frustum is current.
ICameraSceneNode* lookFrom(TerrainScene& s, const core::vector3df& position, const core::vector3df& target)
{
    // The first call on a scene creates the camera, and later calls move that same one, so the
    // terrain sees one viewer change its place.
    ICameraSceneNode* camera = s.scene->getActiveCamera();
    if (!camera)
        camera = s.scene->addCameraSceneNode(nullptr, position, target);
    // A far plane this distant keeps patches from being hidden for their distance alone, which
    // would give -1 where a coarse level is expected.
    camera->setFarValue(100000);
    camera->setPosition(position);
    camera->setTarget(target);
    // Drawing lets the terrain choose its levels. Without it getPatchLODs() would still report
    // those of the view before.
    s.scene->drawAll();
    return camera;
}

TEST(TerrainLevelOfDetail, DistancesChooseTheLevelAndTheViewHidesPatches)
{
    // With scale 1 and patch size 17 the levels start at 34, 68 and 85 units.
    const struct
    {
        f32 distance;
        s32 lod;
    } cases[] = {{20, 0}, {50, 1}, {75, 2}, {85, 3}, {200, 3}};
    // A start distance belongs to the level it starts: 85 gives 3 already, 50 lies between 34 and
    // 68 and gives 1, and 200 stays at 3, the last of the four levels. A new scene per case keeps
    // an earlier camera from having a say.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.distance);
        TerrainScene s;
        ITerrainSceneNode* terrain = s.empty();
        ASSERT_TRUE(terrain->loadHeightmapRaw(rawGrid(17, [](s32, s32) { return u8(0); }).get(), 8));
        // The distance is measured to the centre of the patch's box, so the camera stands back
        // from that point by exactly c.distance along Z.
        const core::vector3df centre = terrain->getPatchBox(0, 0).getCenter();
        lookFrom(s, centre - core::vector3df(0, 0, c.distance), centre);
        core::array<s32> lods;
        ASSERT_EQ(terrain->getPatchLODs(lods), 1);
        EXPECT_EQ(lods[0], c.lod);
    }

    TerrainScene s;
    ITerrainSceneNode* terrain = s.empty();
    ASSERT_TRUE(terrain->loadHeightmapRaw(rawGrid(65, [](s32, s32) { return u8(0); }).get(), 8));
    // Looking along +X from beyond the first row of patches sees none of them.
    lookFrom(s, {20, 5, 32}, {200, 5, 32});
    // Patches are listed row by row, patch (px, pz) at px * 4 + pz, since 64 / 16 = 4 fit along a
    // side. The first four entries cover x from 0 to 16, behind the camera at x = 20, and -1 marks
    // them as hidden. Entry 13, patch (3, 1), lies ahead.
    core::array<s32> lods;
    terrain->getPatchLODs(lods);
    for (s32 pz = 0; pz < 4; ++pz)
        EXPECT_EQ(lods[u32(pz)], -1);
    EXPECT_GE(lods[u32(3 * 4 + 1)], 0);
    core::array<u32> indices;
    // Level -1 asks for the level the patch has at the moment. A hidden patch is answered with -2,
    // which keeps it apart from the -1 for arguments out of range.
    EXPECT_EQ(terrain->getPatchIndices(indices, 0, 0, -1), -2);
    // Hidden patches draw nothing; the index list holds just what was built.
    EXPECT_EQ(u32(terrain->getIndexCount()), terrain->getDrawBuffer()->getIndexCount());
    // At level lod a patch is drawn with 16 >> lod cells a side and six indices a cell: 256 cells
    // and 1536 indices at level 0, but 4 cells and 24 indices at level 3.
    u32 cells = 0;
    for (s32 lod : lods)
        if (lod >= 0)
            cells += (16u >> lod) * (16u >> lod);
    EXPECT_EQ(terrain->getIndexCount(), s32(6 * cells));
}

TEST(TerrainLevelOfDetail, ADistanceSetBeforeTheLoadKeepsTheOthersComputed)
{
    TerrainScene s;
    ITerrainSceneNode* terrain = s.empty();
    // Before a load there are no levels to set, so the call is refused; the same call is accepted
    // after the load.
    EXPECT_FALSE(terrain->setLODDistance(1, 5));
    ASSERT_TRUE(terrain->loadHeightmapRaw(rawGrid(17, [](s32, s32) { return u8(0); }).get(), 8));
    EXPECT_TRUE(terrain->setLODDistance(1, 5));
    const core::vector3df centre = terrain->getPatchBox(0, 0).getCenter();
    // At 20 units the computed table would give level 0, which reaches up to 34. Level 1 now
    // starts at 5, hence the 1 below.
    lookFrom(s, centre - core::vector3df(0, 0, 20), centre);
    core::array<s32> lods;
    terrain->getPatchLODs(lods);
    EXPECT_EQ(lods[0], 1);
    // LOD 2 still starts at the computed 68 units, and the distances stay when the terrain moves.
    terrain->setPosition({0, 0, 1});
    // The terrain has moved by 1 along Z while `centre` still holds the old place, so the camera
    // is 71 units away, between the computed starts of levels 2 and 3 at 68 and 85.
    lookFrom(s, centre - core::vector3df(0, 0, 70), centre);
    terrain->getPatchLODs(lods);
    EXPECT_EQ(lods[0], 2);
}

TEST(TerrainLevelOfDetail, TheCameraMustMoveTurnOrRollEnough)
{
    TerrainScene s;
    ITerrainSceneNode* terrain = s.empty();
    ASSERT_TRUE(terrain->loadHeightmapRaw(rawGrid(17, [](s32, s32) { return u8(0); }).get(), 8));
    // The camera is about 28 units from the patch's centre and stays within about 31 in the steps
    // below, under the 34 where level 1 starts. A rebuild therefore gives level 0, which cannot be
    // confused with the 3 set by hand.
    ICameraSceneNode* camera = lookFrom(s, {8, 5, -20}, {8, 5, 8});
    // A hand-set LOD survives until the next rebuild, which shows whether one ran.
    auto rebuilt = [&](const std::function<void()>& change)
    {
        terrain->setPatchLOD(0, 0, 3);
        change();
        s.scene->drawAll();
        core::array<s32> lods;
        terrain->getPatchLODs(lods);
        return lods[0] != 3;
    };
    EXPECT_FALSE(rebuilt([] {}));
    // Camera and target move together, so the direction stays and the distance alone counts. From
    // x = 8 to 17.9 is 9.9 units, too little for a rebuild. The next step adds just 0.1, but it
    // makes 10 units since the last rebuild, and that is enough: small moves add up.
    EXPECT_FALSE(rebuilt(
        [&]
        {
            camera->setPosition({17.9f, 5, -20});
            camera->setTarget({17.9f, 5, 8});
        }));
    EXPECT_TRUE(rebuilt(
        [&]
        {
            camera->setPosition({18, 5, -20});
            camera->setTarget({18, 5, 8});
        }));
    // Shifting the target by 0.5 at a distance of 28 turns the view by atan(0.5 / 28), about one
    // degree, which suffices while the camera stays in place.
    EXPECT_TRUE(rebuilt([&] { camera->setTarget({18.5f, 5, 8}); }));
    // Rolling by 2 degrees changes the view as much as turning does; half a degree does not.
    auto roll = [](f32 degrees)
    { return core::vector3df(std::sin(degrees * core::DEGTORAD), std::cos(degrees * core::DEGTORAD), 0); };
    // No rebuild follows this half degree, so the 2.5 degrees of the next step are measured from
    // the upright view of the last rebuild.
    EXPECT_FALSE(rebuilt([&] { camera->setUpVector(roll(0.5f)); }));
    EXPECT_TRUE(rebuilt([&] { camera->setUpVector(roll(2.5f)); }));
    EXPECT_TRUE(rebuilt([&] { camera->setFOV(camera->getFOV() + 0.1f); }));
    // The terrain is at the origin already. Setting the same position again still leads to a
    // rebuild.
    EXPECT_TRUE(rebuilt([&] { terrain->setPosition({0, 0, 0}); }));
}

TEST(TerrainIndices, PatchIndicesAtAChosenLevelLeaveTheTerrainAlone)
{
    TerrainScene s;
    ITerrainSceneNode* terrain = s.empty();
    ASSERT_TRUE(terrain->loadHeightmapRaw(rawGrid(65, [](s32, s32) { return u8(0); }).get(), 8));
    terrain->setPatchLOD(1, 1, 3);
    terrain->setPatchLOD(1, 2, -1);
    core::array<u32> indices;
    // A patch has 16 x 16 cells of six indices: 1536 at level 0, 4 * 4 * 6 = 96 at level 2, and 2
    // * 2 * 6 = 24 at its present level 3. The array has room for 17 x 17 cells, 1734 entries, so
    // the returned count and not size() tells how many indices to use.
    EXPECT_EQ(terrain->getPatchIndices(indices, 1, 1, 0), 1536);
    EXPECT_EQ(indices.size(), 6u * 17 * 17);
    EXPECT_EQ(terrain->getPatchIndices(indices, 1, 1, 2), 96);
    EXPECT_EQ(terrain->getPatchIndices(indices, 1, 1, -1), 24);
    EXPECT_EQ(terrain->getPatchIndices(indices, 1, 2, -1), -2);
    // Out of range are patch row 4, where rows run from 0 to 3, level 4, where levels run from 0
    // to 3, and level -2. They give -1, unlike the -2 of a hidden patch.
    EXPECT_EQ(terrain->getPatchIndices(indices, 4, 0, 0), -1);
    EXPECT_EQ(terrain->getPatchIndices(indices, 0, 0, 4), -1);
    EXPECT_EQ(terrain->getPatchIndices(indices, 0, 0, -2), -1);
    core::array<s32> lods;
    // Entry 5 is patch (1, 1) and entry 6 is patch (1, 2). Both still have the levels set by hand,
    // so asking for indices at level 0 or 2 left the patch's own level as it was.
    ASSERT_EQ(terrain->getPatchLODs(lods), 16);
    EXPECT_EQ(lods[5], 3);
    EXPECT_EQ(lods[6], -1);
    EXPECT_EQ(lods[0], 0);

    // A level past what the patch allows leaves one cell of the patch's corners; past 30 it is clamped.
    terrain->setPatchLOD(2, 2, 99);
    // Patch (2, 2) spans 32..48 along both axes, and a number such as 48 * 65 + 32 is vertex (48,
    // 32). The two triangles share the diagonal from (32, 32) to (48, 48), which runs the same way
    // as the one getHeightAt() uses within a cell.
    ASSERT_EQ(terrain->getPatchIndices(indices, 2, 2, -1), 6);
    const u32 corners[] = {48 * 65 + 32, 32 * 65 + 32, 48 * 65 + 48, 48 * 65 + 48, 32 * 65 + 32, 32 * 65 + 48};
    for (u32 k = 0; k < 6; ++k)
        EXPECT_EQ(indices[k], corners[k]);
    terrain->getPatchLODs(lods);
    EXPECT_EQ(lods[10], 30);
}

TEST(TerrainIndices, AnEdgeTowardsACoarserNeighbourTakesItsVertices)
{
    TerrainScene s;
    ITerrainSceneNode* terrain = s.empty();
    ASSERT_TRUE(terrain->loadHeightmapRaw(rawGrid(33, [](s32, s32) { return u8(0); }).get(), 8));
    // Level 2 steps over four cells, so this neighbour has edge vertices at i = 0, 4, 8, 12 and
    // 16. Patch (0, 0) stays at level 0 and pulls its own edge vertices down to these: i = 5, 6
    // and 7 become 4. Otherwise gaps would open wherever the heights between them differ.
    terrain->setPatchLOD(0, 1, 2);
    core::array<u32> indices;
    const s32 count = terrain->getPatchIndices(indices, 0, 0, -1);
    // The count is that of a full level 0 patch. No cell is left out at the edge; triangles whose
    // corners fall together just lose their area.
    ASSERT_EQ(count, 1536);
    // Vertices of patch (0, 0) on its +Z edge (j = 16) lie at i = 0, 0, 0, 0, 4, 4, 4, 4, ...
    std::set<u32> edge;
    // For a vertex number in a 33-wide grid, % 33 gives j and / 33 gives i.
    for (s32 k = 0; k < count; ++k)
        if (indices[u32(k)] % 33 == 16)
            edge.insert(indices[u32(k)] / 33);
    EXPECT_EQ(edge, (std::set<u32>{0, 4, 8, 12, 16}));
}

TEST(TerrainIndices, PatchesAtDifferentLevelsLeaveNoCracks)
{
    TerrainScene s;
    ITerrainSceneNode* terrain = s.empty();
    ASSERT_TRUE(
        terrain->loadHeightmapRaw(rawGrid(65, [](s32 i, s32 j) { return u8((i * 7 + j * 13) % 50); }).get(), 8));
    // Neighbours differ by up to three levels, as patches (0, 0) at 0 and (1, 0) at 3 do. Entry 6
    // hides patch (1, 2), so edges beside a hole are covered too.
    const s32 pattern[16] = {0, 1, 2, 3, 3, 0, -1, 1, 2, 2, 0, 3, 1, 0, 3, 0};
    for (s32 p = 0; p < 16; ++p)
        terrain->setPatchLOD(p / 4, p % 4, pattern[p]);
    // Brings the drawn index list in line with the levels set by hand, without a camera or a draw
    // that would choose them anew.
    terrain->buildIndices();
    ASSERT_EQ(u32(terrain->getIndexCount()), terrain->getDrawBuffer()->getIndexCount());

    // Every edge of a drawn triangle is shared by two triangles, except on the terrain's rim and around the
    // hidden patch (1, 2), which covers i in 16..32 and j in 32..48.
    std::map<std::pair<u32, u32>, u32> edges;
    f64 area = 0;
    const Vertex* v = drawnVertices(*terrain);
    for (const auto& t : drawnTriangles(*terrain))
    {
        // Edges pulled onto a coarser neighbour leave triangles with two equal corners. They cover
        // nothing, and counting their sides would upset the tally of edges.
        if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2])
            continue;
        for (u32 e = 0; e < 3; ++e)
        {
            // Two triangles can run along a shared edge in opposite directions. Ordering the pair
            // gives both the same key.
            const u32 a = t[e], b = t[(e + 1) % 3];
            ++edges[{std::min(a, b), std::max(a, b)}];
        }
        const core::vector3df u = v[t[1]].position - v[t[0]].position, w = v[t[2]].position - v[t[0]].position;
        // Half the Y part of the cross product of two sides, which is the area seen from above,
        // whatever the heights. Corners (48, 32), (32, 32) and (48, 48) give 0.5 * (0 * 0 - (-16)
        // * 16) = 128. A positive sign means that the triangle is wound to face up, and the sum
        // should reach 4096 - 256 = 3840.
        const f64 signedArea = 0.5 * (f64(u.Z) * w.X - f64(u.X) * w.Z);
        EXPECT_GT(signedArea, 0);
        area += signedArea;
    }
    // An edge lies on a border line when both its ends have the same i or j there. For the hole
    // the other coordinate must also stay within the hole's side, so that a crack elsewhere along
    // row 16, for example, is not excused.
    auto onRim = [](u32 a, u32 b)
    {
        const u32 ai = a / 65, aj = a % 65, bi = b / 65, bj = b % 65;
        auto bothOn = [&](u32 x, u32 y, u32 value) { return x == value && y == value; };
        const bool hole = (bothOn(ai, bi, 16) || bothOn(ai, bi, 32))   ? (aj >= 32 && aj <= 48 && bj >= 32 && bj <= 48)
                          : (bothOn(aj, bj, 32) || bothOn(aj, bj, 48)) ? (ai >= 16 && ai <= 32 && bi >= 16 && bi <= 32)
                                                                       : false;
        return bothOn(ai, bi, 0) || bothOn(ai, bi, 64) || bothOn(aj, bj, 0) || bothOn(aj, bj, 64) || hole;
    };
    // An edge used once away from the rim is a crack, and one used three times or more is an
    // overlap.
    for (const auto& [edge, uses] : edges)
    {
        if (uses == 1)
            EXPECT_TRUE(onRim(edge.first, edge.second)) << edge.first << " - " << edge.second;
        else
            EXPECT_EQ(uses, 2u) << edge.first << " - " << edge.second;
    }
    // The drawn triangles cover the terrain but the hidden patch once.
    EXPECT_NEAR(area, 64.0 * 64 - 16 * 16, 1e-6);
}

TEST(TerrainIndices, TheWholeTerrainAtOneLevelIsTheSameWhateverTheView)
{
    TerrainScene s;
    ITerrainSceneNode* terrain = s.empty();
    ASSERT_TRUE(terrain->loadHeightmapRaw(rawGrid(33, [](s32 i, s32 j) { return u8(i + j); }).get(), 8));
    // The target holds standard vertices while the grid holds ones with two texture coordinates,
    // so filling it converts them.
    CDynamicMeshBuffer plain(video::VERTEX_STANDARD, video::INDEX_16_BIT);
    terrain->fillMeshBufferAtLOD(plain, 1);
    terrain->setPatchLOD(0, 0, 3);
    terrain->setPatchLOD(1, 1, -1);
    CDynamicMeshBuffer viewed(video::VERTEX_STANDARD, video::INDEX_16_BIT);
    terrain->fillMeshBufferAtLOD(viewed, 1);
    // Four patches of (16 >> 1) * (16 >> 1) = 64 cells and six indices a cell make 1536. `viewed`
    // was filled after one patch went to level 3 and another was hidden, and neither may change
    // the result.
    ASSERT_EQ(plain.getIndexCount(), 4u * 6 * 8 * 8);
    ASSERT_EQ(viewed.getIndexCount(), plain.getIndexCount());
    for (u32 k = 0; k < plain.getIndexCount(); ++k)
        ASSERT_EQ(viewed.getIndexBuffer()[k], plain.getIndexBuffer()[k]);
    // The vertices are the grid's, untransformed.
    ASSERT_EQ(plain.getVertexCount(), 33u * 33u);
    // Number 34 is 1 * 33 + 1, vertex (1, 1), whose height is 1 + 1 = 2.
    EXPECT_EQ(plain.getVertexBuffer()[34].position, core::vector3df(1, 2, 1));
}

/// A driver that keeps what each mesh buffer draw was given.
class BufferDriver : public test::RecordingDriver
{
public:
    void drawMeshBuffer(const IMeshBuffer* buffer) override
    {
        // Index count, world matrix and material are copied at the time of the draw, because later
        // calls change them. The buffer is kept as a bare pointer without a reference, so compare
        // it while its owner still lives.
        draws.push_back({buffer, buffer->getIndexCount(), transforms[video::TRANSFORM_WORLD], lastMaterial});
    }
    struct SDraw
    {
        const IMeshBuffer* buffer;
        u32 indexCount;
        core::matrix4 world;
        video::SMaterial material;
    };
    std::vector<SDraw> draws;
};

TEST(TerrainNode, DrawsItsWorldVerticesWithTheIdentityAndItsDebugData)
{
    auto driver = makeRef<BufferDriver>();
    auto fileSystem = adopt(io::createFileSystem());
    auto scene = adopt(createSceneManager(driver.get(), fileSystem.get()));
    ITerrainSceneNode* terrain =
        scene->addTerrainSceneNode(static_cast<io::IReadFile*>(nullptr), nullptr, -1, {5, 0, 0}, {}, {1, 1, 1},
                                   video::SColor(0xFFFFFFFF), 4, 17, 0, true);
    ASSERT_TRUE(terrain->loadHeightmapRaw(rawGrid(33, [](s32 i, s32 j) { return u8(i + j); }).get(), 8));
    // The material can be reached because a heightmap is loaded; CreationAndItsFailures shows that
    // a terrain without one has no materials.
    terrain->getMaterial(0).Wireframe = true;
    terrain->setDebugDataVisible(DEBUG_BOX | DEBUG_BUFFER_BOXES);
    // Without a camera nothing is drawn.
    scene->drawAll();
    EXPECT_TRUE(driver->draws.empty());

    scene->addCameraSceneNode(nullptr, {16, 50, -30}, {16, 0, 16})->setFarValue(1000);
    test::CapturingLogger log;
    scene->drawAll();
    ASSERT_EQ(driver->draws.size(), 1u);
    EXPECT_EQ(driver->draws[0].buffer, terrain->getDrawBuffer());
    EXPECT_EQ(driver->draws[0].indexCount, u32(terrain->getIndexCount()));
    EXPECT_GT(terrain->getIndexCount(), 0);
    // The node stands at x = 5, but that offset is already in the vertices. A world matrix holding
    // it as well would move the terrain twice.
    EXPECT_EQ(driver->draws[0].world, core::matrix4());
    EXPECT_TRUE(driver->draws[0].material.Wireframe);
    // The box of all patches in white, then each patch's in red.
    ASSERT_EQ(driver->boxes.size(), 5u);
    EXPECT_EQ(driver->boxes[0].first, terrain->getBoundingBox());
    EXPECT_EQ(driver->boxes[0].second, video::SColor(0xFFFFFFFF));
    EXPECT_EQ(driver->boxes[1].second, video::SColor(0xFFFF0000));
    // The debug boxes come last in the draw, so the last material is theirs and no longer the
    // terrain's.
    EXPECT_FALSE(driver->lastMaterial.Lighting);
    EXPECT_TRUE(log.saw("Count: 4, Visible: 4"));
    // The box is in world units already.
    EXPECT_EQ(terrain->getTransformedBoundingBox(), terrain->getBoundingBox());
    EXPECT_EQ(terrain->getBoundingBox().MinEdge.X, 5);
}

TEST(TerrainNode, CreationAndItsFailures)
{
    TerrainScene s;
    test::CapturingLogger log;
    EXPECT_EQ(s.scene->addTerrainSceneNode("no such heightmap.png"), nullptr);
    EXPECT_TRUE(log.saw("Could not load terrain, because file could not be opened."));
    auto notAnImage = rawFile(std::vector<u8>(16, 3));
    EXPECT_EQ(s.scene->addTerrainSceneNode(notAnImage.get()), nullptr);
    // Neither failure may leave a half-made node behind under the root.
    EXPECT_TRUE(s.scene->getRootSceneNode()->getChildren().empty());
    // The same unreadable file again, this time with `true` at the end: the node stays, with its
    // id but without a material.
    ITerrainSceneNode* kept = s.scene->addTerrainSceneNode(notAnImage.get(), nullptr, 7, {}, {}, {1, 1, 1},
                                                           video::SColor(0xFFFFFFFF), 4, 17, 0, true);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->getMaterialCount(), 0u);
    EXPECT_EQ(kept->getId(), 7);
    ITerrainSceneNode* made = s.scene->addTerrainSceneNode(hills(s).get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getType(), SCENE_NODE_TERRAIN);
    EXPECT_EQ(made->getParent(), s.scene->getRootSceneNode());
    // The terrain hides its patches one by one, so culling of the node as a whole is off.
    EXPECT_EQ(made->getAutomaticCulling(), u32(CULLING_OFF));
    EXPECT_EQ(s.scene->createTerrainTriangleSelector(nullptr, 0), nullptr);
    // A patch needs two vertices a side.
    log.clear();
    // The log was emptied so that an earlier message cannot satisfy the check. The same hills
    // loaded above, which leaves the patch size of 1 as the reason for the refusal: such a patch
    // has no cells.
    EXPECT_EQ(
        s.scene->addTerrainSceneNode(hills(s).get(), nullptr, -1, {}, {}, {1, 1, 1}, video::SColor(0xFFFFFFFF), 4, 1),
        nullptr);
    EXPECT_TRUE(log.saw("Terrain patch size is too small."));
}

/// The attributes a node writes.
RefPtr<io::IAttributes> attributesOf(TerrainScene& s, ISceneNode& node)
{
    // Written attributes are how these tests look at the texture scales, the smoothing factor and
    // the heightmap's name.
    auto out = adopt(s.fileSystem->createAttributes(s.driver.get()));
    node.serializeAttributes(out.get());
    return out;
}

TEST(TerrainNode, ACloneIsTheSameTerrainWithoutReadingAFile)
{
    TerrainScene s;
    // 64 / 32 = 2 patches of 33 vertices fit along a side. Six levels are asked for, of which this
    // patch size allows five.
    ITerrainSceneNode* terrain = s.empty(6, 33);
    ASSERT_TRUE(terrain->loadHeightmapRaw(rawGrid(65, [](s32 i, s32 j) { return u8((i * j) % 200); }).get(), 8, false,
                                          false, 0, video::SColor(0xFF102030), 2));
    // These values differ from the ones the terrain was created with, so a setting that the clone
    // forgets shows up in the comparisons below.
    terrain->setScale({2, 3, 1});
    terrain->setRotation({0, 20, 0});
    terrain->setPivot({4, 0, 4});
    terrain->setPosition({1, 1, 1});
    terrain->setTextureScales(4, 0);
    terrain->setLODDistance(1, 12);
    terrain->getMaterial(0).Wireframe = true;
    auto* copy = static_cast<ITerrainSceneNode*>(terrain->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getParent(), terrain->getParent());
    EXPECT_EQ(copy->getType(), SCENE_NODE_TERRAIN);
    ASSERT_EQ(copy->getMaterialCount(), 1u);
    EXPECT_TRUE(copy->getMaterial(0).Wireframe);
    EXPECT_EQ(copy->getBoundingBox(), terrain->getBoundingBox());
    const u32 count = 65 * 65;
    ASSERT_EQ(copy->getDrawBuffer()->getVertexCount(), count);
    // Compared without tolerance: the clone has to match the source to the last bit, in world
    // space as well as in the grid.
    for (u32 k = 0; k < count; ++k)
    {
        ASSERT_EQ(drawnVertices(*copy)[k].position, drawnVertices(*terrain)[k].position);
        ASSERT_EQ(drawnVertices(*copy)[k].texCoords2, drawnVertices(*terrain)[k].texCoords2);
        ASSERT_EQ(gridVertices(*copy)[k].position, gridVertices(*terrain)[k].position);
        ASSERT_EQ(drawnVertices(*copy)[k].color, video::SColor(0xFF102030));
    }
    EXPECT_EQ(copy->getHeightAt(30, 30), terrain->getHeightAt(30, 30));
    // Its own patches, linked among themselves, and the same LOD table: 33 allows 5 levels.
    EXPECT_TRUE(copy->setLODDistance(4, 100));
    EXPECT_FALSE(copy->setLODDistance(5, 100));
    core::array<u32> a, b;
    terrain->setPatchLOD(0, 1, 3);
    copy->setPatchLOD(0, 1, 3);
    EXPECT_EQ(copy->getPatchIndices(a, 0, 0, -1), terrain->getPatchIndices(b, 0, 0, -1));
    // Further changes to one do not reach the other.
    terrain->setPosition({50, 0, 0});
    EXPECT_NE(drawnVertices(*copy)[0].position, drawnVertices(*terrain)[0].position);
    EXPECT_EQ(attributesOf(s, *copy)->getFloat("TextureScale2"), 0.0f);
}

TEST(TerrainNode, AttributesReadTheHeightmapAndTheTextureScales)
{
    TerrainScene s;
    test::TempDirectory folder;
    const io::path name = folder / "heights.png";
    // A real file is needed here, since the attributes store the heightmap by name and reading
    // them opens it again.
    ASSERT_TRUE(s.driver->writeImageToFile(s.image(33, 33, [](u32 x, u32 y) { return grey(x + 2 * y); }).get(), name));
    ITerrainSceneNode* terrain =
        s.scene->addTerrainSceneNode(name, nullptr, -1, {}, {}, {1, 1, 1}, video::SColor(0xFFFFFFFF), 4, 17, 1);
    ASSERT_NE(terrain, nullptr);
    terrain->setTextureScales(3, 0);
    auto attributes = attributesOf(s, *terrain);
    EXPECT_EQ(core::stringc(attributes->getString("Heightmap")), core::stringc(name));
    EXPECT_EQ(attributes->getInt("SmoothFactor"), 1);

    // A second scale of 0 next to a real first one stays 0; read back onto an empty terrain it rebuilds the
    // same surface.
    ITerrainSceneNode* read = s.empty();
    read->deserializeAttributes(attributes.get());
    ASSERT_EQ(read->getMaterialCount(), 1u);
    // Tolerance 0, because the same image, smoothing and transform must lead to the very same
    // numbers. It also shows that the smoothing factor was read back and applied.
    expectSamePositions(drawnPositions(*read), drawnPositions(*terrain), 0);
    EXPECT_EQ(attributesOf(s, *read)->getFloat("TextureScale2"), 0.0f);
    for (u32 k = 0; k < 33 * 33; ++k)
        ASSERT_EQ(drawnVertices(*read)[k].texCoords2, drawnVertices(*terrain)[k].texCoords2);

    // Both scales 0 (or missing) read as 1.
    auto zeros = adopt(s.fileSystem->createAttributes(s.driver.get()));
    // A second scale of 0 means "like the first", but with both at 0 there is nothing to follow,
    // and the texture coordinates would fall together in one point. Hence both become 1, although
    // 3 and 0 were set on `read` before.
    zeros->addFloat("TextureScale1", 0);
    zeros->addFloat("TextureScale2", 0);
    zeros->addVector3d("Scale", {1, 1, 1});
    read->deserializeAttributes(zeros.get());
    EXPECT_EQ(attributesOf(s, *read)->getFloat("TextureScale1"), 1.0f);
    EXPECT_EQ(attributesOf(s, *read)->getFloat("TextureScale2"), 1.0f);

    // A heightmap that cannot be opened is reported and the rest still applies.
    auto missing = adopt(s.fileSystem->createAttributes(s.driver.get()));
    missing->addString("Heightmap", (folder / "gone.png").chars());
    missing->addVector3d("Scale", {1, 1, 1});
    missing->addVector3d("Position", {0, 7, 0});
    test::CapturingLogger log;
    // `read` has a heightmap from before. The position arriving afterwards shows that the failed
    // opening did not cut the reading short.
    read->deserializeAttributes(missing.get());
    EXPECT_TRUE(log.saw("could not open heightmap"));
    EXPECT_EQ(read->getPosition(), core::vector3df(0, 7, 0));

    // A RAW load forgets the image's name.
    ASSERT_TRUE(read->loadHeightmapRaw(rawGrid(9, [](s32, s32) { return u8(1); }).get(), 8));
    // A name kept from the image would be written next to heights that did not come from it, and
    // reading the attributes back would load the old surface.
    EXPECT_TRUE(core::stringc(attributesOf(s, *read)->getString("Heightmap")).empty());
}

TEST(TerrainNode, SurvivesASceneFile)
{
    // Declared before both scenes, so the folder outlives them. The image must still be there when
    // the scene file is loaded, because the terrain is read from it again.
    test::TempDirectory folder;
    const io::path heights = folder / "heights.png", sceneFile = folder / "land.kel";
    std::vector<core::vector3df> positions, normals;
    f32 height = 0;
    {
        // The inner scope ends the first scene before the second begins, so whatever matches later
        // has come through the files. Positions, normals and height are kept outside as copies.
        TerrainScene s;
        ASSERT_TRUE(s.driver->writeImageToFile(s.image(65, 65, [](u32 x, u32 y) { return grey((x * y) % 256); }).get(),
                                               heights));
        ITerrainSceneNode* terrain =
            s.scene->addTerrainSceneNode(heights, nullptr, 4, {10, 0, 5}, {0, 30, 0}, {2, 0.5f, 3});
        ASSERT_NE(terrain, nullptr);
        terrain->setTextureScales(8, 0);
        positions = drawnPositions(*terrain);
        for (u32 k = 0; k < positions.size(); ++k)
            normals.push_back(drawnVertices(*terrain)[k].normal);
        // The terrain's middle is at (10 + 64, 5 + 96) = (74, 101), so (60, 60) is well inside
        // even after the turn, and the comparison is of a real height and not of Outside.
        height = terrain->getHeightAt(60, 60);
        ASSERT_TRUE(s.scene->saveScene(sceneFile));
    }
    TerrainScene s;
    ASSERT_TRUE(s.scene->loadScene(sceneFile));
    ITerrainSceneNode* terrain = nullptr;
    // The loaded node is a new object and no pointer from the first scene applies, so it is looked
    // up by type among the root's children.
    for (const auto& child : s.scene->getRootSceneNode()->getChildren())
        if (child->getType() == SCENE_NODE_TERRAIN)
            terrain = static_cast<ITerrainSceneNode*>(child.get());
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(terrain->getId(), 4);
    expectSamePositions(drawnPositions(*terrain), positions);
    for (u32 k = 0; k < normals.size(); ++k)
        ASSERT_TRUE(drawnVertices(*terrain)[k].normal.equals(normals[k], 1e-4f)) << k;
    EXPECT_NEAR(terrain->getHeightAt(60, 60), height, 1e-3f);
    EXPECT_EQ(attributesOf(s, *terrain)->getFloat("TextureScale2"), 0.0f);
}

} // namespace
} // namespace kel::scene
