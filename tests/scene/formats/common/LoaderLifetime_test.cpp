/*
 * Checks that mesh loaders stay usable after the scene they came from has ended. One scene makes a
 * file for each format, some through the engine's writers and some from bytes spelled out by hand,
 * and hands over its loaders. The scene then goes out of scope, and each loader is given the files
 * whose extension it accepts. What a load returns is not examined: the calls have to come back,
 * and each loader must have been asked at least once.
 */
#include "FormatTesting.h"
#include "kel/scene/IMeshWriter.h"
#include "kel/video/IImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kel::scene
{
namespace
{

// A file of each built-in format that its loader reads as far as what it needs of its scene manager: the formats
// the engine writes come from its writers, the others are their smallest headers.
struct SFileOfFormat
{
    std::string name;
    std::vector<u8> bytes;
};

// Zero bytes fill the file up to `size`: "IDST" gives 4 letters and 252 zeros. A magic longer than
// `size` is kept whole, because the resize never goes below its length.
std::vector<u8> header(std::string_view magic, size_t size = 256)
{
    std::vector<u8> bytes(magic.begin(), magic.end());
    bytes.resize(std::max(size, bytes.size()));
    return bytes;
}

// The texture is made from an image in memory under the name wood.png, so no picture has to exist
// on disk.
RefPtr<IMesh> texturedTriangle(video::IVideoDriver& driver)
{
    auto buffer = makeRef<CMeshBuffer<video::SVertex>>();
    const video::SColor white(0xFFFFFFFF);
    buffer->vertices = {video::SVertex(0, 0, 0, 0, 0, -1, white, 0, 0), video::SVertex(1, 0, 0, 0, 0, -1, white, 1, 0),
                        video::SVertex(0, 1, 0, 0, 0, -1, white, 0, 1)};
    buffer->indices = {0, 1, 2};
    auto image = adopt(driver.createImage(video::A8R8G8B8, {4, 4}));
    buffer->getMaterial().TextureLayer[0].Texture = driver.addTextureFromImage("wood.png", image.get());
    buffer->recalculateBoundingBox();
    auto mesh = makeRef<CMesh>();
    mesh->addMeshBuffer(buffer.get());
    mesh->recalculateBoundingBox();
    return mesh;
}

// Needs a living scene for its driver and writers, but the result holds its own names and bytes
// and so can outlast the scene.
std::vector<SFileOfFormat> filesOfEveryFormat(test::FormatScene& scene)
{
    std::vector<SFileOfFormat> files;
    auto mesh = texturedTriangle(*scene.driver);
    for (const auto& [type, name] : {std::pair{MESH_WRITER_KELMESH, "m.kelmesh"},
                                     {MESH_WRITER_STL, "m.stl"},
                                     {MESH_WRITER_OBJ, "m.obj"},
                                     {MESH_WRITER_PLY, "m.ply"},
                                     {MESH_WRITER_COLLADA, "m.dae"}})
    {
        auto writer = adopt(scene.scene->createMeshWriter(type));
        test::BufferWriteFile out(name);
        EXPECT_TRUE(writer->writeMesh(&out, mesh.get())) << name;
        files.push_back({name, out.bytes});
    }
    // One triangle whose only material names a texture, so that the loader also meets a texture
    // name, as with the mesh given to the writers.
    const std::string x = "xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; "
                          "MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; "
                          "TextureFilename { \"wood.png\"; } } } }\n";
    files.push_back({"m.x", test::bytesOf(x)});
    for (const auto& [name, magic] : {std::pair{"m.smf", ""},
                                      {"m.oct", ""},
                                      {"m.csm", ""},
                                      {"m.my3d", ""},
                                      {"m.dmf", "DeleD"},
                                      {"m.mesh", "\x00\x10[MeshSerializer_v1.40]\n"},
                                      {"m.mdl", "IDST"},
                                      {"m.md3", "IDP3"},
                                      {"m.lwo", "FORM"},
                                      {"m.md2", "IDP2"},
                                      {"m.bsp", "IBSP"},
                                      {"m.3ds", "\x4d\x4d"},
                                      {"m.ms3d", "MS3D000000"},
                                      {"m.b3d", "BB3D"}})
        files.push_back({name, header(magic)});
    // An LMTS level of no texture, subset or triangle: the four block ids and a header of 24 bytes.
    std::vector<u8> lmts = test::bytesOf("LMTS");
    for (u8 b : {0, 0, 0, 0, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 12, 0, 28, 0})
        lmts.push_back(b);
    // With the 4 letters and 20 bytes before them, these three ids of 4 letters end the file at 36
    // bytes, with nothing between them.
    for (u8 b : test::bytesOf("TEXTSUBSTRIS"))
        lmts.push_back(b);
    files.push_back({"m.lmts", lmts});
    return files;
}

TEST(MeshLoaders, EachKeptPastItsSceneManagerTouchesNothingOfIt)
{
    std::vector<SFileOfFormat> files;
    std::vector<RefPtr<IMeshLoader>> loaders;
    {
        // Lives only in this block; the files and loaders are declared outside it so that they
        // remain when it ends.
        test::FormatScene scene;
        files = filesOfEveryFormat(scene);
        // Each RefPtr is built without adopt, since the manager keeps its own reference; the
        // loaders need these further ones to survive it.
        for (u32 i = 0; i < scene.scene->getMeshLoaderCount(); ++i)
            loaders.emplace_back(scene.scene->getMeshLoader(i));
    }
    // A loader added to the scene manager changes this number and also needs a file with its
    // extension in the list above, or the last loop fails.
    ASSERT_EQ(loaders.size(), 21u);
    std::vector<bool> asked(loaders.size(), false);
    for (const SFileOfFormat& file : files)
    {
        // The search goes on after a match, so a file reaches every loader that accepts its name.
        for (size_t i = 0; i < loaders.size(); ++i)
        {
            if (!loaders[i]->isLoadableExtension(file.name.c_str()))
                continue;
            asked[i] = true;
            // Whether the loader makes a mesh of what needs no manager, or refuses, it touches nothing freed.
            test::loadBytes(*loaders[i], file.bytes, file.name.c_str());
        }
    }
    // A loader that accepted none of the names would otherwise pass without being tried.
    for (size_t i = 0; i < loaders.size(); ++i)
        EXPECT_TRUE(asked[i]) << "loader " << i;
}

} // namespace
} // namespace kel::scene
