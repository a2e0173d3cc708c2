/*
 * Maps each value type to a set of static functions through which generic code can read, write and
 * create attributes without knowing their classes. The scalar families call the attribute's own
 * conversions directly. The rest inherit from `SKindFamily`, which checks the attribute's kind and
 * then calls back into the specialization's `from`, `to` or `other`; number-list families also
 * inherit `create` from `SListFamily`. Nothing here holds state, so the rules to keep are that
 * `from` and `to` use the same element order, and that `other` (wrong kind) and `missing` (no such
 * name) may differ.
 */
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
    // Calls into the specialization that derives from this struct. That works because a member
    // function of a template is instantiated only when used, by which time the specialization is
    // complete.
    static V get(const IAttribute& attribute)
    {
        // The test is on the attribute's class, not on its value: an attribute of another kind
        // gives `other()`, not `missing()`.
        const Kind* kind = attributeAs<Kind>(&attribute);
        return kind ? SAttributeFamily<V>::from(*kind) : SAttributeFamily<V>::other();
    }
    // An attribute of another kind keeps its value, and the caller gets no sign that nothing was
    // written.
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
    // The new list is filled through the family's `to`, so creating and setting share one element
    // order. `numberListKind(Type)` is dereferenced unchecked, so `Type` must be one of the number
    // list kinds.
    static std::unique_ptr<IAttribute> create(const V& value)
    {
        auto list = std::make_unique<CNumberListAttribute>(*numberListKind(Type));
        SAttributeFamily<V>::to(*list, value);
        return list;
    }
};

// The scalar families do without `SKindFamily`: they ask the attribute itself to convert, whatever
// its kind, and therefore need no `other()`.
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

// A null result is ambiguous: the name may be missing, the attribute may be of another kind, or
// the stored pointer may itself be null.
template <>
struct SAttributeFamily<void*> : SKindFamily<void*, CUserPointerAttribute>
{
    static void* from(const CUserPointerAttribute& kind) { return kind.get(); }
    static void to(CUserPointerAttribute& kind, void* value) { kind.set(value); }
    static void* other() { return nullptr; }
    static void* missing() { return nullptr; }
    static std::unique_ptr<IAttribute> create(void* value) { return std::make_unique<CUserPointerAttribute>(value); }
};

// `from` returns by value, so a caller gets its own array, and changing it leaves the attribute as
// it was. Another kind and a missing name both give an empty array.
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

// The two fallbacks differ on purpose of the lookup result: an attribute that is no number list
// reads as 0xFFFFFFFF, opaque white, while a missing name reads as 0, with every channel zero.
template <>
struct SAttributeFamily<video::SColor> : SListFamily<video::SColor, ATTRIBUTE_COLOR>
{
    static video::SColor from(const CNumberListAttribute& list) { return list.getColor(); }
    static void to(CNumberListAttribute& list, video::SColor value) { list.setColor(value); }
    static video::SColor other() { return video::SColor(0xFFFFFFFF); }
    static video::SColor missing() { return video::SColor(0); }
};

// Another kind gives white, as for `SColor`, but a missing name differs: its last component is 1
// here, where a missing `SColor` is zero throughout.
template <>
struct SAttributeFamily<video::SColorf> : SListFamily<video::SColorf, ATTRIBUTE_COLORF>
{
    static video::SColorf from(const CNumberListAttribute& list) { return list.getColorf(); }
    static void to(CNumberListAttribute& list, const video::SColorf& value) { list.setColorf(value); }
    static video::SColorf other() { return {1, 1, 1, 1}; }
    static video::SColorf missing() { return {0, 0, 0, 1}; }
};

// Element 0 is X and element 1 is Y. Only these two are read, so a longer list, such as a 3D
// vector, gives its first two values.
template <>
struct SAttributeFamily<core::vector2df> : SListFamily<core::vector2df, ATTRIBUTE_VECTOR2D>
{
    static core::vector2df from(const CNumberListAttribute& list) { return {list.floatAt(0), list.floatAt(1)}; }
    static void to(CNumberListAttribute& list, const core::vector2df& value) { list.fill<f32>({value.X, value.Y}); }
    static core::vector2df other() { return {}; }
    static core::vector2df missing() { return {}; }
};

// Reads through `intAt` and writes s32 values, so whole coordinates don't pass through f32, which
// can't hold every integer above 2^24.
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
        // These two are read first because they also serve as the fallbacks for the lower-right
        // corner.
        const s32 x1 = list.intAt(0), y1 = list.intAt(1);
        // Each missing coordinate falls back on its own axis: {10, 20} gives (10, 20, 10, 20), a
        // rectangle without area, and {10, 20, 30} gives (10, 20, 30, 20), with width 20 and
        // height 0.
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

// Width and height are unsigned, so they are read with `unsignedAt` and written as u32 instead of
// going through the signed accessors.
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

// Takes the first three elements of whatever list it is given. A quaternion therefore gives its X,
// Y and Z as they stand, not a direction or angles.
template <>
struct SAttributeFamily<core::vector3df> : SListFamily<core::vector3df, ATTRIBUTE_VECTOR3D>
{
    static core::vector3df from(const CNumberListAttribute& list)
    {
        return {list.floatAt(0), list.floatAt(1), list.floatAt(2)};
    }
    static void to(CNumberListAttribute& list, const core::vector3df& value)
    {
        list.fill<f32>({value.X, value.Y, value.Z});
    }
    static core::vector3df other() { return {}; }
    static core::vector3df missing() { return {}; }
};

template <>
struct SAttributeFamily<core::matrix4> : SListFamily<core::matrix4, ATTRIBUTE_MATRIX>
{
    /// The identity with the list's values in its first elements.
    static core::matrix4 elements(const CNumberListAttribute& list)
    {
        core::matrix4 matrix;
        // Elements beyond the list's count keep their identity values: a list of four replaces
        // elements 0 to 3 and leaves 4 to 15.
        for (u32 i = 0; i < list.count(); ++i)
            matrix[i] = list.floatAt(i);
        return matrix;
    }
    /// A quaternion gives its rotation, a vector its translation.
    static core::matrix4 from(const CNumberListAttribute& list)
    {
        // The two special kinds must be picked out before the plain element copy, which would
        // otherwise write a quaternion's four numbers, or a vector's three, over the start of the
        // matrix.
        if (list.getType() == ATTRIBUTE_QUATERNION)
            return core::quaternion(list.floatAt(0), list.floatAt(1), list.floatAt(2), list.floatAt(3)).getMatrix();
        if (list.getType() == ATTRIBUTE_VECTOR3D)
            return core::matrix4().setTranslation({list.floatAt(0), list.floatAt(1), list.floatAt(2)});
        return elements(list);
    }
    // Writes all sixteen elements in storage order, the same order in which `elements` puts them
    // back.
    static void to(CNumberListAttribute& list, const core::matrix4& value) { list.fill(value.M, 16); }
    static core::matrix4 other() { return {}; }
    static core::matrix4 missing() { return {}; }
};

template <>
struct SAttributeFamily<core::quaternion> : SListFamily<core::quaternion, ATTRIBUTE_QUATERNION>
{
    /// A matrix gives the rotation of its elements.
    static core::quaternion from(const CNumberListAttribute& list)
    {
        // Without this branch the first four matrix elements would be taken for X, Y, Z and W.
        // `elements` can be called directly because the kind is already known to be a matrix.
        if (list.getType() == ATTRIBUTE_MATRIX)
            return core::quaternion(SAttributeFamily<core::matrix4>::elements(list));
        return {list.floatAt(0), list.floatAt(1), list.floatAt(2), list.floatAt(3)};
    }
    static void to(CNumberListAttribute& list, const core::quaternion& value)
    {
        list.fill<f32>({value.X, value.Y, value.Z, value.W});
    }
    static core::quaternion other() { return {}; }
    // X 0, Y 1, Z 0, W 0 is a half turn about the Y axis, not the identity. A caller that wants no
    // rotation for a missing name must test for the name first.
    static core::quaternion missing() { return {0, 1, 0, 0}; }
};

// The six elements are the minimum edge's X, Y, Z followed by the maximum edge's.
template <>
struct SAttributeFamily<core::box3df> : SListFamily<core::box3df, ATTRIBUTE_BOX3D>
{
    static core::box3df from(const CNumberListAttribute& list)
    {
        return {list.floatAt(0), list.floatAt(1), list.floatAt(2), list.floatAt(3), list.floatAt(4), list.floatAt(5)};
    }
    static void to(CNumberListAttribute& list, const core::box3df& value)
    {
        list.fill<f32>(
            {value.MinEdge.X, value.MinEdge.Y, value.MinEdge.Z, value.MaxEdge.X, value.MaxEdge.Y, value.MaxEdge.Z});
    }
    static core::box3df other() { return {}; }
    // The zeros are written out, giving a box that is a single point at the origin. `other()`
    // instead returns whatever the box's default constructor sets.
    static core::box3df missing() { return {0, 0, 0, 0, 0, 0}; }
};

template <>
struct SAttributeFamily<core::triangle3df> : SListFamily<core::triangle3df, ATTRIBUTE_TRIANGLE3D>
{
    static core::triangle3df from(const CNumberListAttribute& list)
    {
        // Reads three consecutive elements starting at `i`, so corner A comes from 0 to 2, B from
        // 3 to 5 and C from 6 to 8, matching the order `to` writes.
        auto point = [&](u32 i) { return core::vector3df(list.floatAt(i), list.floatAt(i + 1), list.floatAt(i + 2)); };
        return {point(0), point(3), point(6)};
    }
    static void to(CNumberListAttribute& list, const core::triangle3df& value)
    {
        list.fill<f32>(
            {value.A.X, value.A.Y, value.A.Z, value.B.X, value.B.Y, value.B.Z, value.C.X, value.C.Y, value.C.Z});
    }
    static core::triangle3df other() { return {}; }
    static core::triangle3df missing() { return {}; }
};

template <>
struct SAttributeFamily<core::plane3df> : SListFamily<core::plane3df, ATTRIBUTE_PLANE>
{
    /// A triangle gives the plane through its points.
    static core::plane3df from(const CNumberListAttribute& list)
    {
        // A triangle's nine numbers are corner coordinates. Read as a plane, the first corner
        // would become the normal and B's X the distance, so the plane is computed from the points
        // instead.
        if (list.getType() == ATTRIBUTE_TRIANGLE3D)
            return SAttributeFamily<core::triangle3df>::from(list).getPlane();
        // The normal is taken as stored, without normalizing it here.
        return {{list.floatAt(0), list.floatAt(1), list.floatAt(2)}, list.floatAt(3)};
    }
    static void to(CNumberListAttribute& list, const core::plane3df& value)
    {
        list.fill<f32>({value.Normal.X, value.Normal.Y, value.Normal.Z, value.D});
    }
    static core::plane3df other() { return {}; }
    static core::plane3df missing() { return {}; }
};

// Start point first, then end point, two elements each. The missing value spells out both points
// as zero, independent of the default line that `other()` returns.
template <>
struct SAttributeFamily<core::line2df> : SListFamily<core::line2df, ATTRIBUTE_LINE2D>
{
    static core::line2df from(const CNumberListAttribute& list)
    {
        return {{list.floatAt(0), list.floatAt(1)}, {list.floatAt(2), list.floatAt(3)}};
    }
    static void to(CNumberListAttribute& list, const core::line2df& value)
    {
        list.fill<f32>({value.start.X, value.start.Y, value.end.X, value.end.Y});
    }
    static core::line2df other() { return {}; }
    static core::line2df missing() { return {{0, 0}, {0, 0}}; }
};

// Same layout as the 2D line with three elements a point, so the end point starts at element 3,
// not 2. A 2D line's list read this way would therefore mix up its coordinates.
template <>
struct SAttributeFamily<core::line3df> : SListFamily<core::line3df, ATTRIBUTE_LINE3D>
{
    static core::line3df from(const CNumberListAttribute& list)
    {
        return {{list.floatAt(0), list.floatAt(1), list.floatAt(2)},
                {list.floatAt(3), list.floatAt(4), list.floatAt(5)}};
    }
    static void to(CNumberListAttribute& list, const core::line3df& value)
    {
        list.fill<f32>({value.start.X, value.start.Y, value.start.Z, value.end.X, value.end.Y, value.end.Z});
    }
    static core::line3df other() { return {}; }
    static core::line3df missing() { return {{0, 0, 0}, {0, 0, 0}}; }
};

} // namespace kel::io
