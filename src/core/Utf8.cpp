#include "core/Utf8.h"

#include <cstring>

namespace kel::core
{

stringc toUtf8(const wchar* text)
{
    stringc bytes;
    for (; text && *text; ++text)
    {
        u32 c = u32(*text);
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            c = 0xFFFD;
        if (c < 0x80)
        {
            bytes.append(c8(c));
            continue;
        }
        // The lead byte marks how many bytes follow and holds the top of the value; each following byte holds
        // six bits more.
        constexpr u32 LeadMarks[] = {0x00, 0xC0, 0xE0, 0xF0};
        const u32 following = c < 0x800 ? 1 : (c < 0x10000 ? 2 : 3);
        bytes.append(c8(LeadMarks[following] | c >> (6 * following)));
        for (u32 i = following; i-- > 0;)
            bytes.append(c8(0x80u | (c >> (6 * i) & 0x3Fu)));
    }
    return bytes;
}

stringw fromUtf8(const c8* bytes)
{
    stringw text;
    if (!bytes)
        return text;
    const u8* at = reinterpret_cast<const u8*>(bytes);
    const u8* const end = at + std::strlen(bytes);
    while (at != end)
    {
        u32 value = 0;
        const u32 length = decodeUtf8(at, size_t(end - at), value);
        text.append(wchar(length ? value : *at));
        at += length ? length : 1;
    }
    return text;
}

} // namespace kel::core
