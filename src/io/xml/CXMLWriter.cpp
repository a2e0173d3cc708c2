/*
 * Writes XML as wide text to a file, escaping attribute values and text on the way. Two members
 * carry the layout from one call to the next: the nesting level, raised by an opening tag and
 * lowered by a closing one, and a flag that tells whether text was written last. Nothing checks
 * the order of calls, so the caller has to send the pieces in document order, with the header
 * first.
 */
#include "io/WriteBuffer.h"
#include "kel/core/RefPtr.h"
#include "kel/io/IWriteFile.h"
#include "kel/io/IXMLWriter.h"

#include <string_view>

namespace kel::io
{
namespace
{

/// The writer of `IXMLWriter`: each call builds its output in one buffer and writes it with one call.
class CXMLWriter final : public IXMLWriter
{
public:
    // A null file is accepted: the writing calls then return at once and `hasWriteFailed` gives
    // true.
    explicit CXMLWriter(IWriteFile* file) : file_(file), out_(file, 0) {}

    void writeXMLHeader() override
    {
        if (!file_)
            return;
        // The mark 0xFEFF has to be the first unit of the file, where a reader can tell the unit
        // width and byte order from it.
        start().append(wchar(0xFEFF)).append(L"<?xml version=\"1.0\"?>").append(L'\n');
        flush();
        textWrittenLast_ = false;
    }

    void writeElement(const wchar* name, bool empty, const wchar* attribute1Name, const wchar* attribute1Value,
                      const wchar* attribute2Name, const wchar* attribute2Value, const wchar* attribute3Name,
                      const wchar* attribute3Value, const wchar* attribute4Name, const wchar* attribute4Value,
                      const wchar* attribute5Name, const wchar* attribute5Value) override
    {
        const wchar* const pairs[5][2] = {{attribute1Name, attribute1Value},
                                          {attribute2Name, attribute2Value},
                                          {attribute3Name, attribute3Value},
                                          {attribute4Name, attribute4Value},
                                          {attribute5Name, attribute5Value}};
        // Unused pairs are passed as null and skipped by `writeTag`.
        writeTag(name, empty, 5, [&](u32 i) { return Pair{pairs[i][0], pairs[i][1]}; });
    }

    void writeElementWithLists(const wchar* name, bool empty, const core::array<core::stringw>& names,
                               const core::array<core::stringw>& values) override
    {
        // The shorter list decides: three names with two values give two attributes.
        writeTag(name, empty, std::min(names.size(), values.size()),
                 [&](u32 i) {
                     return Pair{names[i].chars(), values[i].chars()};
                 });
    }

    void writeComment(const wchar* comment) override
    {
        if (!file_ || !comment)
            return;
        appendEscaped(start().append(L"<!--"), comment).append(L"-->");
        flush();
        // A comment counts as text, so a closing tag right after it stays on the same line without
        // tabs.
        textWrittenLast_ = true;
    }

    void writeClosingTag(const wchar* name) override
    {
        if (!file_ || !name)
            return;
        // Lowered before the indent, so that the closing tag lines up with its opening tag: one
        // opened at level 1 left the level at 2, and its closing tag goes back to one tab.
        --tabLevel_;
        core::stringw& out = start();
        if (!textWrittenLast_)
            indent(out);
        out.append(L"</").append(name).append(L'>');
        flush();
        textWrittenLast_ = false;
    }

    void writeText(const wchar* text) override
    {
        if (!file_ || !text)
            return;
        appendEscaped(start(), text);
        flush();
        textWrittenLast_ = true;
    }

    void writeLineBreak() override
    {
        if (!file_)
            return;
        // Apart from the header, no other call ends a line, so the caller asks for each break.
        start().append(L'\n');
        flush();
    }

    // Without a file nothing that was asked for is written.
    bool hasWriteFailed() const override { return !file_ || !out_.ok(); }

private:
    // Borrowed pointers, used up before the call that supplied them returns.
    struct Pair
    {
        const wchar* name;
        const wchar* value;
    };

    template <class PairAt>
    void writeTag(const wchar* name, bool empty, u32 pairCount, PairAt pairAt)
    {
        if (!file_ || !name)
            return;
        core::stringw& out = start();
        indent(out);
        out.append(L'<').append(name);
        for (u32 i = 0; i < pairCount; ++i)
        {
            const Pair pair = pairAt(i);
            // A pair with a null half is left out, while an empty value is written as `name=""`.
            // Only the value is escaped, so names must already be valid XML.
            if (pair.name && pair.value)
                appendEscaped(out.append(L' ').append(pair.name).append(L"=\""), pair.value).append(L'"');
        }
        if (empty)
            out.append(L" />");
        else
        {
            out.append(L'>');
            ++tabLevel_;
        }
        flush();
        textWrittenLast_ = false;
    }

    core::stringw& start()
    {
        // The one buffer serves each call in turn, so a second piece must not be started before
        // the first is flushed.
        buffer_.clear();
        return buffer_;
    }

    void indent(core::stringw& out) const
    {
        // Closing more tags than were opened takes the level below zero, which gives no tabs.
        for (s32 i = 0; i < tabLevel_; ++i)
            out.append(L'\t');
    }

    // Goes over the source once, so inserted entities are not escaped again, but an entity already
    // in the text is: `&lt;` becomes `&amp;lt;`. The text must not be null.
    static core::stringw& appendEscaped(core::stringw& out, const wchar* text)
    {
        for (const wchar* c = text; *c; ++c)
        {
            switch (*c)
            {
            case L'&':
                out.append(L"&amp;");
                break;
            case L'<':
                out.append(L"&lt;");
                break;
            case L'>':
                out.append(L"&gt;");
                break;
            case L'"':
                out.append(L"&quot;");
                break;
            default:
                out.append(*c);
            }
        }
        return out;
    }

    /// Writes the buffer as 32-bit units in host order; after a failure nothing more is written.
    void flush()
    {
        out_.bytes(buffer_.data(), buffer_.size() * sizeof(wchar));
        out_.flush();
    }

    // Declared before `out_`, so that the file is still held while `out_` is destroyed.
    RefPtr<IWriteFile> file_;
    WriteBuffer out_;
    core::stringw buffer_;
    s32 tabLevel_ = 0;
    bool textWrittenLast_ = false;
};

} // namespace

// The caller owns the reference to the new writer.
IXMLWriter* createXMLWriter(IWriteFile* file) { return new CXMLWriter(file); }

} // namespace kel::io
