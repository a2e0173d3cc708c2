/*
 * Checks the geometry that CMeshGenerator builds, partly by measuring whole meshes and partly by
 * comparing chosen vertices and indices with worked values. Two helpers walk the triangles through
 * visitBuffer and forEachTriangle: one sums the enclosed volume, the other tests which way the
 * faces turn. Meshes come back as raw pointers that adopt puts into a RefPtr, which releases them
 * at the end of the scope. The limits get as much attention as the shapes: zero tesselation, grids
 * too large for 16-bit indices, and terrain textures whose memory is refused at one allocation
 * after another.
 */
#include "kel/scene/CMeshBuffer.h"
#include "scene/mesh/CMeshGenerator.h"
#include "scene/mesh/VertexVisitor.h"
#include "video/image/CImage.h"

#include "CapturingLogger.h"
#include "FixedLogger.h"
#include "GeometryAssertions.h"
#include "ImageHoldingDriver.h"
#include "MemoryBudget.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <new>
#include <vector>

namespace kel::scene
{
namespace
{

using test::near;

// Shared by the tests and const, so the create methods have to be callable on a const generator.
const CMeshGenerator Generator;
constexpr f64 Pi = 3.14159265358979323846;

// The volume enclosed by the triangles, by the divergence theorem: positive when they wind counter-clockwise
// seen from outside (the face normal (p1 - p0) x (p2 - p0) points out), as the engine's front faces do.
f64 signedVolume(const IMesh& mesh)
{
    f64 volume = 0;
    for (u32 b = 0; b < mesh.getMeshBufferCount(); ++b)
        visitBuffer(*static_cast<const IMeshBuffer*>(mesh.getMeshBuffer(b)),
                    [&](auto vertices, auto indices)
                    {
                        forEachTriangle(indices, u32(vertices.size()),
                                        [&](u32, u32 a, u32 c, u32 d)
                                        {
                                            const core::vector3df& p0 = vertices[a].position;
                                            const core::vector3df& p1 = vertices[c].position;
                                            const core::vector3df& p2 = vertices[d].position;
                                            // Adds p0 . (p1 x p2) / 6, the signed volume of the
                                            // tetrahedron between the triangle and the origin.
                                            // Parts outside a closed shape cancel, so the shape
                                            // need not contain the origin. The factors are widened
                                            // to f64 before multiplying to keep rounding small.
                                            volume += (f64(p0.X) * (f64(p1.Y) * p2.Z - f64(p1.Z) * p2.Y) -
                                                       f64(p0.Y) * (f64(p1.X) * p2.Z - f64(p1.Z) * p2.X) +
                                                       f64(p0.Z) * (f64(p1.X) * p2.Y - f64(p1.Y) * p2.X)) /
                                                      6.0;
                                        });
                    });
    return volume;
}

// Every face of a convex shape around `centre` turns its front (counter-clockwise side) away from it; faces of
// no area are left out.
bool facesOutward(const IMesh& mesh, const core::vector3df& centre)
{
    // Stays true for a mesh without triangles, so a test should check the volume as well.
    bool outward = true;
    for (u32 b = 0; b < mesh.getMeshBufferCount(); ++b)
        visitBuffer(*static_cast<const IMeshBuffer*>(mesh.getMeshBuffer(b)),
                    [&](auto vertices, auto indices)
                    {
                        forEachTriangle(indices, u32(vertices.size()),
                                        [&](u32, u32 a, u32 c, u32 d)
                                        {
                                            const core::vector3df& p0 = vertices[a].position;
                                            const core::vector3df n =
                                                (vertices[c].position - p0).crossProduct(vertices[d].position - p0);
                                            const core::vector3df middle =
                                                (p0 + vertices[c].position + vertices[d].position) / 3.0f;
                                            // The cross product's length is twice the triangle's
                                            // area. Slivers below the limit have no dependable
                                            // normal and are skipped; a face seen exactly edge-on
                                            // from the centre counts as wrong.
                                            if (n.getLength() > 1e-6f && n.dotProduct(middle - centre) <= 0)
                                                outward = false;
                                        });
                    });
    return outward;
}

// The area of a regular n-gon of circumradius r.
f64 polygonArea(u32 n, f64 r) { return n / 2.0 * r * r * std::sin(2 * Pi / n); }

// The cast is unchecked and holds only for meshes whose buffers store SVertex. The reference lives
// no longer than the mesh, so a caller that keeps it must keep the RefPtr too.
const CMeshBuffer<video::SVertex>& solid(const RefPtr<IMesh>& mesh, u32 index = 0)
{
    return static_cast<const CMeshBuffer<video::SVertex>&>(*mesh->getMeshBuffer(index));
}

TEST(MeshGenerator, ClosedShapesEncloseTheirVolumeWithOutwardFaces)
{
    RefPtr<IMesh> cube = adopt(Generator.createCubeMesh({2, 4, 6}));
    // 2 * 4 * 6 = 48. The cube is centred on the origin, so its box reaches half of each side
    // either way.
    EXPECT_NEAR(signedVolume(*cube), 48.0, 1e-4);
    EXPECT_TRUE(facesOutward(*cube, {0, 0, 0}));
    EXPECT_EQ(cube->getBoundingBox(), core::box3df(-1, -2, -3, 1, 2, 3));
    // The corner's normal is (-1, -1, -1), not scaled to unit length.
    EXPECT_EQ(solid(cube).vertices[0], video::SVertex(-1, -2, -3, -1, -1, -1, video::SColor(0xFFFFFFFF), 0, 1));
    EXPECT_EQ(solid(cube).getHardwareMappingHintVertex(), HARDWARE_MAPPING_NEVER);

    // A tesselation of t gives 2t sides. For t = 4 the foot is an octagon of area 8 / 2 * 1.5 *
    // 1.5 * sin(45 degrees) = 6.364, and height 2 makes the volume 12.728. For t = 1 the two-sided
    // polygon has no area, so the expected volume is 0.
    for (u32 t : {1u, 4u, 16u})
    {
        SCOPED_TRACE(t);
        RefPtr<IMesh> cylinder = adopt(Generator.createCylinderMesh(1.5f, 2, t, video::SColor(0xFF00FF00), true));
        EXPECT_NEAR(signedVolume(*cylinder), polygonArea(2 * t, 1.5) * 2, 1e-4);
        EXPECT_TRUE(t == 1 || facesOutward(*cylinder, {0, 1, 0})); // one step makes a flat shape
        RefPtr<IMesh> cone = adopt(Generator.createConeMesh(1.5f, 3, t));
        // The first 3 is the height, the second the divisor in a cone's volume, base times height
        // over three.
        EXPECT_NEAR(signedVolume(*cone), polygonArea(2 * t, 1.5) * 3 / 3, 1e-4);
        // 0.75 is a quarter of the height, a point well inside the cone from which its faces can
        // be judged.
        EXPECT_TRUE(t == 1 || facesOutward(*cone, {0, 0.75f, 0}));
    }

    RefPtr<IMesh> sphere = adopt(Generator.createSphereMesh(2, 64, 64));
    const f64 ball = 4.0 / 3.0 * Pi * 8;
    // A mesh with its vertices on the ball and flat faces between them stays inside it, so its
    // volume, with the ball at about 33.51, must come close from below and never reach it.
    EXPECT_GT(signedVolume(*sphere), ball * 0.99);
    EXPECT_LT(signedVolume(*sphere), ball);
    EXPECT_TRUE(facesOutward(*sphere, {0, 0, 0}));
    for (const video::SVertex& v : solid(sphere).vertices)
        EXPECT_GT(v.normal.dotProduct(v.position), 0);
}

TEST(MeshGenerator, CylinderAndConeFollowTheirVertexLayout)
{
    RefPtr<IMesh> open = adopt(Generator.createCylinderMesh(1, 2, 4, video::SColor(0xFFFFFFFF), false, 0.5f));
    const auto& c = solid(open);
    // For t = 4 there are 4 * (t + 1) vertices and one foot centre, 21 in all. The wall takes 2t +
    // 1 = 9 quads, or 18 triangles, and the open cylinder's foot 9 more: 27 triangles, 81 indices.
    ASSERT_EQ(c.vertices.size(), 21u);
    ASSERT_EQ(c.indices.size(), 81u);
    // The last argument shifts the top sideways in X, from 1 to 1.5. The normal expected next is
    // that position scaled to unit length: (1.5, 2, 0) / 2.5.
    EXPECT_TRUE(near(c.vertices[1].position, {1.5f, 2, 0}));
    EXPECT_TRUE(near(c.vertices[1].normal, {0.6f, 0.8f, 0}));
    // One of 2t = 8 steps round the wall moves the texture by 1/8.
    EXPECT_EQ(c.vertices[2].texCoords, core::vector2df(0.125f, 0));
    EXPECT_EQ(c.vertices[20].texCoords, core::vector2df(1, 1));
    EXPECT_EQ(c.getHardwareMappingHintIndex(), HARDWARE_MAPPING_STATIC);
    const u16 start[] = {2, 0, 1, 2, 1, 3};
    EXPECT_TRUE(std::equal(std::begin(start), std::end(start), c.indices.begin()));

    RefPtr<IMesh> one = adopt(Generator.createCylinderMesh(1, 1, 1, video::SColor(0xFFFFFFFF), true));
    // Even indices lie on the foot and odd ones on the top. Three quads run from pair 0/1 over 2/3
    // and 4/5 back to 0/1; then come the fans around foot centre 8 and top centre 9, which wind
    // opposite ways so that both face out.
    EXPECT_EQ(solid(one).indices, (core::array<u16>{2, 0, 1, 2, 1, 3, 4, 2, 3, 4, 3, 5, 0, 4, 5, 0, 5, 1,
                                                    8, 0, 2, 8, 2, 4, 8, 4, 0, 1, 9, 3, 3, 9, 5, 5, 9, 1}));

    RefPtr<IMesh> cone = adopt(Generator.createConeMesh(1, 2, 4, video::SColor(0xFFFFFFFF), video::SColor(0xFF123456)));
    // Eight vertices round the foot, the tip at 8 and the foot's centre at 9. Each of the 8 sides
    // has one triangle to the tip and one to the centre: 16 * 3 = 48 indices.
    EXPECT_EQ(solid(cone).vertices.size(), 10u);
    EXPECT_EQ(solid(cone).indices.size(), 48u);
    EXPECT_EQ(solid(cone).vertices[9].color, video::SColor(0xFF123456));

    // A tesselation of 0 is taken as 1 rather than dividing by it.
    RefPtr<IMesh> none = adopt(Generator.createCylinderMesh(1, 1, 0));
    // The count for a tesselation of 1 with both centres: 4 * 2 + 2.
    EXPECT_EQ(solid(none).vertices.size(), 10u);
}

TEST(MeshGenerator, AnArrowIsAShaftWithAHeadOnTop)
{
    RefPtr<IMesh> arrow =
        adopt(Generator.createArrowMesh(2, 3, 5, 3, 0.25f, 0.5f, video::SColor(0xFF0000FF), video::SColor(0xFF000088)));
    ASSERT_EQ(arrow->getMeshBufferCount(), 2u);
    EXPECT_EQ(arrow->getMeshBuffer(0)->getBoundingBox().MaxEdge.Y, 3);
    const auto& head = solid(arrow, 1);
    // The head has tesselation 3, so 6 vertices round its foot come first, then the tip at 6 and
    // the foot's centre at 7.
    EXPECT_EQ(head.vertices[6].position, core::vector3df(0, 5, 0));
    EXPECT_EQ(head.vertices[7].color, video::SColor(0xFF0000FF));
    // One above the starting id of 1, so the vertices were marked as changed once. The head's box
    // has to match its place on top of the shaft, from height 3 up.
    EXPECT_EQ(head.getChangedIdVertex(), 2u);
    EXPECT_EQ(head.getBoundingBox().MinEdge.Y, 3);
    // The head is wider than the shaft and sets the sides of the box. Its six corners are 60
    // degrees apart, so X reaches 0.5 but Z only 0.5 * sin(60 degrees) = 0.4330127.
    EXPECT_TRUE(near(arrow->getBoundingBox().MinEdge, {-0.5f, 0, -0.4330127f}));
    EXPECT_TRUE(near(arrow->getBoundingBox().MaxEdge, {0.5f, 5, 0.4330127f}));
}

TEST(MeshGenerator, HillPlanesFaceUpAndClampTheirGridTo16BitIndices)
{
    RefPtr<IMesh> plane = adopt(Generator.createHillPlaneMesh({10, 20}, {2, 3}, nullptr, 5, {1, 0.005f}, {4, 6}));
    const auto& p = solid(plane);
    // 2 by 3 tiles need 3 * 4 = 12 vertices and 2 * 3 * 6 = 36 indices.
    ASSERT_EQ(p.vertices.size(), 12u);
    EXPECT_EQ(p.indices.size(), 36u);
    // Vertices run along the second axis first, so vertex 1 is one tile on and vertex 4 starts the
    // next column. Repeating the texture 4 by 6 times over 2 by 3 tiles gives 2 per tile; the
    // second coordinate starts at 1 and falls, hence 1 - 2 = -1.
    EXPECT_EQ(p.vertices[1].texCoords, core::vector2df(0, -1));
    EXPECT_EQ(p.vertices[4].texCoords, core::vector2df(2, 1));
    EXPECT_NEAR(p.vertices[4].position.Y, 0, 1e-6f); // sin(0) at X = 0
    EXPECT_EQ(p.getHardwareMappingHintVertex(), HARDWARE_MAPPING_STATIC);

    // A hill height this small counts as none: heights and normals are compared exactly below,
    // without a tolerance.
    RefPtr<IMesh> level = adopt(Generator.createHillPlaneMesh({1, 1}, {8, 8}, nullptr, 0.0000005f, {1, 1}, {1, 1}));
    EXPECT_DOUBLE_EQ(signedVolume(*level), 0.0);
    for (const video::SVertex& v : solid(level).vertices)
    {
        EXPECT_EQ(v.position.Y, 0);
        EXPECT_EQ(v.normal, core::vector3df(0, 1, 0));
    }

    video::SMaterial material;
    material.Shininess = 9;
    // Unclamped, this grid would need 1001 * 1001 = 1002001 vertices, far more than a u16 can
    // number.
    RefPtr<IMesh> huge = adopt(Generator.createHillPlaneMesh({1, 1}, {1000, 1000}, &material, 0, {1, 1}, {1, 1}));
    const auto& h = solid(huge);
    EXPECT_LE(h.vertices.size(), 65536u);
    EXPECT_EQ(h.getMaterial().Shininess, 9);
    // ASSERT stops at the first bad index, where EXPECT could print one failure for each of many
    // thousands.
    for (u16 index : h.indices)
        ASSERT_LT(index, h.vertices.size());
}

TEST(MeshGenerator, SpheresStartBelowThePoleAndKeepTheirCountsWithin16Bits)
{
    RefPtr<IMesh> sphere = adopt(Generator.createSphereMesh(2, 4, 3));
    const auto& s = solid(sphere);
    // Three rings of 4 + 1 vertices and two poles make 17. The extra vertex closes each ring at
    // the starting place but with texture coordinate 1, as vertex 4 shows.
    ASSERT_EQ(s.vertices.size(), 17u);
    ASSERT_EQ(s.indices.size(), 72u);
    // The first ring lies 180 / 3 = 60 degrees from the pole: 2 * sin(60) = 1.732051 out and 2 *
    // cos(60) = 1 up.
    EXPECT_TRUE(near(s.vertices[0].position, {1.732051f, 0.9999999f, 0}));
    EXPECT_TRUE(near(s.vertices[0].normal, {0.8660254f, 0.5f, 0}));
    EXPECT_TRUE(near({s.vertices[1].texCoords.X, s.vertices[1].texCoords.Y, 0}, {0.25f, 0.3333333f, 0}));
    EXPECT_EQ(s.vertices[4].texCoords.X, 1.0f);
    EXPECT_EQ(s.vertices[15].texCoords, core::vector2df(0.5f, 0));
    EXPECT_EQ(s.vertices[16].texCoords, core::vector2df(0.5f, 1));
    const u16 first[] = {5, 0, 1, 5, 1, 6, 6, 1, 2};
    EXPECT_TRUE(std::equal(std::begin(first), std::end(first), s.indices.begin()));

    RefPtr<IMesh> halved = adopt(Generator.createSphereMesh(1, 300, 200));
    // Both counts are halved, to 150 and 100: 151 * 100 + 2 = 15102.
    EXPECT_EQ(solid(halved).vertices.size(), 15102u);
    // Sizes that defeat a careless limit: in 32 bits 0xFFFFFFFF * 0xFFFFFFFF wraps to 1 and looks
    // small, while 70000 beside 2 is too large in one direction only.
    for (auto [x, y] : {std::pair<u32, u32>{2, 70000}, {0xFFFFFFFF, 0xFFFFFFFF}, {70000, 2}})
    {
        RefPtr<IMesh> uneven = adopt(Generator.createSphereMesh(1, x, y));
        const auto& u = solid(uneven);
        EXPECT_LE(u.vertices.size(), 65536u);
        for (u16 index : u.indices)
            ASSERT_LT(index, u.vertices.size());
    }
}

TEST(MeshGenerator, TheVolumeLightWeldsItsSlicesOverTheFoot)
{
    RefPtr<IMesh> light = adopt(
        Generator.createVolumeLightMesh(1, 1, video::SColor(0xFF0000FF), video::SColor(0x00112233), 8, {1, 1.2f, 2}));
    const auto& l = solid(light);
    // Each further subdivision in either direction costs 12 indices: 54 for 1 and 1 here, 54 + 3 *
    // 12 = 90 for 2 and 3 below.
    EXPECT_EQ(l.indices.size(), 54u);
    EXPECT_EQ(l.vertices.size(), 16u);
    EXPECT_TRUE(near(l.vertices[4].position, {-0.5620804f, 1.191944f, 1.124161f}));
    // The first six indices are the foot. The slice after it uses vertices 0 and 3 again, which is
    // the welding that brings 54 indices down to 16 vertices.
    const u16 first[] = {0, 1, 2, 2, 3, 0, 0, 3, 4, 3, 5, 4};
    EXPECT_TRUE(std::equal(std::begin(first), std::end(first), l.indices.begin()));
    EXPECT_TRUE(near(light->getBoundingBox().MinEdge, {-0.5620804f, 0, -1.124161f}));
    EXPECT_EQ(l.getChangedIdVertex(), 2u);
    const video::SMaterial& m = l.getMaterial();
    EXPECT_EQ(m.MaterialType, video::MATERIAL_ONETEXTURE_BLEND);
    // The float only carries a packed bit pattern, so the bits are compared and not the numeric
    // value.
    EXPECT_EQ(std::bit_cast<u32>(m.MaterialTypeParam), 0x00002146u);
    EXPECT_FALSE(m.Lighting || m.ZWriteEnable);

    EXPECT_EQ(solid(adopt(Generator.createVolumeLightMesh(0, 0, video::SColor(0), video::SColor(0), 8, {1, 1.2f, 2})))
                  .vertices.size(),
              13u);
    RefPtr<IMesh> finer =
        adopt(Generator.createVolumeLightMesh(2, 3, video::SColor(0), video::SColor(0), 8, {1, 1.2f, 2}));
    EXPECT_EQ(solid(finer).indices.size(), 90u);
    EXPECT_EQ(solid(finer).vertices.size(), 40u);
}

TEST(MeshGenerator, TerrainBlocksShareTheirBordersAndTakeTheGreyValue)
{
    RefPtr<video::CImage> heights = makeRef<video::CImage>(video::A8R8G8B8, core::dimension2du(5, 5));
    heights->fill(video::SColor(0x00FFFFFE));
    RefPtr<video::CImage> colours = makeRef<video::CImage>(video::R8G8B8, core::dimension2du(10, 10));
    EXPECT_EQ(Generator.createTerrainMesh(nullptr, heights, {1, 1}, 10, nullptr, {4, 4}), nullptr);

    test::CapturingLogger log;
    RefPtr<IMesh> terrain = adopt(Generator.createTerrainMesh(colours, heights, {2, 3}, 255, nullptr, {4, 4}));
    ASSERT_EQ(terrain->getMeshBufferCount(), 4u);
    // Blocks of 4 that share a border advance by 3, so 5 pixels split into columns 0 to 3 and 3 to
    // 4: sides of 4 and 2 vertices, hence 16, 8, 8 and 4.
    const u32 vertexCounts[] = {16, 8, 8, 4};
    for (u32 b = 0; b < 4; ++b)
        EXPECT_EQ(solid(terrain, b).vertices.size(), vertexCounts[b]);
    EXPECT_EQ(solid(terrain).indices.size(), 54u);
    const video::SVertex& corner = solid(terrain, 3).vertices[3];
    // The last pixel (4, 4) stretched by (2, 3) lands at 8 and 12. The channels 255, 255 and 254
    // have a mean between 254 and 255, which ends up as the whole number 254.
    EXPECT_EQ(corner.position, core::vector3df(8, 254, 12));
    EXPECT_EQ(corner.normal, core::vector3df(0, 1, 0));
    // Vertex 5 is pixel (1, 1) of a block 4 wide, sampled at the pixel's middle: 1.5 / 4 = 0.375.
    EXPECT_EQ(solid(terrain).vertices[5].texCoords, core::vector2df(0.375f, 0.375f));
    // Without a driver no texture can be made; that is logged, and the geometry is still returned.
    EXPECT_TRUE(log.saw("Could not create terrain texture."));

    // With the last argument true the blocks share no border and advance by 4, which leaves a
    // single column for the second block.
    RefPtr<IMesh> apart = adopt(Generator.createTerrainMesh(colours, heights, {1, 1}, 255, nullptr, {4, 4}, true));
    EXPECT_EQ(apart->getMeshBufferCount(), 4u);
    EXPECT_EQ(solid(apart, 1).vertices.size(), 4u); // one pixel wide

    // Blocks larger than 16-bit indices reach are cut down; a side of 0 cannot stall the walk.
    RefPtr<IMesh> clamped = adopt(Generator.createTerrainMesh(colours, heights, {1, 1}, 255, nullptr, {0, 100000}));
    EXPECT_GT(clamped->getMeshBufferCount(), 0u);
}

TEST(MeshGenerator, TerrainTexturesAreWholeOrMissingWithTheirNameLoggedWhereverMemoryRunsOut)
{
    RefPtr<video::CImage> heights = makeRef<video::CImage>(video::A8R8G8B8, core::dimension2du(5, 5));
    heights->fill(video::SColor(0xFF808080));
    RefPtr<video::CImage> colours = makeRef<video::CImage>(video::A8R8G8B8, core::dimension2du(8, 8));
    // All 64 pixels differ, so a shifted or half-written texture shows. The largest product, 63 *
    // 0x030507, still fits below the alpha byte.
    for (u32 i = 0; i < 64; ++i)
        colours->setPixel(i % 8, i / 8, video::SColor(0xFF000000 | i * 0x030507));
    const RefPtr<video::IVideoDriver> driver = makeRef<video::CImageHoldingDriver>(nullptr);
    test::FixedLogger log;

    // The content of each block's texture, empty for none; false when the generator gave up.
    const auto generate = [&](std::vector<std::vector<u8>>& contents)
    {
        RefPtr<IMesh> terrain;
        try
        {
            terrain = adopt(Generator.createTerrainMesh(colours, heights, {1, 1}, 10, driver.get(), {4, 4}));
        }
        catch (const std::bad_alloc&)
        {
            // Running out of memory for the geometry may end the whole call, and that is accepted.
            // Only a failing texture has to leave the mesh intact.
            return false;
        }
        contents.resize(terrain->getMeshBufferCount());
        for (u32 b = 0; b < contents.size(); ++b)
        {
            // clear keeps the capacity, so copying up to 256 bytes needs no allocation while the
            // budget is in force.
            contents[b].clear();
            if (const auto* texture = static_cast<const video::CImageHoldingTexture*>(
                    terrain->getMeshBuffer(b)->getMaterial().TextureLayer[0].Texture))
            {
                EXPECT_TRUE(texture->copyContent(contents[b]));
            }
        }
        return true;
    };
    std::vector<std::vector<u8>> whole(4, std::vector<u8>(256));
    ASSERT_TRUE(generate(whole));
    ASSERT_EQ(whole.size(), 4u);
    // The driver outlives the runs, so its textures are removed to make the next run create them
    // anew.
    driver->removeAllTextures();

    size_t missing = 0;
    bool clean = false;
    // Each round refuses an allocation one further on. A round without a refusal means the
    // generator needed fewer than that, so all points of failure have been tried and the loop
    // ends.
    for (size_t single = 1; !clean; ++single)
    {
        SCOPED_TRACE(single);
        // Room for the contents, made first so that their copies refuse nothing.
        std::vector<std::vector<u8>> run(4, std::vector<u8>(256));
        log.clear();
        bool made = false;
        {
            // The budget covers the generator call alone; the checks after this block may allocate
            // freely. Its refusals have to be read before it goes out of scope.
            test::MemoryBudget budget(size_t(1) << 30, single);
            made = generate(run);
            clean = budget.refusals() == 0;
        }
        driver->removeAllTextures();
        if (!made)
            continue;
        ASSERT_EQ(run.size(), whole.size());
        for (size_t b = 0; b < run.size(); ++b)
        {
            SCOPED_TRACE(b);
            if (!run[b].empty())
            {
                EXPECT_EQ(run[b], whole[b]) << "a texture is whole or missing";
                continue;
            }
            // The log was cleared at the start of the round, so both messages belong to this
            // failure: one names the texture, the other comes from the terrain code.
            EXPECT_TRUE(log.saw("Not enough memory to load file: terrain"));
            EXPECT_TRUE(log.saw("Could not create terrain texture."));
            ++missing;
        }
    }
    // Without this the test would also pass if no refusal ever hit a texture.
    EXPECT_GT(missing, 0u) << "a block's texture that ran out is missing alone";
}

} // namespace
} // namespace kel::scene
