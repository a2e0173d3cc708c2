/*
 * Checks light, billboard, dummy transformation and empty scene nodes by running frames against a
 * driver that records what it is given. A test builds a fixture, changes a node through its
 * interface, calls frame() with a time and then reads the recorded lights, quads or lines. The
 * place of each frame() call matters: a radius or size changes the box at once, while a light's
 * direction, stored position and driver light follow only when the node registers in a frame.
 * Several tests also send a node through its attributes or clone() and compare the result with the
 * source.
 */
#include "AnimatorTesting.h"
#include "CapturingLogger.h"
#include "GeometryAssertions.h"
#include "kel/scene/IBillboardSceneNode.h"
#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/IDummyTransformationSceneNode.h"
#include "kel/scene/ILightSceneNode.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kel::scene
{
namespace
{

using core::vector3df;

// Attenuation and box both derive from the radius, at creation and again in setRadius(). The
// attenuation is (0, 1 / radius, 0), so 100 gives 0.01 and 10 gives 0.1. The box reaches radius *
// radius / 2 to each side, so 100 gives 5000 and 10 gives 50.
TEST(Light, StartsFromItsColourAndRadius)
{
    test::LightFixture f;
    ILightSceneNode* light =
        f.scene->addLightSceneNode(nullptr, vector3df(1, 2, 3), video::SColorf(1, 0.5f, 0, 1), 100, 7);
    const video::SLight& data = light->getLightData();
    EXPECT_EQ(light->getType(), SCENE_NODE_LIGHT);
    EXPECT_EQ(light->getId(), 7);
    // The expected specular colour is the light's colour mixed with 30 percent of white: 0.5 * 0.7
    // + 0.3 = 0.65 for green and 0 * 0.7 + 0.3 = 0.3 for blue.
    EXPECT_FLOAT_EQ(data.SpecularColor.g, 0.65f);
    EXPECT_FLOAT_EQ(data.SpecularColor.b, 0.3f);
    EXPECT_FLOAT_EQ(data.SpecularColor.a, 1.0f);
    EXPECT_TRUE(test::near(data.Attenuation, vector3df(0, 0.01f, 0)));
    EXPECT_EQ(data.Position, vector3df(1, 2, 3));
    EXPECT_EQ(light->getBoundingBox(), core::box3df(-5000, -5000, -5000, 5000, 5000, 5000));
    EXPECT_TRUE(light->getCastShadows());
    EXPECT_EQ(light->getLightType(), video::LIGHT_POINT);
    EXPECT_EQ(light->getAutomaticCulling(), u32(CULLING_OFF));

    light->setRadius(10);
    EXPECT_TRUE(test::near(light->getLightData().Attenuation, vector3df(0, 0.1f, 0)));
    EXPECT_EQ(light->getBoundingBox(), core::box3df(-50, -50, -50, 50, 50, 50));
}

TEST(Light, RegistrationFollowsTheNodesPlaceAndKind)
{
    test::LightFixture f;
    ILightSceneNode* light = f.scene->addLightSceneNode(nullptr, vector3df(0, 0, 0), video::SColorf(1, 1, 1, 1), 10);
    light->setRotation(vector3df(0, 90, 0)); // local Z onto world X
    light->setPosition(vector3df(4, 5, 6));
    light->setLightType(video::LIGHT_SPOT);
    EXPECT_EQ(light->getLightData().Direction, vector3df(0, 0, 1)); // only at the next registration
    f.frame(1000);
    EXPECT_TRUE(test::near(light->getLightData().Direction, vector3df(1, 0, 0)));
    EXPECT_EQ(light->getLightData().Position, vector3df(4, 5, 6));
    ASSERT_EQ(f.driver->lights.size(), 1u);
    EXPECT_EQ(f.driver->lights[0].Type, video::LIGHT_SPOT);

    // The node moves to (9, 9, 9) as well, but registering a directional light collapses its box
    // to zero and leaves the stored position at (4, 5, 6), the place of the last frame as a spot
    // light.
    light->setLightType(video::LIGHT_DIRECTIONAL);
    light->setPosition(vector3df(9, 9, 9));
    f.frame(1010);
    EXPECT_EQ(light->getBoundingBox(), core::box3df(0, 0, 0, 0, 0, 0));
    EXPECT_EQ(light->getLightData().Position, vector3df(4, 5, 6)); // a directional light keeps it
}

TEST(Light, VisibilitySwitchesOnlyItsOwnDriverLight)
{
    test::LightFixture f;
    ILightSceneNode* a = f.scene->addLightSceneNode();
    ILightSceneNode* b = f.scene->addLightSceneNode();
    b->setVisible(false); // before any frame: no driver light to switch
    f.frame(1000);
    ASSERT_EQ(f.driver->lights.size(), 1u);
    // Hiding switches the driver light off at once, before another frame. The entry itself leaves
    // the driver's list only when the next frame registers the lights anew.
    a->setVisible(false);
    EXPECT_FALSE(f.driver->lightsOn[0]);
    f.frame(1010);
    EXPECT_TRUE(f.driver->lights.empty());

    // b now is the only light in the driver's list; a is in no list and must leave it alone.
    b->setVisible(true);
    f.frame(1020);
    ASSERT_EQ(f.driver->lights.size(), 1u);
    // In the first frame a had entry 0, which now belongs to b. If a still acted on its old index,
    // this call would switch b off.
    a->setVisible(false);
    EXPECT_TRUE(f.driver->lightsOn[0]);
}

TEST(Light, AHiddenLightMadeVisibleByAFileStaysOn)
{
    test::LightFixture f;
    ILightSceneNode* light = f.scene->addLightSceneNode();
    light->setVisible(false);
    f.frame(1000);
    auto attributes = test::attributesOf(*light);
    attributes->setBool("Visible", true);
    // Visibility arrives through the attributes here and not through setVisible(), and the driver
    // light of the next frame must still be on.
    light->deserializeAttributes(attributes.get());
    f.frame(1010);
    EXPECT_TRUE(light->isVisible());
    ASSERT_EQ(f.driver->lights.size(), 1u);
    EXPECT_TRUE(f.driver->lightsOn[0]);
}

TEST(Light, AttributesKeepWhatAFileLeavesOut)
{
    test::LightFixture f;
    ILightSceneNode* light = f.scene->addLightSceneNode(nullptr, vector3df(0, 0, 0), video::SColorf(1, 0, 0, 1), 50);
    light->setLightType(video::LIGHT_SPOT);
    auto attributes = test::attributesOf(*light);
    EXPECT_STREQ(attributes->getEnum("LightType"), "Spot");
    // These attributes are blanked to stand for values a file does not have. The cone and falloff
    // checks below then expect what the light already had, 45 and 2.
    for (const c8* name : {"OuterCone", "InnerCone", "Falloff", "Attenuation"})
        attributes->setString(name, nullptr);
    // "Lamp" names no light type, so the light has to remain a spot light.
    attributes->setEnum("LightType", "Lamp", nullptr);
    attributes->setFloat("Radius", 20);
    // This value matches neither 1 / 50 nor 1 / 20, so a recomputation from the old or the new
    // radius would show. The box, in contrast, does follow the new radius: 20 * 20 / 2 = 200.
    light->getLightData().Attenuation = vector3df(1, 2, 3);
    light->deserializeAttributes(attributes.get());
    EXPECT_EQ(light->getLightType(), video::LIGHT_SPOT);
    EXPECT_EQ(light->getLightData().OuterCone, 45);
    EXPECT_EQ(light->getLightData().Falloff, 2);
    EXPECT_EQ(light->getLightData().Attenuation, vector3df(1, 2, 3)); // "Radius" does not recompute it
    EXPECT_EQ(light->getBoundingBox(), core::box3df(-200, -200, -200, 200, 200, 200));
}

TEST(Light, DebugLineOfADirectionalLightIsTurnedOnce)
{
    test::LightFixture f;
    ILightSceneNode* light = f.scene->addLightSceneNode(nullptr, vector3df(0, 0, 0), video::SColorf(1, 1, 1, 1), 10);
    light->setLightType(video::LIGHT_DIRECTIONAL);
    light->setRotation(vector3df(0, 90, 0));
    light->setDebugDataVisible(DEBUG_BOX);
    f.frame(1000);
    ASSERT_EQ(f.driver->lines.size(), 1u);
    // The recorded end point is in the space of the world matrix that was set for the line, so it
    // is transformed before the comparison. A quarter turn applied once takes +Z to +X and gives
    // (10, 0, 0); applied twice it would give (0, 0, -10).
    vector3df end = f.driver->lines[0].second;
    f.driver->lineWorlds[0].transformVect(end);
    EXPECT_TRUE(test::near(end, light->getLightData().Direction * 10, 1e-4f));
}

TEST(Light, ACloneHasTheRecordAndNoDriverLight)
{
    test::LightFixture f;
    ILightSceneNode* light = f.scene->addLightSceneNode(nullptr, vector3df(1, 1, 1), video::SColorf(0, 1, 0, 1), 30);
    light->setCastShadows(false);
    light->getLightData().InnerCone = 12;
    // This frame gives the source a driver light before it is cloned, so a copy that took over the
    // index would switch off the source's light below.
    f.frame(1000);
    auto* copy = static_cast<ILightSceneNode*>(light->clone());
    EXPECT_EQ(test::describe(*test::attributesOf(*copy)), test::describe(*test::attributesOf(*light)));
    EXPECT_EQ(copy->getBoundingBox(), light->getBoundingBox());
    copy->setVisible(false); // no driver light of its own yet
    EXPECT_TRUE(f.driver->lightsOn[0]);
}

// The camera sits on the -Z side and looks at the origin, where the billboard stands. Its right
// and up are therefore +X and +Y, and the expected corners can be read straight from half the
// size.
struct BillboardFixture : test::LightFixture
{
    ICameraSceneNode* camera = scene->addCameraSceneNode(nullptr, vector3df(0, 0, -100), vector3df(0, 0, 0));
    IBillboardSceneNode* billboard = scene->addBillboardSceneNode(nullptr, core::dimension2df(10, 20));

    /// The quad drawn in the next frame.
    std::vector<video::SVertex> drawn()
    {
        // Old quads are removed first, so an empty result means that this frame drew none.
        driver->quads.clear();
        frame(1000);
        return driver->quads.empty() ? std::vector<video::SVertex>() : driver->quads.back();
    }
};

// A height of up to 1e-6 counts as zero and becomes 1, while 2e-6 is kept. One edge may be zero,
// which makes a triangle, but if both are zero both become 1. The box reaches (height + wider
// edge) / 6 from the centre: 5, 0, 4 gives 9 / 6 = 1.5, and 6, 4, 2 gives 10 / 6.
TEST(Billboard, SizeRules)
{
    struct Case
    {
        f32 height, bottom, top;
        f32 expectHeight, expectBottom, expectTop, halfExtent;
    };
    const Case cases[] = {
        {5, 0, 4, 5, 0, 4, 1.5f},      {0, 0, 0, 1, 1, 1, 2.0f / 6},
        {1e-6f, 2, 2, 1, 2, 2, 0.5f},  {2e-6f, 2, 2, 2e-6f, 2, 2, (2 + 2e-6f) / 6},
        {6, 4, 2, 6, 4, 2, 10.0f / 6},
    };
    test::LightFixture f;
    IBillboardSceneNode* billboard = f.scene->addBillboardSceneNode();
    for (const Case& c : cases)
    {
        billboard->setSize(c.height, c.bottom, c.top);
        f32 h, b, t;
        billboard->getSize(h, b, t);
        EXPECT_EQ(h, c.expectHeight);
        EXPECT_EQ(b, c.expectBottom);
        EXPECT_EQ(t, c.expectTop);
        EXPECT_FLOAT_EQ(billboard->getBoundingBox().MaxEdge.X, c.halfExtent) << c.height << c.bottom << c.top;
    }
    billboard->setSize(core::dimension2df(0, 0));
    EXPECT_EQ(billboard->getSize(), core::dimension2df(1, 1));
    EXPECT_FLOAT_EQ(billboard->getBoundingBox().MaxEdge.Y, 1.0f / 3);
}

TEST(Billboard, FacesTheCameraAndShadesTopToBottom)
{
    BillboardFixture f;
    f.billboard->setColor(video::SColor(0xFFFF0000), video::SColor(0xFF0000FF));
    const std::vector<video::SVertex> quad = f.drawn();
    // The corners run from bottom right over top right and top left to bottom left. The index list
    // below splits them into two triangles that share the diagonal from 0 to 2.
    ASSERT_EQ(quad.size(), 4u);
    // Seen from -Z, +X is to the right and +Y up.
    EXPECT_TRUE(test::near(quad[0].position, vector3df(5, -10, 0)));
    EXPECT_TRUE(test::near(quad[1].position, vector3df(5, 10, 0)));
    EXPECT_TRUE(test::near(quad[2].position, vector3df(-5, 10, 0)));
    EXPECT_TRUE(test::near(quad[3].position, vector3df(-5, -10, 0)));
    EXPECT_TRUE(test::near(quad[0].normal, vector3df(0, 0, -1)));
    EXPECT_EQ(quad[1].color, video::SColor(0xFFFF0000));
    EXPECT_EQ(quad[0].color, video::SColor(0xFF0000FF));
    EXPECT_EQ(f.driver->quadIndices, (std::vector<u16>{0, 2, 1, 0, 3, 2}));
    // The corners are already in world space, so the world matrix must be the identity or the quad
    // would be placed twice.
    EXPECT_EQ(f.driver->transforms[video::TRANSFORM_WORLD], core::matrix4());

    video::SColor top, bottom;
    // With one argument the colour goes to both the top and the bottom edge.
    f.billboard->setColor(video::SColor(0xFF00FF00));
    f.billboard->getColor(top, bottom);
    EXPECT_EQ(top, video::SColor(0xFF00FF00));
    EXPECT_EQ(bottom, video::SColor(0xFF00FF00));
}

TEST(Billboard, ATriangleAndAnUpAlongTheViewKeepTheirHeight)
{
    BillboardFixture f;
    f.billboard->setSize(20, 0, 10); // a triangle pointing down
    std::vector<video::SVertex> quad = f.drawn();
    EXPECT_TRUE(test::near(quad[0].position, vector3df(0, -10, 0)));
    EXPECT_TRUE(test::near(quad[1].position, vector3df(5, 10, 0)));

    // Up along the view: the fallback (up.Y, up.X, up.Z) is the view itself, yet the quad keeps its area.
    f.billboard->setSize(core::dimension2df(10, 20));
    f.camera->setUpVector(vector3df(0, 0, 1));
    quad = f.drawn();
    // With no usable up vector the turn around the view axis is open, so only the edge lengths and
    // the right angle between them are checked, not the corner positions.
    const vector3df across = quad[1].position - quad[2].position, down = quad[0].position - quad[1].position;
    EXPECT_NEAR(across.getLength(), 10, 1e-4f);
    EXPECT_NEAR(down.getLength(), 20, 1e-4f);
    EXPECT_NEAR(across.dotProduct(down), 0, 1e-3f);
}

TEST(Billboard, NothingIsDrawnWithoutACamera)
{
    test::LightFixture f;
    f.scene->addBillboardSceneNode();
    f.frame(1000);
    EXPECT_TRUE(f.driver->quads.empty());
}

TEST(Billboard, FilesAndClonesKeepSizeColoursAndBox)
{
    BillboardFixture f;
    f.billboard->setSize(30, 40, 60);
    f.billboard->setColor(video::SColor(0xFFFF0000), video::SColor(0xFF0000FF));
    auto* copy = static_cast<IBillboardSceneNode*>(f.billboard->clone());
    EXPECT_EQ(test::describe(*test::attributesOf(*copy)), test::describe(*test::attributesOf(*f.billboard)));
    EXPECT_EQ(copy->getBoundingBox(), f.billboard->getBoundingBox());

    // An ordinary billboard, its top edge as wide as its bottom, read into one of the factory's size.
    auto attributes = test::attributesOf(*f.billboard);
    attributes->setFloat("Width", 300);
    attributes->setFloat("TopEdgeWidth", 300);
    attributes->setFloat("Height", 60);
    IBillboardSceneNode* read = f.scene->addBillboardSceneNode();
    read->deserializeAttributes(attributes.get());
    // The box has to use all the values that were read: (60 + 300) / 6 = 60.
    EXPECT_FLOAT_EQ(read->getBoundingBox().MaxEdge.X, 60);

    auto bare = adopt(io::createAttributes());
    // Unlike the light's cone and falloff, a billboard's values are not kept when they are absent.
    // The size ends as 1 by 1, as it does for a zero size, and the colour becomes 0.
    read->deserializeAttributes(bare.get());
    EXPECT_EQ(read->getSize(), core::dimension2df(1, 1));
    video::SColor top, bottom;
    read->getColor(top, bottom);
    EXPECT_EQ(top, video::SColor(0));
}

TEST(DummyTransformation, PlacesChildrenByItsMatrixAlone)
{
    test::LightFixture f;
    // Created before the calls below, because their messages are what it has to catch.
    test::CapturingLogger log;
    IDummyTransformationSceneNode* dummy = f.scene->addDummyTransformationSceneNode();
    EXPECT_EQ(dummy->getAutomaticCulling(), u32(CULLING_OFF));
    EXPECT_EQ(dummy->getBoundingBox(), core::box3df(-1, -1, -1, 1, 1, 1));
    ISceneNode* child = f.scene->addEmptySceneNode(dummy);
    // Only this matrix places the child. If the position set next counted as well, the child would
    // end at (100, 10, 0).
    dummy->getRelativeTransformationMatrix().setTranslation(vector3df(0, 10, 0));
    dummy->setPosition(vector3df(100, 0, 0));
    // The position is stored and can be read back. This read also causes the getPosition() message
    // checked below.
    EXPECT_EQ(dummy->getPosition(), vector3df(100, 0, 0));
    f.frame(1000);
    EXPECT_EQ(child->getAbsolutePosition(), vector3df(0, 10, 0));
    EXPECT_TRUE(log.has("CDummyTransformationSceneNode::setPosition() does not affect the relative "
                        "transformation."));
    EXPECT_TRUE(log.has("CDummyTransformationSceneNode::getPosition() does not contain the relative "
                        "transformation."));

    auto* copy = static_cast<IDummyTransformationSceneNode*>(dummy->clone());
    EXPECT_EQ(copy->getRelativeTransformationMatrix(), dummy->getRelativeTransformationMatrix());
    EXPECT_EQ(copy->getChildren().size(), 1u);
}

TEST(EmptyNode, RegistersForTheAutomaticPassWhileVisible)
{
    test::LightFixture f;
    ISceneNode* empty = f.scene->addEmptySceneNode();
    EXPECT_EQ(empty->getType(), SCENE_NODE_EMPTY);
    EXPECT_EQ(empty->getAutomaticCulling(), u32(CULLING_OFF));
    // The call is accepted outside a frame and before the scene has a camera.
    EXPECT_TRUE(f.scene->registerForRenderPass(empty, RENDER_PASS_SOLID));
    auto* child = f.scene->addBillboardSceneNode(empty);
    f.scene->addCameraSceneNode(nullptr, vector3df(0, 0, -50));
    // The child is visible itself, so the missing quad can come only from its hidden parent.
    // Showing the parent again brings the quad back without touching the child.
    empty->setVisible(false);
    f.frame(1000);
    EXPECT_TRUE(f.driver->quads.empty()); // its children do not register either
    empty->setVisible(true);
    f.frame(1010);
    EXPECT_EQ(f.driver->quads.size(), 1u);
    EXPECT_NE(empty->clone(), nullptr);
    (void)child;
}

} // namespace
} // namespace kel::scene
