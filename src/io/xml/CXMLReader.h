#pragma once

#include "kel/core/string.h"
#include "kel/io/IXMLReader.h"

#include <vector>

namespace kel::io
{

/// The XML reader for characters `T`, parsing code units `U` (`c8` for the 8-bit reader, which reads UTF-16 and
/// UTF-32 text as UTF-8, else `wchar`). Markup is found on whole code units.
template <class T, class U>
class CXMLReader final : public IXMLReaderOf<T>
{
public:
    /// Takes over `units`, which end in at least one zero.
    CXMLReader(std::vector<U> units, ETextFormat sourceFormat);

    bool read() override;
    EXMLNodeType getNodeType() const override { return nodeType_; }

    s32 getAttributeCount() const override { return s32(attributeCount_); }
    const T* getAttributeName(s32 index) const override { return name(attributeAt(index)); }
    const T* getAttributeValue(s32 index) const override { return value(attributeAt(index)); }
    const T* getAttributeValue(const T* name) const override { return value(findAttribute(name)); }
    const T* getAttributeValueOrEmpty(const T* name) const override;
    s32 getAttributeValueAsInt(const T* name) const override { return valueAsInt(findAttribute(name)); }
    s32 getAttributeValueAsInt(s32 index) const override { return valueAsInt(attributeAt(index)); }
    f32 getAttributeValueAsFloat(const T* name) const override { return valueAsFloat(findAttribute(name)); }
    f32 getAttributeValueAsFloat(s32 index) const override { return valueAsFloat(attributeAt(index)); }

    const T* getNodeName() const override { return nodeName_.chars(); }
    const T* getNodeData() const override { return nodeName_.chars(); }
    bool isEmptyElement() const override { return isEmptyElement_; }

    ETextFormat getSourceFormat() const override { return sourceFormat_; }
    ETextFormat getParserFormat() const override;

private:
    struct SAttribute
    {
        core::string<T> name;
        core::string<T> value;
    };

    bool readOpeningTag();
    bool readClosingTag();
    bool readProcessingInstruction();
    bool readCDATA();
    bool readComment();
    /// The text ends inside the current construct: no node, and the reader stays at the end.
    bool cutOff();
    const SAttribute* findAttribute(const T* name) const;
    const SAttribute* attributeAt(s32 index) const;
    // Each gives null or 0 for a missing attribute.
    static const T* name(const SAttribute* attribute) { return attribute ? attribute->name.chars() : nullptr; }
    static const T* value(const SAttribute* attribute) { return attribute ? attribute->value.chars() : nullptr; }
    static s32 valueAsInt(const SAttribute* attribute);
    static f32 valueAsFloat(const SAttribute* attribute);

    std::vector<U> units_;
    const U* position_;
    /// Where a search for the end "?>" of a processing instruction last failed: none lies behind it.
    const U* noInstructionEndFrom_ = nullptr;
    ETextFormat sourceFormat_;
    EXMLNodeType nodeType_ = XML_NODE_NONE;
    bool isEmptyElement_ = false;
    core::string<T> nodeName_;
    // Records are reused from node to node so that their strings keep their storage.
    std::vector<SAttribute> attributes_, collected_;
    u32 attributeCount_ = 0;
};

} // namespace kel::io
