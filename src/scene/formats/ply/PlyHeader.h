#pragma once

#include "kel/core/string.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace kel::scene::ply
{

/// The width class of a value; signed and unsigned words of one width share a class.
enum EPlyValueType : u8
{
    PVT_BYTE,
    PVT_SHORT,
    PVT_INT,
    PVT_FLOAT,
    PVT_DOUBLE,
    PVT_LIST,
    PVT_UNKNOWN,
};

/// A scalar type as a type word names it.
struct SPlyType
{
    EPlyValueType kind = PVT_UNKNOWN;
    bool isSigned = false;
};

/// The type of a type word ("uchar", "float32", "list" ...); `PVT_UNKNOWN` for any other word.
SPlyType valueTypeFromWord(std::string_view word);
/// Bytes of one value in a binary body: 0 for a list or an unknown type.
u32 valueSize(EPlyValueType kind);

struct SPlyPropertyDef
{
    core::stringc name;
    SPlyType type;
    /// For lists: the type of the leading count and of each entry.
    SPlyType countType, itemType;
    /// A type word of this property names no known type.
    bool unknown = false;
};

struct SPlyElementDef
{
    core::stringc name;
    u32 count = 0;
    std::vector<SPlyPropertyDef> properties;
    /// True until a list property is declared; `itemSize` is the bytes of one item while it holds.
    bool fixedWidth = true;
    u32 itemSize = 0;
};

/// The lines of a PLY text: a line ends at a NUL, LF or CR byte, joined by a directly following CR or LF (so CR
/// LF, LF CR, LF LF and CR CR each end one line); a last line without a line break is still a line.
class PlyLines
{
public:
    explicit PlyLines(std::string_view text) : text_(text) {}

    /// The next line without its line break; nothing at the end of the text.
    std::optional<std::string_view> next();
    /// Where reading stands: after a line's break.
    size_t position() const { return position_; }
    void setPosition(size_t position) { position_ = std::min(position, text_.size()); }
    std::string_view text() const { return text_; }
    /// Where the last line's break begins.
    size_t lineEnd() const { return lineEnd_; }

private:
    std::string_view text_;
    size_t position_ = 0;
    size_t lineEnd_ = 0;
};

/// The words of one line, separated by runs of spaces and tabs; leading blanks are skipped. Past the last word
/// every word is empty.
class PlyWords
{
public:
    explicit PlyWords(std::string_view line = {}) : line_(line) {}
    std::string_view next();
    /// True when no word is left.
    bool done();

private:
    std::string_view line_;
};

/// What the header says of the body.
struct SPlyHeader
{
    std::vector<SPlyElementDef> elements;
    bool binary = false;
    bool littleEndian = false;
    /// Where the body begins.
    size_t bodyStart = 0;
};

/// Reads the header, logging its failures and warnings as the format's messages with the given file name.
std::optional<SPlyHeader> readHeader(PlyLines& lines, const io::path& fileName);

} // namespace kel::scene::ply
