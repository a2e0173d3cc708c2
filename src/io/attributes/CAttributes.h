/*
 * Keeps a list of named, typed values that can be looked up by name or by position and saved to or
 * loaded from XML. Most calls take the same path: the name or index is turned into an attribute
 * pointer, which may be null, and a static helper then works on that pointer, so both forms of
 * access share one behaviour. Setting by name can append a missing attribute, while setting by
 * index can only change one that exists. Loading replaces the whole list, and saving walks it in
 * order.
 */
#pragma once

#include "io/attributes/AttributeFamilies.h"
#include "kel/core/RefPtr.h"
#include "kel/io/IAttributes.h"
#include "kel/video/IVideoDriver.h"

#include <memory>
#include <vector>

namespace kel::io
{

/// The attribute container: a list in insertion order, searched from the front.
class CAttributes final : public IAttributes
{
public:
    explicit CAttributes(video::IVideoDriver* driver) : driver_(driver) {}

    u32 getAttributeCount() const override { return u32(attributes_.size()); }
    const c8* getAttributeName(s32 index) const override;
    EAttributeType getAttributeType(const c8* name) const override { return typeOf(find(name)); }
    EAttributeType getAttributeType(s32 index) const override { return typeOf(at(index)); }
    const wchar* getAttributeTypeString(const c8* name) const override
    {
        return attributeTypeString(typeOf(find(name)));
    }
    const wchar* getAttributeTypeString(s32 index) const override { return attributeTypeString(typeOf(at(index))); }
    // Tells an absent attribute from one that holds a default: the value and string getters return
    // a plain fallback for a missing name, which looks the same as a stored value equal to it.
    bool hasAttribute(const c8* name) const override { return find(name) != nullptr; }
    s32 findAttributeIndex(const c8* name) const override;
    // Destroys the attributes along with the list, because the list owns them; pointers obtained
    // earlier from find or at dangle afterwards.
    void clear() override { attributes_.clear(); }

    // A null reader returns false and leaves the list alone. Otherwise the list is emptied first,
    // so the false for a singleElement mismatch also loses the old content. Reading stops at the
    // closing tag of elementName (null means "attributes"), at an empty tag of that name, or at
    // the end of input, and all three return true. Elements of unknown kinds are skipped, and
    // repeated names are all kept.
    bool read(IXMLReader* reader, bool singleElement, const wchar* elementName) override;
    // Returns false for a null writer or when the writer reports a failed write. Pass the same
    // elementName to read, which uses it to find the end of the block.
    bool write(IXMLWriter* writer, bool writeXMLHeader, const wchar* elementName) override;

// Generates five overrides per value family: for a Family of Foo they are addFoo, setFoo, getFoo,
// getFooByIndex and setFooByIndex. The two setters call different setValue overloads, chosen by
// whether the first argument is a name or an attribute pointer. Value must be spelled out because
// it selects the SAttributeFamily specialisation, whereas the parameter type is deduced.
#define KEL_OVERRIDE_ATTRIBUTE_VALUE_FAMILY(Family, Parameter, Value)                                                  \
    void add##Family(const c8* name, Parameter value) override { add(name, SAttributeFamily<Value>::create(value)); }  \
    void set##Family(const c8* name, Parameter value) override { setValue<Value>(name, value); }                       \
    Value get##Family(const c8* name) const override { return getValue<Value>(find(name)); }                           \
    Value get##Family##ByIndex(s32 index) const override { return getValue<Value>(at(index)); }                        \
    void set##Family##ByIndex(s32 index, Parameter value) override { setValue<Value>(at(index), value); }
    KEL_ATTRIBUTE_VALUE_FAMILIES(KEL_OVERRIDE_ATTRIBUTE_VALUE_FAMILY)
#undef KEL_OVERRIDE_ATTRIBUTE_VALUE_FAMILY

    void addString(const c8* name, const c8* value) override;
    void setString(const c8* name, const c8* value) override;
    core::stringc getString(const c8* name) const override { return stringOf(find(name)); }
    void getStringInto(const c8* name, c8* target, u32 capacity) const override;
    core::stringc getStringByIndex(s32 index) const override { return stringOf(at(index)); }
    void setStringByIndex(s32 index, const c8* value) override;
    void addStringW(const c8* name, const wchar* value) override;
    void setStringW(const c8* name, const wchar* value) override;
    core::stringw getStringW(const c8* name) const override { return wideStringOf(find(name)); }
    void getStringWInto(const c8* name, wchar* target, u32 capacity) const override;
    core::stringw getStringWByIndex(s32 index) const override { return wideStringOf(at(index)); }
    void setStringWByIndex(s32 index, const wchar* value) override;

    void addBinary(const c8* name, const void* data, s32 length) override;
    void setBinary(const c8* name, const void* data, s32 length) override;
    void getBinary(const c8* name, void* out, s32 maxLength) const override { binaryOf(find(name), out, maxLength); }
    void getBinaryByIndex(s32 index, void* out, s32 maxLength) const override { binaryOf(at(index), out, maxLength); }
    void setBinaryByIndex(s32 index, const void* data, s32 length) override;

    void addEnum(const c8* name, const c8* literal, const c8* const* literals) override;
    void addEnumValue(const c8* name, s32 index, const c8* const* literals) override;
    void setEnum(const c8* name, const c8* literal, const c8* const* literals) override;
    const c8* getEnum(const c8* name) const override { return enumOf(find(name)); }
    s32 getEnumIndex(const c8* name, const c8* const* literals) const override;
    s32 getEnumIndexByIndex(s32 index, const c8* const* literals) const override;
    const c8* getEnumByIndex(s32 index) const override { return enumOf(at(index)); }
    void getEnumLiterals(const c8* name, core::array<core::stringc>& out) const override;
    void getEnumLiteralsByIndex(s32 index, core::array<core::stringc>& out) const override;
    void setEnumByIndex(s32 index, const c8* literal, const c8* const* literals) override;

    void addTexture(const c8* name, video::ITexture* texture, const path& fileName) override;
    void setTexture(const c8* name, video::ITexture* texture, const path& fileName) override;
    video::ITexture* getTexture(const c8* name) const override { return textureOf(find(name)); }
    video::ITexture* getTextureByIndex(s32 index) const override { return textureOf(at(index)); }
    void setTextureByIndex(s32 index, video::ITexture* texture, const path& fileName) override;

private:
    /// The first attribute named `name`, or null.
    IAttribute* find(const c8* name) const;
    /// The attribute at `index`, or null outside the list.
    IAttribute* at(s32 index) const;
    /// Appends `attribute` under `name` (null: the empty name); returns it.
    IAttribute* add(const c8* name, std::unique_ptr<IAttribute> attribute);
    void remove(const IAttribute* attribute);
    template <class T>
    void setText(const c8* name, const T* value);
    template <class T>
    static void setText(IAttribute* attribute, const T* value);
    /// Reads one attribute element of the XML form at the reader.
    void readAttributeElement(IXMLReader& reader);

    // A missing attribute yields the family's own missing() value, so callers never have to test
    // for null.
    template <class V>
    static V getValue(const IAttribute* attribute)
    {
        return attribute ? SAttributeFamily<V>::get(*attribute) : SAttributeFamily<V>::missing();
    }
    // An existing attribute is updated in place and keeps its position; with duplicate names only
    // the first one changes. If none is found, a new one is appended.
    template <class V, class P>
    void setValue(const c8* name, const P& value)
    {
        if (IAttribute* attribute = find(name))
            SAttributeFamily<V>::set(*attribute, value);
        else
            add(name, SAttributeFamily<V>::create(value));
    }
    // A null attribute, as from an index outside the list, is ignored: there is no name here to
    // add a new one under.
    template <class V, class P>
    static void setValue(IAttribute* attribute, const P& value)
    {
        if (attribute)
            SAttributeFamily<V>::set(*attribute, value);
    }

    static EAttributeType typeOf(const IAttribute* attribute)
    {
        return attribute ? attribute->getType() : ATTRIBUTE_UNKNOWN;
    }
    static core::stringc stringOf(const IAttribute* attribute)
    {
        return attribute ? attribute->getString() : core::stringc();
    }
    // Asks the attribute for its wide text instead of widening stringOf, because the two can
    // differ. An integer colour with red 255, green 0, blue 0 and alpha 255 gives "255, 0, 0, 255"
    // as narrow text but "ffff0000" as wide text, which is the form saved to XML.
    static core::stringw wideStringOf(const IAttribute* attribute)
    {
        return attribute ? attribute->getStringW() : core::stringw();
    }
    static void binaryOf(const IAttribute* attribute, void* out, s32 maxLength);
    static void setBinaryOf(IAttribute* attribute, const void* data, s32 length);
    static void setEnumOf(IAttribute* attribute, const c8* literal, const c8* const* literals);
    static void setTextureOf(IAttribute* attribute, video::ITexture* texture, const path& fileName);
    static const c8* enumOf(const IAttribute* attribute);
    static s32 enumIndexOf(const IAttribute* attribute, const c8* const* literals);
    static void enumLiteralsOf(const IAttribute* attribute, core::array<core::stringc>& out);
    static video::ITexture* textureOf(const IAttribute* attribute);

    // The order here is also the order in the written XML. Growing the vector moves the owning
    // pointers and not the attributes, so an IAttribute pointer stays valid across appends.
    std::vector<std::unique_ptr<IAttribute>> attributes_;
    // Handed to each texture attribute created by read, which uses it to fetch the texture by
    // name. It may be null; such attributes then keep only the name.
    RefPtr<video::IVideoDriver> driver_;
};

} // namespace kel::io
