/*
 * Checks the cube, sphere and volume light scene nodes from outside, through their interfaces and
 * through what a recording driver was asked to draw. A test builds its nodes in a fresh
 * test::CallFixture, changes them by setters or attributes, and then either reads the state back
 * or runs a frame and inspects the recorded calls and shadow volumes. Two helpers feed
 * deserializeAttributes: one builds a sparse set, where unlisted values are missing, the other
 * starts from the node's current values. Rebuilding is detected by comparing mesh or buffer
 * addresses, so the old object has to be held while the new one is made. Tests that run a frame
 * call look() first; those that only read node state leave it out.
 */
#include "GeometryAssertions.h"
#include "ShapeTesting.h"
#include "kel/scene/ILightSceneNode.h"
#include "kel/scene/IMeshGenerator.h"
#include "kel/scene/IMeshSceneNode.h"
#include "kel/scene/IShadowVolumeSceneNode.h"
#include "kel/scene/IVolumeLightSceneNode.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kel::scene
{
namespace
{

using core::vector3df;
using test::SDrawCall;

// Only the listed names exist in the result, so a node reading it meets every other value as
// missing. That is how the tests reach the lower bounds and the fallbacks for absent values.
RefPtr<io::IAttributes> attributes(std::initializer_list<std::pair<const c8*, f32>> floats,
                                   std::initializer_list<std::pair<const c8*, s32>> ints = {})
{
    auto out = adopt(io::createAttributes());
    for (const auto& [name, value] : floats)
        out->addFloat(name, value);
    for (const auto& [name, value] : ints)
        out->addInt(name, value);
    return out;
}

/// Reads the node's own attributes back with some of them changed.
void reread(ISceneNode& node, std::initializer_list<std::pair<const c8*, f32>> floats,
            std::initializer_list<std::pair<const c8*, s32>> ints = {})
{
    // Starting from the complete current set means names that are not listed keep their values. A
    // sparse set from attributes() would instead push a left-out size down to its lower bound.
    auto in = test::attributesOf(node);
    for (const auto& [name, value] : floats)
        in->setFloat(name, value);
    for (const auto& [name, value] : ints)
        in->setInt(name, value);
    node.deserializeAttributes(in.get());
}

/// The mesh drawn by the node's first buffer: held, so that a replaced mesh keeps its address.
RefPtr<IMesh> meshOf(IMeshSceneNode& node) { return RefPtr<IMesh>(node.getMesh()); }

TEST(CubeSceneNode, DrawsItsBufferInPlaceWithItsOwnMaterialAndTheDebugDataInOrder)
{
    test::CallFixture f;
    f.look();
    // The position and rotation make the absolute transformation differ from identity, so the
    // world matrix check below cannot pass by accident.
    IMeshSceneNode* cube = f.scene->addCubeSceneNode(10, nullptr, -1, vector3df(1, 2, 3), vector3df(0, 30, 0));
    ASSERT_NE(cube, nullptr);
    // A recognisable value, set through the node and looked for in the recorded call, shows that
    // the node's own material was used.
    cube->getMaterial(0).Shininess = 7;
    // The order in this mask has no meaning. The calls must come out as box, buffer box, normals,
    // wireframe, whichever way the bits are written.
    cube->setDebugDataVisible(DEBUG_BOX | DEBUG_NORMALS | DEBUG_WIRE_OVERLAY | DEBUG_BUFFER_BOXES);
    f.frame();

    IMeshBuffer* buffer = cube->getMesh()->getMeshBuffer(0);
    // The cube is centred on its origin, so size 10 reaches from -5 to 5 on each axis.
    EXPECT_TRUE(test::near(buffer->getBoundingBox().MinEdge, vector3df(-5, -5, -5), 1e-6f));
    EXPECT_TRUE(test::near(buffer->getBoundingBox().MaxEdge, vector3df(5, 5, 5), 1e-6f));
    const auto& calls = f.driver->calls;
    // One call for the mesh itself and one for each of the four debug bits. This has to be an
    // ASSERT, because the lines below index up to calls[4].
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].kind, SDrawCall::MESH_BUFFER);
    // Comparing addresses rather than contents proves that the buffer is drawn in place and not as
    // a copy.
    EXPECT_EQ(calls[0].buffer.get(), buffer);
    EXPECT_EQ(calls[0].material.Shininess, 7);
    EXPECT_EQ(calls[0].pass, RENDER_PASS_SOLID);
    EXPECT_EQ(calls[0].world, cube->getAbsoluteTransformation());
    // Box, buffer box, normals, wireframe: the debug drawing is unlit.
    EXPECT_EQ(calls[1].kind, SDrawCall::BOX);
    EXPECT_EQ(calls[1].color, video::SColor(0xFFFFFFFF));
    EXPECT_EQ(calls[2].kind, SDrawCall::BOX);
    EXPECT_EQ(calls[2].color, video::SColor(0xFFBE8080));
    EXPECT_EQ(calls[3].kind, SDrawCall::NORMALS);
    EXPECT_EQ(calls[4].kind, SDrawCall::MESH_BUFFER);
    EXPECT_TRUE(calls[4].material.Wireframe);
    EXPECT_FALSE(calls[4].material.Lighting);
    EXPECT_EQ(calls[1].box, buffer->getBoundingBox());
}

TEST(CubeSceneNode, HalfTransparencyDrawsAdditivelyButRegistersByItsStoredMaterial)
{
    test::CallFixture f;
    f.look();
    IMeshSceneNode* cube = f.scene->addCubeSceneNode(10);
    // The additive type must appear only in the material handed to the driver. The pass is chosen
    // from the stored material, which stays solid, so the call is still recorded in the solid
    // pass.
    cube->setDebugDataVisible(DEBUG_HALF_TRANSPARENCY);
    f.frame();
    ASSERT_EQ(f.driver->of(SDrawCall::MESH_BUFFER).size(), 1u);
    EXPECT_EQ(f.driver->calls[0].material.MaterialType, video::MATERIAL_TRANSPARENT_ADD);
    EXPECT_EQ(f.driver->calls[0].pass, RENDER_PASS_SOLID);
    EXPECT_EQ(cube->getMaterial(0).MaterialType, video::MATERIAL_SOLID);

    // A material whose renderer blends moves the cube to the transparent pass.
    cube->setDebugDataVisible(DEBUG_OFF);
    cube->getMaterial(0).MaterialType = 10;
    f.frame();
    // Again exactly one call after a second frame, so the recorded calls are those of the latest
    // frame and need no clearing in between.
    ASSERT_EQ(f.driver->calls.size(), 1u);
    EXPECT_EQ(f.driver->calls[0].pass, RENDER_PASS_TRANSPARENT);

    // Hidden, neither it nor its children register.
    IMeshSceneNode* child = f.scene->addCubeSceneNode(1, cube);
    cube->setVisible(false);
    f.frame();
    EXPECT_TRUE(f.driver->calls.empty());
    EXPECT_NE(child, nullptr);
}

TEST(SphereSceneNode, DrawsItsBufferAndHonoursOnlyTheBoxBit)
{
    test::CallFixture f;
    f.look();
    IMeshSceneNode* sphere = f.scene->addSphereSceneNode(5, 16, nullptr, -1, vector3df(0, 4, 0));
    ASSERT_NE(sphere, nullptr);
    // The same request on a cube would add normals, wireframe and more. Here only the box may
    // follow the mesh, and the solid material type checked below shows that half transparency is
    // ignored as well.
    sphere->setDebugDataVisible(DEBUG_FULL);
    f.frame();
    const auto& calls = f.driver->calls;
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, SDrawCall::MESH_BUFFER);
    EXPECT_EQ(calls[0].material.MaterialType, video::MATERIAL_SOLID);
    EXPECT_EQ(calls[0].world, sphere->getAbsoluteTransformation());
    EXPECT_EQ(calls[1].kind, SDrawCall::BOX);
    EXPECT_EQ(calls[1].color, video::SColor(0xFFFFFFFF));
    EXPECT_TRUE(test::near(sphere->getBoundingBox().MinEdge, vector3df(-5, -5, -5), 1e-4f));
    EXPECT_TRUE(test::near(sphere->getBoundingBox().MaxEdge, vector3df(5, 5, 5), 1e-4f));
    // 16 segments around and 16 from pole to pole.
    EXPECT_GE(sphere->getMesh()->getMeshBuffer(0)->getVertexCount(), 16u * 15);
}

TEST(GeneratedMeshNodes, HandOutTheBuffersOwnMaterialAndOnlyIt)
{
    test::CallFixture f;
    IMeshSceneNode* cube = f.scene->addCubeSceneNode(10);
    IMeshSceneNode* sphere = f.scene->addSphereSceneNode(5, 16);
    for (IMeshSceneNode* node : {cube, sphere})
    {
        EXPECT_EQ(node->getMaterialCount(), 1u);
        // Same object, not an equal copy: a change made through getMaterial reaches the buffer
        // that is drawn.
        EXPECT_EQ(&node->getMaterial(0), &node->getMesh()->getMeshBuffer(0)->getMaterial());
        const IMesh* mesh = node->getMesh();
        const RefPtr<IMesh> other = adopt(f.scene->getMeshGenerator()->createCubeMesh());
        node->setMesh(other.get());
        EXPECT_EQ(node->getMesh(), mesh) << "the mesh cannot be replaced from outside";
        // The request is ignored and the flag stays false, since the node always hands out the
        // buffer's material.
        node->setReadOnlyMaterials(true);
        EXPECT_FALSE(node->isReadOnlyMaterials());
    }
    // An index past the count is answered differently by the two nodes: the cube falls back to its
    // only material, while the sphere returns some other object. Writing through the sphere's
    // result therefore does not change what it draws.
    EXPECT_EQ(&cube->getMaterial(5), &cube->getMaterial(0));
    EXPECT_NE(&sphere->getMaterial(5), &sphere->getMaterial(0));
}

TEST(CubeSceneNode, ReadsItsSizeAndKeepsTheMaterialAcrossANewMesh)
{
    struct Case
    {
        const c8* what;
        bool present;
        f32 size;
        f32 expected;
    };
    // Sizes have a lower bound of 0.0001. Zero, -3, 1e-5 and a missing value all end there, while
    // 20 passes unchanged. Each result differs from the initial 10, so every case must produce a
    // new mesh.
    const Case cases[] = {
        {"zero", true, 0, 0.0001f},     {"negative", true, -3, 0.0001f}, {"missing", false, 0, 0.0001f},
        {"tiny", true, 1e-5f, 0.0001f}, {"larger", true, 20, 20},
    };
    for (const Case& c : cases)
    {
        test::CallFixture f;
        IMeshSceneNode* cube = f.scene->addCubeSceneNode(10);
        cube->getMaterial(0).TextureLayer[0].Texture = reinterpret_cast<video::ITexture*>(&f);
        const RefPtr<IMesh> before = meshOf(*cube);
        // The temporary attribute set lives until the end of the full expression, so the raw
        // pointer from get() stays valid for the whole call.
        cube->deserializeAttributes(c.present ? attributes({{"Size", c.size}}).get() : attributes({}).get());
        EXPECT_NE(cube->getMesh(), before.get()) << c.what;
        // Half the smallest size is only 0.00005, which is why the tolerance has to be as tight as
        // 1e-9.
        EXPECT_NEAR(cube->getBoundingBox().MaxEdge.X, c.expected / 2, 1e-9f) << c.what;
        EXPECT_EQ(test::attributesOf(*cube)->getFloat("Size"), c.expected) << c.what;
        EXPECT_EQ(cube->getMaterial(0).TextureLayer[0].Texture, reinterpret_cast<video::ITexture*>(&f)) << c.what;
    }
    // The size it has already leaves mesh and material alone.
    test::CallFixture f;
    IMeshSceneNode* cube = f.scene->addCubeSceneNode(10);
    const RefPtr<IMesh> before = meshOf(*cube);
    cube->deserializeAttributes(attributes({{"Size", 10}}).get());
    EXPECT_EQ(cube->getMesh(), before.get());
}

TEST(SphereSceneNode, ReadsItsShapeWithTheOlderSingleCountAndATolerance)
{
    struct Case
    {
        const c8* what;
        f32 radius;
        std::vector<std::pair<const c8*, s32>> counts;
        s32 x, y;
        bool rebuilt;
    };
    // The single PolyCount fills both directions only when neither newer count gives a value: 24
    // alone yields 24 and 24, but X 0 with Y 5 stays 0 and 5 although PolyCount says 9. For the
    // radius, 5.0000005f is stored as the next float above 5, about 5.00000048, so an exact
    // comparison would rebuild where the tolerance must not.
    const Case cases[] = {
        {"only the older count", 5, {{"PolyCount", 24}}, 24, 24, true},
        {"a zero count beside another", 5, {{"PolyCountX", 0}, {"PolyCountY", 5}, {"PolyCount", 9}}, 0, 5, true},
        {"the same shape", 5, {{"PolyCountX", 16}, {"PolyCountY", 16}}, 16, 16, false},
        {"a radius within the tolerance", 5.0000005f, {{"PolyCountX", 16}, {"PolyCountY", 16}}, 16, 16, false},
        {"a radius past the tolerance", 5.00001f, {{"PolyCountX", 16}, {"PolyCountY", 16}}, 16, 16, true},
    };
    for (const Case& c : cases)
    {
        test::CallFixture f;
        IMeshSceneNode* sphere = f.scene->addSphereSceneNode(5, 16);
        // Must survive in every row, whether the mesh is rebuilt or kept.
        sphere->getMaterial(0).Shininess = 3;
        const RefPtr<IMesh> before = meshOf(*sphere);
        auto in = attributes({{"Radius", c.radius}});
        for (const auto& [name, value] : c.counts)
            in->addInt(name, value);
        sphere->deserializeAttributes(in.get());
        auto out = test::attributesOf(*sphere);
        EXPECT_EQ(out->getInt("PolyCountX"), c.x) << c.what;
        EXPECT_EQ(out->getInt("PolyCountY"), c.y) << c.what;
        EXPECT_EQ(sphere->getMesh() != before.get(), c.rebuilt) << c.what;
        EXPECT_EQ(sphere->getMaterial(0).Shininess, 3) << c.what;
    }
    test::CallFixture f;
    IMeshSceneNode* sphere = f.scene->addSphereSceneNode(5, 16);
    // With no radius in the set, the sphere falls to the same lower bound of 0.0001 as the cube's
    // size.
    sphere->deserializeAttributes(attributes({}, {{"PolyCount", 8}}).get());
    EXPECT_EQ(test::attributesOf(*sphere)->getFloat("Radius"), 0.0001f);
}

TEST(GeneratedMeshNodes, CastAStencilShadowThatFollowsANewShape)
{
    test::CallFixture f;
    f.look();
    IMeshSceneNode* cube = f.scene->addCubeSceneNode(10);
    IShadowVolumeSceneNode* shadow = cube->addShadowVolumeSceneNode(nullptr, 7, false, 1000);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->getParent(), cube);
    EXPECT_EQ(shadow->getId(), 7);
    // Standing directly above the cube, the light sees only the top face, which makes the expected
    // outline easy to state.
    f.scene->addLightSceneNode(nullptr, vector3df(0, 100, 0), video::SColorf(1, 1, 1, 1), 100);

    // Lit from above, the outline is the four top edges: at the half size, before and after the size changes.
    for (f32 size : {10.0f, 20.0f})
    {
        // The first round writes the size the cube already has, so nothing is rebuilt; the second
        // doubles it and gives the cube a new mesh, which the shadow has to pick up.
        reread(*cube, {{"Size", size}});
        EXPECT_EQ(shadow->getBoundingBox(), cube->getBoundingBox()) << "at once, not only when next drawn";
        // Emptied by hand so that the count below covers the coming frame alone.
        f.driver->volumes.clear();
        f.frame();
        ASSERT_EQ(f.driver->volumes.size(), 1u) << size;
        const auto& volume = f.driver->volumes[0];
        // Each of the four outline edges is extruded into a quad of two triangles, six vertices,
        // giving 24 in all.
        ASSERT_EQ(volume.size(), 4u * 6) << size;
        for (size_t i = 0; i < volume.size(); i += 6)
        {
            // The first vertex of each group of six lies on the cube itself, at the top: Y is 5
            // for size 10 and 10 for size 20. On the rim of that square at least one of X and Z
            // also has the half size as its magnitude, hence the maximum of the two.
            EXPECT_NEAR(volume[i].Y, size / 2, 1e-4f) << size;
            EXPECT_NEAR(std::max(std::fabs(volume[i].X), std::fabs(volume[i].Z)), size / 2, 1e-4f) << size;
        }
    }

    // Removing the shadow child ends the shadow.
    EXPECT_TRUE(cube->removeChild(shadow));
    EXPECT_TRUE(cube->getChildren().empty());
    f.driver->volumes.clear();
    f.frame();
    EXPECT_TRUE(f.driver->volumes.empty());
    // A node is not its own child, so there is nothing to remove and the result is false.
    EXPECT_FALSE(cube->removeChild(cube));

    // Without a stencil buffer there is no shadow.
    f.driver->stencil = false;
    IMeshSceneNode* sphere = f.scene->addSphereSceneNode(5, 16);
    // The refusal comes when the shadow is requested: null is returned and no child is left
    // behind.
    EXPECT_EQ(sphere->addShadowVolumeSceneNode(), nullptr);
    EXPECT_TRUE(sphere->getChildren().empty());
}

TEST(GeneratedMeshNodes, ClonesHaveTheShapeTheMaterialAndAShadowOfTheirOwn)
{
    test::CallFixture f;
    f.look();
    IMeshSceneNode* cube =
        f.scene->addCubeSceneNode(4, nullptr, 3, vector3df(1, 2, 3), vector3df(10, 20, 30), vector3df(2, 2, 2));
    IMeshSceneNode* sphere = f.scene->addSphereSceneNode(2, 12, nullptr, 4, vector3df(-1, 0, 0));
    // Makes the two counts differ, 12 and 6, so a clone that carried one count over to both
    // directions would be noticed.
    reread(*sphere, {}, {{"PolyCountY", 6}});
    f.scene->addLightSceneNode(nullptr, vector3df(0, 100, 0), video::SColorf(1, 1, 1, 1), 100);
    for (IMeshSceneNode* node : {cube, sphere})
    {
        node->getMaterial(0).MaterialType = video::MATERIAL_LIGHTMAP;
        node->addShadowVolumeSceneNode(nullptr, 9, false, 500);
        auto* copy = static_cast<IMeshSceneNode*>(node->clone());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->getParent(), node->getParent());
        EXPECT_EQ(copy->getType(), node->getType());
        EXPECT_EQ(test::describe(*test::attributesOf(*copy)), test::describe(*test::attributesOf(*node)));
        EXPECT_EQ(copy->getMaterial(0), node->getMaterial(0));
        // The copy needs a mesh of its own; with a shared one, changing the material of either
        // node would change both.
        EXPECT_NE(copy->getMesh(), node->getMesh());
        ASSERT_EQ(copy->getChildren().size(), 1u);
        const ISceneNode* shadow = copy->getChildren().begin()->get();
        EXPECT_EQ(shadow->getType(), SCENE_NODE_SHADOW_VOLUME);
        EXPECT_EQ(shadow->getId(), 9);
    }
    // Two shadows from the originals and two from the copies, each copy's where it is.
    f.frame();
    EXPECT_EQ(f.driver->volumes.size(), 4u);
}

TEST(VolumeLightSceneNode, DrawsTheGeneratorsLightInTheTransparentPass)
{
    test::CallFixture f;
    f.look();
    IVolumeLightSceneNode* light = f.scene->addVolumeLightSceneNode(nullptr, -1, 8, 4, video::SColor(0xFF102030),
                                                                    video::SColor(0x00405060), vector3df(0, -3, 0));
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->getType(), SCENE_NODE_VOLUME_LIGHT);
    EXPECT_EQ(light->getMaterialCount(), 1u);
    // A cube with a solid material registers for the solid pass, so this setting shows that the
    // volume light does not consult its material for the pass.
    light->getMaterial(0).MaterialType = video::MATERIAL_SOLID;
    f.frame();
    ASSERT_EQ(f.driver->calls.size(), 1u);
    const SDrawCall& call = f.driver->calls[0];
    EXPECT_EQ(call.pass, RENDER_PASS_TRANSPARENT) << "whatever the material";
    EXPECT_EQ(call.world, light->getAbsoluteTransformation());

    // The generator's own light of the same values.
    const RefPtr<IMesh> expected = adopt(f.scene->getMeshGenerator()->createVolumeLightMesh(
        8, 4, video::SColor(0xFF102030), video::SColor(0x00405060), 8.0f, vector3df(1, 1.2f, 1)));
    const IMeshBuffer* want = expected->getMeshBuffer(0);
    // Equal counts are asserted first, because the loop uses one index for both buffers.
    ASSERT_EQ(call.buffer->getVertexCount(), want->getVertexCount());
    for (u32 i = 0; i < want->getVertexCount(); ++i)
        EXPECT_EQ(call.buffer->getPosition(i), want->getPosition(i));
    EXPECT_EQ(light->getBoundingBox(), expected->getBoundingBox());
}

TEST(VolumeLightSceneNode, ASetterRebuildsOnlyForANewValueAndKeepsTheMaterial)
{
    test::CallFixture f;
    f.look();
    IVolumeLightSceneNode* light = f.scene->addVolumeLightSceneNode();
    light->getMaterial(0).Shininess = 5;
    // Returns a counted reference, so the buffer outlives the call list it came from. While it is
    // held, a rebuilt buffer cannot reuse its address. The at() throws if nothing was drawn, which
    // fails the test.
    auto drawn = [&f]
    {
        f.frame();
        return f.driver->calls.at(0).buffer;
    };
    RefPtr<const IMeshBuffer> buffer = drawn();
    auto check = [&](const char* what, auto set, bool rebuilds)
    {
        set();
        const RefPtr<const IMeshBuffer> now = drawn();
        EXPECT_EQ(now != buffer, rebuilds) << what;
        EXPECT_EQ(now->getMaterial().Shininess, 5) << what;
        // Each step is compared with the one before it, so the order of the checks below matters.
        buffer = now;
    };
    // The node was created without arguments, so this is its initial foot colour; likewise 32 is
    // its initial U count further down.
    check(
        "the same foot colour", [&] { light->setFootColor(video::SColor(0x3300E6B4)); }, false);
    check(
        "another foot colour", [&] { light->setFootColor(video::SColor(0xFF0000FF)); }, true);
    check(
        "another tail colour", [&] { light->setTailColor(video::SColor(0xFF00FF00)); }, true);
    check(
        "the same U", [&] { light->setSubDivideU(32); }, false);
    // The setter stores zero as given and rebuilds. The lower bound of 1 for U, tested in the next
    // test, belongs to reading attributes and not to the setters.
    check(
        "no V at all", [&] { light->setSubDivideV(0); }, true);
    check(
        "another U", [&] { light->setSubDivideU(3); }, true);
    EXPECT_EQ(light->getSubDivideU(), 3u);
    EXPECT_EQ(light->getSubDivideV(), 0u);
    EXPECT_EQ(light->getFootColor(), video::SColor(0xFF0000FF));
    EXPECT_EQ(light->getTailColor(), video::SColor(0xFF00FF00));
}

TEST(VolumeLightSceneNode, ReadsItsValuesWithLowerBounds)
{
    struct Case
    {
        f32 distance;
        s32 u;
        f32 expectedDistance;
        s32 expectedU;
    };
    // The distance is at least 8 and U at least 1: 2.5 becomes 8 and 0 becomes 1, while 20 and 5
    // pass. NaN must also end at 8, though every ordered comparison with it is false. The -7 has
    // to be bounded while still signed, since as an unsigned count it would be huge.
    const Case cases[] = {{2.5f, 0, 8, 1}, {20, 5, 20, 5}, {std::nanf(""), -7, 8, 1}};
    for (const Case& c : cases)
    {
        test::CallFixture f;
        IVolumeLightSceneNode* light = f.scene->addVolumeLightSceneNode();
        auto in = attributes({{"lpDistance", c.distance}}, {{"subDivideU", c.u}, {"subDivideV", 2}});
        in->addColor("footColor", video::SColor(0x11223344));
        in->addVector3d("lightDimension", vector3df(2, 3, 2));
        light->deserializeAttributes(in.get());
        auto out = test::attributesOf(*light);
        EXPECT_EQ(out->getFloat("lpDistance"), c.expectedDistance) << c.distance;
        EXPECT_EQ(out->getInt("subDivideU"), c.expectedU) << c.u;
        EXPECT_EQ(light->getFootColor(), video::SColor(0x11223344));
        // A colour left out of the set reads as zero; the tail colour from before is not kept.
        EXPECT_EQ(light->getTailColor(), video::SColor(0)) << "missing";
        EXPECT_EQ(out->getVector3d("lightDimension"), vector3df(2, 3, 2));
    }
}

TEST(VolumeLightSceneNode, AClonesLightHasAllItsValuesAndMaterial)
{
    test::CallFixture f;
    IVolumeLightSceneNode* light =
        f.scene->addVolumeLightSceneNode(nullptr, 5, 6, 7, video::SColor(0x80102030), video::SColor(0x01020304),
                                         vector3df(1, 2, 3), vector3df(0, 45, 0), vector3df(1, 2, 1));
    auto in = test::attributesOf(*light);
    // The dimension is not among the creation arguments used above, so it is changed through the
    // attributes.
    in->setVector3d("lightDimension", vector3df(2, 3, 2));
    light->deserializeAttributes(in.get());
    // Changes the distance alone: the set is read back from the node first, so the dimension just
    // written is kept. The value 20 is above the lower bound of 8 and is taken as it is.
    reread(*light, {{"lpDistance", 20.0f}});
    light->getMaterial(0).Thickness = 4;
    auto* copy = static_cast<IVolumeLightSceneNode*>(light->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(test::describe(*test::attributesOf(*copy)), test::describe(*test::attributesOf(*light)));
    EXPECT_EQ(copy->getMaterial(0), light->getMaterial(0));
    // Compares the generated geometry too, not only the stored values: a copy that took the values
    // without rebuilding its mesh would have a different box.
    EXPECT_EQ(copy->getBoundingBox(), light->getBoundingBox());
}

} // namespace
} // namespace kel::scene
