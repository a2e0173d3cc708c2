/*
 * Loads SMF files built in memory and checks the vertices, buffers and materials of the mesh, or
 * that none comes back. Tests describe limbs, smf() turns them into bytes, and the fixture's
 * load() passes these to the loader. Pictures must be in the fixture's folder before the load that
 * looks for them. The last test does without the fixture, because it gives up its own driver
 * reference before loading.
 */
#include "scene/formats/smf/CSMFMeshLoader.h"

#include "../StaticMeshFixture.h"
#include "GeometryAssertions.h"
#include "SmfFileBuilder.h"
#include "kel/video/ITexture.h"

#include <bit>
#include <gtest/gtest.h>

using namespace kel;
using namespace kel::scene;

namespace
{

using test::Limb;
using test::smf;

// A single vertex at the origin and no triangle: once loaded, its position shows the limb's whole
// transformation.
Limb point(core::vector3df translation = {}, std::string texture = "")
{
    Limb limb;
    limb.translation = translation;
    limb.texture = std::move(texture);
    limb.positions = {{0, 0, 0}};
    return limb;
}

struct LoaderSMF : test::StaticMeshFixture
{
    RefPtr<CSMFMeshLoader> loader = makeRef<CSMFMeshLoader>(driver.get());
    // Hides the base's load(), which is why the call below has to name StaticMeshFixture.
    RefPtr<IAnimatedMesh> load(const std::vector<u8>& bytes)
    {
        return StaticMeshFixture::load(*loader, bytes, "m.smf");
    }
};

TEST_F(LoaderSMF, AcceptsOnlyTheExtensionSmf)
{
    for (const auto& [name, accepted] : std::vector<std::pair<const c8*, bool>>{{"model.smf", true},
                                                                                {"MODEL.SMF", true},
                                                                                {"a.b.Smf", true},
                                                                                {"model.smf2", false},
                                                                                {"model", false},
                                                                                {"model.", false},
                                                                                {"", false}})
        EXPECT_EQ(loader->isLoadableExtension(name), accepted) << name;
}

TEST_F(LoaderSMF, NoLimbsGiveAnEmptyMeshAndACutFileNone)
{
    // A negative count is taken as no limbs. It is -3 because -2 would make smf() write the real
    // number.
    for (s32 count : {0, -3})
    {
        auto mesh = load(smf({}, count));
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->getMeshType(), ANIMATED_MESH_UNKNOWN);
        EXPECT_EQ(mesh->getMeshBufferCount(), 0u);
        EXPECT_EQ(mesh->getBoundingBox(), core::box3df(0, 0, 0, 0, 0, 0));
    }
    std::vector<u8> bytes = smf({point()});
    // The last byte belongs to the limb's child count, so everything before that is complete.
    bytes.pop_back();
    EXPECT_EQ(load(bytes), nullptr);
    // The header promises two limbs and only one follows.
    EXPECT_EQ(load(smf({point()}, 2)), nullptr);
}

TEST_F(LoaderSMF, LimbsAreTransformedThroughTheirParents)
{
    // The child is moved by both translations: (1, 2, 3) + (1, 0, 0) = (2, 2, 3).
    Limb parent = point({1, 2, 3});
    parent.children = {point({1, 0, 0})};
    Limb scaled;
    scaled.scale = {2, 3, 4};
    scaled.positions = {{1, 1, 1}};
    // The normal goes through the scale and is not brought back to unit length, so (1, 0, 0) comes
    // out as (2, 0, 0).
    scaled.normals = {{1, 0, 0}};
    // Scaled first, then turned: a quarter turn about z takes (2, 0, 0) to (0, 2, 0), undistorted.
    Limb turned;
    turned.rotation = {0, 0, 90};
    turned.scale = {2, 1, 1};
    turned.positions = {{1, 0, 0}};
    auto mesh = load(smf({parent, scaled, turned}));
    ASSERT_NE(mesh, nullptr);
    // No limb names a texture, so all share one buffer, in file order: parent, child, scaled,
    // turned.
    ASSERT_EQ(mesh->getMeshBufferCount(), 1u);
    const auto& buffer = bufferOf(*mesh, 0);
    ASSERT_EQ(buffer.vertices.size(), 4u);
    EXPECT_EQ(buffer.vertices[0].position, core::vector3df(1, 2, 3));
    EXPECT_EQ(buffer.vertices[1].position, core::vector3df(2, 2, 3));
    EXPECT_EQ(buffer.vertices[2].position, core::vector3df(2, 3, 4));
    EXPECT_EQ(buffer.vertices[2].normal, core::vector3df(2, 0, 0));
    // Compared with a margin, as the sine and cosine of a quarter turn are not exact in floating
    // point.
    EXPECT_NEAR(buffer.vertices[3].position.X, 0.0f, 1e-6f);
    EXPECT_NEAR(buffer.vertices[3].position.Y, 2.0f, 1e-6f);
    EXPECT_EQ(buffer.vertices[0].color, video::SColor(0xFFFFFFFF));
    EXPECT_EQ(buffer.vertices[1].texCoords, core::vector2df(0, 0.5f));
}

TEST_F(LoaderSMF, LimbsOfOneTextureShareABuffer)
{
    writePicture("wall.png");
    writePicture("both.jpg");
    writePicture("both.png");
    Limb a;
    // The name has no extension; the loader has to find "wall.png" by itself.
    a.texture = folder.path().string() + "/wall";
    a.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    a.triangles = {{0, 1, 2}, {1, 3, 2}};
    Limb b = a;
    b.positions.pop_back();
    // The second triangle names a vertex the limb does not have.
    b.triangles = {{0, 1, 2}, {0, 1, 3}};
    Limb c = point({}, folder.path().string() + "/both");
    Limb none = point({}, "missing");
    Limb empty;
    empty.texture = "missing.png";
    // The limbs of "wall" are not neighbours, yet they end up in one buffer. Buffers follow the
    // first use of each texture: wall, both, then none.
    auto mesh = load(smf({a, c, b, none, empty}));
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->getMeshBufferCount(), 3u);
    const auto& wall = bufferOf(*mesh, 0);
    // The first limb brings 4 vertices and the second 3. The second one's indices are moved up by
    // 4, so {0, 1, 2} becomes {4, 5, 6}, and its triangle with vertex 3 is dropped.
    EXPECT_EQ(wall.vertices.size(), 7u);
    EXPECT_EQ(std::vector<u16>(wall.indices.begin(), wall.indices.end()),
              (std::vector<u16>{0, 1, 2, 1, 3, 2, 4, 5, 6}));
    EXPECT_EQ(wall.getMaterial().MaterialType, video::MATERIAL_TRANSPARENT_ALPHA_CHANNEL);
    EXPECT_EQ(fileSystem->getBaseName(wall.getMaterial().TextureLayer[0].Texture->getName()), "wall.png");
    const auto& both = bufferOf(*mesh, 1);
    EXPECT_EQ(both.getMaterial().MaterialType, video::MATERIAL_SOLID);
    // With both.jpg and both.png in the folder, the jpg is taken.
    EXPECT_EQ(fileSystem->getBaseName(both.getMaterial().TextureLayer[0].Texture->getName()), "both.jpg");
    // The two limbs without a texture share the last buffer; the ".png" name as read makes it alpha.
    const auto& untextured = bufferOf(*mesh, 2);
    EXPECT_EQ(untextured.getMaterial().TextureLayer[0].Texture, nullptr);
    EXPECT_EQ(untextured.getMaterial().MaterialType, video::MATERIAL_SOLID);
    // The vertex comes from the limb with the texture name "missing"; the other one has no
    // positions.
    EXPECT_EQ(untextured.vertices.size(), 1u);
}

TEST_F(LoaderSMF, DeepTreesAndFullBuffers)
{
    // 100,000 nested limbs, written from the innermost out.
    test::ByteBuilder b;
    // The bytes are written in a flat loop, because Limb::write calls itself for each child and
    // this depth could use up the stack.
    b.raw({0, 0, 0}).u32le(1);
    const u32 depth = 100000;
    for (u32 i = 0; i < depth; ++i)
    {
        // Translation (1, 0, 0), no rotation and scale 1.
        for (f32 value : {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f})
            b.u32le(std::bit_cast<u32>(value));
        // Two empty strings, no vertices and no triangles, then the child count: 1 for each limb
        // but the last.
        b.u8le(0).u8le(0).u16le(0).u16le(0).u32le(i + 1 < depth ? 1 : 0);
    }
    auto deep = load(b.bytes());
    ASSERT_NE(deep, nullptr);
    // The limbs have no vertices, but their buffer is made all the same.
    EXPECT_EQ(deep->getMeshBufferCount(), 1u);

    Limb big;
    // Two limbs of 40,000 vertices make 80,000, more than 16-bit indices can reach. The second
    // limb therefore starts a new buffer although the texture is the same, and its indices begin
    // at 0 again.
    big.positions.resize(40000);
    big.triangles = {{0, 1, 2}};
    auto mesh = load(smf({big, big}));
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->getMeshBufferCount(), 2u);
    EXPECT_EQ(mesh->getMeshBuffer(1)->getVertexCount(), 40000u);
    EXPECT_EQ(bufferOf(*mesh, 1).indices[0], 0u);
}

} // namespace

namespace
{

TEST(LoaderSMFLifetime, KeptPastItsDriverItLoadsAndLooksForTexturesInTheDriverItHolds)
{
    auto fileSystem = adopt(io::createFileSystem());
    auto driver = adopt(video::createNullDriver(fileSystem.get(), {64, 64}));
    auto loader = makeRef<CSMFMeshLoader>(driver.get());
    // Gives up the test's reference, so the driver lives on only through the one the loader holds.
    driver = nullptr;
    // The texture name "wood" makes the loader look for a file, which needs that driver.
    auto mesh = adopt(loader->createMesh(test::readFile(smf({point({}, "wood")}), "m.smf").get()));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getMeshBufferCount(), 1u);
}

} // namespace
