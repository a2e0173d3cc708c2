/*
 * Parses the text header of a PLY file into element and property definitions, the body's encoding
 * and the offset where the body begins. readHeader pulls lines from PlyLines, splits each with
 * PlyWords and dispatches on the first word; a property line belongs to the element declared last,
 * so the order of lines matters. Failures are logged and give an empty optional, while unknown
 * keywords, another version and misplaced properties only log a warning.
 */
#include "scene/formats/ply/PlyHeader.h"

#include "kel/core/Logging.h"
#include "kel/core/numbers.h"

#include <array>
#include <utility>

namespace kel::scene::ply
{
namespace
{

struct STypeWord
{
    std::string_view word;
    SPlyType type;
};

// The widths are fixed by this table, not by the platform: "long" and "ulong" are four bytes, the
// same as "int".
constexpr std::array<STypeWord, 17> TypeWords = {{
    {"char", {PVT_BYTE, true}},
    {"uchar", {PVT_BYTE, false}},
    {"int8", {PVT_BYTE, true}},
    {"uint8", {PVT_BYTE, false}},
    {"short", {PVT_SHORT, true}},
    {"ushort", {PVT_SHORT, false}},
    {"int16", {PVT_SHORT, true}},
    {"uint16", {PVT_SHORT, false}},
    {"int", {PVT_INT, true}},
    {"uint", {PVT_INT, false}},
    {"long", {PVT_INT, true}},
    {"ulong", {PVT_INT, false}},
    {"int32", {PVT_INT, true}},
    {"uint32", {PVT_INT, false}},
    {"float", {PVT_FLOAT, true}},
    {"float32", {PVT_FLOAT, true}},
    {"double", {PVT_DOUBLE, true}},
}};

bool isLineBreak(c8 c) { return c == '\0' || c == '\n' || c == '\r'; }

// The returned nullopt converts to the caller's optional, so a failure is logged and returned in
// one statement.
std::nullopt_t fail(const c8* message, std::string_view hint)
{
    Logging::log(message, core::stringc(hint), LOG_ERROR);
    return std::nullopt;
}

} // namespace

SPlyType valueTypeFromWord(std::string_view word)
{
    if (word == "float64")
        return {PVT_DOUBLE, true};
    if (word == "list")
        return {PVT_LIST, false};
    for (const STypeWord& entry : TypeWords)
        if (entry.word == word)
            return entry.type;
    return {};
}

u32 valueSize(EPlyValueType kind)
{
    // Indexed by EPlyValueType, so the order must follow the enum; the two zeros at the end are
    // for PVT_LIST and PVT_UNKNOWN.
    constexpr u32 Sizes[] = {1, 2, 4, 4, 8, 0, 0};
    return Sizes[kind];
}

std::optional<std::string_view> PlyLines::next()
{
    if (position_ >= text_.size())
        return std::nullopt;
    const size_t start = position_;
    size_t end = start;
    while (end < text_.size() && !isLineBreak(text_[end]))
        ++end;
    // In "ply\r\nformat" the line ends at 3, this gives 4, and the LF found there moves it on to
    // 5. For a last line without a break the position lands one past the end, which the >= test at
    // the top also takes as the end.
    position_ = end + 1;
    if (position_ < text_.size() && (text_[position_] == '\n' || text_[position_] == '\r'))
        ++position_;
    lineEnd_ = end;
    return text_.substr(start, end - start);
}

std::string_view PlyWords::next()
{
    const auto blank = [](c8 c) { return c == ' ' || c == '\t'; };
    size_t start = 0;
    while (start < line_.size() && blank(line_[start]))
        ++start;
    size_t end = start;
    while (end < line_.size() && !blank(line_[end]))
        ++end;
    const std::string_view word = line_.substr(start, end - start);
    // The blank after the word stays in the line and is skipped by the next call. Once the line is
    // used up, start equals end and the word is empty.
    line_.remove_prefix(end);
    return word;
}

bool PlyWords::done()
{
    const size_t first = line_.find_first_not_of(" \t");
    return first == std::string_view::npos;
}

std::optional<SPlyHeader> readHeader(PlyLines& lines, const io::path& fileName)
{
    const std::optional<std::string_view> magic = lines.next();
    // The whole line is compared, so even a trailing blank after "ply" is refused.
    if (!magic || *magic != "ply")
        return fail("Not a valid PLY file", fileName.view());

    SPlyHeader header;
    for (;;)
    {
        const std::optional<std::string_view> line = lines.next();
        if (!line)
            return fail("PLY header ends without end_header", fileName.view());
        PlyWords words(*line);
        const std::string_view keyword = words.next();
        if (keyword == "comment")
            continue;
        if (keyword == "end_header")
        {
            // The body begins after this line's own break: CR LF, or one LF or CR, whatever byte follows.
            const std::string_view text = lines.text();
            // Counted from lineEnd(), because next() has already swallowed a second CR or LF,
            // which may be the first byte of a binary body. With CR at 100 and LF at 101 the body
            // starts at 102; with LF at 100 it starts at 101, even if another LF stands there.
            size_t start = lines.lineEnd() + 1;
            if (start < text.size() && text[start - 1] == '\r' && text[start] == '\n')
                ++start;
            // Without a break after "end_header" the start would be one past the text; the clamp
            // makes the body empty instead.
            header.bodyStart = std::min(start, text.size());
            break;
        }
        if (keyword == "format")
        {
            const std::string_view encoding = words.next();
            if (encoding == "binary_little_endian")
                header.binary = header.littleEndian = true;
            else if (encoding == "binary_big_endian")
                header.binary = true;
            else if (encoding != "ascii")
                return fail("Unsupported PLY mesh format", encoding);
            const std::string_view version = words.next();
            if (version != "1.0")
                Logging::log("Unsupported PLY mesh version", core::stringc(version), LOG_WARNING);
        }
        else if (keyword == "element")
        {
            SPlyElementDef element;
            element.name = core::stringc(words.next());
            element.count = u32(core::parseInt(words.next()));
            header.elements.push_back(std::move(element));
        }
        else if (keyword == "property")
        {
            const std::string_view typeWord = words.next();
            if (header.elements.empty())
            {
                Logging::log("PLY property found before element", core::stringc(typeWord), LOG_WARNING);
                continue;
            }
            SPlyElementDef& element = header.elements.back();
            SPlyPropertyDef property;
            property.type = valueTypeFromWord(typeWord);
            std::string_view unknownWord = property.type.kind == PVT_UNKNOWN ? typeWord : std::string_view();
            if (property.type.kind == PVT_LIST)
            {
                // Items now differ in length, so itemSize no longer gives the step from one to the
                // next. Without lists it does: three float and three uchar properties add up to 3
                // * 4 + 3 * 1 = 15 bytes.
                element.fixedWidth = false;
                const std::string_view countWord = words.next(), itemWord = words.next();
                property.countType = valueTypeFromWord(countWord);
                property.itemType = valueTypeFromWord(itemWord);
                // The comparison covers both PVT_LIST and PVT_UNKNOWN, which must stay last in the
                // enum: a list can be neither the count nor the entry of another list.
                if (property.countType.kind >= PVT_LIST)
                    unknownWord = countWord;
                else if (property.itemType.kind >= PVT_LIST)
                    unknownWord = itemWord;
            }
            else
                element.itemSize += valueSize(property.type.kind);
            // A binary value can only be passed over by its size, so an unknown type ends the
            // reading here. An ASCII header keeps the property and marks it as unknown.
            if (header.binary && !unknownWord.empty())
                return fail("Cannot read binary PLY file containing data types of unknown length", unknownWord);
            property.name = core::stringc(words.next());
            property.unknown = !unknownWord.empty();
            element.properties.push_back(std::move(property));
        }
        else
            Logging::log("Unknown item in PLY file", core::stringc(keyword), LOG_WARNING);
    }
    // A binary format named after the properties: a value of unknown width cannot be passed over either.
    if (header.binary)
        for (const SPlyElementDef& element : header.elements)
            for (const SPlyPropertyDef& property : element.properties)
                if (property.unknown)
                    return fail("Cannot read binary PLY file containing data types of unknown length",
                                property.name.view());
    return header;
}

} // namespace kel::scene::ply
