#pragma once

#include "kel/core/SColor.h"
#include "kel/core/math.h"
#include "kel/core/numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

namespace kel::scene
{

/// A cursor over the text of a number list in an XML document: tokens separated by space, tab, line feed and
/// carriage return, read in place without splitting the text.
class NumberListScanner
{
public:
    explicit NumberListScanner(std::string_view text) : text_(text) {}

    static bool isSeparator(c8 c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    /// True when a further token follows.
    bool hasToken()
    {
        skipSeparators();
        return position_ < text_.size();
    }

    /// The next token as a number; 0 at the end. The token is taken whole, so that one which is no number (it
    /// reads as 0) never shifts the values after it; "nan", "inf" and "infinity" in any case, with a sign, read
    /// as those values, as the engine's writers put them.
    f32 number()
    {
        skipSeparators();
        const size_t start = position_;
        f32 value = 0;
        position_ += core::parseFloat(text_.substr(start), value);
        if (position_ == text_.size() || isSeparator(text_[position_]))
            return value;
        while (position_ < text_.size() && !isSeparator(text_[position_]))
            ++position_;
        specialNumber(text_.substr(start, position_ - start), value);
        return value;
    }

    /// Reads the token at the cursor as NaN or an infinity into `out` and moves past it; false, without
    /// moving, for any other token.
    bool specialToken(f32& out)
    {
        size_t end = position_;
        while (end < text_.size() && !isSeparator(text_[end]))
            ++end;
        f32 value = 0;
        specialNumber(text_.substr(position_, end - position_), value);
        if (!std::isnan(value) && !std::isinf(value))
            return false;
        out = value;
        position_ = end;
        return true;
    }

    /// Sets `out` to NaN or an infinity for such a token ("nan", "-inf", "Infinity", ...); else leaves it.
    static void specialNumber(std::string_view token, f32& out)
    {
        const bool negative = !token.empty() && token[0] == '-';
        const std::string_view word = unsignedPart(token);
        const auto is = [word](std::string_view name)
        {
            return word.size() == name.size() &&
                   std::equal(word.begin(), word.end(), name.begin(), [](c8 a, c8 b) { return (a | 0x20) == b; });
        };
        if (is("nan"))
            out = negative ? -std::numeric_limits<f32>::quiet_NaN() : std::numeric_limits<f32>::quiet_NaN();
        else if (is("inf") || is("infinity"))
            out = negative ? -std::numeric_limits<f32>::infinity() : std::numeric_limits<f32>::infinity();
    }

    /// The next number into `out`; false at the end of the text or at a token that starts no number, after
    /// which the list counts as ended. NaN and the infinities are numbers, in the words `number` reads.
    bool next(f32& out)
    {
        skipSeparators();
        const size_t used = core::parseFloat(text_.substr(position_), out);
        if (position_ + used < text_.size() && !isSeparator(text_[position_ + used]) && specialToken(out))
            return true;
        if (used == 0)
        {
            position_ = text_.size();
            out = 0;
            return false;
        }
        position_ += used;
        return true;
    }

    /// The next token as an integer into `out`: a token of plain digits (with a sign) keeps every digit, any
    /// other number is truncated towards zero. False as `next` is.
    bool nextInteger(s64& out)
    {
        if (digitToken(out))
            return true;
        f32 value = 0;
        if (!next(value))
        {
            out = 0;
            return false;
        }
        out = core::saturatingCast<s32>(value);
        return true;
    }

    /// The next token as an index into `out`: a token of plain digits (with a sign) keeps every digit, a negative
    /// one in its two's complement; any other number is truncated towards zero. False as `next` is, with `out` 0.
    bool nextIndex(u32& out)
    {
        s64 value = 0;
        if (digitToken(value))
        {
            out = u32(std::max<s64>(value, -(s64(1) << 31)));
            return true;
        }
        f32 number = 0;
        const bool read = next(number);
        out = u32(core::saturatingCast<s32>(number));
        return read;
    }

    /// At most eight hexadecimal digits; whatever follows up to the next separator is passed over.
    video::SColor color()
    {
        skipSeparators();
        u32 value = 0;
        for (u32 digits = 0; digits < 8 && position_ < text_.size(); ++digits, ++position_)
        {
            const s32 digit = hexDigit(text_[position_]);
            if (digit < 0)
                break;
            value = value << 4 | u32(digit);
        }
        while (position_ < text_.size() && !isSeparator(text_[position_]))
            ++position_;
        return video::SColor(value);
    }

    static s32 hexDigit(c8 c)
    {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    }

private:
    // Reads a token of plain digits with an optional sign; false, without moving on, for any other token.
    bool digitToken(s64& out)
    {
        skipSeparators();
        size_t end = position_;
        while (end < text_.size() && !isSeparator(text_[end]))
            ++end;
        const std::string_view token = text_.substr(position_, end - position_);
        if (!isDigitToken(token))
            return false;
        position_ = end;
        u32 magnitude = 0;
        core::parseUnsigned(unsignedPart(token), magnitude);
        out = token[0] == '-' ? -s64(magnitude) : s64(magnitude);
        return true;
    }

    static std::string_view unsignedPart(std::string_view token)
    {
        return !token.empty() && (token[0] == '-' || token[0] == '+') ? token.substr(1) : token;
    }
    static bool isDigitToken(std::string_view token)
    {
        const std::string_view digits = unsignedPart(token);
        return !digits.empty() && std::all_of(digits.begin(), digits.end(), [](c8 c) { return c >= '0' && c <= '9'; });
    }

    void skipSeparators()
    {
        while (position_ < text_.size() && isSeparator(text_[position_]))
            ++position_;
    }

    std::string_view text_;
    size_t position_ = 0;
};

} // namespace kel::scene
