// The attribute XML form: one element encloses an empty element per attribute, named after its kind and
// carrying its name and value text; a string array carries a count and one "valueN" per string.

#include "core/Utf8.h"
#include "io/attributes/CAttributes.h"
#include "io/attributes/CTextureAttribute.h"
#include "kel/io/IXMLWriter.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace kel::io
{
namespace
{

constexpr const wchar* DefaultElementName = L"attributes";
constexpr const wchar* StringArrayElement = L"stringwarray";

/// The fewest strings of an array that a "count" may ask for whatever the element holds; beyond it the
/// count is believed only as far as the element has XML attributes.
constexpr u32 StringArrayCountLimit = 65536;

/// The kind whose type string names `element`, or `ATTRIBUTE_UNKNOWN`.
EAttributeType typeNamed(std::wstring_view element)
{
    for (u32 type = ATTRIBUTE_INT; type <= ATTRIBUTE_DIMENSION2D; ++type)
        if (element == attributeTypeString(EAttributeType(type)))
            return EAttributeType(type);
    return ATTRIBUTE_UNKNOWN;
}

/// The position that an XML attribute's name "value0", "value1", ... stands for, if it is below `count`.
/// The digits are written without leading zeros.
bool stringPosition(std::wstring_view name, u32 count, u32& position)
{
    constexpr std::wstring_view prefix = L"value";
    if (!name.starts_with(prefix) || name.size() == prefix.size())
        return false;
    const std::wstring_view digits = name.substr(prefix.size());
    if (digits.size() > 1 && digits[0] == L'0')
        return false;
    u64 value = 0;
    for (wchar c : digits)
    {
        if (c < L'0' || c > L'9')
            return false;
        value = value * 10 + u64(c - L'0');
        if (value >= count)
            return false;
    }
    position = u32(value);
    return true;
}

core::array<core::stringw> readStrings(IXMLReader& reader)
{
    const s32 count = reader.getAttributeValueAsInt(L"count");
    const u32 limit = std::max(StringArrayCountLimit, u32(reader.getAttributeCount()));
    const u32 size = count <= 0 ? 0 : std::min(u32(count), limit);
    core::array<core::stringw> strings;
    strings.setSize(size);
    // One pass over the XML attributes; the first of a repeated name counts.
    std::vector<bool> found(size);
    for (s32 i = 0; i < reader.getAttributeCount(); ++i)
    {
        u32 position;
        if (stringPosition(reader.getAttributeName(i), size, position) && !found[position])
        {
            strings[position] = reader.getAttributeValue(i);
            found[position] = true;
        }
    }
    return strings;
}

} // namespace

bool CAttributes::write(IXMLWriter* writer, bool writeXMLHeader, const wchar* elementName)
{
    if (!writer)
        return false;
    if (writeXMLHeader)
        writer->writeXMLHeader();
    const wchar* element = elementName ? elementName : DefaultElementName;
    writer->writeElement(element, false);
    writer->writeLineBreak();

    for (const auto& attribute : attributes_)
    {
        const core::stringw name = core::fromUtf8(attribute->Name);
        if (const auto* array = attributeAs<CStringArrayAttribute>(attribute.get()))
        {
            const core::array<core::stringw>& strings = array->get();
            core::array<core::stringw> names{L"name", L"count"}, values{name, core::stringw::fromInt(strings.size())};
            for (u32 i = 0; i < strings.size(); ++i)
            {
                names.push_back(core::stringw(L"value").appendUnsigned(i));
                values.push_back(strings[i]);
            }
            writer->writeElementWithLists(StringArrayElement, true, names, values);
        }
        else
            writer->writeElement(attribute->getTypeString(), true, L"name", name.chars(), L"value",
                                 attribute->getStringW().chars());
        writer->writeLineBreak();
    }

    writer->writeClosingTag(element);
    writer->writeLineBreak();
    return !writer->hasWriteFailed();
}

bool CAttributes::read(IXMLReader* reader, bool singleElement, const wchar* elementName)
{
    if (!reader)
        return false;
    clear();
    const std::wstring_view element = elementName ? elementName : DefaultElementName;
    const auto atElement = [&]
    {
        const wchar* name = reader->getNodeName();
        return name && element == name;
    };
    if (singleElement && !atElement())
        return false;
    // A block written as one empty tag holds nothing, and what follows it belongs to others.
    const auto atEmptyBlock = [&]
    { return reader->getNodeType() == XML_NODE_ELEMENT && reader->isEmptyElement() && atElement(); };
    if (atEmptyBlock())
        return true;

    while (reader->read())
    {
        if (atEmptyBlock())
            return true;
        if (reader->getNodeType() == XML_NODE_ELEMENT)
            readAttributeElement(*reader);
        else if (reader->getNodeType() == XML_NODE_ELEMENT_END && atElement())
            return true;
    }
    return true;
}

void CAttributes::readAttributeElement(IXMLReader& reader)
{
    const std::wstring_view element = reader.getNodeName();
    const core::stringc name = core::nameToUtf8(reader.getAttributeValue(L"name"));
    if (element == StringArrayElement)
    {
        add(name.chars(), std::make_unique<CStringArrayAttribute>(readStrings(reader)));
        return;
    }

    std::unique_ptr<IAttribute> attribute;
    switch (const EAttributeType type = typeNamed(element))
    {
    case ATTRIBUTE_INT:
        attribute = std::make_unique<CIntAttribute>(0);
        break;
    case ATTRIBUTE_FLOAT:
        attribute = std::make_unique<CFloatAttribute>(0.f);
        break;
    case ATTRIBUTE_BOOL:
        attribute = std::make_unique<CBoolAttribute>(false);
        break;
    case ATTRIBUTE_STRING:
        attribute = std::make_unique<CStringAttribute>(L"");
        break;
    case ATTRIBUTE_BINARY:
        attribute = std::make_unique<CStringAttribute>("", ATTRIBUTE_BINARY);
        break;
    case ATTRIBUTE_ENUM:
        attribute = std::make_unique<CEnumAttribute>("", nullptr);
        break;
    case ATTRIBUTE_TEXTURE:
        attribute = std::make_unique<CTextureAttribute>(nullptr, driver_, "");
        break;
    default:
        // User pointers are not read back; names of no kind are skipped.
        if (const SNumberListKind* kind = numberListKind(type))
            attribute = std::make_unique<CNumberListAttribute>(*kind);
        else
            return;
    }
    add(name.chars(), std::move(attribute))->setStringW(reader.getAttributeValue(L"value"));
}

} // namespace kel::io
