/*
 * Converts between wide text and UTF-8, and recovers names whose UTF-8 bytes were once widened one
 * by one. Decoding goes through decodeUtf8, which reports 0 for bytes that form no character; each
 * caller decides what that means. The two name functions take the recovered bytes only if isUtf8
 * accepts them.
 */
#include "core/Utf8.h"

#include <algorithm>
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
        // U+20AC needs two following bytes: 0xE0 | 0x2 gives E2, then the loop gives 82 and AC.
        bytes.append(c8(LeadMarks[following] | c >> (6 * following)));
        for (u32 i = following; i-- > 0;)
            bytes.append(c8(0x80u | (c >> (6 * i) & 0x3Fu)));
    }
    return bytes;
}

namespace
{

/// True when every byte of `bytes` belongs to a UTF-8 character.
bool isUtf8(const stringc& bytes)
{
    const u8* at = reinterpret_cast<const u8*>(bytes.chars());
    const u8* const end = at + bytes.size();
    u32 value = 0;
    while (at != end)
    {
        const u32 length = decodeUtf8(at, size_t(end - at), value);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

} // namespace

stringc nameToUtf8(const wchar* text)
{
    if (!text)
        return {};
    u32 highest = 0;
    for (const wchar* at = text; *at; ++at)
        highest = std::max(highest, u32(*at));
    if (highest < 0x80)
        return stringc(text);
    // The characters C3 A9 pass as the two bytes of U+00E9 and come back as those bytes; a lone E9
    // fails the check and is encoded as a character.
    if (highest <= 0xFF)
    {
        // A name of the older form: each character one byte of UTF-8.
        stringc bytes(text);
        if (isUtf8(bytes))
            return bytes;
    }
    return toUtf8(text);
}

stringc narrowOlderName(std::string_view text)
{
    const u8* at = reinterpret_cast<const u8*>(text.data());
    const u8* const end = at + text.size();
    stringc bytes;
    bool beyondAscii = false;
    while (at != end)
    {
        u32 value = 0;
        const u32 length = decodeUtf8(at, size_t(end - at), value);
        if (length == 0 || value > 0xFF)
            return stringc(text);
        // Pure ASCII reads the same either way, so only a value from 0x80 up can mark an older
        // name.
        beyondAscii |= value >= 0x80;
        bytes.append(c8(value));
        at += length;
    }
    return beyondAscii && isUtf8(bytes) ? bytes : stringc(text);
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
        // A byte that decodes to nothing advances by one, so decoding can resume at the very next
        // byte.
        at += length ? length : 1;
    }
    return text;
}

} // namespace kel::core
