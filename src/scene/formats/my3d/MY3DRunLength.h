#pragma once

#include "kel/core/types.h"

// The run-length code of embedded images: a control byte below 0x80 opens a literal block of that many bytes
// plus one, a control byte c from 0x80 on repeats the next byte c - 127 times.
namespace kel::scene::my3d
{

/// Decodes `inputLength` bytes into at most `outputLimit` bytes; returns the number of bytes the input decodes
/// to, which exceeds the limit when the data does not fit (bytes past the limit are counted, not written).
/// 0 when decoding stops before the first byte.
s32 decompressRLE(const u8* input, s32 inputLength, u8* output, s32 outputLimit);

/// Encodes: runs of three to 128 equal bytes become run blocks, every other byte goes into literal blocks.
/// Writes at most `outputLimit` bytes, each followed by a zero, so `output` must hold `outputLimit` + 1
/// bytes. Returns the number of bytes written.
s32 compressRLE(const u8* input, s32 inputLength, u8* output, s32 outputLimit);

} // namespace kel::scene::my3d
