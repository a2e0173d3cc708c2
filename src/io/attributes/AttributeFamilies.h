#pragma once

#include "io/attributes/CNumberListAttribute.h"
#include "io/attributes/ScalarAttributes.h"
#include "io/attributes/TextAttributes.h"
#include "kel/io/IAttributes.h"

#include <memory>

namespace kel::io
{

/// How the container reads, writes and creates the values of one family, keyed by the value type:
/// `get` and `set` go through the attribute's own conversions, `create` makes the family's kind, `missing`
/// is what a missing name gives.
template <class V>
struct SAttributeFamily;

/// A family of a kind that some attributes have and others answer with a fixed value: `Kind` holds it.
template <class V, class Kind>
struct SKindFamily
{
    static V get(const IAttribute& attribute)
    {
        const Kind* kind = attributeAs<Kind>(&attribute);
        return kind ? SAttributeFamily<V>::from(*kind) : SAttributeFamily<V>::other();
    }
    static void set(IAttribute& attribute, const V& value)
    {
        if (Kind* kind = attributeAs<Kind>(&attribute))
            SAttributeFamily<V>::to(*kind, value);
    }
};

/// A family held as a number list of the kind `Type`; any number list converts to and from it.
template <class V, EAttributeType Type>
struct SListFamily : SKindFamily<V, CNumberListAttribute>
{
    static std::unique_ptr<IAttribute> create(const V& value)
    {
        auto list = std::make_unique<CNumberListAttribute>(*numberListKind(Type));
        SAttributeFamily<V>::to(*list, value);
        return list;
    }
};

template <>
struct SAttributeFamily<s32>
{
    static s32 get(const IAttribute& attribute) { return attribute.getInt(); }
    static void set(IAttribute& attribute, s32 value) { attribute.setInt(value); }
    static std::unique_ptr<IAttribute> create(s32 value) { return std::make_unique<CIntAttribute>(value); }
    static s32 missing() { return 0; }
};

template <>
struct SAttributeFamily<f32>
{
    static f32 get(const IAttribute& attribute) { return attribute.getFloat(); }
    static void set(IAttribute& attribute, f32 value) { attribute.setFloat(value); }
    static std::unique_ptr<IAttribute> create(f32 value) { return std::make_unique<CFloatAttribute>(value); }
    static f32 missing() { return 0.f; }
};

template <>
struct SAttributeFamily<bool>
{
    static bool get(const IAttribute& attribute) { return attribute.getBool(); }
    static void set(IAttribute& attribute, bool value) { attribute.setBool(value); }
    static std::unique_ptr<IAttribute> create(bool value) { return std::make_unique<CBoolAttribute>(value); }
    static bool missing() { return false; }
};

template <>
struct SAttributeFamily<void*> : SKindFamily<void*, CUserPointerAttribute>
{
    static void* from(const CUserPointerAttribute& kind) { return kind.get(); }
    static void to(CUserPointerAttribute& kind, void* value) { kind.set(value); }
    static void* other() { return nullptr; }
    static void* missing() { return nullptr; }
    static std::unique_ptr<IAttribute> create(void* value) { return std::make_unique<CUserPointerAttribute>(value); }
};

template <>
struct SAttributeFamily<core::array<core::stringw>> : SKindFamily<core::array<core::stringw>, CStringArrayAttribute>
{
    using V = core::array<core::stringw>;
    static V from(const CStringArrayAttribute& kind) { return kind.get(); }
    static void to(CStringArrayAttribute& kind, const V& value) { kind.set(value); }
    static V other() { return {}; }
    static V missing() { return {}; }
    static std::unique_ptr<IAttribute> create(const V& value) { return std::make_unique<CStringArrayAttribute>(value); }
};

template <>
struct SAttributeFamily<video::SColor> : SListFamily<video::SColor, ATTRIBUTE_COLOR>
{
    static video::SColor from(const CNumberListAttribute& list) { return list.getColor(); }
    static void to(CNumberListAttribute& list, video::SColor value) { list.setColor(value); }
    static video::SColor other() { return video::SColor(0xFFFFFFFF); }
    static video::SColor missing() { return video::SColor(0); }
};

template <>
struct SAttributeFamily<video::SColorf> : SListFamily<video::SColorf, ATTRIBUTE_COLORF>
{
    static video::SColorf from(const CNumberListAttribute& list) { return list.getColorf(); }
    static void to(CNumberListAttribute& list, const video::SColorf& value) { list.setColorf(value); }
    static video::SColorf other() { return {1, 1, 1, 1}; }
    static video::SColorf missing() { return {0, 0, 0, 1}; }
};

template <>
struct SAttributeFamily<core::vector2df> : SListFamily<core::vector2df, ATTRIBUTE_VECTOR2D>
{
    static core::vector2df from(const CNumberListAttribute& list) { return {list.floatAt(0), list.floatAt(1)}; }
    static void to(CNumberListAttribute& list, const core::vector2df& value) { list.fill<f32>({value.X, value.Y}); }
    static core::vector2df other() { return {}; }
    static core::vector2df missing() { return {}; }
};

template <>
struct SAttributeFamily<core::vector2di> : SListFamily<core::vector2di, ATTRIBUTE_POSITION2D>
{
    static core::vector2di from(const CNumberListAttribute& list) { return {list.intAt(0), list.intAt(1)}; }
    static void to(CNumberListAttribute& list, const core::vector2di& value) { list.fill<s32>({value.X, value.Y}); }
    static core::vector2di other() { return {}; }
    static core::vector2di missing() { return {}; }
};

template <>
struct SAttributeFamily<core::recti> : SListFamily<core::recti, ATTRIBUTE_RECT>
{
    /// A short list repeats the upper-left corner's coordinates for the missing lower-right ones.
    static core::recti from(const CNumberListAttribute& list)
    {
        const u32 n = list.count();
        const s32 x1 = list.intAt(0), y1 = list.intAt(1);
        return {x1, y1, n > 2 ? list.intAt(2) : x1, n > 3 ? list.intAt(3) : y1};
    }
    static void to(CNumberListAttribute& list, const core::recti& value)
    {
        list.fill<s32>(
            {value.UpperLeftCorner.X, value.UpperLeftCorner.Y, value.LowerRightCorner.X, value.LowerRightCorner.Y});
    }
    static core::recti other() { return {}; }
    static core::recti missing() { return {}; }
};

template <>
struct SAttributeFamily<core::dimension2du> : SListFamily<core::dimension2du, ATTRIBUTE_DIMENSION2D>
{
    static core::dimension2du from(const CNumberListAttribute& list)
    {
        return {list.unsignedAt(0), list.unsignedAt(1)};
    }
    static void to(CNumberListAttribute& list, const core::dimension2du& value)
    {
        list.fill<u32>({value.Width, value.Height});
    }
    static core::dimension2du other() { return {}; }
    static core::dimension2du missing() { return {}; }
};

} // namespace kel::io
