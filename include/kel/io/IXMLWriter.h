#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/array.h"
#include "kel/core/string.h"

namespace kel::io
{

class IWriteFile;

/// Writes XML text as 32-bit characters in the host's byte order, escaping texts and attribute values and
/// indenting elements with one tab per open element.
///
/// It keeps no element stack and checks nothing: the caller closes what it opens and asks for line breaks.
/// A call whose required text is null writes nothing. Every output is written to the file as it is made.
class IXMLWriter : public virtual IReferenceCounted
{
public:
    /// Writes the byte-order mark U+FEFF, `<?xml version="1.0"?>` and a line break.
    virtual void writeXMLHeader() = 0;

    /// Writes the opening tag of `name` (or an empty-element tag when `empty`) after the indentation, with
    /// each attribute pair whose name and value are both given. A non-empty element raises the indentation.
    virtual void writeElement(const wchar* name, bool empty = false, const wchar* attribute1Name = nullptr,
                              const wchar* attribute1Value = nullptr, const wchar* attribute2Name = nullptr,
                              const wchar* attribute2Value = nullptr, const wchar* attribute3Name = nullptr,
                              const wchar* attribute3Value = nullptr, const wchar* attribute4Name = nullptr,
                              const wchar* attribute4Value = nullptr, const wchar* attribute5Name = nullptr,
                              const wchar* attribute5Value = nullptr) = 0;

    /// As `writeElement`, with the attribute pairs taken from two lists; the longer list's extra entries are
    /// ignored.
    virtual void writeElementWithLists(const wchar* name, bool empty, const core::array<core::stringw>& names,
                                       const core::array<core::stringw>& values) = 0;

    /// Writes "<!--", the escaped comment and "-->", without indentation or line break.
    virtual void writeComment(const wchar* comment) = 0;

    /// Lowers the indentation and writes the closing tag of `name`, indented unless text was written last.
    virtual void writeClosingTag(const wchar* name) = 0;

    /// Writes `text` with '&', '<', '>' and '"' escaped.
    virtual void writeText(const wchar* text) = 0;

    /// Writes one line feed.
    virtual void writeLineBreak() = 0;

    /// True for a writer without a file, and once a write to the file has failed or fallen short; nothing more
    /// is written then.
    virtual bool hasWriteFailed() const = 0;
};

/// A writer over `file`, which it holds; over a null file every call writes nothing and `hasWriteFailed` is
/// true. The caller owns the reference.
IXMLWriter* createXMLWriter(IWriteFile* file);

} // namespace kel::io
