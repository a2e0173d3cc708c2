#include "AnimatorTesting.h"
#include "CollisionTesting.h"
#include "GeometryAssertions.h"
#include "HookRenderer.h"
#include "RealDevice.h"
#include "kel/scene/CFrameListMesh.h"
#include "kel/scene/IAnimatedMeshSceneNode.h"
#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/ILightSceneNode.h"
#include "kel/scene/IMeshGenerator.h"
#include "kel/scene/IMeshSceneNode.h"
#include "kel/scene/IShadowVolumeSceneNode.h"
#include "kel/video/IImage.h"
#include "scene/formats/quake3/CShaderTable.h"
#include "scene/formats/quake3/ScriptParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>

namespace kel::scene
{
namespace
{

using core::vector3df;

/// A level surface: a square of side 20 about the origin, facing down.
RefPtr<CMeshBuffer<video::SVertexTwoCoords>> levelSquare()
{
    auto buffer = makeRef<CMeshBuffer<video::SVertexTwoCoords>>();
    for (const vector3df& p :
         {vector3df(-10, 0, -10), vector3df(10, 0, -10), vector3df(10, 0, 10), vector3df(-10, 0, 10)})
    {
        video::SVertexTwoCoords v;
        v.position = p;
        v.normal.set(0, -1, 0);
        buffer->vertices.push_back(v);
    }
    for (u16 i : {0, 1, 2, 0, 2, 3})
        buffer->indices.push_back(i);
    buffer->recalculateBoundingBox();
    return buffer;
}

struct ShadowFixture : test::LightFixture
{
    ICameraSceneNode* camera = scene->addCameraSceneNode(nullptr, vector3df(0, 0, -100), vector3df(0, 0, 0));
    RefPtr<IMesh> cube = adopt(scene->getMeshGenerator()->createCubeMesh(vector3df(10, 10, 10)));
    RefPtr<IMesh> bigCube = adopt(scene->getMeshGenerator()->createCubeMesh(vector3df(16, 16, 16)));
    RefPtr<CMeshBuffer<video::SVertexTwoCoords>> level = levelSquare();
    quake3::CShaderTable shaders{nullptr};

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

/// The places where `volume` is open: for z-fail, the edges that its triangles walk more often one way than
/// the other; for z-pass, the corners where the outline's edges do not go on. Zero for a closed volume.
u32 openings(const std::vector<vector3df>& volume, bool zfail)
{
    std::map<std::array<f32, 6>, int> edges;
    std::map<std::array<f32, 3>, int> corners;
    const auto walk = [&](const vector3df& p, const vector3df& q)
    {
        if (p == q)
            return;
        const bool forward = lessPoint(p, q);
        const vector3df &low = forward ? p : q, &high = forward ? q : p;
        edges[{low.X, low.Y, low.Z, high.X, high.Y, high.Z}] += forward ? 1 : -1;
        corners[{p.X, p.Y, p.Z}] += 1;
        corners[{q.X, q.Y, q.Z}] -= 1;
    };
    if (zfail)
        for (size_t t = 0; t + 2 < volume.size(); t += 3)
            for (u32 k = 0; k < 3; ++k)
                walk(volume[t + k], volume[t + (k + 1) % 3]);
    else
        for (size_t i = 0; i + 5 < volume.size(); i += 6)
            walk(volume[i], volume[i + 1]);
    u32 open = 0;
    if (zfail)
        for (const auto& [edge, balance] : edges)
            open += balance != 0;
    else
        for (const auto& [corner, balance] : corners)
            open += balance != 0;
    return open;
}

TEST(ShadowVolume, FacesOfNoAreaLeaveTheVolumeOfAClosedMeshClosed)
{
    // The generator's sphere puts its last ring on the south pole, so the faces there have no area (rings 0
    // here: a tetrahedron with a face along one of its edges, two of whose corners are one vertex, first).
    const vector3df a(0, 10, 0), b(-10, -5, -8), c(10, -5, -8), d(0, -5, 10);
    auto tetrahedron = test::meshOf({{a, a, c}, {a, c, b}, {a, d, c}, {a, b, d}, {b, c, d}});
    struct Shape
    {
        f32 radius;
        s32 rings;
    };
    const Shape shapes[] = {{10, 0}, {10, 5}, {10, 8}, {10, 13}, {10, 16}, {10, 32}, {10, 64}, {400, 16}, {400, 64}};
    // Lights in units of the radius.
    const vector3df lights[] = {{0.4f, 1, 0}, {-0.5f, 0.9f, 0.35f}, {0.15f, 1.2f, -0.3f}, {3, 5, 1}};
    for (const bool zfail : {true, false})
        for (const Shape& shape : shapes)
            for (const vector3df& light : lights)
            {
                SCOPED_TRACE(testing::Message()
                             << (zfail ? "z-fail, " : "z-pass, ") << "radius " << shape.radius << ", rings "
                             << shape.rings << ", light at " << light.X << ", " << light.Y << ", " << light.Z);
                ShadowFixture f;
                IMeshSceneNode* node =
                    shape.rings ? f.scene->addSphereSceneNode(shape.radius, shape.rings) : f.caster(tetrahedron.get());
                f.camera->setFarValue(100 * shape.radius);
                node->addShadowVolumeSceneNode(nullptr, -1, zfail, 10 * shape.radius);
                f.light(light * shape.radius, 20 * shape.radius);
                const auto& volumes = f.drawn();
                ASSERT_EQ(volumes.size(), 1u);
                EXPECT_FALSE(volumes[0].empty());
                EXPECT_EQ(openings(volumes[0], zfail), 0u);
            }
}

TEST(ShadowVolume, CornersJoinedInOneFrameAreApartInTheNext)
{
    // A tetrahedron with a vertex m beside one of its edges, a c. An animated mesh keeps its counts from frame
    // to frame: m starts on the corner a, which takes the area of two faces, then moves out and back.
    const vector3df a(0, 10, 0), b(-10, -5, -8), c(10, -5, -8), d(0, -5, 10), m(6.5f, 3.625f, -4.75f);
    const vector3df lights[] = {{4, 10, 0}, {-5, 9, 3.5f}, {1.5f, 12, -3}, {-20, -30, 5}};
    for (const bool zfail : {true, false})
        for (const vector3df& light : lights)
        {
            SCOPED_TRACE(testing::Message() << (zfail ? "z-fail, " : "z-pass, ") << "light at " << light.X << ", "
                                            << light.Y << ", " << light.Z);
            auto mesh = test::meshOf({{a, m, b}, {m, c, b}, {a, d, m}, {m, d, c}, {a, b, d}, {b, c, d}});
            auto& vertices = static_cast<CMeshBuffer<video::SVertex>&>(*mesh->getMeshBuffer(0)).vertices;
            std::vector<u32> atM;
            for (u32 i = 0; i < vertices.size(); ++i)
                if (vertices[i].position == m)
                    atM.push_back(i);
            ShadowFixture f;
            f.caster(mesh.get())->addShadowVolumeSceneNode(nullptr, -1, zfail, 100);
            f.light(light, 200);
            for (const vector3df& place : {a, m, a})
            {
                for (u32 i : atM)
                    vertices[i].position = place;
                const auto& volumes = f.drawn();
                ASSERT_EQ(volumes.size(), 1u);
                EXPECT_EQ(openings(volumes[0], zfail), 0u);
                // A z-fail volume holds the caps of the faces turned away, and from these lights some of those
                // around m are.
                if (zfail)
                {
                    EXPECT_EQ(std::count(volumes[0].begin(), volumes[0].end(), m) > 0, place == m);
                }
            }
        }
}

/// The shadow nodes among the children of `node`.
u32 shadowChildren(const ISceneNode& node)
{
    u32 count = 0;
    for (const auto& child : node.getChildren())
        count += child->getType() == SCENE_NODE_SHADOW_VOLUME;
    return count;
}

TEST(ShadowVolume, ANodeUpdatesItsNewestShadowAndAClonesGetsItsOwn)
{
    ShadowFixture f;
    IMeshSceneNode* node = f.caster(f.cube.get());
    IShadowVolumeSceneNode* first = node->addShadowVolumeSceneNode(nullptr, -1, false, 1000);
    IShadowVolumeSceneNode* second = node->addShadowVolumeSceneNode(nullptr, 4, false, 1000);
    EXPECT_NE(first, second);
    EXPECT_EQ(shadowChildren(*node), 2u) << "the first stays for its caller to remove";
    EXPECT_EQ(second->getParent(), node);
    EXPECT_EQ(second->getType(), SCENE_NODE_SHADOW_VOLUME);
    EXPECT_EQ(second->clone(), nullptr);
    first->remove();

    ISceneNode* copy = node->clone();
    ASSERT_EQ(shadowChildren(*copy), 1u);
    EXPECT_EQ((*copy->getChildren().begin())->getId(), 4);
    copy->setPosition(vector3df(100, 0, 0));
    f.light(vector3df(50, 100, 0));
    EXPECT_EQ(f.drawn().size(), 2u); // one for each cube

    f.driver->stencil = false;
    EXPECT_EQ(node->addShadowVolumeSceneNode(), nullptr);
}

/// Every kind of node that casts a shadow, each with a mesh of its own about its origin, between y = -10 and 10.
struct CasterKind
{
    const c8* name;
    std::function<ISceneNode*(ShadowFixture&)> add;
    /// Gives the node a mesh of another size; nothing for a node whose mesh cannot change.
    std::function<void(ISceneNode&, ShadowFixture&)> reshape;
};

IShadowVolumeSceneNode* addShadow(ISceneNode& node, const IMesh* mesh = nullptr)
{
    if (auto* animated = dynamic_cast<IAnimatedMeshSceneNode*>(&node))
        return animated->addShadowVolumeSceneNode(mesh, -1, false, 1000);
    return dynamic_cast<IMeshSceneNode&>(node).addShadowVolumeSceneNode(mesh, -1, false, 1000);
}

void rereadFloat(ISceneNode& node, const c8* name, f32 value)
{
    auto in = test::attributesOf(node);
    in->setFloat(name, value);
    node.deserializeAttributes(in.get());
}

const CasterKind casterKinds[] = {
    {"mesh", [](ShadowFixture& f) { return f.caster(f.cube.get()); },
     [](ISceneNode& node, ShadowFixture& f) { dynamic_cast<IMeshSceneNode&>(node).setMesh(f.bigCube.get()); }},
    {"water surface", [](ShadowFixture& f) { return f.scene->addWaterSurfaceSceneNode(f.cube.get()); },
     [](ISceneNode& node, ShadowFixture& f) { dynamic_cast<IMeshSceneNode&>(node).setMesh(f.bigCube.get()); }},
    {"octree", [](ShadowFixture& f) { return f.scene->addOctreeSceneNode(f.cube.get()); },
     [](ISceneNode& node, ShadowFixture& f) { dynamic_cast<IMeshSceneNode&>(node).setMesh(f.bigCube.get()); }},
    {"animated mesh",
     [](ShadowFixture& f) { return f.scene->addAnimatedMeshSceneNode(makeRef<CFrameListMesh>(f.cube.get()).get()); },
     [](ISceneNode& node, ShadowFixture& f)
     { dynamic_cast<IAnimatedMeshSceneNode&>(node).setMesh(makeRef<CFrameListMesh>(f.bigCube.get()).get()); }},
    {"cube", [](ShadowFixture& f) { return f.scene->addCubeSceneNode(10); },
     [](ISceneNode& node, ShadowFixture&) { rereadFloat(node, "Size", 16); }},
    {"sphere", [](ShadowFixture& f) { return f.scene->addSphereSceneNode(5, 16); },
     [](ISceneNode& node, ShadowFixture&) { rereadFloat(node, "Radius", 8); }},
    {"shader",
     [](ShadowFixture& f)
     {
         quake3::parseShaderScript("s\n{\n{\nmap $whiteimage\n}\n}\n", f.shaders);
         return f.scene->addQuake3ShaderSceneNode(f.level.get(), f.shaders.get(f.shaders.size() - 1));
     },
     nullptr},
};

/// One triangle below every caster's own mesh, facing down: lit from above, its three edges are the outline.
const test::Triangles below = {{{0, -30, 0}, {10, -30, 0}, {0, -30, 10}}};

/// Whether `volume` is the outline of `below` seen from `light`.
bool outlinesBelow(const std::vector<vector3df>& volume, const vector3df& light)
{
    const std::vector<Edge> edges = silhouette(volume, light, 1000);
    return edges.size() == 3 &&
           std::all_of(edges.begin(), edges.end(), [](const Edge& e) { return e.first.Y == -30 && e.second.Y == -30; });
}

/// A node of one kind with a shadow of its own mesh, lit from straight above.
struct LitCaster : ShadowFixture
{
    explicit LitCaster(const CasterKind& kind) : node(kind.add(*this)), shadow(node ? addShadow(*node) : nullptr) {}

    ISceneNode* node;
    IShadowVolumeSceneNode* shadow;
    ILightSceneNode* lamp = light(vector3df(0, 100, 0));
    RefPtr<CMesh> triangle = test::meshOf(below);
};

TEST(ShadowVolume, TheCallersShadowMeshStaysOverTheOwnersAndNullEndsTheShadow)
{
    for (const CasterKind& kind : casterKinds)
    {
        SCOPED_TRACE(kind.name);
        LitCaster f(kind);
        ASSERT_NE(f.shadow, nullptr);
        // The owner's own mesh casts it at first.
        const auto& own = f.drawn();
        ASSERT_EQ(own.size(), 1u);
        EXPECT_FALSE(silhouette(own[0], vector3df(0, 100, 0), 1000).empty());
        EXPECT_FALSE(outlinesBelow(own[0], vector3df(0, 100, 0)));

        f.shadow->setShadowMesh(f.triangle.get());
        const auto& chosen = f.drawn();
        ASSERT_EQ(chosen.size(), 1u);
        EXPECT_TRUE(outlinesBelow(chosen[0], vector3df(0, 100, 0)));
        EXPECT_EQ(f.shadow->getBoundingBox(), f.triangle->getBoundingBox());
        // Neither a new mesh of the owner nor its next frames take the shadow back; a copy casts the same.
        if (kind.reshape)
            kind.reshape(*f.node, f);
        ISceneNode* copy = f.node->clone();
        const auto& volumes = f.drawn();
        ASSERT_EQ(volumes.size(), copy ? 2u : 1u);
        for (const auto& volume : volumes)
            EXPECT_TRUE(outlinesBelow(volume, vector3df(0, 100, 0)));
        if (copy)
            copy->remove();

        f.shadow->setShadowMesh(nullptr);
        EXPECT_TRUE(f.drawn().empty());
        f.lamp->setPosition(vector3df(30, 100, 0));
        EXPECT_TRUE(f.drawn().empty()) << "no shadow is built for the moved light";
    }
}

TEST(ShadowVolume, AShadowMadeBeforeStaysAChildForItsCallerToRemove)
{
    for (const CasterKind& kind : casterKinds)
    {
        SCOPED_TRACE(kind.name);
        LitCaster f(kind);
        IShadowVolumeSceneNode* first = f.shadow;
        ASSERT_NE(first, nullptr);
        ASSERT_EQ(f.drawn().size(), 1u);
        const std::vector<vector3df> before = f.drawn()[0];

        IShadowVolumeSceneNode* second = addShadow(*f.node, f.triangle.get());
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(shadowChildren(*f.node), 2u);
        EXPECT_EQ(first->getParent(), f.node);
        // The owner updates only the new one: for the moved light it outlines the triangle, while the first
        // keeps what it built for the light where it was.
        f.lamp->setPosition(vector3df(30, 100, 0));
        const auto& volumes = f.drawn();
        ASSERT_EQ(volumes.size(), 2u);
        ASSERT_EQ(std::count(volumes.begin(), volumes.end(), before), 1);
        EXPECT_TRUE(outlinesBelow(volumes[volumes[0] == before ? 1 : 0], vector3df(30, 100, 0)));

        // The caller removes the first through the pointer it kept.
        first->remove();
        EXPECT_EQ(shadowChildren(*f.node), 1u);
        EXPECT_EQ(second->getParent(), f.node);
        ASSERT_EQ(f.drawn().size(), 1u);
        EXPECT_TRUE(outlinesBelow(f.drawn()[0], vector3df(30, 100, 0)));
    }
}

/// A lit white floor seen from above and in front, drawn by a real driver: OpenGL in a window of a virtual
/// display, or the Corvid driver on a console device.
struct ShadowPicture : test::RealDevice
{
    static SDeviceCreationParameters parametersFor(video::EDriverType type)
    {
        SDeviceCreationParameters parameters;
        parameters.DriverType = type;
        parameters.WindowSize = {320, 240};
        parameters.ColorBits = 32;
        parameters.StencilBuffer = true;
        parameters.LoggingLevel = LOG_ERROR;
        return parameters;
    }

    explicit ShadowPicture(video::EDriverType type) : RealDevice(parametersFor(type))
    {
        if (!device)
            return;
        scene = device->getSceneManager();
        scene->addCubeSceneNode(10, nullptr, -1, vector3df(0, -65, 0), vector3df(0, 0, 0), vector3df(40, 1, 40))
            ->getMaterial(0)
            .Lighting = false;
        light = scene->addLightSceneNode(nullptr, vector3df(0, 150, 0), video::SColorf(1, 1, 1, 1), 300);
        scene->addCameraSceneNode(nullptr, vector3df(0, 100, -120), vector3df(0, -60, 0));
    }

    /// The pixels that `shadow` darkens in the next frame, against the same frame without it.
    u32 darkened(ISceneNode& shadow)
    {
        shadow.setVisible(false);
        const std::vector<u32> plain = draw();
        shadow.setVisible(true);
        const std::vector<u32> shadowed = draw();
        const auto brightness = [](u32 word) { return (word >> 16 & 0xFF) + (word >> 8 & 0xFF) + (word & 0xFF); };
        u32 count = 0;
        for (size_t i = 0; i < plain.size() && i < shadowed.size(); ++i)
            count += brightness(shadowed[i]) + 30 < brightness(plain[i]);
        return count;
    }

    std::vector<u32> draw() { return drawFrame(); }

    ISceneManager* scene = nullptr;
    ILightSceneNode* light = nullptr;
};

TEST(ShadowVolume, OnTheScreenTheCallersMeshCastsTheShadowAndNullEndsIt)
{
    for (video::EDriverType type : {video::DRIVER_CORVID, video::DRIVER_OPENGL})
    {
        SCOPED_TRACE(type);
        ShadowPicture picture(type);
        if (!picture.device)
        {
            EXPECT_EQ(type, video::DRIVER_OPENGL) << "no device";
            continue;
        }
        IMeshSceneNode* cube = picture.scene->addCubeSceneNode(40);
        auto small = adopt(picture.scene->getMeshGenerator()->createCubeMesh(vector3df(16, 16, 16)));
        // What a shadow of the small cube looks like, given at creation.
        IShadowVolumeSceneNode* given = cube->addShadowVolumeSceneNode(small.get());
        ASSERT_NE(given, nullptr);
        const u32 smallShadow = picture.darkened(*given);
        given->remove();

        IShadowVolumeSceneNode* shadow = cube->addShadowVolumeSceneNode();
        ASSERT_NE(shadow, nullptr);
        const u32 ownShadow = picture.darkened(*shadow);
        EXPECT_GT(smallShadow, 50u);
        EXPECT_GT(ownShadow, 2 * smallShadow);
        shadow->setShadowMesh(small.get());
        EXPECT_EQ(picture.darkened(*shadow), smallShadow);
        shadow->setShadowMesh(nullptr);
        picture.light->setPosition(vector3df(30, 150, 0));
        EXPECT_EQ(picture.darkened(*shadow), 0u);
    }
}

// A shadow given another mesh and rebuilt by the application's renderer while OpenGL begins to draw its volume
// draws the volume it began with in that frame, and the new one in the next.
TEST(ShadowVolume, RebuiltWhileItIsDrawnItDrawsTheOldVolumeThenTheNew)
{
    ShadowPicture picture(video::DRIVER_OPENGL);
    if (!picture.device)
        GTEST_SKIP() << "no display";
    video::IVideoDriver* driver = picture.device->getVideoDriver();
    auto renderer = makeRef<test::HookRenderer>();
    const s32 hooked = driver->addMaterialRenderer(renderer.get(), "hooked");
    IMeshSceneNode* cube = picture.scene->addCubeSceneNode(40);
    // Every node drawn before the shadows, so that the hooked renderer is the one in force when they begin.
    core::array<ISceneNode*> cubes;
    picture.scene->findSceneNodesByType(SCENE_NODE_CUBE, cubes);
    for (ISceneNode* node : cubes)
        node->getMaterial(0).MaterialType = hooked;
    auto small = adopt(picture.scene->getMeshGenerator()->createCubeMesh(vector3df(16, 16, 16)));
    auto round = adopt(picture.scene->getMeshGenerator()->createSphereMesh(30, 32, 32));
    IShadowVolumeSceneNode* shadow = cube->addShadowVolumeSceneNode(small.get());
    ASSERT_NE(shadow, nullptr);
    const std::vector<u32> smallShadow = picture.draw();
    ASSERT_EQ(picture.draw(), smallShadow);

    // The round volume is larger than any the shadow has built, so that it takes other memory.
    renderer->whenUnset = [&]
    {
        shadow->setShadowMesh(round.get());
        shadow->updateShadowVolumes();
    };
    EXPECT_EQ(picture.draw(), smallShadow);
    EXPECT_FALSE(renderer->whenUnset) << "the hook never ran";
    const std::vector<u32> roundShadow = picture.draw();
    EXPECT_NE(roundShadow, smallShadow);
    EXPECT_EQ(picture.draw(), roundShadow);
}

/// How a sphere's shadow on the floor of a `ShadowPicture` differs from the true one. Each floor pixel is
/// judged by the segment from the floor to the light through its corners and centre: it belongs in the shadow
/// when all of them pass through the sphere within `inner` of its centre (the faceted sphere holds that ball),
/// and outside it when all of them miss the sphere; pixels on the edge between are not judged.
struct ShadowErrors
{
    u32 shadedOutside = 0, litInside = 0, judgedInside = 0;
};

ShadowErrors sphereShadowErrors(ShadowPicture& picture, ISceneNode& shadow, f32 radius, f32 inner)
{
    shadow.setVisible(false);
    const std::vector<u32> plain = picture.draw();
    shadow.setVisible(true);
    const std::vector<u32> shadowed = picture.draw();
    const auto brightness = [](u32 word) { return (word >> 16 & 0xFF) + (word >> 8 & 0xFF) + (word & 0xFF); };

    const ICameraSceneNode* camera = picture.scene->getActiveCamera();
    const SViewFrustum& frustum = camera->getViewFrustum();
    const vector3df eye = frustum.cameraPosition, topLeft = frustum.getFarTopLeft();
    const vector3df across = frustum.getFarTopRight() - topLeft, down = frustum.getFarBottomLeft() - topLeft;
    const vector3df light = picture.light->getAbsolutePosition();
    const core::dimension2du size = picture.device->getVideoDriver()->getScreenSize();
    enum Place
    {
        NO_FLOOR,
        LIT,
        EDGE,
        SHADED
    };
    // Where the view through (u, v) of the screen meets the floor.
    const auto classify = [&](f64 u, f64 v)
    {
        const vector3df target = topLeft + across * f32(u / size.Width) + down * f32(v / size.Height);
        const f64 dx = target.X - eye.X, dy = target.Y - eye.Y, dz = target.Z - eye.Z;
        // The ray from the eye must pass clear of the sphere (at the origin) and reach the floor's top at -60.
        const f64 along = -(eye.X * dx + eye.Y * dy + eye.Z * dz) / (dx * dx + dy * dy + dz * dz);
        const f64 cx = eye.X + along * dx, cy = eye.Y + along * dy, cz = eye.Z + along * dz;
        if (cx * cx + cy * cy + cz * cz <= f64(radius) * radius * 1.05 || dy >= 0)
            return NO_FLOOR;
        const f64 t = (-60 - eye.Y) / dy;
        const f64 px = eye.X + t * dx, pz = eye.Z + t * dz;
        if (std::fabs(px) > 190 || std::fabs(pz) > 190)
            return NO_FLOOR;
        // The distance from the sphere's centre to the segment from the floor point to the light.
        const f64 sx = light.X - px, sy = light.Y + 60, sz = light.Z - pz;
        const f64 s = std::clamp(-(px * sx - 60 * sy + pz * sz) / (sx * sx + sy * sy + sz * sz), 0.0, 1.0);
        const f64 qx = px + s * sx, qy = -60 + s * sy, qz = pz + s * sz;
        const f64 distance = std::sqrt(qx * qx + qy * qy + qz * qz);
        return distance > radius ? LIT : (distance < inner ? SHADED : EDGE);
    };
    ShadowErrors errors;
    for (u32 y = 0; y < size.Height; ++y)
        for (u32 x = 0; x < size.Width; ++x)
        {
            const Place centre = classify(x + 0.5, y + 0.5);
            if (centre == NO_FLOOR || centre == EDGE)
                continue;
            bool edge = false;
            for (const auto& [u, v] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}})
                edge = edge || classify(x + u, y + v) != centre;
            if (edge)
                continue;
            const size_t i = size_t(y) * size.Width + x;
            const bool shaded = brightness(shadowed[i]) + 30 < brightness(plain[i]);
            errors.shadedOutside += centre == LIT && shaded;
            errors.litInside += centre == SHADED && !shaded;
            errors.judgedInside += centre == SHADED;
        }
    return errors;
}

TEST(ShadowVolume, AGeneratedSpheresShadowIsTheTrueOneOnTheScreen)
{
    struct Case
    {
        video::EDriverType type;
        bool zfail;
    };
    const Case cases[] = {{video::DRIVER_OPENGL, true},
                          {video::DRIVER_OPENGL, false},
                          {video::DRIVER_CORVID, true},
                          {video::DRIVER_CORVID, false}};
    const vector3df lights[] = {{40, 100, 0}, {-50, 90, 35}, {15, 120, -30}};
    for (const Case& c : cases)
    {
        ShadowPicture picture(c.type);
        if (!picture.device)
        {
            EXPECT_EQ(c.type, video::DRIVER_OPENGL) << "no device";
            continue;
        }
        for (s32 rings : {8, 16, 32, 13})
        {
            IMeshSceneNode* sphere = picture.scene->addSphereSceneNode(10, rings);
            IShadowVolumeSceneNode* shadow = sphere->addShadowVolumeSceneNode(nullptr, -1, c.zfail);
            ASSERT_NE(shadow, nullptr);
            const f32 inner = 10 * std::cos(core::PI / f32(rings)) * std::cos(core::PI / f32(rings));
            for (const vector3df& light : lights)
            {
                SCOPED_TRACE(testing::Message()
                             << c.type << (c.zfail ? " z-fail, " : " z-pass, ") << rings << " rings, light at "
                             << light.X << ", " << light.Y << ", " << light.Z);
                picture.light->setPosition(light);
                const ShadowErrors errors = sphereShadowErrors(picture, *shadow, 10, inner);
                EXPECT_LE(errors.shadedOutside, 3u);
                EXPECT_LE(errors.litInside, 3u);
                EXPECT_GT(errors.judgedInside, 100u);
            }
            sphere->remove();
        }
    }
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
