/*
 * Checks how vertex records compare: positions within a tolerance, colours exactly, and the extra
 * fields of the larger records once the shared part is equal.
 */
#include "kel/video/SVertex.h"

#include <gtest/gtest.h>

namespace kel::video
{
namespace
{

TEST(Vertex, RecordsCompareWithinTheToleranceAndColoursExactly)
{
    const SVertex a(1, 2, 3, 0, 1, 0, SColor(0xFF102030), 0.5f, 0.5f);
    SVertex b = a;
    // Several float steps above 1, yet within the tolerance; 1.00001 below is outside it.
    b.position.X += 0.0000005f;
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a < b || b < a);
    b.position.X = 1.00001f;
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);

    b = a;
    b.color = SColor(0xFF102031);
    EXPECT_FALSE(a == b);
    b.texCoords.X = -100; // the colour decides before the texture coordinates
    EXPECT_TRUE(a < b);

    const SVertexTangents t(a, {1, 0, 0}, {0, 0, 1});
    SVertexTangents u = t;
    u.binormal.Z = 0.9f;
    EXPECT_TRUE(u < t);
    EXPECT_TRUE(SVertexTwoCoords(a, {0, 0}) < SVertexTwoCoords(a, {0, 0.1f}));
}

} // namespace
} // namespace kel::video
