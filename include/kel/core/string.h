#pragma once

#include "kel/core/kelAllocator.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <type_traits>

namespace kel::core
{

template <class T>
class array;

/// The engine's zero-terminated text: 8-bit (`stringc`, `path`) or 32-bit characters (`stringw`).
///
/// A value type with moves. Between the two widths characters convert one to one: narrowing keeps each
/// character's low 8 bits, widening takes each byte as a code 0 to 255. Nothing decodes a character set
/// and nothing depends on the locale. Positions are signed, -1 stands for none; accessors check no bounds.
template <class T>
class string
{
    static_assert(std::is_same_v<T, c8> || std::is_same_v<T, wchar>);
    using other_char = std::conditional_t<std::is_same_v<T, c8>, wchar, c8>;
    using unsigned_char = std::make_unsigned_t<T>;

    static constexpr size_t npos = std::basic_string_view<T>::npos;

public:
    using char_type = T;
    using view_type = std::basic_string_view<T>;
    using iterator = T*;
    using const_iterator = const T*;

    string() = default;
    string(const string&) = default;
    string(string&&) noexcept = default;
    string& operator=(const string&) = default;
    string& operator=(string&&) noexcept = default;

    /// From a zero-terminated text; null gives the empty string.
    string(const T* text) { assign(text); }
    string(const other_char* text) { assign(text); }
    /// From a run of `length` characters (which may hold zeros).
    string(const T* text, u32 length) : text_(text, length) {}
    string(view_type text) : text_(text) {}
    explicit string(const string<other_char>& other) { assign(other.view()); }

    /// The decimal text of an integer ('-' before negative values, "0" for zero).
    explicit string(s32 value) { appendInt(value); }
    explicit string(u32 value) { appendUnsigned(value); }
    explicit string(s64 value) { appendInt(value); }
    explicit string(u64 value) { appendUnsigned(value); }
    /// The value written as "%0.6f" does, independent of the locale.
    explicit string(f64 value) { appendFloat(value); }

    static string fromInt(s64 value) { return string(value); }
    static string fromUnsigned(u64 value) { return string(value); }
    static string fromFloat(f64 value) { return string(value); }

    string& operator=(const T* text)
    {
        assign(text);
        return *this;
    }
    string& operator=(const other_char* text)
    {
        assign(text);
        return *this;
    }
    string& operator=(view_type text)
    {
        text_.assign(text);
        return *this;
    }
    string& operator=(const string<other_char>& other)
    {
        assign(other.view());
        return *this;
    }

    // Access.

    /// The characters, always zero-terminated; valid until the string changes.
    const T* chars() const { return text_.c_str(); }
    T* data() { return text_.data(); }
    const T* data() const { return text_.data(); }
    u32 size() const { return u32(text_.size()); }
    bool empty() const { return text_.empty(); }
    view_type view() const { return text_; }
    operator view_type() const { return text_; }
    T& operator[](u32 index) { return text_[index]; }
    const T& operator[](u32 index) const { return text_[index]; }
    /// The last character; the string must not be empty.
    T lastChar() const { return text_.back(); }
    iterator begin() { return text_.data(); }
    iterator end() { return text_.data() + text_.size(); }
    const_iterator begin() const { return text_.data(); }
    const_iterator end() const { return text_.data() + text_.size(); }

    // Size.

    void clear() { text_.clear(); }
    /// Makes room for `count` characters without changing the text.
    void reserve(u32 count) { text_.reserve(count); }
    /// Cuts the text to `count` characters or pads it with zeros; the string then holds zeros inside.
    void resize(u32 count) { text_.resize(count); }

    // Appending.

    string& append(T character)
    {
        text_.push_back(character);
        return *this;
    }
    string& append(const T* text)
    {
        if (text)
            text_.append(text);
        return *this;
    }
    string& append(const T* text, u32 length)
    {
        text_.append(text, length);
        return *this;
    }
    string& append(view_type text)
    {
        text_.append(text);
        return *this;
    }
    string& append(const string& other)
    {
        text_.append(other.text_);
        return *this;
    }
    /// Appends the decimal text of an integer.
    string& appendInt(s64 value)
    {
        if (value < 0)
        {
            text_.push_back(T('-'));
            return appendDigits(u64(0) - u64(value));
        }
        return appendDigits(u64(value));
    }
    string& appendUnsigned(u64 value) { return appendDigits(value); }
    /// Appends the value as "%0.6f" writes it, independent of the locale.
    string& appendFloat(f64 value);

    string& operator+=(T character) { return append(character); }
    string& operator+=(const T* text) { return append(text); }
    string& operator+=(const string& other) { return append(other); }
    string& operator+=(view_type text) { return append(text); }

    friend string operator+(string left, const string& right) { return std::move(left.append(right)); }
    friend string operator+(string left, const T* right) { return std::move(left.append(right)); }
    friend string operator+(string left, T right) { return std::move(left.append(right)); }
    friend string operator+(const T* left, const string& right) { return string(left).append(right); }

    // Comparison. Characters compare as unsigned values; a prefix sorts first.

    bool operator==(const string& other) const { return text_ == other.text_; }
    /// False for a null text.
    bool operator==(const T* text) const { return text && text_ == view_type(text); }
    bool operator==(view_type text) const { return view_type(text_) == text; }
    bool operator<(const string& other) const { return less(view(), other.view(), identity); }

    bool equalsIgnoreCase(view_type other) const
    {
        return size() == other.size() && std::equal(text_.begin(), text_.end(), other.begin(), sameIgnoringCase);
    }
    /// True when the text from `start` on equals `other`, ignoring ASCII case.
    bool equalsSubstringIgnoreCase(view_type other, s32 start = 0) const
    {
        return start >= 0 && u32(start) <= size() && string(view().substr(u32(start))).equalsIgnoreCase(other);
    }
    /// True when the first `count` characters match (both must be at least that long).
    bool equalsFirst(view_type other, u32 count) const
    {
        return size() >= count && other.size() >= count && view().substr(0, count) == other.substr(0, count);
    }
    bool lessIgnoreCase(const string& other) const { return less(view(), other.view(), lowerChar); }
    bool startsWith(view_type prefix) const { return view().starts_with(prefix); }
    bool endsWith(view_type suffix) const { return view().ends_with(suffix); }

    // Case: ASCII letters only, whatever the locale.

    string& toLower()
    {
        std::transform(text_.begin(), text_.end(), text_.begin(), lowerChar);
        return *this;
    }
    string& toUpper()
    {
        std::transform(text_.begin(), text_.end(), text_.begin(), upperChar);
        return *this;
    }
    static T lowerChar(T c) { return c >= T('A') && c <= T('Z') ? T(c + 32) : c; }
    static T upperChar(T c) { return c >= T('a') && c <= T('z') ? T(c - 32) : c; }

    // Searching.

    s32 findFirst(T character) const { return position(text_.find(character)); }
    s32 findNext(T character, u32 start) const { return position(text_.find(character, start)); }
    s32 findLast(T character) const { return position(text_.rfind(character)); }
    /// The first position of `text` at or after `start`, -1 when absent.
    s32 find(view_type text, u32 start = 0) const { return position(text_.find(text, start)); }
    /// The first position that holds one of `characters`.
    s32 findFirstOf(view_type characters) const { return position(text_.find_first_of(characters)); }
    /// The last position that holds one of `characters`.
    s32 findLastOf(view_type characters) const { return position(text_.find_last_of(characters)); }
    /// The first position whose character is none of `characters`; -1 when all are, or nothing is listed.
    s32 firstPositionNotIn(view_type characters) const
    {
        return characters.empty() ? -1 : position(text_.find_first_not_of(characters));
    }
    s32 lastPositionNotIn(view_type characters) const
    {
        return characters.empty() ? -1 : position(text_.find_last_not_of(characters));
    }

    // Cutting.

    /// The characters from `begin` on, at most `length` of them; empty when `length` <= 0 or `begin` is out.
    string slice(s32 begin, s32 length) const
    {
        if (length <= 0 || begin < 0 || u32(begin) >= size())
            return string();
        return string(view().substr(u32(begin), u32(length)));
    }
    /// Removes the leading and trailing characters found in `whitespace`.
    string& trim(view_type whitespace = defaultWhitespace())
    {
        const auto first = text_.find_first_not_of(whitespace);
        if (first == npos)
        {
            text_.clear();
            return *this;
        }
        text_.erase(text_.find_last_not_of(whitespace) + 1);
        text_.erase(0, first);
        return *this;
    }
    /// Removes `count` characters from `index` on; a run past the end is cut there.
    string& erase(u32 index, u32 count = 1)
    {
        if (index < size())
            text_.erase(index, count);
        return *this;
    }
    /// Replaces every `character` by `replacement`.
    string& replace(T character, T replacement)
    {
        std::replace(text_.begin(), text_.end(), character, replacement);
        return *this;
    }
    /// Replaces every occurrence of `text` (not empty) by `replacement`.
    string& replace(view_type text, view_type replacement)
    {
        if (text.empty())
            return *this;
        for (size_t at = text_.find(text); at != npos; at = text_.find(text, at + replacement.size()))
            text_.replace(at, text.size(), replacement);
        return *this;
    }
    /// Appends to `pieces` the non-empty runs between `delimiter` characters. Returns the number added.
    template <class Container>
    u32 split(Container& pieces, T delimiter) const
    {
        u32 added = 0;
        size_t start = 0;
        while (start <= text_.size())
        {
            size_t stop = text_.find(delimiter, start);
            if (stop == npos)
                stop = text_.size();
            if (stop > start)
            {
                pieces.push_back(string(view().substr(start, stop - start)));
                ++added;
            }
            start = stop + 1;
        }
        return added;
    }

    static constexpr view_type defaultWhitespace()
    {
        if constexpr (std::is_same_v<T, c8>)
            return " \t\n\r";
        else
            return L" \t\n\r";
    }

private:
    template <class C>
    void assign(const C* text)
    {
        if (!text)
        {
            text_.clear();
            return;
        }
        if constexpr (std::is_same_v<C, T>)
            text_.assign(text);
        else
            assign(std::basic_string_view<C>(text));
    }
    template <class C>
    void assign(std::basic_string_view<C> text)
    {
        text_.resize(text.size());
        std::transform(text.begin(), text.end(), text_.begin(), convertChar<C>);
    }
    template <class C>
    static T convertChar(C c)
    {
        if constexpr (std::is_same_v<T, c8>)
            return T(u8(u32(c))); // narrowing keeps the low 8 bits
        else
            return T(u8(c)); // widening takes a byte as 0 to 255
    }

    string& appendDigits(u64 value)
    {
        T digits[20];
        T* at = digits + 20;
        do
            *--at = T('0' + value % 10);
        while (value /= 10);
        text_.append(at, digits + 20);
        return *this;
    }

    static s32 position(size_t at) { return at == npos ? -1 : s32(at); }
    static T identity(T c) { return c; }
    static bool sameIgnoringCase(T a, T b) { return lowerChar(a) == lowerChar(b); }
    template <class Map>
    static bool less(view_type a, view_type b, Map map)
    {
        const size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i)
        {
            // NOLINTNEXTLINE(bugprone-signed-char-misuse): wide characters order as code points.
            const auto x = unsigned_char(map(a[i])), y = unsigned_char(map(b[i]));
            if (x != y)
                return x < y;
        }
        return a.size() < b.size();
    }

    std::basic_string<T, std::char_traits<T>, kelAllocator<T>> text_;
};

using stringc = string<c8>;
using stringw = string<wchar>;

u32 formatFixed(f64 value, c8* buffer, u32 size, u32 decimals); // numbers.h

template <class T>
string<T>& string<T>::appendFloat(f64 value)
{
    c8 buffer[400];
    const u32 length = formatFixed(value, buffer, sizeof buffer, 6);
    for (u32 i = 0; i < length; ++i)
        text_.push_back(T(u8(buffer[i])));
    return *this;
}

} // namespace kel::core

namespace kel::io
{
/// The string type of every file name and path.
using path = core::stringc;
} // namespace kel::io

namespace std
{
/// Hashes a string as the view of its characters, so strings can key the standard library's hash maps.
template <class T>
struct hash<kel::core::string<T>>
{
    size_t operator()(const kel::core::string<T>& text) const noexcept
    {
        return hash<basic_string_view<T>>()(text.view());
    }
};
} // namespace std
