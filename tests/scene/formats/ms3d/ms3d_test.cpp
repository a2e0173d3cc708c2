/*
 * Builds small Milkshape 3D files in memory, loads them with CMS3DMeshLoader and compares the
 * meshes with positions, weights, colours and messages worked out by hand. Each test fills an
 * Ms3dModel, turns it into bytes with bytes() and hands these, whole or damaged, to the loader,
 * once by way of the scene manager. The model stays in the file's own axes, so expected points go
 * through engine() or turned() before they are compared. Checks of the animation first ask the
 * mesh for a frame and then read its buffers.
 */
#include "kel/io/IFileSystem.h"
#include "kel/scene/IMeshBuffer.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/ITexture.h"
#include "scene/formats/ms3d/CMS3DMeshLoader.h"
#include "scene/mesh/CSkinnedMesh.h"
#include "video/CNullVideoDriver.h"

#include "../SkinnedArm.h"
#include "ByteBuilder.h"
#include "CapturingLogger.h"
#include "GeometryAssertions.h"
#include "Images.h"
#include "MemoryFiles.h"
#include "TempDirectory.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

namespace kel::scene
{
namespace
{

using core::vector3df;

struct Ms3dVertex
{
    vector3df position;
    // Index of the joint that moves the vertex, counted in the order of Ms3dModel::joints.
    u8 bone = 255;
};

struct Ms3dTriangle
{
    u16 corners[3];
    // Decides which group, and so which mesh buffer, the triangle ends up in; the lists in
    // Ms3dGroup do not.
    u8 group = 0;
    vector3df normal{0, 0, 1};
    // One value per corner. bytes() writes the three together and then 0.5 three times as their
    // partners.
    f32 s[3] = {0, 0, 0};
};

struct Ms3dGroup
{
    std::vector<u16> triangles;
    // Index into Ms3dModel::materials, shared by the triangles that name this group.
    u8 material = 0;
};

struct Ms3dMaterial
{
    // Red, green, blue and alpha from 0 to 1. bytes() repeats them for all four colours of the
    // material record.
    f32 diffuse[4] = {1, 1, 1, 1};
    std::string texture;
};

struct Ms3dKey
{
    // In seconds, with frame = time * framesPerSecond - 1: at 10 frames a second, 0.1 is frame 0
    // and 1.1 is frame 10.
    f32 time;
    vector3df value;
};

struct Ms3dJoint
{
    std::string name, parent;
    // Both are relative to the parent: the arm's elbow at (0, 2, 0) under a shoulder at (1, 2, 3)
    // rests at (1, 4, 3). Angles are in radians.
    vector3df rotation, position;
    std::vector<Ms3dKey> rotationKeys, positionKeys;
};

// Further bones and weights of one vertex, as the vertex extras store them.
struct Ms3dExtra
{
    // 255 names no joint. The weights are shifted by one against the bones: weights[0] belongs to
    // the vertex's own bone, bones[0] goes with weights[1], and bones[2] takes what is left over.
    u8 bones[3] = {255, 255, 255};
    u8 weights[3] = {0, 0, 0};
};

// A Milkshape 3D file in its own axes, written field by field.
struct Ms3dModel
{
    s32 version = 4;
    std::vector<Ms3dVertex> vertices;
    std::vector<Ms3dTriangle> triangles;
    std::vector<Ms3dGroup> groups;
    std::vector<Ms3dMaterial> materials;
    f32 framesPerSecond = 10;
    std::vector<Ms3dJoint> joints;
    // Without the tail the file ends after its last joint, which the loader accepts as complete.
    bool tail = false;
    // With 1 the weights are fractions of 255, with 2 they are percentages and each record is four
    // bytes longer.
    s32 extrasVersion = 2;
    // Must hold one entry per vertex when tail is set, because bytes() writes no count for them.
    std::vector<Ms3dExtra> extras;

    // Writes vertices, triangles, groups, materials, animation rate, joints and the optional tail
    // in that order. Counts are cut to 16 bits without a check, so a list may hold at most 65535
    // entries; the large model uses exactly that many vertices.
    std::vector<u8> bytes() const
    {
        test::ByteBuilder b;
        // Copies the bit pattern instead of converting the value: 1.0f becomes the word
        // 0x3F800000, low byte first.
        auto f = [&b](f32 value) { b.u32le(std::bit_cast<u32>(value)); };
        auto v = [&f](const vector3df& value)
        {
            f(value.X);
            f(value.Y);
            f(value.Z);
        };
        // Ten characters come first, so the version starts at offset 10 and the vertex count at
        // offset 14. The test for broken files relies on these offsets.
        b.text("MS3D000000").u32le(u32(version));
        b.u16le(u16(vertices.size()));
        for (const Ms3dVertex& vertex : vertices)
        {
            // A vertex takes 1 + 12 + 1 + 1 = 15 bytes, so the first one covers offsets 16 to 30.
            b.u8le(0);
            v(vertex.position);
            b.u8le(vertex.bone).u8le(1);
        }
        b.u16le(u16(triangles.size()));
        for (const Ms3dTriangle& triangle : triangles)
        {
            b.u16le(0);
            for (u16 corner : triangle.corners)
                b.u16le(corner);
            for (int k = 0; k < 3; ++k)
                v(triangle.normal);
            for (f32 s : triangle.s)
                f(s);
            for (int k = 0; k < 3; ++k)
                f(0.5f);
            b.u8le(1).u8le(triangle.group);
        }
        b.u16le(u16(groups.size()));
        for (const Ms3dGroup& group : groups)
        {
            b.u8le(0).field("group", 32).u16le(u16(group.triangles.size()));
            for (u16 t : group.triangles)
                b.u16le(t);
            b.u8le(group.material);
        }
        b.u16le(u16(materials.size()));
        for (const Ms3dMaterial& material : materials)
        {
            b.field("material", 32);
            for (int colour = 0; colour < 4; ++colour)
                for (f32 c : material.diffuse)
                    f(c);
            f(20);
            f(0);
            b.u8le(0).field(material.texture, 128).field("", 128);
        }
        // The two fields after the rate stay zero, yet the arm is expected to have 10 frames, so
        // the length has to come from the keys.
        f(framesPerSecond);
        f(0);
        b.u32le(0);
        b.u16le(u16(joints.size()));
        for (const Ms3dJoint& joint : joints)
        {
            b.u8le(0).field(joint.name, 32).field(joint.parent, 32);
            v(joint.rotation);
            v(joint.position);
            // Both counts come before both lists, and the rotation keys come before the position
            // keys.
            b.u16le(u16(joint.rotationKeys.size())).u16le(u16(joint.positionKeys.size()));
            for (const std::vector<Ms3dKey>* keys : {&joint.rotationKeys, &joint.positionKeys})
                for (const Ms3dKey& key : *keys)
                {
                    f(key.time);
                    v(key.value);
                }
        }
        if (tail)
        {
            b.u32le(1).u32le(0).u32le(0).u32le(0).u32le(0);
            b.u32le(u32(extrasVersion));
            for (const Ms3dExtra& extra : extras)
            {
                b.raw({extra.bones[0], extra.bones[1], extra.bones[2], extra.weights[0], extra.weights[1],
                       extra.weights[2]});
                // A record has six bytes in version 1 and ten otherwise. A wrong length would
                // shift the extras of every later vertex.
                if (extrasVersion != 1)
                    b.u32le(0);
            }
            // Twelve bytes per joint stand between two words. Cutting eight bytes off the end
            // therefore removes the last word and four bytes of the last joint's extras.
            b.u32le(1).zeros(12 * joints.size()).u32le(1);
        }
        return b.bytes();
    }
};

// The default name matters, since the loader's messages end with it. The loader is released on
// return, so the mesh has to stand on its own, and adopt takes over the reference that createMesh
// gives out. The cast is not checked at run time and relies on the loader building a CSkinnedMesh.
RefPtr<CSkinnedMesh> load(const std::vector<u8>& bytes, const c8* name = "model.ms3d",
                          video::IVideoDriver* driver = nullptr)
{
    auto file = test::readFile(bytes, name);
    auto loader = makeRef<CMS3DMeshLoader>(driver);
    return adopt(static_cast<CSkinnedMesh*>(loader->createMesh(file.get())));
}

// An arm of two bones, off the axes: the upper arm (material 0) hangs on the shoulder joint, the forearm
// (material 1) on the elbow joint, which turns a quarter turn about z between frames 0 and 10. The elbow
// vertices belong to both materials and follow the elbow.
const vector3df Shoulder(1, 2, 3);

// Vertices are numbered in pairs from the shoulder outwards, smaller x first: 0 and 1 at the
// shoulder, 2 and 3 at the elbow, 4 and 5 at the far end. The tests use these numbers directly.
Ms3dModel arm()
{
    Ms3dModel model;
    for (f32 y : {0.0f, 2.0f, 4.0f})
        for (f32 x : {-0.5f, 0.5f})
            model.vertices.push_back({Shoulder + vector3df(x, y, 0), u8(y == 0.0f ? 0 : 1)});
    // Counter-clockwise seen from +z, the side the normals name.
    model.triangles = {{{0, 1, 3}, 0}, {{0, 3, 2}, 0}, {{2, 3, 5}, 1}, {{2, 5, 4}, 1}};
    model.groups = {{{0, 1}, 0}, {{2, 3}, 1}};
    model.materials = {{{1, 0, 0, 1}, ""}, {{0, 0, 1, 1}, ""}};
    // At the default 10 frames a second the elbow's keys at 0.1 and 1.1 seconds fall on frames 0
    // and 10. It has no position keys and so keeps its rest offset.
    model.joints = {{"shoulder", "", {}, Shoulder, {}, {}},
                    {"elbow", "shoulder", {}, {0, 2, 0}, {{0.1f, {}}, {1.1f, {0, 0, f32(std::numbers::pi / 2)}}}, {}}};
    return model;
}

// A file point in the engine's axes, which mirror z.
vector3df engine(const vector3df& p) { return {p.X, p.Y, -p.Z}; }

// Where a forearm point of the file lies with the elbow turned by `angle` about z.
vector3df turned(const vector3df& p, f32 angle)
{
    // Vertex 3 at (1.5, 4, 3) lies (0.5, 0, 0) from the elbow at (1, 4, 3). A quarter turn makes
    // that (0, 0.5, 0), so the point moves to (1, 4.5, 3) and is (1, 4.5, -3) in the engine's
    // axes.
    const vector3df elbow = Shoulder + vector3df(0, 2, 0), d = p - elbow;
    const f32 c = std::cos(angle), s = std::sin(angle);
    return engine(elbow + vector3df(c * d.X - s * d.Y, s * d.X + c * d.Y, d.Z));
}

TEST(MS3D, TwoBoneArmSkinsToTheAnalyticPlacesWithItsSeamClosed)
{
    const Ms3dModel model = arm();
    auto mesh = load(model.bytes());
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->getMeshBufferCount(), 2u);
    EXPECT_EQ(mesh->getMeshBuffer(0)->getMaterial().DiffuseColor, video::SColor(0xFFFF0000));
    EXPECT_EQ(mesh->getMeshBuffer(1)->getMaterial().DiffuseColor, video::SColor(0xFF0000FF));
    EXPECT_EQ(mesh->getFrameCount(), 10u);
    // Equal corners share one vertex within a buffer: four per quad.
    EXPECT_EQ(mesh->getMeshBuffer(0)->getVertexCount(), 4u);
    EXPECT_EQ(mesh->getMeshBuffer(1)->getVertexCount(), 4u);

    // Frame 5 has no key of its own and checks the interpolation: half the way between the keys
    // gives half the angle.
    for (const auto& [frame, angle] :
         {std::pair{0, 0.0f}, {5, f32(std::numbers::pi / 4)}, {10, f32(std::numbers::pi / 2)}})
    {
        SCOPED_TRACE(frame);
        // Has to come before the checks, which read the mesh's own buffers and expect them in the
        // pose of this frame.
        mesh->getMesh(frame);
        const IMeshBuffer& upper = *mesh->getMeshBuffer(0);
        const IMeshBuffer& fore = *mesh->getMeshBuffer(1);
        for (u32 v = 2; v < 6; ++v)
            EXPECT_GE(test::vertexAt(fore, turned(model.vertices[v].position, angle)), 0) << "vertex " << v;
        // The seam: the upper arm's elbow corners are where the forearm's are.
        for (u32 v = 2; v < 4; ++v)
            EXPECT_GE(test::vertexAt(upper, turned(model.vertices[v].position, angle)), 0) << "vertex " << v;
        // Vertex 0 hangs on the shoulder, which has no keys, so it must stay in place at all three
        // frames.
        EXPECT_GE(test::vertexAt(upper, engine(model.vertices[0].position)), 0);

        // Mirrored and with its corners reversed, every face still turns towards its normal (the upper arm
        // only at rest: its elbow edge turns with the forearm).
        EXPECT_TRUE(test::facesTurnToTheirNormals(fore));
        EXPECT_TRUE(frame != 0 || test::facesTurnToTheirNormals(upper));
    }
}

// After the swap the group bytes run 0, 1, 0, 1, so a loader that expected triangles sorted by
// group would mix the two quads. Without joints the mesh must also call itself static, although
// its vertices still name bones 0 and 1.
TEST(MS3D, TrianglesGoToTheirOwnGroupsBufferInCornerOrderTwoOneZero)
{
    Ms3dModel model = arm();
    model.joints.clear();
    // Not sorted by group: the groups list triangles they do not hold, and only the group byte counts.
    std::swap(model.triangles[1], model.triangles[2]);
    // The file holds triangles 0 to 3 only, so all of these numbers point past the end.
    model.groups = {{{5, 6}, 0}, {{7, 8}, 1}};
    auto mesh = load(model.bytes());
    ASSERT_TRUE(mesh);
    for (u32 b = 0; b < 2; ++b)
    {
        const IMeshBuffer& buffer = *mesh->getMeshBuffer(b);
        ASSERT_EQ(buffer.getIndexCount(), 6u);
        for (u32 i = 0; i < buffer.getVertexCount(); ++i)
        {
            const f32 height = buffer.getPosition(i).Y - Shoulder.Y;
            // The elbow row at height 2 belongs to both quads, hence both bounds include it.
            EXPECT_TRUE(b == 0 ? height <= 2.0f : height >= 2.0f) << b << " " << i;
        }
    }
    // The first triangle of the file (0, 1, 3) appears as 3, 1, 0.
    const IMeshBuffer& upper = *mesh->getMeshBuffer(0);
    const u16* indices = static_cast<const u16*>(upper.getIndices());
    EXPECT_TRUE(test::near(upper.getPosition(indices[0]), engine(model.vertices[3].position)));
    EXPECT_TRUE(test::near(upper.getPosition(indices[1]), engine(model.vertices[1].position)));
    EXPECT_TRUE(test::near(upper.getPosition(indices[2]), engine(model.vertices[0].position)));
    EXPECT_TRUE(mesh->isStatic());
}

// Cuts or patches two good files so that reading fails at a different stage in each case. Every
// failure must give null and log its reason together with the file's name.
TEST(MS3D, BrokenFilesGiveNullAndTheirReason)
{
    const std::vector<u8> good = arm().bytes();
    Ms3dModel withTail = arm();
    withTail.tail = true;
    withTail.extras.resize(withTail.vertices.size());
    const std::vector<u8> tailed = withTail.bytes();
    struct Case
    {
        const char* what;
        std::vector<u8> bytes;
        const char* message;
    };
    // Offset 12 lies inside the version, and offset 30 drops the last byte of the first vertex.
    // Three bytes less at the end cut into the elbow's second rotation key, since no position keys
    // follow it.
    std::vector<Case> cases = {
        {"empty", {}, "Not a valid Milkshape3D Model File. Loading failed"},
        {"other magic", {good.begin(), good.end()}, "Not a valid Milkshape3D Model File. Loading failed"},
        {"version 5", good, "Only Milkshape3D version 3 and 4 (1.3 to 1.8) is supported. Loading failed"},
        {"no version", {good.begin(), good.begin() + 12}, "Loading failed. Corrupted data found."},
        {"cut in the vertices", {good.begin(), good.begin() + 30}, "Loading failed. Corrupted data found."},
        {"cut in a key", {good.begin(), good.end() - 3}, "Loading failed. Corrupted data found."},
        {"cut in the joint extras", {tailed.begin(), tailed.end() - 8}, "Loading failed. Corrupted data found"},
    };
    // Byte 3 is the D of the magic. Byte 10 below is the low byte of the version, so 4 turns into
    // 5.
    cases[1].bytes[3] = 'X';
    cases[2].bytes[10] = 5;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        test::CapturingLogger log;
        EXPECT_FALSE(load(c.bytes));
        EXPECT_TRUE(log.has(std::string(c.message) + ": model.ms3d")) << (log.messages.empty() ? "" : log.messages[0]);
    }
    test::CapturingLogger log;
    EXPECT_FALSE(makeRef<CMS3DMeshLoader>(nullptr)->createMesh(nullptr));
}

// The three vertices of the only triangle carry the same extra, so the weights of vertex 0 can
// speak for all of them, whatever order the loader stores the corners in.
TEST(MS3D, VertexExtrasShareTheWeightsAmongUpToFourBones)
{
    struct Case
    {
        s32 subVersion;
        Ms3dExtra extra;
        std::vector<std::pair<u32, f32>> weights; // joint, strength
        s32 version = 4;
    };
    const std::vector<Case> cases = {
        // Percentages, and what is left goes to the fourth bone.
        {2, {{1, 2, 3}, {50, 30, 10}}, {{0, 0.5f}, {1, 0.3f}, {2, 0.1f}, {3, 0.1f}}},
        // Fractions of 255.
        {1, {{1, 255, 255}, {51, 204, 0}}, {{0, 0.2f}, {1, 0.8f}}},
        // No weights at all: the vertex's own bone takes it whole, and a valid fourth bone too (the mesh then
        // shares the vertex between them).
        {2, {{255, 255, 3}, {0, 0, 0}}, {{3, 0.5f}, {0, 0.5f}}},
        {2, {{255, 255, 255}, {0, 0, 0}}, {{0, 1.0f}}},
        // Version 3 reads nothing after the joints.
        {2, {{1, 2, 3}, {50, 30, 10}}, {{0, 1.0f}}, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.subVersion);
        Ms3dModel model;
        model.version = c.version;
        model.vertices = {{{0, 0, 0}, 0}, {{1, 0, 0}, 0}, {{0, 1, 0}, 0}};
        model.triangles = {{{0, 1, 2}, 0}};
        model.groups = {{{0}, 0}};
        for (const char* name : {"a", "b", "c", "d"})
            model.joints.push_back({name, "", {}, {}, {}, {}});
        model.tail = true;
        model.extrasVersion = c.subVersion;
        model.extras.assign(3, c.extra);
        auto mesh = load(model.bytes());
        ASSERT_TRUE(mesh);
        std::vector<std::pair<u32, f32>> found;
        for (u32 j = 0; j < mesh->getJointCount(); ++j)
            for (const SSkinWeight& weight : mesh->getAllJoints()[j]->weights)
                if (weight.vertexIndex == 0)
                    found.emplace_back(j, weight.strength);
        // The order of the weights does not matter, and one case lists joint 3 before joint 0, so
        // both lists are sorted by joint before they are compared.
        std::sort(found.begin(), found.end());
        std::vector<std::pair<u32, f32>> expected = c.weights;
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(found.size(), expected.size());
        for (size_t k = 0; k < found.size(); ++k)
        {
            EXPECT_EQ(found[k].first, expected[k].first);
            EXPECT_NEAR(found[k].second, expected[k].second, 1e-5f);
        }
    }
}

// A name used twice means the first joint that has it, so the child hangs on joints[0]. A joint
// that names itself must not become its own child, and an unknown parent does not fail the load.
// Nor does a model without vertices.
TEST(MS3D, JointsFindTheirParentsByNameAndKeysLandOnTimeTimesRateMinusOne)
{
    Ms3dModel model;
    model.framesPerSecond = 0; // taken as 1
    model.joints = {{"twin", "", {}, {}, {}, {}},
                    {"twin", "", {}, {}, {}, {}},
                    {"child", "twin", {}, {}, {}, {{3, {0, 0, 1}}}},
                    {"self", "self", {}, {}, {}, {}},
                    {"lonely", "nobody", {}, {}, {}, {}}};
    auto mesh = load(model.bytes());
    ASSERT_TRUE(mesh);
    const core::array<SSkinJoint*>& joints = mesh->getAllJoints();
    ASSERT_EQ(joints.size(), 5u);
    ASSERT_EQ(joints[0]->children.size(), 1u);
    EXPECT_EQ(joints[0]->children[0], joints[2]);
    EXPECT_TRUE(joints[1]->children.empty());
    EXPECT_TRUE(joints[3]->children.empty());
    EXPECT_EQ(mesh->getAnimationSpeed(), 1.0f);
    // Time 3 at one frame a second: frame 2, and the offset counts from the rest position, mirrored in z.
    ASSERT_FALSE(joints[2]->positionKeys.empty());
    EXPECT_EQ(joints[2]->positionKeys.getLast().frame, 2.0f);
    EXPECT_TRUE(test::near(joints[2]->positionKeys.getLast().position, {0, 0, -1}));
}

// 1.01 and -0.2 are held to 1 and 0, and 0.5 becomes 0x80, which makes 0xFFFF0080. The first
// texture path names another folder and has blanks around it, so the loader must trim it and look
// for the bare file name beside the model.
TEST(MS3D, MaterialsClampTheirColoursAndFindTexturesBesideTheModel)
{
    test::TempDirectory directory;
    auto fileSystem = adopt(io::createFileSystem());
    auto driver = adopt(video::createNullDriver(fileSystem.get(), {64, 64}));
    auto image = test::makeImage(video::A8R8G8B8, 2, 2, 0xFF00FF00);
    ASSERT_TRUE(driver->writeImageToFile(image.get(), directory / "skin.png"));

    Ms3dModel model = arm();
    model.materials = {{{1.01f, -0.2f, 0.5f, 1}, " C:\\art\\skin.png\t"}, {{1, 1, 1, 1}, "missing.png"}};
    // Through the scene manager, which asks this reader for the extension.
    auto scene = adopt(createSceneManager(driver.get(), fileSystem.get()));
    // The name alone places the model in the directory where skin.png was written; that is how the
    // loader knows where to look.
    auto file = test::readFile(model.bytes(), (directory / "model.ms3d").chars());
    IAnimatedMesh* mesh = scene->getMesh(file.get());
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->getMeshType(), ANIMATED_MESH_SKINNED);
    const video::SMaterial& first = mesh->getMeshBuffer(0)->getMaterial();
    EXPECT_EQ(first.DiffuseColor, video::SColor(0xFFFF0080));
    ASSERT_TRUE(first.TextureLayer[0].Texture);
    EXPECT_TRUE(first.TextureLayer[0].Texture->getName().endsWith("skin.png"));
    // A texture that cannot be found leaves its layer empty and does not fail the load.
    EXPECT_FALSE(mesh->getMeshBuffer(1)->getMaterial().TextureLayer[0].Texture);
}

TEST(MS3D, ALargeModelContinuesInAFurtherBufferWithItsWeights)
{
    Ms3dModel model;
    for (u32 v = 0; v < 65535; ++v)
        model.vertices.push_back({{f32(v % 256), f32(v / 256), 0}, 0});
    const u32 triangles = 21846; // one more than fits 65536 vertices when no corner is shared
    // The first 21845 triangles take 65535 vertices. The last one wraps round to file vertices 0,
    // 1 and 2, but must be stored whole in the second buffer, because its indices cannot reach
    // vertices of the first.
    for (u32 t = 0; t < triangles; ++t)
        model.triangles.push_back(
            {{u16(3 * t % 65535), u16((3 * t + 1) % 65535), u16((3 * t + 2) % 65535)}, 0, {0, 0, 1}, {f32(t)}});
    model.groups = {{{}, 0}};
    model.materials = {{{0, 1, 0, 1}, ""}};
    model.joints = {{"bone", "", {}, {}, {}, {}}};
    auto mesh = load(model.bytes());
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->getMeshBufferCount(), 2u);
    EXPECT_EQ(mesh->getMeshBuffer(0)->getVertexCount(), 65535u);
    EXPECT_EQ(mesh->getMeshBuffer(1)->getVertexCount(), 3u);
    EXPECT_EQ(mesh->getMeshBuffer(1)->getMaterial(), mesh->getMeshBuffer(0)->getMaterial());
    // File vertices 0 to 2 now exist in both buffers. The copies need weights of their own, or
    // they would not follow the bone.
    u32 inSecond = 0;
    for (const SSkinWeight& weight : mesh->getAllJoints()[0]->weights)
        inSecond += weight.bufferIndex == 1 ? 1 : 0;
    EXPECT_EQ(inSecond, 3u);
}

} // namespace
// Setting driver to null gives up the test's own reference, so the one held by the loader has to
// keep the driver alive while it looks for wood.png. The file is a temporary that lives until
// createMesh has returned.
TEST(MS3D, ALoaderKeptPastItsDriverLoadsAndLooksForTexturesInTheDriverItHolds)
{
    auto fileSystem = adopt(io::createFileSystem());
    auto driver = adopt(video::createNullDriver(fileSystem.get(), {64, 64}));
    auto loader = makeRef<CMS3DMeshLoader>(driver.get());
    driver = nullptr;
    Ms3dModel model = arm();
    model.materials[0].texture = "wood.png";
    auto mesh = adopt(loader->createMesh(test::readFile(model.bytes(), "arm.ms3d").get()));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getMeshBufferCount(), 2u);
}

} // namespace kel::scene
