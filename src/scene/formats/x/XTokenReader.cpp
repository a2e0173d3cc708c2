/*
 * Walks one cursor through the bytes of an .x file and turns them into tokens, numbers, colours
 * and strings on demand. A successful open has to come first, since it sets the encoding and the
 * float width on which later reads branch. Token reads go through nextToken to a text or a binary
 * routine, while number reads find the next number themselves. Both paths share the position and,
 * in binary files, the count of numbers left in the current list, so a list has to be read out
 * before the next token is asked for.
 */
#include "scene/formats/x/XTokenReader.h"

#include "io/FileBytes.h"
#include "kel/core/Logging.h"
#include "kel/core/byteswap.h"
#include "kel/core/numbers.h"

#include <bit>
#include <cmath>

namespace kel::scene::x
{
namespace
{

bool isSpace(u8 c) { return (c >= 9 && c <= 13) || c == 32; }
// These end a word and are also tokens of their own, so "abc;" gives "abc" and then ";".
bool isSeparator(u8 c) { return c == ',' || c == ';' || c == '{' || c == '}'; }
bool startsNumber(u8 c) { return (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// The texts of the binary token codes 10 to 52 that stand for themselves.
constexpr std::string_view BinaryTokens[] = {
    "{",      "}",    "(",     ")",     "[",      "]",    "<",      ">",       ".",       ",",     ";",
    "",       "",     "",      "",      "",       "",     "",       "",        "",        "",      "template",
    "",       "",     "",      "",      "",       "",     "",       "",        "WORD",    "DWORD", "FLOAT",
    "DOUBLE", "CHAR", "UCHAR", "SWORD", "SDWORD", "void", "string", "unicode", "cstring", "array",
};

// Rounds to the nearest step: 0.5 becomes floor(127.5 + 0.5) = 128. The negated comparison also
// sends NaN to 0, which a plain "value <= 0" would let through to the conversion.
u8 colorChannel(f32 value)
{
    const f32 clamped = !(value > 0.0f) ? 0.0f : value > 1.0f ? 1.0f : value;
    return u8(std::floor(clamped * 255.0f + 0.5f));
}

} // namespace

bool XTokenReader::open(std::span<const u8> bytes)
{
    // State of an earlier file is cleared first; a leftover list count would make the first binary
    // number be read without its token code.
    data_ = bytes;
    position_ = 0;
    listRemaining_ = 0;
    line_ = 1;
    if (bytes.size() < 12)
    {
        Logging::log("X File is too small.", LOG_WARNING);
        return false;
    }
    if (!io::bytesEqual(bytes.subspan(0, 4), "xof "))
    {
        Logging::log("Not an x file, wrong header.", LOG_WARNING);
        return false;
    }
    const std::span<const u8> encoding = bytes.subspan(8, 4);
    if (io::bytesEqual(encoding, "txt ") || io::bytesEqual(encoding, "bin "))
        binary_ = encoding[0] == 'b';
    else
    {
        Logging::log("Only uncompressed x files currently supported.", LOG_WARNING);
        return false;
    }
    // A file of 12 to 15 bytes passes the size check above but has no float size field, and taking
    // a subspan there would run past the end.
    const std::span<const u8> floatSize = bytes.size() >= 16 ? bytes.subspan(12, 4) : std::span<const u8>();
    if (io::bytesEqual(floatSize, "0032") || io::bytesEqual(floatSize, "0064"))
        floatBytes_ = floatSize[2] == '3' ? 4 : 8;
    else
    {
        Logging::log("Float size not supported.", LOG_WARNING);
        return false;
    }
    position_ = 16;
    if (!binary_)
    {
        // In text the rest of the header line is dropped, so tokens start on the next line. Binary
        // tokens start directly at byte 16.
        while (position_ < data_.size() && data_[position_] != '\n' && data_[position_] != '\r')
            ++position_;
        if (position_ < data_.size())
        {
            ++position_;
            ++line_;
        }
    }
    return true;
}

bool XTokenReader::mayHold(u64 count, u64 numbers) const
{
    const u64 room = binary_ ? 4 : 1;
    // Dividing the room avoids the product of count and numbers, which a huge count could
    // overflow. With 1200 bytes left in a binary file, items of 3 numbers need 12 bytes each, so
    // at most 100 are accepted.
    return numbers == 0 || count <= remaining() / (numbers * room);
}

void XTokenReader::skipToLineEnd()
{
    while (position_ < data_.size() && data_[position_] != '\n' && data_[position_] != '\r')
        ++position_;
    if (position_ < data_.size())
        ++position_;
    ++line_;
}

void XTokenReader::skipSpaceAndComments()
{
    while (position_ < data_.size())
    {
        const u8 c = data_[position_];
        if (isSpace(c))
        {
            line_ += c == '\n';
            ++position_;
        }
        else if (c == '#' || (c == '/' && position_ + 1 < data_.size() && data_[position_ + 1] == '/'))
            skipToLineEnd();
        else
            return;
    }
}

std::string_view XTokenReader::nextToken() { return binary_ ? nextBinaryToken() : nextTextToken(); }

std::string_view XTokenReader::peekToken()
{
    // The token views the data and not the cursor, so it stays valid after the cursor, line and
    // list count are put back.
    const size_t position = position_;
    const u32 line = line_, list = listRemaining_;
    const std::string_view token = nextToken();
    position_ = position;
    line_ = line;
    listRemaining_ = list;
    return token;
}

// A word ends only at a blank or separator, so a comment sign inside it does not cut it, and a
// quoted string with blanks comes out in pieces; readQuotedString takes such strings whole.
std::string_view XTokenReader::nextTextToken()
{
    skipSpaceAndComments();
    if (position_ >= data_.size())
        return {};
    const size_t start = position_;
    if (isSeparator(data_[position_]))
        ++position_;
    else
        while (position_ < data_.size() && !isSpace(data_[position_]) && !isSeparator(data_[position_]))
            ++position_;
    return {reinterpret_cast<const c8*>(data_.data() + start), position_ - start};
}

// A cut-off value moves the cursor to the end, so that its leftover bytes are not taken for a
// token code.
u32 XTokenReader::takeU32()
{
    if (remaining() < 4)
    {
        position_ = data_.size();
        return 0;
    }
    const u32 value = core::loadU32LE(data_.data() + position_);
    position_ += 4;
    return value;
}

std::string_view XTokenReader::nextBinaryToken()
{
    if (remaining() < 2)
    {
        position_ = data_.size();
        return {};
    }
    const u16 code = core::loadU16LE(data_.data() + position_);
    position_ += 2;
    switch (code)
    {
    case 1:
    case 2:
    {
        // A name or string of `count` bytes, which may hold any byte; one that runs past the end is no token.
        const u32 count = takeU32();
        if (count > remaining())
        {
            position_ = data_.size();
            return {};
        }
        const std::string_view text(reinterpret_cast<const c8*>(data_.data() + position_), count);
        position_ += count;
        // Two more bytes follow a string but not a name; they are stepped over so that the next
        // read begins at a token code.
        if (code == 2)
            advance(2);
        return text;
    }
    case 3:
        advance(4);
        return "<integer>";
    case 5:
        advance(16);
        return "<guid>";
    case 6:
    case 7:
    {
        // A list counts as one token here and its numbers are skipped. The 64-bit count keeps the
        // product with 4 or 8 from wrapping, and advance stops at the end of the data.
        const u64 count = takeU32();
        advance(count * (code == 6 ? 4 : floatBytes_));
        return code == 6 ? "<int_list>" : "<flt_list>";
    }
    default:
        if (code >= 10 && code < 10 + std::size(BinaryTokens))
            return BinaryTokens[code - 10];
        return {};
    }
}

// Passes over separators and words alike, so callers need not consume the ';' or ',' between
// numbers. Comments are skipped whole, as digits in them would otherwise be read as values.
void XTokenReader::seekNumber()
{
    while (position_ < data_.size() && !startsNumber(data_[position_]))
    {
        const u8 c = data_[position_];
        if (c == '#' || (c == '/' && position_ + 1 < data_.size() && data_[position_ + 1] == '/'))
            skipToLineEnd();
        else
            ++position_;
    }
}

// Leaves the cursor on the number's first byte. A list of 3 sets listRemaining_ to 2, so the next
// two calls return at once without reading a code.
bool XTokenReader::startBinaryNumber(u16 list)
{
    if (listRemaining_ > 0)
    {
        --listRemaining_;
        return true;
    }
    // A list that announces no numbers holds none: the number is the next one.
    while (remaining() >= 2)
    {
        const u16 code = core::loadU16LE(data_.data() + position_);
        position_ += 2;
        // Any code other than the wanted list is taken as the head of a single number, without
        // checking which kind it is.
        if (code != list)
            return true;
        const u32 count = takeU32();
        if (count > 0)
        {
            listRemaining_ = count - 1;
            return true;
        }
    }
    position_ = data_.size();
    return false;
}

// Gives 0 when no number is left. The separator behind a text number stays unread for
// skipOneSemicolon.
u32 XTokenReader::readInt()
{
    if (binary_)
        return startBinaryNumber(6) ? takeU32() : 0;
    seekNumber();
    const std::string_view rest(reinterpret_cast<const c8*>(data_.data() + position_), remaining());
    u32 value = 0;
    position_ += core::parseUnsigned(rest, value);
    return value;
}

// Leaves value untouched when too few bytes remain, which is how readFloat comes to return its
// initial 0. Eight-byte floats are narrowed to f32.
bool XTokenReader::takeFloat(f32& value)
{
    if (remaining() < floatBytes_)
    {
        position_ = data_.size();
        return false;
    }
    const u8* p = data_.data() + position_;
    value = floatBytes_ == 4 ? std::bit_cast<f32>(core::loadU32LE(p)) : f32(std::bit_cast<f64>(core::loadU64LE(p)));
    position_ += floatBytes_;
    return true;
}

f32 XTokenReader::readFloat()
{
    f32 value = 0;
    if (binary_)
    {
        if (startBinaryNumber(7))
            takeFloat(value);
        return value;
    }
    seekNumber();
    const std::string_view rest(reinterpret_cast<const c8*>(data_.data() + position_), remaining());
    position_ += core::parseFloat(rest, value);
    return value;
}

core::vector2df XTokenReader::readVector2()
{
    // The first number is stored before the second is read, because each call moves the cursor.
    const f32 x = readFloat();
    return {x, readFloat()};
}

core::vector3df XTokenReader::readVector3()
{
    const f32 x = readFloat();
    const f32 y = readFloat();
    return {x, y, readFloat()};
}

bool XTokenReader::readColorRGB(video::SColor& color)
{
    const core::vector3df c = readVector3();
    color = video::SColor(255, colorChannel(c.X), colorChannel(c.Y), colorChannel(c.Z));
    return skipOneSemicolon();
}

bool XTokenReader::readColorRGBA(video::SColor& color)
{
    const core::vector3df c = readVector3();
    // Alpha stands last in the file but is the first argument of SColor, so it is read into a
    // local after the other three.
    const u8 alpha = colorChannel(readFloat());
    color = video::SColor(alpha, colorChannel(c.X), colorChannel(c.Y), colorChannel(c.Z));
    return skipOneSemicolon();
}

bool XTokenReader::readMatrix(core::matrix4& matrix)
{
    for (u32 i = 0; i < 16; ++i)
        matrix[i] = readFloat();
    return skipOneSemicolon();
}

// On failure up to two tokens have been consumed, and name may already hold the first. An unnamed
// object leaves name unchanged.
bool XTokenReader::readObjectHead(core::stringc* name)
{
    const std::string_view token = nextToken();
    if (token == "{")
        return true;
    if (name)
        *name = core::stringc(token);
    return nextToken() == "{";
}

bool XTokenReader::expectClosingBrace() { return nextToken() == "}"; }

bool XTokenReader::skipOneSemicolon()
{
    if (binary_)
        return true;
    // Peeking leaves any other token in place, so a caller can still read it after a false result.
    if (peekToken() != ";")
        return false;
    nextToken();
    return true;
}

// When only one ';' follows, it is consumed although the result is false.
bool XTokenReader::skipTwoSemicolons() { return skipOneSemicolon() && skipOneSemicolon(); }

bool XTokenReader::skipDataObject(bool openingRead)
{
    if (!openingRead)
        for (std::string_view token = nextToken(); token != "{"; token = nextToken())
            if (token.empty())
                return false;
    // Starts at 1 for the brace already read. For "a { b } }" the depth goes 1, 2, 1, 0, and the
    // cursor ends just behind the matching brace.
    for (u32 depth = 1; depth > 0;)
    {
        const std::string_view token = nextToken();
        // An empty token has to end the loop, since at the end of the data the depth would never
        // reach 0.
        if (token.empty())
            return false;
        depth += token == "{";
        depth -= token == "}";
    }
    return true;
}

bool XTokenReader::readQuotedString(core::stringc& text)
{
    if (binary_)
    {
        text = core::stringc(nextToken());
        return true;
    }
    skipSpaceAndComments();
    if (position_ >= data_.size() || data_[position_] != '"')
        return false;
    const size_t start = position_ + 1;
    size_t end = start;
    while (end < data_.size() && data_[end] != '"')
        ++end;
    // Without a closing quote the cursor stays on the opening one, and text is not changed.
    if (end >= data_.size())
        return false;
    const size_t closing = end;
    position_ = end + 1;
    skipSpaceAndComments();
    if (position_ >= data_.size() || data_[position_] != ';')
    {
        // A string without its ';' is refused with the cursor on the closing quote, so the next
        // read starts there and not behind the blanks.
        position_ = closing;
        return false;
    }
    ++position_;
    text = core::stringc(std::string_view(reinterpret_cast<const c8*>(data_.data() + start), closing - start));
    return true;
}

} // namespace kel::scene::x
