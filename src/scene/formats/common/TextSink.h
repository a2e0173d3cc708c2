#pragma once

#include "io/WriteBuffer.h"
#include "kel/core/numbers.h"

#include <charconv>
#include <string_view>

namespace kel::scene
{

/// The text side of every mesh writer: a buffered sink in front of the file that remembers a failed or short
/// write, with the number forms the text formats use. The writer ends with `finish()` and returns it.
class TextSink
{
public:
    explicit TextSink(io::IWriteFile* file) : out_(file) {}

    TextSink& operator<<(std::string_view text)
    {
        out_.text(text);
        return *this;
    }
    TextSink& operator<<(c8 character)
    {
        out_.byte(u8(character));
        return *this;
    }
    /// Unsigned decimal digits without sign or padding.
    TextSink& number(u64 value)
    {
        c8 digits[24];
        const auto end = std::to_chars(digits, digits + sizeof(digits), value).ptr;
        out_.bytes(digits, size_t(end - digits));
        return *this;
    }
    /// The value with six digits after the point, as "%0.6f" prints it in the "C" locale.
    TextSink& fixed(f64 value, u32 decimals = 6)
    {
        c8 text[400];
        out_.bytes(text, core::formatFixed(value, text, sizeof(text), decimals));
        return *this;
    }
    /// Three values in the six-decimal form, separated by single blanks.
    template <class Vector>
    TextSink& fixed3(const Vector& v)
    {
        fixed(v.X) << ' ';
        fixed(v.Y) << ' ';
        return fixed(v.Z);
    }

    io::WriteBuffer& bytes() { return out_; }
    bool ok() const { return out_.ok(); }
    /// Flushes; false when any write failed.
    [[nodiscard]] bool finish() { return out_.finish(); }

private:
    io::WriteBuffer out_;
};

} // namespace kel::scene
