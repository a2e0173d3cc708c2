/*
 * Builds small B3D files in memory with the chunk writer, reads them with the B3D loader and
 * checks the skinned mesh or the logged reason for refusal. Most tests go through load, which
 * gives a fresh loader the bytes under a name. The arm helpers supply both a two-bone file and,
 * worked out separately, the places its vertices should take, so skinning is checked against plain
 * trigonometry. Chunks nest, so every begin or node in a file needs its own end, innermost first,
 * or the sizes written are wrong. Tests that check messages create their logger before the read.
 */
#include "kel/io/IAttributes.h"
#include "kel/io/IFileSystem.h"
#include "kel/scene/IMeshBuffer.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/ITexture.h"
#include "scene/formats/b3d/CB3dMeshLoader.h"
#include "scene/mesh/CSkinnedMesh.h"
#include "video/CNullVideoDriver.h"

#include "../SkinnedArm.h"
#include "B3dWriter.h"
#include "ByteBuilder.h"
#include "CapturingLogger.h"
#include "GeometryAssertions.h"
#include "Images.h"
#include "MemoryFiles.h"
#include "TempDirectory.h"

#include <algorithm>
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

using test::B3dWriter;

// The bytes are wrapped as a memory file and go straight to a new loader, so no loader state
// passes from one call to the next. A refused file comes back as null, which survives the static
// cast and gives an empty RefPtr. The name matters: it ends the messages that name the file, and
// the texture test passes a full path so that pictures beside the model can be found.
RefPtr<CSkinnedMesh> load(const std::vector<u8>& bytes, ISceneManager* manager = nullptr, const c8* name = "model.b3d")
{
    auto file = test::readFile(bytes, name);
    auto loader = makeRef<CB3dMeshLoader>(manager);
    return adopt(static_cast<CSkinnedMesh*>(loader->createMesh(file.get())));
}

// An arm of two bones under a root node off the axes: the upper arm (red brush) follows the shoulder, the
// forearm (blue brush) the elbow, which turns a quarter turn about z between frames 0 and 10. The elbow
// vertices belong to both triangle lists and follow the elbow.
const vector3df Root(1, 2, 3);
// The cosine and sine of 45 degrees. A quaternion holds half its angle, so (Half, 0, 0, Half), in
// the order w, x, y, z, is a turn of 90 degrees about z.
const f32 Half = std::sqrt(0.5f);

// Three rows of two, left before right and bottom before top: 0 and 1 at y = 0, 2 and 3 at the
// elbow (y = 2), 4 and 5 at the tip (y = 4). The triangle lists, the bone weights and the loops of
// the arm test rely on this order.
std::vector<vector3df> armVertices()
{
    std::vector<vector3df> vertices;
    for (f32 y : {0.0f, 2.0f, 4.0f})
        for (f32 x : {-0.5f, 0.5f})
            vertices.push_back({x, y, 0});
    return vertices;
}

// The elbow node nests in the shoulder and the shoulder in the root, so their positions are
// relative: the elbow stands at Root + (0, 2, 0). The file counts frames from 1, so its keys at 1
// and 11 become frames 0 and 10 of the mesh. The four ends close elbow, shoulder, root and BB3D.
std::vector<u8> arm()
{
    B3dWriter w;
    w.begin("BB3D").i(1);
    w.begin("BRUS").i(0).brush({1, 0, 0, 1}).brush({0, 0, 1, 1}).end();
    w.node("root", Root);
    w.begin("MESH").i(-1).vertices(armVertices());
    w.triangles(0, {0, 1, 3, 0, 3, 2}).triangles(1, {2, 3, 5, 2, 5, 4}).end();
    w.node("shoulder", {}).bone({{0, 1}, {1, 1}});
    w.node("elbow", {0, 2, 0}).bone({{2, 1}, {3, 1}, {4, 1}, {5, 1}});
    w.begin("KEYS").i(4).i(1).f({1, 0, 0, 0}).i(11).f({Half, 0, 0, Half}).end();
    w.end().end().end().end();
    return w.bytes();
}

// Where a forearm point (root space) lies with the elbow turned by the file's rotation of `angle` about z,
// which turns x towards -y.
vector3df turned(const vector3df& p, f32 angle)
{
    // The turn goes about the elbow, so the point is taken relative to it first. Vertex 5 at (0.5,
    // 4, 0) gives d = (0.5, 2, 0); a quarter turn makes that (2, -0.5, 0), and with Root and elbow
    // added the point lies at (3, 3.5, 3).
    const vector3df elbow(0, 2, 0), d = p - elbow;
    const f32 c = std::cos(angle), s = std::sin(angle);
    return Root + elbow + vector3df(c * d.X + s * d.Y, -s * d.X + c * d.Y, d.Z);
}

TEST(B3D, TwoBoneArmSkinsToTheAnalyticPlacesWithItsSeamClosed)
{
    test::CapturingLogger log;
    auto mesh = load(arm());
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->getMeshBufferCount(), 2u);
    EXPECT_EQ(mesh->getFrameCount(), 10u);
    EXPECT_FALSE(log.saw("different meshbuffers"));
    // These references are taken once and read again after each getMesh call below, so the test
    // counts on the mesh posing its own buffers in place.
    const IMeshBuffer& upper = *mesh->getMeshBuffer(0);
    const IMeshBuffer& fore = *mesh->getMeshBuffer(1);
    EXPECT_EQ(upper.getMaterial().DiffuseColor, video::SColor(0xFFFF0000));
    EXPECT_EQ(fore.getMaterial().DiffuseColor, video::SColor(0xFF0000FF));
    // A triangle brush colours its vertices.
    EXPECT_EQ(static_cast<const video::SVertex*>(fore.getVertices())[0].color, video::SColor(0xFF0000FF));
    // Joints are numbered in the order their nodes appear in the file, so 0 is the root.
    EXPECT_TRUE(test::near(mesh->getAllJoints()[0]->globalMatrix, core::matrix4().setTranslation(Root)));

    const std::vector<vector3df> vertices = armVertices();
    // Frame 5 lies midway between the two keys, so the elbow has made half of its quarter turn, pi
    // / 4.
    for (const auto& [frame, angle] :
         {std::pair{0, 0.0f}, {5, f32(std::numbers::pi / 4)}, {10, f32(std::numbers::pi / 2)}})
    {
        SCOPED_TRACE(frame);
        mesh->getMesh(frame);
        for (u32 v = 2; v < 6; ++v)
            EXPECT_GE(test::vertexAt(fore, turned(vertices[v], angle)), 0) << "vertex " << v;
        // The seam: the elbow vertices of the upper arm are weighted too and go with the forearm's.
        for (u32 v = 2; v < 4; ++v)
            EXPECT_GE(test::vertexAt(upper, turned(vertices[v], angle)), 0) << "vertex " << v;
        EXPECT_GE(test::vertexAt(upper, Root + vertices[0]), 0);
        // Taken as stored: the forearm's faces turn towards its normals.
        EXPECT_TRUE(test::facesTurnToTheirNormals(fore));
    }
}

TEST(B3D, BrokenFilesGiveNullAndTheirReason)
{
    // Wraps a body in a BB3D chunk of version 1. The body has to close every chunk it opens, since
    // the end that follows closes whichever is innermost.
    auto file = [](auto body)
    {
        B3dWriter w;
        w.begin("BB3D").i(1);
        body(w);
        w.end();
        return w.bytes();
    };
    // The file's tag, size and version take bytes 0 to 11 and the TEXS tag 12 to 15, so bytes 16
    // to 19 are the size of the TEXS chunk. Four times 0xFF makes it -1.
    std::vector<u8> negative = file([](B3dWriter& w) { w.begin("TEXS").end(); });
    negative[16] = 0xFF;
    negative[17] = negative[18] = negative[19] = 0xFF;
    const std::vector<u8> good = arm();
    struct Case
    {
        const char* what;
        std::vector<u8> bytes;
        const char* message;
    };
    // The cut file loses the last float of the elbow's second rotation and half of the float
    // before it, while the sizes of the chunks around them still count those six bytes.
    const std::vector<Case> cases = {
        {"not b3d", test::ByteBuilder().text("BB3X").u32le(4).u32le(1).bytes(),
         "File is not a b3d file. Loading failed (No header found): model.b3d"},
        {"empty", {}, "File is not a b3d file. Loading failed (No header found): model.b3d"},
        {"three coordinate sets",
         file([](B3dWriter& w) { w.node("n", {}).begin("MESH").i(-1).begin("VRTS").i(0).i(3).i(2).end().end().end(); }),
         "tex_coord_sets or tex_coord_set_size too big: model.b3d"},
        {"set size 4",
         file([](B3dWriter& w) { w.node("n", {}).begin("MESH").i(-1).begin("VRTS").i(0).i(1).i(4).end().end().end(); }),
         "tex_coord_sets or tex_coord_set_size too big: model.b3d"},
        {"vertex past the list",
         file(
             [](B3dWriter& w)
             {
                 w.node("n", {}).begin("MESH").i(-1).vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
                 // Three vertices allow the indices 0 to 2, so 3 is the first one past the list.
                 w.triangles(-1, {0, 1, 3}).end().end();
             }),
         "Illegal vertex index found: model.b3d"},
        {"negative chunk size", negative, "B3dMeshLoader: Chunk of negative size found. Loading failed: model.b3d"},
        {"cut in a record",
         {good.begin(), good.end() - 6},
         "B3dMeshLoader: File ends inside a chunk. Loading failed: model.b3d"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        test::CapturingLogger log;
        EXPECT_FALSE(load(c.bytes));
        EXPECT_TRUE(log.has(c.message)) << (log.messages.empty() ? "" : log.messages.back());
    }
    // Nodes nest by recursion, so a file nesting them without end is refused.
    B3dWriter deep;
    deep.begin("BB3D").i(1);
    for (u32 d = 0; d < 300; ++d)
        deep.node("n", {});
    // One end for each of the 300 nodes and one for the BB3D chunk. All sizes are therefore right,
    // and the depth alone is what the reader can object to.
    for (u32 d = 0; d < 301; ++d)
        deep.end();
    test::CapturingLogger log;
    EXPECT_FALSE(load(deep.bytes()));
    EXPECT_FALSE(makeRef<CB3dMeshLoader>(nullptr)->createMesh(nullptr));
}

// An unknown chunk stands at each level ahead of chunks that matter, one of them with no content
// at all. The three indices found afterwards show that skipping lands exactly on the next chunk.
TEST(B3D, UnknownChunksAreSkippedAtEveryLevelAndAnEmptyFileIsAnEmptyMesh)
{
    B3dWriter w;
    w.begin("BB3D").i(1).begin("XTRA").i(7).end();
    w.node("n", {}).begin("XNOD").f({1, 2}).end();
    w.begin("MESH").i(-1).begin("XMSH").end().vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    w.triangles(-1, {0, 1, 2}).end().end().end();
    test::CapturingLogger log;
    auto mesh = load(w.bytes());
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->getMeshBuffer(0)->getIndexCount(), 3u);
    for (const char* message :
         {"Unknown chunk found in mesh base - skipping", "Unknown chunk found in node chunk - skipping",
          "Unknown chunk found in mesh - skipping"})
        EXPECT_TRUE(log.has(message)) << message;

    // A version number and nothing else still reads as a mesh, not as null.
    auto empty = load(B3dWriter().begin("BB3D").i(1).end().bytes());
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->getMeshBufferCount(), 0u);
    EXPECT_EQ(empty->getJointCount(), 0u);
}

// File frames 1 to 5 hold the same position and 6 moves, which leaves keys at 0, 4 and 5 once
// counted from 0. The key at 4 has to stay: without it the joint would drift from frame 0 to 5
// instead of resting until 4 and then moving.
TEST(B3D, KeyRunsKeepTheirFirstKeyAndOneAtTheirLastFrame)
{
    B3dWriter w;
    w.begin("BB3D").i(1).node("n", {}).begin("KEYS").i(1);
    for (s32 frame = 1; frame <= 5; ++frame)
        w.i(frame).f({0, 0, 0});
    w.i(6).f({1, 0, 0}).end();
    w.begin("KEYS").i(0).i(9).end(); // no parts: a frame and nothing else
    w.begin("ANIM").i(0).i(6).f({30}).end();
    w.end().end();
    test::CapturingLogger log;
    auto mesh = load(w.bytes());
    ASSERT_TRUE(mesh);
    const core::array<SPositionKeyframe>& keys = mesh->getAllJoints()[0]->positionKeys;
    ASSERT_EQ(keys.size(), 3u);
    const f32 frames[] = {0, 4, 5};
    for (u32 k = 0; k < 3; ++k)
        EXPECT_EQ(keys[k].frame, frames[k]);
    EXPECT_TRUE(test::near(keys[2].position, {1, 0, 0}));
    EXPECT_TRUE(mesh->getAllJoints()[0]->rotationKeys.empty());
    EXPECT_EQ(mesh->getAnimationSpeed(), 30.0f);
    EXPECT_TRUE(log.has("FPS: 30.000000"));
}

TEST(B3D, BrushesChooseTheMaterialFromTheirTexturesAlphaAndEffects)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<s32, s32>> textures; // flags, blend
        f32 alpha;
        s32 effects;
        s32 type;
        bool lighting, depthWrites;
    };
    // Translucency from the brush outranks its layers: the last row has the textures of the row
    // before it, yet alpha 0.5 gives vertex alpha, with lighting on again and depth writes off.
    // The masked row is the one transparent material here that keeps writing depth.
    const std::vector<Case> cases = {
        {"plain", {}, 1, 0, video::MATERIAL_SOLID, true, true},
        {"translucent", {}, 0.5f, 0, video::MATERIAL_TRANSPARENT_VERTEX_ALPHA, true, false},
        {"effect 32", {}, 1, 32, video::MATERIAL_TRANSPARENT_VERTEX_ALPHA, true, false},
        {"full bright", {}, 1, 1, video::MATERIAL_SOLID, false, true},
        {"alpha channel", {{2, 1}}, 1, 0, video::MATERIAL_TRANSPARENT_ALPHA_CHANNEL, true, false},
        {"masked", {{4, 1}}, 1, 0, video::MATERIAL_TRANSPARENT_ALPHA_CHANNEL_REF, true, true},
        {"sphere map", {{64, 1}}, 1, 0, video::MATERIAL_SPHERE_MAP, true, true},
        {"swapped down to slot 0", {{65536 | 2, 1}}, 1, 0, video::MATERIAL_TRANSPARENT_ALPHA_CHANNEL, true, false},
        {"lightmap", {{0, 1}, {0, 2}}, 1, 0, video::MATERIAL_LIGHTMAP, false, true},
        {"lightmap doubled", {{0, 1}, {0, 5}}, 1, 0, video::MATERIAL_LIGHTMAP_M2, false, true},
        {"two layers translucent", {{0, 1}, {0, 5}}, 0.5f, 0, video::MATERIAL_TRANSPARENT_VERTEX_ALPHA, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        B3dWriter w;
        w.begin("BB3D").i(1).begin("TEXS");
        for (const auto& [flags, blend] : c.textures)
            w.str("").i(flags).i(blend).f({0, 0, 1, 1, 0});
        w.end().begin("BRUS").i(2).str("b").f({1, 1, 1, c.alpha, 0}).i(1).i(c.effects);
        // The BRUS chunk announces two texture slots per brush, so both must be written even when
        // the case has fewer textures; -1 marks an empty slot.
        for (u32 slot = 0; slot < 2; ++slot)
            w.i(slot < c.textures.size() ? s32(slot) : -1);
        // The mesh names brush 0 and its triangle list names none (-1), so the list takes the
        // mesh's brush.
        w.end().node("n", {}).begin("MESH").i(0).vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        w.triangles(-1, {0, 1, 2}).end().end().end();
        auto mesh = load(w.bytes());
        ASSERT_TRUE(mesh);
        const video::SMaterial& material = mesh->getMeshBuffer(0)->getMaterial();
        EXPECT_EQ(material.MaterialType, c.type);
        EXPECT_EQ(material.Lighting, c.lighting);
        EXPECT_EQ(material.ZWriteEnable, c.depthWrites);
    }
}

// Both brushes fill the fifth of their six slots, yet one read logs a single message and still
// gives a mesh. The second pass shows that the message comes again for the next read.
TEST(B3D, TooManyTexturesAreReportedOncePerRead)
{
    B3dWriter w;
    w.begin("BB3D").i(1).begin("BRUS").i(6);
    for (u32 b = 0; b < 2; ++b)
        w.brush({1, 1, 1, 1}).i(-1).i(-1).i(-1).i(-1).i(3).i(-1);
    w.end().end();
    for (u32 read = 0; read < 2; ++read)
    {
        test::CapturingLogger log;
        ASSERT_TRUE(load(w.bytes()));
        EXPECT_EQ(
            std::count(log.messages.begin(), log.messages.end(), "Too many textures used in one material: model.b3d"),
            1);
    }
}

TEST(B3D, TexturesAreSoughtOnThePathParameterFirstAndTheDriverFlagsComeBack)
{
    test::TempDirectory directory;
    auto fileSystem = adopt(io::createFileSystem());
    auto driver = adopt(video::createNullDriver(fileSystem.get(), {64, 64}));
    auto scene = adopt(createSceneManager(driver.get(), fileSystem.get()));
    directory.makeDirectory("override/art");
    directory.makeDirectory("model");
    ASSERT_TRUE(driver->writeImageToFile(test::makeImage(video::A8R8G8B8, 2, 2, 0xFF00FF00).get(),
                                         directory / "override/art/skin.png"));
    ASSERT_TRUE(driver->writeImageToFile(test::makeImage(video::A8R8G8B8, 2, 2, 0xFFFF0000).get(),
                                         directory / "model/skin.png"));
    // The texture is named with a folder and a backslash. Beside the model the picture lies
    // without that folder, so it is found by its bare file name; below the override folder it lies
    // under the whole relative path.
    B3dWriter w;
    w.begin("BB3D").i(1).begin("TEXS").str("art\\skin.png").i(16 | 32).i(1).f({0, 0, 2, 3, 0}).end();
    w.begin("BRUS").i(1).brush({1, 1, 1, 1}).i(0).end();
    w.node("n", {}).begin("MESH").i(-1).vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    w.begin("TRIS").i(0).i(0).i(1).i(2).end().end().end().end();

    // Set to known values before the read, so that the checks after it show whether the reader
    // left the driver's flags as it found them.
    driver->setTextureCreationFlag(video::TEXTURE_OPTIMIZED_FOR_SPEED, true);
    driver->setTextureCreationFlag(video::TEXTURE_CREATE_MIP_MAPS, false);
    const io::path modelName = directory / "model/model.b3d";
    // Through the scene manager, which asks this reader for the extension.
    auto file = test::readFile(w.bytes(), modelName.chars());
    IAnimatedMesh* besideModel = scene->getMesh(file.get());
    ASSERT_TRUE(besideModel);
    EXPECT_EQ(besideModel->getMeshType(), ANIMATED_MESH_SKINNED);
    const video::SMaterialLayer& layer = besideModel->getMeshBuffer(0)->getMaterial().TextureLayer[0];
    ASSERT_TRUE(layer.Texture);
    EXPECT_TRUE(layer.Texture->getName().endsWith("model/skin.png"));
    EXPECT_EQ(layer.TextureWrapU, video::TEXTURE_CLAMP_CLAMP);
    EXPECT_EQ(layer.TextureWrapV, video::TEXTURE_CLAMP_CLAMP);
    EXPECT_TRUE(driver->getTextureCreationFlag(video::TEXTURE_OPTIMIZED_FOR_SPEED));
    EXPECT_FALSE(driver->getTextureCreationFlag(video::TEXTURE_ALWAYS_32_BIT));
    EXPECT_FALSE(driver->getTextureCreationFlag(video::TEXTURE_CREATE_MIP_MAPS));

    // The bytes and the model's name stay the same and the picture beside the model still exists,
    // so the parameter alone accounts for the different texture.
    scene->getParameters()->setString("B3D_TexturePath", (directory / "override").chars());
    auto overridden = load(w.bytes(), scene.get(), modelName.chars());
    ASSERT_TRUE(overridden);
    const video::ITexture* texture = overridden->getMeshBuffer(0)->getMaterial().TextureLayer[0].Texture;
    ASSERT_TRUE(texture);
    EXPECT_TRUE(texture->getName().endsWith("override/art/skin.png"));
}

TEST(B3D, BoneWeightsCountFromTheNearestEnclosingMesh)
{
    // A weapon mesh hangs inside the skeleton; the bone after it still weights the body.
    B3dWriter w;
    w.begin("BB3D").i(1).node("body", {});
    w.begin("MESH").i(-1).vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}).triangles(-1, {0, 1, 2}).end();
    w.node("hand", {}).node("weapon", {});
    w.begin("MESH").i(-1).vertices({{5, 0, 0}, {6, 0, 0}, {5, 1, 0}}).triangles(-1, {0, 1, 2}).end();
    w.bone({{2, 1}}).end().end();
    w.node("arm", {}).bone({{1, 1}}).end();
    w.end().end();
    auto mesh = load(w.bytes());
    ASSERT_TRUE(mesh);
    // The buffer and vertex of the joint's single weight. An empty list gives (99, 99), which
    // matches no expected pair, so the test fails without reading past the array. Joints count in
    // file order: body 0, hand 1, weapon 2, arm 3.
    auto only = [&](u32 joint)
    {
        const core::array<SSkinWeight>& weights = mesh->getAllJoints()[joint]->weights;
        EXPECT_EQ(weights.size(), 1u);
        return weights.empty() ? std::pair<u32, u32>{99, 99}
                               : std::pair<u32, u32>{weights[0].bufferIndex, weights[0].vertexIndex};
    };
    EXPECT_EQ(only(2), (std::pair<u32, u32>{1, 2})); // the weapon's own vertex
    EXPECT_EQ(only(3), (std::pair<u32, u32>{0, 1})); // the body's, not the weapon's
}

TEST(B3D, ComputedNormalsGoToTheLinkedVertexAndSeedLaterLists)
{
    // Without normals in the file: the first list uses the vertices backwards, the second faces the other way.
    B3dWriter w;
    w.begin("BB3D").i(1).node("n", {});
    w.begin("MESH").i(-1).vertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, false);
    // The corners 3, 2, 1 run clockwise seen from +z and give the normal (0, 0, -1); 0, 1, 3 run
    // the other way and give (0, 0, 1). The lists share vertices 1 and 3.
    w.triangles(-1, {3, 2, 1}).triangles(-1, {0, 1, 3}).end().end().end();
    auto mesh = load(w.bytes());
    ASSERT_TRUE(mesh);
    const IMeshBuffer& first = *mesh->getMeshBuffer(0);
    for (u32 k = 0; k < 3; ++k)
        EXPECT_TRUE(test::near(first.getNormal(k), {0, 0, -1}));
    // Vertex 0 is new in the second list and takes that list's face normal alone; vertices 1 and 3 add it
    // to what the first list gave them, which cancels.
    const IMeshBuffer& second = *mesh->getMeshBuffer(1);
    const u16* indices = static_cast<const u16*>(second.getIndices());
    EXPECT_TRUE(test::near(second.getNormal(indices[0]), {0, 0, 1}));
    EXPECT_TRUE(test::near(second.getNormal(indices[1]), {0, 0, 0}));
    EXPECT_TRUE(test::near(second.getNormal(indices[2]), {0, 0, 0}));
}

TEST(B3D, ALargeMeshContinuesInAFurtherBufferWithItsWeights)
{
    // 21845 triangles use 65535 vertices, and a further one would need indices beyond 16 bits, so
    // it moves whole into a second buffer.
    const u32 triangles = 21846; // one more than fits 65536 vertices
    std::vector<vector3df> positions;
    std::vector<s32> corners;
    for (u32 v = 0; v < 3 * triangles; ++v)
    {
        positions.push_back({f32(v % 256), f32(v / 256), 0});
        corners.push_back(s32(v));
    }
    B3dWriter w;
    w.begin("BB3D").i(1).begin("BRUS").i(0).brush({0, 1, 0, 1}).end().node("n", {});
    w.begin("MESH").i(0).vertices(positions).triangles(-1, corners).end();
    // The last vertex of the file is 65537. With 65535 vertices in the first buffer it becomes
    // vertex 2 of the second, and its weight has to follow it there.
    w.bone({{s32(3 * triangles - 1), 1}}).end().end();
    auto mesh = load(w.bytes());
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->getMeshBufferCount(), 2u);
    EXPECT_EQ(mesh->getMeshBuffer(0)->getVertexCount(), 65535u);
    EXPECT_EQ(mesh->getMeshBuffer(1)->getVertexCount(), 3u);
    EXPECT_EQ(mesh->getMeshBuffer(1)->getMaterial(), mesh->getMeshBuffer(0)->getMaterial());
    const core::array<SSkinWeight>& weights = mesh->getAllJoints()[0]->weights;
    ASSERT_EQ(weights.size(), 1u);
    EXPECT_EQ(weights[0].bufferIndex, 1u);
    EXPECT_EQ(weights[0].vertexIndex, 2u);
}

} // namespace
} // namespace kel::scene
