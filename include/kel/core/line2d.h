#pragma once

#include "kel/core/vector2d.h"

namespace kel::core
{

/// A segment from `start` to `end`, over a vector type `V` (`line2d`, `line3d`). A new segment runs from
/// the origin to the point with all components 1.
template <class V>
struct line
{
    using value_type = typename V::value_type;

    V start;
    V end = ones();

    constexpr line() = default;
    constexpr line(const V& from, const V& to) : start(from), end(to) {}

    friend constexpr bool operator==(const line&, const line&) = default;

    constexpr line& setLine(const V& from, const V& to)
    {
        start = from;
        end = to;
        return *this;
    }

    /// From start to end.
    constexpr V getVector() const { return end - start; }
    value_type getLength() const { return start.getDistanceFrom(end); }
    constexpr value_type getLengthSQ() const { return start.getDistanceFromSQ(end); }
    constexpr V getMiddle() const { return (start + end) / value_type(2); }

private:
    static constexpr V ones()
    {
        V v;
        for (auto field : V::fields())
            v.*field = value_type(1);
        return v;
    }
};

template <class T>
using line2d = line<vector2d<T>>;

using line2df = line2d<f32>;
using line2di = line2d<s32>;

} // namespace kel::core
