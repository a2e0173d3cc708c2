#pragma once

#include "kel/core/matrix4.h"
#include "kel/core/vector3d.h"

#include <gtest/gtest.h>

namespace kel::test
{

/// Component-wise closeness of two vectors, printing both on failure.
inline testing::AssertionResult near(const core::vector3df& a, const core::vector3df& b, f32 tolerance = 1e-5f)
{
    if (a.equals(b, tolerance))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << a.X << ", " << a.Y << ", " << a.Z << ") != (" << b.X << ", " << b.Y
                                       << ", " << b.Z << ")";
}

/// Element-wise closeness of two matrices, naming the first element that differs.
inline testing::AssertionResult near(const core::matrix4& a, const core::matrix4& b, f32 tolerance = 1e-5f)
{
    for (u32 i = 0; i < 16; ++i)
        if (!core::equals(a[i], b[i], tolerance))
            return testing::AssertionFailure() << "element " << i << ": " << a[i] << " != " << b[i];
    return testing::AssertionSuccess();
}

} // namespace kel::test
