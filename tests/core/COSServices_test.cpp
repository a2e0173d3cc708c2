/*
 * Checks that the services report the version string they were built with and answer the other
 * queries without a result, and that `byteswap` reverses the bytes of integers and floats.
 */
#include "core/COSServices.h"

#include "kel/core/RefPtr.h"
#include "kel/core/byteswap.h"

#include <gtest/gtest.h>

#include <bit>

using namespace kel;

TEST(OSServices, VersionOnlyAndNoClipboard)
{
    RefPtr<IOSServices> services = makeRef<COSServices>("SDL Version 1.2.68");
    EXPECT_EQ(services->getOperatingSystemVersion(), "SDL Version 1.2.68");
    services->copyToClipboard("text");
    EXPECT_EQ(services->getTextFromClipboard(), nullptr);
    u32 a = 7, b = 8;
    EXPECT_FALSE(services->getProcessorCount(a));
    EXPECT_FALSE(services->getMemorySize(a, b));
    // A failed query leaves its output arguments as they were.
    EXPECT_EQ(a, 7u);
    EXPECT_EQ(b, 8u);
}

TEST(OSServices, ByteswapReverses)
{
    EXPECT_EQ(byteswap(u16(0x1234)), 0x3412);
    EXPECT_EQ(byteswap(s16(0x00FF)), s16(-256));
    EXPECT_EQ(byteswap(u32(0x11223344)), 0x44332211u);
    EXPECT_EQ(byteswap(s32(0x000000FF)), s32(0xFF000000u));
    EXPECT_EQ(byteswap(u8(0xAB)), 0xAB);
    EXPECT_EQ(byteswap(s8(-3)), -3);
    // The bytes 00 00 80 3F reversed give 0x3F800000, the IEEE 754 bits of 1.0f.
    EXPECT_EQ(byteswap(std::bit_cast<f32>(0x0000803Fu)), 1.0f);
}
