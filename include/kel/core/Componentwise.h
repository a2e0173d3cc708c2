#pragma once

#include "kel/core/math.h"

#include <cmath>
#include <type_traits>

namespace kel::core
{

/// A float result as a component: integers go through the checked conversion.
template <class T, class F>
constexpr T toComponent(F value)
{
    if constexpr (std::is_integral_v<T>)
        return saturatingCast<T>(value);
    else
        return T(value);
}

/// Component-wise arithmetic and comparison shared by the small value types. `Derived` names its fields in
/// order through `static constexpr auto fields()`, an array of member pointers; every loop here follows that
/// order, so sums and comparisons run X, then Y, then Z.
template <class Derived, class T>
struct Componentwise
{
    using value_type = T;

    constexpr Derived operator-() const
    {
        Derived result = self();
        for (auto field : Derived::fields())
            result.*field = T(-(result.*field));
        return result;
    }

    constexpr Derived& operator+=(const Derived& other)
    {
        return combine(other, [](T& a, T b) { a += b; });
    }
    constexpr Derived& operator-=(const Derived& other)
    {
        return combine(other, [](T& a, T b) { a -= b; });
    }
    constexpr Derived& operator*=(const Derived& other)
    {
        return combine(other, [](T& a, T b) { a *= b; });
    }
    constexpr Derived& operator/=(const Derived& other)
    {
        return combine(other, [](T& a, T b) { a /= b; });
    }
    constexpr Derived& operator*=(T scalar)
    {
        return scale([scalar](T& a) { a *= scalar; });
    }
    constexpr Derived& operator/=(T scalar)
    {
        return scale([scalar](T& a) { a /= scalar; });
    }

    friend constexpr Derived operator+(Derived a, const Derived& b) { return a += b; }
    friend constexpr Derived operator-(Derived a, const Derived& b) { return a -= b; }
    friend constexpr Derived operator*(Derived a, const Derived& b) { return a *= b; }
    friend constexpr Derived operator/(Derived a, const Derived& b) { return a /= b; }
    friend constexpr Derived operator*(Derived a, T scalar) { return a *= scalar; }
    friend constexpr Derived operator*(T scalar, Derived a) { return a *= scalar; }
    friend constexpr Derived operator/(Derived a, T scalar) { return a /= scalar; }

    /// Exact equality of every component.
    friend constexpr bool operator==(const Derived& a, const Derived& b)
    {
        for (auto field : Derived::fields())
            if (!(a.*field == b.*field))
                return false;
        return true;
    }

    /// True when each component of `other` lies within this one's ± tolerance, both bounds included; a NaN
    /// component is never equal.
    constexpr bool equals(const Derived& other, T tolerance = roundingError<T>()) const
    {
        for (auto field : Derived::fields())
            if (!core::equals(self().*field, other.*field, tolerance))
                return false;
        return true;
    }

protected:
    constexpr const Derived& self() const { return static_cast<const Derived&>(*this); }
    constexpr Derived& self() { return static_cast<Derived&>(*this); }

    template <class F>
    constexpr Derived& combine(const Derived& other, F f)
    {
        for (auto field : Derived::fields())
            f(self().*field, other.*field);
        return self();
    }

    template <class F>
    constexpr Derived& scale(F f)
    {
        for (auto field : Derived::fields())
            f(self().*field);
        return self();
    }
};

/// The metric operations of the vector types on top of `Componentwise`.
template <class Derived, class T>
struct VectorOps : Componentwise<Derived, T>
{
    /// Sum of the component products, in field order.
    constexpr T dotProduct(const Derived& other) const
    {
        const auto fields = Derived::fields();
        T sum = this->self().*fields[0] * other.*fields[0];
        for (size_t i = 1; i < fields.size(); ++i)
            sum += this->self().*fields[i] * other.*fields[i];
        return sum;
    }

    constexpr T getLengthSQ() const { return dotProduct(this->self()); }
    T getLength() const { return squareRoot(getLengthSQ()); }
    constexpr T getDistanceFromSQ(const Derived& other) const { return (this->self() - other).getLengthSQ(); }
    T getDistanceFrom(const Derived& other) const { return (this->self() - other).getLength(); }

    /// Scales to length 1 by the reciprocal root of the squared length, taken in double precision; a vector
    /// of length 0 stays as it is.
    Derived& normalize()
    {
        const T lengthSQ = getLengthSQ();
        if (lengthSQ == T(0))
            return this->self();
        const f64 factor = 1.0 / std::sqrt(f64(lengthSQ));
        return this->scale([factor](T& a) { a = toComponent<T>(f64(a) * factor); });
    }

private:
    static T squareRoot(T value)
    {
        if constexpr (std::is_floating_point_v<T>)
            return std::sqrt(value);
        else
            return T(std::sqrt(f64(value)));
    }
};

/// True when values of `From` convert to `To` without an unchecked float-to-integer cast.
template <class From, class To>
concept SafeComponentConversion = std::is_floating_point_v<To> || !std::is_floating_point_v<From>;

} // namespace kel::core
