#include "video/software/CSoftwareZBuffer.h"

#include "kel/core/RefPtr.h"

#include <gtest/gtest.h>

namespace kel::video
{
namespace
{

TEST(SoftwareZBuffer, ClearsKeepsAndResizes)
{
    auto buffer = adopt(createSoftwareZBuffer({5, 3}));
    buffer->clear();
    for (u32 i = 0; i < 15; ++i)
        EXPECT_EQ(buffer->lock()[i], 0);
    buffer->lock()[14] = 77;
    buffer->setSize({5, 3});
    EXPECT_EQ(buffer->lock()[14], 77);

    // The same count in another shape is still a new size.
    buffer->setSize({3, 5});
    EXPECT_EQ(buffer->getSize(), core::dimension2d<u32>(3, 5));
    buffer->clear();
    EXPECT_EQ(buffer->lock()[14], 0);

    buffer->setSize({0, 0});
    EXPECT_EQ(buffer->lock(), nullptr);
    buffer->clear();
}

} // namespace
} // namespace kel::video
