/*
 * Builds small MD2 models in memory, sends them through the mesh loader and checks the result:
 * refusals with their log message, blended positions and normals, animation ranges and playback on
 * a scene node. A test describes a model as plain data, changes part of it and turns it into file
 * bytes; the loader then gives a mesh or nothing. Many expected numbers rest on one rule: a key
 * frame stands for four animation frames, so key frame k begins at frame 4 * k. In the moving
 * model the point lies at x = k in key frame k, so a blended x reads directly as a position
 * between key frames.
 */
#include "kel/scene/IMD2AnimatedMesh.h"
#include "kel/scene/IMeshBuffer.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/SVertex.h"
#include "scene/formats/md2/CMD2MeshLoader.h"
#include "scene/nodes/CAnimatedMeshSceneNode.h"

#include "ByteBuilder.h"
#include "CapturingLogger.h"
#include "GeometryAssertions.h"
#include "MemoryFiles.h"
#include "SceneTesting.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kel::scene
{
namespace
{

// One key frame. A vertex byte b ends up at b * scale + translate on its axis, so a test can place
// a point through translate alone and leave the bytes at 0.
struct Md2Frame
{
    std::string name;
    core::vector3df scale{1, 1, 1};
    core::vector3df translate{0, 0, 0};
    /// x, y, z, normal index per vertex, in the file's axes.
    std::vector<std::array<u8, 4>> vertices;
};

// The defaults give one triangle on vertex 0 and texture coordinate 0 but no frame, so a test must
// add a frame with at least one vertex before the model can load.
struct Md2Model
{
    // Written low byte first, so the file begins with the letters IDP2.
    u32 magic = 0x32504449;
    s32 version = 8;
    s32 skinWidth = 256, skinHeight = 256;
    std::vector<std::array<s16, 2>> texCoords{{0, 0}};
    /// Vertex indices, then texture coordinate indices.
    std::vector<std::array<u16, 6>> triangles{{0, 0, 0, 0, 0, 0}};
    std::vector<Md2Frame> frames;
    // Added to the frame size in the header. A frame of one vertex takes 40 + 4 = 44 bytes; a
    // change of -4 announces 40, which leaves no room for the vertex.
    s32 extraFrameBytes = 0;
    /// Added to the triangle count the header gives.
    s32 triangleCountChange = 0;

    // Writes header, texture coordinates, triangles and frames without gaps. The offsets are
    // worked out first because the header that holds them comes first. Nothing is validated, so a
    // spoiled model reaches the loader as it is. With two frames of one vertex, one triangle and
    // one texture coordinate the parts start at 68, 72 and 84, and the file ends at 84 + 2 * 44 =
    // 172.
    std::vector<u8> bytes() const
    {
        // The header has one vertex count for the whole model, so frame 0 decides it; the other
        // frames must have as many vertices or they no longer match the frame size.
        const u32 vertexCount = frames.empty() ? 0 : u32(frames[0].vertices.size());
        // The 40 bytes are scale and translate with 12 each and the name with 16.
        const u32 frameSize = 40 + 4 * vertexCount + u32(extraFrameBytes);
        const u32 texOffset = 68, triOffset = texOffset + 4 * u32(texCoords.size());
        const u32 frameOffset = triOffset + 12 * u32(triangles.size());
        test::ByteBuilder b;
        b.u32le(magic).u32le(u32(version)).u32le(u32(skinWidth)).u32le(u32(skinHeight)).u32le(frameSize);
        b.u32le(0).u32le(vertexCount).u32le(u32(texCoords.size()));
        // The change touches only the announced count. The offsets use the real number of
        // triangles, so the frames still follow directly after the stored ones.
        b.u32le(u32(s32(triangles.size()) + triangleCountChange)).u32le(0).u32le(u32(frames.size()));
        // With this line the header has 17 values of 4 bytes, which is the 68 where the texture
        // coordinates begin. The fields left at 0 concern skins, GL commands and the end of the
        // file.
        b.u32le(0).u32le(texOffset).u32le(triOffset).u32le(frameOffset).u32le(0).u32le(0);
        for (const auto& st : texCoords)
            b.u16le(u16(st[0])).u16le(u16(st[1]));
        for (const auto& t : triangles)
            for (u16 v : t)
                b.u16le(v);
        for (const Md2Frame& f : frames)
        {
            // The bit pattern of each float is written; a plain conversion to u32 would store 1.0
            // as the integer 1.
            for (const core::vector3df& v : {f.scale, f.translate})
                b.u32le(std::bit_cast<u32>(v.X)).u32le(std::bit_cast<u32>(v.Y)).u32le(std::bit_cast<u32>(v.Z));
            b.field(f.name, 16);
            for (const auto& v : f.vertices)
                b.raw({v[0], v[1], v[2], v[3]});
            b.zeros(size_t(extraFrameBytes));
        }
        return b.bytes();
    }
};

// A refused file gives a null pointer, which passes through the cast unchanged, so callers can
// test the returned reference to tell success from failure.
RefPtr<IMD2AnimatedMesh> load(const Md2Model& model)
{
    CMD2MeshLoader loader;
    auto file = test::readFile(model.bytes(), "model.md2");
    return adopt(dynamic_cast<IMD2AnimatedMesh*>(loader.createMesh(file.get())));
}

// Key frame k puts its one vertex at (k, 0, 0) in engine axes, with normal (0, 1, 0) for even k and (1, 0, 0)
// (table entry 52, file (1, 0, 0)) for odd k.
Md2Model movingPoint(u32 keyFrames)
{
    Md2Model model;
    // The position is in translate because a vertex byte could not go past 255. The names run from
    // move1 upwards and differ only in their number, so the key frames form a single animation
    // until a test renames some.
    for (u32 k = 0; k < keyFrames; ++k)
        model.frames.push_back(
            {"move" + std::to_string(k + 1), {1, 1, 1}, {f32(k), 0, 0}, {{0, 0, 0, u8(k % 2 ? 52 : 5)}}});
    return model;
}

// Returns the x of the first vertex by value, because the next getMesh call writes its blend into
// the same buffer. The cast relies on the buffer holding plain SVertex data.
f32 shownX(IMD2AnimatedMesh& mesh, s32 frame, s32 start, s32 end)
{
    const IMesh* shown = mesh.getMesh(frame, 0, start, end);
    const auto* vertices = static_cast<const video::SVertex*>(shown->getMeshBuffer(0)->getVertices());
    return vertices[0].position.X;
}

// Each case spoils one thing in a model that otherwise loads, so the expected message can be
// traced to that one change.
TEST(MD2, RefusesBrokenFilesWithTheirReason)
{
    struct Case
    {
        const char* what;
        void (*spoil)(Md2Model&);
        const char* message;
    };
    // With 100 added, 101 triangles would need 1212 bytes from offset 72 of a 172 byte file.
    // Clearing the frames also brings the vertex count to 0, which puts vertex index 0 out of
    // range as well; the frame layout message is still the one expected.
    const Case cases[] = {
        {"IDP3 magic", [](Md2Model& m) { m.magic = 0x33504449; }, "MD2 Loader: Wrong file header"},
        {"version 7", [](Md2Model& m) { m.version = 7; }, "MD2 Loader: Wrong file header"},
        {"no texture coordinates", [](Md2Model& m) { m.texCoords.clear(); },
         "MD2 Loader: Error reading TextureCoords."},
        {"no triangles", [](Md2Model& m) { m.triangles.clear(); }, "MD2 Loader: Error reading triangles."},
        {"more triangles than the file holds", [](Md2Model& m) { m.triangleCountChange = 100; },
         "MD2 Loader: Error reading triangles."},
        {"vertex index past the vertices", [](Md2Model& m) { m.triangles[0][1] = 1; },
         "MD2 Loader: Triangle index out of range."},
        {"texture index past the coordinates", [](Md2Model& m) { m.triangles[0][5] = 1; },
         "MD2 Loader: Triangle index out of range."},
        {"no frames", [](Md2Model& m) { m.frames.clear(); }, "MD2 Loader: Wrong frame layout."},
        {"frame cut short", [](Md2Model& m) { m.extraFrameBytes = -4; }, "MD2 Loader: Wrong frame layout."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Md2Model model = movingPoint(2);
        c.spoil(model);
        // A new logger for each case keeps a message from an earlier case from satisfying the
        // check.
        test::CapturingLogger log;
        EXPECT_FALSE(load(model));
        EXPECT_TRUE(log.saw(c.message));
    }

    // The header stays correct here and only the last byte is gone, 171 instead of 172, so the
    // failure shows up when the frames are read and not in the layout check.
    std::vector<u8> cut = movingPoint(2).bytes();
    cut.pop_back();
    test::CapturingLogger log;
    CMD2MeshLoader loader;
    EXPECT_FALSE(adopt(loader.createMesh(test::readFile(cut, "cut.md2").get())));
    EXPECT_TRUE(log.saw("MD2 Loader: Error reading frames."));
}

TEST(MD2, RefusesMoreTrianglesThanSixteenBitIndicesReach)
{
    Md2Model model = movingPoint(1);
    // Each triangle corner becomes a vertex of its own, so 21845 triangles give 65535 vertices,
    // which 16-bit indices can still number. One triangle more makes 65538.
    model.triangles.assign(21845, {0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(load(model));
    model.triangles.push_back({0, 0, 0, 0, 0, 0});
    test::CapturingLogger log;
    EXPECT_FALSE(load(model));
    EXPECT_TRUE(log.saw("MD2 Loader: Too many triangles for 16-bit indices."));
}

TEST(MD2, FramesBlendToTheKeyFramePositions)
{
    RefPtr<IMD2AnimatedMesh> mesh = load(movingPoint(10));
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->getFrameCount(), 40u);
    EXPECT_EQ(mesh->getMeshType(), ANIMATED_MESH_MD2);
    struct Case
    {
        s32 frame, start, end;
        f32 x;
    };
    // Frame / 4 gives the key frame and the remainder the blend in quarters. Frame 6 is 1.5; frame
    // 39 is key frame 9 with three quarters of the way to key frame 0, so 9 * 0.25 = 2.25. In the
    // last case frame 5 is a quarter past key frame 1 and leads back to key frame 0, so 1 * 0.75 =
    // 0.75.
    const Case cases[] = {
        {41, -1, -1, 0.25f},                     // 41 wraps to frame 1
        {40, -1, -1, 9.0f},                      // the frame count itself stays, limited to the last key frame
        {6, 0, 39, 1.5f},    {39, 0, 39, 2.25f}, // three quarters back from key frame 9 to the loop's first
        {5, 5, 5, 1.0f},                         // equal bounds show the key frame unblended
        {0, 0, 0, 0.0f},     {5, -8, 0, 0.75f},  // a loop start before the model wraps to its first key frame
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.frame);
        EXPECT_NEAR(shownX(*mesh, c.frame, c.start, c.end), c.x, 1e-5f);
    }

    // Half way between an even and an odd key frame the normal is half of each; the box follows.
    const IMeshBuffer* buffer = mesh->getMesh(6, 0, 0, 39)->getMeshBuffer(0);
    const auto* vertex = static_cast<const video::SVertex*>(buffer->getVertices());
    // The blended normal is not brought back to unit length: its length here is about 0.71.
    EXPECT_TRUE(test::near(vertex->normal, {0.5f, 0.5f, 0}, 1e-5f));
    EXPECT_NEAR(buffer->getBoundingBox().MinEdge.X, 1.5f, 1e-5f);
    EXPECT_NEAR(mesh->getBoundingBox().MaxEdge.X, 1.5f, 1e-5f);
    EXPECT_EQ(mesh->getMeshBuffer(1), nullptr);
}

TEST(MD2, ReadsPositionsTextureCoordinatesAndNormalsInEngineAxes)
{
    Md2Model model;
    model.skinWidth = model.skinHeight = 256;
    model.texCoords = {{0, 0}, {255, 127}};
    // The corners use vertices 0, 1, 0 with texture coordinates 0, 1, 1. Corners 0 and 2 share a
    // position but not a texture coordinate, and the mesh has three vertices for them.
    model.triangles = {{0, 1, 0, 0, 1, 1}};
    model.frames = {{"pose", {1, 2, 3}, {0, 0, 0}, {{10, 20, 30, 5}, {0, 0, 0, 200}}}};
    RefPtr<IMD2AnimatedMesh> mesh = load(model);
    ASSERT_TRUE(mesh);
    const IMeshBuffer* buffer = mesh->getMeshBuffer(0);
    ASSERT_EQ(buffer->getVertexCount(), 3u);
    ASSERT_EQ(buffer->getIndexCount(), 3u);
    const auto* v = static_cast<const video::SVertex*>(buffer->getVertices());
    // Scaling gives (10, 40, 90) in the file's axes; the engine's up is Y, so the last two change
    // places.
    EXPECT_TRUE(test::near(v[0].position, {10, 90, 40}, 1e-5f));
    EXPECT_TRUE(test::near(v[1].position, {0, 0, 0}, 1e-5f));
    EXPECT_TRUE(test::near(v[0].normal, {0, 1, 0}, 1e-5f)); // table entry 5 is the file's up
    EXPECT_TRUE(test::near(v[1].normal, {0, 1, 0}, 1e-5f)); // past the table
    // Texture coordinates point at texel centres: (0 + 0.5) / 256 = 0.001953125.
    EXPECT_EQ(v[0].texCoords, core::vector2df(0.001953125f, 0.001953125f));
    EXPECT_EQ(v[1].texCoords, core::vector2df(255.5f / 256, 127.5f / 256));
    EXPECT_EQ(v[0].color, video::SColor(0xFFFFFFFF));
    EXPECT_TRUE(test::near(mesh->getBoundingBox().MaxEdge, {10, 90, 40}, 1e-5f));
}

TEST(MD2, FrameNamesUpToTheirFirstDigitMakeTheAnimations)
{
    // Asking for no key frames keeps just the default triangle and texture coordinate, and the
    // frames are then added by name.
    Md2Model model = movingPoint(0);
    auto add = [&](const std::string& name) { model.frames.push_back({name, {1, 1, 1}, {0, 0, 0}, {{0, 0, 0, 0}}}); };
    for (int i = 1; i <= 40; ++i)
        add("stand" + std::string(i < 10 ? "0" : "") + std::to_string(i));
    for (int i = 1; i <= 6; ++i)
        add("run" + std::to_string(i));
    // The name stand returns after run and so opens a third animation instead of extending the
    // first. In 7up the digit comes first, which leaves an empty name.
    add("stand41");
    add("7up");
    RefPtr<IMD2AnimatedMesh> mesh = load(model);
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->getAnimationCount(), 4);
    EXPECT_STREQ(mesh->getAnimationName(0), "stand");
    EXPECT_STREQ(mesh->getAnimationName(1), "run");
    EXPECT_STREQ(mesh->getAnimationName(2), "stand");
    EXPECT_STREQ(mesh->getAnimationName(3), "");
    EXPECT_EQ(mesh->getAnimationName(4), nullptr);

    s32 first = -1, last = -1, fps = -1;
    EXPECT_TRUE(mesh->getFrameLoop("run", first, last, fps));
    // The 40 stand frames take up 0 to 159, so run starts at 40 * 4 = 160 and its six key frames
    // end at 46 * 4 - 1 = 183.
    EXPECT_EQ(std::vector<s32>({first, last, fps}), std::vector<s32>({160, 183, 28}));
    EXPECT_TRUE(mesh->getFrameLoop("stand", first, last, fps)); // the first of the two
    EXPECT_EQ(std::vector<s32>({first, last, fps}), std::vector<s32>({0, 159, 28}));
    EXPECT_FALSE(mesh->getFrameLoop("walk", first, last, fps));
    EXPECT_FALSE(mesh->getFrameLoop(static_cast<const c8*>(nullptr), first, last, fps));
    // The failed lookups must leave the outputs alone, so the values of the last success are still
    // there.
    EXPECT_EQ(std::vector<s32>({first, last, fps}), std::vector<s32>({0, 159, 28}));
}

TEST(MD2, StandardAnimationsGiveTheirFrameRanges)
{
    // One key frame gives only four animation frames, yet the ranges below go far beyond: they are
    // fixed per animation type and not limited by the model.
    RefPtr<IMD2AnimatedMesh> mesh = load(movingPoint(1));
    ASSERT_TRUE(mesh);
    struct Case
    {
        EMD2AnimationType type;
        s32 first, last, fps;
    };
    for (const Case& c : {Case{MD2_ANIMATION_STAND, 0, 159, 36}, Case{MD2_ANIMATION_RUN, 160, 183, 40},
                          Case{MD2_ANIMATION_FALL_BACK, 380, 447, 40}, Case{MD2_ANIMATION_BOOM, 792, 795, 20}})
    {
        s32 first = -1, last = -1, fps = -1;
        mesh->getFrameLoop(c.type, first, last, fps);
        EXPECT_EQ(std::vector<s32>({first, last, fps}), std::vector<s32>({c.first, c.last, c.fps}));
    }
    s32 first = -1, last = -1, fps = -1;
    // A value that names no standard animation leaves the three outputs as they were.
    mesh->getFrameLoop(EMD2AnimationType(21), first, last, fps);
    EXPECT_EQ(std::vector<s32>({first, last, fps}), std::vector<s32>({-1, -1, -1}));
}

TEST(MD2, SceneManagerLoadsModelsAndMarksTheBufferChangedPerFrame)
{
    test::SceneFixture fixture;
    // The upper case extension checks that the choice of loader ignores case.
    auto file = test::readFile(movingPoint(3).bytes(), "walker.MD2");
    IAnimatedMesh* mesh = fixture.scene->getMesh(file.get());
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->getMeshType(), ANIMATED_MESH_MD2);
    EXPECT_EQ(mesh->getAnimationSpeed(), 36.0f);
    // The changed id tells a driver that its copy of the vertices is out of date, so computing
    // another frame has to alter it.
    const u32 before = mesh->getMeshBuffer(0)->getChangedIdVertex();
    mesh->getMesh(5);
    EXPECT_NE(mesh->getMeshBuffer(0)->getChangedIdVertex(), before);
}

TEST(MD2, NodePlaysStandardAndNamedAnimations)
{
    test::SceneFixture fixture;
    Md2Model model = movingPoint(50);
    // Key frames 40 to 45 become run1 to run6, which splits the move frames in two. The name move
    // then finds the first part, key frames 0 to 39, that is frames 0 to 159.
    for (u32 k = 40; k < 46; ++k)
        model.frames[k].name = "run" + std::to_string(k - 39);
    RefPtr<IMD2AnimatedMesh> mesh = load(model);
    ASSERT_TRUE(mesh);
    auto node = adopt(new CAnimatedMeshSceneNode(mesh.get(), nullptr, fixture.scene.get(), -1));
    EXPECT_TRUE(node->setMD2Animation(MD2_ANIMATION_RUN));
    EXPECT_EQ(std::vector<s32>({node->getStartFrame(), node->getEndFrame()}), std::vector<s32>({160, 183}));
    EXPECT_FLOAT_EQ(node->getAnimationSpeed(), 40);
    EXPECT_TRUE(node->setMD2Animation("move"));
    EXPECT_EQ(std::vector<s32>({node->getStartFrame(), node->getEndFrame()}), std::vector<s32>({0, 159}));
    EXPECT_FLOAT_EQ(node->getAnimationSpeed(), 28);
    // A range past the model's key frames is kept within its frames.
    EXPECT_TRUE(node->setMD2Animation(MD2_ANIMATION_BOOM));
    EXPECT_EQ(std::vector<s32>({node->getStartFrame(), node->getEndFrame()}), std::vector<s32>({199, 199}));

    EXPECT_FALSE(node->setMD2Animation("walk"));
    EXPECT_FALSE(node->setMD2Animation(EMD2AnimationType(21)));
    // A refused animation keeps the range and speed of the last accepted one, here the 199 and 20
    // set by MD2_ANIMATION_BOOM.
    EXPECT_EQ(std::vector<s32>({node->getStartFrame(), node->getEndFrame()}), std::vector<s32>({199, 199}));
    EXPECT_FLOAT_EQ(node->getAnimationSpeed(), 20);

    // A mesh of another type has no MD2 animations, so both forms of the call must refuse it.
    auto other = adopt(new CAnimatedMeshSceneNode(adopt(new test::EmptyMesh).get(), nullptr, fixture.scene.get(), -1));
    EXPECT_FALSE(other->setMD2Animation(MD2_ANIMATION_RUN));
    EXPECT_FALSE(other->setMD2Animation("move"));
}

TEST(MD2, NodeWithoutLoopingStopsOnTheLastKeyFrame)
{
    test::SceneFixture fixture;
    RefPtr<IMD2AnimatedMesh> mesh = load(movingPoint(10));
    ASSERT_TRUE(mesh);
    auto node = adopt(new CAnimatedMeshSceneNode(mesh.get(), nullptr, fixture.scene.get(), -1));
    node->setLoopMode(false);
    node->animate(1000);
    node->animate(1000 + 10000); // far past the end
    EXPECT_EQ(node->getFrameNr(), 39.0f);
    // The pointer is taken once and read again after the next animate, which works because the
    // blend is written in place.
    const auto* vertex = static_cast<const video::SVertex*>(mesh->getMeshBuffer(0)->getVertices());
    EXPECT_NEAR(vertex->position.X, 9.0f, 1e-5f); // not blended back towards key frame 0
    node->setLoopMode(true);
    // The time is the same as before, so the frame stays at 39 and only the blend partner changes:
    // 9 * 0.25 + 0 * 0.75 = 2.25.
    node->animate(1000 + 10000);
    EXPECT_NEAR(vertex->position.X, 2.25f, 1e-5f); // looping, the last key frame leads back to the first
}

} // namespace
} // namespace kel::scene
