#include "kel/core/numbers.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace kel::core
{
namespace
{

// Entry n scales a fraction of n digits.
constexpr f32 FractionScale[17] = {0.f,   0.1f,   0.01f,  0.001f, 0.0001f, 1e-5f,  1e-6f,  1e-7f, 1e-8f,
                                   1e-9f, 1e-10f, 1e-11f, 1e-12f, 1e-13f,  1e-14f, 1e-15f, 1e-16f};
constexpr u32 MaxFractionDigits = 16;

bool isDigit(c8 c) { return c >= '0' && c <= '9'; }

/// Reads digits exactly in 32 bits while the value allows, then in float up to the float's range; stops
/// there (the rest stays unread) unless `consumeAll`. `limit` caps the digits read.
struct Digits
{
    f32 value = 0;
    size_t count = 0;
};

Digits readDigits(std::string_view text, size_t& at, size_t limit = std::string_view::npos)
{
    Digits digits;
    u32 exact = 0;
    while (at < text.size() && isDigit(text[at]) && digits.count < limit)
    {
        if (exact > 429496718u)
        {
            // Beyond here 32 bits could overflow: go on in float while it stays finite.
            f32 value = f32(exact);
            while (at < text.size() && isDigit(text[at]) && digits.count < limit)
            {
                const f32 next = value * 10.0f + f32(text[at] - '0');
                if (next > 3.4028235e38f)
                    break;
                value = next;
                ++at;
                ++digits.count;
            }
            digits.value = value;
            return digits;
        }
        exact = exact * 10 + u32(text[at] - '0');
        ++at;
        ++digits.count;
    }
    digits.value = f32(exact);
    return digits;
}

} // namespace

size_t parseFloat(std::string_view text, f32& out)
{
    out = 0.0f;
    size_t at = 0;
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        ++at;

    f32 value = readDigits(text, at).value;

    if (at < text.size() && decimalSeparators.view().find(text[at]) != std::string_view::npos)
    {
        ++at;
        const Digits fraction = readDigits(text, at, MaxFractionDigits);
        value += fraction.value * FractionScale[fraction.count];
        // Digits beyond the table add their own small value; all of them are consumed.
        f64 scale = 1e-17, rest = 0;
        while (at < text.size() && isDigit(text[at]))
        {
            if (fraction.count == MaxFractionDigits)
                rest += f64(text[at] - '0') * scale;
            scale *= 0.1;
            ++at;
        }
        value += f32(rest);
    }

    if (at < text.size() && (text[at] == 'e' || text[at] == 'E'))
    {
        ++at;
        const bool negativeExponent = at < text.size() && text[at] == '-';
        if (at < text.size() && (text[at] == '-' || text[at] == '+'))
            ++at;
        s64 exponent = 0;
        bool anyDigit = false;
        while (at < text.size() && isDigit(text[at]))
        {
            exponent = std::min<s64>(exponent * 10 + (text[at] - '0'), s64(1) << 31);
            anyDigit = true;
            ++at;
        }
        // Zero stays zero whatever the exponent (0 times infinity would be NaN).
        if (anyDigit && value != 0.0f)
            value *= std::pow(10.0f, f32(negativeExponent ? -exponent : exponent));
    }

    out = negative ? -value : value;
    return at;
}

const c8* parseFloat(const c8* text, f32& out)
{
    if (!text)
    {
        out = 0.0f;
        return nullptr;
    }
    // The number ends at the first character that cannot continue it, so a bounded view is never needed.
    return text + parseFloat(std::string_view(text, std::strlen(text)), out);
}

f32 parseFloat(std::string_view text)
{
    f32 value;
    parseFloat(text, value);
    return value;
}

size_t parseUnsigned(std::string_view text, u32& out)
{
    u64 value = 0;
    size_t at = 0;
    while (at < text.size() && isDigit(text[at]))
    {
        value = std::min<u64>(value * 10 + u64(text[at] - '0'), 0xFFFFFFFFu);
        ++at;
    }
    out = u32(value);
    return at;
}

u32 parseUnsigned(std::string_view text)
{
    u32 value;
    parseUnsigned(text, value);
    return value;
}

size_t parseInt(std::string_view text, s32& out)
{
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r')))
        ++at;
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        ++at;
    const size_t digitsStart = at;
    s64 value = 0;
    while (at < text.size() && isDigit(text[at]))
    {
        value = std::min<s64>(value * 10 + (text[at] - '0'), s64(1) << 31);
        ++at;
    }
    if (at == digitsStart)
    {
        out = 0;
        return 0;
    }
    if (negative)
        value = -value;
    out = s32(std::clamp<s64>(value, std::numeric_limits<s32>::min(), std::numeric_limits<s32>::max()));
    return at;
}

s32 parseInt(std::string_view text)
{
    s32 value;
    parseInt(text, value);
    return value;
}

u32 formatFixed(f64 value, c8* buffer, u32 size, u32 decimals)
{
    if (size == 0)
        return 0;
    c8 scratch[400];
    u32 length;
    if (std::isnan(value))
        length = u32(std::strlen(std::strcpy(scratch, std::signbit(value) ? "-nan" : "nan")));
    else if (std::isinf(value))
        length = u32(std::strlen(std::strcpy(scratch, value < 0 ? "-inf" : "inf")));
    else
    {
        const auto result = std::to_chars(scratch, scratch + sizeof scratch, value, std::chars_format::fixed,
                                          int(std::min(decimals, 60u)));
        length = result.ec == std::errc() ? u32(result.ptr - scratch) : 0;
    }
    length = std::min(length, size - 1);
    std::memcpy(buffer, scratch, length);
    buffer[length] = 0;
    return length;
}

} // namespace kel::core
