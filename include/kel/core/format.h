#pragma once

#include "kel/core/string.h"

#include <concepts>
#include <initializer_list>
#include <string_view>

namespace kel::core
{

/// One argument of `format`: a number, a text or a pointer, captured without copying the text.
class FormatArgument
{
public:
    /// Which of the stored values is the argument.
    enum EKind : u8
    {
        KIND_SIGNED,
        KIND_UNSIGNED,
        KIND_FLOAT,
        KIND_TEXT,
        KIND_WIDE_TEXT,
        KIND_POINTER,
    };

    template <std::signed_integral T>
    FormatArgument(T value) : kind_(KIND_SIGNED),
                              signed_(value)
    {
    }
    template <std::unsigned_integral T>
    FormatArgument(T value) : kind_(KIND_UNSIGNED),
                              unsigned_(value)
    {
    }
    FormatArgument(bool value) : kind_(KIND_UNSIGNED), unsigned_(value) {}
    FormatArgument(c8 value) : kind_(KIND_SIGNED), signed_(u8(value)) {}
    FormatArgument(wchar value) : kind_(KIND_UNSIGNED), unsigned_(u32(value)) {}
    FormatArgument(f64 value) : kind_(KIND_FLOAT), float_(value) {}
    FormatArgument(const c8* text) : FormatArgument(std::string_view(text ? text : "(null)")) {}
    FormatArgument(std::string_view text) : kind_(KIND_TEXT), text_{text.data(), text.size()} {}
    FormatArgument(const stringc& text) : FormatArgument(text.view()) {}
    FormatArgument(const wchar* text) : FormatArgument(std::wstring_view(text ? text : L"(null)")) {}
    FormatArgument(std::wstring_view text) : kind_(KIND_WIDE_TEXT), wide_{text.data(), text.size()} {}
    FormatArgument(const stringw& text) : FormatArgument(text.view()) {}
    FormatArgument(const void* pointer) : kind_(KIND_POINTER), pointer_(pointer) {}

    /// Appends the argument as the conversion `conversion` ('d', 'u', 'x', 'f', 's', ...) writes it.
    void appendTo(stringc& out, c8 conversion, s32 precision) const;

    EKind kind() const { return kind_; }

private:
    // Named: standard C++ declares no types inside an anonymous union.
    template <class C>
    struct Run
    {
        const C* data;
        size_t size;
    };

    EKind kind_;
    union
    {
        s64 signed_;
        u64 unsigned_;
        f64 float_;
        Run<c8> text_;
        Run<wchar> wide_;
        const void* pointer_;
    };
};

/// Formats as `snprintf` does, with type-safe arguments and in the "C" locale whatever the process's is.
///
/// Conversions: d i u x X o c s f F e E g G p %, with the flags '-', '0', '+', ' ', a width and a precision
/// ('*' not supported). An argument of another kind than the conversion asks for is written as its own kind;
/// a missing argument writes nothing. Wide texts are narrowed to their low 8 bits. Every NaN is "nan" ("NAN"),
/// without sign, on every machine.
stringc formatList(std::string_view pattern, std::initializer_list<FormatArgument> arguments);

template <class... Args>
stringc format(std::string_view pattern, const Args&... arguments)
{
    return formatList(pattern, {FormatArgument(arguments)...});
}

} // namespace kel::core
