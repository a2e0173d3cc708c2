/*
 * Runs the mesh tools over tiny meshes whose results can be worked out by hand, and over larger
 * ones that test the vertex search and the 16-bit index limit. Input is assembled with vertex(),
 * bufferOf() and meshOf(), which also set the bounding boxes that several checks compare. Normals,
 * tangents, mapping, flipping and transforms change the given mesh in place, while the create
 * functions return a new object that the test takes over with adopt(). trianglesOf() reduces a
 * mesh to its corner positions, so source and result can be compared however the vertices were
 * renumbered or split.
 */
#include "kel/scene/CDynamicMeshBuffer.h"
#include "kel/scene/CMesh.h"
#include "kel/scene/CMeshBuffer.h"
#include "scene/mesh/CMeshTools.h"
#include "scene/mesh/CSkinnedMesh.h"

#include "CapturingLogger.h"
#include "GeometryAssertions.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace kel::scene
{
namespace
{

using test::near;
using video::SColor;
using video::SVertex;
using video::SVertexTangents;
using video::SVertexTwoCoords;

const CMeshTools Tools;

SVertex vertex(f32 x, f32 y, f32 z, f32 u = 0, f32 v = 0, u32 color = 0xFFFFFFFF)
{
    return SVertex(x, y, z, 0, 0, 0, SColor(color), u, v);
}

template <class V = SVertex>
RefPtr<CMeshBuffer<V>> bufferOf(const std::vector<V>& vertices, const std::vector<u16>& indices)
{
    RefPtr<CMeshBuffer<V>> buffer = makeRef<CMeshBuffer<V>>();
    for (const V& v : vertices)
        buffer->vertices.push_back(v);
    for (u16 i : indices)
        buffer->indices.push_back(i);
    buffer->recalculateBoundingBox();
    return buffer;
}

RefPtr<CMesh> meshOf(std::initializer_list<IMeshBuffer*> buffers)
{
    // The mesh must hold a reference of its own to each buffer: calls such as
    // meshOf({bufferOf(...).get()}) pass a buffer whose other owner is a temporary that is gone at
    // the end of the statement.
    RefPtr<CMesh> mesh = makeRef<CMesh>();
    for (IMeshBuffer* buffer : buffers)
        mesh->addMeshBuffer(buffer);
    mesh->recalculateBoundingBox();
    return mesh;
}

// The corner positions of every triangle, in order: what a copy must keep.
std::vector<core::vector3df> trianglesOf(const IMesh* mesh)
{
    std::vector<core::vector3df> corners;
    for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
    {
        const IMeshBuffer* buffer = mesh->getMeshBuffer(b);
        for (u32 i = 0; i < buffer->getIndexCount(); ++i)
        {
            // The index data comes untyped, so the width has to be asked for first; reading 32-bit
            // indices as u16 would yield halves of indices.
            const u32 index = buffer->getIndexType() == video::INDEX_32_BIT
                                  ? static_cast<const u32*>(buffer->getIndices())[i]
                                  : static_cast<const u16*>(buffer->getIndices())[i];
            corners.push_back(buffer->getPosition(index));
        }
    }
    return corners;
}

TEST(MeshTools, FlippingTwiceRestoresTheWindingAndNormalsFollowTheFaces)
{
    // A unit quad in the XZ plane facing +Y, and a vertex that no triangle uses.
    RefPtr<CMeshBuffer<SVertex>> quad = bufferOf(
        {vertex(0, 0, 0), vertex(0, 0, 1), vertex(1, 0, 1), vertex(1, 0, 0), vertex(5, 5, 5)}, {0, 1, 2, 0, 2, 3});
    quad->vertices[4].normal = {0, 0, 7};
    RefPtr<CMesh> mesh = meshOf({quad.get()});
    // For the first triangle the edges from corner 0 are (0, 0, 1) and (1, 0, 1), and their cross
    // product is (0, 1, 0). Clockwise or not, the corner order alone decides which side the normal
    // is on.
    Tools.recalculateNormals(mesh.get());
    for (u32 v = 0; v < 4; ++v)
        EXPECT_EQ(quad->vertices[v].normal, core::vector3df(0, 1, 0));
    EXPECT_EQ(quad->vertices[4].normal, core::vector3df(0, 0, 7)); // flat leaves it alone

    // Swaps the last two corners of each triangle, 0, 1, 2 to 0, 2, 1, so a second call undoes the
    // first.
    Tools.flipSurfaces(mesh.get());
    EXPECT_EQ(quad->indices, (core::array<u16>{0, 2, 1, 0, 3, 2}));
    Tools.recalculateNormals(mesh.get(), true);
    EXPECT_EQ(quad->vertices[0].normal, core::vector3df(0, -1, 0));
    EXPECT_EQ(quad->vertices[4].normal, core::vector3df(0, 0, 0)); // smooth zeroes it
    Tools.flipSurfaces(mesh.get());
    EXPECT_EQ(quad->indices, (core::array<u16>{0, 1, 2, 0, 2, 3}));
}

TEST(MeshTools, AngleWeightsCountEachCornerByItsAngleAndThinTrianglesStayFinite)
{
    // Vertex 0 has a right angle in the triangle facing +Y and 45 degrees in the one facing +X.
    RefPtr<CMeshBuffer<SVertex>> buffer =
        bufferOf({vertex(0, 0, 0), vertex(0, 0, 1), vertex(1, 0, 0), vertex(0, 1, 1)}, {0, 1, 2, 0, 3, 1});
    Tools.recalculateNormals(buffer.get(), true, true);
    // The weights stand 2 to 1, so the normalised sum is about (0.447, 0.894, 0). Equal weights
    // would give (0.707, 0.707, 0), which tells the two methods apart.
    core::vector3df expected = core::vector3df(0, 1, 0) * (core::PI / 2) + core::vector3df(1, 0, 0) * (core::PI / 4);
    expected.normalize();
    EXPECT_TRUE(near(buffer->vertices[0].normal, expected));

    // Sliver and collapsed triangles whose cosines round past 1 give no NaN.
    RefPtr<CMeshBuffer<SVertex>> sliver =
        bufferOf({vertex(0, 0, 0), vertex(1e4f, 0, 0), vertex(2e4f, 1e-3f, 0), vertex(0, 0, 0)}, {0, 1, 2, 0, 3, 1});
    // The arc cosine of a value just above 1 is NaN, and so is a division by the zero-length edge
    // between vertices 0 and 3. A single NaN would spoil the sum at each corner it is added to.
    Tools.recalculateNormals(sliver.get(), true, true);
    for (const SVertex& v : sliver->vertices)
        EXPECT_TRUE(std::isfinite(v.normal.X) && std::isfinite(v.normal.Y) && std::isfinite(v.normal.Z));
}

TEST(MeshTools, TangentsFollowTheTextureAndSkipDegenerateCornersWhenSmoothed)
{
    const SVertex a(0, 0, 0, 0, 0, 1, SColor(0xFFFFFFFF), 0, 0);
    const SVertex b(1, 0, 0, 0, 0, 1, SColor(0xFFFFFFFF), 1, 0);
    const SVertex c(0, 1, 0, 0, 0, 1, SColor(0xFFFFFFFF), 0, 1);
    auto tangents = [](const SVertex& v) { return SVertexTangents(v, {}, {}); };
    RefPtr<CMeshBuffer<SVertexTangents>> buffer =
        bufferOf<SVertexTangents>({tangents(a), tangents(b), tangents(c), tangents(a)}, {0, 1, 2, 0, 3, 1});
    // u grows along +X from a to b, which gives the tangent; v grows along +Y from a to c, and the
    // binormal points the opposite way. The triangle 0, 3, 1 has a zero-length edge and must not
    // disturb vertex 0.
    Tools.recalculateTangents(buffer.get(), true, true);
    EXPECT_TRUE(near(buffer->vertices[0].tangent, {1, 0, 0}));
    EXPECT_TRUE(near(buffer->vertices[0].binormal, {0, -1, 0}));
    EXPECT_TRUE(near(buffer->vertices[0].normal, {0, 0, 1}));
    EXPECT_EQ(buffer->vertices[3].tangent, core::vector3df(0, 0, 0)); // only in the degenerate triangle

    // Mirrored texture coordinates turn tangent and binormal over together.
    buffer->vertices[1].texCoords = {-1, 0};
    Tools.recalculateTangents(buffer.get(), true, false);
    const SVertexTangents& v = buffer->vertices[2];
    EXPECT_GE(v.tangent.crossProduct(v.binormal).dotProduct(v.normal), 0.0f);

    RefPtr<CMeshBuffer<SVertex>> standard = bufferOf({a, b, c}, {0, 1, 2});
    Tools.recalculateTangents(standard.get(), true);
    EXPECT_EQ(standard->vertices[0], a);
}

TEST(MeshTools, PlanarMappingProjectsOnTheFacedPlane)
{
    // Facing +X: u from Y, v from Z. Facing (1, 1, 0): mapped from X and Z, not edge-on from X and Y.
    RefPtr<CMeshBuffer<SVertex>> facingX = bufferOf({vertex(3, 0, 0), vertex(3, 1, 0), vertex(3, 0, 1)}, {0, 1, 2});
    // The coordinates are multiplied by the resolution: vertex 2 at (3, 0, 1) gets u = 0 * 2 and v
    // = 1 * 2, and the X along the facing axis drops out.
    Tools.makePlanarTextureMapping(facingX.get(), 2.0f);
    EXPECT_EQ(facingX->vertices[2].texCoords, core::vector2df(0, 2));
    EXPECT_EQ(facingX->vertices[1].texCoords, core::vector2df(2, 0));

    RefPtr<CMeshBuffer<SVertex>> diagonal = bufferOf({vertex(1, 0, 0), vertex(0, 1, 0), vertex(1, 0, 1)}, {0, 2, 1});
    // The X and Y parts of the facing are equally large here, and the tie goes to the plane of X
    // and Z: (1, 0, 1) maps to (1, 1).
    Tools.makePlanarTextureMapping(diagonal.get(), 1.0f);
    EXPECT_EQ(diagonal->vertices[0].texCoords, core::vector2df(1, 0));
    EXPECT_EQ(diagonal->vertices[2].texCoords, core::vector2df(1, 1));
    EXPECT_EQ(diagonal->vertices[1].texCoords, core::vector2df(0, 0));

    RefPtr<CMeshBuffer<SVertex>> origin = bufferOf({vertex(0, 0, 0), vertex(0, 0, 0), vertex(0, 0, 0)}, {0, 1, 2});
    // With the vertices at the origin and no offset given, what remains is the constant each axis
    // adds. Axis 1 adds a whole unit to v where the other two add a half.
    const core::vector2df expected[] = {{0.5f, 0.5f}, {0.5f, 1}, {0.5f, 0.5f}};
    for (u8 axis = 0; axis < 3; ++axis)
    {
        Tools.makePlanarTextureMapping(origin.get(), 1, 1, axis, {});
        EXPECT_EQ(origin->vertices[0].texCoords, expected[axis]);
    }
}

TEST(MeshTools, TransformMovesPositionsAndBoxesButNotNormals)
{
    RefPtr<CMeshBuffer<SVertexTwoCoords>> buffer =
        bufferOf<SVertexTwoCoords>({SVertexTwoCoords(SVertex(1, 2, 3, 0, 1, 0, SColor(0), 0, 0), {})}, {});
    RefPtr<CMesh> mesh = meshOf({buffer.get()});
    core::matrix4 move;
    move.setTranslation({10, 0, 0});
    Tools.transform(mesh.get(), move);
    EXPECT_EQ(buffer->vertices[0].position, core::vector3df(11, 2, 3));
    EXPECT_EQ(buffer->vertices[0].normal, core::vector3df(0, 1, 0));
    EXPECT_EQ(mesh->getBoundingBox(), core::box3df(11, 2, 3, 11, 2, 3));

    RefPtr<CMesh> empty = makeRef<CMesh>();
    // Starts from a box other than the expected one, so the result shows that transforming a mesh
    // without buffers resets the box to -1 to 1.
    empty->setBoundingBox({0, 0, 0, 0, 0, 0});
    Tools.transform(empty.get(), move);
    EXPECT_EQ(empty->getBoundingBox(), core::box3df(-1, -1, -1, 1, 1, 1));
}

TEST(MeshTools, PolygonsAreCountedOnFrameZeroWheneverItExists)
{
    // Eight indices make two whole triangles; the two left over are not counted.
    RefPtr<CMeshBuffer<SVertex>> buffer = bufferOf({vertex(0, 0, 0)}, {0, 0, 0, 0, 0, 0, 0, 0});
    RefPtr<CMesh> mesh = meshOf({buffer.get()});
    EXPECT_EQ(Tools.getPolyCount(mesh.get()), 2u);
    // The cast chooses between the overloads for plain and animated meshes, which a bare nullptr
    // fits equally.
    EXPECT_EQ(Tools.getPolyCount(static_cast<IMesh*>(nullptr)), 0u);

    RefPtr<IAnimatedMesh> animated = adopt(Tools.createAnimatedMesh(mesh.get(), ANIMATED_MESH_OBJ));
    EXPECT_EQ(animated->getMeshType(), ANIMATED_MESH_OBJ);
    EXPECT_EQ(Tools.getPolyCount(animated.get()), 2u);
    RefPtr<IAnimatedMesh> none = adopt(Tools.createAnimatedMesh(nullptr));
    EXPECT_EQ(none->getFrameCount(), 0u);
    EXPECT_EQ(Tools.getPolyCount(none.get()), 0u);

    // A skinned model without keys has no frame count, but it is a model with triangles.
    RefPtr<CSkinnedMesh> skinned = makeRef<CSkinnedMesh>();
    CSkinMeshBuffer* skin = skinned->addMeshBuffer();
    skin->verticesStandard.push_back(vertex(0, 0, 0));
    skin->indices = {0, 0, 0};
    skinned->finalize();
    // Zero frames does not mean there is no mesh: frame 0 can still be fetched from a skinned
    // model. A count that gave up on a zero frame count would miss its triangle.
    EXPECT_EQ(skinned->getFrameCount(), 0u);
    EXPECT_EQ(Tools.getPolyCount(static_cast<IAnimatedMesh*>(skinned.get())), 1u);
}

TEST(MeshTools, CopiesKeepEveryLayoutAndTheirData)
{
    RefPtr<CMeshBuffer<SVertex>> standard = bufferOf({vertex(1, 2, 3, 0.5f, 0.5f)}, {0, 0, 0});
    RefPtr<CMeshBuffer<SVertexTwoCoords>> two =
        bufferOf<SVertexTwoCoords>({SVertexTwoCoords(vertex(4, 5, 6), {0.25f, 1})}, {0, 0, 0});
    RefPtr<CMeshBuffer<SVertexTangents>> frame =
        bufferOf<SVertexTangents>({SVertexTangents(vertex(7, 8, 9), {1, 0, 0}, {0, 1, 0})}, {0, 0, 0});
    two->getMaterial().Shininess = 4;
    RefPtr<CMesh> mesh = meshOf({standard.get(), two.get(), frame.get()});
    RefPtr<IMesh> copy = adopt(Tools.createMeshCopy(mesh.get()));
    ASSERT_EQ(copy->getMeshBufferCount(), 3u);
    EXPECT_EQ(copy->getBoundingBox(), mesh->getBoundingBox());
    for (u32 b = 0; b < 3; ++b)
    {
        const IMeshBuffer* from = mesh->getMeshBuffer(b);
        const IMeshBuffer* to = copy->getMeshBuffer(b);
        EXPECT_EQ(to->getVertexType(), from->getVertexType());
        EXPECT_EQ(to->getMaterial(), from->getMaterial());
        EXPECT_EQ(to->getBoundingBox(), from->getBoundingBox());
        // Each buffer has a single vertex, so one pitch covers the data. The pitch belongs to the
        // layout, which brings the second texture coordinates and the tangents into the
        // comparison.
        EXPECT_EQ(0, std::memcmp(to->getVertices(), from->getVertices(), video::getVertexPitch(to->getVertexType())));
    }
    EXPECT_EQ(trianglesOf(copy.get()), trianglesOf(mesh.get()));

    RefPtr<IMesh> unique = adopt(Tools.createMeshUniquePrimitives(mesh.get()));
    EXPECT_EQ(unique->getMeshBuffer(0)->getVertexCount(), 3u);
    EXPECT_EQ(trianglesOf(unique.get()), trianglesOf(mesh.get()));
    EXPECT_EQ(Tools.createMeshCopy(nullptr), nullptr);
}

TEST(MeshTools, LayoutConversionsShareEqualVerticesAndDropUnusedOnes)
{
    RefPtr<CMeshBuffer<SVertex>> buffer =
        bufferOf({vertex(0, 0, 0), vertex(0.0000005f, 0, 0), vertex(0.00001f, 0, 0), vertex(1, 0, 0, 0, 0, 0xFFFFFFFE),
                  vertex(1, 0, 0), vertex(9, 9, 9)},
                 {0, 1, 2, 3, 4, 0});
    RefPtr<CMesh> mesh = meshOf({buffer.get()});

    RefPtr<IMesh> one = adopt(Tools.createMeshWith1TCoords(mesh.get()));
    const IMeshBuffer* converted = one->getMeshBuffer(0);
    EXPECT_EQ(converted->getVertexCount(), 4u); // 0 and 1 merge; 2 is too far; the colours differ; 5 is unused
    // Just the number of corners is compared, since the corner that used vertex 1 now takes the
    // slightly different position of vertex 0.
    EXPECT_EQ(trianglesOf(one.get()).size(), 6u);
    EXPECT_EQ(converted->getBoundingBox(), core::box3df(0, 0, 0, 1, 0, 0));

    RefPtr<IMesh> two = adopt(Tools.createMeshWith2TCoords(mesh.get()));
    buffer->vertices[0].texCoords = {0.5f, 0.25f};
    RefPtr<IMesh> twoAgain = adopt(Tools.createMeshWith2TCoords(mesh.get()));
    const auto* records = static_cast<const SVertexTwoCoords*>(twoAgain->getMeshBuffer(0)->getVertices());
    // A source with one set of texture coordinates fills the second set from it. Record 0 is still
    // source vertex 0, the first one the indices use.
    EXPECT_EQ(records[0].texCoords2, core::vector2df(0.5f, 0.25f));

    RefPtr<IMesh> plain = adopt(Tools.createMeshWithTangents(mesh.get(), false, false, false, false));
    const auto* frames = static_cast<const SVertexTangents*>(plain->getMeshBuffer(0)->getVertices());
    EXPECT_EQ(frames[0].tangent, core::vector3df(0, 0, 0));
    EXPECT_EQ(trianglesOf(plain.get()), trianglesOf(mesh.get()));
}

TEST(MeshTools, WeldingJoinsTheFirstEarlierMatchLikeAnExhaustiveSearch)
{
    RefPtr<CMeshBuffer<SVertex>> quad =
        bufferOf({vertex(0, 0, 0), vertex(1, 0, 0), vertex(0, 1, 0), vertex(0, 1, 0), vertex(1, 0, 0), vertex(1, 1, 0)},
                 {0, 1, 2, 3, 4, 5});
    RefPtr<IMesh> welded = adopt(Tools.createWeldedMesh(meshOf({quad.get()}).get()));
    const auto* result = static_cast<const CMeshBuffer<SVertex>*>(welded->getMeshBuffer(0));
    EXPECT_EQ(result->vertices.size(), 4u);
    // Vertex 3 repeats 2 and vertex 4 repeats 1, so they take those numbers; vertex 5 is new and
    // becomes 3, closing the gap.
    EXPECT_EQ(result->indices, (core::array<u16>{0, 1, 2, 2, 1, 3}));

    // A chain 0.08 apart with tolerance 0.1: the third joins through the second. Texture coordinates and
    // colours never weld; an unused vertex is kept.
    RefPtr<CMeshBuffer<SVertex>> chain = bufferOf({vertex(0, 0, 0), vertex(0.08f, 0, 0), vertex(0.16f, 0, 0),
                                                   vertex(0, 0, 0, 0.5f), vertex(0, 0, 0, 0, 0, 0xFF000000)},
                                                  {0, 1, 2});
    // 0.08 joins vertex 0. 0.16 is too far from vertex 0 but within 0.1 of the second, and follows
    // it to 0. With the two that differ in texture coordinate and colour, three remain.
    RefPtr<IMesh> joined = adopt(Tools.createWeldedMesh(meshOf({chain.get()}).get(), 0.1f));
    EXPECT_EQ(joined->getMeshBuffer(0)->getVertexCount(), 3u);
    // The box still reaches to 0.16 although the vertex there was merged away, so it is the
    // source's box and not one rebuilt from the survivors.
    EXPECT_EQ(joined->getMeshBuffer(0)->getBoundingBox(), chain->getBoundingBox());

    // Against the exhaustive search on a cloud with many near neighbours, including ones that straddle cells.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coarse(0, 6);
    std::uniform_int_distribution<int> jitter(-3, 3);
    RefPtr<CMeshBuffer<SVertex>> cloud = makeRef<CMeshBuffer<SVertex>>();
    const f32 tolerance = 0.001f;
    for (int i = 0; i < 3000; ++i)
    {
        // Jitter reaches 0.0012 either way, so points around one coarse position may or may not
        // weld, while neighbouring positions stay at least 0.0037 - 0.0024 = 0.0013 apart, beyond
        // the tolerance. Chains therefore stay within one cluster.
        auto axis = [&] { return f32(coarse(random)) * 0.0037f + f32(jitter(random)) * 0.0004f; };
        cloud->vertices.push_back(vertex(axis(), axis(), axis()));
        cloud->indices.push_back(u16(i));
    }
    std::vector<u32> redirect(cloud->vertices.size());
    u32 survivors = 0;
    for (u32 i = 0; i < cloud->vertices.size(); ++i)
    {
        u32 j = 0;
        while (j < i && !cloud->vertices[j].position.equals(cloud->vertices[i].position, tolerance))
            ++j;
        // Takes redirect[j] and not j, because j may itself have been merged into an earlier
        // vertex. A vertex without a match gets the next free number, which keeps survivors in
        // source order.
        redirect[i] = j < i ? redirect[j] : survivors++;
    }
    RefPtr<IMesh> fast = adopt(Tools.createWeldedMesh(meshOf({cloud.get()}).get(), tolerance));
    const auto* weldedCloud = static_cast<const CMeshBuffer<SVertex>*>(fast->getMeshBuffer(0));
    ASSERT_EQ(weldedCloud->vertices.size(), survivors);
    for (u32 i = 0; i < cloud->vertices.size(); ++i)
        ASSERT_EQ(weldedCloud->indices[i], redirect[i]) << i;
}

TEST(MeshTools, EveryTriangleOfAMeshBeyond65536VerticesSurvives)
{
    // A strip of 70,002 vertices with 32-bit indices; every tool that builds a mesh keeps all its triangles.
    RefPtr<CDynamicMeshBuffer> strip = makeRef<CDynamicMeshBuffer>(video::VERTEX_STANDARD, video::INDEX_32_BIT);
    // Two vertices per column make 70,002, more than 16-bit indices can address.
    const u32 columns = 35001;
    for (u32 x = 0; x < columns; ++x)
        for (u32 y = 0; y < 2; ++y)
            strip->getVertexBuffer().push_back(vertex(f32(x), f32(y), 0, f32(x), f32(y)));
    // Column x owns vertices 2x and 2x + 1 and the next column 2x + 2 and 2x + 3. Stopping one
    // column early keeps the last quad inside the buffer and gives 35,000 quads, or 70,000
    // triangles.
    for (u32 x = 0; x + 1 < columns; ++x)
        for (u32 corner : {0u, 2u, 1u, 1u, 2u, 3u})
            strip->getIndexBuffer().push_back(2 * x + corner);
    strip->recalculateBoundingBox();
    RefPtr<CMesh> mesh = meshOf({strip.get()});
    const std::vector<core::vector3df> expected = trianglesOf(mesh.get());

    // Default arguments are not part of a member function's type, so the table can hold just the
    // makers that take a mesh and nothing else. The tangent and welding makers have more
    // parameters and are called separately below.
    IMesh* (CMeshTools::*const makers[])(IMesh*)
        const = {&CMeshTools::createMeshCopy, &CMeshTools::createMeshUniquePrimitives,
                 &CMeshTools::createMeshWith1TCoords, &CMeshTools::createMeshWith2TCoords};
    for (auto maker : makers)
    {
        RefPtr<IMesh> made = adopt((Tools.*maker)(mesh.get()));
        EXPECT_EQ(made->getMeshBuffer(0)->getIndexType(), video::INDEX_32_BIT);
        EXPECT_EQ(trianglesOf(made.get()), expected);
    }
    RefPtr<IMesh> tangents = adopt(Tools.createMeshWithTangents(mesh.get()));
    EXPECT_EQ(trianglesOf(tangents.get()), expected);
    RefPtr<IMesh> welded = adopt(Tools.createWeldedMesh(mesh.get()));
    EXPECT_EQ(welded->getMeshBuffer(0)->getVertexCount(), 2 * columns);
    EXPECT_EQ(trianglesOf(welded.get()), expected);
    EXPECT_EQ(Tools.getPolyCount(welded.get()), 2 * (columns - 1));

    test::CapturingLogger log;
    EXPECT_EQ(Tools.createVertexCacheOptimizedMesh(mesh.get()), nullptr);
    EXPECT_TRUE(log.has("Cannot optimize a mesh with 32bit indices"));
}

TEST(MeshTools, TheCacheOptimiserWalksNeighboursFirstAndNumbersVerticesByFirstUse)
{
    // A 3 x 3 grid of vertices; the walk emits the triangles in the order 0, 1, 4, 5, 2, 3, 6, 7.
    std::vector<SVertex> grid;
    for (u32 v = 0; v < 9; ++v)
        grid.push_back(vertex(f32(v % 3), f32(v / 3), 0));
    // Triangle 0 is 4, 5, 8 and triangle 4 is 1, 2, 5. In the expected order each triangle after
    // the first shares at least one vertex with one already emitted.
    const std::vector<u16> indices = {4, 5, 8, 4, 8, 7, 0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4, 3, 4, 7, 3, 7, 6};
    RefPtr<CMesh> mesh = meshOf({bufferOf(grid, indices).get()});
    RefPtr<IMesh> optimised = adopt(Tools.createVertexCacheOptimizedMesh(mesh.get()));
    std::vector<core::vector3df> expected;
    for (u32 t : {0u, 1u, 4u, 5u, 2u, 3u, 6u, 7u})
        for (u32 k = 0; k < 3; ++k)
            expected.push_back(grid[indices[3 * t + k]].position);
    EXPECT_EQ(trianglesOf(optimised.get()), expected);
    const auto* result = static_cast<const CMeshBuffer<SVertex>*>(optimised->getMeshBuffer(0));
    // The first emitted triangle reads 4, 5, 8, so those source vertices become 0, 1 and 2 of the
    // result.
    EXPECT_EQ(result->vertices[0].position, grid[4].position);
    EXPECT_EQ(result->vertices[1].position, grid[5].position);

    // Two triangles that share nothing: the second is found by the search over the whole buffer. Equal
    // vertices merge and an unused one goes.
    RefPtr<CMesh> apart = meshOf({bufferOf({vertex(0, 0, 0), vertex(1, 0, 0), vertex(0, 1, 0), vertex(5, 0, 0),
                                            vertex(6, 0, 0), vertex(5, 1, 0), vertex(0, 0, 0), vertex(9, 9, 9)},
                                           {2, 0, 1, 3, 4, 5, 6, 3, 4})
                                      .get()});
    RefPtr<IMesh> walked = adopt(Tools.createVertexCacheOptimizedMesh(apart.get()));
    const auto* two = static_cast<const CMeshBuffer<SVertex>*>(walked->getMeshBuffer(0));
    // Eight vertices go in; the copy of vertex 0 merges and the one at (9, 9, 9) is dropped,
    // leaving six. The three triangles keep their nine indices.
    EXPECT_EQ(two->vertices.size(), 6u);
    EXPECT_EQ(two->indices.size(), 9u);
    // The first triangle begins at source vertex 2, so that vertex is numbered 0 and its position
    // (0, 1, 0) leads the buffer.
    EXPECT_EQ(two->indices[0], 0);
    EXPECT_EQ(two->vertices[0].position, core::vector3df(0, 1, 0));
}

} // namespace
} // namespace kel::scene
