#pragma once

#include "kel/core/math.h"
#include "kel/core/string.h"
#include "kel/io/EAttributeType.h"

#include <limits>

namespace kel::io
{

/// The type string of a kind; "unknown" for values that name none.
const wchar* attributeTypeString(EAttributeType type);

/// One named value of a container. It lives exactly as long as it is in the container, which talks to it
/// through these conversions; whatever a kind cannot convert gives the defaults here or is ignored.
/// Representations that only some kinds have are reached through `attributeAs`.
class IAttribute
{
public:
    explicit IAttribute(EAttributeType type) : type_(type) {}
    IAttribute(const IAttribute&) = delete;
    IAttribute& operator=(const IAttribute&) = delete;
    virtual ~IAttribute() = default;

    EAttributeType getType() const { return type_; }
    const wchar* getTypeString() const { return attributeTypeString(type_); }

    virtual s32 getInt() const { return 0; }
    virtual f32 getFloat() const { return 0.f; }
    virtual bool getBool() const { return false; }
    /// The value text, cut to 8 bits.
    virtual core::stringc getString() const { return core::stringc(getStringW()); }
    /// The value text that the XML form writes.
    virtual core::stringw getStringW() const = 0;

    virtual void setInt(s32) {}
    virtual void setFloat(f32) {}
    virtual void setBool(bool) {}
    /// Reads the value text; null is the empty text.
    virtual void setString(const c8*) {}
    /// Cuts the text to 8 bits and reads it as `setString` does.
    virtual void setStringW(const wchar* text) { setString(core::stringc(text).chars()); }

    core::stringc Name;

private:
    EAttributeType type_;
};

/// The attribute as kind `K` when its type is one of K's, else null.
template <class K>
K* attributeAs(IAttribute* attribute)
{
    return attribute && K::holds(attribute->getType()) ? static_cast<K*>(attribute) : nullptr;
}
template <class K>
const K* attributeAs(const IAttribute* attribute)
{
    return attribute && K::holds(attribute->getType()) ? static_cast<const K*>(attribute) : nullptr;
}

/// Float to integer as every kind converts: toward zero, saturating, and a NaN gives the lowest value.
inline s32 truncateToInt(f32 value)
{
    return value != value ? std::numeric_limits<s32>::min() : core::saturatingCast<s32>(value);
}

/// Float to unsigned, for sizes: toward zero, from 0 to the highest value.
inline u32 truncateToUnsigned(f32 value) { return core::saturatingCast<u32>(value); }

} // namespace kel::io
