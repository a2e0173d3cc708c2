#include "io/attributes/CNumberListAttribute.h"

#include "kel/core/format.h"
#include "kel/core/numbers.h"

#include <algorithm>
#include <cmath>

namespace kel::io
{
namespace
{

constexpr SNumberListKind NumberListKinds[] = {
    {ATTRIBUTE_COLORF, 4, true},       {ATTRIBUTE_COLOR, 4, false},      {ATTRIBUTE_VECTOR3D, 3, true},
    {ATTRIBUTE_VECTOR2D, 2, true},     {ATTRIBUTE_POSITION2D, 2, false}, {ATTRIBUTE_RECT, 4, false},
    {ATTRIBUTE_DIMENSION2D, 2, false}, {ATTRIBUTE_MATRIX, 16, true},     {ATTRIBUTE_QUATERNION, 4, true},
    {ATTRIBUTE_BOX3D, 6, true},        {ATTRIBUTE_PLANE, 4, true},       {ATTRIBUTE_TRIANGLE3D, 9, true},
    {ATTRIBUTE_LINE2D, 4, true},       {ATTRIBUTE_LINE3D, 6, true},
};

bool isDigit(c8 c) { return c >= '0' && c <= '9'; }
bool isLetter(c8 c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

/// True when "inf" or "nan", as a float's text may hold them, starts at `at` as a word of its own.
bool startsNonFinite(std::string_view text, size_t at)
{
    const std::string_view rest = text.substr(at);
    return (rest.starts_with("inf") || rest.starts_with("nan")) && (at == 0 || !isLetter(text[at - 1]));
}

/// The next place at or behind `at` where a number starts: a '-' or a digit, a '.' before a digit unless it
/// directly follows the number before (`previousEnd`), or a word "inf" or "nan". The text's length when none.
size_t findNumber(std::string_view text, size_t at, size_t previousEnd)
{
    for (; at < text.size(); ++at)
    {
        const c8 c = text[at];
        if (c == '-' || isDigit(c) || startsNonFinite(text, at))
            return at;
        if (c == '.' && at != previousEnd && at + 1 < text.size() && isDigit(text[at + 1]))
            return at;
    }
    return text.size();
}

bool isPlainInteger(std::string_view number)
{
    return std::all_of(number.begin(), number.end(), [](c8 c) { return c == '-' || isDigit(c); });
}

u32 hexDigit(c8 c)
{
    if (isDigit(c))
        return u32(c - '0');
    const c8 lower = c8(core::stringc::lowerChar(c));
    return lower >= 'a' && lower <= 'f' ? u32(lower - 'a' + 10) : 16;
}

/// A colour as the standard "%08x" conversion reads it from the start of `text`: white space, a sign, "0x",
/// then up to eight hexadecimal digits. False when no digit is found.
bool readHexColor(std::string_view text, u32& out)
{
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r')))
        ++at;
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        ++at;
    if (at + 2 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X') &&
        hexDigit(text[at + 2]) < 16)
        at += 2;
    u32 value = 0, digits = 0;
    for (; at < text.size() && digits < 8 && hexDigit(text[at]) < 16; ++at, ++digits)
        value = value << 4 | hexDigit(text[at]);
    out = negative ? 0u - value : value;
    return digits > 0;
}

u32 channel(f32 value) { return u32(std::clamp(core::saturatingFloor<s32>(value * 255.f + 0.5f), 0, 255)); }

} // namespace

const SNumberListKind* numberListKind(EAttributeType type)
{
    for (const SNumberListKind& kind : NumberListKinds)
        if (kind.type == type)
            return &kind;
    return nullptr;
}

s32 CNumberListAttribute::getInt() const { return isColor() ? s32(getColor().color) : intAt(0); }

f32 CNumberListAttribute::getFloat() const { return isColor() ? f32(getColor().color) : floatAt(0); }

bool CNumberListAttribute::getBool() const
{
    for (u32 i = 0; i < count(); ++i)
        if (isFloat() ? floatAt(i) != 0.f : intAt(i) != 0)
            return true;
    return false;
}

core::stringc CNumberListAttribute::getString() const
{
    core::stringc text;
    for (u32 i = 0; i < count(); ++i)
    {
        if (i)
            text.append(", ");
        if (isFloat())
            text.appendFloat(floatAt(i));
        else
            text.appendInt(intAt(i));
    }
    return text;
}

core::stringw CNumberListAttribute::getStringW() const
{
    if (getType() != ATTRIBUTE_COLOR)
        return core::stringw(getString());
    const video::SColor color = getColor();
    return core::stringw(
        core::format("%02x%02x%02x%02x", color.getAlpha(), color.getRed(), color.getGreen(), color.getBlue()));
}

void CNumberListAttribute::setInt(s32 value)
{
    if (getType() == ATTRIBUTE_COLOR)
        setColor(video::SColor(u32(value)));
    else if (getType() == ATTRIBUTE_COLORF)
        setColorf(video::SColorf(video::SColor(u32(value))));
    else
        for (u32 i = 0; i < count(); ++i)
            store(i, value);
}

void CNumberListAttribute::setFloat(f32 value)
{
    if (isColor())
        setInt(truncateToInt(value));
    else
        for (u32 i = 0; i < count(); ++i)
            store(i, value);
}

void CNumberListAttribute::setString(const c8* text)
{
    const std::string_view value = text ? text : "";
    // A colour's own text is hexadecimal; a text with commas is a list, as its 8-bit text is.
    u32 packed;
    if (getType() == ATTRIBUTE_COLOR && value.find(',') == std::string_view::npos && readHexColor(value, packed))
        setColor(video::SColor(packed));
    else
        readList(value);
}

void CNumberListAttribute::readList(std::string_view text)
{
    if (count() == 0)
        return;
    values_.fill(0);
    size_t at = 0, previousEnd = std::string_view::npos;
    for (u32 i = 0; i < count(); ++i)
    {
        at = findNumber(text, at, previousEnd);
        if (at == text.size())
            return;
        const size_t start = at;
        if (text[at] == '-')
            ++at;
        if (startsNonFinite(text, at))
        {
            // What a float's "inf" or "nan" read as by the float kind: a zero, keeping its place.
            store(i, text[start] == '-' ? -0.f : 0.f);
            at += 3;
        }
        else
        {
            f32 number;
            at = start + core::parseFloat(text.substr(start), number);
            const std::string_view digits = text.substr(start, at - start);
            // Integers are read exactly, beyond the 24 bits that a float keeps.
            if (!isFloat() && isPlainInteger(digits))
                store(i, core::parseInt(digits));
            else
                store(i, number);
        }
        previousEnd = at;
    }
}

video::SColorf CNumberListAttribute::getColorf() const
{
    auto value = [&](u32 i) { return isFloat() ? floatAt(i) : floatAt(i) / 255.f; };
    return {value(0), value(1), value(2), value(3)};
}

video::SColor CNumberListAttribute::getColor() const
{
    const video::SColorf color = getColorf();
    return video::SColor(channel(color.a), channel(color.r), channel(color.g), channel(color.b));
}

void CNumberListAttribute::setColorf(const video::SColorf& color)
{
    if (isFloat())
        fill<f32>({color.r, color.g, color.b, color.a});
    else
        fill<f32>({color.r * 255.f, color.g * 255.f, color.b * 255.f, color.a * 255.f});
}

void CNumberListAttribute::setColor(video::SColor color)
{
    const u32 channels[4] = {color.getRed(), color.getGreen(), color.getBlue(), color.getAlpha()};
    if (isFloat())
        fill<f32>(
            {f32(channels[0]) / 255.f, f32(channels[1]) / 255.f, f32(channels[2]) / 255.f, f32(channels[3]) / 255.f});
    else
        fill(channels, 4);
}

} // namespace kel::io
