#pragma once

#include "core/Utf8.h"
#include "io/attributes/IAttribute.h"
#include "kel/core/array.h"
#include "kel/core/numbers.h"

namespace kel::io
{

/// A text (kind "string"), or bytes held as hexadecimal text (kind "binary"). The text keeps the width it was
/// added with; the 8-bit width holds UTF-8, and the other width is converted to it.
class CStringAttribute final : public IAttribute
{
public:
    explicit CStringAttribute(const c8* text, EAttributeType type = ATTRIBUTE_STRING) : IAttribute(type), narrow_(text)
    {
    }
    explicit CStringAttribute(const wchar* text) : IAttribute(ATTRIBUTE_STRING), wide_(text), isWide_(true) {}

    static bool holds(EAttributeType type) { return type == ATTRIBUTE_STRING || type == ATTRIBUTE_BINARY; }

    s32 getInt() const override { return core::parseInt(getString().view()); }
    f32 getFloat() const override { return core::parseFloat(getString().view()); }
    /// "true" in any letter case.
    bool getBool() const override
    {
        return isWide_ ? wide_.equalsIgnoreCase(L"true") : narrow_.equalsIgnoreCase("true");
    }
    core::stringc getString() const override { return isWide_ ? core::nameToUtf8(wide_) : narrow_; }
    core::stringw getStringW() const override { return isWide_ ? wide_ : core::fromUtf8(narrow_); }

    void setInt(s32 value) override { setText(core::stringc::fromInt(value)); }
    void setFloat(f32 value) override { setText(core::stringc::fromFloat(value)); }
    void setString(const c8* text) override
    {
        if (isWide_)
            wide_ = core::fromUtf8(text);
        else
            narrow_ = text;
    }
    void setStringW(const wchar* text) override
    {
        if (isWide_)
            wide_ = text;
        else
            narrow_ = core::nameToUtf8(text);
    }

    /// Two lowercase hexadecimal digits a byte; nothing for a length below 1.
    void setBinary(const void* data, s32 length);
    /// Decodes the hexadecimal text into `maxLength` bytes of `out`, zeros behind the decoded ones; a
    /// character that is no hexadecimal digit counts as 0.
    void getBinary(void* out, s32 maxLength) const;

private:
    template <class Text>
    void setText(const Text& text)
    {
        if (isWide_)
            wide_ = text;
        else
            narrow_ = text;
    }

    core::stringc narrow_;
    core::stringw wide_;
    bool isWide_ = false;
};

/// One literal out of a list of allowed ones; the current literal need not be in the list. Literals are 8-bit
/// text in UTF-8, converted to and from wide text as a string attribute's are.
class CEnumAttribute final : public IAttribute
{
public:
    CEnumAttribute(const c8* literal, const c8* const* literals) : IAttribute(ATTRIBUTE_ENUM), literal_(literal)
    {
        setLiterals(literals);
    }

    static bool holds(EAttributeType type) { return type == ATTRIBUTE_ENUM; }

    /// The position of the first allowed literal equal to the current one in any letter case, or -1.
    s32 getInt() const override
    {
        for (u32 i = 0; i < literals_.size(); ++i)
            if (literals_[i].equalsIgnoreCase(literal_.view()))
                return s32(i);
        return -1;
    }
    f32 getFloat() const override { return f32(getInt()); }
    bool getBool() const override { return getInt() != 0; }
    core::stringc getString() const override { return literal_; }
    core::stringw getStringW() const override { return core::fromUtf8(literal_); }

    /// Selects the allowed literal at `index`, or the empty literal when there is none.
    void setInt(s32 index) override { literal_ = u32(index) < literals_.size() ? literals_[u32(index)] : ""; }
    void setFloat(f32 index) override { setInt(truncateToInt(index)); }
    void setString(const c8* text) override { literal_ = text; }
    void setStringW(const wchar* text) override { literal_ = core::nameToUtf8(text); }

    /// A non-null `literals` replaces the allowed list; then `literal` becomes the current one.
    void setEnum(const c8* literal, const c8* const* literals)
    {
        if (literals)
            setLiterals(literals);
        literal_ = literal;
    }
    const c8* getEnum() const { return literal_.chars(); }
    const core::array<core::stringc>& literals() const { return literals_; }

private:
    void setLiterals(const c8* const* literals)
    {
        literals_.clear();
        for (; literals && *literals; ++literals)
            literals_.push_back(*literals);
    }

    core::stringc literal_;
    core::array<core::stringc> literals_;
};

/// A list of wide texts. Its value text is empty: the XML form writes the texts one by one.
class CStringArrayAttribute final : public IAttribute
{
public:
    explicit CStringArrayAttribute(const core::array<core::stringw>& values)
        : IAttribute(ATTRIBUTE_STRING_ARRAY),
          values_(values)
    {
    }

    static bool holds(EAttributeType type) { return type == ATTRIBUTE_STRING_ARRAY; }

    core::stringw getStringW() const override { return {}; }

    const core::array<core::stringw>& get() const { return values_; }
    void set(const core::array<core::stringw>& values) { values_ = values; }

private:
    core::array<core::stringw> values_;
};

} // namespace kel::io
