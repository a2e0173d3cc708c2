#pragma once

#include "kel/core/types.h"

namespace kel::video
{

/// The width of the indices of an index list.
enum EIndexType : u32
{
    INDEX_16_BIT = 0,
    INDEX_32_BIT = 1,
};

} // namespace kel::video
