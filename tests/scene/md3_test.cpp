/*
 * Writes small MD3 models into memory, reads them back as animated meshes and checks the result,
 * first on the mesh alone and then through the scene manager and scene nodes. Models are plain
 * data that a test alters before they are turned into bytes; the altered fields can contradict the
 * stored data, which is how the broken files arise. The moving model shifts one corner and one tag
 * by a unit per file frame, so vertices and tags can be held against the same expected number.
 * File axes have Z up and engine axes Y up, so Y and Z change places in the expected values.
 */
#include "kel/scene/IMD3AnimatedMesh.h"
#include "kel/scene/IMeshBuffer.h"
#include "kel/scene/IMeshCache.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/SVertex.h"
#include "scene/formats/md3/CMD3AnimatedMesh.h"
#include "scene/nodes/CAnimatedMeshSceneNode.h"
#include "video/CNullVideoDriver.h"

#include "ByteBuilder.h"
#include "CapturingLogger.h"
#include "GeometryAssertions.h"
#include "Images.h"
#include "MemoryFiles.h"
#include "SceneTesting.h"
#include "TempDirectory.h"
#include "kel/io/IFileSystem.h"
#include "kel/video/ITexture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kel::scene
{
namespace
{

// A named place on the model that moves with the frames. The position and the third axis row are
// enough here, since the rotation is derived from that row alone.
struct Md3Tag
{
    std::string name;
    core::vector3df origin;
    /// The third axis row; the first two are not read.
    core::vector3df axis{0, 0, 1};
};

// The default is a triangle with three vertices but no frames; a test must add one vertex list per
// file frame, each as long as the texture coordinates.
struct Md3Surface
{
    std::vector<std::string> shaders{"models/skin.tga"};
    std::vector<s32> indices{0, 1, 2};
    std::vector<std::array<f32, 2>> texCoords{{0, 0}, {1, 0}, {0, 1}};
    /// Per frame: x, y, z (times 64) and the two normal bytes per vertex, in the file's axes.
    std::vector<std::vector<std::array<s32, 5>>> frames;
    // Overrides only the count in the surface header. The stored arrays keep their length, so a
    // value of 4 over three vertices claims data that is not there.
    s32 vertexCount = -1; // -1: from the texture coordinates
    s32 sizeChange = 0;   // added to the surface's size
};

// The header's frame count is kept apart from the tag and vertex lists, and nothing here brings
// them into line. A valid model needs one tag list and one vertex list per surface for each of its
// frames.
struct Md3Model
{
    std::string ident = "IDP3";
    s32 frameCount = 1;
    /// Per frame, the tags.
    std::vector<std::vector<Md3Tag>> tags;
    std::vector<Md3Surface> surfaces;
    s32 tagOffsetChange = 0;

    // Lays the file out as a header of 108 bytes, the tags frame by frame, and then the surfaces
    // one after the other. Offsets inside a surface count from the start of that surface, not of
    // the file. The frame records of the format are left out and their offset is 0.
    std::vector<u8> bytes() const
    {
        // The header has one tag count for the frames together, so frame 0 decides it and the
        // other frames must have as many tags.
        const u32 tagsPerFrame = tags.empty() ? 0 : u32(tags[0].size());
        test::ByteBuilder b;
        b.field(ident, 4).u32le(15).field("model", 64).u32le(0);
        b.u32le(u32(frameCount)).u32le(tagsPerFrame).u32le(u32(surfaces.size())).u32le(0);
        const u32 tagOffset = 108;
        // A tag takes 112 bytes: 64 for the name, 12 for the origin and 36 for three axis rows.
        // The offset uses the real place of the tags, so a changed tag offset does not move the
        // surfaces.
        const u32 surfaceOffset = tagOffset + 112 * tagsPerFrame * u32(tags.size());
        b.u32le(0).u32le(tagOffset + u32(tagOffsetChange)).u32le(surfaceOffset).u32le(0);
        auto f = [&](f32 value) { b.u32le(std::bit_cast<u32>(value)); };
        for (const auto& frame : tags)
            for (const Md3Tag& tag : frame)
            {
                b.field(tag.name, 64);
                // The comma operator fixes the order, so X, Y and Z are written one after the
                // other.
                f(tag.origin.X), f(tag.origin.Y), f(tag.origin.Z);
                // Two axis rows of three floats, which the reader skips.
                b.zeros(24);
                f(tag.axis.X), f(tag.axis.Y), f(tag.axis.Z);
            }
        for (const Md3Surface& s : surfaces)
        {
            const size_t start = b.size();
            const u32 vertices = s.vertexCount >= 0 ? u32(s.vertexCount) : u32(s.texCoords.size());
            // The surface header takes 108 bytes and a shader record 68: 64 for the name and 4 for
            // its index.
            const u32 shaders = 108, triangles = shaders + 68 * u32(s.shaders.size());
            const u32 texCoords = triangles + 4 * u32(s.indices.size());
            const u32 vertexSets = texCoords + 8 * u32(s.texCoords.size());
            // The size stands in the surface header and so has to be known before the data is
            // written. With one shader, one triangle, three vertices and two frames it is 108 + 68
            // + 12 + 24 + 2 * 24 = 260.
            u32 size = vertexSets;
            for (const auto& frame : s.frames)
                size += 8 * u32(frame.size());
            b.field("IDP3", 4).field("surface", 64).u32le(0).u32le(u32(s.frames.size()));
            b.u32le(u32(s.shaders.size())).u32le(vertices).u32le(u32(s.indices.size() / 3));
            b.u32le(triangles).u32le(shaders).u32le(texCoords).u32le(vertexSets).u32le(size + u32(s.sizeChange));
            for (const std::string& shader : s.shaders)
                b.field(shader, 64).u32le(0);
            for (s32 index : s.indices)
                b.u32le(u32(index));
            for (const auto& uv : s.texCoords)
                f(uv[0]), f(uv[1]);
            // Positions are cut to 16 bits, and a negative one such as -64 keeps its two's
            // complement pattern. A vertex takes 8 bytes: three positions of 2 and two normal
            // bytes.
            for (const auto& frame : s.frames)
                for (const auto& v : frame)
                    b.u16le(u16(v[0])).u16le(u16(v[1])).u16le(u16(v[2])).raw({u32(v[3]), u32(v[4])});
            // Compares the written bytes with the computed size, before any sizeChange, so a slip
            // in the builder is not taken for a fault of the reader. It has to be an EXPECT,
            // because the fatal ASSERT forms do not compile in a function that returns a value.
            EXPECT_EQ(b.size() - start, size);
        }
        return b.bytes();
    }
};

// Without a file system and a driver no textures are looked up. A failed read gives an empty
// reference, and the mesh that was begun is released.
RefPtr<CMD3AnimatedMesh> load(const Md3Model& model)
{
    auto mesh = makeRef<CMD3AnimatedMesh>();
    auto file = test::readFile(model.bytes(), "model.md3");
    return mesh->readModel(0, file.get(), nullptr, nullptr) ? mesh : nullptr;
}

// A triangle whose first corner moves along +X by one unit per file frame (engine axes), and one tag per
// frame at (0, k, 0) in the file's axes, that is (0, 0, k) in the engine's.
Md3Model moving(u32 frames)
{
    Md3Model model;
    model.frameCount = s32(frames);
    Md3Surface surface;
    for (u32 k = 0; k < frames; ++k)
    {
        // Positions are stored in 64ths of a unit, so 64 * k is k units. As bytes() keeps 16 bits,
        // k may go up to 511, where 64 * k is 32704.
        surface.frames.push_back({{s32(64 * k), 0, 0, 0, 0}, {0, 64, 0, 0, 0}, {0, 0, 64, 0, 0}});
        model.tags.push_back({{"tag_weapon", {0, f32(k), 0}}});
    }
    model.surfaces.push_back(surface);
    return model;
}

// Reads from the first buffer without any check, so that buffer must exist, hold more than i
// vertices and use the two-coordinate vertex type. The reference points into the buffer and shows
// whatever frame was computed last.
const video::SVertexTwoCoords& vertex(IMesh& mesh, u32 i)
{
    return static_cast<const video::SVertexTwoCoords*>(mesh.getMeshBuffer(0)->getVertices())[i];
}

TEST(MD3, RefusesBrokenFilesWithTheirReason)
{
    struct Case
    {
        const char* what;
        void (*spoil)(Md3Model&);
        const char* message;
    };
    // The numbers refer to a surface of 260 bytes. Four vertices in two frames would end at 212 +
    // 2 * 32 = 276, outside the surface; a size of 268 passes the end of the file; 260 - 200 = 60
    // is less than the 108 byte header. 16-bit indices reach 65536 vertices, so 65537 is the first
    // count refused.
    const Case cases[] = {
        {"IDP2", [](Md3Model& m) { m.ident = "IDP2"; }, "MD3 Loader: invalid header"},
        {"no frames", [](Md3Model& m) { m.frameCount = 0; }, "MD3 Loader: frame, tag or surface count out of range"},
        {"tags past the end", [](Md3Model& m) { m.tagOffsetChange = 1 << 20; }, "MD3 Loader: tags outside the file"},
        {"index past the vertices", [](Md3Model& m) { m.surfaces[0].indices[2] = 3; },
         "MD3 Loader: vertex index out of range"},
        {"negative index", [](Md3Model& m) { m.surfaces[0].indices[0] = -1; }, "MD3 Loader: vertex index out of range"},
        {"more vertices than 16-bit indices reach", [](Md3Model& m) { m.surfaces[0].vertexCount = 65537; },
         "MD3 Loader: too many vertices in a surface for 16-bit indices"},
        {"vertices past the surface", [](Md3Model& m) { m.surfaces[0].vertexCount = 4; },
         "MD3 Loader: surface part outside its surface"},
        {"surface past the end", [](Md3Model& m) { m.surfaces[0].sizeChange = 8; },
         "MD3 Loader: surface size out of range"},
        {"surface smaller than its header", [](Md3Model& m) { m.surfaces[0].sizeChange = -200; },
         "MD3 Loader: surface size out of range"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Md3Model model = moving(2);
        c.spoil(model);
        // Made anew for each case, so a message only counts for the model that caused it.
        test::CapturingLogger log;
        EXPECT_FALSE(load(model));
        EXPECT_TRUE(log.saw(c.message));
    }
}

TEST(MD3, ReadsVerticesShadersAndTagsInEngineAxes)
{
    Md3Model model;
    Md3Surface surface;
    surface.shaders = {"first.tga", "models\\players\\skin.tga"};
    // The first vertex is (1, 2, -1) in the file's axes after division by 64, which makes (1, -1,
    // 2) in the engine's. The first normal byte is the angle away from up, the second the angle
    // around it.
    surface.frames = {{{64, 128, -64, 0, 0}, {0, 0, 0, 64, 0}, {0, 0, 0, 64, 64}}};
    model.surfaces = {surface};
    const f32 r = std::sqrt(0.5f);
    model.tags = {{{"up", {1, 2, 3}, {0, 0, 1}},
                   {"down", {}, {0, 0, -1}},
                   {"forward", {}, {0, -1, 0}},
                   {"tilted", {}, {r, 0, r}}}};
    RefPtr<CMD3AnimatedMesh> mesh = load(model);
    ASSERT_TRUE(mesh);
    const SMD3Mesh& data = *mesh->getModelData();
    EXPECT_EQ(data.name, "model.md3");
    ASSERT_EQ(data.buffers.size(), 1u);
    EXPECT_EQ(data.buffers[0]->shader, "models/players/skin"); // the last record, with slashes

    // Frame 0 is shown at once.
    EXPECT_TRUE(test::near(vertex(*mesh, 0).position, {1, -1, 2}));
    EXPECT_TRUE(test::near(vertex(*mesh, 0).normal, {0, 1, 0}));
    // Byte 64 is a quarter turn and a bit from the file's up: 64 * 2 pi / 255 radians.
    const f32 a = 64 * 2 * 3.14159265f / 255;
    // With a divisor of 256 instead of 255, byte 64 would be an exact quarter turn and the cosine
    // 0. Here it is about -0.006, which the tolerance of 1e-5 can tell apart.
    EXPECT_TRUE(test::near(vertex(*mesh, 1).normal, {std::sin(a), std::cos(a), 0}, 1e-5f));
    EXPECT_TRUE(test::near(vertex(*mesh, 2).normal, {std::sin(a) * std::cos(a), std::cos(a), std::sin(a) * std::sin(a)},
                           1e-5f));
    EXPECT_EQ(vertex(*mesh, 2).texCoords, core::vector2df(0, 1));
    EXPECT_EQ(vertex(*mesh, 2).color, video::SColor(0xFFFFFFFF));
    EXPECT_TRUE(test::near(mesh->getBoundingBox().MinEdge, {0, -1, 0}));
    EXPECT_TRUE(test::near(mesh->getBoundingBox().MaxEdge, {1, 0, 2}));

    // Each tag's rotation turns the engine's up into its third axis (in engine axes).
    const SMD3TagList* tags = mesh->getTagList(0, 255, -1, -1);
    ASSERT_EQ(tags->tags.size(), 4u);
    EXPECT_EQ(tags->tags[0].name, "up");
    EXPECT_TRUE(test::near(tags->tags[0].position, {1, 3, 2}));
    EXPECT_EQ(tags->tags[0].rotation, core::quaternion(0, 0, 0, 1));
    // Up and down are opposite, so half a turn about any level axis would fit; the test settles on
    // the X axis.
    EXPECT_EQ(tags->tags[1].rotation, core::quaternion(1, 0, 0, 0));
    const core::vector3df expected[] = {{0, 1, 0}, {0, -1, 0}, {0, 0, -1}, {r, r, 0}};
    for (u32 i = 0; i < 4; ++i)
    {
        core::vector3df up(0, 1, 0);
        // rotateVect changes its argument, so the vector is set up again on each pass.
        tags->tags[i].rotation.getMatrix().rotateVect(up);
        EXPECT_TRUE(test::near(up, expected[i], 1e-5f)) << i;
    }
}

TEST(MD3, ShaderNamesLoseOnlyTheExtensionOfTheirLastComponent)
{
    // A dot counts only after the last slash, which keeps base.old whole, and only the last dot
    // counts, so skin.v2.tga loses just .tga. A name that is nothing but an extension becomes
    // empty.
    const std::pair<const char*, const char*> cases[] = {
        {"models/players/skin.tga", "models/players/skin"},
        {"textures/base.old/wall", "textures/base.old/wall"},
        {"skin.v2.tga", "skin.v2"},
        {"noextension", "noextension"},
        {".tga", ""},
        {"", ""},
    };
    for (const auto& [name, shader] : cases)
    {
        Md3Model model = moving(1);
        model.surfaces[0].shaders = {name};
        RefPtr<CMD3AnimatedMesh> mesh = load(model);
        ASSERT_TRUE(mesh);
        EXPECT_EQ(mesh->getModelData()->buffers[0]->shader, shader) << name;
    }
}

TEST(MD3, FramesAndTagsBlendBetweenFileFrames)
{
    RefPtr<CMD3AnimatedMesh> mesh = load(moving(10));
    ASSERT_TRUE(mesh);
    struct Case
    {
        s32 shift, loop, frame, start, end;
        f32 x;
    };
    // A shift s makes 2^s frames out of one file frame. Half of that is first taken off the frame
    // number, rounded down to 0 for shift 0, and the rest divided by 2^s. Frame 9 at shift 1 gives
    // (9 - 1) / 2 = 4. Frame 0 at shift 2 gives -0.5, half way from file frame -1 to 0: without
    // looping the pair becomes 0 and 1 and x is 0.5, with looping it becomes 9 and 0 and x is 4.5.
    const Case cases[] = {
        {0, 0, 4, 0, 9, 4.0f},   {1, 0, 9, 0, 19, 4.0f},   // x = 8, file frame 4 unblended
        {2, 0, 0, 0, 39, 0.5f},  {2, 0, 1, 0, 39, 0.75f},  // before the first file frame: raised to it
        {2, 1, 0, 0, 39, 4.5f},                            // with looping it wraps from the last to the first
        {1, 1, 20, 0, -1, 4.5f}, {1, 0, 20, 0, -1, 9.0f},  // looping wraps to frame 0, else stays on 9
        {0, 0, 50, 0, 80, 9.0f}, {0, 1, 50, 20, 80, 9.0f}, // loop bounds past the model stay inside it
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "shift " << c.shift << " loop " << c.loop << " frame " << c.frame);
        mesh->setSubFrameShift(c.shift, c.loop);
        EXPECT_NEAR(vertex(*mesh->getMesh(c.frame, 0, c.start, c.end), 0).position.X, c.x, 1e-5f);
        const SMD3TagList* tags = mesh->getTagList(c.frame, 0, c.start, c.end);
        ASSERT_EQ(tags->tags.size(), 1u);
        // The tag moves along the engine's Z by the same amount as the corner along X, so one
        // expected number shows that both follow the same blend.
        EXPECT_TRUE(test::near(tags->tags[0].position, {0, 0, c.x}, 1e-5f));
        EXPECT_EQ(tags->tags[0].name, "tag_weapon");
    }
    mesh->setSubFrameShift(31, 0);
    // 10 << 27 is 1342177280 and still below 2^31, while 10 << 28 would be 2684354560. A shift
    // that is too large is therefore reduced, and a negative one counts as 0.
    EXPECT_EQ(mesh->getFrameCount(), 10u << 27); // the largest count that fits 31 bits
    mesh->setSubFrameShift(-2, 0);
    EXPECT_EQ(mesh->getFrameCount(), 10u);
}

TEST(MD3, ChangedSettingsAndFramesReachTheBuffers)
{
    RefPtr<CMD3AnimatedMesh> mesh = load(moving(4));
    ASSERT_TRUE(mesh);
    IMeshBuffer* buffer = mesh->getMeshBuffer(0);
    mesh->getMesh(2, 0, 0, 3);
    // The id is taken after a first call with these arguments, so the repeat can show that an
    // unchanged request leaves the buffer untouched.
    const u32 id = buffer->getChangedIdVertex();
    mesh->getMesh(2, 0, 0, 3);
    EXPECT_EQ(buffer->getChangedIdVertex(), id); // the same arguments compute nothing
    // The arguments stay the same and only the shift differs, so a result remembered by arguments
    // alone would wrongly be reused here.
    mesh->setSubFrameShift(1, 0);
    mesh->getMesh(2, 0, 0, 3);
    EXPECT_NE(buffer->getChangedIdVertex(), id);
    EXPECT_NEAR(vertex(*mesh, 0).position.X, 0.5f, 1e-5f); // frame 2 at shift 1 is half way from 0 to 1
}

TEST(MD3, TagsTurnAlongTheGreatArc)
{
    Md3Model model = moving(2);
    model.tags[1][0].axis = {0, -1, 0}; // engine (0, 0, -1): a quarter turn about X from the first
    RefPtr<CMD3AnimatedMesh> mesh = load(model);
    ASSERT_TRUE(mesh);
    mesh->setSubFrameShift(1, 0);
    // Frame 2 at shift 1 is (2 - 1) / 2 = 0.5, the middle between the two file frames.
    const SMD3Tag& tag = mesh->getTagList(2, 0, 0, 3)->tags[0]; // x = 1: half way
    // Shows that the rotation keeps unit length. A plain average of two rotations a quarter turn
    // apart would give about 0.854 here.
    EXPECT_NEAR(tag.rotation.dotProduct(tag.rotation), 1.0f, 1e-5f);
    core::vector3df up(0, 1, 0);
    tag.rotation.getMatrix().rotateVect(up);
    // Half of a quarter turn is 45 degrees, so up leans equally along Y and along negative Z.
    EXPECT_TRUE(test::near(up, {0, std::sqrt(0.5f), -std::sqrt(0.5f)}, 1e-5f));
    EXPECT_TRUE(test::near(tag.position, {0, 0, 0.5f}, 1e-5f));
}

TEST(MD3, ModelWithoutSurfacesStillMovesItsTags)
{
    Md3Model model = moving(3);
    // The tags stay, so the model still has something to animate; the box, with no vertex to
    // enclose, shrinks to the origin.
    model.surfaces.clear();
    RefPtr<CMD3AnimatedMesh> mesh = load(model);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->getMeshBufferCount(), 0u);
    EXPECT_EQ(mesh->getBoundingBox(), core::box3df(core::vector3df(0, 0, 0)));
    EXPECT_TRUE(test::near(mesh->getTagList(2, 0, 0, -1)->tags[0].position, {0, 0, 2}));

    Md3Surface empty;
    empty.shaders.clear();
    empty.indices.clear();
    empty.texCoords.clear();
    // The surface has the three frames the model announces, but no vertices in them. It must still
    // give a buffer, only an empty one.
    empty.frames.assign(3, {});
    model.surfaces = {empty};
    mesh = load(model);
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->getMeshBufferCount(), 1u);
    EXPECT_EQ(mesh->getMesh(1, 0, 0, -1)->getMeshBuffer(0)->getVertexCount(), 0u);
    EXPECT_EQ(mesh->getBoundingBox(), core::box3df(core::vector3df(0, 0, 0)));
}

TEST(MD3, SceneManagerLoadsModelsWithTheirMaterial)
{
    test::SceneFixture fixture;
    auto file = test::readFile(moving(2).bytes(), "models/head.md3");
    IAnimatedMesh* mesh = fixture.scene->getMesh(file.get());
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->getMeshType(), ANIMATED_MESH_MD3);
    EXPECT_EQ(mesh->getAnimationSpeed(), 25.0f);
    EXPECT_EQ(mesh->getFrameCount(), 2u);
    const video::SMaterial& material = mesh->getMeshBuffer(0)->getMaterial();
    EXPECT_EQ(material.MaterialType, video::MATERIAL_SOLID);
    EXPECT_FALSE(material.Lighting);
}

TEST(MD3, SurfacesTakeTheFirstTextureTheirShaderFinds)
{
    // Declared first and so destroyed last, after the driver, the file system and the mesh that
    // use its files.
    test::TempDirectory directory;
    auto fileSystem = adopt(io::createFileSystem());
    auto driver = adopt(video::createNullDriver(fileSystem.get(), {64, 64}));
    auto image = test::makeImage(video::A8R8G8B8, 2, 2, 0xFF00FF00);
    directory.makeDirectory("skins");
    ASSERT_TRUE(driver->writeImageToFile(image.get(), directory / "skins/green.png"));

    Md3Model model = moving(1);
    model.surfaces.resize(3, model.surfaces[0]);
    // The shader asks for a .tga while only a .png was written, so the texture is found only if
    // the extension is dropped and others are tried.
    model.surfaces[0].shaders = {(directory.path() / "skins/green.tga").string()};
    model.surfaces[1].shaders = {"$whiteimage.tga"};
    model.surfaces[2].shaders = {"nowhere/missing.tga"};
    auto mesh = makeRef<CMD3AnimatedMesh>();
    auto file = test::readFile(model.bytes(), "model.md3");
    // The third shader leads to no file, yet the model must still load; that surface simply stays
    // without a texture.
    ASSERT_TRUE(mesh->readModel(0, file.get(), fileSystem.get(), driver.get()));
    const video::ITexture* green = mesh->getMeshBuffer(0)->getMaterial().TextureLayer[0].Texture;
    ASSERT_TRUE(green);
    EXPECT_TRUE(green->getName().endsWith("skins/green.png"));
    const video::ITexture* white = mesh->getMeshBuffer(1)->getMaterial().TextureLayer[0].Texture;
    ASSERT_TRUE(white);
    EXPECT_EQ(white->getName(), "$whiteimage");
    EXPECT_EQ(mesh->getMeshBuffer(2)->getMaterial().TextureLayer[0].Texture, nullptr);
}

// A mesh of one frame whose tags are at the given places (file axes).
RefPtr<CMD3AnimatedMesh> tagged(std::vector<Md3Tag> tags)
{
    Md3Model model = moving(1);
    // Replaces the tags of the single frame, so the given places appear without any blending.
    model.tags = {std::move(tags)};
    return load(model);
}

TEST(MD3, NodesUnderAnMD3NodeFollowItsTags)
{
    test::SceneFixture fixture;
    RefPtr<CMD3AnimatedMesh> body = tagged({{"tag_head", {0, 0, 5}}, {"tag_weapon", {3, 0, 0}}});
    RefPtr<CMD3AnimatedMesh> head = tagged({{"tag_top", {0, 1, 0}}});
    ASSERT_TRUE(body && head);
    ISceneNode* root = fixture.scene->getRootSceneNode();
    auto* parent = new CAnimatedMeshSceneNode(body.get(), root, fixture.scene.get(), -1);
    // The root holds the node from here on, so the reference from its creation can go. The plain
    // pointer is good only as long as the node stays in the scene.
    parent->drop();
    auto* child = new CAnimatedMeshSceneNode(head.get(), parent, fixture.scene.get(), -1, {1, 0, 0});
    child->drop();
    EXPECT_EQ(parent->getMD3TagTransformation(""), nullptr); // nothing before the first update
    root->animate(0);

    ASSERT_TRUE(parent->getMD3TagTransformation("tag_weapon"));
    EXPECT_TRUE(test::near(parent->getMD3TagTransformation("tag_weapon")->position, {3, 0, 0}));
    // An empty name stands for the first tag, which is also the one a child node is attached to.
    EXPECT_EQ(parent->getMD3TagTransformation(""), parent->getMD3TagTransformation("tag_head"));
    EXPECT_EQ(parent->getMD3TagTransformation("tag_none"), nullptr);
    // The child's tag: the parent's first tag, plus its own, plus the child's relative position.
    ASSERT_TRUE(child->getMD3TagTransformation("tag_top"));
    // In engine axes the parent's tag_head is (0, 5, 0), the child's tag_top is (0, 0, 1) and the
    // child itself stands at (1, 0, 0), which adds up to (1, 5, 1).
    EXPECT_TRUE(test::near(child->getMD3TagTransformation("tag_top")->position, {1, 5, 1}));

    // The node's own turn follows the tags' turn.
    parent->setRotation({0, 90, 0});
    // The tags are worked out during animation, so the new rotation shows only after this call.
    root->animate(0);
    core::vector3df forward(0, 0, 1);
    parent->getMD3TagTransformation("tag_head")->rotation.getMatrix().rotateVect(forward);
    EXPECT_TRUE(test::near(forward, {1, 0, 0}, 1e-5f));

    // A clone keeps tags of its own.
    ISceneNode* copy = child->clone();
    auto* clone = dynamic_cast<CAnimatedMeshSceneNode*>(copy);
    ASSERT_TRUE(clone);
    // The clone has to offer its tags at once, before any animation has reached it.
    ASSERT_TRUE(clone->getMD3TagTransformation("tag_top"));
    EXPECT_NE(clone->getMD3TagTransformation("tag_top"), child->getMD3TagTransformation("tag_top"));
    clone->setPosition({0, 0, 0});
    root->animate(0);
    // At the origin the clone loses only its own offset of 1 along X; the rest still comes from
    // the tags. The child is checked as well, since shared tags would move along.
    EXPECT_TRUE(test::near(clone->getMD3TagTransformation("tag_top")->position, {0, 5, 1}));
    EXPECT_TRUE(test::near(child->getMD3TagTransformation("tag_top")->position, {1, 5, 1}));
}

TEST(MD3, TagArrowsAreDrawnWhereTheNodeIs)
{
    test::SceneFixture fixture;
    RefPtr<CMD3AnimatedMesh> body = tagged({{"tag_head", {0, 0, 5}}, {"tag_weapon", {3, 0, 0}}});
    ASSERT_TRUE(body);
    auto node = adopt(new CAnimatedMeshSceneNode(body.get(), nullptr, fixture.scene.get(), -1, {10, 0, 0}));
    // The node has no parent and is not animated here, so its absolute position must be brought up
    // to date by hand before drawing.
    node->updateAbsoluteTransformation();
    node->setDebugDataVisible(DEBUG_SKELETON);
    node->render();
    // The driver's world transform is the one set last, which belongs to the arrow of the second
    // tag: 10 from the node plus 3 from tag_weapon. The arrow of tag_head would have left (10, 5,
    // 0).
    EXPECT_TRUE(test::near(fixture.driver->transforms[video::TRANSFORM_WORLD].getTranslation(), {13, 0, 0}));
    EXPECT_TRUE(fixture.scene->getMeshCache()->isMeshLoaded("__tag_show"));
}

} // namespace
} // namespace kel::scene
