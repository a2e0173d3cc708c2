#include "io/xml/CXMLReader.h"

#include "core/Utf8.h"

#include "kel/core/numbers.h"
#include "kel/io/IReadFile.h"

#include <algorithm>
#include <type_traits>

namespace kel::io
{
namespace
{

template <class U>
bool isWhitespace(U c)
{
    return c == U(' ') || c == U('\t') || c == U('\n') || c == U('\r');
}

struct SEntity
{
    c8 replacement;
    std::string_view name; // as it follows the '&'
};
constexpr SEntity Entities[] = {{'&', "amp;"}, {'<', "lt;"}, {'>', "gt;"}, {'"', "quot;"}, {'\'', "apos;"}};

/// Appends the units [begin, end) to `out`, each kept whole or narrowed to its low 8 bits.
template <class T, class U>
void appendUnits(core::string<T>& out, const U* begin, const U* end)
{
    if constexpr (std::is_same_v<T, U>)
        out.append(begin, u32(end - begin));
    else
    {
        const u32 at = out.size();
        out.resize(at + u32(end - begin));
        std::transform(begin, end, out.data() + at, [](U c) { return T(u8(u32(c))); });
    }
}

/// The entity that `text` (behind an '&') starts with, or null.
template <class U>
const SEntity* entityAt(const U* text, const U* end)
{
    for (const SEntity& entity : Entities)
        if (size_t(end - text) >= entity.name.size() &&
            std::equal(entity.name.begin(), entity.name.end(), text, [](c8 a, U b) { return U(a) == b; }))
            return &entity;
    return nullptr;
}

/// Sets `out` to the units [begin, end) with the five entities replaced, in one pass.
template <class T, class U>
void assignReplacingEntities(core::string<T>& out, const U* begin, const U* end)
{
    out.clear();
    const U* run = begin;
    for (const U* at = std::find(begin, end, U('&')); at != end; at = std::find(at, end, U('&')))
    {
        const SEntity* entity = entityAt(at + 1, end);
        if (!entity)
        {
            ++at;
            continue;
        }
        appendUnits(out, run, at);
        out.append(T(entity->replacement));
        at += 1 + entity->name.size();
        run = at;
    }
    appendUnits(out, run, end);
}

template <class T, class U>
void assign(core::string<T>& out, const U* begin, const U* end)
{
    out.clear();
    appendUnits(out, begin, end);
}

template <class U>
const U* skipTo(const U* at, U wanted)
{
    while (*at && *at != wanted)
        ++at;
    return at;
}

/// The first place at or behind `at` where `pattern` (ending in a non-zero character) starts, or null.
template <class U, size_t N>
const U* findSequence(const U* at, const c8 (&pattern)[N])
{
    constexpr size_t length = N - 1;
    for (;; ++at)
    {
        at = skipTo(at, U(pattern[0]));
        if (!*at)
            return nullptr;
        size_t i = 1;
        while (i < length && at[i] == U(pattern[i]))
            ++i;
        if (i == length)
            return at;
    }
}

/// Narrows a value for the number readers.
template <class T>
core::stringc narrowed(const core::string<T>& text)
{
    if constexpr (std::is_same_v<T, c8>)
        return text;
    else
        return core::stringc(text);
}

} // namespace

template <class T, class U>
CXMLReader<T, U>::CXMLReader(std::vector<U> units, ETextFormat sourceFormat)
    : units_(std::move(units)),
      sourceFormat_(sourceFormat)
{
    if (units_.empty() || units_.back() != 0)
        units_.push_back(0);
    position_ = units_.data();
}

template <class T, class U>
bool CXMLReader<T, U>::read()
{
    if (!*position_)
        return false;
    if (*position_ != U('<'))
    {
        const U* text = position_;
        position_ = skipTo(position_, U('<'));
        if (!*position_)
            return false;
        if (!std::all_of(text, position_, isWhitespace<U>))
        {
            nodeType_ = XML_NODE_TEXT;
            assignReplacingEntities(nodeName_, text, position_);
            return true;
        }
    }
    ++position_;
    switch (*position_)
    {
    case U('/'):
        return readClosingTag();
    case U('?'):
        return readProcessingInstruction();
    case U('!'):
        return position_[1] == U('[') ? readCDATA() : readComment();
    default:
        return readOpeningTag();
    }
}

template <class T, class U>
bool CXMLReader<T, U>::cutOff()
{
    position_ = units_.data() + units_.size() - 1;
    return false;
}

// Reading a document is mostly this scan of elements and their attributes: it starts on a cache line, so its speed
// does not hang on where the code before it happens to end.
template <class T, class U>
[[gnu::aligned(64)]] bool CXMLReader<T, U>::readOpeningTag()
{
    const U* at = position_;
    const U* nameBegin = at;
    while (*at && !isWhitespace(*at) && *at != U('>'))
        ++at;
    const U* nameEnd = at;

    // The attributes are collected aside, so that a tag cut off by the end of the text changes nothing.
    u32 count = 0;
    bool empty = false;
    while (*at != U('>'))
    {
        if (isWhitespace(*at))
        {
            ++at;
            continue;
        }
        if (*at == U('/'))
        {
            empty = true;
            ++at;
            break;
        }
        // An attribute: its name runs to white space or '=', its value lies between the next two quotes of
        // the same kind, whatever stands before the first.
        const U* attributeName = at;
        while (*at && !isWhitespace(*at) && *at != U('='))
            ++at;
        if (!*at)
            return cutOff();
        const U* attributeNameEnd = at++;
        while (*at && *at != U('"') && *at != U('\''))
            ++at;
        if (!*at)
            return cutOff();
        const U quote = *at++;
        const U* value = at;
        at = skipTo(at, quote);
        if (!*at)
            return cutOff();
        if (count == collected_.size())
            collected_.emplace_back();
        SAttribute& attribute = collected_[count++];
        assign(attribute.name, attributeName, attributeNameEnd);
        assignReplacingEntities(attribute.value, value, at);
        ++at;
    }
    if (!*at)
        return cutOff();

    if (nameEnd > nameBegin && nameEnd[-1] == U('/'))
    {
        empty = true;
        --nameEnd;
    }
    nodeType_ = XML_NODE_ELEMENT;
    isEmptyElement_ = empty;
    attributes_.swap(collected_);
    attributeCount_ = count;
    assign(nodeName_, nameBegin, nameEnd);
    position_ = at + 1;
    return true;
}

template <class T, class U>
bool CXMLReader<T, U>::readClosingTag()
{
    const U* name = position_ + 1;
    const U* end = skipTo(name, U('>'));
    if (!*end)
        return cutOff();
    nodeType_ = XML_NODE_ELEMENT_END;
    isEmptyElement_ = false;
    attributeCount_ = 0;
    // '</a >' closes 'a'.
    const U* nameEnd = end;
    while (nameEnd > name && isWhitespace(nameEnd[-1]))
        --nameEnd;
    assign(nodeName_, name, nameEnd);
    position_ = end + 1;
    return true;
}

template <class T, class U>
bool CXMLReader<T, U>::readProcessingInstruction()
{
    // It ends at "?>", or at the first '>' when no "?>" follows at all. The node name stays as it is.
    const U* end = nullptr;
    if (!noInstructionEndFrom_ || position_ < noInstructionEndFrom_)
    {
        end = findSequence(position_ + 1, "?>");
        if (end)
            ++end;
        else
            noInstructionEndFrom_ = position_;
    }
    if (!end)
        end = skipTo(position_, U('>'));
    if (!*end)
        return cutOff();
    nodeType_ = XML_NODE_UNKNOWN;
    position_ = end + 1;
    return true;
}

template <class T, class U>
bool CXMLReader<T, U>::readCDATA()
{
    nodeType_ = XML_NODE_CDATA;
    // Over "![CDATA[" without looking at it.
    for (int i = 0; i < 8 && *position_; ++i)
        ++position_;
    if (!*position_)
        return true;
    const U* end = findSequence(position_, "]]>");
    if (!end)
    {
        nodeName_.clear();
        position_ = units_.data() + units_.size() - 1;
        return true;
    }
    assign(nodeName_, position_, end);
    position_ = end + 3;
    return true;
}

template <class T, class U>
bool CXMLReader<T, U>::readComment()
{
    const U* open = position_ - 1; // the '<'
    if (position_[1] == U('-') && position_[2] == U('-'))
    {
        // A comment ends at the first "-->", whatever it holds.
        const U* end = findSequence(position_ + 3, "-->");
        if (!end)
            return cutOff();
        nodeType_ = XML_NODE_COMMENT;
        assign(nodeName_, position_ + 3, end);
        position_ = end + 3;
        return true;
    }
    // Other declarations end where their angle brackets balance.
    const U* at = position_ + 1;
    for (s32 depth = 1; *at; ++at)
    {
        if (*at == U('<'))
            ++depth;
        else if (*at == U('>') && --depth == 0)
            break;
    }
    if (!*at)
        return cutOff();
    nodeType_ = XML_NODE_COMMENT;
    // The text lies between the first four and the last two characters before the '>' (as for a comment);
    // a construct too short for that has the empty text.
    if (at - open >= 6)
        assign(nodeName_, open + 4, at - 2);
    else
        nodeName_.clear();
    position_ = at + 1;
    return true;
}

template <class T, class U>
auto CXMLReader<T, U>::attributeAt(s32 index) const -> const SAttribute*
{
    return u32(index) < attributeCount_ ? &attributes_[u32(index)] : nullptr;
}

template <class T, class U>
auto CXMLReader<T, U>::findAttribute(const T* name) const -> const SAttribute*
{
    if (!name)
        return nullptr;
    const std::basic_string_view<T> wanted(name);
    for (u32 i = 0; i < attributeCount_; ++i)
        if (attributes_[i].name.view() == wanted)
            return &attributes_[i];
    return nullptr;
}

template <class T, class U>
const T* CXMLReader<T, U>::getAttributeValueOrEmpty(const T* name) const
{
    static constexpr T Empty[1] = {0};
    const T* found = value(findAttribute(name));
    return found ? found : Empty;
}

template <class T, class U>
s32 CXMLReader<T, U>::valueAsInt(const SAttribute* attribute)
{
    if (!attribute)
        return 0;
    const core::stringc text = narrowed(attribute->value);
    // Unlike `atoi`, no white space is skipped.
    if (text.empty() || isWhitespace(text[0]) || text[0] == '\v' || text[0] == '\f')
        return 0;
    return core::parseInt(text.view());
}

template <class T, class U>
f32 CXMLReader<T, U>::valueAsFloat(const SAttribute* attribute)
{
    return attribute ? core::parseFloat(narrowed(attribute->value).view()) : 0.f;
}

template <class T, class U>
ETextFormat CXMLReader<T, U>::getParserFormat() const
{
    return std::is_same_v<T, c8> ? TEXT_FORMAT_UTF8 : TEXT_FORMAT_UTF32_LITTLE_ENDIAN;
}

template class CXMLReader<c8, c8>;
template class CXMLReader<wchar, wchar>;

namespace
{

/// The file's bytes from its current position, as far as one read delivers them.
std::vector<c8> readBytes(IReadFile& file)
{
    const s32 size = file.getSize();
    if (size <= 0)
        return {};
    std::vector<c8> bytes(static_cast<size_t>(size));
    const s32 delivered = file.read(bytes.data(), u32(size));
    bytes.resize(delivered > 0 ? size_t(delivered) : 0);
    return bytes;
}

struct SByteOrderMark
{
    ETextFormat format;
    u8 bytes[4];
    u32 size;
};
// Four-byte marks first: FF FE 00 00 also starts with the UTF-16 mark.
constexpr SByteOrderMark ByteOrderMarks[] = {
    {TEXT_FORMAT_UTF32_LITTLE_ENDIAN, {0xFF, 0xFE, 0x00, 0x00}, 4},
    {TEXT_FORMAT_UTF32_BIG_ENDIAN, {0x00, 0x00, 0xFE, 0xFF}, 4},
    {TEXT_FORMAT_UTF16_LITTLE_ENDIAN, {0xFF, 0xFE}, 2},
    {TEXT_FORMAT_UTF16_BIG_ENDIAN, {0xFE, 0xFF}, 2},
    {TEXT_FORMAT_UTF8, {0xEF, 0xBB, 0xBF}, 3},
};

struct SText
{
    std::vector<c8> bytes;
    ETextFormat format = TEXT_FORMAT_ASCII;
    u32 start = 0; // behind the mark
};

SText loadText(IReadFile& file)
{
    SText text;
    text.bytes = readBytes(file);
    if (text.bytes.empty())
        return text;
    // The mark is tested as if the text ended in zeros, as its end is read.
    u8 head[4] = {};
    std::copy_n(text.bytes.begin(), std::min<size_t>(4, text.bytes.size()), head);
    for (const SByteOrderMark& mark : ByteOrderMarks)
        if (std::equal(mark.bytes, mark.bytes + mark.size, head))
        {
            text.format = mark.format;
            text.start = mark.size;
            break;
        }
    return text;
}

bool isWide(ETextFormat format) { return format >= TEXT_FORMAT_UTF16_BIG_ENDIAN; }

/// The code units of the text behind its mark, each widened to 32 bits, ending in a zero.
std::vector<wchar> wideUnits(const SText& text)
{
    const u32 width = text.format <= TEXT_FORMAT_UTF8 ? 1 : (text.format <= TEXT_FORMAT_UTF16_LITTLE_ENDIAN ? 2 : 4);
    const bool bigEndian = text.format == TEXT_FORMAT_UTF16_BIG_ENDIAN || text.format == TEXT_FORMAT_UTF32_BIG_ENDIAN;
    const size_t bytes = text.bytes.size() - std::min<size_t>(text.start, text.bytes.size());
    std::vector<wchar> units;
    units.reserve((bytes + width - 1) / width + 1);
    const c8* data = text.bytes.data() + text.start;
    for (size_t at = 0; at < bytes; at += width)
    {
        // A unit cut off at the end is completed with zero bytes.
        u32 unit = 0;
        for (u32 i = 0; i < width; ++i)
        {
            const u32 byte = at + i < bytes ? u8(data[at + i]) : 0;
            unit |= byte << (8 * (bigEndian ? width - 1 - i : i));
        }
        if (unit == 0)
            break;
        units.push_back(wchar(unit));
    }
    units.push_back(0);
    return units;
}

/// The characters of 8-bit text behind its mark, ending in a zero: each run of bytes that forms a UTF-8
/// character is that character, and any other byte stands for the character of its value.
std::vector<wchar> charactersOfBytes(const SText& text)
{
    const u8* data = reinterpret_cast<const u8*>(text.bytes.data()) + std::min<size_t>(text.start, text.bytes.size());
    const u8* end = reinterpret_cast<const u8*>(text.bytes.data()) + text.bytes.size();
    std::vector<wchar> characters;
    characters.reserve(size_t(end - data) + 1);
    for (const u8* at = data; at != end && *at;)
    {
        u32 value = 0;
        const u32 length = core::decodeUtf8(at, size_t(end - at), value);
        characters.push_back(wchar(length ? value : *at));
        at += length ? length : 1;
    }
    characters.push_back(0);
    return characters;
}

/// Joins each UTF-16 surrogate pair among `units` into the character it stands for; a surrogate without
/// its other half stays as it is.
void joinSurrogatePairs(std::vector<wchar>& units)
{
    auto isHigh = [](wchar c) { return c >= 0xD800 && c <= 0xDBFF; };
    auto isLow = [](wchar c) { return c >= 0xDC00 && c <= 0xDFFF; };
    auto out = units.begin();
    for (auto at = units.begin(); at != units.end(); ++at, ++out)
        if (isHigh(*at) && at + 1 != units.end() && isLow(at[1]))
        {
            *out = wchar(0x10000 + ((u32(at[0]) - 0xD800) << 10) + (u32(at[1]) - 0xDC00));
            ++at;
        }
        else
            *out = *at;
    units.erase(out, units.end());
}

/// The characters of the text for the wide reader: 8-bit text read as UTF-8 where it is, UTF-16 with its
/// surrogate pairs joined, UTF-32 as it is.
std::vector<wchar> wideCharacters(const SText& text)
{
    if (!isWide(text.format))
        return charactersOfBytes(text);
    std::vector<wchar> units = wideUnits(text);
    if (text.format <= TEXT_FORMAT_UTF16_LITTLE_ENDIAN)
        joinSurrogatePairs(units);
    return units;
}

std::vector<c8> narrowUnits(SText& text)
{
    std::vector<c8> units = std::move(text.bytes);
    units.erase(units.begin(), units.begin() + std::min<size_t>(text.start, units.size()));
    units.push_back(0);
    return units;
}

/// The characters of UTF-16 or UTF-32 text in UTF-8, ending in a zero; markup stays whole, as no byte of a
/// character beyond ASCII is ASCII. Text that the engine once wrote, every character a byte of UTF-8, gives
/// those bytes.
std::vector<c8> utf8Units(const SText& text)
{
    const core::stringc bytes = core::nameToUtf8(wideCharacters(text).data());
    std::vector<c8> units(bytes.begin(), bytes.end());
    units.push_back(0);
    return units;
}

} // namespace

IXMLReader* createXMLReader(IReadFile* file)
{
    if (!file)
        return nullptr;
    const SText text = loadText(*file);
    return new CXMLReader<wchar, wchar>(wideCharacters(text), text.format);
}

IXMLReader8* createXMLReader8(IReadFile* file)
{
    if (!file)
        return nullptr;
    SText text = loadText(*file);
    if (isWide(text.format))
        return new CXMLReader<c8, c8>(utf8Units(text), text.format);
    return new CXMLReader<c8, c8>(narrowUnits(text), text.format);
}

} // namespace kel::io
