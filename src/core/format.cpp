/*
 * Builds printf-style text from a pattern and a list of typed arguments. formatList copies the
 * literal stretches, has readDirective parse what follows a '%', and lets the next argument write
 * itself through FormatArgument::appendTo into a field of its own. Minimum digits, sign and
 * padding are then applied to that field in this order, since each step measures what the one
 * before produced. The argument's stored kind, not the conversion, decides which value is read.
 */
#include "kel/core/format.h"
#include "kel/core/numbers.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace kel::core
{
namespace
{

// What one directive asks for. A precision of -1 means none was given, which differs from 0:
// "%.0f" drops the decimals while "%f" writes six.
struct Directive
{
    bool left = false, zero = false, plus = false, space = false, alternate = false;
    u32 width = 0;
    s32 precision = -1;
    c8 conversion = 0;
};

/// Reads a conversion after its '%'. Returns the characters used, 0 when it is not one.
size_t readDirective(std::string_view text, Directive& directive)
{
    size_t at = 0;
    for (; at < text.size(); ++at)
    {
        const c8 c = text[at];
        if (c == '-')
            directive.left = true;
        else if (c == '0')
            directive.zero = true;
        else if (c == '+')
            directive.plus = true;
        else if (c == ' ')
            directive.space = true;
        else if (c == '#')
            directive.alternate = true;
        else
            break;
    }
    u32 width = 0;
    at += parseUnsigned(text.substr(at), width);
    directive.width = std::min(width, 400u);
    if (at < text.size() && text[at] == '.')
    {
        // A point without digits gives precision 0, because parseUnsigned then stores 0 and uses
        // no characters.
        u32 precision = 0;
        at += 1 + parseUnsigned(text.substr(at + 1), precision);
        directive.precision = s32(std::min(precision, 60u));
    }
    // Length modifiers are skipped without effect, since the argument carries its own type.
    while (at < text.size() && (text[at] == 'l' || text[at] == 'h' || text[at] == 'z' || text[at] == 'j'))
        ++at;
    if (at >= text.size())
        return 0;
    directive.conversion = text[at];
    return std::string_view("diuxXocsfFeEgGp%").find(directive.conversion) == std::string_view::npos ? 0 : at + 1;
}

void appendUnsigned(stringc& out, u64 value, u32 base, bool upper)
{
    c8 digits[64];
    const auto result = std::to_chars(digits, digits + sizeof digits, value, int(base));
    for (c8* c = digits; c != result.ptr; ++c)
        out.append(upper ? stringc::upperChar(*c) : *c);
}

void appendFloat(stringc& out, f64 value, c8 conversion, s32 precision, bool alternate)
{
    const bool upper = conversion >= 'A' && conversion <= 'Z';
    const c8 lower = stringc::lowerChar(conversion);
    if (!std::isfinite(value))
    {
        // A NaN's sign depends on the machine that made it, so it is never written.
        out.append(!std::isnan(value) && std::signbit(value) ? "-" : "");
        stringc word = std::isnan(value) ? "nan" : "inf";
        out.append(upper ? word.toUpper() : word);
        return;
    }
    // The longest result fits: a sign, 309 digits, the point and the 60 decimals that
    // readDirective allows make 371 characters.
    c8 buffer[400];
    if (precision < 0)
        precision = 6;
    std::to_chars_result result{};
    // Anything but 'f' and 'e' ends up in the general format, where a precision of 0 counts as 1,
    // as in printf.
    if (lower == 'f')
        result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    else if (lower == 'e')
        result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, precision);
    else
        result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general,
                               precision == 0 ? 1 : precision);
    // With a precision, to_chars writes exactly what printf does in the "C" locale.
    stringc fixed(std::string_view(buffer, result.ec == std::errc() ? size_t(result.ptr - buffer) : 0));
    if (alternate && fixed.findFirst('.') < 0 && lower == 'f')
        fixed.append('.');
    out.append(upper ? fixed.toUpper() : fixed);
}

} // namespace

void FormatArgument::appendTo(stringc& out, c8 conversion, s32 precision) const
{
    switch (kind_)
    {
    case KIND_SIGNED:
    case KIND_UNSIGNED:
    {
        if (conversion == 'c')
        {
            // Only the low byte is written: 321 is 256 + 65 and gives 'A'.
            out.append(c8(u8(kind_ == KIND_SIGNED ? u64(signed_) : unsigned_)));
            return;
        }
        if (conversion == 'f' || conversion == 'F' || conversion == 'e' || conversion == 'E' || conversion == 'g' ||
            conversion == 'G')
        {
            appendFloat(out, kind_ == KIND_SIGNED ? f64(signed_) : f64(unsigned_), conversion, precision, false);
            return;
        }
        const bool hex = conversion == 'x' || conversion == 'X';
        const u32 base = hex ? 16 : (conversion == 'o' ? 8 : 10);
        // In base 10, even under 'u', a negative value is written as a minus sign and its
        // magnitude. Subtracting in u64 also gets the magnitude of the lowest 64-bit value, which
        // has no positive counterpart. In hex, -1 shows as its 64-bit pattern, sixteen f's.
        if (kind_ == KIND_SIGNED && base == 10 && signed_ < 0)
        {
            out.append('-');
            appendUnsigned(out, u64(0) - u64(signed_), base, false);
        }
        else
            appendUnsigned(out, kind_ == KIND_SIGNED ? u64(signed_) : unsigned_, base, conversion == 'X');
        return;
    }
    case KIND_FLOAT:
        // An integer conversion rounds the float instead of cutting it: 3.7 gives 4. The precision
        // is held back here because formatList applies it as a digit count.
        if (conversion == 'd' || conversion == 'i' || conversion == 'u' || conversion == 'x' || conversion == 'X')
            appendFloat(out, float_, 'f', 0, false);
        else
            appendFloat(out, float_, conversion == 's' ? 'f' : conversion, precision, false);
        return;
    case KIND_TEXT:
    {
        // For text the precision is an upper limit, so "%.3s" of "format" gives "for".
        const size_t n = precision >= 0 ? std::min(text_.size, size_t(precision)) : text_.size;
        out.append(text_.data, u32(n));
        return;
    }
    case KIND_WIDE_TEXT:
    {
        const size_t n = precision >= 0 ? std::min(wide_.size, size_t(precision)) : wide_.size;
        for (size_t i = 0; i < n; ++i)
            out.append(c8(u8(u32(wide_.data[i]))));
        return;
    }
    case KIND_POINTER:
        out.append("0x");
        appendUnsigned(out, u64(reinterpret_cast<uintptr_t>(pointer_)), 16, false);
        return;
    }
}

stringc formatList(std::string_view pattern, std::initializer_list<FormatArgument> arguments)
{
    stringc out;
    out.reserve(u32(pattern.size() + 16 * arguments.size()));
    auto argument = arguments.begin();
    for (size_t at = 0; at < pattern.size();)
    {
        const size_t percent = pattern.find('%', at);
        out.append(pattern.substr(at, percent == std::string_view::npos ? std::string_view::npos : percent - at));
        if (percent == std::string_view::npos)
            break;
        Directive directive;
        const size_t used = readDirective(pattern.substr(percent + 1), directive);
        // Text such as "50%, then" has no conversion after the '%', so the sign is kept and
        // reading resumes right behind it.
        if (used == 0)
        {
            out.append('%');
            at = percent + 1;
            continue;
        }
        at = percent + 1 + used;
        if (directive.conversion == '%')
        {
            out.append('%');
            continue;
        }
        // With the arguments used up, the directive writes nothing; surplus arguments are ignored.
        if (argument == arguments.end())
            continue;

        stringc field;
        argument->appendTo(field, directive.conversion, directive.precision);
        const bool numeric = argument->kind() != FormatArgument::KIND_TEXT &&
                             argument->kind() != FormatArgument::KIND_WIDE_TEXT && directive.conversion != 'c';
        ++argument;
        // Integer precision is a minimum digit count.
        const bool integer = numeric && std::string_view("diuxXo").find(directive.conversion) != std::string_view::npos;
        // For -5 under "%.3d" the field is "-5"; the zeros go in behind the sign, giving "-005".
        if (integer && directive.precision >= 0)
        {
            const u32 sign = !field.empty() && field[0] == '-' ? 1 : 0;
            while (field.size() - sign < u32(directive.precision))
                field = field.slice(0, s32(sign)) + '0' + field.slice(s32(sign), s32(field.size()));
        }
        // '+' wins over the space when both flags are set, and 'u', 'x' and 'o' take neither.
        if (numeric && (directive.plus || directive.space) && (field.empty() || field[0] != '-') &&
            std::string_view("dieEfFgG").find(directive.conversion) != std::string_view::npos)
            field = stringc(directive.plus ? "+" : " ") + field;
        if (field.size() < directive.width)
        {
            const u32 pad = directive.width - field.size();
            // '-' is tested first, so it wins over '0'. As in C, a precision on an integer turns
            // zero padding into spaces.
            if (directive.left)
                field.append(stringc(std::string_view(std::string(pad, ' '))));
            else if (directive.zero && numeric && !(integer && directive.precision >= 0))
            {
                // "%06d" of -42 needs three more characters, and they go behind the sign:
                // "-00042".
                const u32 sign = !field.empty() && (field[0] == '-' || field[0] == '+' || field[0] == ' ') ? 1 : 0;
                field = field.slice(0, s32(sign)) + stringc(std::string_view(std::string(pad, '0'))) +
                        field.slice(s32(sign), s32(field.size()));
            }
            else
                field = stringc(std::string_view(std::string(pad, ' '))) + field;
        }
        out.append(field);
    }
    return out;
}

} // namespace kel::core
