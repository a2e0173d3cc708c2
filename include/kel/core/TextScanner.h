#pragma once

#include "kel/core/numbers.h"

#include <string_view>

namespace kel::core
{

/// The one scanner over text files: words, lines and numbers from a view, counting lines as it goes.
///
/// Blanks are space, tab, vertical tab, form feed and any control character but the line ends; a line ends at
/// "\n", "\r\n" or a lone "\r". It reads no further than the view's end and never fails: at the end every
/// word is empty and every number 0.
class TextScanner
{
public:
    explicit TextScanner(std::string_view text) : text_(text) {}

    bool atEnd() const { return position_ >= text_.size(); }
    size_t position() const { return position_; }
    /// The number of the current line, from 1.
    u32 lineNumber() const { return line_; }
    /// What is still to be read.
    std::string_view rest() const { return text_.substr(position_); }
    /// The next character without consuming it; 0 at the end.
    c8 peek() const { return atEnd() ? c8(0) : text_[position_]; }
    c8 next()
    {
        if (atEnd())
            return 0;
        const c8 c = text_[position_++];
        if (c == '\n' || (c == '\r' && peek() != '\n'))
            ++line_;
        return c;
    }

    static bool isBlank(c8 c) { return u8(c) <= u8(' ') && c != '\n' && c != '\r'; }
    static bool isLineEnd(c8 c) { return c == '\n' || c == '\r'; }
    static bool isSpace(c8 c) { return u8(c) <= u8(' '); }
    static bool isDigit(c8 c) { return c >= '0' && c <= '9'; }

    /// Skips blanks on the current line. Returns true when something other than a line end follows.
    bool skipBlanks()
    {
        while (!atEnd() && isBlank(text_[position_]))
            ++position_;
        return !atEnd() && !isLineEnd(text_[position_]);
    }
    /// Skips blanks and line ends.
    void skipSpace()
    {
        while (!atEnd() && isSpace(text_[position_]))
            next();
    }
    /// Moves to the start of the next line.
    void skipLine() { line(); }

    /// The next word, across line ends: a run of characters that are not space.
    std::string_view word()
    {
        skipSpace();
        return takeWord();
    }
    /// The next word on the current line; empty at the line's end, which it does not pass.
    std::string_view wordInLine()
    {
        skipBlanks();
        return takeWord();
    }
    /// The rest of the current line without its line end, which is consumed.
    std::string_view line()
    {
        const size_t start = position_;
        while (!atEnd() && !isLineEnd(text_[position_]))
            ++position_;
        const std::string_view result = text_.substr(start, position_ - start);
        if (next() == '\r' && peek() == '\n')
            next();
        return result;
    }
    /// Consumes `text` when the input continues with it.
    bool accept(std::string_view text)
    {
        if (!rest().starts_with(text))
            return false;
        for (size_t i = 0; i < text.size(); ++i)
            next();
        return true;
    }
    /// Consumes characters up to (not including) the first of `stops`, and returns them.
    std::string_view until(std::string_view stops)
    {
        const size_t start = position_;
        while (!atEnd() && stops.find(text_[position_]) == std::string_view::npos)
            next();
        return text_.substr(start, position_ - start);
    }

    /// The next float across line ends (see `parseFloat`); 0 when none starts there.
    f32 floatValue()
    {
        skipSpace();
        f32 value = 0;
        position_ += parseFloat(rest(), value);
        return value;
    }
    /// The next float on the current line; `found` tells whether one was there.
    f32 floatInLine(bool* found = nullptr)
    {
        skipBlanks();
        f32 value = 0;
        const size_t used = parseFloat(rest(), value);
        position_ += used;
        if (found)
            *found = used > 0;
        return value;
    }
    /// The next integer across line ends (see `parseInt`).
    s32 intValue()
    {
        skipSpace();
        s32 value = 0;
        position_ += parseInt(rest(), value);
        return value;
    }
    /// The next unsigned integer across line ends (see `parseUnsigned`).
    u32 unsignedValue()
    {
        skipSpace();
        u32 value = 0;
        position_ += parseUnsigned(rest(), value);
        return value;
    }

private:
    std::string_view takeWord()
    {
        const size_t start = position_;
        while (!atEnd() && !isSpace(text_[position_]))
            ++position_;
        return text_.substr(start, position_ - start);
    }

    std::string_view text_;
    size_t position_ = 0;
    u32 line_ = 1;
};

} // namespace kel::core
