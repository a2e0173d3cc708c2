#pragma once

#include "kel/core/SColor.h"
#include "kel/core/matrix4.h"
#include "kel/core/string.h"
#include "kel/core/vector2d.h"

#include <span>
#include <string_view>

namespace kel::scene::x
{

/// The token and number reader of .x files over the file's bytes in memory, for the text and the binary
/// encoding. Tokens are views into the bytes (or into static texts); nothing is read past the end, where the
/// token is empty and numbers are 0.
class XTokenReader
{
public:
    /// Checks the 16-byte header and stands after it; the reason for a refusal is logged.
    bool open(std::span<const u8> bytes);

    bool isBinary() const { return binary_; }
    u32 lineNumber() const { return line_; }
    /// The number of bytes not yet read.
    size_t remaining() const { return data_.size() - position_; }
    /// Whether `count` items of `numbers` numbers each could still follow: the least room a number takes is
    /// one byte in text (a digit) and four in binary.
    bool mayHold(u64 count, u64 numbers) const;

    /// The next token; empty at the end of the data.
    std::string_view nextToken();
    /// The next token without consuming it.
    std::string_view peekToken();

    u32 readInt();
    f32 readFloat();
    core::vector2df readVector2();
    core::vector3df readVector3();
    /// Three floats as red, green and blue (alpha 255), each clamped to 0..1, then one ';' in text.
    bool readColorRGB(video::SColor& color);
    bool readColorRGBA(video::SColor& color);
    /// Sixteen floats in file order, then one ';' in text.
    bool readMatrix(core::matrix4& matrix);

    /// The head of a data object up to its "{": either "{" alone (an unnamed object) or a name and "{".
    bool readObjectHead(core::stringc* name = nullptr);
    /// Consumes the next token; true when it was "}".
    bool expectClosingBrace();
    /// Consumes a ';' when one follows (always true in binary files, which have no separators).
    bool skipOneSemicolon();
    bool skipTwoSemicolons();
    /// Skips a data object that no reader handles. After `openingRead` its "{" has been read already, as for a
    /// reference "{ name }". Fails when its braces do not close before the end of the data.
    bool skipDataObject(bool openingRead = false);
    /// A double-quoted string followed by ';' (blanks may stand between) in text, a string token in binary.
    bool readQuotedString(core::stringc& text);

private:
    void skipSpaceAndComments();
    void skipToLineEnd();
    void seekNumber();
    std::string_view nextTextToken();
    std::string_view nextBinaryToken();
    // The next number of a binary list, or the single number after a token code; `list` is 6 or 7.
    bool startBinaryNumber(u16 list);
    u32 takeU32();
    bool takeFloat(f32& value);
    void advance(u64 count) { position_ += size_t(std::min<u64>(count, remaining())); }

    std::span<const u8> data_;
    size_t position_ = 0;
    u32 listRemaining_ = 0;
    u32 line_ = 1;
    u8 floatBytes_ = 4;
    bool binary_ = false;
};

} // namespace kel::scene::x
