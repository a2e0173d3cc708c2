/*
 * Converts between plain bytes and run-length code in one forward pass each way. The decoder keeps
 * counting past its output limit so that callers can detect a misfit, while the encoder stops
 * storing at its limit.
 */
#include "scene/formats/my3d/MY3DRunLength.h"

namespace kel::scene::my3d
{

s32 decompressRLE(const u8* input, s32 inputLength, u8* output, s32 outputLimit)
{
    // Positions are 64-bit, so adding a block length near the end of a long input cannot overflow.
    s64 in = 0, out = 0;
    auto put = [&](u8 value)
    {
        if (out < outputLimit)
            output[out] = value;
        ++out;
    };
    while (in < inputLength)
    {
        const u32 control = input[in];
        if (control >= 0x80)
        {
            if (in + 1 >= inputLength)
                break;
            // Control 0x80 gives one copy and 0xFF gives 128.
            for (u32 i = 0; i < control - 127; ++i)
                put(input[in + 1]);
            in += 2;
        }
        else
        {
            ++in;
            const s64 end = in + control + 1;
            for (; in < end && in < inputLength; ++in)
                put(input[in]);
            if (in < end)
                break;
        }
    }
    return s32(out);
}

s32 compressRLE(const u8* input, s32 inputLength, u8* output, s32 outputLimit)
{
    s32 out = 0;
    auto write = [&](u8 value)
    {
        if (out < outputLimit)
        {
            output[out++] = value;
            output[out] = 0;
        }
    };
    u8 literal[128];
    u32 literalCount = 0;
    auto flush = [&]
    {
        if (literalCount == 0)
            return;
        write(u8(literalCount - 1));
        for (u32 i = 0; i < literalCount; ++i)
            write(literal[i]);
        literalCount = 0;
    };
    s32 at = 0;
    while (at < inputLength)
    {
        s32 run = 1;
        while (run < 128 && at + run < inputLength && input[at + run] == input[at])
            ++run;
        if (run >= 3)
        {
            // Pending literals precede the run in the input, so they must be written first.
            flush();
            // A run of 5 is written as 0x84, which the decoder reads as 132 - 127 = 5.
            write(u8(0x80 + run - 1));
            write(input[at]);
            at += run;
            continue;
        }
        // Single bytes and pairs stay literal.
        literal[literalCount++] = input[at++];
        // A full block has control byte 127, the highest that still means literal.
        if (literalCount == 128)
            flush();
    }
    flush();
    return out;
}

} // namespace kel::scene::my3d
