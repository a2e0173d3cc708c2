#include "kel/core/numbers.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace kel::core
{
namespace
{

bool isDigit(c8 c) { return u8(c - '0') < 10; }

/// How many of the integer digits that start `digits` are read: all of them, unless their value, summed exactly
/// in 32 bits while it may grow and in float beyond, passes the float range first; the rest then stays unread.
size_t integerDigitsRead(std::string_view digits)
{
    size_t at = 0;
    u32 exact = 0;
    while (at < digits.size() && isDigit(digits[at]) && exact <= 429496718u)
        exact = exact * 10 + u32(digits[at++] - '0');
    f32 value = f32(exact);
    while (at < digits.size() && isDigit(digits[at]))
    {
        value = value * 10.0f + f32(digits[at] - '0');
        if (value > std::numeric_limits<f32>::max())
            break;
        ++at;
    }
    return at;
}

bool isDecimalPoint(c8 c)
{
    const std::string_view points = decimalSeparators.view();
    return points.size() == 1 ? c == points[0] : points.find(c) != std::string_view::npos;
}

/// The parts of a number as read: its digits before and after the decimal point and its exponent.
struct Decimal
{
    std::string_view integer, fraction;
    bool point = false;
    s64 exponent = 0;
};

// Up to 19 digits an integer fits in 64 bits.
constexpr size_t MaxMantissaDigits = 19;
constexpr u64 ExactInDouble = u64(1) << 53;
constexpr f64 PowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                               1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr f64 NegativePowersOfTen[] = {1e0,   1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                       1e-8,  1e-9,  1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15,
                                       1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22};
// An integer below 2^53 divided by 10^k, k up to this, rounded to double and then to float, is the float
// nearest to the exact quotient: the double can only be a point halfway between two floats when the exact
// quotient is that point.
constexpr s64 MaxDivisorPower = 12;
// The bits of a double below a float's last place, and their value halfway.
constexpr u64 BelowFloat = (u64(1) << 29) - 1, HalfwayBetweenFloats = u64(1) << 28;

/// The float nearest to `exact` / 10^`power`, `exact` being an integer below 2^53 and `power` 1 to 22.
bool nearestQuotient(f64 exact, s64 power, f32& value)
{
    // Multiplying by the double nearest to 10^-power misses the exact quotient by less than two units of the
    // double's last place, so the float nearest to the product is the one nearest to the quotient unless the
    // product lies about that close to a point halfway between two floats.
    const f64 product = exact * NegativePowersOfTen[power];
    if ((std::bit_cast<u64>(product) & BelowFloat) - (HalfwayBetweenFloats - 4) > 8)
        value = f32(product);
    else if (power <= MaxDivisorPower)
        value = f32(exact / PowersOfTen[power]);
    else
        return false;
    return true;
}

/// The float nearest to `mantissa` * 10^`power`, where exact double arithmetic and one rounding to float
/// give it.
bool nearestByDoubleArithmetic(u64 mantissa, s64 power, f32& value)
{
    if (mantissa >= ExactInDouble)
        return false;
    const f64 exact = f64(s64(mantissa));
    if (mantissa == 0)
        value = 0.0f;
    else if (power < 0 && power >= -s64(std::size(NegativePowersOfTen)) + 1)
        return nearestQuotient(exact, -power, value);
    else if (power >= 0 && power < s64(std::size(PowersOfTen)) && exact * PowersOfTen[power] < f64(ExactInDouble))
        value = f32(exact * PowersOfTen[power]); // an integer that the double holds exactly
    else
        return false;
    return true;
}

/// Whether the number, out of the float's range, is too large rather than too small.
bool isTooLarge(const Decimal& number)
{
    const size_t first = number.integer.find_first_not_of('0');
    if (first != std::string_view::npos)
        return s64(number.integer.size() - first) - 1 + number.exponent > 0;
    const size_t firstInFraction = number.fraction.find_first_not_of('0');
    return firstInFraction != std::string_view::npos && number.exponent - s64(firstInFraction) - 1 > 0;
}

/// The float nearest to `characters`, the number without its sign and with '.' as its decimal point, by the
/// standard library's conversion. Infinity when it is too large, 0 when too small.
f32 nearestByConversion(std::string_view characters, const Decimal& number) noexcept
{
    f32 value = 0.0f;
    const auto result = std::from_chars(characters.data(), characters.data() + characters.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        return isTooLarge(number) ? std::numeric_limits<f32>::infinity() : 0.0f;
    return result.ec == std::errc() ? value : 0.0f;
}

/// The same with the number's own decimal point, which the standard library's conversion does not know.
f32 nearestByConversionWithPoint(std::string_view characters, const Decimal& number)
{
    const size_t point = number.integer.size();
    if (!number.point || characters[point] == '.')
        return nearestByConversion(characters, number);
    std::string withPoint(characters);
    withPoint[point] = '.';
    return nearestByConversion(withPoint, number);
}

} // namespace

size_t parseFloat(std::string_view text, f32& out)
{
    size_t at = 0;
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        ++at;
    const size_t start = at;

    // The digits on both sides of the point as one integer, exact while there are few enough of them.
    u64 mantissa = 0;
    while (at < text.size() && isDigit(text[at]))
        mantissa = mantissa * 10 + u64(text[at++] - '0');
    // Only a run this long can pass the float range before it ends.
    if (at - start > 30)
        at = start + integerDigitsRead(text.substr(start, at - start));
    Decimal number;
    number.integer = text.substr(start, at - start);

    if (at < text.size() && isDecimalPoint(text[at]))
    {
        number.point = true;
        const size_t fractionStart = ++at;
        while (at < text.size() && isDigit(text[at]))
            mantissa = mantissa * 10 + u64(text[at++] - '0');
        number.fraction = text.substr(fractionStart, at - fractionStart);
    }

    if (at < text.size() && (text[at] == 'e' || text[at] == 'E'))
    {
        ++at;
        const bool negativeExponent = at < text.size() && text[at] == '-';
        if (at < text.size() && (text[at] == '-' || text[at] == '+'))
            ++at;
        s64 exponent = 0;
        while (at < text.size() && isDigit(text[at]))
            exponent = std::min<s64>(exponent * 10 + (text[at++] - '0'), s64(1) << 31);
        number.exponent = negativeExponent ? -exponent : exponent;
    }

    f32 value;
    if (number.integer.size() + number.fraction.size() > MaxMantissaDigits ||
        !nearestByDoubleArithmetic(mantissa, number.exponent - s64(number.fraction.size()), value))
        value = nearestByConversionWithPoint(text.substr(start, at - start), number);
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
    // The sign and payload of a NaN depend on the machine that made it (x86-64 sets the sign, PowerPC does
    // not) and mean nothing: every NaN is the one word, so every machine writes the same file.
    if (std::isnan(value))
        length = u32(std::strlen(std::strcpy(scratch, "nan")));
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
