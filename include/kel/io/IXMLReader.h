#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/types.h"

namespace kel::io
{

class IReadFile;

/// The kind of node an XML reader stands on.
enum EXMLNodeType : u8
{
    /// Before the first successful `read`.
    XML_NODE_NONE = 0,
    /// An opening or empty-element tag; its attributes are available.
    XML_NODE_ELEMENT = 1,
    /// A closing tag.
    XML_NODE_ELEMENT_END = 2,
    /// Text between tags, with the entities replaced.
    XML_NODE_TEXT = 3,
    /// A comment, or any other "<!" construct that is not a CDATA section.
    XML_NODE_COMMENT = 4,
    /// A CDATA section; its content is handed out unchanged.
    XML_NODE_CDATA = 5,
    /// A processing instruction such as the XML declaration; the node name stays that of the node before.
    XML_NODE_UNKNOWN = 6,
};

/// A text encoding as a byte-order mark announces it.
enum ETextFormat : u8
{
    /// 8-bit text without a byte-order mark.
    TEXT_FORMAT_ASCII = 0,
    TEXT_FORMAT_UTF8 = 1,
    TEXT_FORMAT_UTF16_BIG_ENDIAN = 2,
    TEXT_FORMAT_UTF16_LITTLE_ENDIAN = 3,
    TEXT_FORMAT_UTF32_BIG_ENDIAN = 4,
    TEXT_FORMAT_UTF32_LITTLE_ENDIAN = 5,
};

/// A pull parser over a whole XML text: each `read` advances to the next node.
///
/// It validates nothing and reports no error. The wide reader (`T` 32-bit `wchar`) reads 8-bit text as UTF-8
/// where its bytes form UTF-8 (any other byte stands for the character of its value, so ASCII and Latin-1 text
/// read as written) and joins the surrogate pairs of UTF-16. The 8-bit reader (`T` `c8`) hands out the bytes of
/// 8-bit text as they are and the characters of UTF-16 and UTF-32 text in UTF-8; a document whose characters are
/// all below U+0100 and form UTF-8 as bytes (as the engine once wrote names, a byte a character) gives those
/// bytes. Every text it hands out stays valid until the next `read` or the reader's destruction.
template <class T>
class IXMLReaderOf : public virtual IReferenceCounted
{
public:
    using char_type = T;

    /// Advances to the next node. False at the end of the text (text after the last tag is not reported),
    /// or when the text ends inside a construct; the last node's state then stays.
    virtual bool read() = 0;

    virtual EXMLNodeType getNodeType() const = 0;

    /// The attributes of the most recent element; text, comment and other nodes leave them as they are.
    virtual s32 getAttributeCount() const = 0;
    /// Null when `index` is outside 0 .. count - 1.
    virtual const T* getAttributeName(s32 index) const = 0;
    /// Null when `index` is outside 0 .. count - 1.
    virtual const T* getAttributeValue(s32 index) const = 0;
    /// The value of the first attribute named exactly `name`; null when there is none or `name` is null.
    virtual const T* getAttributeValue(const T* name) const = 0;
    /// As `getAttributeValue`, but the empty text in place of null.
    virtual const T* getAttributeValueOrEmpty(const T* name) const = 0;
    /// The value read as a decimal integer (optional sign, digits; no white space), saturating at the
    /// limits of `s32`; 0 when the attribute is missing.
    virtual s32 getAttributeValueAsInt(const T* name) const = 0;
    virtual s32 getAttributeValueAsInt(s32 index) const = 0;
    /// The number at the start of the value, as `core::parseFloat` reads it; 0 when the attribute is missing.
    virtual f32 getAttributeValueAsFloat(const T* name) const = 0;
    virtual f32 getAttributeValueAsFloat(s32 index) const = 0;

    /// The element name, the text, the comment or the CDATA content of the current node; never null.
    virtual const T* getNodeName() const = 0;
    /// The same text as `getNodeName`.
    virtual const T* getNodeData() const = 0;
    /// True when the current element was written as an empty-element tag; it has no closing node.
    virtual bool isEmptyElement() const = 0;

    /// The encoding found in the file.
    virtual ETextFormat getSourceFormat() const = 0;
    /// `TEXT_FORMAT_UTF8` for the 8-bit reader, `TEXT_FORMAT_UTF32_LITTLE_ENDIAN` for the wide one (on every
    /// host).
    virtual ETextFormat getParserFormat() const = 0;
};

/// The XML reader that hands out 32-bit characters.
using IXMLReader = IXMLReaderOf<wchar>;
/// The XML reader that hands out 8-bit characters.
using IXMLReader8 = IXMLReaderOf<c8>;

/// A new wide-character reader over the text of `file`: as many bytes as its size, read from its current
/// position in one call (a shorter delivery is parsed as far as it goes). The reader keeps no reference to
/// the file. Null for a null file; a file that cannot be read gives a reader without nodes. The caller owns
/// the reference.
IXMLReader* createXMLReader(IReadFile* file);
/// As `createXMLReader`, for a reader that hands out 8-bit characters.
IXMLReader8* createXMLReader8(IReadFile* file);

} // namespace kel::io
