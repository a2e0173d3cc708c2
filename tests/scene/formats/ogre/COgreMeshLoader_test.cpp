#include "scene/formats/ogre/COgreMeshLoader.h"

#include "kel/io/IFileSystem.h"
#include "kel/scene/CSkinMeshBuffer.h"
#include "kel/scene/IMeshBuffer.h"
#include "kel/scene/ISkinnedMesh.h"
#include "kel/video/ITexture.h"
#include "video/CNullVideoDriver.h"

#include "CapturingLogger.h"
#include "GeometryAssertions.h"
#include "MemoryFiles.h"
#include "OgreFileBuilder.h"
#include "TempDirectory.h"

#include <cmath>
#include <gtest/gtest.h>

namespace kel::scene
{
namespace
{

using namespace test::ogre;

const std::vector<Vertex> Triangle{
    {{1, 2, 3}, {0, 0, 1}, {0.25f, 0.5f}}, {{4, 5, 6}, {0, 1, 0}, {1, 0}}, {{-1, 0, 2}, {1, 0, 0}, {0, 1}}};

struct OgreFixture : ::testing::Test
{
    test::TempDirectory directory;
    RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    RefPtr<video::IVideoDriver> driver = adopt(video::createNullDriver(fileSystem.get(), {16, 16}));
    RefPtr<COgreMeshLoader> loader = makeRef<COgreMeshLoader>(fileSystem.get(), driver.get());

    /// Writes the files and loads the mesh through the loader.
    RefPtr<IAnimatedMesh> load(const std::vector<u8>& mesh, const std::string& name = "model.mesh")
    {
        auto file = adopt(fileSystem->openFile(directory.write(name, mesh)));
        return adopt(loader->createMesh(file.get()));
    }
};

// Both byte orders of one file give the same mesh, whose vertices are as stored.
TEST_F(OgreFixture, StaticMeshKeepsStoredVerticesInEitherByteOrder)
{
    for (bool big : {false, true})
    {
        Mesh mesh;
        mesh.bigEndian = big;
        mesh.subMeshes.push_back({.indices = {0, 1, 2, 2, 1, 0}, .vertices = Triangle});
        mesh.subMeshes.push_back({.indices = {0, 1, 2}, .wideIndices = true, .vertices = Triangle});
        RefPtr<IAnimatedMesh> result = load(mesh.bytes());
        ASSERT_TRUE(result) << big;
        EXPECT_EQ(result->getMeshType(), ANIMATED_MESH_3DS);
        EXPECT_EQ(result->getFrameCount(), 1u);
        EXPECT_EQ(result->getAnimationSpeed(), 25.0f);
        ASSERT_EQ(result->getMeshBufferCount(), 2u);
        const IMeshBuffer* buffer = result->getMeshBuffer(0);
        EXPECT_EQ(buffer->getVertexType(), video::VERTEX_STANDARD);
        ASSERT_EQ(buffer->getIndexCount(), 6u);
        const u16* indices = static_cast<const u16*>(buffer->getIndices());
        EXPECT_EQ(std::vector<u16>(indices, indices + 6), (std::vector<u16>{0, 1, 2, 2, 1, 0}));
        EXPECT_EQ(buffer->getPosition(0), core::vector3df(1, 2, 3));
        EXPECT_EQ(buffer->getNormal(1), core::vector3df(0, 1, 0));
        EXPECT_EQ(buffer->getTCoords(0), core::vector2df(0.25f, 0.5f));
        EXPECT_EQ(result->getBoundingBox(), core::box3df(-1, 0, 2, 4, 5, 6));
    }
}

TEST_F(OgreFixture, TwoCoordinateElementsFillTheirOwnSets)
{
    std::vector<Vertex> vertices = Triangle;
    for (u32 i = 0; i < 3; ++i)
        vertices[i].uv2[0] = vertices[i].uv2[1] = f32(i) + 10;
    Mesh mesh;
    mesh.subMeshes.push_back({.vertices = vertices, .texCoordSets = 2});
    mesh.subMeshes.push_back({.vertices = Triangle});
    RefPtr<IAnimatedMesh> result = load(mesh.bytes());
    ASSERT_TRUE(result);
    const IMeshBuffer* two = result->getMeshBuffer(0);
    ASSERT_EQ(two->getVertexType(), video::VERTEX_TWO_COORDS);
    const auto* records = static_cast<const video::SVertexTwoCoords*>(two->getVertices());
    EXPECT_EQ(records[1].texCoords, core::vector2df(1, 0));
    EXPECT_EQ(records[1].texCoords2, core::vector2df(11, 11));
    // The set count is the geometry's own.
    EXPECT_EQ(result->getMeshBuffer(1)->getVertexType(), video::VERTEX_STANDARD);
}

// Writers state the lengths of submeshes wrongly; the chunks are read by their contents.
TEST_F(OgreFixture, ChunksAreReadByContentsAndUnknownOnesSkipped)
{
    test::CapturingLogger log;
    Mesh mesh;
    mesh.unknownChunk = true;
    mesh.subMeshes.push_back({.indices = {0, 1, 2}, .vertices = Triangle, .operation = 5, .lengthChange = 3000});
    mesh.subMeshes.push_back({.indices = {2, 1, 0}, .vertices = Triangle, .lengthChange = -40});
    RefPtr<IAnimatedMesh> result = load(mesh.bytes());
    ASSERT_TRUE(result);
    ASSERT_EQ(result->getMeshBufferCount(), 2u);
    EXPECT_EQ(result->getMeshBuffer(1)->getIndexCount(), 3u);
    EXPECT_TRUE(log.saw("Primitive type != trilist not yet implemented"));
    EXPECT_TRUE(log.saw("Could not load OGRE material"));
    EXPECT_TRUE(log.saw("Could not load matching skeleton"));
}

TEST_F(OgreFixture, DamagedFilesGiveNullOrAValidMesh)
{
    Mesh good;
    good.subMeshes.push_back({.vertices = Triangle});
    const std::vector<u8> bytes = good.bytes();

    Mesh version = good;
    version.version = "[MeshSerializer_v1.8]";
    EXPECT_FALSE(load(version.bytes()));
    std::vector<u8> header = bytes;
    header[0] = 0x20;
    EXPECT_FALSE(load(header));
    std::vector<u8> noMesh = bytes;
    noMesh[good.version.size() + 4] = 0x31; // the first chunk is not a mesh
    {
        test::CapturingLogger log;
        EXPECT_FALSE(load(noMesh));
        EXPECT_TRUE(log.saw("holds no mesh"));
    }

    // Cut anywhere: null with a reason, or a mesh whose every index names a vertex.
    for (size_t cut = 0; cut < bytes.size(); cut += 7)
    {
        test::CapturingLogger log;
        RefPtr<IAnimatedMesh> result = load(std::vector<u8>(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut)));
        if (!result)
            continue;
        for (u32 b = 0; b < result->getMeshBufferCount(); ++b)
        {
            const IMeshBuffer* buffer = result->getMeshBuffer(b);
            const u16* indices = static_cast<const u16*>(buffer->getIndices());
            for (u32 i = 0; i < buffer->getIndexCount(); ++i)
                EXPECT_LT(indices[i], buffer->getVertexCount()) << cut;
        }
    }

    // A huge index count is refused before anything is allocated for it.
    Mesh huge = good;
    huge.subMeshes[0].indices = {0, 1, 2};
    std::vector<u8> counted = huge.bytes();
    const size_t countAt = std::string(counted.begin(), counted.end()).find("Plain\n") + 7;
    counted[countAt + 3] = 0x7F;
    test::CapturingLogger log;
    EXPECT_FALSE(load(counted));
    EXPECT_TRUE(log.saw("ends inside a chunk"));

    // Triangles naming missing vertices are dropped; an incomplete last one is left out.
    Mesh wild = good;
    wild.subMeshes[0].indices = {0, 1, 2, 0, 1, 9, 2, 1};
    RefPtr<IAnimatedMesh> result = load(wild.bytes());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->getMeshBuffer(0)->getIndexCount(), 3u);
}

TEST_F(OgreFixture, MaterialsComeFromTheMeshsOwnScriptFirst)
{
    directory.write("tex/a.png", std::string_view());
    directory.write("first.material", "material Shared { technique { pass { lighting off\n"
                                      "texture_unit { texture a.png } } } }");
    directory.write("second.material", "material Shared { technique { pass { shading flat } } }");
    Mesh mesh;
    mesh.subMeshes.push_back({.material = "Shared", .vertices = Triangle});
    mesh.subMeshes.push_back({.material = "Missing", .vertices = Triangle});
    RefPtr<IAnimatedMesh> first = load(mesh.bytes(), "first.mesh");
    RefPtr<IAnimatedMesh> second = load(mesh.bytes(), "second.mesh");
    RefPtr<IAnimatedMesh> third = load(mesh.bytes(), "third.mesh");
    ASSERT_TRUE(first && second && third);
    EXPECT_FALSE(first->getMeshBuffer(0)->getMaterial().Lighting);
    EXPECT_TRUE(second->getMeshBuffer(0)->getMaterial().Lighting);
    EXPECT_FALSE(second->getMeshBuffer(0)->getMaterial().GouraudShading);
    // Without a script of its own a mesh finds the earliest material of the name.
    EXPECT_FALSE(third->getMeshBuffer(0)->getMaterial().Lighting);
    EXPECT_TRUE(third->getMeshBuffer(1)->getMaterial().Lighting);
}

// A two-bone arm, off the axes, in two materials that share their vertices: bone 1 turns a quarter about z in
// two seconds. The engine mirrors the file in x.
struct ArmFixture : OgreFixture
{
    std::vector<Vertex> vertices{
        {{1, 6, 3}, {0, 1, 0}}, // the tip, on bone 1
        {{1, 4, 3}, {1, 0, 0}}, // the elbow, half on each bone
        {{2, 2, 3}, {1, 0, 0}}, // on bone 0
        {{0.5f, 6, 3.5f}, {0, 0, 1}},
    };
    Skeleton skeleton()
    {
        Skeleton s;
        s.bones.push_back({.name = "upper", .handle = 0, .position = {1, 2, 3}});
        s.bones.push_back({.name = "lower", .handle = 1, .parent = 0, .position = {0, 2, 0}});
        const f32 half = std::sqrt(0.5f);
        s.animations.push_back(
            {.length = 2, .tracks = {{1, {Key{0}, Key{2, {0, 0, half, half}}}}, {0, {Key{0}, Key{2}}}}});
        return s;
    }
    Mesh mesh()
    {
        Mesh m;
        m.sharedVertices = vertices;
        m.subMeshes.push_back({.material = "Skin", .indices = {0, 1, 3}});
        m.subMeshes.push_back({.material = "Cloth", .indices = {1, 2, 3, 0, 1, 2}});
        m.sharedAssignments = {{0, 1, 1}, {1, 0, 0.5f}, {1, 1, 0.5f}, {2, 0, 1}, {3, 1, 1}};
        m.skeletonLink = "arm.skeleton";
        return m;
    }
};

TEST_F(ArmFixture, TipFollowsTheBonesAndTheSeamStaysClosed)
{
    directory.write("arm.skeleton", skeleton().bytes());
    RefPtr<IAnimatedMesh> result = load(mesh().bytes(), "arm.mesh");
    ASSERT_TRUE(result);
    auto* skinned = dynamic_cast<ISkinnedMesh*>(result.get());
    ASSERT_TRUE(skinned);
    EXPECT_EQ(result->getFrameCount(), 50u);
    ASSERT_EQ(skinned->getJointCount(), 2u);
    EXPECT_STREQ(skinned->getJointName(1), "lower");

    const f32 r = std::sqrt(2.0f);
    struct Pose
    {
        s32 frame;
        core::vector3df tip;
    };
    // In the file the tip turns from (1, 6, 3) about the elbow (1, 4, 3); x is mirrored.
    for (const Pose& pose : {Pose{0, {-1, 6, 3}}, Pose{25, {-1 + r, 4 + r, 3}}, Pose{50, {1, 4, 3}}})
    {
        IMesh* posed = result->getMesh(pose.frame);
        ASSERT_TRUE(posed);
        const IMeshBuffer* skin = posed->getMeshBuffer(0);
        const IMeshBuffer* cloth = posed->getMeshBuffer(1);
        EXPECT_TRUE(test::near(skin->getPosition(0), pose.tip, 1e-4f)) << pose.frame;
        EXPECT_TRUE(test::near(cloth->getPosition(0), pose.tip, 1e-4f)) << pose.frame;
        for (u32 v = 0; v < 4; ++v)
            EXPECT_TRUE(test::near(skin->getPosition(v), cloth->getPosition(v), 1e-5f)) << pose.frame << " " << v;
    }

    // At rest each face turns the way the mirror image of its stored face does.
    result->getMesh(0);
    const IMeshBuffer* cloth = result->getMeshBuffer(1);
    const u16* indices = static_cast<const u16*>(cloth->getIndices());
    EXPECT_EQ(indices[0], 3);
    EXPECT_EQ(indices[2], 1);
    auto stored = [&](u32 i)
    { return core::vector3df(vertices[i].position[0], vertices[i].position[1], vertices[i].position[2]); };
    const core::vector3df fileFace = (stored(2) - stored(1)).crossProduct(stored(3) - stored(1));
    const core::vector3df a = cloth->getPosition(indices[0]), b = cloth->getPosition(indices[1]),
                          c = cloth->getPosition(indices[2]);
    const core::vector3df face = (b - a).crossProduct(c - a);
    EXPECT_GT(face.dotProduct(core::vector3df(-fileFace.X, fileFace.Y, fileFace.Z)), 0);
    EXPECT_EQ(cloth->getNormal(1), core::vector3df(-1, 0, 0));
}

TEST_F(ArmFixture, SkeletonSearchTakesTheFirstUsableCandidate)
{
    test::CapturingLogger log;
    Skeleton stale = skeleton();
    stale.version = "[Serializer_v1.80]";
    directory.write("arm.skeleton", stale.bytes());
    Skeleton other = skeleton();
    other.bigEndian = true;    // its own byte order, not the mesh's
    other.unknownChunk = true; // skipped by its length
    other.bones[1].scale = {2, 1, 1};
    other.animations[0].tracks[0].keys[1].scale = {1, 3, 1};
    directory.write("model.skeleton", other.bytes());
    RefPtr<IAnimatedMesh> result = load(mesh().bytes());
    ASSERT_TRUE(result);
    auto* skinned = dynamic_cast<ISkinnedMesh*>(result.get());
    ASSERT_TRUE(skinned);
    ASSERT_EQ(skinned->getJointCount(), 2u);
    const SSkinJoint& lower = *skinned->getAllJoints()[1];
    EXPECT_EQ(lower.localMatrix[0], 2.0f);
    EXPECT_EQ(lower.localMatrix.getTranslation(), core::vector3df(0, 2, 0));
    ASSERT_EQ(lower.positionKeys.size(), 2u);
    EXPECT_EQ(lower.positionKeys[1].frame, 50.0f);
    // The key's scale multiplies the bone's.
    EXPECT_EQ(lower.scaleKeys[1].scale, core::vector3df(2, 3, 1));
    EXPECT_FALSE(log.saw("Could not load matching skeleton"));

    // With no usable file left the mesh is static, and says why.
    directory.write("model.skeleton", stale.bytes());
    log.clear();
    RefPtr<IAnimatedMesh> plain = load(mesh().bytes());
    ASSERT_TRUE(plain);
    EXPECT_NE(plain->getMeshType(), ANIMATED_MESH_SKINNED);
    EXPECT_TRUE(log.saw("Could not load matching skeleton"));
}

// A large static submesh whose triangles share vertices out of order: every triangle keeps its corners in order,
// each buffer holds its vertices in the order its triangles first use them, and a buffer is closed only when the
// next triangle might not fit.
TEST_F(OgreFixture, LargeStaticSubmeshesSplitInTriangleOrder)
{
    constexpr u32 Side = 300, Cells = (Side - 1) * (Side - 1);
    std::vector<Vertex> grid;
    for (u32 v = 0; v < Side * Side; ++v)
        grid.push_back({{f32(v % Side), 0, f32(v / Side)}});
    std::vector<s32> indices;
    for (u32 k = 0; k < Cells; ++k)
    {
        const u32 cell = k * 37 % Cells, x = cell % (Side - 1), y = cell / (Side - 1);
        const s32 a = s32(y * Side + x), b = a + 1, c = a + s32(Side), d = c + 1;
        indices.insert(indices.end(), {a, b, d, a, d, c});
    }
    Mesh mesh;
    mesh.subMeshes.push_back({.indices = indices, .wideIndices = true, .vertices = grid});
    RefPtr<IAnimatedMesh> result = load(mesh.bytes());
    ASSERT_TRUE(result);
    ASSERT_GE(result->getMeshBufferCount(), 2u);
    size_t corner = 0;
    for (u32 b = 0; b < result->getMeshBufferCount(); ++b)
    {
        const IMeshBuffer* buffer = result->getMeshBuffer(b);
        ASSERT_EQ(buffer->getIndexType(), video::INDEX_16_BIT);
        const u16* local = static_cast<const u16*>(buffer->getIndices());
        u32 seen = 0;
        for (u32 i = 0; i < buffer->getIndexCount(); ++i, ++corner)
        {
            ASSERT_LE(local[i], seen) << b << ' ' << i;
            seen += local[i] == seen ? 1 : 0;
            const f32* stored = grid[size_t(indices[corner])].position;
            ASSERT_EQ(buffer->getPosition(local[i]), core::vector3df(stored[0], stored[1], stored[2])) << corner;
        }
        EXPECT_EQ(seen, buffer->getVertexCount());
        if (b + 1 < result->getMeshBufferCount())
        {
            EXPECT_GT(seen + 3, 65536u) << b;
        }
    }
    EXPECT_EQ(corner, indices.size());
}

// Vertices beyond 16-bit indices go on in a further buffer, with their weights.
TEST_F(ArmFixture, LargeSubmeshesSplitIntoBuffersThatKeepTheirWeights)
{
    directory.write("arm.skeleton", skeleton().bytes());
    std::vector<Vertex> many;
    std::vector<s32> indices;
    std::vector<Assignment> weights;
    for (u32 i = 0; i < 70002; ++i)
    {
        many.push_back({{f32(i % 100), 6, f32(i / 100)}});
        indices.push_back(s32(i));
        weights.push_back({s32(i), 1, 1});
    }
    Mesh m;
    m.subMeshes.push_back({.indices = indices, .wideIndices = true, .vertices = many, .assignments = weights});
    m.skeletonLink = "arm.skeleton";
    RefPtr<IAnimatedMesh> result = load(m.bytes());
    ASSERT_TRUE(result);
    ASSERT_EQ(result->getMeshBufferCount(), 2u);
    u32 triangles = 0;
    for (u32 b = 0; b < 2; ++b)
        triangles += result->getMeshBuffer(b)->getIndexCount() / 3;
    EXPECT_EQ(triangles, 70002u / 3);
    const IMeshBuffer* last = result->getMeshBuffer(1);
    const u16* lastIndices = static_cast<const u16*>(last->getIndices());
    const u16 vertex = lastIndices[last->getIndexCount() - 1];
    result->getMesh(0);
    const core::vector3df rest = last->getPosition(vertex);
    EXPECT_EQ(rest.Y, 6.0f);
    result->getMesh(50);
    // A quarter turn about the elbow (1, 4, 3) of the file, which is mirrored in x.
    const core::vector3df relative = core::vector3df(-rest.X, rest.Y, rest.Z) - core::vector3df(1, 4, 3);
    const core::vector3df turned = core::vector3df(-relative.Y, relative.X, relative.Z) + core::vector3df(1, 4, 3);
    EXPECT_TRUE(test::near(last->getPosition(vertex), core::vector3df(-turned.X, turned.Y, turned.Z), 1e-3f));
}

} // namespace
} // namespace kel::scene
