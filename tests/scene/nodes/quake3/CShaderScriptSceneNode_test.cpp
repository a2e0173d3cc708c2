/*
 * Checks the scene node that draws a level buffer through a parsed shader script, first by the
 * draw calls it makes and then by the pixels that two software drivers produce. Script text is
 * parsed into a table, the newest entry goes to the scene manager together with a level buffer,
 * and the scene is drawn at a chosen time. The fixtures depend on the process-wide SystemClock:
 * each stops it when built, sets the time by hand before a frame and starts it again when
 * destroyed, so a picture depends on the given milliseconds alone.
 */
#include "kel/core/SystemClock.h"
#include "kel/io/IFileSystem.h"
#include "kel/scene/CMeshBuffer.h"
#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/IMeshCache.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/IImage.h"
#include "kel/video/IImagePresenter.h"
#include "kel/video/ITexture.h"
#include "scene/formats/quake3/CShaderTable.h"
#include "scene/formats/quake3/ScriptParser.h"
#include "scene/nodes/quake3/CShaderScriptSceneNode.h"
#include "video/CNullVideoDriver.h"
#include "video/software/CSoftwareDriver.h"
#include "video/software/corvid/CCorvidVideoDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

namespace kel::scene
{
namespace
{

using quake3::CShaderTable;
using quake3::SShader;

/// One draw call as the driver saw it.
struct SDraw
{
    video::SMaterial material;
    core::matrix4 world, projection;
    // Left empty when the buffer's vertices are not VERTEX_STANDARD. The vertices are copied
    // because the stages of a node write to the same working buffer in turn, and a pointer would
    // show the last stage's result for the earlier draws too.
    std::vector<video::SVertex> vertices;
};

/// A null driver that keeps its transformations and every draw call.
class DrawRecorder : public video::CNullVideoDriver
{
public:
    DrawRecorder() : CNullVideoDriver(nullptr, {64, 64}) {}

    void setTransform(video::ETransformationState state, const core::matrix4& matrix) override
    {
        transforms[state] = matrix;
    }
    const core::matrix4& getTransform(video::ETransformationState state) const override { return transforms[state]; }
    void setMaterial(const video::SMaterial& material) override { current = material; }
    void drawMeshBuffer(const IMeshBuffer* buffer) override
    {
        SDraw draw{current, transforms[video::TRANSFORM_WORLD], transforms[video::TRANSFORM_PROJECTION], {}};
        if (buffer->getVertexType() == video::VERTEX_STANDARD)
        {
            const auto* vertices = static_cast<const video::SVertex*>(buffer->getVertices());
            draw.vertices.assign(vertices, vertices + buffer->getVertexCount());
        }
        draws.push_back(draw);
    }
    void draw3DBox(const core::box3df& box, video::SColor color) override { boxes.emplace_back(box, color); }
    // Notes the mip map flag before the base class makes the texture, one entry per call, in order
    // of creation.
    video::ITexture* addTextureFromImage(const io::path& name, video::IImage* image, void* mipmapData) override
    {
        mipMapsWhenMade.push_back(getTextureCreationFlag(video::TEXTURE_CREATE_MIP_MAPS));
        return CNullVideoDriver::addTextureFromImage(name, image, mipmapData);
    }

    core::matrix4 transforms[video::TRANSFORM_COUNT];
    video::SMaterial current;
    std::vector<SDraw> draws;
    std::vector<std::pair<core::box3df, video::SColor>> boxes;
    std::vector<bool> mipMapsWhenMade;
};

// The grey default colour differs from the white that the node's working copy should start with.
// The texture coordinates repeat X and Y, so corner (10, 20, 30) can be recognised by (10, 20).
video::SVertexTwoCoords levelVertex(core::vector3df position, u32 color = 0xFF808080)
{
    video::SVertexTwoCoords v;
    v.position = position;
    v.normal.set(0, 0, -1);
    v.color = video::SColor(color);
    v.texCoords.set(position.X, position.Y);
    v.texCoords2.set(0.5f, 0.5f);
    return v;
}

/// A level buffer of the given corners as two triangles per four vertices.
RefPtr<CMeshBuffer<video::SVertexTwoCoords>> levelBuffer(const std::vector<core::vector3df>& positions)
{
    auto buffer = makeRef<CMeshBuffer<video::SVertexTwoCoords>>();
    for (const core::vector3df& p : positions)
        buffer->vertices.push_back(levelVertex(p));
    // Vertices beyond the last full four get no index: with five of them q = 0 passes, as 3 < 5,
    // and q = 4 stops, as 7 is not below 5. The debug test has such a loose fifth vertex.
    for (u32 q = 0; q + 3 < buffer->vertices.size(); q += 4)
        for (u16 i : {0, 1, 2, 0, 2, 3})
            buffer->indices.push_back(u16(q + i));
    buffer->recalculateBoundingBox();
    return buffer;
}

// A scene over the recording driver, with one tilted rectangle as its level buffer. Nodes belong
// to the scene, shaders to the table and recorded draws to the driver, so the helpers hand out
// plain pointers and references.
struct ShaderNode : ::testing::Test
{
    ShaderNode() { SystemClock::stopTimer(); }
    ~ShaderNode() override { SystemClock::startTimer(); }

    // Returns the last shader that the text added, or null when the table did not grow. The
    // pointer leads into the table and ends with its entries.
    const SShader* shader(const std::string& text)
    {
        const u32 before = table.size();
        quake3::parseShaderScript(text, table);
        return table.size() > before ? table.get(table.size() - 1) : nullptr;
    }
    // A null buffer stands for the fixture's own level. If the scene manager refuses, its null
    // passes through the cast unchanged, so callers can test for it.
    CShaderScriptSceneNode* add(const std::string& text, const IMeshBuffer* buffer = nullptr)
    {
        return static_cast<CShaderScriptSceneNode*>(
            scene->addQuake3ShaderSceneNode(buffer ? buffer : level.get(), shader(text)));
    }
    /// One frame at the time `ms`; the draws of that frame.
    const std::vector<SDraw>& drawAt(u32 ms)
    {
        SystemClock::setTime(ms);
        // The list belongs to the driver and is returned by reference. The next call replaces its
        // contents, so a test that has to keep a frame must copy it.
        driver->draws.clear();
        scene->drawAll();
        return driver->draws;
    }
    video::ITexture* texture(const c8* name) { return driver->findTexture(name); }

    // Declaration order matters from here: the scene manager is built from the driver and the file
    // system, so both members must be initialised before it.
    RefPtr<DrawRecorder> driver = makeRef<DrawRecorder>();
    RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    RefPtr<ISceneManager> scene = adopt(createSceneManager(driver.get(), fileSystem.get()));
    CShaderTable table{nullptr};
    RefPtr<CMeshBuffer<video::SVertexTwoCoords>> level =
        levelBuffer({{0, 0, 0}, {10, 0, 0}, {10, 20, 30}, {0, 20, 30}});
};

TEST_F(ShaderNode, ItIsMadeOnlyForLevelBuffersAndShadersWithABlock)
{
    EXPECT_EQ(scene->addQuake3ShaderSceneNode(level.get(), nullptr), nullptr);
    // A single group is the name group alone; without an outer block there is nothing to make a
    // node from.
    SShader nameOnly;
    auto groups = makeRef<quake3::SGroupList>();
    groups->groups.push_back(quake3::SKeyValueGroup());
    nameOnly.groups.reset(groups.get());
    EXPECT_EQ(scene->addQuake3ShaderSceneNode(level.get(), &nameOnly), nullptr);
    // The node needs the level's second set of texture coordinates, so a buffer of plain SVertex
    // is refused even with a usable shader.
    auto standard = makeRef<CMeshBuffer<video::SVertex>>();
    EXPECT_EQ(scene->addQuake3ShaderSceneNode(standard.get(), shader("s\n{\n}\n")), nullptr);
    EXPECT_EQ(scene->addQuake3ShaderSceneNode(nullptr, shader("s\n{\n}\n")), nullptr);

    // This text makes four groups: the name, the outer block and two stages. Materials are
    // numbered by group, so the first stage is material 2 and the empty second stage is material
    // 3.
    CShaderScriptSceneNode* node = add("textures/x/wall\n{\n{\nmap $whiteimage\n}\n{\n}\n}\n");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getType(), SCENE_NODE_QUAKE3_SHADER);
    EXPECT_EQ(node->getParent(), scene->getRootSceneNode());
    EXPECT_STREQ(node->getName(), "textures/x/wall");
    EXPECT_EQ(node->getMaterialCount(), 4u);
    EXPECT_EQ(node->getAutomaticCulling(), 0u);
    ASSERT_NE(node->getMesh(), nullptr);
    EXPECT_EQ(node->getMesh()->getMeshBufferCount(), 1u);
    node->setMesh(nullptr);
    node->setReadOnlyMaterials(false);
    EXPECT_NE(node->getMesh(), nullptr);
    EXPECT_TRUE(node->isReadOnlyMaterials());
    // A fixed texture is the one its material shows.
    EXPECT_EQ(node->getMaterial(2).TextureLayer[0].Texture, texture("$whiteimage"));
    EXPECT_EQ(node->getMaterial(3).TextureLayer[0].Texture, nullptr);

    // The node holds its own copy of the shader: the table may go.
    table.clear();
    EXPECT_EQ(drawAt(0).size(), 1u);
}

TEST_F(ShaderNode, TheWorkingCopyIsCentredOnTheNode)
{
    CShaderScriptSceneNode* node = add("s\n{\n}\n");
    EXPECT_EQ(node->getCentreOffset(), core::vector3df(5, 10, 15));
    EXPECT_EQ(node->getPosition(), core::vector3df(5, 10, 15));
    EXPECT_EQ(node->getBoundingBox(), core::box3df(-5, -10, -15, 5, 10, 15));
    // Positions are stored less the centre, which gives (10, 20, 30) - (5, 10, 15) = (5, 10, 15)
    // for corner 2, while texture coordinates are taken over unchanged.
    const auto* work = static_cast<const video::SVertex*>(node->getMesh()->getMeshBuffer(0)->getVertices());
    EXPECT_EQ(work[2].position, core::vector3df(5, 10, 15));
    EXPECT_EQ(work[2].texCoords, core::vector2df(10, 20));
    for (u32 i = 0; i < 4; ++i)
        EXPECT_EQ(work[i].color.color, 0xFFFFFFFFu);

    // Drawn where the level has it.
    node->updateAbsoluteTransformation();
    // The node's position adds back what the copy lost: (5, 10, 15) + (5, 10, 15) is the level
    // corner again.
    core::vector3df drawn = work[2].position;
    node->getAbsoluteTransformation().transformVect(drawn);
    EXPECT_EQ(drawn, core::vector3df(10, 20, 30));

    // A colour mask of 0 in the level material turns centring off, so the box stays in level
    // coordinates. It has to be set before the node is made, since that is when the offset is
    // chosen.
    level->getMaterial().ColorMask = 0;
    CShaderScriptSceneNode* plain = add("t\n{\n}\n");
    EXPECT_EQ(plain->getCentreOffset(), core::vector3df(0, 0, 0));
    EXPECT_EQ(plain->getBoundingBox(), core::box3df(0, 0, 0, 10, 20, 30));
}

TEST_F(ShaderNode, ThePassFollowsTheOuterBlockAndTheFirstTexturedStage)
{
    // Rows f and g show which stage decides: f passes over its untextured first stage and takes
    // the add of the second, while g stops at its solid first stage although a later one blends.
    // In row a, sort opaque outweighs the stage's add.
    struct SCase
    {
        const c8* text;
        // The row fx/flame_big has the same block as a solid shader would, so its effect pass
        // comes from the name.
        ERenderPass pass;
    } cases[] = {
        {"a\n{\nsort additive\nsort opaque\n{\nmap $whiteimage\nblendfunc add\n}\n}\n", RENDER_PASS_SOLID},
        {"b\n{\nsort additive\n{\nmap $whiteimage\n}\n}\n", RENDER_PASS_TRANSPARENT},
        {"fx/flame_big\n{\n{\nmap $whiteimage\n}\n}\n", RENDER_PASS_TRANSPARENT_EFFECT},
        {"c\n{\nsurfaceparm nowater\n}\n", RENDER_PASS_TRANSPARENT_EFFECT},
        {"d\n{\nsort underwater\n}\n", RENDER_PASS_TRANSPARENT_EFFECT},
        {"e\n{\n}\n", RENDER_PASS_SOLID},
        {"f\n{\n{\nblendfunc add\n}\n{\nmap $whiteimage\nblendfunc add\n}\n}\n", RENDER_PASS_TRANSPARENT},
        {"g\n{\n{\nmap $whiteimage\n}\n{\nmap $whiteimage\nblendfunc add\n}\n}\n", RENDER_PASS_SOLID},
        {"h\n{\n{\nmap $whiteimage\nblendfunc gl_one gl_zero\nalphafunc gt0\n}\n}\n", RENDER_PASS_TRANSPARENT},
        {"i\n{\n{\nblendfunc add\n}\n}\n", RENDER_PASS_SOLID},
        // A texture that does not load still counts as one.
        {"j\n{\n{\nmap missing.tga\nblendfunc add\n}\n}\n", RENDER_PASS_TRANSPARENT},
    };
    for (const SCase& c : cases)
    {
        CShaderScriptSceneNode* node = add(c.text);
        ASSERT_NE(node, nullptr) << c.text;
        EXPECT_EQ(node->getShaderRenderPass(), c.pass) << c.text;
    }
}

TEST_F(ShaderNode, EachTexturedStageIsOneDrawWithItsOwnSettings)
{
    // Four stages make three draws, as the second has no texture. Scroll, clamping, depth test and
    // alpha test each stand in one stage, so a setting that leaked into the next would show.
    add("s\n{\ncull none\n"
        "{\nmap $redimage\ntcmod scroll 0.5 0\n}\n"
        "{\nblendfunc add\n}\n"
        "{\nclampmap $blueimage\nblendfunc filter\ndepthfunc equal\n}\n"
        "{\nmap $whiteimage\ndepthwrite\nalphafunc ge128\n}\n}\n");
    const std::vector<SDraw>& draws = drawAt(2000);
    ASSERT_EQ(draws.size(), 3u);
    const video::SMaterial& first = draws[0].material;
    EXPECT_EQ(first.TextureLayer[0].Texture, texture("$redimage"));
    // One whole texture on: a repeating texture's offset is kept within one texture.
    EXPECT_EQ(first.TextureLayer[0].getTextureMatrix()[8], 0.0f);
    // 0.5 x 2.5 s = 1.25 textures, of which the fraction 0.25 remains.
    EXPECT_EQ(drawAt(2500)[0].material.TextureLayer[0].getTextureMatrix()[8], 0.25f);
    EXPECT_EQ(first.MaterialType, video::MATERIAL_SOLID);
    EXPECT_TRUE(first.ZWriteEnable);
    EXPECT_EQ(first.ZBuffer, video::COMPARISON_LESS_EQUAL);
    EXPECT_FALSE(first.Lighting);
    EXPECT_FALSE(first.BackfaceCulling);
    EXPECT_EQ(first.TextureLayer[0].TextureWrapU, video::TEXTURE_CLAMP_REPEAT);

    const video::SMaterial& clamped = draws[1].material;
    EXPECT_EQ(clamped.TextureLayer[0].Texture, texture("$blueimage"));
    EXPECT_EQ(clamped.MaterialType, video::MATERIAL_ONETEXTURE_BLEND);
    // The blend factors travel as integer bits inside a float field, so the bits are compared and
    // not the float's value.
    EXPECT_EQ(std::bit_cast<u32>(clamped.MaterialTypeParam), 0x2120u);
    EXPECT_EQ(clamped.ZBuffer, video::COMPARISON_EQUAL);
    EXPECT_FALSE(clamped.ZWriteEnable) << "only the first stage drawn writes depth";
    EXPECT_EQ(clamped.TextureLayer[0].TextureWrapU, video::TEXTURE_CLAMP_CLAMP_TO_EDGE);
    EXPECT_EQ(clamped.TextureLayer[0].TextureWrapV, video::TEXTURE_CLAMP_CLAMP_TO_EDGE);
    EXPECT_TRUE(clamped.TextureLayer[0].getTextureMatrix().isIdentity());

    const video::SMaterial& last = draws[2].material;
    EXPECT_TRUE(last.ZWriteEnable) << "asked for by depthwrite";
    EXPECT_EQ(last.MaterialType, video::MATERIAL_TRANSPARENT_ALPHA_CHANNEL);
    EXPECT_EQ(last.MaterialTypeParam, 0.5f);
    EXPECT_EQ(last.ZBuffer, video::COMPARISON_LESS_EQUAL);

    for (const c8* cull : {"cull back", "cull front", "cull"})
    {
        // Removes the earlier nodes, whose draws would otherwise be counted in the check for one
        // draw.
        scene->clear();
        add(std::string("t\n{\n") + cull + "\n{\nmap $whiteimage\n}\n}\n");
        ASSERT_EQ(drawAt(0).size(), 1u);
        EXPECT_TRUE(driver->draws[0].material.BackfaceCulling) << cull;
    }
}

TEST_F(ShaderNode, EffectsWriteDepthOnlyWhereAsked)
{
    // In a solid shader the first stage drawn writes depth unasked. The name puts this one in the
    // effect pass, where a stage has to ask with depthwrite.
    add("fx/flame\n{\n{\nmap $whiteimage\n}\n{\nmap $redimage\n}\n{\nmap $blueimage\ndepthwrite\n}\n}\n");
    const std::vector<SDraw>& draws = drawAt(0);
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_FALSE(draws[0].material.ZWriteEnable);
    EXPECT_FALSE(draws[1].material.ZWriteEnable);
    EXPECT_TRUE(draws[2].material.ZWriteEnable);
}

TEST_F(ShaderNode, PolygonOffsetLowersTheProjectionWhileItDraws)
{
    // Gives the frame a real projection to lower. The check of element 10 against 1 below confirms
    // that one was set.
    scene->addCameraSceneNode(nullptr, core::vector3df(0, 0, -10), core::vector3df(0, 0, 0));
    add("s\n{\npolygonoffset\n{\nmap $whiteimage\n}\n}\n");
    const std::vector<SDraw>& draws = drawAt(0);
    ASSERT_EQ(draws.size(), 1u);
    // The camera's projection is back once the node has drawn.
    core::matrix4 lowered = driver->transforms[video::TRANSFORM_PROJECTION];
    EXPECT_NE(lowered[10], 1.0f);
    // Element 10 scales view Z into depth, so after a perspective divide by that Z each point
    // comes nearer by the same amount, about 0.0002. Comparing whole matrices shows that no other
    // element changes.
    lowered[10] -= 1.9999999e-4f;
    EXPECT_EQ(draws[0].projection, lowered);
}

TEST_F(ShaderNode, TexturesComeFromMapAnimmapOrClampmap)
{
    // The script's $lightmap stands for the second texture of the level material, which must be in
    // place before the node looks its textures up.
    level->getMaterial().TextureLayer[1].Texture = driver->addEmptyTexture({4, 4}, "lightmap", video::A8R8G8B8);
    CShaderScriptSceneNode* node =
        add("s\n{\n{\nanimmap 2 $redimage $blueimage $whiteimage\n}\n{\nmap $lightmap\n}\n"
            "{\nmap $checkerimage\nanimmap 8 $redimage\n}\n{\nanimmap 0 $redimage $blueimage\n}\n}\n");
    // Two changes a second give each texture 500 ms and the three of them a cycle of 1500 ms: 499
    // ms is floor(0.998) = 0, and 1500 ms is 3 modulo 3 = 0.
    for (const auto& [ms, name] : std::vector<std::pair<u32, const c8*>>{
             {0, "$redimage"}, {499, "$redimage"}, {500, "$blueimage"}, {1000, "$whiteimage"}, {1500, "$redimage"}})
    {
        const std::vector<SDraw>& draws = drawAt(ms);
        ASSERT_EQ(draws.size(), 4u);
        EXPECT_EQ(draws[0].material.TextureLayer[0].Texture, texture(name)) << ms;
        EXPECT_EQ(node->getMaterial(2).TextureLayer[0].Texture, texture(name)) << ms;
        EXPECT_EQ(draws[1].material.TextureLayer[0].Texture, texture("lightmap"));
        // A map line wins over an animmap line and does not animate.
        EXPECT_EQ(draws[2].material.TextureLayer[0].Texture, texture("$checkerimage"));
        // A frequency of 0 becomes one change in 10,000 seconds.
        EXPECT_EQ(draws[3].material.TextureLayer[0].Texture, texture("$redimage"));
    }
    // The float nearest 0.0001 lies just below it, so the change comes a fraction of a millisecond late.
    EXPECT_EQ(drawAt(9'999'999)[3].material.TextureLayer[0].Texture, texture("$redimage"));
    // 10,000.001 s times the float 0.0000999999975 is about 1.00000007, so the index has just
    // reached 1.
    EXPECT_EQ(drawAt(10'000'001)[3].material.TextureLayer[0].Texture, texture("$blueimage"));
}

TEST_F(ShaderNode, StagesWithoutALoadedTextureAreNotDrawn)
{
    // Three ways to end up without a texture: files that cannot be loaded, no map line, and
    // $lightmap when the level material has none. The good stage stands last, so a skipped stage
    // must not end the drawing.
    add("s\n{\n{\nanimmap 1 missing.tga other.tga\n}\n{\n}\n{\nmap $lightmap\n}\n{\nmap $whiteimage\n}\n}\n");
    const std::vector<SDraw>& draws = drawAt(0);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].material.TextureLayer[0].Texture, texture("$whiteimage"));
}

TEST_F(ShaderNode, NoMipMapsHoldsOnlyWhileTheNodeLoads)
{
    ASSERT_TRUE(driver->getTextureCreationFlag(video::TEXTURE_CREATE_MIP_MAPS));
    // The two nodes use different images, so each makes a texture and leaves an entry: false under
    // nomipmaps, then true because the flag was put back.
    add("s\n{\nnomipmaps\n{\nmap $redimage\n}\n}\n");
    add("t\n{\n{\nmap $blueimage\n}\n}\n");
    EXPECT_EQ(driver->mipMapsWhenMade, (std::vector<bool>{false, true}));
    EXPECT_TRUE(driver->getTextureCreationFlag(video::TEXTURE_CREATE_MIP_MAPS));
}

TEST_F(ShaderNode, ADeformationCarriesOverToLaterStages)
{
    // The wave has base 2 and amplitude 0, so the shift along X is 2 at any time, and corner 2
    // goes from (5, 10, 15) to (7, 10, 15). The second stage has no deformation of its own and
    // must still draw the moved corners.
    add("s\n{\n{\nmap $whiteimage\ndeformvertexes move 1 0 0 square 2 0 0 1\nrgbgen const 0 1 0\n}\n"
        "{\nmap $redimage\n}\n}\n");
    const std::vector<SDraw>& draws = drawAt(250);
    ASSERT_EQ(draws.size(), 2u);
    for (const SDraw& draw : draws)
        EXPECT_EQ(draw.vertices[2].position, core::vector3df(7, 10, 15));
    EXPECT_EQ(draws[0].vertices[0].color.color, 0xFF00FF00u);
    EXPECT_EQ(draws[1].vertices[0].color.color, 0xFFFFFFFFu) << "each stage starts from white";
}

TEST_F(ShaderNode, SpritesFaceTheCameraWhereverTheLevelIsMoved)
{
    // A square standing in the plane x = 0 and facing +X, moved with its node by 100 along X; the camera is
    // straight in front of it on -Z.
    auto side = levelBuffer({{0, -1, -1}, {0, 1, -1}, {0, 1, 1}, {0, -1, 1}});
    for (video::SVertexTwoCoords& v : side->vertices)
        v.normal.set(1, 0, 0);
    CShaderScriptSceneNode* node = add("s\n{\ndeformvertexes autosprite\n{\nmap $whiteimage\n}\n}\n", side.get());
    node->setPosition(node->getPosition() + core::vector3df(100, 0, 0));
    // Taken into the node's space, the 100 along X cancels and the camera is at (0, 0, -50),
    // straight ahead. Used untransformed, it would tilt the sprite and give its normal an X part.
    scene->addCameraSceneNode(nullptr, core::vector3df(100, 0, -50), core::vector3df(100, 0, 0));
    const std::vector<SDraw>& draws = drawAt(0);
    ASSERT_EQ(draws.size(), 1u);
    for (const video::SVertex& v : draws[0].vertices)
    {
        EXPECT_NEAR(v.normal.X, 0, 1e-5f);
        EXPECT_NEAR(v.normal.Z, -1, 1e-5f);
        EXPECT_NEAR(v.position.Z, 0, 1e-5f);
    }
}

TEST_F(ShaderNode, DebugDataDrawsNormalsWireAndBox)
{
    auto five = levelBuffer({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 2, 0}});
    five->vertices[4].color = video::SColor(0xFF123456);
    CShaderScriptSceneNode* node = add("s\n{\n{\nmap $whiteimage\n}\n}\n", five.get());
    node->setDebugDataVisible(DEBUG_NORMALS | DEBUG_WIRE_OVERLAY | DEBUG_BOX);
    // Held by value, since the second drawAt of this test refills the driver's list.
    const std::vector<SDraw> draws = drawAt(0);

    // The stage, the wire overlay, then one arrow of several buffers per vertex.
    ASSERT_GT(draws.size(), 2u + 5u);
    EXPECT_TRUE(draws[1].material.Wireframe);
    // The number of buffers in an arrow is derived: two would make 2 + 5 x 2 = 12 draws. The next
    // check fails if the division leaves a remainder.
    const u32 perArrow = u32(draws.size() - 2) / 5;
    ASSERT_EQ(draws.size(), 2 + 5 * perArrow);
    const u32 colors[5] = {0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    for (u32 v = 0; v < 5; ++v)
    {
        const SDraw& arrow = draws[2 + v * perArrow];
        EXPECT_EQ(arrow.material.EmissiveColor.color, colors[v]) << v;
        EXPECT_TRUE(arrow.material.Lighting);
        // Upright arrows turned onto the normal (0, 0, -1), standing on their vertex.
        core::vector3df up(0, 1, 0);
        arrow.world.rotateVect(up);
        EXPECT_NEAR(up.Z, -1, 1e-6f);
        // Compared with the level position and not the centred one, so the node's offset has to be
        // part of the world matrix.
        const core::vector3df foot = arrow.world.getTranslation();
        EXPECT_NEAR(foot.getDistanceFrom(five->vertices[v].position), 0, 1e-6f) << v;
    }
    ASSERT_EQ(driver->boxes.size(), 1u);
    EXPECT_EQ(driver->boxes[0], std::make_pair(node->getBoundingBox(), video::SColor(0xFFFF0000)));

    // Counted after the first node has drawn its arrows, when their mesh is already cached. The
    // second node has no stage, so it draws arrows alone.
    const u32 meshes = scene->getMeshCache()->getMeshCount();
    add("t\n{\n}\n")->setDebugDataVisible(DEBUG_NORMALS);
    drawAt(0);
    EXPECT_EQ(scene->getMeshCache()->getMeshCount(), meshes) << "the arrow mesh is shared";
}

/// Keeps nothing: the frames are read back from the driver.
struct NoPresenter : video::IImagePresenter
{
    bool present(video::IImage*, void*, const core::rect<s32>*) override { return true; }
};

/// The basic software driver looking at a square of side 2 one unit before the camera's target.
struct ShaderPixels : ::testing::Test
{
    ShaderPixels()
    {
        SystemClock::stopTimer();
        scene->addCameraSceneNode(nullptr, core::vector3df(0, 0, -4), core::vector3df(0, 0, 0));
    }
    ~ShaderPixels() override { SystemClock::startTimer(); }

    // Returns void because ASSERT_NE works only in such a function. The buffer is stored in the
    // fixture so that it outlives the call.
    void add(const std::string& text, const std::vector<core::vector3df>& corners)
    {
        quake3::parseShaderScript(text, table);
        level = levelBuffer(corners);
        ASSERT_NE(scene->addQuake3ShaderSceneNode(level.get(), table.get(table.size() - 1)), nullptr);
    }
    video::SColor pixelAt(u32 ms, u32 x, u32 y)
    {
        SystemClock::setTime(ms);
        // Clears colour and depth. Opaque black then marks a pixel that nothing covered.
        driver->beginScene(true, true, video::SColor(0xFF000000), video::SExposedWindowData(), nullptr);
        scene->drawAll();
        auto frame = adopt(driver->createScreenShot(video::A8R8G8B8));
        return frame->getPixel(x, y);
    }

    // Declared before the driver, which is given its address, so it is also destroyed after the
    // driver.
    NoPresenter presenter;
    RefPtr<video::IVideoDriver> driver = adopt(video::createSoftwareDriver({64, 64}, false, nullptr, &presenter));
    // There is no file system, so the shaders of these tests use built-in $ images.
    RefPtr<ISceneManager> scene = adopt(createSceneManager(driver.get(), nullptr));
    CShaderTable table{nullptr};
    RefPtr<CMeshBuffer<video::SVertexTwoCoords>> level;
};

const std::vector<core::vector3df> Square = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};

TEST_F(ShaderPixels, AnAnimatedMapChangesTheColourOnScreen)
{
    add("s\n{\ncull none\n{\nanimmap 1 $redimage $blueimage\n}\n}\n", Square);
    // One change a second: 200 ms shows image 0, 1200 ms image 1, and 2200 ms is floor(2.2) modulo
    // 2 = 0 again. The limits of 200 and 50 leave room for rounding in the renderer.
    const video::SColor red = pixelAt(200, 32, 32), blue = pixelAt(1200, 32, 32), again = pixelAt(2200, 32, 32);
    EXPECT_GT(red.getRed(), 200u);
    EXPECT_LT(red.getBlue(), 50u);
    EXPECT_GT(blue.getBlue(), 200u);
    EXPECT_LT(blue.getRed(), 50u);
    EXPECT_EQ(again, red);
    EXPECT_EQ(pixelAt(200, 2, 2).color, 0xFF000000u) << "outside the square";
}

TEST_F(ShaderPixels, AMovedSurfaceLeavesItsPlace)
{
    // Half a square, moved right by 1.5 when the square wave is up and left back when it is down.
    add("s\n{\ncull none\ndeformvertexes move 1 0 0 square 0 1.5 0 1\n{\nmap $whiteimage\n}\n}\n",
        {{-1, -1, 0}, {-1, 1, 0}, {0, 1, 0}, {0, -1, 0}});
    // The surface goes from x = -1..0 to 0.5..1.5 at 250 ms and to -2.5..-1.5 at 750 ms. The wave
    // has no resting value between, so the column left is background both times while right and
    // farLeft are covered in turn.
    const u32 farLeft = 10, left = 20, right = 44;
    EXPECT_EQ(pixelAt(250, left, 32).color, 0xFF000000u);
    EXPECT_GT(pixelAt(250, right, 32).getRed(), 200u);
    EXPECT_EQ(pixelAt(750, left, 32).color, 0xFF000000u);
    EXPECT_GT(pixelAt(750, farLeft, 32).getRed(), 200u);
}

/// The Corvid driver, 128 x 128, close before a square that fills its whole screen.
struct CorvidShaderPixels : ::testing::Test
{
    // The driver needs filled-in parameters, so it is made in the body, and the scene after it.
    CorvidShaderPixels()
    {
        SystemClock::stopTimer();
        SDeviceCreationParameters parameters;
        parameters.WindowSize = {128, 128};
        parameters.DepthBits = 16;
        driver = adopt(video::createCorvidDriver(parameters, nullptr, &presenter));
        scene = adopt(createSceneManager(driver.get(), nullptr));
        scene->addCameraSceneNode(nullptr, core::vector3df(0, 0, -1.2f), core::vector3df(0, 0, 0));
    }
    ~CorvidShaderPixels() override { SystemClock::startTimer(); }

    void add(const std::string& text)
    {
        quake3::parseShaderScript(text, table);
        level = levelBuffer(Square);
        ASSERT_NE(scene->addQuake3ShaderSceneNode(level.get(), table.get(table.size() - 1)), nullptr);
    }
    // Returns the whole screen row by row, pixel (x, y) at y * 128 + x, so that two times can be
    // compared index by index.
    std::vector<u32> frameAt(u32 ms)
    {
        SystemClock::setTime(ms);
        driver->beginScene(true, true, video::SColor(0xFF000000), video::SExposedWindowData(), nullptr);
        scene->drawAll();
        auto frame = adopt(driver->createScreenShot(video::A8R8G8B8));
        std::vector<u32> pixels;
        for (u32 y = 0; y < 128; ++y)
            for (u32 x = 0; x < 128; ++x)
                pixels.push_back(frame->getPixel(x, y).color);
        return pixels;
    }

    NoPresenter presenter;
    RefPtr<video::IVideoDriver> driver;
    RefPtr<ISceneManager> scene;
    CShaderTable table{nullptr};
    RefPtr<CMeshBuffer<video::SVertexTwoCoords>> level;
};

TEST_F(CorvidShaderPixels, HoursOfTimeDrawWhatTheFirstSecondsDraw)
{
    // Each stage moves by whole textures, turns and cycles in ten hours, so the picture must come back.
    constexpr u32 TenHours = 10 * 3600 * 1000;
    // Over 36,000 s a scroll of 0.5 a second makes 18,000 textures, 10 degrees a second 1000 turns
    // and a wave of 0.25 a second 9000 cycles. A rate added here must come out whole too.
    const c8* stages[] = {
        "tcmod scroll 0.5 0.25",
        "tcmod rotate 10",
        "tcmod turb 0 0.1 0 0.5",
        "tcmod stretch sin 1 0.2 0 0.5",
        "tcmod scale 2 2\ntcmod scroll 0.5 0.25\ntcmod rotate 30",
        "rgbgen wave sin 0.5 0.5 0 0.25\ntcmod scroll 0.125 0",
    };
    for (const c8* stage : stages)
    {
        add(std::string("s\n{\ncull none\n{\nmap $checkerimage\n") + stage + "\n}\n}\n");
        const std::vector<u32> early = frameAt(1300), late = frameAt(TenHours + 1300);
        // Two empty frames would be equal as well, so the early one must show something besides
        // background.
        EXPECT_NE(std::count(early.begin(), early.end(), 0xFF000000u), 128 * 128) << stage << ": nothing drawn";
        size_t differing = 0;
        for (size_t i = 0; i < early.size(); ++i)
            differing += early[i] != late[i];
        EXPECT_EQ(differing, 0u) << stage;
        // Takes the camera away along with the node, so the next stage needs a new one.
        scene->clear();
        scene->addCameraSceneNode(nullptr, core::vector3df(0, 0, -1.2f), core::vector3df(0, 0, 0));
    }
}

} // namespace
} // namespace kel::scene
