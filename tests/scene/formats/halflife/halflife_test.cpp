#include "kel/device/SDeviceCreationParameters.h"
#include "kel/io/IFileSystem.h"
#include "kel/scene/CMeshBuffer.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/ITexture.h"
#include "scene/formats/halflife/CMDLAnimatedMesh.h"
#include "scene/formats/halflife/CMDLMeshLoader.h"
#include "video/CNullVideoDriver.h"
#include "video/image/CImage.h"
#include "video/software/corvid/CCorvidVideoDriver.h"

#include "AllocationCounter.h"
#include "CapturingLogger.h"
#include "MDLFileWriter.h"
#include "MemoryBudget.h"
#include "MemoryFiles.h"
#include "TempDirectory.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

namespace kel::scene
{
namespace
{

using core::vector3df;
using test::MdlCommand;
using test::MdlFile;
using test::MdlRun;

constexpr f32 Pi = std::numbers::pi_v<f32>;
// A stored elbow value v turns the elbow by v × Pi / 200 about its x axis: 100 is a quarter turn.
constexpr f32 ElbowScale = Pi / 200;
const vector3df Shoulder(1, 2, 3);
constexpr f32 ShoulderTurn = 0.5f; // about the model's z axis, so the arm lies off the axes

vector3df rotateX(const vector3df& p, f32 a)
{
    return {p.X, std::cos(a) * p.Y - std::sin(a) * p.Z, std::sin(a) * p.Y + std::cos(a) * p.Z};
}
vector3df rotateZ(const vector3df& p, f32 a)
{
    return {std::cos(a) * p.X - std::sin(a) * p.Y, std::sin(a) * p.X + std::cos(a) * p.Y, p.Z};
}
vector3df engine(const vector3df& p) { return {p.X, p.Z, p.Y}; }

// Where a point of the shoulder's space, or of the elbow's space with the elbow turned by `angle`, lies in
// engine axes.
vector3df shoulderPoint(const vector3df& p) { return engine(Shoulder + rotateZ(p, ShoulderTurn)); }
vector3df elbowPoint(const vector3df& p, f32 angle)
{
    return engine(Shoulder + rotateZ(vector3df(0, 0, 2) + rotateX(p, angle), ShoulderTurn));
}

// One run holding `values`, one per frame.
std::vector<MdlRun> frames(std::vector<s16> values) { return {{values, u8(values.size())}}; }

// A sequence turning the elbow through the stored `values`, one per frame.
test::MdlSequence elbowSequence(std::vector<MdlRun> runs, s32 frameCount, f32 boxCorner = 1)
{
    test::MdlSequence s;
    s.frames = frameCount;
    s.bbmin[0] = s.bbmin[1] = s.bbmin[2] = -boxCorner;
    s.bbmax[0] = boxCorner;
    s.bbmax[1] = 2 * boxCorner;
    s.bbmax[2] = 3 * boxCorner;
    s.blocks.resize(1);
    s.blocks[0].resize(2);
    s.blocks[0][1][3] = std::move(runs);
    return s;
}

// The corner c (0 to 3, counter-clockwise seen from +z) of the square ring around the bone's z axis at `z`.
vector3df ringCorner(u32 c, f32 z) { return {(c == 1 || c == 2) ? 0.5f : -0.5f, c >= 2 ? 0.5f : -0.5f, z}; }

// The vertex of ring r (0 shoulder, 1 elbow, 2 tip), corner c.
s16 vertex(u32 ring, u32 c) { return s16(4 * ring + c % 4); }

// A square arm of two bones. The upper arm (skin 0) runs from the shoulder ring to the elbow ring and has a
// cap at the shoulder; the forearm (skin 1) runs on to the tip ring and has a cap there. Both use the elbow
// ring's vertices, which hang on the elbow. Faces are wound clockwise seen from outside, in the model's
// right-handed axes; the elbow turns through a quarter turn about its x axis over frames 0 to 10.
MdlFile arm()
{
    MdlFile file;
    test::MdlBone shoulder{"shoulder", -1};
    shoulder.value[0] = Shoulder.X;
    shoulder.value[1] = Shoulder.Y;
    shoulder.value[2] = Shoulder.Z;
    shoulder.value[5] = ShoulderTurn;
    test::MdlBone elbow{"elbow", 0};
    elbow.value[2] = 2;
    elbow.scale[3] = ElbowScale;
    file.bones = {shoulder, elbow};
    file.sequences = {elbowSequence(frames({0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}), 11)};

    test::MdlModel model;
    for (u32 ring = 0; ring < 3; ++ring)
        for (u32 c = 0; c < 4; ++c)
        {
            model.vertexBones.push_back(ring == 0 ? 0 : 1);
            model.positions.push_back(ringCorner(c, ring == 2 ? 2.0f : 0.0f));
        }
    auto side = [](u32 lower)
    {
        MdlCommand strip;
        for (u32 c = 0; c <= 4; ++c)
            for (u32 ring : {lower, lower + 1})
                strip.corners.push_back({vertex(ring, c), s16(c), s16(ring - lower)});
        return strip;
    };
    MdlCommand shoulderCap{true,
                           {{vertex(0, 0), 0, 0}, {vertex(0, 1), 1, 0}, {vertex(0, 2), 1, 1}, {vertex(0, 3), 0, 1}}};
    MdlCommand tipCap{true, {{vertex(2, 0), 0, 0}, {vertex(2, 3), 0, 1}, {vertex(2, 2), 1, 1}, {vertex(2, 1), 1, 0}}};
    model.meshes = {{0, {side(0), shoulderCap}}, {1, {side(1), tipCap}}};
    file.bodyParts = {{"arm", 1, {model}}};

    // Two textures of one name: each mesh keeps the place of its own.
    file.textures = {{"skin.bmp", 8, 8, std::vector<u8>(64, 1)}, {"skin.bmp", 4, 4, std::vector<u8>(16, 2)}};
    file.textures[0].palette[3] = 255; // entry 1 red
    file.textures[1].palette[8] = 255; // entry 2 blue
    file.skinReferences = 2;
    file.skins = {{0, 1}};
    return file;
}

RefPtr<CMDLAnimatedMesh> load(const std::vector<u8>& bytes, const c8* name = "arm.mdl", ISceneManager* scene = nullptr)
{
    auto file = test::readFile(bytes, name);
    auto loader = makeRef<CMDLMeshLoader>(scene);
    return adopt(static_cast<CMDLAnimatedMesh*>(loader->createMesh(file.get())));
}

const CMeshBuffer<video::SVertex>& bufferOf(const CMDLAnimatedMesh& mesh, u32 b)
{
    return *static_cast<const CMeshBuffer<video::SVertex>*>(mesh.getMeshBuffer(b));
}

// The buffer's vertex at `place` (within 1e-4), or -1.
s32 vertexAt(const IMeshBuffer& buffer, const vector3df& place)
{
    for (u32 i = 0; i < buffer.getVertexCount(); ++i)
        if (buffer.getPosition(i).equals(place, 1e-4f))
            return s32(i);
    return -1;
}

// True when every triangle, by the engine's corner order, turns its front away from the middle of its
// buffer's vertices: outwards, for a convex piece.
testing::AssertionResult facesTurnOutwards(const IMeshBuffer& buffer)
{
    vector3df middle;
    for (u32 i = 0; i < buffer.getVertexCount(); ++i)
        middle += buffer.getPosition(i);
    middle /= f32(buffer.getVertexCount());
    const u16* indices = static_cast<const u16*>(buffer.getIndices());
    for (u32 i = 0; i + 2 < buffer.getIndexCount(); i += 3)
    {
        const vector3df p0 = buffer.getPosition(indices[i]), p1 = buffer.getPosition(indices[i + 1]),
                        p2 = buffer.getPosition(indices[i + 2]);
        if (!((p1 - p0).crossProduct(p2 - p0).dotProduct((p0 + p1 + p2) / 3 - middle) > 0))
            return testing::AssertionFailure() << "triangle " << i / 3 << " turns inwards";
    }
    return testing::AssertionSuccess();
}

// The engine place of the forearm's tip corner 2 with the elbow turned by `angle`, found in buffer 1.
testing::AssertionResult tipTurnedBy(const CMDLAnimatedMesh& mesh, f32 angle)
{
    const vector3df expected = elbowPoint(ringCorner(2, 2), angle);
    if (vertexAt(*mesh.getMeshBuffer(1), expected) >= 0)
        return testing::AssertionSuccess();
    const IMeshBuffer& fore = *mesh.getMeshBuffer(1);
    return testing::AssertionFailure() << "no tip at " << expected.X << " " << expected.Y << " " << expected.Z
                                       << "; the last vertex is at " << fore.getPosition(fore.getVertexCount() - 1).X
                                       << " " << fore.getPosition(fore.getVertexCount() - 1).Y << " "
                                       << fore.getPosition(fore.getVertexCount() - 1).Z;
}

u32 read32(const std::vector<u8>& bytes, size_t offset)
{
    return u32(bytes[offset]) | u32(bytes[offset + 1]) << 8 | u32(bytes[offset + 2]) << 16 |
           u32(bytes[offset + 3]) << 24;
}
void write32(std::vector<u8>& bytes, size_t offset, u32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + size_t(i)] = u8(value >> (8 * i));
}

TEST(HalfLife, TwoBoneArmSkinsToTheAnalyticPlacesWithItsSeamClosed)
{
    auto mesh = load(arm().bytes());
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->getMeshType(), ANIMATED_MESH_MDL);
    ASSERT_EQ(mesh->getMeshBufferCount(), 2u);
    EXPECT_EQ(mesh->getFrameCount(), 10u);
    // A strip of 10 and a fan of 4 vertex entries: 8 + 2 triangles.
    EXPECT_EQ(mesh->getMeshBuffer(0)->getVertexCount(), 14u);
    EXPECT_EQ(mesh->getMeshBuffer(0)->getIndexCount(), 30u);

    const f32 lastShown = f32(9) + f32(999) * 0.001f; // frame 10 is where the next sequence would start
    for (const auto& [frame, detail, angle] :
         {std::tuple{0, 0, 0.0f}, {2, 500, Pi / 8}, {5, 0, Pi / 4}, {9, 999, lastShown * Pi / 20}})
    {
        SCOPED_TRACE(frame);
        const IMesh* shown = mesh->getMesh(frame, detail);
        ASSERT_EQ(shown->getMeshBuffer(1), mesh->getMeshBuffer(1));
        EXPECT_TRUE(tipTurnedBy(*mesh, angle));
        const IMeshBuffer& upper = *mesh->getMeshBuffer(0);
        const IMeshBuffer& fore = *mesh->getMeshBuffer(1);
        for (u32 c = 0; c < 4; ++c)
        {
            // The seam: both pieces have the elbow ring where the elbow puts it.
            const vector3df elbowCorner = elbowPoint(ringCorner(c, 0), angle);
            EXPECT_GE(vertexAt(upper, elbowCorner), 0) << c;
            EXPECT_GE(vertexAt(fore, elbowCorner), 0) << c;
            EXPECT_GE(vertexAt(upper, shoulderPoint(ringCorner(c, 0))), 0) << c;
        }
        EXPECT_TRUE(facesTurnOutwards(fore));
        EXPECT_TRUE(frame != 0 || facesTurnOutwards(upper));
        // The box is the sequence's, in engine axes.
        EXPECT_EQ(mesh->getBoundingBox(), core::box3df(-1, -1, -1, 1, 3, 2));
    }

    // Both pieces draw unlit with the one atlas texture; the two textures of one name keep their own places
    // in the 32 × 16 atlas: the taller one at (2, 2), the other at (16, 2).
    for (u32 b = 0; b < 2; ++b)
    {
        const video::SMaterial& material = mesh->getMeshBuffer(b)->getMaterial();
        EXPECT_FALSE(material.Lighting);
        EXPECT_TRUE(material.BackfaceCulling);
    }
    EXPECT_EQ(bufferOf(*mesh, 0).vertices[0].texCoords, core::vector2df(2.0f / 32, 2.0f / 16));
    EXPECT_EQ(bufferOf(*mesh, 1).vertices[3].texCoords, core::vector2df(17.0f / 32, 3.0f / 16));
    EXPECT_EQ(bufferOf(*mesh, 1).vertices[0].normal, vector3df(0, 1, 0));
}

TEST(HalfLife, FramesLaySequencesEndToEndAndTheLastStoredFrameStaysStill)
{
    MdlFile file = arm();
    // Spans 10, 1 and 5. The one-frame sequence stores 20, and its channel's next run holds 100, towards
    // which a frame between stored frames must not move.
    file.sequences = {elbowSequence(frames({0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}), 11, 1),
                      elbowSequence({{{20}, 1}, {{100}, 1}}, 1, 2),
                      elbowSequence(frames({30, 40, 50, 60, 70, 80}), 6, 3)};
    auto mesh = load(file.bytes());
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->getFrameCount(), 16u);
    const core::array<SMDLSequenceEntry>& list = *mesh->getSequenceList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].FirstFrame, 10u);
    EXPECT_EQ(list[1].FrameSpan, 1u);
    EXPECT_EQ(list[2].LastFrame, 15u);

    struct Case
    {
        s32 frame, detail;
        f32 box; // the box corner of the sequence shown
        f32 value;
    };
    // Frames outside every sequence keep the sequence and frame shown before.
    for (const Case& c : {Case{2, 500, 1, 25},
                          {10, 250, 2, 20},
                          {11, 0, 3, 30},
                          {13, 500, 3, 55},
                          {16, 0, 3, 55},
                          {-1, 0, 3, 55},
                          {3, 0, 1, 30}})
    {
        SCOPED_TRACE(testing::Message() << c.frame << "." << c.detail);
        mesh->getMesh(c.frame, c.detail, 7, 3);
        EXPECT_TRUE(tipTurnedBy(*mesh, c.value * ElbowScale));
        EXPECT_EQ(mesh->getBoundingBox().MaxEdge, vector3df(c.box, 3 * c.box, 2 * c.box));
    }
}

TEST(HalfLife, AModelWithoutSequencesStandsInItsRestPose)
{
    MdlFile file = arm();
    file.sequences.clear();
    auto mesh = load(file.bytes());
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->getFrameCount(), 0u);
    mesh->getMesh(3, 0);
    EXPECT_TRUE(tipTurnedBy(*mesh, 0));
    // Its box is that of its vertices.
    EXPECT_TRUE(mesh->getBoundingBox().isPointInside(elbowPoint(ringCorner(2, 2), 0)));
    EXPECT_TRUE(mesh->getBoundingBox().isPointInside(shoulderPoint(ringCorner(0, 0))));
}

TEST(HalfLife, PositionsFollowTheirChannelsAndBlendingStartsAtTheFirstBlock)
{
    MdlFile file = arm();
    // The elbow slides along its x axis: value v moves it by v / 10. A second block, which blend setting 0
    // does not show, would move it the other way.
    test::MdlSequence s = elbowSequence({}, 4);
    s.blocks[0][1][0] = {{{0, 10}, 4}};
    s.blocks.push_back(s.blocks[0]);
    s.blocks[1][1][0] = {{{0, -10}, 4}};
    file.bones[1].scale[0] = 0.1f;
    file.sequences = {s};
    auto mesh = load(file.bytes());
    ASSERT_TRUE(mesh);
    // Frames 1 and 2 repeat the run's last value; between 0 and 1 it moves.
    for (const auto& [frame, detail, slide] : {std::tuple{0, 0, 0.0f}, {0, 500, 0.5f}, {2, 500, 1.0f}})
    {
        mesh->getMesh(frame, detail);
        const vector3df expected = elbowPoint(ringCorner(2, 2) + vector3df(slide, 0, 0), 0);
        EXPECT_GE(vertexAt(*mesh->getMeshBuffer(1), expected), 0) << frame << "." << detail;
    }
}

TEST(HalfLife, BoneControllersSetTheirSlotsInTheirOwnUnits)
{
    MdlFile file = arm();
    // Slot 0 turns the elbow from -30 to 30 degrees; the mouth (slot 4) slides it along x from 0 to 64.
    file.controllers = {{1, 8, -30, 30, 0}, {1, 1, 0, 64, 4}};
    file.bones[1].controllers[3] = 0;
    file.bones[1].controllers[0] = 1;
    auto mesh = load(file.bytes());
    ASSERT_TRUE(mesh);
    // The build set every slot for 0: setting 127 of 255 for slot 0.
    mesh->getMesh(0, 0);
    EXPECT_TRUE(tipTurnedBy(*mesh, (-30.0f + 127.0f / 255 * 60) * Pi / 180));

    struct Case
    {
        s32 slot;
        f32 value, result;
    };
    for (const Case& c : {Case{0, 0, -30 + 127.0f * 0.003921569f * 60},
                          {0, 15, -30 + 191.0f * 0.003921569f * 60},
                          {0, 400, 30},
                          {4, 32, 32},
                          {2, 7.5f, 7.5f}})
    {
        SCOPED_TRACE(c.slot);
        EXPECT_NEAR(mesh->setBoneController(c.slot, c.value), c.result, 1e-4f);
    }
    mesh->getMesh(0, 0);
    // Slot 0 is at the top of its range, the mouth halfway.
    EXPECT_GE(vertexAt(*mesh->getMeshBuffer(1),
                       elbowPoint(ringCorner(2, 2), Pi / 6) + engine(rotateZ({32, 0, 0}, ShoulderTurn))),
              0);
}

TEST(HalfLife, CompanionFilesComeFromBesideTheModel)
{
    test::TempDirectory directory;
    auto fileSystem = adopt(io::createFileSystem());
    auto driver = adopt(video::createNullDriver(fileSystem.get(), {64, 64}));

    MdlFile model = arm();
    MdlFile textures;
    std::swap(textures.textures, model.textures);
    std::swap(textures.skins, model.skins);
    textures.skinReferences = 2;
    // Sequences 1 and 2 have their animation in the group files 01 and 02.
    model.sequenceGroups = 3;
    model.sequences.push_back(elbowSequence(frames({40, 40}), 2));
    model.sequences.back().group = 1;
    model.sequences.push_back(elbowSequence(frames({70, 70}), 2));
    model.sequences.back().group = 2;
    const auto write = [&directory](const char* name, const MdlFile& file)
    {
        const std::vector<u8> bytes = file.bytes();
        return directory.write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    };
    const io::path path = write("my.arm.mdl", model);
    write("myT.mdl", textures);
    for (const auto& [name, value] : {std::pair{"my01.mdl", s16(40)}, {"my02.mdl", s16(70)}})
    {
        MdlFile group;
        group.magic = "IDSQ";
        group.groupSequences = {elbowSequence(frames({value, value}), 2)};
        write(name, group);
    }

    {
        auto scene = adopt(createSceneManager(driver.get(), fileSystem.get()));
        IAnimatedMesh* found = scene->getMesh(path);
        ASSERT_TRUE(found);
        ASSERT_EQ(found->getMeshType(), ANIMATED_MESH_MDL);
        auto* mesh = static_cast<CMDLAnimatedMesh*>(found);
        // Sequence 1 starts at frame 10, sequence 2 at 11.
        mesh->getMesh(10, 0);
        EXPECT_TRUE(tipTurnedBy(*mesh, 40 * ElbowScale));
        mesh->getMesh(11, 0);
        EXPECT_TRUE(tipTurnedBy(*mesh, 70 * ElbowScale));
        // The atlas is named after the file that holds the textures.
        ASSERT_TRUE(mesh->getAtlasTexture());
        EXPECT_EQ(mesh->getAtlasTexture()->getName(), directory / "myT_atlas");
        EXPECT_EQ(mesh->getMeshBuffer(1)->getMaterial().TextureLayer[0].Texture, mesh->getAtlasTexture());
        EXPECT_EQ(bufferOf(*mesh, 1).vertices[3].texCoords, core::vector2df(17.0f / 32, 3.0f / 16));
    }
    // A missing companion file fails the load without a message of the reader's.
    for (const char* missing : {"my02.mdl", "myT.mdl"})
    {
        SCOPED_TRACE(missing);
        std::filesystem::remove(directory.path() / missing);
        auto scene = adopt(createSceneManager(driver.get(), fileSystem.get()));
        test::CapturingLogger log;
        EXPECT_FALSE(scene->getMesh(path));
        EXPECT_FALSE(log.saw("MDL Halflife Loader"));
    }
}

TEST(HalfLife, EachModelDrawsWithTheAtlasItsOwnLoadMade)
{
    auto fileSystem = adopt(io::createFileSystem());
    auto driver = adopt(video::createNullDriver(fileSystem.get(), {64, 64}));
    auto scene = adopt(createSceneManager(driver.get(), fileSystem.get()));
    // Both names give the atlas name "a_atlas".
    auto first = load(arm().bytes(), "a.v1.mdl", scene.get());
    auto second = load(arm().bytes(), "a.v2.mdl", scene.get());
    ASSERT_TRUE(first && second);
    video::ITexture* texture = first->getMeshBuffer(0)->getMaterial().TextureLayer[0].Texture;
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->getName(), "a_atlas");
    EXPECT_EQ(texture, first->getAtlasTexture());
    EXPECT_NE(texture, second->getMeshBuffer(0)->getMaterial().TextureLayer[0].Texture);
}

TEST(HalfLife, AnAtlasThatMemoryCannotHoldFailsAloneAndSaysSo)
{
    auto fileSystem = adopt(io::createFileSystem());
    auto driver = adopt(video::createNullDriver(fileSystem.get(), {64, 64}));
    auto scene = adopt(createSceneManager(driver.get(), fileSystem.get()));
    // A 128 x 128 texture makes an atlas of 256 x 256 pixels (196,608 bytes), far more than the rest of the load.
    MdlFile file = arm();
    file.textures[0] = {"skin.bmp", 128, 128, std::vector<u8>(128 * 128, 1)};
    const std::vector<u8> bytes = file.bytes();
    auto whole = load(bytes, "big.mdl", scene.get());
    ASSERT_TRUE(whole && whole->getAtlasTexture());
    driver->removeAllTextures();

    test::CapturingLogger log;
    log.messages.reserve(16);
    RefPtr<CMDLAnimatedMesh> mesh;
    {
        test::MemoryBudget budget(150000);
        mesh = load(bytes, "big.mdl", scene.get());
        EXPECT_GT(budget.refusals(), 0u);
    }
    ASSERT_TRUE(mesh);
    EXPECT_FALSE(mesh->getAtlasTexture());
    EXPECT_TRUE(log.has("Not enough memory to load file: big_atlas"));
    EXPECT_EQ(driver->getTextureCount(), 0u);
    // The textures keep their places in the atlas, so that another texture drawn there fits.
    ASSERT_EQ(mesh->getMeshBufferCount(), whole->getMeshBufferCount());
    for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
    {
        EXPECT_FALSE(mesh->getMeshBuffer(b)->getMaterial().TextureLayer[0].Texture);
        ASSERT_EQ(bufferOf(*mesh, b).vertices.size(), bufferOf(*whole, b).vertices.size());
        for (size_t v = 0; v < bufferOf(*mesh, b).vertices.size(); ++v)
            EXPECT_EQ(bufferOf(*mesh, b).vertices[v].texCoords, bufferOf(*whole, b).vertices[v].texCoords);
    }
}

TEST(HalfLife, TexturesTakeTheirPaletteColoursIntoTheAtlas)
{
    struct : video::IImagePresenter
    {
        bool present(video::IImage*, void*, const core::rect<s32>*) override { return true; }
    } presenter;
    auto fileSystem = adopt(io::createFileSystem());
    SDeviceCreationParameters parameters;
    parameters.WindowSize = {16, 16};
    auto driver = adopt(video::createCorvidDriver(parameters, fileSystem.get(), &presenter));
    auto scene = adopt(createSceneManager(driver.get(), fileSystem.get()));
    auto mesh = load(arm().bytes(), "arm.mdl", scene.get());
    ASSERT_TRUE(mesh);
    video::ITexture* atlas = mesh->getAtlasTexture();
    ASSERT_TRUE(atlas);
    ASSERT_EQ(atlas->getSize(), core::dimension2d<u32>(32, 16));
    const auto* texels = static_cast<const u32*>(atlas->lock(video::TEXTURE_LOCK_READ_ONLY));
    ASSERT_TRUE(texels);
    const u32 pitch = atlas->getPitch() / 4;
    // Texture 0 (palette entry 1, red) at (2, 2) and its border rings; texture 1 (entry 2, blue) at (16, 2).
    EXPECT_EQ(texels[2 * pitch + 2] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(texels[0 * pitch + 0] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(texels[9 * pitch + 9] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(texels[5 * pitch + 17] & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(texels[14 * pitch + 30] & 0xFFFFFF, 0u);
    atlas->unlock();
}

TEST(HalfLife, TheSkinFamilyChosenStaysForTheNextRead)
{
    MdlFile file = arm();
    file.skins = {{0, 1}, {1, 0}};
    const std::vector<u8> bytes = file.bytes();
    auto mesh = load(bytes);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(bufferOf(*mesh, 1).vertices[0].texCoords, core::vector2df(16.0f / 32, 2.0f / 16));
    EXPECT_EQ(mesh->setSkinFamily(1), 1u);
    EXPECT_EQ(mesh->setSkinFamily(2), 1u);
    auto again = test::readFile(bytes, "arm.mdl");
    ASSERT_TRUE(mesh->readModel(again.get(), nullptr));
    EXPECT_EQ(mesh->getMeshBufferCount(), 2u);
    EXPECT_EQ(bufferOf(*mesh, 1).vertices[0].texCoords, core::vector2df(2.0f / 32, 2.0f / 16));
}

TEST(HalfLife, BodyPartsListTheirModelsAndTheActiveOne)
{
    MdlFile file = arm();
    test::MdlModel empty;
    empty.name = "stump";
    file.bodyParts[0].models = {file.bodyParts[0].models[0], empty, file.bodyParts[0].models[0]};
    file.bodyParts[0].base = 2;
    file.bodyParts.push_back({"second", 0, {empty}});
    auto mesh = load(file.bytes());
    ASSERT_TRUE(mesh);
    // Every model is built and drawn, whichever is active.
    EXPECT_EQ(mesh->getMeshBufferCount(), 4u);
    const core::array<SMDLBodyPartEntry>& parts = *mesh->getBodyPartList();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].ActiveModel, 1);
    ASSERT_EQ(parts[0].Models.size(), 3u);
    EXPECT_EQ(parts[0].Models[1].Name, "stump");
    EXPECT_EQ(parts[0].Models[1].Active, 1u);
    EXPECT_EQ(parts[0].Models[2].FirstBuffer, 2u);
    EXPECT_EQ(parts[0].Models[2].EndBuffer, 4u);
    EXPECT_EQ(parts[1].ActiveModel, 0);
    mesh->getMesh(5, 0);
    EXPECT_TRUE(tipTurnedBy(*mesh, Pi / 4));
    EXPECT_GE(vertexAt(*mesh->getMeshBuffer(3), elbowPoint(ringCorner(2, 2), Pi / 4)), 0);
}

TEST(HalfLife, PosingAFrameAllocatesNothing)
{
    auto mesh = load(arm().bytes());
    ASSERT_TRUE(mesh);
    mesh->getMesh(0, 0);
    test::AllocationCounter allocations;
    for (s32 frame = 0; frame < 10; ++frame)
        mesh->getMesh(frame, 500);
    EXPECT_EQ(allocations.count(), 0u);
}

TEST(HalfLife, BrokenFilesGiveNullAndTheirReason)
{
    const std::vector<u8> good = arm().bytes();
    const size_t bones = read32(good, 144), sequences = read32(good, 168), textures = read32(good, 184);
    const size_t model = read32(good, read32(good, 208) + 72);
    const size_t commands = read32(good, read32(good, model + 76) + 4);
    struct Case
    {
        const char* what;
        std::vector<u8> bytes;
        const char* message;
    };
    std::vector<Case> cases = {
        {"empty", {}, "MDL Halflife Loader: Wrong file header"},
        {"other magic", good, "MDL Halflife Loader: Wrong file header"},
        {"a sequence group file", good, "MDL Halflife Loader: Wrong file header"},
        {"bone table outside", good, "MDL Halflife Loader: Table outside the file"},
        {"bone its own parent", good, "MDL Halflife Loader: Bone number out of range"},
        {"vertex on a third bone", good, "MDL Halflife Loader: Bone number out of range"},
        {"corner on vertex 99", good, "MDL Halflife Loader: Vertex number out of range"},
        {"command longer than the file", good, "MDL Halflife Loader: Triangle commands outside the file"},
        {"sequence in group 5", good, "MDL Halflife Loader: Sequence group out of range"},
        {"animation outside", good, "MDL Halflife Loader: Animation outside its file"},
        {"texture pixels outside", good, "MDL Halflife Loader: Table outside the file"},
        {"texture of no width", good, "MDL Halflife Loader: Texture without pixels"},
    };
    cases[1].bytes[3] = 'X';
    cases[2].bytes[3] = 'Q';
    write32(cases[3].bytes, 144, u32(good.size()));
    write32(cases[4].bytes, bones + 112 + 32, 1);
    cases[5].bytes[read32(good, model + 84)] = 2;
    cases[6].bytes[commands + 2] = 99;
    cases[7].bytes[commands] = 0xFF;
    cases[7].bytes[commands + 1] = 0x7F;
    write32(cases[8].bytes, sequences + 156, 5);
    write32(cases[9].bytes, sequences + 124, 0x7FFFFFFF);
    write32(cases[10].bytes, textures + 76, u32(good.size() - 100));
    write32(cases[11].bytes, textures + 68, 0);

    MdlFile slot = arm();
    slot.controllers = {{1, 8, 0, 1, 5}};
    cases.push_back({"controller slot 5", slot.bytes(), "MDL Halflife Loader: Bone controller out of range"});
    MdlFile unknown = arm();
    unknown.bones[1].controllers[3] = 0;
    cases.push_back({"no controller 0", unknown.bytes(), "MDL Halflife Loader: Bone controller out of range"});
    MdlFile large = arm();
    large.bodyParts[0].models[0].meshes[0].commands.assign(3, {false, std::vector<test::MdlCorner>(30000, {0, 0, 0})});
    large.bodyParts[0].models[0].meshes[0].commands[2].corners.resize(5537); // 65537 in all
    cases.push_back(
        {"a mesh past 16-bit indices", large.bytes(), "MDL Halflife Loader: Mesh too large for 16-bit indices"});

    MdlFile strips = arm();
    strips.textures = {{"wide", 4096, 1, std::vector<u8>(4096)}, {"tall", 1, 4096, std::vector<u8>(4096)}};
    cases.push_back({"a wide and a tall texture", strips.bytes(), "MDL Halflife Loader: Texture atlas too large"});

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        test::CapturingLogger log;
        EXPECT_FALSE(load(c.bytes));
        EXPECT_TRUE(log.has(std::string(c.message) + ": arm.mdl")) << (log.messages.empty() ? "" : log.messages[0]);
    }
    EXPECT_FALSE(makeRef<CMDLMeshLoader>(nullptr)->createMesh(nullptr));
    // A run that covers no frame ends the channel's search; the model still loads and poses.
    MdlFile stuck = arm();
    stuck.sequences[0].blocks[0][1][3] = {{{}, 0}};
    auto mesh = load(stuck.bytes());
    ASSERT_TRUE(mesh);
    mesh->getMesh(5, 0);
    EXPECT_TRUE(tipTurnedBy(*mesh, 0));
}

TEST(HalfLife, NamesOfCompanionFilesAndTheExtension)
{
    const SMDLFileName parts = splitMDLFileName("models\\monsters\\scientist.mdl");
    EXPECT_EQ(parts.directory, "models/monsters/");
    EXPECT_EQ(parts.base, "scientist");
    EXPECT_EQ(mdlGroupFileName(parts, 1), "models/monsters/scientist01.mdl");
    EXPECT_EQ(mdlGroupFileName(parts, 12), "models/monsters/scientist12.mdl");
    EXPECT_EQ(splitMDLFileName("my.model.mdl").base, "my");
    EXPECT_EQ(splitMDLFileName("my.model.mdl").directory, "");
    CMDLMeshLoader loader(nullptr);
    EXPECT_TRUE(loader.isLoadableExtension("MODEL.MDL"));
    EXPECT_TRUE(loader.isLoadableExtension("a.b.mdl"));
    EXPECT_FALSE(loader.isLoadableExtension("model.md2"));
}

TEST(HalfLife, HeaderDumpAndDebugDrawing)
{
    MdlFile file = arm();
    file.attachments = {{1, {0, 0, 2}, {{1, 0, 2}, {0, 1, 2}, {0, 0, 3}}}};
    file.hitBoxes = {{0, {-1, -1, 0}, {1, 1, 2}}};
    auto mesh = load(file.bytes());
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->headerText(false), "Bones: 2\nBone Controllers: 0\nHit Boxes: 1\nSequences: 1\nSequence Groups: 1\n"
                                       "Textures: 2\nSkin Families: 1\nBodyparts: 1\nAttachments: 1\nTransitions: 0\n");
    const core::stringc full = mesh->headerText(true);
    for (const char* line : {"id: IDST\n", "bone 2.name: \"elbow\"\n", "bone 2.parent: 0\n",
                             "seqdesc 1.label: \"idle\"\n", "bodypart 1.name: \"arm\"\n", "texture 2.width: 4\n"})
        EXPECT_NE(full.view().find(line), std::string_view::npos) << line;

    struct Recorder : video::CNullVideoDriver
    {
        Recorder() : CNullVideoDriver(nullptr, {8, 8}) {}
        void draw3DLine(const vector3df& start, const vector3df& end, video::SColor colour) override
        {
            lines.push_back({start, end, colour.color});
        }
        void draw3DBox(const core::box3df& box, video::SColor colour) override { boxes.push_back({box, colour.color}); }
        std::vector<std::tuple<vector3df, vector3df, u32>> lines;
        std::vector<std::pair<core::box3df, u32>> boxes;
    };
    auto recorder = makeRef<Recorder>();
    mesh->getMesh(0, 0);
    // Each mesh keeps its own pose: another one posed later does not move what this one draws.
    auto other = load(arm().bytes());
    ASSERT_TRUE(other);
    other->getMesh(5, 0);
    mesh->renderDebugData(nullptr, recorder.get());
    // The root's box, the elbow's line and box; three attachment lines; twelve hit box edges.
    ASSERT_EQ(recorder->boxes.size(), 2u);
    EXPECT_EQ(recorder->boxes[0].second, 0xFF800000u);
    EXPECT_TRUE(recorder->boxes[0].first.getCenter().equals(engine(Shoulder), 1e-5f));
    ASSERT_EQ(recorder->lines.size(), 1u + 3 + 12);
    EXPECT_TRUE(std::get<1>(recorder->lines[0]).equals(elbowPoint({0, 0, 0}, 0), 1e-5f));
    EXPECT_TRUE(std::get<1>(recorder->lines[1]).equals(elbowPoint({1, 0, 2}, 0), 1e-5f));
    EXPECT_EQ(std::get<2>(recorder->lines[1]), 0xFF008080u);
    EXPECT_EQ(std::get<2>(recorder->lines[4]), 0xFF800000u);
}

TEST(HalfLifeAtlas, PacksByFallingHeightInRowsWithBorders)
{
    struct Case
    {
        std::vector<std::pair<u32, u32>> sizes;
        std::vector<std::pair<s32, s32>> places; // per source, in the order added
        u32 width, height;
    };
    const std::vector<Case> cases = {
        {{{32, 16}, {64, 64}}, {{72, 2}, {2, 2}}, 128, 128},
        // The first row stays empty for a 256-wide texture.
        {{{256, 256}}, {{2, 264}}, 512, 1024},
        // 33 pads to 38.
        {{{33, 10}, {10, 5}}, {{2, 2}, {40, 2}}, 64, 32},
        {{}, {}, 2, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        CMDLTextureAtlas atlas;
        for (u32 i = 0; i < c.sizes.size(); ++i)
            atlas.addSource("t", c.sizes[i].first, c.sizes[i].second, i, nullptr);
        ASSERT_TRUE(atlas.create(5, MDL_ATLAS_EDGE_CLAMP));
        for (u32 i = 0; i < c.sizes.size(); ++i)
            EXPECT_EQ(atlas.getPosition(i), core::vector2di(c.places[i].first, c.places[i].second)) << i;
        EXPECT_EQ(atlas.getScale(), core::vector2df(1.0f / f32(c.width), 1.0f / f32(c.height)));
        EXPECT_FALSE(atlas.getPosition(7));
    }
}

TEST(HalfLifeAtlas, RefusesAMergedImageOfLittleButRoom)
{
    // A wide texture and a tall one would need 8192 × 8192 pixels for 8192 of their own.
    CMDLTextureAtlas atlas;
    atlas.addSource("wide", 4096, 1, 0, nullptr);
    atlas.addSource("tall", 1, 4096, 1, nullptr);
    EXPECT_FALSE(atlas.create(5, MDL_ATLAS_EDGE_CLAMP));
    // One of them alone is one row.
    CMDLTextureAtlas one;
    one.addSource("wide", 4096, 1, 0, nullptr);
    ASSERT_TRUE(one.create(5, MDL_ATLAS_EDGE_CLAMP));
    EXPECT_EQ(one.getScale(), core::vector2df(1.0f / 8192, 1.0f / 16));
}

TEST(HalfLifeAtlas, BorderRingsRepeatTheEdgesOrWrap)
{
    // A 3 × 2 image of six colours.
    auto source = []
    {
        auto image = makeRef<video::CImage>(video::R8G8B8, core::dimension2d<u32>(3, 2));
        for (u32 y = 0; y < 2; ++y)
            for (u32 x = 0; x < 3; ++x)
                image->setPixel(x, y, video::SColor(0xFF000000 | (x * 0x40 + 0x10) << 16 | (y * 0x80 + 0x10) << 8));
        return image;
    };
    for (EMDLAtlasEdge mode : {MDL_ATLAS_EDGE_CLAMP, MDL_ATLAS_EDGE_WRAP})
    {
        SCOPED_TRACE(mode);
        CMDLTextureAtlas atlas;
        auto image = source();
        atlas.addSource("t", 3, 2, 0, image);
        ASSERT_TRUE(atlas.create(5, mode));
        video::IImage* merged = atlas.getMergedImage();
        ASSERT_TRUE(merged);
        EXPECT_EQ(merged->getDimension(), core::dimension2d<u32>(16, 16));
        // The image at (2, 2), and two rings around it.
        for (s32 y = -2; y < 4; ++y)
            for (s32 x = -2; x < 5; ++x)
            {
                // A ring pixel takes the nearest edge pixel; wrapping takes the opposite edge instead, across
                // the rings' long sides (rows above and below reach one pixel less far out than columns).
                const s32 sx = std::clamp(x, 0, 2), sy = std::clamp(y, 0, 1);
                const s32 dx = std::abs(x - sx), dy = std::abs(y - sy);
                const bool wrap = mode == MDL_ATLAS_EDGE_WRAP;
                const s32 wx = wrap && dx > 0 && dy <= dx ? 2 - sx : sx;
                const s32 wy = wrap && dy > dx ? 1 - sy : sy;
                EXPECT_EQ(merged->getPixel(u32(2 + x), u32(2 + y)), image->getPixel(u32(wx), u32(wy))) << x << " " << y;
            }
        atlas.releaseImages();
        EXPECT_FALSE(atlas.getMergedImage());
        EXPECT_EQ(atlas.getPosition(0), core::vector2di(2, 2));
    }
}

} // namespace
} // namespace kel::scene
