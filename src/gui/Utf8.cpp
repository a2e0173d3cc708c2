#include "gui/Utf8.h"

namespace kel::gui
{

core::stringc toUtf8(const core::stringw& text)
{
    core::stringc bytes;
    bytes.reserve(text.size() * 4);
    for (const wchar character : text)
    {
        u32 c = u32(character);
        if (c > 0x10FFFF)
            c = 0xFFFD;
        if (c < 0x80)
            bytes.append(c8(c));
        else if (c < 0x800)
            bytes.append(c8(0xC0 | (c >> 6))).append(c8(0x80 | (c & 0x3F)));
        else if (c < 0x10000)
            bytes.append(c8(0xE0 | (c >> 12))).append(c8(0x80 | ((c >> 6) & 0x3F))).append(c8(0x80 | (c & 0x3F)));
        else
            bytes.append(c8(0xF0 | (c >> 18)))
                .append(c8(0x80 | ((c >> 12) & 0x3F)))
                .append(c8(0x80 | ((c >> 6) & 0x3F)))
                .append(c8(0x80 | (c & 0x3F)));
    }
    return bytes;
}

namespace
{

// The length of the well-formed sequence at `p` and its value; 0 when the lead byte starts none. A value is
// taken only in its shortest form and up to U+10FFFF.
u32 decodeSequence(const u8* p, u32& value)
{
    const u8 lead = p[0];
    u32 length = 0;
    u32 lowest = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        length = 2;
        value = lead & 0x1F;
        lowest = 0x80;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        value = lead & 0x0F;
        lowest = 0x800;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        value = lead & 0x07;
        lowest = 0x10000;
    }
    else
        return 0;
    for (u32 i = 1; i < length; ++i)
    {
        // The terminator is no continuation byte, so the walk stops at it.
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (p[i] & 0x3F);
    }
    return value >= lowest && value <= 0x10FFFF ? length : 0;
}

} // namespace

core::stringw fromUtf8(const c8* bytes)
{
    core::stringw text;
    if (!bytes)
        return text;
    for (const u8* p = reinterpret_cast<const u8*>(bytes); *p;)
    {
        u32 value = 0;
        const u32 length = *p < 0x80 ? 0 : decodeSequence(p, value);
        if (length == 0)
        {
            text.append(wchar(*p));
            ++p;
            continue;
        }
        text.append(wchar(value));
        p += length;
    }
    return text;
}

} // namespace kel::gui
