#include "AnimatorTesting.h"
#include "CollisionTesting.h"
#include "GeometryAssertions.h"
#include "kel/scene/CFrameListMesh.h"
#include "kel/scene/IAnimatedMeshSceneNode.h"
#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/ILightSceneNode.h"
#include "kel/scene/IMeshGenerator.h"
#include "kel/scene/IMeshSceneNode.h"
#include "kel/scene/IShadowVolumeSceneNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace kel::scene
{
namespace
{

using core::vector3df;

struct ShadowFixture : test::LightFixture
{
    ICameraSceneNode* camera = scene->addCameraSceneNode(nullptr, vector3df(0, 0, -100), vector3df(0, 0, 0));
    RefPtr<IMesh> cube = adopt(scene->getMeshGenerator()->createCubeMesh(vector3df(10, 10, 10)));

    IMeshSceneNode* caster(IMesh* mesh, const vector3df& position = vector3df(0, 0, 0))
    {
        return scene->addMeshSceneNode(mesh, nullptr, -1, position);
    }
    ILightSceneNode* light(const vector3df& position, f32 radius = 100)
    {
        return scene->addLightSceneNode(nullptr, position, video::SColorf(1, 1, 1, 1), radius);
    }
    /// The volumes handed to the driver in the next frame.
    const std::vector<std::vector<vector3df>>& drawn()
    {
        driver->volumes.clear();
        frame(time += 10);
        return driver->volumes;
    }
    u32 time = 1000;
};

using Edge = std::pair<vector3df, vector3df>;

bool lessPoint(const vector3df& a, const vector3df& b) { return std::tie(a.X, a.Y, a.Z) < std::tie(b.X, b.Y, b.Z); }

/// The silhouette edges of a z-pass volume (six vertices an edge: a b a', b b' a'), each as its corners in
/// ascending order; the extruded corners checked against the light on the way.
std::vector<Edge> silhouette(const std::vector<vector3df>& volume, const vector3df& light, f32 extrusion)
{
    std::vector<Edge> edges;
    EXPECT_EQ(volume.size() % 6, 0u);
    for (size_t i = 0; i + 5 < volume.size(); i += 6)
    {
        const vector3df a = volume[i], b = volume[i + 1];
        EXPECT_EQ(volume[i + 3], b);
        EXPECT_EQ(volume[i + 5], volume[i + 2]);
        for (auto [corner, extruded] : {std::pair{a, volume[i + 2]}, std::pair{b, volume[i + 4]}})
        {
            vector3df away = corner - light;
            away.normalize();
            EXPECT_TRUE(test::near(extruded, corner + away * extrusion, 1e-3f));
        }
        edges.emplace_back(lessPoint(a, b) ? a : b, lessPoint(a, b) ? b : a);
    }
    std::sort(edges.begin(), edges.end(),
              [](const Edge& x, const Edge& y)
              { return lessPoint(x.first, y.first) || (x.first == y.first && lessPoint(x.second, y.second)); });
    return edges;
}

TEST(ShadowVolume, ACubesShadowFallsWhereGeometrySays)
{
    ShadowFixture f;
    IMeshSceneNode* node = f.caster(f.cube.get(), vector3df(20, 0, 0));
    ASSERT_NE(node->addShadowVolumeSceneNode(nullptr, -1, false, 1000), nullptr);
    f.light(vector3df(20, 100, 0));
    const auto& volumes = f.drawn();
    ASSERT_EQ(volumes.size(), 1u);
    EXPECT_FALSE(f.driver->volumeZFail[0]);
    EXPECT_EQ(f.driver->transforms[video::TRANSFORM_WORLD], node->getAbsoluteTransformation());

    // Lit from above, the cube's outline is its four top edges, extruded straight away from the light.
    const vector3df light(0, 100, 0); // in the cube's space
    const std::vector<Edge> edges = silhouette(volumes[0], light, 1000);
    const std::vector<Edge> top = {
        {{-5, 5, -5}, {-5, 5, 5}}, {{-5, 5, -5}, {5, 5, -5}}, {{-5, 5, 5}, {5, 5, 5}}, {{5, 5, -5}, {5, 5, 5}}};
    EXPECT_EQ(edges, top);
    // On a floor 50 below the cube's centre the shadow is the square of the light's similar triangles.
    const f32 half = 5 * 150.0f / 95;
    for (size_t i = 0; i < volumes[0].size(); i += 6)
    {
        const vector3df a = volumes[0][i], far = volumes[0][i + 2];
        const f32 t = (-50 - a.Y) / (far.Y - a.Y);
        const vector3df onFloor = a + (far - a) * t;
        EXPECT_NEAR(std::fabs(onFloor.X), half, 1e-3f);
        EXPECT_NEAR(std::fabs(onFloor.Z), half, 1e-3f);
    }
}

TEST(ShadowVolume, ZFailAddsCapsAndDropsAVolumeBeyondTheFarPlane)
{
    for (f32 extrusion : {1000.0f, 10000.0f})
    {
        ShadowFixture f;
        f.caster(f.cube.get())->addShadowVolumeSceneNode(nullptr, -1, true, extrusion);
        // Between the camera and the cube: the volume reaches away from the camera, towards the far plane.
        f.light(vector3df(0, 0, -50));
        const auto& volumes = f.drawn();
        ASSERT_EQ(volumes.size(), 1u);
        EXPECT_TRUE(f.driver->volumeZFail[0]);
        // Ten triangles face away from the light: a front and a back cap each, beside the four edges.
        EXPECT_EQ(volumes[0].size(), extrusion < 3000 ? 10u * 6 + 4 * 6 : 0u) << extrusion;
    }
}

TEST(ShadowVolume, OnlyShadowCastingLightsWithinTwiceTheirRadiusCount)
{
    struct Case
    {
        f32 distance;
        bool casts, expected;
    };
    const Case cases[] = {{200, true, true}, {200.1f, true, false}, {50, false, false}};
    for (const Case& c : cases)
    {
        ShadowFixture f;
        f.caster(f.cube.get())->addShadowVolumeSceneNode(nullptr, -1, false, 1000);
        f.light(vector3df(0, c.distance, 0))->setCastShadows(c.casts);
        EXPECT_EQ(f.drawn().size(), c.expected ? 1u : 0u) << c.distance;
    }
}

TEST(ShadowVolume, ShadowsGoWithTheirLightsAndTheirMesh)
{
    ShadowFixture f;
    IMeshSceneNode* node = f.caster(f.cube.get());
    IShadowVolumeSceneNode* shadow = node->addShadowVolumeSceneNode(f.cube.get(), -1, false, 1000);
    ILightSceneNode* lights[] = {f.light(vector3df(0, 100, 0)), f.light(vector3df(100, 0, 0)),
                                 f.light(vector3df(0, 0, 100))};
    EXPECT_EQ(f.drawn().size(), 3u);
    lights[1]->setVisible(false);
    EXPECT_EQ(f.drawn().size(), 2u);
    for (ILightSceneNode* light : lights)
        light->setVisible(false);
    EXPECT_EQ(f.drawn().size(), 0u); // the last frame's shadows do not stay
    lights[0]->setVisible(true);
    EXPECT_EQ(f.drawn().size(), 1u);
    shadow->setShadowMesh(nullptr);
    EXPECT_EQ(f.drawn().size(), 0u);
}

TEST(ShadowVolume, FacesTurnedAwayAreFoundFromTheFaceAnd32BitIndicesAreRead)
{
    // One open triangle 50 above its node's origin, facing up, lit from below it: all three edges outline it,
    // however far the face lies from the origin.
    const test::Triangles up = {{{0, 50, 0}, {0, 50, 10}, {10, 50, 0}}};
    for (video::EIndexType type : {video::INDEX_16_BIT, video::INDEX_32_BIT})
    {
        ShadowFixture f;
        auto mesh = test::meshOf(up, type);
        f.caster(mesh.get())->addShadowVolumeSceneNode(nullptr, -1, false, 1000);
        f.light(vector3df(0, 20, 0));
        const auto& volumes = f.drawn();
        ASSERT_EQ(volumes.size(), 1u);
        EXPECT_EQ(silhouette(volumes[0], vector3df(0, 20, 0), 1000).size(), 3u) << type;
    }
}

TEST(ShadowVolume, ABufferOfMoreThan65536VerticesKeepsItsTriangles)
{
    ShadowFixture f;
    auto buffer = makeRef<CDynamicMeshBuffer>(video::VERTEX_STANDARD, video::INDEX_32_BIT);
    for (u32 i = 0; i < 70000; ++i)
        buffer->getVertexBuffer().push_back(video::SVertex(f32(i % 7), 0, 0, 0, 1, 0, video::SColor(0), 0, 0));
    const vector3df corners[] = {{0, -20, 0}, {10, -20, 0}, {0, -20, 10}};
    for (u32 k = 0; k < 3; ++k)
    {
        buffer->getVertexBuffer().push_back(video::SVertex(corners[k], {0, -1, 0}, video::SColor(0), {0, 0}));
        buffer->getIndexBuffer().push_back(70000 + k);
    }
    buffer->recalculateBoundingBox();
    auto mesh = makeRef<CMesh>();
    mesh->addMeshBuffer(buffer.get());
    mesh->recalculateBoundingBox();
    f.caster(mesh.get())->addShadowVolumeSceneNode(nullptr, -1, false, 1000);
    f.light(vector3df(0, 0, 0));
    const auto& volumes = f.drawn();
    ASSERT_EQ(volumes.size(), 1u);
    const std::vector<Edge> edges = silhouette(volumes[0], vector3df(0, 0, 0), 1000);
    ASSERT_EQ(edges.size(), 3u);
    for (const Edge& edge : edges)
        EXPECT_EQ(edge.first.Y, -20);
}

TEST(ShadowVolume, NeighboursAreFoundByPositionAndAnewForAnotherMesh)
{
    // Two triangles of a quad facing down, each with vertices of its own; lit from above they share the
    // diagonal, which is no outline. The same counts without a shared edge make six edges.
    const test::Triangles joined = {{{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, {{0, 0, 0}, {10, 0, 10}, {0, 0, 10}}};
    const test::Triangles apart = {{{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, {{0, 0, 20}, {10, 0, 30}, {0, 0, 30}}};
    ShadowFixture f;
    auto first = test::meshOf(joined), second = test::meshOf(apart);
    IMeshSceneNode* node = f.caster(first.get());
    node->addShadowVolumeSceneNode(nullptr, -1, false, 1000);
    f.light(vector3df(0, 50, 0));
    EXPECT_EQ(silhouette(f.drawn().at(0), vector3df(0, 50, 0), 1000).size(), 4u);
    node->setMesh(second.get());
    EXPECT_EQ(silhouette(f.drawn().at(0), vector3df(0, 50, 0), 1000).size(), 6u);
}

/// The shadow nodes among the children of `node`.
u32 shadowChildren(const ISceneNode& node)
{
    u32 count = 0;
    for (const auto& child : node.getChildren())
        count += child->getType() == SCENE_NODE_SHADOW_VOLUME;
    return count;
}

TEST(ShadowVolume, ANodeHoldsOneShadowAndAClonesGetsItsOwn)
{
    ShadowFixture f;
    IMeshSceneNode* node = f.caster(f.cube.get());
    IShadowVolumeSceneNode* first = node->addShadowVolumeSceneNode(nullptr, -1, false, 1000);
    IShadowVolumeSceneNode* second = node->addShadowVolumeSceneNode(nullptr, 4, false, 1000);
    EXPECT_NE(first, second);
    EXPECT_EQ(shadowChildren(*node), 1u);
    EXPECT_EQ(second->getParent(), node);
    EXPECT_EQ(second->getType(), SCENE_NODE_SHADOW_VOLUME);
    EXPECT_EQ(second->clone(), nullptr);

    ISceneNode* copy = node->clone();
    ASSERT_EQ(shadowChildren(*copy), 1u);
    EXPECT_EQ((*copy->getChildren().begin())->getId(), 4);
    copy->setPosition(vector3df(100, 0, 0));
    f.light(vector3df(50, 100, 0));
    EXPECT_EQ(f.drawn().size(), 2u); // one for each cube

    f.driver->stencil = false;
    EXPECT_EQ(node->addShadowVolumeSceneNode(), nullptr);
}

TEST(ShadowVolume, AnOctreeNodeCastsItsMeshsShadowAndLetsGoOfARemovedOne)
{
    ShadowFixture f;
    IMeshSceneNode* node = f.scene->addOctreeSceneNode(f.cube.get());
    ASSERT_NE(node, nullptr);
    IShadowVolumeSceneNode* shadow = node->addShadowVolumeSceneNode(nullptr, -1, false, 1000);
    ASSERT_NE(shadow, nullptr);
    f.light(vector3df(0, 100, 0));
    ASSERT_EQ(f.drawn().size(), 1u);
    EXPECT_EQ(silhouette(f.drawn()[0], vector3df(0, 100, 0), 1000).size(), 4u);
    shadow->remove();
    EXPECT_TRUE(f.drawn().empty()) << "the removed shadow is neither kept nor drawn";
    EXPECT_NE(node->addShadowVolumeSceneNode(nullptr, -1, false, 1000), nullptr);
    EXPECT_EQ(shadowChildren(*node), 1u);
}

TEST(ShadowVolume, AnAnimatedNodeCastsTheShadowOfItsFrame)
{
    ShadowFixture f;
    auto animated = makeRef<CFrameListMesh>(f.cube.get());
    IAnimatedMeshSceneNode* node = f.scene->addAnimatedMeshSceneNode(animated.get());
    ASSERT_NE(node->addShadowVolumeSceneNode(nullptr, -1, false, 1000), nullptr);
    f.light(vector3df(0, 100, 0));
    const auto& volumes = f.drawn();
    ASSERT_EQ(volumes.size(), 1u);
    EXPECT_EQ(silhouette(volumes[0], vector3df(0, 100, 0), 1000).size(), 4u);
    ISceneNode* copy = node->clone();
    EXPECT_EQ(shadowChildren(*copy), 1u);
}

} // namespace
} // namespace kel::scene
