/*
 * Builds small 3DS files in memory, byte by byte, and checks the meshes that the loader makes of
 * them. A file is a tree of chunks, so the helpers nest: the lowest ones turn numbers and strings
 * into bytes, the middle ones wrap these into lists, objects and materials, and the result goes to
 * the loader through the fixture. The tests then compare buffers, vertices, materials and logged
 * messages with values worked out from the bytes. The logging tests create their capturing logger
 * before they load, as it has to be there when the messages are written.
 */
#include "scene/formats/3ds/C3DSMeshLoader.h"

#include "../StaticMeshFixture.h"
#include "ByteBuilder.h"
#include "kel/video/ITexture.h"

#include <bit>
#include <gtest/gtest.h>

using namespace kel;
using namespace kel::scene;
using test::ByteBuilder;

namespace
{

using Bytes = std::vector<u8>;

// The length field counts its own six header bytes as well as the payload, so a chunk holding one
// word says 8. As the payload is finished bytes, nested chunks are built from the inside out and
// each outer length covers its children.
Bytes chunk(u16 id, const Bytes& payload = {})
{
    ByteBuilder b;
    b.u16le(id).u32le(u32(6 + payload.size())).raw(payload);
    return b.bytes();
}

// Empty parts add nothing, which lets the builders pass on an optional argument that was left out.
Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The closing zero is part of the string in the file: it is the only thing that tells where the
// name ends and the data after it begins.
Bytes text(const std::string& s)
{
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    return b;
}

// The bit pattern of each value is written, so the file holds exactly the float given and a test
// can compare without rounding.
Bytes floats(std::initializer_list<f32> values)
{
    ByteBuilder b;
    for (f32 v : values)
        b.u32le(std::bit_cast<u32>(v));
    return b.bytes();
}

Bytes words(std::initializer_list<u16> values)
{
    ByteBuilder b;
    for (u16 v : values)
        b.u16le(v);
    return b.bytes();
}

// The count word comes from the number of floats, so they must be given in threes: nine floats
// give a count of 3 and 38 bytes of payload. A list with a wrong count has to be built by hand
// with chunk().
Bytes vertexList(std::initializer_list<f32> xyz)
{
    return chunk(0x4110, join({words({u16(xyz.size() / 3)}), floats(xyz)}));
}

// A face list of triangles given as corner triples, with its material and smoothing groups as children.
Bytes faceList(const std::vector<std::array<u16, 3>>& faces, const Bytes& children = {})
{
    // Each face takes four words, three corners and a last one left 0. The children follow the
    // faces inside the same chunk, so a reader reaches them only after exactly count x 8 bytes.
    ByteBuilder b;
    b.u16le(u16(faces.size()));
    for (const auto& f : faces)
        b.u16le(f[0]).u16le(f[1]).u16le(f[2]).u16le(0);
    return chunk(0x4120, join({b.bytes(), children}));
}

// The numbers in `faces` are positions in the face list that has this group among its children,
// not vertex indices.
Bytes faceGroup(const std::string& material, std::initializer_list<u16> faces)
{
    return chunk(0x4130, join({text(material), words({u16(faces.size())}), words(faces)}));
}

// The name stands bare before the mesh chunk, so a reader has to pass its closing zero before it
// can go on reading chunks.
Bytes object(const std::string& name, const Bytes& mesh)
{
    return chunk(0x4000, join({text(name), chunk(0x4100, mesh)}));
}

Bytes main(std::initializer_list<Bytes> children) { return chunk(0x4D4D, join(children)); }

Bytes percent(s16 value) { return chunk(0x0030, words({u16(value)})); }

// The name chunk goes first and `rest` holds whole chunks for the other properties; face groups
// refer to the material by this name.
Bytes material(const std::string& name, const Bytes& rest = {})
{
    return chunk(0xAFFF, join({chunk(0xA000, text(name)), rest}));
}

// One triangle per face group member: corners 0, 1, 2 of a triangle in the file's y = 0 plane.
const Bytes Triangle = vertexList({0, 0, 0, 1, 0, 0, 0, 1, 0});

struct Loader3DS : test::StaticMeshFixture
{
    // Made while the fixture is constructed, so the base must have `scene` and `fileSystem` ready
    // by then; SetUp() would come too late.
    RefPtr<C3DSMeshLoader> loader = makeRef<C3DSMeshLoader>(scene.get(), fileSystem.get());
    RefPtr<IAnimatedMesh> load(const Bytes& bytes, const std::string& name = "model.3ds")
    {
        // The qualified name is needed because this load() hides the one of the base.
        return StaticMeshFixture::load(*loader, bytes, name);
    }
};

TEST_F(Loader3DS, AcceptsOnlyTheExtension3ds)
{
    // Letter case does not matter, and only what follows the last dot counts: "model.3ds.bak" is
    // refused although it contains the right extension.
    for (const auto& [name, accepted] : std::vector<std::pair<const c8*, bool>>{{"MODEL.3DS", true},
                                                                                {"model.3ds", true},
                                                                                {"model", false},
                                                                                {"model.", false},
                                                                                {"model.3ds.bak", false},
                                                                                {"model.3d", false}})
        EXPECT_EQ(loader->isLoadableExtension(name), accepted) << name;
}

TEST_F(Loader3DS, OnlyAMainChunkStartsAMesh)
{
    test::CapturingLogger log;
    // The id is one off from the main chunk's. Such a file and an empty one are both refused
    // without a message.
    EXPECT_EQ(load(chunk(0x4D4E, Bytes(10))), nullptr);
    EXPECT_EQ(load({}), nullptr);
    EXPECT_TRUE(log.messages.empty());

    // Six bytes of header alone are a valid file: the result is a mesh without buffers and not
    // null.
    auto empty = load(main({}));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getMeshType(), ANIMATED_MESH_3DS);
    EXPECT_EQ(empty->getFrameCount(), 1u);
    EXPECT_EQ(empty->getMeshBufferCount(), 0u);
    EXPECT_EQ(empty->getBoundingBox(), core::box3df(0, 0, 0, 0, 0, 0));
}

TEST_F(Loader3DS, ObjectGeometryTurnsIntoTheEngineAxesWithFlatNormals)
{
    test::CapturingLogger log;
    // Version as a 4-byte word in a longer chunk, an object under the editor chunk, and one directly below the
    // main chunk; the local coordinate system before the vertices moves nothing.
    const Bytes texCoords = chunk(0x4140, join({words({3}), floats({0.25f, 0.25f, 1, 0, 0, 1})}));
    // A scale of 2 and a move by 5. If it were applied, the corner (1, 0, 0) would land on (7, 5,
    // 5), and the positions below would fail.
    const Bytes local = chunk(0x4160, floats({2, 0, 0, 0, 2, 0, 0, 0, 2, 5, 5, 5}));
    auto mesh = load(main({chunk(0x0002, join({words({3, 0})})),
                           chunk(0x3D3D, object("a", join({local, Triangle, texCoords, faceList({{0, 1, 2}})}))),
                           object("b", join({vertexList({1, 2, 3, 1, 2, 3, 1, 2, 3}), faceList({{0, 1, 2}})}))}));
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(log.messages.empty());
    // No face has a material, so both objects share the default buffer, three vertices for each
    // face.
    ASSERT_EQ(mesh->getMeshBufferCount(), 1u);
    const auto& buffer = bufferOf(*mesh, 0);
    ASSERT_EQ(buffer.vertices.size(), 6u);
    // File (x, y, z) becomes (x, z, y), so the stored (0, 1, 0) is read back as (0, 0, 1). The
    // second texture coordinate is turned over: 1 - 0.25 = 0.75.
    EXPECT_EQ(buffer.vertices[1].position, core::vector3df(1, 0, 0));
    EXPECT_EQ(buffer.vertices[2].position, core::vector3df(0, 0, 1));
    EXPECT_EQ(buffer.vertices[0].texCoords, core::vector2df(0.25f, 0.75f));
    for (u32 i = 0; i < 3; ++i)
        EXPECT_EQ(buffer.vertices[i].normal, core::vector3df(0, 1, 0));
    EXPECT_EQ(buffer.vertices[3].position, core::vector3df(1, 3, 2)); // stored (1, 2, 3)
    EXPECT_EQ(buffer.vertices[3].normal, core::vector3df(0, 0, 0));   // degenerate
    // Swapping two axes mirrors the triangle, so the last two corners change places to keep its
    // front side. The second object's indices start at 3, behind the vertices of the first.
    EXPECT_EQ(std::vector<u16>(buffer.indices.begin(), buffer.indices.end()), (std::vector<u16>{0, 2, 1, 3, 5, 4}));
    EXPECT_EQ(mesh->getBoundingBox(), core::box3df(0, 0, 0, 1, 3, 2));
}

TEST_F(Loader3DS, DamagedListsAreLoggedAndTheWalkStaysAligned)
{
    test::CapturingLogger log;
    // Vertex count 4 with 44 bytes, texture coordinates of the wrong size, version 2.
    const Bytes badVertices = chunk(0x4110, join({words({4}), Bytes(44)}));
    // Three coordinate pairs need 24 bytes and get 8, just as four positions need 48 and get 44.
    // The chunk lengths are still right, so the reader can skip to the next chunk and reach the
    // object "good".
    const Bytes badTexCoords = chunk(0x4140, join({words({3}), Bytes(8)}));
    auto mesh =
        load(main({chunk(0x0002, words({2})), object("bad", join({badVertices, badTexCoords, faceList({{0, 1, 2}})})),
                   object("good", join({Triangle, faceList({{0, 1, 2}})}))}));
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(log.has("3ds file version is other than 3."));
    // The message ends with the count the list claims, not with its size in bytes.
    EXPECT_TRUE(log.has("Invalid size of vertices found in 3ds file: 4"));
    EXPECT_TRUE(log.has("Invalid size of tcoords found in 3ds file."));
    // The object without positions still gives its triangle at the origin.
    EXPECT_EQ(bufferOf(*mesh, 0).vertices.size(), 6u);
}

TEST_F(Loader3DS, TruncatedAndShortChunksEndTheWalkKeepingWhatWasComplete)
{
    const Bytes complete = object("a", join({Triangle, faceList({{0, 1, 2}})}));
    Bytes cut = main({complete, object("b", join({Triangle, faceList({{0, 1, 2}, {0, 2, 1}})}))});
    // The cut falls inside the last face, so every chunk around it, up to the main one, now claims
    // more bytes than the file has. How much of "b" survives is left open; only the triangle of
    // "a" is required.
    cut.erase(cut.end() - 5, cut.end());
    auto mesh = load(cut);
    ASSERT_NE(mesh, nullptr);
    EXPECT_GE(triangles(*mesh).size(), 1u);

    ByteBuilder zeroLength;
    // A length of 0 is less than the header itself, and a walk that added it to its position would
    // never move on. The walk must stop here, so the second copy of `complete` is not read: one
    // triangle, not two.
    zeroLength.u16le(0x3D3D).u32le(0);
    mesh = load(main({complete, zeroLength.bytes(), complete}));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(triangles(*mesh).size(), 1u);
}

TEST_F(Loader3DS, MaterialsGiveOneBufferEachInMaterialOrderAndFacesOfNoGroupGetTheDefault)
{
    test::CapturingLogger log;
    const Bytes byteColor = chunk(0xA020, chunk(0x0011, {10, 20, 30}));
    const Bytes floatColor = chunk(0xA020, chunk(0x0010, floats({1.0f, 0.5f, 1.5f})));
    // The empty chunk is a flag that counts by being there: it turns backface culling off.
    // Transparency is given in percent, so 40 becomes the parameter 0.4.
    const Bytes glass = material("glass", join({byteColor, chunk(0xA050, percent(40)), chunk(0xA081)}));
    const Bytes metal = material("metal", join({floatColor, chunk(0xA040, percent(50))}));
    const Bytes unused = material("unused");
    // Groups name metal first; face 2 is in no group; a group naming no material loses its faces.
    const Bytes groups =
        join({faceGroup("metal", {0}), faceGroup("glass", {1}), faceGroup("wood", {3}), chunk(0x4150, Bytes(16))});
    auto mesh =
        load(main({glass, unused, metal,
                   object("o", join({Triangle, faceList({{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {2, 1, 0}}, groups)}))}));
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(log.has("Found no matching material for Group in 3ds file."));
    // Glass, metal and the default buffer, which comes last. "unused" has no faces and so gets no
    // buffer, and face 3, whose group names "wood", is in none of them.
    ASSERT_EQ(mesh->getMeshBufferCount(), 3u);

    const auto& first = bufferOf(*mesh, 0);
    EXPECT_EQ(first.getMaterial().MaterialType, video::MATERIAL_TRANSPARENT_VERTEX_ALPHA);
    EXPECT_FLOAT_EQ(first.getMaterial().MaterialTypeParam, 0.4f);
    EXPECT_FALSE(first.getMaterial().BackfaceCulling);
    EXPECT_EQ(first.getMaterial().DiffuseColor, video::SColor(255, 10, 20, 30));
    // Transparency 0.4 is opacity 0.6.
    EXPECT_EQ(first.vertices[0].color, video::SColor(153, 10, 20, 30));

    // Float colours are clamped and cut to bytes: 1.5 gives 255, and 0.5 x 255 = 127.5 gives 127.
    // Shininess is a share of 128, so 50 percent is 64.
    const auto& second = bufferOf(*mesh, 1);
    EXPECT_EQ(second.getMaterial().DiffuseColor, video::SColor(255, 255, 127, 255));
    EXPECT_FLOAT_EQ(second.getMaterial().Shininess, 64.0f);
    EXPECT_EQ(second.getMaterial().MaterialType, video::MATERIAL_SOLID);

    const auto& third = bufferOf(*mesh, 2);
    EXPECT_EQ(third.getMaterial(), video::SMaterial());
    EXPECT_EQ(third.vertices.size(), 3u);
    EXPECT_EQ(third.vertices[0].position, core::vector3df(1, 0, 0)); // face 2 starts at corner 1
}

TEST_F(Loader3DS, AMaterialAfterAnObjectKeepsEachMaterialToItsFaces)
{
    const Bytes red = material("red", chunk(0xA020, chunk(0x0011, {255, 0, 0})));
    const Bytes blue = material("blue", chunk(0xA020, chunk(0x0011, {0, 0, 255})));
    // Object "3" returns to red after blue was read, so faces must be matched to materials by name
    // and not to the latest one. Its triangle joins that of object "1": six vertices in the first
    // buffer.
    auto mesh = load(main({red, object("1", join({Triangle, faceList({{0, 1, 2}}, faceGroup("red", {0}))})), blue,
                           object("2", join({Triangle, faceList({{0, 1, 2}}, faceGroup("blue", {0}))})),
                           object("3", join({Triangle, faceList({{0, 1, 2}}, faceGroup("red", {0}))}))}));
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->getMeshBufferCount(), 2u);
    EXPECT_EQ(bufferOf(*mesh, 0).getMaterial().DiffuseColor, video::SColor(255, 255, 0, 0));
    EXPECT_EQ(bufferOf(*mesh, 0).vertices.size(), 6u);
    EXPECT_EQ(bufferOf(*mesh, 1).getMaterial().DiffuseColor, video::SColor(255, 0, 0, 255));
    EXPECT_EQ(bufferOf(*mesh, 1).vertices[0].color, video::SColor(255, 0, 0, 255));
}

TEST_F(Loader3DS, AFullBufferMovesBehindAndItsMaterialGoesOnInANewOne)
{
    // 21846 faces need 65538 vertices, one triangle more than the 65535 that a buffer takes here.
    std::vector<std::array<u16, 3>> faces(21846, {0, 1, 2});
    std::vector<u16> members(faces.size());
    for (size_t i = 0; i < members.size(); ++i)
        members[i] = u16(i);
    ByteBuilder group;
    // Written out by hand, since faceGroup() takes an initializer list and cannot be given a
    // vector.
    group.text("m").u8le(0).u16le(u16(members.size()));
    for (u16 m : members)
        group.u16le(m);
    const Bytes mesh3ds = main({material("m"), material("other"),
                                object("big", join({Triangle, faceList(faces, chunk(0x4130, group.bytes()))})),
                                object("small", join({Triangle, faceList({{0, 1, 2}}, faceGroup("other", {0}))}))});
    auto mesh = load(mesh3ds);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->getMeshBufferCount(), 3u);
    // The full buffer has gone to the end, and a new one in its old place took the last triangle
    // of "m". Thus "other" is still the second buffer, and the faces of "small" find it there.
    EXPECT_EQ(bufferOf(*mesh, 0).vertices.size(), 3u);
    EXPECT_EQ(bufferOf(*mesh, 1).vertices.size(), 3u); // "other"
    EXPECT_EQ(bufferOf(*mesh, 2).vertices.size(), 65535u);
    EXPECT_EQ(triangles(*mesh).size(), 21847u);
    EXPECT_EQ(bufferOf(*mesh, 2).getMaterial(), bufferOf(*mesh, 0).getMaterial());
}

TEST_F(Loader3DS, MapsAreFoundBesideTheModelAndABumpMapGivesTangents)
{
    writePicture("paint.bmp");
    writePicture("bump.bmp");
    test::CapturingLogger log;
    // The entry names a folder, but the picture was written as plain "paint.bmp", so the loader
    // has to find it by its file name. The last chunk is a scale of 2, which shows up in the
    // texture matrix.
    const Bytes texture =
        chunk(0xA200, join({percent(100), chunk(0xA300, text("maps/paint.bmp")), chunk(0xA354, floats({2.0f}))}));
    const Bytes bump = chunk(0xA230, join({percent(100), chunk(0xA300, text("bump.bmp"))}));
    // A map that cannot be found is only logged; the mesh and the material's other maps still
    // load.
    const Bytes missing = chunk(0xA210, chunk(0xA300, text("nowhere.bmp")));
    const Bytes bytes = main({material("m", join({texture, bump, missing})),
                              object("o", join({Triangle, faceList({{0, 1, 2}}, faceGroup("m", {0}))}))});
    auto mesh = load(bytes);
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(log.has("Could not load a texture for entry in 3ds file: nowhere.bmp"));
    ASSERT_EQ(mesh->getMeshBufferCount(), 1u);
    IMeshBuffer* buffer = mesh->getMeshBuffer(0);
    EXPECT_EQ(buffer->getVertexType(), video::VERTEX_TANGENTS);
    const video::SMaterial& m = buffer->getMaterial();
    EXPECT_EQ(m.MaterialType, video::MATERIAL_PARALLAX_MAP_SOLID);
    EXPECT_FLOAT_EQ(m.MaterialTypeParam, 0.035f);
    ASSERT_NE(m.TextureLayer[0].Texture, nullptr);
    ASSERT_NE(m.TextureLayer[1].Texture, nullptr);
    EXPECT_EQ(fileSystem->getBaseName(m.TextureLayer[0].Texture->getName()), "paint.bmp");
    EXPECT_FLOAT_EQ(m.TextureLayer[0].getTextureMatrix()[0], 2.0f);

    // Compares pointers: a second load of the same bytes has to take the bump texture that the
    // first one left and not make another.
    video::ITexture* bumpTexture = m.TextureLayer[1].Texture;
    auto again = load(bytes);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getMeshBuffer(0)->getMaterial().TextureLayer[1].Texture, bumpTexture);
}

} // namespace
