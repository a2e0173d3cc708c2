#pragma once

#include "kel/core/array.h"

#include <variant>

namespace kel::scene
{

/// An array of one of several element types, chosen at run time: the one storage of the vertex and index
/// buffers, whose element type follows their layout or width.
template <class... Elements>
class VariantArray
{
public:
    /// Calls `visit(core::array<E>&)` with the array in use.
    template <class Visit>
    decltype(auto) visit(Visit&& visit)
    {
        return std::visit(visit, arrays_);
    }
    template <class Visit>
    decltype(auto) visit(Visit&& visit) const
    {
        return std::visit(visit, arrays_);
    }

    /// The position of the element type in use among `Elements`.
    u32 kind() const { return u32(arrays_.index()); }

    /// Moves the elements into a fresh array of the type at position `kind`, each through
    /// `convert(To, const From&)` given a value of the new type to fill.
    template <class Convert>
    void change(u32 kind, Convert convert)
    {
        Arrays fresh = make(kind);
        std::visit(
            [&](auto& to, const auto& from)
            {
                typename std::remove_reference_t<decltype(to)>::value_type element{};
                to.reallocate(from.size());
                for (const auto& each : from)
                    to.push_back(convert(element, each));
            },
            fresh, arrays_);
        arrays_ = std::move(fresh);
    }

    u32 size() const
    {
        return visit([](const auto& elements) { return elements.size(); });
    }
    u32 capacity() const
    {
        return visit([](const auto& elements) { return elements.capacity(); });
    }
    void* pointer()
    {
        return visit([](auto& elements) -> void* { return elements.pointer(); });
    }
    /// New elements are zero; grows to exactly `count` when needed.
    void setSize(u32 count)
    {
        visit([count](auto& elements) { elements.setSize(count); });
    }
    void reallocate(u32 count)
    {
        visit([count](auto& elements) { elements.reallocate(count); });
    }

private:
    using Arrays = std::variant<core::array<Elements>...>;

    static Arrays make(u32 kind)
    {
        Arrays arrays;
        u32 position = 0;
        ((position++ == kind ? void(arrays.template emplace<core::array<Elements>>()) : void()), ...);
        return arrays;
    }

    Arrays arrays_;
};

} // namespace kel::scene
