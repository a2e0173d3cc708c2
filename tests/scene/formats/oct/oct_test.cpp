#include "kel/scene/COCTMeshLoader.h"

#include "../StaticMeshFixture.h"
#include "OctFileBuilder.h"
#include "kel/scene/ILightSceneNode.h"
#include "kel/video/ITexture.h"
#include "kel/video/SLight.h"

#include <bit>
#include <gtest/gtest.h>

using namespace kel;
using namespace kel::scene;

namespace
{

using Buffer = CMeshBuffer<video::SVertexTwoCoords>;

using test::OctFace;
using test::OctFile;
using test::OctVertex;

std::vector<OctVertex> polygon(std::initializer_list<core::vector3df> corners)
{
    std::vector<OctVertex> out;
    f32 n = 0;
    for (const core::vector3df& corner : corners)
    {
        out.push_back({n, n + 0.5f, n / 10, n / 10 + 0.5f, corner});
        ++n;
    }
    return out;
}

// One texture, one lightmap and a triangle that uses the given indices.
OctFile triangle(s32 texture, s32 lightmap)
{
    OctFile file;
    file.vertices = polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    file.faces = {{0, 3, texture, lightmap}};
    file.textures = {{0, "wall.bmp"}};
    file.lightmaps = {{0, {10, 20, 30}}};
    return file;
}

// A pixel of a texture in either of the two formats the drivers give lightmaps.
video::SColor pixelOf(video::ITexture& texture, u32 x, u32 y)
{
    const u8* bytes = static_cast<const u8*>(texture.lock());
    const u8* row = bytes + y * texture.getPitch();
    video::SColor color;
    if (texture.getColorFormat() == video::A8R8G8B8)
        color = video::SColor(reinterpret_cast<const u32*>(row)[x]);
    else
    {
        const u16 p = reinterpret_cast<const u16*>(row)[x];
        color = video::SColor(p & 0x8000 ? 255 : 0, (p >> 10 & 31) << 3, (p >> 5 & 31) << 3, (p & 31) << 3);
    }
    texture.unlock();
    return color;
}

struct LoaderOCT : test::StaticMeshFixture
{
    RefPtr<COCTMeshLoader> loader = makeRef<COCTMeshLoader>(scene.get(), fileSystem.get());
    RefPtr<IAnimatedMesh> load(const OctFile& file, const std::string& name = "room.oct")
    {
        return StaticMeshFixture::load(*loader, file.bytes(), name);
    }
};

TEST_F(LoaderOCT, AcceptsOnlyTheExtensionOct)
{
    for (const auto& [name, accepted] : std::vector<std::pair<const c8*, bool>>{{"level.oct", true},
                                                                                {"LEVEL.OCT", true},
                                                                                {"a.b.Oct", true},
                                                                                {"level.oct.bak", false},
                                                                                {"level", false},
                                                                                {"level.", false},
                                                                                {"", false}})
        EXPECT_EQ(loader->isLoadableExtension(name), accepted) << name;
}

TEST_F(LoaderOCT, EmptyShortAndMissingFiles)
{
    auto empty = load(OctFile());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getMeshType(), ANIMATED_MESH_OCT);
    EXPECT_EQ(empty->getMeshBufferCount(), 0u);
    EXPECT_EQ(empty->getBoundingBox(), core::box3df(0, 0, 0, 0, 0, 0));

    std::vector<u8> bytes = triangle(0, 0).bytes();
    bytes.pop_back();
    EXPECT_EQ(StaticMeshFixture::load(*loader, bytes, "cut.oct"), nullptr);
    EXPECT_EQ(loader->createMesh(nullptr), nullptr);
    // Counts far beyond the file allocate nothing.
    test::ByteBuilder huge;
    huge.u32le(0xFFFFFFFF).u32le(0xFFFFFFFF).u32le(0).u32le(0).u32le(0);
    EXPECT_EQ(StaticMeshFixture::load(*loader, huge.bytes(), "huge.oct"), nullptr);
}

TEST_F(LoaderOCT, ATexturedLightmappedTriangle)
{
    writePicture("wall.bmp");
    driver->setTextureCreationFlag(video::TEXTURE_CREATE_MIP_MAPS, true);
    OctFile file = triangle(0, 0);
    file.lightmaps[0].second.resize(128 * 3 * 2);
    file.lightmaps[0].second[3] = 248;       // pixel (0, 1): blue
    file.lightmaps[0].second[384 + 2] = 248; // pixel (1, 0): red
    auto mesh = load(file);
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(driver->getTextureCreationFlag(video::TEXTURE_CREATE_MIP_MAPS));
    ASSERT_EQ(mesh->getMeshBufferCount(), 1u);
    const Buffer& buffer = bufferOf<video::SVertexTwoCoords>(*mesh, 0);
    EXPECT_EQ(std::vector<u16>(buffer.indices.begin(), buffer.indices.end()), (std::vector<u16>{2, 0, 1}));
    const video::SMaterial& m = buffer.getMaterial();
    EXPECT_EQ(m.MaterialType, video::MATERIAL_LIGHTMAP);
    EXPECT_FALSE(m.Lighting);
    ASSERT_NE(m.TextureLayer[0].Texture, nullptr);
    ASSERT_NE(m.TextureLayer[1].Texture, nullptr);
    EXPECT_EQ(fileSystem->getBaseName(m.TextureLayer[0].Texture->getName()), "wall.bmp");
    EXPECT_EQ(m.TextureLayer[1].Texture->getName(), folder / "room.oct.lightmap.1");
    video::ITexture& lightmap = *m.TextureLayer[1].Texture;
    EXPECT_EQ(pixelOf(lightmap, 0, 1), video::SColor(255, 0, 0, 248));
    EXPECT_EQ(pixelOf(lightmap, 1, 0), video::SColor(255, 248, 0, 0));
    for (const auto& v : buffer.vertices)
    {
        EXPECT_EQ(v.color, video::SColor(0, 255, 255, 255));
        EXPECT_EQ(v.normal, core::vector3df(0, 0, 1));
    }
    EXPECT_EQ(buffer.vertices[1].texCoords, core::vector2df(1, 1.5f));
    EXPECT_EQ(buffer.vertices[1].texCoords2, core::vector2df(0.1f, 0.6f));
}

TEST_F(LoaderOCT, FacesWithoutATextureShowTheirLightmap)
{
    // Texture index -1, and a texture whose file is missing, both give the lightmap in layer 0 with its
    // coordinates; without a lightmap either, the face is gone.
    for (s32 texture : {-1, 0})
    {
        auto mesh = load(triangle(texture, 0));
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->getMeshBufferCount(), 1u) << texture;
        const Buffer& buffer = bufferOf<video::SVertexTwoCoords>(*mesh, 0);
        EXPECT_EQ(buffer.getMaterial().MaterialType, video::MATERIAL_SOLID);
        EXPECT_TRUE(buffer.getMaterial().Lighting);
        EXPECT_NE(buffer.getMaterial().TextureLayer[0].Texture, nullptr);
        EXPECT_EQ(buffer.getMaterial().TextureLayer[1].Texture, nullptr);
        EXPECT_EQ(buffer.vertices[1].texCoords, core::vector2df(0.1f, 0.6f));
        EXPECT_EQ(buffer.vertices[1].texCoords2, core::vector2df(0, 0));
    }
    EXPECT_EQ(load(triangle(-1, -1))->getMeshBufferCount(), 0u);
}

TEST_F(LoaderOCT, PolygonsAreCutFromBothEnds)
{
    OctFile file;
    file.vertices =
        polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0.5f, 2, 0}, {0, 1, 0}});
    // A quad, a pentagon, a two-vertex face and one that runs past the vertex table.
    file.faces = {{0, 4, -1, 0}, {4, 5, -1, 0}, {0, 2, -1, 0}, {6, 4, -1, 0}};
    file.lightmaps = {{0, {}}};
    auto mesh = load(file);
    ASSERT_EQ(mesh->getMeshBufferCount(), 1u);
    const Buffer& buffer = bufferOf<video::SVertexTwoCoords>(*mesh, 0);
    EXPECT_EQ(buffer.vertices.size(), 9u);
    EXPECT_EQ(std::vector<u16>(buffer.indices.begin(), buffer.indices.end()),
              (std::vector<u16>{3, 0, 1, 3, 1, 2, 8, 4, 5, 8, 5, 7, 7, 5, 6}));
    EXPECT_EQ(buffer.vertices[0].normal, core::vector3df(0, 0, 1));
}

TEST_F(LoaderOCT, IndicesPickSlotsAndRecordsSitAtTheirIds)
{
    writePicture("a.bmp");
    writePicture("sub/b.bmp");
    OctFile file = triangle(7, 0);
    // Records in the order id 1, id 0; the name with '\' is found beside the file.
    file.textures = {{1, "sub\\b.bmp"}, {0, "a.bmp"}};
    auto mesh = load(file);
    ASSERT_EQ(mesh->getMeshBufferCount(), 1u);
    EXPECT_EQ(fileSystem->getBaseName(mesh->getMeshBuffer(0)->getMaterial().TextureLayer[0].Texture->getName()),
              "b.bmp");
}

TEST_F(LoaderOCT, AFullBufferIsFollowedByAnotherWithTheSameMaterial)
{
    OctFile file;
    file.vertices.resize(40000);
    for (u32 i = 0; i < 40000; ++i)
        file.vertices[i].position = {f32(i), f32(i % 7), 0};
    file.faces = {{0, 40000, -1, 0}, {0, 40000, -1, 0}};
    file.lightmaps = {{0, {}}};
    auto mesh = load(file);
    ASSERT_EQ(mesh->getMeshBufferCount(), 2u);
    EXPECT_EQ(mesh->getMeshBuffer(0)->getVertexCount(), 40000u);
    EXPECT_EQ(mesh->getMeshBuffer(1)->getVertexCount(), 40000u);
    EXPECT_EQ(mesh->getMeshBuffer(0)->getMaterial(), mesh->getMeshBuffer(1)->getMaterial());
    EXPECT_EQ(triangles(*mesh).size(), 2u * 39998u);
}

TEST_F(LoaderOCT, LightsGoIntoTheSceneWithTheirAxesExchanged)
{
    OctFile file = triangle(0, 0);
    file.lights = {{1, 2, 3, 0.5f, 0.25f, 1.0f}};
    file.intensities = {4};
    const std::vector<u8> bytes = file.bytes();
    auto read = test::readFile(bytes, "room.oct");
    read->seek(100);
    loader->loadLights(read.get(), nullptr, 42.0f, 0.5f, true);
    ASSERT_EQ(scene->getRootSceneNode()->getChildren().size(), 1u);
    auto* light = dynamic_cast<ILightSceneNode*>(scene->getRootSceneNode()->getChildren().begin()->get());
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->getPosition(), core::vector3df(1, 3, 2));
    EXPECT_EQ(light->getRadius(), 42.0f);
    const video::SColorf& c = light->getLightData().DiffuseColor;
    EXPECT_EQ(std::vector<f32>({c.r, c.g, c.b, c.a}), std::vector<f32>({1.0f, 0.5f, 2.0f, 1.0f}));
}

} // namespace
