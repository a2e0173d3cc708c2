#pragma once

#include "kel/core/types.h"

namespace kel::scene
{

/// Whether and how a driver keeps a copy of a mesh buffer's array in graphics memory.
enum EHardwareMappingHint : u32
{
    /// No copy: the buffer is drawn from its arrays.
    HARDWARE_MAPPING_NEVER = 0,
    HARDWARE_MAPPING_STATIC = 1,
    HARDWARE_MAPPING_DYNAMIC = 2,
    HARDWARE_MAPPING_STREAM = 3,
};

/// Which arrays of a mesh buffer a hint or a change is for.
enum EBufferType : u32
{
    BUFFER_NONE = 0,
    BUFFER_VERTEX = 1,
    BUFFER_INDEX = 2,
    BUFFER_VERTEX_AND_INDEX = 3,
};

} // namespace kel::scene
