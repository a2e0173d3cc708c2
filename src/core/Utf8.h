#pragma once

#include "kel/core/string.h"

#include <cstddef>
#include <string_view>

namespace kel::core
{

/// The length of the UTF-8 character that starts at `at` (at most `count` bytes there), with its value in
/// `value`; 0 when the bytes form none: only the shortest form of a character up to U+10FFFF that is not a
/// surrogate counts.
inline u32 decodeUtf8(const u8* at, size_t count, u32& value)
{
    const u8 lead = at[0];
    if (lead < 0x80)
    {
        value = lead;
        return 1;
    }
    u32 length;
    u8 low = 0x80, high = 0xBF; // what the second byte may be
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    else
        return 0;
    if (count < length || at[1] < low || at[1] > high)
        return 0;
    for (u32 i = 2; i < length; ++i)
        if (at[i] < 0x80 || at[i] > 0xBF)
            return 0;
    value = lead & (0xFFu >> (length + 1));
    for (u32 i = 1; i < length; ++i)
        value = (value << 6) | (at[i] & 0x3Fu);
    return length;
}

/// The text in UTF-8 (null gives an empty text). A value that stands for no character (half of a UTF-16 pair,
/// or beyond U+10FFFF) becomes U+FFFD, the replacement character.
stringc toUtf8(const wchar* text);
inline stringc toUtf8(const stringw& text) { return toUtf8(text.chars()); }

/// The bytes that a name held as wide text stands for: its characters in UTF-8 (null gives an empty text).
/// Names used to be widened byte by byte, one character per byte; a text whose characters are all below
/// U+0100 and, taken as bytes, form UTF-8 beyond ASCII is such a name and gives those bytes back.
stringc nameToUtf8(const wchar* text);
inline stringc nameToUtf8(const stringw& text) { return nameToUtf8(text.chars()); }

/// A name read from UTF-8 text that may hold a name of the older form, each of its bytes widened to one
/// character: when the text's characters are all below U+0100 and, taken as bytes, form UTF-8 beyond ASCII,
/// those bytes; any other text (names of other writers among them) stays as it is.
stringc narrowOlderName(std::string_view text);

/// The characters of zero-terminated 8-bit text (null gives an empty text): each run of bytes that forms a
/// UTF-8 character is that character, and any other byte stands for the character of its value, so text of
/// other encodings keeps its bytes.
stringw fromUtf8(const c8* bytes);
inline stringw fromUtf8(const stringc& bytes) { return fromUtf8(bytes.chars()); }

} // namespace kel::core
