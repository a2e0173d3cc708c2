#pragma once
// Reading back what the XML writer wrote: its characters are 32-bit words in host order.

#include "kel/core/types.h"

#include <cstring>
#include <string>
#include <vector>

namespace kel::test
{

/// The document as 8-bit text (its characters are taken to be ASCII); the byte-order mark becomes `markAs`, or is
/// left out when that is 0.
inline std::string narrowText(const std::vector<u8>& bytes, char markAs = 0)
{
    std::string text;
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
    {
        u32 c;
        std::memcpy(&c, &bytes[i], 4);
        if (c != 0xFEFF)
            text += char(c);
        else if (markAs)
            text += markAs;
    }
    return text;
}

} // namespace kel::test
