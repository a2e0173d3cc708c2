/*
 * Checks that an octree scene node draws the same triangles as a plain mesh node while leaving out
 * what the camera cannot see. A recording driver turns every draw into world-space triangles and
 * logs each primitive-list call with its layout, index width and material. The fixture joins that
 * driver to a real scene manager, and its frame() clears the two records, draws once and returns
 * the triangles. The tests build meshes in code, add them to a scene and compare what was drawn,
 * in which layout and pass, or what was logged while the tree was built.
 */
#include "CapturingLogger.h"
#include "CollisionTesting.h"
#include "SceneTesting.h"
#include "kel/io/IAttributes.h"
#include "kel/scene/CFrameListMesh.h"
#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/IMeshBuffer.h"
#include "kel/scene/IMeshCache.h"
#include "kel/scene/IMeshSceneNode.h"
#include "kel/scene/SViewFrustum.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <set>

namespace kel::scene
{
namespace
{

using test::Triangles;

/// A triangle as drawn in world space, rounded so that the same triangle drawn two ways compares equal.
using Drawn = std::array<s64, 9>;

/// A driver that keeps every triangle drawn, in world space, and what each draw call was given.
class DrawingDriver : public test::RecordingDriver
{
public:
    // The normal comes from vertex 0 of the list handed over, and the material is the last one set
    // before the call.
    struct SCall
    {
        video::EVertexType vertexType;
        video::EIndexType indexType;
        u32 primitives;
        core::vector3df firstNormal;
        video::SMaterial material;
    };

    void drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices, u32 primitiveCount,
                                 video::EVertexType vertexType, video::EPrimitiveType,
                                 video::EIndexType indexType) override
    {
        // Vertices arrive as raw bytes, so the step between them must follow the layout. Reading
        // each as an SVertex relies on the larger layouts beginning with one.
        const u32 stride = vertexType == video::VERTEX_TWO_COORDS ? sizeof(video::SVertexTwoCoords)
                           : vertexType == video::VERTEX_TANGENTS ? sizeof(video::SVertexTangents)
                                                                  : sizeof(video::SVertex);
        auto vertexAt = [&](u32 i) -> const video::SVertex&
        { return *reinterpret_cast<const video::SVertex*>(static_cast<const u8*>(vertices) + size_t(i) * stride); };
        auto indexAt = [&](u32 i)
        {
            return indexType == video::INDEX_32_BIT ? static_cast<const u32*>(indices)[i]
                                                    : u32(static_cast<const u16*>(indices)[i]);
        };
        // Logged before the indices are checked; it reads vertex 0, so a call must bring at least
        // one vertex.
        calls.push_back({vertexType, indexType, primitiveCount, vertexAt(0).normal, lastMaterial});
        for (u32 t = 0; t < primitiveCount; ++t)
        {
            const u32 a = indexAt(3 * t), b = indexAt(3 * t + 1), c = indexAt(3 * t + 2);
            // A failed ASSERT returns from this function, so a bad index never reaches the vertex
            // reads below.
            ASSERT_LT(std::max({a, b, c}), vertexCount);
            keep(vertexAt(a).position, vertexAt(b).position, vertexAt(c).position);
        }
    }

    // Keeps the triangles but logs no call, so calls counts primitive lists only.
    void drawMeshBuffer(const IMeshBuffer* buffer) override
    {
        visitTriangles(*buffer, [&](const core::vector3df& a, const core::vector3df& b, const core::vector3df& c)
                       { keep(a, b, c); });
    }

    template <class Visit>
    static void visitTriangles(const IMeshBuffer& buffer, Visit visit)
    {
        // One or two indices left over at the end are ignored: with 7 indices, i takes 0 and 3 and
        // stops at 6.
        for (u32 i = 0; i + 2 < buffer.getIndexCount(); i += 3)
        {
            auto index = [&](u32 k)
            {
                return buffer.getIndexType() == video::INDEX_32_BIT
                           ? static_cast<const u32*>(buffer.getIndices())[k]
                           : u32(static_cast<const u16*>(buffer.getIndices())[k]);
            };
            visit(buffer.getPosition(index(i)), buffer.getPosition(index(i + 1)), buffer.getPosition(index(i + 2)));
        }
    }

    // Works in thousandths of a unit, so 1.2344 becomes 1234. The corners keep their order, so the
    // same triangle begun at another corner compares as different.
    static Drawn rounded(const core::matrix4& world, const core::vector3df& a, const core::vector3df& b,
                         const core::vector3df& c)
    {
        Drawn out;
        u32 at = 0;
        for (const core::vector3df* p : {&a, &b, &c})
        {
            core::vector3df w;
            world.transformVect(w, *p);
            for (f32 v : {w.X, w.Y, w.Z})
                out[at++] = s64(std::llround(f64(v) * 1000));
        }
        return out;
    }

    // A multiset, so a triangle drawn twice is counted twice.
    std::multiset<Drawn> drawn;
    std::vector<SCall> calls;

private:
    void keep(const core::vector3df& a, const core::vector3df& b, const core::vector3df& c)
    {
        // Uses the world transform in force at the moment of the draw.
        drawn.insert(rounded(transforms[video::TRANSFORM_WORLD], a, b, c));
    }
};

struct OctreeFixture
{
    // The scene is created from the driver and the file system, so both must be declared before
    // it.
    RefPtr<DrawingDriver> driver = makeRef<DrawingDriver>();
    RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    RefPtr<ISceneManager> scene = adopt(createSceneManager(driver.get(), fileSystem.get()));

    ICameraSceneNode* camera(const core::vector3df& position, const core::vector3df& target)
    {
        ICameraSceneNode* c = scene->addCameraSceneNode(nullptr, position, target);
        c->setAspectRatio(4.0f / 3.0f);
        return c;
    }

    /// Draws the scene once and returns what the driver drew.
    std::multiset<Drawn> frame()
    {
        // Only these two records start afresh; the boxes used by the debug test are not cleared
        // here.
        driver->drawn.clear();
        driver->calls.clear();
        scene->drawAll();
        // Returned as a copy, so a result outlives the next frame.
        return driver->drawn;
    }
};

/// Small triangles scattered through a cube of ±50, in two buffers.
RefPtr<CMesh> level()
{
    auto mesh = makeRef<CMesh>();
    // A fixed seed repeats the same triangles on every call.
    std::mt19937 random(21);
    std::uniform_real_distribution<f32> centre(-50, 50), offset(-1.5f, 1.5f);
    for (u32 b = 0; b < 2; ++b)
    {
        auto buffer = makeRef<CMeshBuffer<video::SVertex>>();
        buffer->getMaterial().MaterialType = video::MATERIAL_SOLID;
        for (u32 t = 0; t < 1500; ++t)
        {
            const core::vector3df c(centre(random), centre(random), centre(random));
            for (u32 k = 0; k < 3; ++k)
            {
                // The index is taken before its vertex is added, so it names the vertex about to
                // come. 1500 triangles make 4500 vertices, which fit in 16 bits.
                buffer->indices.push_back(u16(buffer->vertices.size()));
                buffer->vertices.push_back(
                    video::SVertex(c + core::vector3df(offset(random), offset(random), offset(random)),
                                   core::vector3df(0, 1, 0), video::SColor(0xFFFFFFFF), core::vector2df(0, 0)));
            }
        }
        buffer->recalculateBoundingBox();
        mesh->addMeshBuffer(buffer.get());
    }
    mesh->recalculateBoundingBox();
    return mesh;
}

TEST(OctreeSceneNode, DrawsWhatTheMeshNodeDrawsAlsoWhenScaled)
{
    struct
    {
        f32 scale;
    } const cases[] = {{1}, {0.1f}, {2}};
    for (const auto& c : cases)
    {
        OctreeFixture f;
        auto mesh = level();
        const core::vector3df position(10, -5, 20), rotation(0, 30, 0), scale(c.scale);
        IMeshSceneNode* plain = f.scene->addMeshSceneNode(mesh.get(), nullptr, -1, position, rotation, scale);
        // 64 is the node's MinimalPolysPerNode, well below the mesh's 3000 triangles.
        IMeshSceneNode* octree = f.scene->addOctreeSceneNode(mesh.get(), nullptr, -1, 64);
        ASSERT_NE(octree, nullptr);
        octree->setPosition(position);
        octree->setRotation(rotation);
        octree->setScale(scale);

        // Far enough back to see the whole mesh: both draw every triangle.
        ICameraSceneNode* camera = f.camera(position + core::vector3df(0, 0, -400) * c.scale, position);
        plain->setVisible(false);
        const std::multiset<Drawn> byOctree = f.frame();
        plain->setVisible(true);
        octree->setVisible(false);
        const std::multiset<Drawn> byMesh = f.frame();
        // Two buffers of 1500 triangles; without this count, two empty frames would also compare
        // equal.
        EXPECT_EQ(byMesh.size(), 3000u) << c.scale;
        EXPECT_EQ(byOctree, byMesh) << c.scale;

        // From inside, looking at a part: every triangle with a corner in view is drawn, and not all are.
        camera->setPosition(position + core::vector3df(0, 0, -30) * c.scale);
        // Offsets and the far value scale with the mesh, so about the same share of it is in view
        // at each size: the far plane lies at 60, 6 or 120.
        camera->setTarget(position + core::vector3df(30, 0, 0) * c.scale);
        camera->setFarValue(60 * c.scale);
        octree->setVisible(true);
        plain->setVisible(false);
        const std::multiset<Drawn> inView = f.frame();
        const SViewFrustum& frustum = camera->getViewFrustum();
        const core::matrix4& world = octree->getAbsoluteTransformation();
        u32 visible = 0;
        for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
            DrawingDriver::visitTriangles(
                *mesh->getMeshBuffer(b),
                [&](const core::vector3df& p0, const core::vector3df& p1, const core::vector3df& p2)
                {
                    bool seen = false;
                    for (const core::vector3df* p : {&p0, &p1, &p2})
                    {
                        core::vector3df w;
                        world.transformVect(w, *p);
                        bool inside = true;
                        // A point is inside when no plane has it on its positive side, so one
                        // positive distance is enough to rule it out.
                        for (const core::plane3df& plane : frustum.planes)
                            inside &= plane.getDistanceTo(w) <= 0;
                        seen |= inside;
                    }
                    // The octree may still draw such a triangle along with its cell, so nothing is
                    // demanded of it.
                    if (!seen)
                        return;
                    ++visible;
                    // Exactly one: neither missing nor drawn twice.
                    EXPECT_EQ(inView.count(DrawingDriver::rounded(world, p0, p1, p2)), 1u) << c.scale;
                });
        // Guards against a view so empty that the loop above checked nothing.
        EXPECT_GT(visible, 20u) << c.scale;
        EXPECT_LT(inView.size(), 3000u) << c.scale;
    }
}

/// A mesh of buffers of the given layouts, one triangle each, with normals (0, 1, 0).
RefPtr<CMesh> meshOfLayouts(std::initializer_list<video::EVertexType> layouts)
{
    // x moves on by 2 for each buffer, so the triangles stand side by side: corners at (0, 0, 5),
    // (1, 0, 5) and (0, 1, 5), then (2, 0, 5) and so on.
    auto mesh = makeRef<CMesh>();
    f32 x = 0;
    for (video::EVertexType layout : layouts)
    {
        auto buffer = makeRef<CDynamicMeshBuffer>(layout, video::INDEX_16_BIT);
        for (u32 k = 0; k < 3; ++k)
        {
            video::SVertexTangents v;
            v.position = core::vector3df(x + f32(k == 1), f32(k == 2), 5);
            v.normal = core::vector3df(0, 1, 0);
            v.tangent = core::vector3df(1, 0, 0);
            // The vertex pushed must have the buffer's own layout; the tangent survives only in
            // the first branch.
            if (layout == video::VERTEX_TANGENTS)
                buffer->getVertexBuffer().push_back(v);
            else if (layout == video::VERTEX_TWO_COORDS)
                buffer->getVertexBuffer().push_back(video::SVertexTwoCoords(v, {0.5f, 0.5f}));
            else
                buffer->getVertexBuffer().push_back(static_cast<const video::SVertex&>(v));
            buffer->getIndexBuffer().push_back(k);
        }
        buffer->recalculateBoundingBox();
        mesh->addMeshBuffer(buffer.get());
        x += 2;
    }
    mesh->recalculateBoundingBox();
    return mesh;
}

// Standard buffers are drawn in the richer layout found in the same mesh, whichever comes first.
// With both richer layouts present neither could hold the other's data, so each keeps its own.
TEST(OctreeSceneNode, ChunksTakeTheMeshsLayoutWithoutLosingData)
{
    using enum video::EVertexType;
    struct
    {
        const char* name;
        std::initializer_list<video::EVertexType> buffers;
        std::vector<video::EVertexType> drawn;
    } const cases[] = {
        {"two coordinates, then standard",
         {VERTEX_TWO_COORDS, VERTEX_STANDARD},
         {VERTEX_TWO_COORDS, VERTEX_TWO_COORDS}},
        {"standard, then two coordinates",
         {VERTEX_STANDARD, VERTEX_TWO_COORDS},
         {VERTEX_TWO_COORDS, VERTEX_TWO_COORDS}},
        {"standard, then tangents", {VERTEX_STANDARD, VERTEX_TANGENTS}, {VERTEX_TANGENTS, VERTEX_TANGENTS}},
        {"two coordinates and tangents keep theirs",
         {VERTEX_TWO_COORDS, VERTEX_TANGENTS},
         {VERTEX_TWO_COORDS, VERTEX_TANGENTS}},
    };
    for (const auto& c : cases)
    {
        OctreeFixture f;
        f.camera({0, 0, 0}, {0, 0, 10});
        auto mesh = meshOfLayouts(c.buffers);
        ASSERT_NE(f.scene->addOctreeSceneNode(mesh.get()), nullptr);
        f.frame();
        // Must stop the test on a mismatch, as the loop indexes calls by the expected count.
        ASSERT_EQ(f.driver->calls.size(), c.drawn.size()) << c.name;
        for (size_t i = 0; i < c.drawn.size(); ++i)
        {
            EXPECT_EQ(f.driver->calls[i].vertexType, c.drawn[i]) << c.name << ' ' << i;
            // Lit geometry stays lit: the normal is carried into every layout.
            EXPECT_EQ(f.driver->calls[i].firstNormal, core::vector3df(0, 1, 0)) << c.name << ' ' << i;
        }
    }
}

TEST(OctreeSceneNode, ThirtyTwoBitBuffersDrawTheirOwnTriangles)
{
    OctreeFixture f;
    f.camera({0, 0, -100}, {0, 0, 0});
    // One buffer too large for 16-bit indices, and one small one whose indices are 32 bits wide.
    auto mesh = makeRef<CMesh>();
    // 70000 vertices exceed the 65536 that 16-bit indices can name, while 30 fit easily, so the
    // second buffer is expected to be drawn with 16-bit ones.
    for (u32 vertices : {70000u, 30u})
    {
        auto buffer = makeRef<CDynamicMeshBuffer>(video::VERTEX_STANDARD, video::INDEX_32_BIT);
        for (u32 i = 0; i < vertices; ++i)
            buffer->getVertexBuffer().push_back(
                video::SVertex(f32(i % 300) * 0.1f, f32(i / 300) * 0.1f, 0, 0, 0, -1, video::SColor(0xFFFFFFFF), 0, 0));
        // Counts down from the last three vertices, so the large buffer's first triangle already
        // uses indices above 65535. The break is needed because i is unsigned: from i = 1, i - 3
        // wraps to 4294967294 and i + 3 wraps back to 1, which passes the loop condition.
        for (u32 i = vertices - 3; i + 3 <= vertices; i -= 3)
        {
            for (u32 k = 0; k < 3; ++k)
                buffer->getIndexBuffer().push_back(i + k);
            if (i < 3)
                break;
        }
        buffer->recalculateBoundingBox();
        mesh->addMeshBuffer(buffer.get());
    }
    mesh->recalculateBoundingBox();
    f.scene->addOctreeSceneNode(mesh.get());
    const std::multiset<Drawn> byOctree = f.frame();
    ASSERT_EQ(f.driver->calls.size(), 2u);
    EXPECT_EQ(f.driver->calls[0].indexType, video::INDEX_32_BIT);
    EXPECT_EQ(f.driver->calls[1].indexType, video::INDEX_16_BIT);

    // The node stands at the origin unturned, so the buffers' own positions are already world
    // positions.
    std::multiset<Drawn> expected;
    for (u32 b = 0; b < 2; ++b)
        DrawingDriver::visitTriangles(*mesh->getMeshBuffer(b),
                                      [&](const core::vector3df& a, const core::vector3df& b2, const core::vector3df& c)
                                      { expected.insert(DrawingDriver::rounded(core::matrix4(), a, b2, c)); });
    EXPECT_EQ(byOctree, expected);
}

TEST(OctreeSceneNode, DrawsEachMaterialInItsPassAndDebugDataOnce)
{
    OctreeFixture f;
    f.camera({0, 0, 0}, {0, 0, 10});
    auto mesh = meshOfLayouts({video::VERTEX_STANDARD, video::VERTEX_STANDARD});
    // Type 12 puts the second buffer in a later pass than the solid first one.
    mesh->getMeshBuffer(1)->getMaterial().MaterialType = video::EMaterialType(12);
    IMeshSceneNode* node = f.scene->addOctreeSceneNode(mesh.get(), nullptr, -1, 0);
    node->setDebugDataVisible(DEBUG_BOX | DEBUG_BUFFER_BOXES);
    f.frame();
    ASSERT_EQ(f.driver->calls.size(), 2u);
    EXPECT_EQ(f.driver->calls[0].material.MaterialType, video::MATERIAL_SOLID);
    EXPECT_EQ(u32(f.driver->calls[1].material.MaterialType), 12u);
    // The cell boxes (white) come first, then the node's box; only in the first of the two passes.
    ASSERT_GE(f.driver->boxes.size(), 2u);
    EXPECT_EQ(f.driver->boxes.back().first, node->getBoundingBox());
    EXPECT_EQ(f.driver->boxes.back().second, video::SColor(0x00FF0000));
    for (size_t i = 0; i + 1 < f.driver->boxes.size(); ++i)
        EXPECT_EQ(f.driver->boxes[i].second, video::SColor(0xFFFFFFFF));
    // Both indices lie past the two materials and give back one shared object.
    EXPECT_EQ(&node->getMaterial(2), &node->getMaterial(3));
    EXPECT_EQ(node->getMaterialCount(), 2u);
}

TEST(OctreeSceneNode, LogsItsBuildAndKeepsItsSettingsInSceneFiles)
{
    OctreeFixture f;
    test::CapturingLogger logger;
    auto mesh = level();
    // The node saves its mesh by name, so the cache must know the mesh before the attributes are
    // written.
    f.scene->getMeshCache()->addMesh("level.kelmesh", makeRef<CFrameListMesh>(mesh.get()).get());
    // The logger has to exist by now, because adding the node builds the tree and logs it.
    IMeshSceneNode* node = f.scene->addOctreeSceneNode(mesh.get(), nullptr, -1, 1024);
    EXPECT_TRUE(logger.saw("ms to create Octree SceneNode.("));
    EXPECT_TRUE(logger.saw(" nodes, 3000 polys)"));
    EXPECT_EQ(node->getMesh(), mesh.get());

    auto attributes = adopt(io::createAttributes());
    node->serializeAttributes(attributes.get());
    EXPECT_EQ(attributes->getInt("MinimalPolysPerNode"), 1024);
    EXPECT_EQ(attributes->getString("Mesh"), core::stringc("level.kelmesh"));

    // Read into a node made by the factory, which starts without mesh.
    ISceneNode* loaded = f.scene->addSceneNode("octTree");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getType(), SCENE_NODE_OCTREE);
    logger.clear();
    loaded->deserializeAttributes(attributes.get());
    // The saved name led back through the cache to the very same mesh.
    EXPECT_EQ(static_cast<IMeshSceneNode*>(loaded)->getMesh(), mesh.get());
    EXPECT_TRUE(logger.saw(" nodes, 3000 polys)"));
    // Neither attribute changed: nothing is built again.
    logger.clear();
    loaded->deserializeAttributes(attributes.get());
    EXPECT_FALSE(logger.saw("Octree SceneNode"));

    // Without buffers there is no tree; with buffers all unusable, one empty cell.
    logger.clear();
    auto empty = makeRef<test::EmptyMesh>();
    // The cast picks the overload for static meshes.
    f.scene->addOctreeSceneNode(static_cast<IMesh*>(empty.get()));
    EXPECT_TRUE(logger.saw("(0 nodes, 0 polys)"));
    auto unusable = makeRef<CMesh>();
    unusable->addMeshBuffer(makeRef<CMeshBuffer<video::SVertex>>().get());
    logger.clear();
    f.scene->addOctreeSceneNode(unusable.get());
    EXPECT_TRUE(logger.saw("(1 nodes, 0 polys)"));
    EXPECT_EQ(f.scene->addOctreeSceneNode(static_cast<IMesh*>(nullptr)), nullptr);
}

} // namespace
} // namespace kel::scene
