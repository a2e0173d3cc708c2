/*
 * Checks which mesh buffers qualify for a hardware link and how long a link lives. The buffers get
 * chosen hints and vertex counts, and a RecordingDriver makes links when told to. Lifetime is read
 * from outside, through the driver's delete count and the mesh buffer's reference count.
 */
#include "DriverTesting.h"

#include <gtest/gtest.h>

namespace kel::video
{
namespace
{

using test::RecordingDriver;
using test::TestMesh;
using test::TestMeshBuffer;

// Writes the hints directly, since setHardwareMappingHint would give both the same value.
RefPtr<TestMeshBuffer> bufferOf(u32 vertices, scene::EHardwareMappingHint vertexHint,
                                scene::EHardwareMappingHint indexHint = scene::HARDWARE_MAPPING_NEVER)
{
    auto buffer = makeRef<TestMeshBuffer>(vertices, 3);
    buffer->hintVertex = vertexHint;
    buffer->hintIndex = indexHint;
    return buffer;
}

TEST(HardwareBuffers, OnlyBuffersWithAHintAndEnoughVerticesQualify)
{
    auto driver = makeRef<RecordingDriver>();
    EXPECT_FALSE(driver->shouldUseHardwareBuffer(nullptr));
    // 499 and 500 lie on either side of the default minimum vertex count.
    EXPECT_FALSE(driver->shouldUseHardwareBuffer(bufferOf(499, scene::HARDWARE_MAPPING_STATIC).get()));
    EXPECT_TRUE(driver->shouldUseHardwareBuffer(bufferOf(500, scene::HARDWARE_MAPPING_STATIC).get()));
    // A hint on the indices alone is enough.
    EXPECT_TRUE(driver->shouldUseHardwareBuffer(
        bufferOf(500, scene::HARDWARE_MAPPING_NEVER, scene::HARDWARE_MAPPING_DYNAMIC).get()));
    EXPECT_FALSE(driver->shouldUseHardwareBuffer(bufferOf(100000, scene::HARDWARE_MAPPING_NEVER).get()));
    driver->setMinHardwareBufferVertexCount(0);
    EXPECT_TRUE(driver->shouldUseHardwareBuffer(bufferOf(0, scene::HARDWARE_MAPPING_STREAM).get()));
    EXPECT_EQ(driver->getHardwareBuffer(bufferOf(0, scene::HARDWARE_MAPPING_STREAM).get()), nullptr)
        << "the null driver makes no links";
}

TEST(HardwareBuffers, AnUndrawnLinkIsFreedAfter20000Frames)
{
    auto driver = makeRef<RecordingDriver>();
    driver->makeLinks = true;
    auto kept = bufferOf(600, scene::HARDWARE_MAPPING_STATIC);
    auto idle = bufferOf(600, scene::HARDWARE_MAPPING_STATIC);
    SHardwareBufferLink* link = driver->getHardwareBuffer(idle.get());
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(driver->getHardwareBuffer(idle.get()), link) << "one link per mesh buffer";
    EXPECT_EQ(idle->getReferenceCount(), 2) << "the link holds its mesh buffer";

    // `kept` gets its link at the first draw, and each draw resets its age. `idle` is never drawn,
    // so after 20000 calls of endScene it stands exactly at the limit and still has its link; one
    // more call takes it over.
    for (u32 frame = 1; frame <= 20000; ++frame)
    {
        driver->drawMeshBuffer(kept.get());
        driver->endScene();
    }
    EXPECT_EQ(driver->hardwareDeletes, 0u);
    EXPECT_EQ(idle->getReferenceCount(), 2);
    driver->endScene();
    EXPECT_EQ(driver->hardwareDeletes, 1u) << "frame 20001 without a draw";
    EXPECT_EQ(idle->getReferenceCount(), 1) << "released once";
    EXPECT_NE(driver->getHardwareBuffer(kept.get()), nullptr) << "drawn every frame, so kept";

    driver->removeHardwareBuffer(idle.get());
    EXPECT_EQ(driver->hardwareDeletes, 1u) << "nothing left to remove";
    // The second deletion is the link of `kept`, the last one left.
    driver->removeAllHardwareBuffers();
    EXPECT_EQ(driver->hardwareDeletes, 2u);
    EXPECT_EQ(kept->getReferenceCount(), 1);
}

} // namespace
} // namespace kel::video
