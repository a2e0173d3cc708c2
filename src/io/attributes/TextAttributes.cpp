/*
 * Turns bytes into hexadecimal text and back for `CStringAttribute`, in whichever width the
 * attribute holds. Writing builds 8-bit text and stores it through `setText`; reading decodes the
 * held text straight into the caller's buffer.
 */
#include "io/attributes/TextAttributes.h"

#include <algorithm>
#include <cstring>

namespace kel::io
{
namespace
{

u32 hexDigit(u32 c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

template <class T>
void decodeHex(const core::string<T>& text, u8* out, u32 count)
{
    std::memset(out, 0, count);
    // An odd last digit is a high half: "abc" into three bytes gives ab, c0, 00.
    for (u32 k = 0; k < count && 2 * k < text.size(); ++k)
    {
        const u32 high = hexDigit(u32(text[2 * k]));
        const u32 low = 2 * k + 1 < text.size() ? hexDigit(u32(text[2 * k + 1])) : 0;
        out[k] = u8(high << 4 | low);
    }
}

} // namespace

void CStringAttribute::setBinary(const void* data, s32 length)
{
    core::stringc text;
    const u8* bytes = static_cast<const u8*>(data);
    if (bytes)
        for (s32 i = 0; i < length; ++i)
            text.append("0123456789abcdef"[bytes[i] >> 4]).append("0123456789abcdef"[bytes[i] & 0xF]);
    setText(text);
}

void CStringAttribute::getBinary(void* out, s32 maxLength) const
{
    // A negative length must stop here, as the cast to u32 would make it a huge count.
    if (maxLength < 1 || !out)
        return;
    if (isWide_)
        decodeHex(wide_, static_cast<u8*>(out), u32(maxLength));
    else
        decodeHex(narrow_, static_cast<u8*>(out), u32(maxLength));
}

} // namespace kel::io
