/*
 * Checks the drawing calls that the base driver builds from simpler ones: which primitive calls
 * come out, in what order and with what values. The fixture's tests call a fresh RecordingDriver
 * through the IVideoDriver interface and then read its vectors. Entries add up within a test, so
 * later checks use higher indices or clear a vector first. The last test uses a driver of its own
 * with a low primitive limit.
 */
#include "CapturingLogger.h"
#include "DriverTesting.h"

#include <gtest/gtest.h>

namespace kel::video
{
namespace
{

using test::RecordingDriver;

// Both members are the same object: `driver` is the interface under test, `recorder` gives access
// to what was recorded. `recorder` must be declared first, because `driver` is bound to what it
// points at.
struct DrawingDefaults : ::testing::Test
{
    RefPtr<RecordingDriver> recorder = makeRef<RecordingDriver>();
    IVideoDriver& driver = *recorder;
};

TEST_F(DrawingDefaults, ATriangleIsOneVertexListWithItsUnitNormal)
{
    driver.draw3DTriangle({{0, 0, 0}, {0, 2, 0}, {2, 0, 0}}, SColor(0xFF112233));
    ASSERT_EQ(recorder->vertexLists.size(), 1u);
    const auto& list = recorder->vertexLists[0];
    EXPECT_EQ(list.vertexCount, 3u);
    EXPECT_EQ(list.primitiveCount, 1u);
    EXPECT_EQ(list.primitiveType, PRIMITIVE_TRIANGLES);
    EXPECT_EQ(list.indexType, INDEX_16_BIT);
    EXPECT_EQ(list.indices, (std::vector<u16>{0, 1, 2}));
    // (B - A) x (C - A) = (0, 2, 0) x (2, 0, 0) = (0, 0, -4).
    for (const SVertex& v : list.vertices)
    {
        // Scaled to unit length, (0, 0, -4) becomes (0, 0, -1), and the three vertices share it.
        EXPECT_EQ(v.normal, core::vector3df(0, 0, -1));
        EXPECT_EQ(v.color, SColor(0xFF112233));
    }
    EXPECT_EQ(list.vertices[1].texCoords, core::vector2df(0.5f, 1.0f));
    EXPECT_EQ(list.vertices[2].texCoords, core::vector2df(1.0f, 0.0f));
}

TEST_F(DrawingDefaults, ABoxIsTwelveLinesTopBottomThenSides)
{
    driver.draw3DBox({{-1, -2, -3}, {1, 2, 3}}, SColor(0xFF00FF00));
    ASSERT_EQ(recorder->lines3D.size(), 12u);
    // The numbers add up from the axes at their upper end: 1 for Y, 2 for Z and 4 for X. So e5 = 4
    // + 1 is (1, 2, -3).
    const core::vector3df e1(-1, 2, -3), e5(1, 2, -3), e0(-1, -2, -3), e2(-1, -2, 3), e4(1, -2, -3);
    EXPECT_EQ(recorder->lines3D[0].start, e5);
    EXPECT_EQ(recorder->lines3D[0].end, e1);
    EXPECT_EQ(recorder->lines3D[4].start, e0);
    EXPECT_EQ(recorder->lines3D[4].end, e2);
    EXPECT_EQ(recorder->lines3D[11].start, e5);
    EXPECT_EQ(recorder->lines3D[11].end, e4);
    // Every edge of the box, each once: the 12 lines join corners that differ on exactly one axis.
    for (const auto& line : recorder->lines3D)
    {
        const core::vector3df d = line.end - line.start;
        // Each comparison adds 1 for an axis that differs; a diagonal across a face would give 2.
        EXPECT_EQ((d.X != 0) + (d.Y != 0) + (d.Z != 0), 1);
    }
    EXPECT_EQ(driver.getPrimitiveCountDrawn(0), 0u) << "lines are not counted";
}

TEST_F(DrawingDefaults, TwoDImagesReachTheSingleImageCall)
{
    test::TestTexture texture(A8R8G8B8, {8, 4}, 32);
    // A null texture is ignored, which is why the two calls leave one image. The second call names
    // no source, colour or alpha and so shows the defaults: the whole texture, opaque white, no
    // alpha.
    driver.draw2DImage(nullptr, core::vector2di(1, 1));
    driver.draw2DImage(&texture, core::vector2di(5, 6));
    ASSERT_EQ(recorder->images.size(), 1u);
    EXPECT_EQ(recorder->images[0].source, core::recti(0, 0, 8, 4));
    EXPECT_EQ(recorder->images[0].color, SColor(0xFFFFFFFF));
    EXPECT_FALSE(recorder->images[0].alpha);

    // Four different colours, so that the recorded one shows which is used: the first.
    const SColor colors[4] = {SColor(0xFF0000FF), SColor(1), SColor(2), SColor(3)};
    driver.draw2DImage(&texture, core::recti(20, 20, 10, 30), core::recti(0, 0, 2, 2), nullptr, colors);
    EXPECT_EQ(recorder->images.size(), 1u) << "an inverted destination draws nothing";
    driver.draw2DImage(&texture, core::recti(20, 20, 30, 40), core::recti(0, 0, 2, 2), nullptr, colors, true);
    ASSERT_EQ(recorder->images.size(), 2u);
    EXPECT_EQ(recorder->images[1].position, core::vector2di(20, 20)) << "unscaled at the corner";
    EXPECT_EQ(recorder->images[1].color, colors[0]);
    EXPECT_TRUE(recorder->images[1].alpha);
}

TEST_F(DrawingDefaults, BatchesPlaceEachRectangle)
{
    test::TestTexture texture(A8R8G8B8, {64, 8}, 256);
    core::array<core::recti> rectangles{core::recti(0, 0, 8, 8), core::recti(8, 0, 16, 8)};
    // 5 and -1 name no rectangle. The others are 8 wide and 2 apart, so x runs 100, 110, 120; a
    // skipped index does not move x, or the last image would lie further right.
    core::array<s32> indices{0, 1, 5, -1, 0};
    driver.draw2DImageBatch(&texture, core::vector2di(100, 7), rectangles, indices, 2);
    ASSERT_EQ(recorder->images.size(), 3u) << "indices without a rectangle are skipped";
    EXPECT_EQ(recorder->images[0].position, core::vector2di(100, 7));
    EXPECT_EQ(recorder->images[1].position, core::vector2di(110, 7));
    EXPECT_EQ(recorder->images[2].position, core::vector2di(120, 7));
    EXPECT_EQ(recorder->images[1].source, rectangles[1]);

    recorder->images.clear();
    // The third position has no rectangle to go with it and is left unused.
    core::array<core::vector2di> positions{core::vector2di(1, 2), core::vector2di(3, 4), core::vector2di(5, 6)};
    driver.draw2DImageBatch(&texture, positions, rectangles);
    ASSERT_EQ(recorder->images.size(), 2u) << "as many as both arrays hold";
    EXPECT_EQ(recorder->images[1].position, core::vector2di(3, 4));
}

TEST_F(DrawingDefaults, RectanglesOutlinesAndPolygons)
{
    driver.draw2DRectangle(SColor(0xFF123456), core::recti(1, 2, 3, 4));
    ASSERT_EQ(recorder->rectangles.size(), 1u);
    // The single colour arrives as four equal ones.
    EXPECT_EQ(recorder->rectangles[0].second, std::vector<SColor>(4, SColor(0xFF123456)));

    driver.draw2DRectangleOutline(core::recti(10, 10, 20, 30));
    using L = RecordingDriver::Line2D;
    auto same = [](const L& a, const L& b) { return a.start == b.start && a.end == b.end; };
    // A closed loop in which each line starts where the one before ended; order and direction are
    // checked along with the positions.
    const L outline[] = {{{10, 10}, {20, 10}}, {{20, 10}, {20, 30}}, {{20, 30}, {10, 30}}, {{10, 30}, {10, 10}}};
    ASSERT_EQ(recorder->lines2D.size(), 4u);
    for (u32 i = 0; i < 4; ++i)
        EXPECT_TRUE(same(recorder->lines2D[i], outline[i])) << i;

    recorder->lines2D.clear();
    // One corner makes no line.
    driver.draw2DPolygon({100, 100}, 10, SColor(0xFFFFFFFF), 1);
    EXPECT_TRUE(recorder->lines2D.empty());
    driver.draw2DPolygon({100, 100}, 10, SColor(0xFFFFFFFF), 4);
    // Corners from (100, 110) on, each joined to the one before, then the last to the first; sin and cos just
    // below a whole number are cut down.
    ASSERT_EQ(recorder->lines2D.size(), 4u);
    // Quarter turns at radius 10 around (100, 100), starting on the side of greater y.
    const core::vector2di corner0(100, 110), corner1(110, 100), corner2(100, 90), corner3(90, 100);
    EXPECT_TRUE(same(recorder->lines2D[0], {corner1, corner0}));
    EXPECT_TRUE(same(recorder->lines2D[1], {corner2, corner1}));
    EXPECT_TRUE(same(recorder->lines2D[2], {corner3, corner2}));
    EXPECT_TRUE(same(recorder->lines2D[3], {corner3, corner0}));
}

TEST_F(DrawingDefaults, MeshBuffersAreDrawnAsTriangleListsAndCounted)
{
    auto held = makeRef<test::TestMeshBuffer>(4, 7); // a hardware link will hold it
    test::TestMeshBuffer& buffer = *held;
    // A null buffer is ignored and leaves no vertex list, so the two lists counted below come from
    // the triangle and the buffer.
    driver.drawMeshBuffer(nullptr);
    driver.beginScene();
    // A triangle with its corners in one point is still passed on and counted.
    driver.draw3DTriangle({}, SColor());
    driver.drawMeshBuffer(&buffer);
    ASSERT_EQ(recorder->vertexLists.size(), 2u);
    EXPECT_EQ(recorder->vertexLists[1].primitiveCount, 2u) << "7 indices are 2 triangles";
    EXPECT_EQ(recorder->vertexLists[1].vertexCount, 4u);
    driver.endScene();
    // 1 from the triangle and 2 from the mesh buffer. After a single finished frame both figures
    // asked for here agree.
    EXPECT_EQ(driver.getPrimitiveCountDrawn(0), 3u);
    EXPECT_EQ(driver.getPrimitiveCountDrawn(2), 3u);

    // A buffer with a hardware copy is drawn through it.
    buffer.hintVertex = scene::HARDWARE_MAPPING_STATIC;
    // 500 vertices reach the default minimum for a hardware buffer; with the first 4 the hint
    // alone would not be enough.
    buffer.vertices.resize(500);
    recorder->makeLinks = true;
    driver.drawMeshBuffer(&buffer);
    EXPECT_EQ(recorder->hardwareDraws, 1u);
    // Still the two lists from before: the draw went through the link and not through
    // drawVertexPrimitiveList.
    EXPECT_EQ(recorder->vertexLists.size(), 2u);
}

TEST_F(DrawingDefaults, NormalsAreDrawnAsStoredUnlessTheMaterialNormalizesThem)
{
    test::TestMeshBuffer buffer(2, 0);
    buffer.vertices[0].position = {1, 1, 1};
    buffer.vertices[0].normal = {0, 2, 0};
    driver.drawMeshBufferNormals(&buffer, 3, SColor(0xFFFF0000));
    ASSERT_EQ(recorder->lines3D.size(), 2u);
    // The stored length counts: 1 + 2 * 3 = 7. Normalized, as in the last check, it is 1 + 1 * 3 =
    // 4.
    EXPECT_EQ(recorder->lines3D[0].end, core::vector3df(1, 7, 1));
    EXPECT_EQ(recorder->lines3D[1].end, core::vector3df(0, 0, 0)) << "a zero normal";
    buffer.material.NormalizeNormals = true;
    driver.drawMeshBufferNormals(&buffer, 3, SColor(0xFFFF0000));
    // Index 2, because the first call already recorded one line for each of the two vertices.
    EXPECT_EQ(recorder->lines3D[2].end, core::vector3df(1, 4, 1));
}

TEST_F(DrawingDefaults, TooManyVerticesForSixteenBitIndicesAreLogged)
{
    test::CapturingLogger log;
    // Three entries, because the recording driver copies that many 16-bit indices for a single
    // primitive.
    const u16 indices[3] = {};
    // 16-bit indices reach 0 to 65535, so 65536 vertices are the most that fit; one more is fine
    // with 32-bit indices, as the next call shows. The null vertices are not read at such counts.
    driver.drawVertexPrimitiveList(nullptr, 65536, indices, 1, VERTEX_STANDARD, PRIMITIVE_TRIANGLES, INDEX_16_BIT);
    driver.drawVertexPrimitiveList(nullptr, 65537, indices, 1, VERTEX_STANDARD, PRIMITIVE_TRIANGLES, INDEX_32_BIT);
    EXPECT_TRUE(log.messages.empty());
    // Names no index type; the message shows that the default is 16-bit.
    driver.draw2DVertexPrimitiveList(nullptr, 65537, indices, 1);
    EXPECT_EQ(log.messages, std::vector<std::string>{"Too many vertices for 16bit index type, render artifacts "
                                                     "may occur."});
}

TEST(NullDriverPrimitiveCheck, MoreThanTheDriverDrawsIsRefusedWithAMessage)
{
    // Differs from the null driver in its limit alone, which checkPrimitiveCount reads through the
    // virtual getMaxPrimitiveCount.
    struct SmallDriver : CNullVideoDriver
    {
        SmallDriver() : CNullVideoDriver(nullptr, {1, 1}) {}
        u32 getMaxPrimitiveCount() const override { return 100; }
    };
    test::CapturingLogger log;
    auto driver = makeRef<SmallDriver>();
    // The limit itself is still allowed.
    EXPECT_TRUE(driver->checkPrimitiveCount(100));
    EXPECT_FALSE(driver->checkPrimitiveCount(101));
    // Compares the whole list, so it also shows that the accepted count of 100 logged nothing.
    EXPECT_EQ(log.messages, std::vector<std::string>{"Could not draw triangles, too many primitives(101), maxium "
                                                     "is 100."});
}

} // namespace
} // namespace kel::video
