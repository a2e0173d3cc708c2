/*
 * Holds the attribute kinds that keep one plain value: a bool, an integer, a float or a pointer.
 * Each setter converts its input to the stored type at once, and the getters convert back from
 * that. What the first conversion drops is gone: an integer attribute given 2.7 holds 2 and then
 * reads as 2.0. Conversions that a kind does not override keep the defaults of `IAttribute`.
 */
#pragma once

#include "io/attributes/IAttribute.h"
#include "kel/core/numbers.h"

#include <cstdint>
#include <string_view>

namespace kel::io
{

class CBoolAttribute final : public IAttribute
{
public:
    explicit CBoolAttribute(bool value) : IAttribute(ATTRIBUTE_BOOL), value_(value) {}

    s32 getInt() const override { return value_ ? 1 : 0; }
    f32 getFloat() const override { return value_ ? 1.f : 0.f; }
    bool getBool() const override { return value_; }
    core::stringw getStringW() const override { return value_ ? L"true" : L"false"; }

    void setInt(s32 value) override { value_ = value != 0; }
    // A NaN differs from zero, so it sets true.
    void setFloat(f32 value) override { value_ = value != 0.f; }
    void setBool(bool value) override { value_ = value; }
    /// Only "true", in that case, is true.
    void setString(const c8* text) override { value_ = text && std::string_view(text) == "true"; }

private:
    bool value_;
};

class CIntAttribute final : public IAttribute
{
public:
    explicit CIntAttribute(s32 value) : IAttribute(ATTRIBUTE_INT), value_(value) {}

    s32 getInt() const override { return value_; }
    // Magnitudes above 2^24 can round: 16777217 reads as 16777216.
    f32 getFloat() const override { return f32(value_); }
    bool getBool() const override { return value_ != 0; }
    core::stringw getStringW() const override { return core::stringw::fromInt(value_); }

    void setInt(s32 value) override { value_ = value; }
    // Drops the fraction and clamps what is out of range: -2.7 gives -2, and 1e10 gives
    // 2147483647.
    void setFloat(f32 value) override { value_ = truncateToInt(value); }
    void setString(const c8* text) override { value_ = text ? core::parseInt(text) : 0; }

private:
    s32 value_;
};

class CFloatAttribute final : public IAttribute
{
public:
    explicit CFloatAttribute(f32 value) : IAttribute(ATTRIBUTE_FLOAT), value_(value) {}

    s32 getInt() const override { return truncateToInt(value_); }
    f32 getFloat() const override { return value_; }
    bool getBool() const override { return value_ != 0.f; }
    core::stringw getStringW() const override { return core::stringw::fromFloat(value_); }

    void setInt(s32 value) override { value_ = f32(value); }
    void setFloat(f32 value) override { value_ = value; }
    void setString(const c8* text) override { core::parseFloat(text, value_); }

private:
    f32 value_;
};

/// An opaque pointer, written as "0x" and all its hexadecimal digits so that it reads back on any host.
class CUserPointerAttribute final : public IAttribute
{
public:
    explicit CUserPointerAttribute(void* value) : IAttribute(ATTRIBUTE_USER_POINTER), value_(value) {}

    // `attributeAs` asks this before its static cast, which leads to `get` and `set`; numbers and
    // bools set through the base interface are ignored.
    static bool holds(EAttributeType type) { return type == ATTRIBUTE_USER_POINTER; }

    /// The low 32 bits of the address; nothing is read through it.
    s32 getInt() const override { return s32(u32(reinterpret_cast<std::uintptr_t>(value_))); }
    bool getBool() const override { return value_ != nullptr; }
    core::stringw getStringW() const override
    {
        const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(value_);
        core::stringw text(L"0x");
        // Highest digit first, leading zeros kept: a 64-bit address starts at shift 60 and gives
        // 16 digits. The shift must be signed, as the loop ends when it falls to -4.
        for (s32 shift = s32(sizeof address * 8) - 4; shift >= 0; shift -= 4)
            text.append(L"0123456789abcdef"[(address >> shift) & 0xF]);
        return text;
    }

    /// "0x" and hexadecimal digits; any other text gives null.
    void setString(const c8* text) override
    {
        std::uintptr_t address = 0;
        // The tests stop at the first mismatch, so a text shorter than the prefix is not read past
        // its terminator.
        const std::string_view digits = text && text[0] == '0' && text[1] == 'x' ? text + 2 : "";
        size_t used = 0;
        for (; used < digits.size(); ++used)
        {
            const c8 c = c8(core::stringc::lowerChar(digits[used]));
            const s32 digit = c >= '0' && c <= '9' ? c - '0' : (c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1);
            if (digit < 0)
                break;
            // Moves the earlier digits up by four bits, so "0x1f" goes from 1 to 0x1f; digits
            // beyond the pointer's width push the first ones out.
            address = address << 4 | std::uintptr_t(digit);
        }
        value_ = used ? reinterpret_cast<void*>(address) : nullptr;
    }

    void* get() const { return value_; }
    void set(void* value) { value_ = value; }

private:
    void* value_;
};

} // namespace kel::io
