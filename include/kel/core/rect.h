#pragma once

#include "kel/core/dimension2d.h"
#include "kel/core/vector2d.h"

namespace kel::core
{

/// An axis-aligned rectangle given by two corners: screen rectangles (s32), scale rectangles (f32). All four
/// borders belong to it; it is valid while the lower-right corner is not above or left of the upper-left.
template <class T>
struct rect
{
    vector2d<T> UpperLeftCorner;
    vector2d<T> LowerRightCorner;

    constexpr rect() = default;
    constexpr rect(T x1, T y1, T x2, T y2) : UpperLeftCorner(x1, y1), LowerRightCorner(x2, y2) {}
    constexpr rect(const vector2d<T>& upperLeft, const vector2d<T>& lowerRight)
        : UpperLeftCorner(upperLeft),
          LowerRightCorner(lowerRight)
    {
    }
    template <class U>
    constexpr rect(const vector2d<T>& position, const dimension2d<U>& size)
        : UpperLeftCorner(position),
          LowerRightCorner(T(position.X + T(size.Width)), T(position.Y + T(size.Height)))
    {
    }

    friend constexpr bool operator==(const rect&, const rect&) = default;

    /// The rectangle moved by an offset.
    constexpr rect operator+(const vector2d<T>& offset) const
    {
        return {UpperLeftCorner + offset, LowerRightCorner + offset};
    }
    constexpr rect operator-(const vector2d<T>& offset) const
    {
        return {UpperLeftCorner - offset, LowerRightCorner - offset};
    }
    constexpr rect& operator+=(const vector2d<T>& offset) { return *this = *this + offset; }
    constexpr rect& operator-=(const vector2d<T>& offset) { return *this = *this - offset; }

    constexpr T getWidth() const { return LowerRightCorner.X - UpperLeftCorner.X; }
    constexpr T getHeight() const { return LowerRightCorner.Y - UpperLeftCorner.Y; }
    constexpr dimension2d<T> getSize() const { return {getWidth(), getHeight()}; }
    /// The mean of the corners (truncated towards zero for integers).
    constexpr vector2d<T> getCenter() const
    {
        return {T((UpperLeftCorner.X + LowerRightCorner.X) / 2), T((UpperLeftCorner.Y + LowerRightCorner.Y) / 2)};
    }

    constexpr bool isValid() const
    {
        return !(LowerRightCorner.X < UpperLeftCorner.X) && !(LowerRightCorner.Y < UpperLeftCorner.Y);
    }

    /// Borders included.
    constexpr bool isPointInside(const vector2d<T>& point) const
    {
        return UpperLeftCorner.X <= point.X && point.X <= LowerRightCorner.X && UpperLeftCorner.Y <= point.Y &&
               point.Y <= LowerRightCorner.Y;
    }

    /// Cuts the rectangle to its intersection with `other`. Where nothing is left on an axis, the upper-left
    /// coordinate moves onto the lower-right one: the result may be empty but is never inverted.
    constexpr rect& clipAgainst(const rect& other)
    {
        if (LowerRightCorner.X > other.LowerRightCorner.X)
            LowerRightCorner.X = other.LowerRightCorner.X;
        if (LowerRightCorner.Y > other.LowerRightCorner.Y)
            LowerRightCorner.Y = other.LowerRightCorner.Y;
        if (UpperLeftCorner.Y < other.UpperLeftCorner.Y)
            UpperLeftCorner.Y = other.UpperLeftCorner.Y;
        if (UpperLeftCorner.Y > LowerRightCorner.Y)
            UpperLeftCorner.Y = LowerRightCorner.Y;
        if (UpperLeftCorner.X < other.UpperLeftCorner.X)
            UpperLeftCorner.X = other.UpperLeftCorner.X;
        if (UpperLeftCorner.X > LowerRightCorner.X)
            UpperLeftCorner.X = LowerRightCorner.X;
        return *this;
    }

    /// Grows the rectangle so that it contains the point.
    constexpr rect& addInternalPoint(const vector2d<T>& point)
    {
        if (point.X > LowerRightCorner.X)
            LowerRightCorner.X = point.X;
        if (point.Y > LowerRightCorner.Y)
            LowerRightCorner.Y = point.Y;
        if (point.X < UpperLeftCorner.X)
            UpperLeftCorner.X = point.X;
        if (point.Y < UpperLeftCorner.Y)
            UpperLeftCorner.Y = point.Y;
        return *this;
    }
};

using rectf = rect<f32>;
using recti = rect<s32>;

} // namespace kel::core
