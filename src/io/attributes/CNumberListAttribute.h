#pragma once

#include "io/attributes/IAttribute.h"
#include "kel/core/SColor.h"

#include <array>
#include <bit>
#include <initializer_list>
#include <string_view>
#include <type_traits>

namespace kel::io
{

/// One kind of number list: how many numbers it holds, and whether they are floats or integers.
struct SNumberListKind
{
    EAttributeType type;
    u8 count;
    bool isFloat;
};

/// The row of a number-list kind, or null for a type that is none.
const SNumberListKind* numberListKind(EAttributeType type);

/// The fourteen kinds that hold a fixed number of floats or integers: colours, vectors, rectangles, sizes,
/// matrices, quaternions, boxes, planes, triangles and lines. Every representation is read from and written to
/// the flat list, so any of them can be read as any other.
class CNumberListAttribute final : public IAttribute
{
public:
    static constexpr u32 MaxCount = 16;

    explicit CNumberListAttribute(const SNumberListKind& kind) : IAttribute(kind.type), kind_(kind) {}

    static bool holds(EAttributeType type) { return numberListKind(type) != nullptr; }

    u32 count() const { return kind_.count; }
    bool isFloat() const { return kind_.isFloat; }

    /// Value `i` as a float, an integer (truncated) or an unsigned integer; 0 past the count.
    f32 floatAt(u32 i) const
    {
        return i >= count() ? 0.f : (isFloat() ? std::bit_cast<f32>(values_[i]) : f32(s32(values_[i])));
    }
    s32 intAt(u32 i) const
    {
        return i >= count() ? 0 : (isFloat() ? truncateToInt(std::bit_cast<f32>(values_[i])) : s32(values_[i]));
    }
    u32 unsignedAt(u32 i) const
    {
        return i >= count() ? 0 : (isFloat() ? truncateToUnsigned(std::bit_cast<f32>(values_[i])) : values_[i]);
    }

    /// Sets every value to 0, then stores `values` from the first on, converted to the list's numbers, as far
    /// as both go.
    template <class N>
    void fill(std::initializer_list<N> values)
    {
        fill(values.begin(), u32(values.size()));
    }
    template <class N>
    void fill(const N* values, u32 size)
    {
        values_.fill(0);
        for (u32 i = 0; i < size && i < count(); ++i)
            store(i, values[i]);
    }

    s32 getInt() const override;
    f32 getFloat() const override;
    bool getBool() const override;
    core::stringc getString() const override;
    core::stringw getStringW() const override;
    void setInt(s32 value) override;
    void setFloat(f32 value) override;
    void setBool(bool value) override { setInt(value ? 1 : 0); }
    void setString(const c8* text) override;

    /// The first four values as red, green, blue and alpha; integers are divided by 255.
    video::SColorf getColorf() const;
    /// `getColorf` with each channel rounded to 0..255.
    video::SColor getColor() const;
    /// Integers receive each channel times 255.
    void setColorf(const video::SColorf& color);
    /// Floats receive each channel divided by 255.
    void setColor(video::SColor color);

private:
    template <class N>
    void store(u32 i, N value)
    {
        if constexpr (std::is_floating_point_v<N>)
            values_[i] = isFloat() ? std::bit_cast<u32>(f32(value)) : u32(truncateToInt(f32(value)));
        else
            values_[i] = isFloat() ? std::bit_cast<u32>(f32(value)) : u32(value);
    }
    bool isColor() const { return getType() == ATTRIBUTE_COLOR || getType() == ATTRIBUTE_COLORF; }
    void readList(std::string_view text);

    const SNumberListKind& kind_;
    /// Float bits or two's-complement integers, as the kind says.
    std::array<u32, MaxCount> values_{};
};

} // namespace kel::io
