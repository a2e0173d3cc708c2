/*
 * Checks the MY3D loader on files written by MY3DFile, and the run-length coder on its own. The
 * fixture supplies a scene, a driver and a folder; where a test needs pictures, it writes them and
 * sets the texture path before load() parses the bytes. The expected numbers follow from the
 * builder's regular pattern of positions and coordinates, read with the corners of each face
 * reversed. Damaged input must give null and a logged reason.
 */
#include "scene/formats/my3d/CMY3DMeshLoader.h"
#include "scene/formats/my3d/MY3DRunLength.h"

#include "../LevelScene.h"
#include "CapturingLogger.h"
#include "MY3DFileBuilder.h"
#include "MemoryFiles.h"
#include "kel/io/IAttributes.h"
#include "kel/io/IReadFile.h"

#include <bit>
#include <gtest/gtest.h>
#include <limits>

using namespace kel;
using namespace kel::scene;

namespace
{

using namespace test::my3d;

struct MY3DLoader : test::LevelScene
{
    // The base class is constructed before this member, so scene and fileSystem must be set by
    // then; a SetUp override would run too late for them.
    RefPtr<CMY3DMeshLoader> loader = makeRef<CMY3DMeshLoader>(scene.get(), fileSystem.get());

    // The file's name puts it into the test folder, where the loader also finds textures such as
    // wall.bmp. The file is a temporary and lives until createMesh has returned.
    RefPtr<IAnimatedMesh> load(const std::vector<u8>& bytes)
    {
        return adopt(loader->createMesh(test::readFile(bytes, (folder / "room.my3d").data()).get()));
    }
};

// Covers one material of each kind and a mesh without a material. The pictures lie in three
// places, the model's folder, the texture path and its Lightmaps folder, and each must be found in
// its own.
TEST_F(MY3DLoader, MaterialKindsGiveTheirTypesLayersAndVertexColours)
{
    writePicture("wall.bmp");
    writePicture("tex/Lightmaps/wall_lm.bmp");
    writePicture("tex/b.bmp");
    scene->getParameters()->setString("MY3D_TexturePath", (folder / "tex/").data());
    MY3DFile file;
    file.materials = {{"plain", 0, {"wall.bmp", "wall_lm.bmp"}},
                      {"AlphaChannel-glass", 1, {}},
                      {"fade", 2, {}, 0.5f},
                      {"mirror", 3, {"wall.bmp", "b.bmp"}},
                      {"later", 0, {}}};
    // Each entry gives material index, faces and texture channels. No material has index 9, so the
    // last mesh must fall back to a plain white one. "later" repeats index 0 and gets no buffer,
    // as the first entry with an index wins.
    file.meshes = {{0, 2}, {0, 1}, {1, 1}, {2, 1}, {3, 1, 1}, {9, 1, 0}};
    auto mesh = load(file.bytes());
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->getMeshBufferCount(), 5u);

    // Two meshes of one material share a buffer; faces are reversed.
    const auto& lit = buffer(mesh.get(), 0);
    // Two faces and one face make 9 vertices. Vertex 0 is the last corner of face 0, at (0, 1, 0),
    // and carries (0, 2) from channel 0 and (1, 2) from channel 1.
    ASSERT_EQ(lit.vertices.size(), 9u);
    EXPECT_EQ(lit.indices[6], 6);
    EXPECT_EQ(lit.vertices[0].position, core::vector3df(0, 1, 0));
    EXPECT_EQ(lit.vertices[0].texCoords, core::vector2df(0, 2));
    EXPECT_EQ(lit.vertices[0].texCoords2, core::vector2df(1, 2));
    EXPECT_EQ(lit.getMaterial().MaterialType, video::MATERIAL_LIGHTMAP_M2);
    EXPECT_FALSE(lit.getMaterial().Lighting);
    EXPECT_TRUE(named(lit.getMaterial().TextureLayer[0].Texture, "/wall.bmp"));
    EXPECT_TRUE(named(lit.getMaterial().TextureLayer[1].Texture, "tex/Lightmaps/wall_lm.bmp"));
    EXPECT_EQ(lit.vertices[0].color, video::SColor(255, 200, 100, 50));

    const auto& glass = buffer(mesh.get(), 1);
    // One face gives six vertices because this kind is stored with both sides. The second side
    // starts with the corner the first ended on and has its normal negated.
    ASSERT_EQ(glass.vertices.size(), 6u);
    EXPECT_EQ(glass.getMaterial().MaterialType, video::MATERIAL_TRANSPARENT_ALPHA_CHANNEL);
    EXPECT_EQ(glass.vertices[3].position, glass.vertices[2].position);
    EXPECT_EQ(glass.vertices[3].normal, core::vector3df(0, 0, -1));

    const auto& fade = buffer(mesh.get(), 2);
    EXPECT_EQ(fade.getMaterial().MaterialType, video::MATERIAL_TRANSPARENT_VERTEX_ALPHA);
    EXPECT_FALSE(fade.getMaterial().BackfaceCulling);
    // The factor is 1 - 0.5: 255, 200, 100 and 50 become 128, 100, 50 and 25, with 127.5 rounded
    // up.
    EXPECT_EQ(fade.vertices[0].color, video::SColor(128, 100, 50, 25));

    const auto& mirror = buffer(mesh.get(), 3);
    EXPECT_EQ(mirror.getMaterial().MaterialType, video::MATERIAL_REFLECTION_2_LAYER);
    // The two textures trade places: the file lists wall.bmp first, but it ends up in layer 1.
    // With a single channel the second coordinates stay zero.
    EXPECT_TRUE(named(mirror.getMaterial().TextureLayer[0].Texture, "tex/b.bmp"));
    EXPECT_TRUE(named(mirror.getMaterial().TextureLayer[1].Texture, "/wall.bmp"));
    EXPECT_EQ(mirror.vertices[0].texCoords2, core::vector2df(0, 0));

    const auto& none = buffer(mesh.get(), 4);
    EXPECT_EQ(none.getMaterial().MaterialType, video::MATERIAL_SOLID);
    EXPECT_TRUE(none.getMaterial().Lighting);
    EXPECT_EQ(none.vertices[0].color, video::SColor(0xFFFFFFFF));
    EXPECT_EQ(none.vertices[0].texCoords, core::vector2df(0, 0));
    EXPECT_TRUE(loader->getNodeList().empty());
    EXPECT_EQ(loader->findMaterialEntry(0)->header.name, "plain");
}

// The colour is multiplied by 1 - transparency, held between 0 and 1: a transparency of 2 gives 0
// and -1 gives 1. Not-a-number counts as fully opaque, so it cannot reach the conversion to a
// byte.
TEST_F(MY3DLoader, TransparencyScalesTheFadingColourWithinZeroToOne)
{
    const struct
    {
        f32 transparency;
        video::SColor color;
    } cases[] = {{0.5f, {128, 100, 50, 25}},
                 {2.0f, {0, 0, 0, 0}},
                 {-1.0f, {255, 200, 100, 50}},
                 {std::numeric_limits<f32>::quiet_NaN(), {255, 200, 100, 50}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.transparency);
        MY3DFile file;
        file.materials = {{"fade", 2, {}, c.transparency}};
        file.meshes = {{2, 1}};
        auto mesh = load(file.bytes());
        ASSERT_TRUE(mesh);
        EXPECT_EQ(buffer(mesh.get(), 0).vertices[0].color, c.color);
    }
}

// A 2 x 2 picture of 24-bit pixels needs 12 bytes. The plain runs of 3 and 1 pixels fill it, and
// so does the code 0x8B, whose low seven bits, 11, plus one give 12 copies.
TEST_F(MY3DLoader, EmbeddedImagesBecomeNumberedLightmapsWithoutMipMaps)
{
    driver->setTextureCreationFlag(video::TEXTURE_CREATE_MIP_MAPS, true);
    std::vector<u8> code = {0x8B, 0xF8}; // twelve bytes of 0xF8: four red pixels
    test::ByteBuilder rle;
    rle.u16le(0x2502).u32le(u32(code.size())).u32le(12).raw(code);
    MY3DFile file;
    file.materials = {{"a", 0, {}, 0, {255, 255, 255, 255}, embeddedImage(0x53494D50, simpleRuns({3, 1}))},
                      {"b", 1, {}, 0, {255, 255, 255, 255}, embeddedImage(0x20524C45, rle.bytes())}};
    file.meshes = {{0, 1}, {1, 1}};
    auto mesh = load(file.bytes());
    ASSERT_TRUE(mesh);
    video::ITexture* first = buffer(mesh.get(), 0).getMaterial().TextureLayer[1].Texture;
    video::ITexture* second = buffer(mesh.get(), 1).getMaterial().TextureLayer[1].Texture;
    ASSERT_TRUE(first && second);
    const std::string name(first->getName().view());
    ASSERT_EQ(name.rfind("My3D.Lightmap.", 0), 0u);
    // The prefix is 14 characters long. The number is read from the first name instead of being
    // taken as fixed, so the test only needs the second to be one higher.
    const int number = std::stoi(name.substr(14));
    EXPECT_EQ(second->getName(), ("My3D.Lightmap." + std::to_string(number + 1)).c_str());
    EXPECT_EQ(redOfFirstPixel(first), 0xF8u);
    EXPECT_EQ(redOfFirstPixel(second), 0xF8u);
    EXPECT_FALSE(first->hasMipMaps());
    // The loader makes lightmaps without mip maps but must leave the driver's flag as it found it.
    EXPECT_TRUE(driver->getTextureCreationFlag(video::TEXTURE_CREATE_MIP_MAPS));
    EXPECT_EQ(buffer(mesh.get(), 0).getMaterial().MaterialType, video::MATERIAL_LIGHTMAP_M2);
}

TEST_F(MY3DLoader, BrokenEmbeddedImagesEndTheLoadWithTheirReason)
{
    auto rle = [](u32 codeSize, u32 decodedSize, const std::vector<u8>& code)
    {
        test::ByteBuilder out;
        out.u16le(0x2502).u32le(codeSize).u32le(decodedSize).raw(code);
        return out.bytes();
    };
    // Plain runs must add up to exactly 4 pixels. The code 0x82, 1 stands for three bytes:
    // declared as 3 it is short of the 12 the picture needs, declared as 2 it is too long, and a
    // declared 1000 is more than the picture holds. The case with both numbers unknown expects the
    // message about the format, so the format is checked before the compression.
    const std::vector<std::pair<std::vector<u8>, const c8*>> cases = {
        {embeddedImage(0x53494D50, simpleRuns({3, 2})), "Image data seems to be corrupted, loading failed!"},
        {embeddedImage(0x53494D50, simpleRuns({3})), "Image data seems to be corrupted, loading failed!"},
        {embeddedImage(0x20524C45, rle(2, 3, {0x82, 1})),
         "Error extracting data from RLE compression, loading failed!"},
        {embeddedImage(0x20524C45, rle(2, 2, {0x82, 1})),
         "Error extracting data from RLE compression, loading failed!"},
        {embeddedImage(0x20524C45, rle(2, 1000, {0x82, 1})), "Image data seems to be corrupted, loading failed!"},
        {embeddedImage(0x20524C45, {0x01, 0x25}), "Can not find MY3D_TEXDATA_RLE_HEADER_ID, loading failed!"},
        {embeddedImage(0x12345678, {}), "Unknown method of compression image data, loading failed!"},
        {embeddedImage(0x12345678, {}, 0x12345678), "Unknown format of image data (My3D.Lightmap."},
        {{0x02, 0x25}, "Can not find MY3D_TEXDATA_HEADER_ID, loading failed!"},
    };
    for (const auto& [record, message] : cases)
    {
        // The file has no meshes, so the failure has to come from the material's image record.
        MY3DFile file;
        file.materials = {{"a", 0, {}, 0, {255, 255, 255, 255}, record}};
        test::CapturingLogger log;
        EXPECT_FALSE(load(file.bytes())) << message;
        EXPECT_TRUE(log.saw(message)) << message;
    }
}

TEST_F(MY3DLoader, DamagedFilesGiveNullButAMissingEndMarkOnlyWarns)
{
    MY3DFile file;
    file.materials = {{"a", 0, {"a.bmp"}}};
    file.meshes = {{0, 1}};
    const std::vector<u8> whole = file.bytes();
    // Cut where a mesh would begin, the file holds fewer meshes than the header's most and lacks only its end.
    MY3DFile noMeshes = file;
    noMeshes.meshes.clear();
    // Without meshes only the two-byte end mark follows this point, so it is the offset of the
    // first mesh chunk in the whole file.
    const size_t meshesStart = noMeshes.bytes().size() - 2;
    // Stops before the cut that removes just the end mark, which is checked below as a warning.
    // Every shorter file, down to the empty one, must fail and say why.
    for (size_t cut = 0; cut + 2 < whole.size(); ++cut)
    {
        if (cut == meshesStart)
            continue;
        test::CapturingLogger log;
        EXPECT_FALSE(load({whole.begin(), whole.begin() + std::ptrdiff_t(cut)})) << cut;
        EXPECT_FALSE(log.messages.empty()) << cut;
    }
    test::CapturingLogger log;
    EXPECT_TRUE(load({whole.begin(), whole.end() - 2}));
    EXPECT_TRUE(log.has("Loading finished, but can not find MY3D_FILE_END_ID token."));

    file.version = 2;
    EXPECT_FALSE(load(file.bytes()));
    EXPECT_TRUE(log.has("Bad MY3D file header, loading failed!"));
    file.version = 3;
    // The header's count is an upper limit: 5 announced and 1 present loads without complaint.
    file.meshCount = 5;
    log.clear();
    EXPECT_TRUE(load(file.bytes()));
    EXPECT_FALSE(log.saw("MY3D"));
    EXPECT_TRUE(load({whole.begin(), whole.begin() + std::ptrdiff_t(meshesStart)}));

    // The first texture channel's chunks, spoilt one at a time.
    MY3DFile plain = file;
    plain.meshes[0].channels = 0;
    // With no channels the end mark directly follows the faces, so this is where the first
    // channel's chunk begins in the whole file.
    const size_t channelStart = plain.bytes().size() - 2;
    // The second offset skips the chunk's id, its count and three pairs of floats, 2 + 4 + 24 = 30
    // bytes, and lands on the id of the texture faces.
    for (const auto& [offset, message] :
         {std::pair{size_t(0), "Can not find MY3D_TVERTS_ID (0texture channel), loading failed!"},
          {size_t(2 + 4 + 3 * 8), "Can not find MY3D_TFACES_ID (0texture channel), loading failed!"}})
    {
        std::vector<u8> spoilt = whole;
        spoilt[channelStart + offset] = 0x55;
        log.clear();
        EXPECT_FALSE(load(spoilt));
        EXPECT_TRUE(log.has(message)) << message;
    }
}

// The mesh has 66000 vertices, so corner 99999 is out of range and face 0 is dropped. The other
// 21999 faces make 65997 vertices, too many for 16-bit indices, so they fill two buffers. The
// first vertex stored is then the last corner of face 1, at (1, 1, 0).
TEST_F(MY3DLoader, BadFacesAreSkippedAndLargeMaterialsGoOnInFurtherBuffers)
{
    MY3DFile file;
    file.materials = {{"a", 0, {}}};
    file.meshes = {{0, 22000, 1, 99999}};
    auto mesh = load(file.bytes());
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->getMeshBufferCount(), 2u);
    EXPECT_EQ(buffer(mesh.get(), 0).vertices.size() + buffer(mesh.get(), 1).vertices.size(), 3u * 21999);
    EXPECT_EQ(buffer(mesh.get(), 0).vertices[0].position, core::vector3df(1, 1, 0));
    EXPECT_EQ(buffer(mesh.get(), 1).getMaterial(), buffer(mesh.get(), 0).getMaterial());
}

TEST(MY3DRunLength, DecodesAndEncodesTheBlocks)
{
    using Bytes = std::vector<u8>;
    // Each entry holds the input, the room for output, the bytes expected and the result. A code
    // below 0x80 is followed by code + 1 literal bytes, a higher one by a byte to repeat (code &
    // 0x7F) + 1 times. The result counts the full length even when the room is too small: 3 with
    // room for 2. A block whose data is missing adds nothing.
    const std::vector<std::tuple<Bytes, s32, Bytes, s32>> decoding = {
        {{0x02, 0x41, 0x42, 0x43}, 16, {0x41, 0x42, 0x43}, 3},
        {{0x82, 0x41}, 16, {0x41, 0x41, 0x41}, 3},
        {{0x80, 0x41}, 16, {0x41}, 1},
        {{0x82, 0x41}, 2, {0x41, 0x41}, 3},
        {{0x05}, 16, {}, 0},
        {{0x83}, 16, {}, 0},
        {{0x00, 0x41, 0x83}, 16, {0x41}, 1},
    };
    for (const auto& [input, limit, expected, result] : decoding)
    {
        // Filled with 0xEE so that a byte left unwritten cannot pass for a decoded one.
        Bytes output(size_t(limit), 0xEE);
        EXPECT_EQ(my3d::decompressRLE(input.data(), s32(input.size()), output.data(), limit), result);
        EXPECT_EQ(Bytes(output.begin(), output.begin() + std::ptrdiff_t(expected.size())), expected);
    }
    Bytes zeros(128, 0xEE);
    const u8 longRun[] = {0xFF, 0x00};
    EXPECT_EQ(my3d::decompressRLE(longRun, 2, zeros.data(), 128), 128);
    EXPECT_EQ(zeros, Bytes(128, 0));

    // Four equal bytes become a run, while two stay in a literal block. 130 equal bytes exceed the
    // longest run of 128, so the last two follow as literals.
    const std::vector<std::pair<Bytes, Bytes>> encoding = {
        {{0x41, 0x41, 0x41, 0x41, 0x42}, {0x83, 0x41, 0x00, 0x42}},
        {{0x41, 0x42, 0x41, 0x42}, {0x03, 0x41, 0x42, 0x41, 0x42}},
        {{0x41, 0x41, 0x42}, {0x02, 0x41, 0x41, 0x42}},
        {Bytes(130, 0x41), {0xFF, 0x41, 0x01, 0x41, 0x41}},
        {{}, {}},
    };
    for (const auto& [input, expected] : encoding)
    {
        Bytes output(64, 0xEE);
        const s32 written = my3d::compressRLE(input.data(), s32(input.size()), output.data(), 63);
        EXPECT_EQ(Bytes(output.begin(), output.begin() + written), expected);
        // The coder's own output decodes back to its input.
        Bytes back(input.size() + 1);
        EXPECT_EQ(my3d::decompressRLE(output.data(), written, back.data(), s32(back.size())), s32(input.size()));
    }
    // A literal block closes at 128 bytes.
    Bytes counting(200);
    // Neighbouring bytes all differ, so no run can end the literal block early.
    for (size_t i = 0; i < counting.size(); ++i)
        counting[i] = u8(i);
    Bytes output(300);
    const s32 written = my3d::compressRLE(counting.data(), 200, output.data(), 299);
    // 128 literals and their code take 129 bytes, the other 72 and theirs take 73, which makes
    // 202. The second code stands at offset 129 and is 72 - 1 = 71.
    EXPECT_EQ(written, 202);
    EXPECT_EQ(output[0], 0x7F);
    EXPECT_EQ(output[129], 71);
}

// Case does not matter, but the extension must be the last one in the name; a missing or empty one
// is refused.
TEST_F(MY3DLoader, AcceptsOnlyTheMy3dExtension)
{
    for (const auto& [name, accepted] : std::vector<std::pair<const c8*, bool>>{
             {"room.MY3D", true}, {"room.My3d", true}, {"room", false}, {"room.my3d.bak", false}, {"a.", false}})
        EXPECT_EQ(loader->isLoadableExtension(name), accepted) << name;
}

} // namespace
