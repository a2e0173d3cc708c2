#include "FormatTesting.h"
#include "kel/scene/IMeshWriter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace kel::scene
{
namespace
{

// The NaNs a mesh can hold: what x86-64 arithmetic makes (sign bit set), what PowerPC makes, and one with a payload.
const u32 NaNBits[] = {0xFFC00000u, 0x7FC00000u, 0x7FA00001u};

f32 nanOf(u32 bits) { return std::bit_cast<f32>(bits); }

// One triangle with a corner at infinity, so that every normal made from it is NaN, and one triangle holding each
// NaN in its position, normal and texture coordinates.
RefPtr<IMesh> meshWithNaNs()
{
    const f32 inf = std::numeric_limits<f32>::infinity();
    auto buffer = makeRef<CMeshBuffer<video::SVertex>>();
    const video::SColor white(0xFFFFFFFF);
    for (const core::vector3df& p : {core::vector3df(0, 0, 0), core::vector3df(inf, 0, 0), core::vector3df(0, 1, 0)})
        buffer->vertices.push_back(video::SVertex(p, {0, 0, 1}, white, {0, 0}));
    for (u32 bits : NaNBits)
    {
        const f32 nan = nanOf(bits);
        buffer->vertices.push_back(video::SVertex({nan, 1, nan}, {nan, 0, nan}, white, {nan, nan}));
    }
    buffer->indices = {0, 1, 2, 3, 4, 5};
    buffer->recalculateBoundingBox();
    auto mesh = makeRef<CMesh>();
    mesh->addMeshBuffer(buffer.get());
    mesh->recalculateBoundingBox();
    return mesh;
}

std::vector<u8> written(test::FormatScene& scene, EMeshWriterType type, const IMesh& mesh, s32 flags = 0)
{
    auto writer = adopt(scene.scene->createMeshWriter(type));
    test::BufferWriteFile out("nan");
    EXPECT_TRUE(writer->writeMesh(&out, const_cast<IMesh*>(&mesh), flags));
    return out.bytes;
}

// The file as ASCII text; the XML writers write 32-bit characters in the host's byte order behind a mark.
std::string asciiOf(const std::vector<u8>& bytes)
{
    const bool little = bytes.size() >= 4 && bytes[0] == 0xFF && bytes[1] == 0xFE && bytes[2] == 0 && bytes[3] == 0;
    const bool big = bytes.size() >= 4 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0xFE && bytes[3] == 0xFF;
    if (!little && !big)
        return test::textOf(bytes);
    std::string text;
    for (size_t at = 4; at + 4 <= bytes.size(); at += 4)
    {
        u32 c = 0;
        for (size_t i = 0; i < 4; ++i)
            c |= u32(bytes[at + i]) << (little ? 8 * i : 24 - 8 * i);
        text += c < 0x80 ? char(c) : '?';
    }
    return text;
}

TEST(WrittenNaN, EveryTextWriterWritesEachNaNAsTheWordNan)
{
    test::FormatScene scene;
    const auto mesh = meshWithNaNs();
    for (const auto& [type, name] : {std::pair{MESH_WRITER_STL, "stl"},
                                     {MESH_WRITER_OBJ, "obj"},
                                     {MESH_WRITER_PLY, "ply"},
                                     {MESH_WRITER_COLLADA, "collada"},
                                     {MESH_WRITER_KELMESH, "kelmesh"}})
    {
        const std::string text = asciiOf(written(scene, type, *mesh));
        EXPECT_NE(text.find("nan"), std::string::npos) << name;
        EXPECT_EQ(text.find("-nan"), std::string::npos) << name << ":\n" << text;
    }
    // The STL writer's own normal of the triangle with a corner at infinity, and one that the mesh holds.
    const std::string stl = test::textOf(written(scene, MESH_WRITER_STL, *mesh));
    EXPECT_NE(stl.find("facet normal nan nan nan\n"), std::string::npos) << stl;
    EXPECT_NE(stl.find("    vertex nan 1.000000 nan\n"), std::string::npos) << stl;
}

TEST(WrittenNaN, TheBinaryStlWriterStoresEachNaNAsOneQuietNaN)
{
    test::FormatScene scene;
    const std::vector<u8> bytes = written(scene, MESH_WRITER_STL, *meshWithNaNs(), MESH_WRITER_FLAG_BINARY);
    ASSERT_EQ(bytes.size(), 84u + 2 * 50);
    u32 nans = 0;
    for (size_t record = 84; record < bytes.size(); record += 50)
        for (size_t field = record; field < record + 48; field += 4)
        {
            const u32 bits = u32(bytes[field]) | u32(bytes[field + 1]) << 8 | u32(bytes[field + 2]) << 16 |
                             u32(bytes[field + 3]) << 24;
            if (!std::isnan(std::bit_cast<f32>(bits)))
                continue;
            ++nans;
            EXPECT_EQ(std::vector<u8>(bytes.begin() + std::ptrdiff_t(field), bytes.begin() + std::ptrdiff_t(field + 4)),
                      (std::vector<u8>{0x00, 0x00, 0xC0, 0x7F}))
                << "record " << (record - 84) / 50 << ", field " << (field - record) / 4;
        }
    // Both normals, and two coordinates of each corner of the second triangle.
    EXPECT_EQ(nans, 2u * 3 + 3 * 2);
}

} // namespace
} // namespace kel::scene
