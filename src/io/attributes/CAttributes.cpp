/*
 * Keeps named attributes in insertion order and gives access to them by name or by index. Both
 * routes resolve to an attribute pointer, through `find` or `at`, and then share one helper that
 * works on that pointer. Setting by name adds a missing attribute, while setting by index never
 * adds one. The typed helpers act only on attributes of their own kind and leave others unchanged.
 */
#include "io/attributes/CAttributes.h"

#include "io/attributes/CTextureAttribute.h"

#include <algorithm>
#include <string_view>

namespace kel::io
{
namespace
{

/// Copies `text` with its terminator into `target`, cut to fit `capacity` characters.
template <class T>
void copyInto(const core::string<T>& text, T* target, u32 capacity)
{
    // Zero capacity must leave here: there is no room even for the terminator, and `capacity - 1`
    // would wrap to the largest u32.
    if (!target || capacity == 0)
        return;
    // One place is kept for the terminator: "hello" with capacity 4 copies "hel" and puts the zero
    // at index 3.
    const u32 length = std::min(text.size(), capacity - 1);
    std::copy_n(text.chars(), length, target);
    target[length] = 0;
}

} // namespace

const wchar* attributeTypeString(EAttributeType type)
{
    // Indexed by the enumerator's value, so the order must follow `EAttributeType`; a new type
    // needs its name at the matching position.
    static constexpr const wchar* TypeStrings[] = {
        L"int",      L"float",    L"string",      L"bool",        L"enum",         L"color",      L"colorf",
        L"vector3d", L"position", L"vector2d",    L"rect",        L"matrix",       L"quaternion", L"box3d",
        L"plane",    L"triangle", L"line2d",      L"line3d",      L"stringwarray", L"floatlist",  L"intlist",
        L"binary",   L"texture",  L"userPointer", L"dimension2d",
    };
    // The cast turns a negative value into a large one, so a single comparison catches both ends
    // of the range.
    return u32(type) < std::size(TypeStrings) ? TypeStrings[type] : L"unknown";
}

// A linear search in which the first match wins. Among attributes with the same name, the later
// ones can be reached only by index.
IAttribute* CAttributes::find(const c8* name) const
{
    if (!name)
        return nullptr;
    const std::string_view wanted(name);
    for (const auto& attribute : attributes_)
        if (attribute->Name.view() == wanted)
            return attribute.get();
    return nullptr;
}

IAttribute* CAttributes::at(s32 index) const
{
    // Index -1 becomes 4294967295 as u32 and fails the size test, so negative and too large
    // indices both give null.
    return u32(index) < attributes_.size() ? attributes_[u32(index)].get() : nullptr;
}

// Appends without looking for an existing attribute of that name. The returned pointer stays valid
// when the vector grows, since only the owning pointers move, and ends with the attribute's
// removal.
IAttribute* CAttributes::add(const c8* name, std::unique_ptr<IAttribute> attribute)
{
    attribute->Name = name;
    attributes_.push_back(std::move(attribute));
    return attributes_.back().get();
}

void CAttributes::remove(const IAttribute* attribute)
{
    // Compares addresses, not names, so a namesake survives and null removes nothing. Indices
    // after the removed attribute shift down by one.
    std::erase_if(attributes_, [&](const auto& held) { return held.get() == attribute; });
}

const c8* CAttributes::getAttributeName(s32 index) const
{
    const IAttribute* attribute = at(index);
    // The characters belong to the attribute, so the pointer must not outlive it.
    return attribute ? attribute->Name.chars() : nullptr;
}

s32 CAttributes::findAttributeIndex(const c8* name) const
{
    const IAttribute* attribute = find(name);
    if (!attribute)
        return -1;
    // Searches again by address for the position; this can't fail, as the pointer came from the
    // same vector.
    return s32(std::find_if(attributes_.begin(), attributes_.end(),
                            [&](const auto& held) { return held.get() == attribute; }) -
               attributes_.begin());
}

/// Sets a text by name: a null text removes the attribute, a missing one is added holding the text.
template <class T>
void CAttributes::setText(const c8* name, const T* value)
{
    // Looked up before the null test because removal needs the pointer too. If the name is
    // missing, `remove` gets null and does nothing.
    IAttribute* attribute = find(name);
    if (!value)
        remove(attribute);
    else if (attribute)
        setText(attribute, value);
    else
        add(name, std::make_unique<CStringAttribute>(value));
}

template <class T>
void CAttributes::setText(IAttribute* attribute, const T* value)
{
    if (!attribute)
        return;
    // Decided at compile time: the branch not taken isn't instantiated, so wide text is never
    // passed to the narrow setter.
    if constexpr (std::is_same_v<T, c8>)
        attribute->setString(value);
    else
        attribute->setStringW(value);
}

void CAttributes::addString(const c8* name, const c8* value) { add(name, std::make_unique<CStringAttribute>(value)); }
void CAttributes::setString(const c8* name, const c8* value) { setText(name, value); }
// Unlike setting by name, a null text here doesn't remove the attribute; it is passed on to the
// attribute's setter.
void CAttributes::setStringByIndex(s32 index, const c8* value) { setText(at(index), value); }
void CAttributes::addStringW(const c8* name, const wchar* value)
{
    add(name, std::make_unique<CStringAttribute>(value));
}
void CAttributes::setStringW(const c8* name, const wchar* value) { setText(name, value); }
void CAttributes::setStringWByIndex(s32 index, const wchar* value) { setText(at(index), value); }

void CAttributes::getStringInto(const c8* name, c8* target, u32 capacity) const
{
    copyInto(stringOf(find(name)), target, capacity);
}

void CAttributes::getStringWInto(const c8* name, wchar* target, u32 capacity) const
{
    // The capacity counts wide characters, not bytes, and includes the terminator.
    copyInto(wideStringOf(find(name)), target, capacity);
}

void CAttributes::addBinary(const c8* name, const void* data, s32 length)
{
    // Binary data lives in a string attribute marked with the binary type, which is why the binary
    // helpers below look for `CStringAttribute`.
    auto attribute = std::make_unique<CStringAttribute>("", ATTRIBUTE_BINARY);
    attribute->setBinary(data, length);
    add(name, std::move(attribute));
}

void CAttributes::setBinary(const c8* name, const void* data, s32 length)
{
    // An existing attribute is never replaced by one of another kind: if it holds no text, the
    // call changes nothing.
    if (IAttribute* attribute = find(name))
        setBinaryOf(attribute, data, length);
    else
        addBinary(name, data, length);
}

void CAttributes::setBinaryByIndex(s32 index, const void* data, s32 length) { setBinaryOf(at(index), data, length); }

void CAttributes::setBinaryOf(IAttribute* attribute, const void* data, s32 length)
{
    if (auto* text = attributeAs<CStringAttribute>(attribute))
        text->setBinary(data, length);
}

void CAttributes::binaryOf(const IAttribute* attribute, void* out, s32 maxLength)
{
    // For an attribute of another kind `out` isn't written, so the caller's buffer keeps its
    // former contents.
    if (const auto* text = attributeAs<CStringAttribute>(attribute))
        text->getBinary(out, maxLength);
}

void CAttributes::addEnum(const c8* name, const c8* literal, const c8* const* literals)
{
    add(name, std::make_unique<CEnumAttribute>(literal, literals));
}

void CAttributes::addEnumValue(const c8* name, s32 index, const c8* const* literals)
{
    // The attribute is built with its literals first, then given the index through its own
    // `setInt`; `add` returns the stored attribute, which allows the chained call.
    add(name, std::make_unique<CEnumAttribute>("", literals))->setInt(index);
}

void CAttributes::setEnum(const c8* name, const c8* literal, const c8* const* literals)
{
    if (IAttribute* attribute = find(name))
        setEnumOf(attribute, literal, literals);
    else
        addEnum(name, literal, literals);
}

void CAttributes::setEnumByIndex(s32 index, const c8* literal, const c8* const* literals)
{
    setEnumOf(at(index), literal, literals);
}

void CAttributes::setEnumOf(IAttribute* attribute, const c8* literal, const c8* const* literals)
{
    if (auto* enumeration = attributeAs<CEnumAttribute>(attribute))
        enumeration->setEnum(literal, literals);
}

const c8* CAttributes::enumOf(const IAttribute* attribute)
{
    const auto* enumeration = attributeAs<CEnumAttribute>(attribute);
    return enumeration ? enumeration->getEnum() : nullptr;
}

// Gives the position in the caller's list, not in the attribute's own: with {"a", "b", null}, the
// literal "b" gives 1. The comparison is case-sensitive.
s32 CAttributes::enumIndexOf(const IAttribute* attribute, const c8* const* literals)
{
    const c8* literal = enumOf(attribute);
    if (!literals || !literal)
        return -1;
    // The list has no count, so it must end with a null pointer.
    for (s32 i = 0; literals[i]; ++i)
        if (std::string_view(literals[i]) == literal)
            return i;
    return -1;
}

s32 CAttributes::getEnumIndex(const c8* name, const c8* const* literals) const
{
    return enumIndexOf(find(name), literals);
}

s32 CAttributes::getEnumIndexByIndex(s32 index, const c8* const* literals) const
{
    return enumIndexOf(at(index), literals);
}

void CAttributes::enumLiteralsOf(const IAttribute* attribute, core::array<core::stringc>& out)
{
    // `out` is replaced as a whole for an enumeration and otherwise left as it was.
    if (const auto* enumeration = attributeAs<CEnumAttribute>(attribute))
        out = enumeration->literals();
}

void CAttributes::getEnumLiterals(const c8* name, core::array<core::stringc>& out) const
{
    enumLiteralsOf(find(name), out);
}

void CAttributes::getEnumLiteralsByIndex(s32 index, core::array<core::stringc>& out) const
{
    enumLiteralsOf(at(index), out);
}

void CAttributes::addTexture(const c8* name, video::ITexture* texture, const path& fileName)
{
    // The container's driver is handed to each texture attribute along with the file name.
    add(name, std::make_unique<CTextureAttribute>(texture, driver_, fileName));
}

void CAttributes::setTexture(const c8* name, video::ITexture* texture, const path& fileName)
{
    if (IAttribute* attribute = find(name))
        setTextureOf(attribute, texture, fileName);
    else
        addTexture(name, texture, fileName);
}

void CAttributes::setTextureByIndex(s32 index, video::ITexture* texture, const path& fileName)
{
    setTextureOf(at(index), texture, fileName);
}

void CAttributes::setTextureOf(IAttribute* attribute, video::ITexture* texture, const path& fileName)
{
    if (auto* holder = attributeAs<CTextureAttribute>(attribute))
        holder->setTexture(texture, fileName);
}

video::ITexture* CAttributes::textureOf(const IAttribute* attribute)
{
    const auto* holder = attributeAs<CTextureAttribute>(attribute);
    // Null can mean that the attribute is of another kind or that it holds no texture.
    return holder ? holder->getTexture() : nullptr;
}

// Created with `new` and returned as a raw pointer, so releasing it falls to the caller.
IAttributes* createAttributes(video::IVideoDriver* driver) { return new CAttributes(driver); }

} // namespace kel::io
