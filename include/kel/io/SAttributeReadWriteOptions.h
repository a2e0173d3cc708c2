#pragma once

#include "kel/core/types.h"

namespace kel::io
{

/// What an object's `serializeAttributes` and `deserializeAttributes` are asked for.
enum EAttributeReadWriteFlag : u32
{
    /// The attributes are for an editor, which may want more of them.
    ATTRIBUTE_READ_WRITE_FOR_EDITOR = 2,
    /// File names are written relative to `SAttributeReadWriteOptions::Filename`.
    ATTRIBUTE_READ_WRITE_RELATIVE_FILE_NAMES = 4,
};

/// Options handed to the objects that write and read themselves as attributes.
struct SAttributeReadWriteOptions
{
    /// `EAttributeReadWriteFlag` values, or-ed together.
    u32 Flags = 0;
    /// The directory that file names are made relative to, or null. Not owned.
    const c8* Filename = nullptr;
};

} // namespace kel::io
