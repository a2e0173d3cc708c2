/*
 * Holds a text, breaks it into lines, works out where each line lies on the screen, scrolls to the
 * cursor and draws the text, the marking and the cursor. The cursor and the marks are positions in
 * the whole text; lineOfPosition(), columnOf() and positionOf() translate between them and the
 * columns of a line. breakText() has to run after a change of text, font, width or line mode.
 * layoutLine() then writes the rectangle of one line into the shared lineRect_, which callers must
 * use before the next line is laid out. When lined() is false, the whole text or its mask serves
 * as the single line.
 */
#include "gui/controls/CGUIEditBox.h"

#include "gui/ElementEnvironment.h"
#include "kel/core/SystemClock.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/gui/IGUISkin.h"
#include "kel/io/IAttributes.h"

#include <algorithm>

namespace kel::gui
{

namespace
{

// Signed, so that callers can subtract widths and compare them with coordinates.
s32 widthOf(IGUIFont& font, const core::stringw& text) { return s32(font.getDimension(text.chars()).Width); }

/// The first `count` characters; none for a count of 0 or less.
core::stringw head(const core::stringw& text, s32 count) { return text.slice(0, count); }

} // namespace

CGUIEditBox::CGUIEditBox(const wchar* text, bool border, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                         const core::recti& rectangle)
    : IGUIEditBox(GUI_ELEMENT_EDIT_BOX, environment, parent, id, rectangle),
      border_(border),
      textArea_(rectangle)
{
    text_ = text ? text : L"";
    if (environment)
        osServices_ = environment->getOSServices();
    setTabStop(true);
    setTabOrder(-1);
    // The order matters: scrollToCursor() needs both the text area and the broken lines.
    updateTextArea();
    breakText();
    if (autoScroll_)
        scrollToCursor();
}

// Null goes back to the skin's default font. The lines are broken again because the word widths
// differ from font to font.
void CGUIEditBox::setOverrideFont(IGUIFont* font)
{
    if (overrideFont_.get() == font)
        return;
    overrideFont_ = font;
    breakText();
}

// Looked up on each call, so a font changed in the skin takes effect without a setter; draw()
// notices it by comparing with breakFont_.
IGUIFont* CGUIEditBox::getActiveFont() const
{
    if (overrideFont_)
        return overrideFont_.get();
    IGUISkin* skin = skinOf(*this);
    return skin ? skin->getFont(GUI_FONT_DEFAULT) : nullptr;
}

void CGUIEditBox::setOverrideColor(video::SColor color)
{
    overrideColor_ = color;
    overrideColorEnabled_ = true;
}

// The lines stay as they are, because breakText() takes its width from the box and not from the
// text area.
void CGUIEditBox::setDrawBorder(bool border)
{
    border_ = border;
    updateTextArea();
}

// Alignment only enters in layoutLine(), so the lines need not be broken again.
void CGUIEditBox::setTextAlignment(EGUIAlignment horizontal, EGUIAlignment vertical)
{
    horizontalAlignment_ = horizontal;
    verticalAlignment_ = vertical;
}

void CGUIEditBox::setWordWrap(bool enable)
{
    wordWrap_ = enable;
    breakText();
}

void CGUIEditBox::setMultiLine(bool enable)
{
    multiLine_ = enable;
    breakText();
}

// A password box is a single line, so wrapping and line breaks are switched off. Turning the
// password mode off does not bring them back.
void CGUIEditBox::setPasswordBox(bool passwordBox, wchar passwordChar)
{
    passwordBox_ = passwordBox;
    if (!passwordBox)
        return;
    passwordChar_ = passwordChar;
    setMultiLine(false);
    setWordWrap(false);
    mask_.clear();
}

// A limit of 0 means none. With a limit of 5, a text of 8 characters keeps its first 5, and a
// cursor at 7 moves to 5.
void CGUIEditBox::setMax(u32 max)
{
    maxChars_ = max;
    if (max != 0 && text_.size() > max)
    {
        text_ = head(text_, s32(max));
        // Must come before breakText(), which may move these positions itself.
        keepPositionsInText();
        breakText();
    }
}

// The cursor and the marks stay where they were as far as the new text reaches, while the
// scrolling starts afresh.
void CGUIEditBox::setText(const wchar* text)
{
    text_ = text ? text : L"";
    keepPositionsInText();
    scrollX_ = 0;
    scrollY_ = 0;
    breakText();
}

// The length itself is allowed, since the cursor may stand behind the last character.
void CGUIEditBox::keepPositionsInText()
{
    cursor_ = std::clamp(cursor_, 0, length());
    markBegin_ = std::clamp(markBegin_, 0, length());
    markEnd_ = std::clamp(markEnd_, 0, length());
}

void CGUIEditBox::updateAbsolutePosition()
{
    // A copy, because the base call overwrites the rectangle it is compared with.
    const core::recti before = absoluteRect_;
    IGUIElement::updateAbsolutePosition();
    if (before == absoluteRect_)
        return;
    updateTextArea();
    // The lines and the scrolling follow the size alone: a box that only moves (to another parent, say) keeps
    // them and takes no memory.
    if (before.getSize() == absoluteRect_.getSize())
        return;
    breakText();
    if (autoScroll_)
        scrollToCursor();
}

// In a password box the line number is ignored and the mask is returned. The result is a
// reference, so it holds only until the lines or the mask are built again.
const core::stringw& CGUIEditBox::lineText(s32 line) const
{
    if (passwordBox_)
    {
        // The mask has one character for each character of the text, so columns and positions fit
        // both. It is built again only when the length or the mask character differs.
        if (mask_.size() != text_.size() || (!mask_.empty() && mask_[0] != passwordChar_))
            mask_ = core::stringw(std::wstring(text_.size(), passwordChar_).c_str());
        return mask_;
    }
    return lined() ? lines_[u32(line)] : text_;
}

s32 CGUIEditBox::lineOfPosition(s32 position) const
{
    if (!lined())
        return 0;
    for (u32 i = 0; i < lineStarts_.size(); ++i)
        if (lineStarts_[i] > position)
            return s32(i) - 1;
    return s32(lineStarts_.size()) - 1;
}

// With wrapping but no multi line, a break character stays in the text but is left out of the
// line. The text "ab", a line feed and "cd" is shown as "abcd" with the break at 2 recorded, so
// the "d" at position 4 is in column 4 - 1 = 3.
s32 CGUIEditBox::columnOf(s32 line, s32 position) const
{
    s32 column = position - lineStart(line);
    if (lined() && u32(line) < droppedBreaks_.size())
        for (const s32 dropped : droppedBreaks_[u32(line)])
            column -= dropped < position;
    return column;
}

// The reverse of columnOf(): in the same example, column 3 steps over the break at 2 and gives
// position 4. The breaks are stored in ascending order, so each one is compared with a position
// that already counts those before it.
s32 CGUIEditBox::positionOf(s32 line, s32 column) const
{
    s32 position = lineStart(line) + column;
    if (lined() && u32(line) < droppedBreaks_.size())
        for (const s32 dropped : droppedBreaks_[u32(line)])
            position += dropped <= position;
    return std::min(position, length());
}

// Builds the lines word by word. Say each character is 10 wide and the wrap width is 70: "one two
// three" gives "one two", which fits exactly, and "three", which starts at position 8. The space
// at the wrap is in neither line text, though its position 7 still belongs to the first line.
void CGUIEditBox::breakText()
{
    // Counted before the early return, so that draw() also notices a new text in a box without
    // lines.
    ++breaks_;
    if (!wordWrap_ && !multiLine_)
        return;
    lines_.clear();
    lineStarts_.clear();
    droppedBreaks_.clear();
    IGUIFont* font = getActiveFont();
    // Without a font the three lists stay empty and agree with each other.
    if (!font)
        return;
    breakFont_ = font;

    // `line` is what is already accepted, `word` the word being read and `whitespace` what stands
    // between them.
    core::stringw line, word, whitespace;
    std::vector<s32> dropped;
    s32 start = 0, pixels = 0;
    const s32 wrapWidth = relativeRect_.getWidth() - 6;
    // The three lists grow together, so one index fits all of them. The moved vector is cleared
    // because a move leaves its content unspecified.
    const auto endLine = [&]
    {
        lines_.push_back(line);
        lineStarts_.push_back(start);
        droppedBreaks_.push_back(std::move(dropped));
        dropped.clear();
    };
    for (s32 i = 0; i < length(); ++i)
    {
        wchar c = text_[u32(i)];
        bool lineEnds = false;
        // Setting c to 0 means that the break ends a word but adds no character to the line. A
        // carriage return or a line feed on its own counts as a break too.
        if (c == L'\r')
        {
            lineEnds = true;
            c = 0;
            if (i + 1 < length() && text_[u32(i + 1)] == L'\n')
            {
                // A CR LF pair becomes one CR in the text; what pointed past the LF moves with it.
                text_ = head(text_, i + 1).append(text_.slice(i + 2, length()));
                // For "a", CR, LF, "b", a cursor at 3 in front of the "b" moves to 2, where the
                // "b" now is.
                for (s32* position : {&cursor_, &markBegin_, &markEnd_})
                    if (*position > i)
                        --*position;
            }
        }
        else if (c == L'\n')
        {
            lineEnds = true;
            c = 0;
        }
        // A break that does not end the line is still one character of the text, so it must be
        // recorded for the column arithmetic.
        const bool droppedBreak = lineEnds && !multiLine_;
        if (!multiLine_)
            lineEnds = false;
        // The last character closes the word as well. It goes into `whitespace` even if it is a
        // letter, and the append after the loop adds it: for "abc" the line gets "ab" here and "c"
        // there.
        if (c == L' ' || c == 0 || i == length() - 1)
        {
            const s32 whiteWidth = widthOf(*font, whitespace), wordWidth = widthOf(*font, word);
            // The test for an empty line keeps a word wider than the box from leaving an empty
            // line in front of it; such a word simply sticks out.
            if (wordWrap_ && pixels + whiteWidth + wordWidth > wrapWidth && !line.empty())
            {
                endLine();
                // The word ends just before i, so its length leads back to its first character.
                start = i - s32(word.size());
                line = word;
                pixels = wordWidth;
            }
            else
            {
                line.append(whitespace).append(word);
                pixels += whiteWidth + wordWidth;
            }
            word.clear();
            whitespace.clear();
            if (c != 0)
                whitespace = core::stringw(&c, 1);
            // Recorded after a possible wrap, so that it counts for the line its word ended up on.
            if (droppedBreak)
                dropped.push_back(i);
            if (lineEnds)
            {
                line.append(whitespace).append(word);
                endLine();
                start = i + 1;
                line.clear();
                word.clear();
                whitespace.clear();
                pixels = 0;
            }
        }
        else
            word.append(c);
    }
    line.append(whitespace).append(word);
    // Runs in every case, so with a font there is at least one line. An empty text gives one empty
    // line, and a multi line text that ends in a break gets an empty line after it for the cursor.
    endLine();
}

// With a border the area shrinks on all four sides: skin distances of 2 and 3 take 3 off the left
// and right and 4 off the top and bottom. Without a border or a skin it is the whole box.
void CGUIEditBox::updateTextArea()
{
    textArea_ = absoluteRect_;
    IGUISkin* skin = skinOf(*this);
    if (skin && border_)
    {
        const s32 dx = skin->getSize(GUI_SIZE_TEXT_DISTANCE_X) + 1, dy = skin->getSize(GUI_SIZE_TEXT_DISTANCE_Y) + 1;
        textArea_.UpperLeftCorner += core::vector2di(dx, dy);
        textArea_.LowerRightCorner -= core::vector2di(dx, dy);
    }
}

// For a negative line or without a font, lineRect_ keeps its last value. The scrolling is part of
// the result, so a caller that changes scrollX_ or scrollY_ has to call this again.
void CGUIEditBox::layoutLine(s32 line)
{
    IGUIFont* font = getActiveFont();
    if (line < 0 || !font)
        return;
    s32 w, h, n;
    if (lined())
    {
        const core::dimension2du size = font->getDimension(lineText(line).chars());
        w = s32(size.Width);
        h = s32(size.Height);
        n = s32(lines_.size());
    }
    else
    {
        w = s32(font->getDimension(lineText(0).chars()).Width);
        // A single line is as high as the box.
        h = absoluteRect_.getHeight();
        n = 1;
    }
    h += font->getKerningHeight();
    const s32 areaWidth = textArea_.getWidth(), areaHeight = textArea_.getHeight();
    core::recti& r = lineRect_;
    switch (horizontalAlignment_)
    {
    case GUI_ALIGNMENT_CENTER:
        // In an area 200 wide, a text 80 wide runs from 100 - 40 = 60 to 140. A text wider than
        // the area gets a negative left edge and sticks out on both sides.
        r.UpperLeftCorner.X = areaWidth / 2 - s32(u32(w) / 2);
        r.LowerRightCorner.X = areaWidth / 2 + s32(u32(w) / 2);
        break;
    case GUI_ALIGNMENT_LOWER_RIGHT:
        r.UpperLeftCorner.X = areaWidth - w;
        r.LowerRightCorner.X = areaWidth;
        break;
    default:
        r.UpperLeftCorner.X = 0;
        r.LowerRightCorner.X = w;
        break;
    }
    switch (verticalAlignment_)
    {
    case GUI_ALIGNMENT_CENTER:
        r.UpperLeftCorner.Y = areaHeight / 2 - s32(u32(n * h) / 2) + h * line;
        break;
    case GUI_ALIGNMENT_LOWER_RIGHT:
        r.UpperLeftCorner.Y = areaHeight - n * h + h * line;
        break;
    default:
        r.UpperLeftCorner.Y = h * line;
        break;
    }
    r.UpperLeftCorner.X -= scrollX_;
    r.LowerRightCorner.X -= scrollX_;
    r.UpperLeftCorner.Y -= scrollY_;
    r.LowerRightCorner.Y = r.UpperLeftCorner.Y + h;
    // Up to here the rectangle was relative to the text area; this makes it a screen rectangle.
    r += textArea_.UpperLeftCorner;
}

// Joins the rectangles of all lines, and leaves lineRect_ at the last one. For a single line the
// height is that of the box, not of the font.
core::dimension2du CGUIEditBox::getTextDimension()
{
    layoutLine(0);
    core::recti all = lineRect_;
    for (s32 i = 1; i < s32(lines_.size()) && lined(); ++i)
    {
        layoutLine(i);
        all.addInternalPoint(lineRect_.UpperLeftCorner);
        all.addInternalPoint(lineRect_.LowerRightCorner);
    }
    return {u32(all.getWidth()), u32(all.getHeight())};
}

s32 CGUIEditBox::positionFromPoint(s32 x, s32 y)
{
    IGUIFont* font = getActiveFont();
    const s32 n = lineCount();
    if (n == 0 || !font)
        return 0;
    x += 3;
    s32 found = -1;
    for (s32 i = 0; i < n; ++i)
    {
        layoutLine(i);
        // A point above the first line counts as on it, and one below the last line counts as on
        // that one, so a drag out of the box still finds a position.
        if (i == 0 && y < lineRect_.UpperLeftCorner.Y)
            y = lineRect_.UpperLeftCorner.Y;
        if (i == n - 1 && y > lineRect_.LowerRightCorner.Y)
            y = lineRect_.LowerRightCorner.Y;
        if (y >= lineRect_.UpperLeftCorner.Y && y <= lineRect_.LowerRightCorner.Y)
        {
            found = i;
            break;
        }
    }
    if (found < 0)
        return 0;
    // The loop stopped right after laying out the line it found, so lineRect_ still belongs to
    // that line. A point left of the text counts as its start.
    x = std::max(x, lineRect_.UpperLeftCorner.X);
    const core::stringw& text = lineText(found);
    const s32 k = font->getCharacterFromPos(text.chars(), x - lineRect_.UpperLeftCorner.X);
    // A result of -1 from the font means that the point lies behind the last character, which
    // gives the end of the line.
    return positionOf(found, k == -1 ? s32(text.size()) : k);
}

// Changes the scrolling only as far as needed to bring the cursor into the text area, first
// sideways and then, for a box with lines, up or down.
void CGUIEditBox::scrollToCursor()
{
    IGUISkin* skin = skinOf(*this);
    IGUIFont* font = getActiveFont();
    if (!skin || !font)
        return;
    const s32 line = lineOfPosition(cursor_);
    if (line < 0)
        return;
    layoutLine(line);
    const core::stringw& text = lineText(line);
    const s32 cursorStart = widthOf(*font, head(text, columnOf(line, cursor_)));
    // The cursor is drawn as an underscore, so its width has to fit into the area too.
    const s32 cursorEnd = cursorStart + widthOf(*font, L"_");
    // A line that fits needs no sideways scrolling, so any left over from a longer text is
    // dropped.
    if (widthOf(*font, text) < textArea_.getWidth())
    {
        scrollX_ = 0;
        layoutLine(line);
    }
    if (lineRect_.UpperLeftCorner.X + cursorStart < textArea_.UpperLeftCorner.X)
    {
        // If the area starts at 10 and the cursor is at -10, scrollX_ goes from 50 to 30, and the
        // cursor lands exactly on the left edge.
        scrollX_ -= textArea_.UpperLeftCorner.X - (lineRect_.UpperLeftCorner.X + cursorStart);
        layoutLine(line);
    }
    else if (lineRect_.UpperLeftCorner.X + cursorEnd > textArea_.LowerRightCorner.X)
    {
        scrollX_ += lineRect_.UpperLeftCorner.X + cursorEnd - textArea_.LowerRightCorner.X;
        layoutLine(line);
    }
    if (!lined())
        return;
    const u32 lineHeight = font->getDimension(L"A").Height + u32(font->getKerningHeight());
    // The area is no higher than one line, so the line cannot be shown with room to spare. Its
    // top, middle or bottom, depending on the alignment, is put on the same part of the area.
    if (lineHeight >= u32(textArea_.getHeight()))
    {
        scrollY_ = 0;
        layoutLine(line);
        s32 u = lineRect_.UpperLeftCorner.Y, p = textArea_.UpperLeftCorner.Y;
        if (verticalAlignment_ == GUI_ALIGNMENT_CENTER)
        {
            p += textArea_.getHeight() / 2;
            u += s32(lineHeight / 2);
        }
        else if (verticalAlignment_ == GUI_ALIGNMENT_LOWER_RIGHT)
        {
            p = textArea_.LowerRightCorner.Y;
            u += s32(lineHeight);
        }
        scrollY_ = u - p;
        layoutLine(line);
        return;
    }
    layoutLine(0);
    // A gap above the first line means the text is scrolled too far down, as can happen after
    // lines were deleted.
    if (lineRect_.UpperLeftCorner.Y > textArea_.UpperLeftCorner.Y && verticalAlignment_ != GUI_ALIGNMENT_LOWER_RIGHT)
        scrollY_ = 0;
    else if (verticalAlignment_ != GUI_ALIGNMENT_UPPER_LEFT)
    {
        layoutLine(std::max(0, s32(lineStarts_.size()) - 1));
        // The same for a gap below the last line, when the text is not aligned to the top.
        if (lineRect_.LowerRightCorner.Y < textArea_.LowerRightCorner.Y)
            scrollY_ -= textArea_.LowerRightCorner.Y - lineRect_.LowerRightCorner.Y;
    }
    // lineRect_ now belongs to the first or the last line, so the cursor's line is laid out again.
    // This check comes last, so that the cursor wins over closing gaps.
    layoutLine(line);
    if (lineRect_.UpperLeftCorner.Y < textArea_.UpperLeftCorner.Y)
    {
        scrollY_ -= textArea_.UpperLeftCorner.Y - lineRect_.UpperLeftCorner.Y;
        layoutLine(line);
    }
    else if (lineRect_.LowerRightCorner.Y > textArea_.LowerRightCorner.Y)
    {
        scrollY_ += lineRect_.LowerRightCorner.Y - textArea_.LowerRightCorner.Y;
        layoutLine(line);
    }
}

void CGUIEditBox::draw()
{
    if (!visible_)
        return;
    const bool focus = hasFocus(*this);
    IGUISkin* skin = skinOf(*this);
    if (!skin)
        return;
    const EGUIDefaultColor background = !isEnabled() ? GUI_COLOR_GRAY_EDITABLE
                                        : focus      ? GUI_COLOR_FOCUSED_EDITABLE
                                                     : GUI_COLOR_EDITABLE;
    if (!border_ && background_)
        skin->draw2DRectangle(this, skin->getColor(background), absoluteRect_, &absoluteClippingRect_);
    if (border_)
    {
        skin->draw3DSunkenPane(this, skin->getColor(background), false, background_, absoluteRect_,
                               &absoluteClippingRect_);
        // The border distances come from the skin, so they are read anew in case the skin has
        // changed them.
        updateTextArea();
    }
    core::recti clip = textArea_;
    clip.clipAgainst(absoluteClippingRect_);
    // Held for the draw: a call made from inside one of its draw calls may let go of the override font or the
    // skin's.
    const RefPtr<IGUIFont> font(getActiveFont());
    if (font)
    {
        // Catches a change of the skin's font, which calls no method of this box.
        if (font.get() != breakFont_)
            breakText();
        keepPositionsInText();
        const s32 rb = markStart(), re = markStop();
        const s32 firstMarked = lineOfPosition(rb), lastMarked = lineOfPosition(re);
        const video::SColor textColor = overrideColorEnabled_ ? overrideColor_
                                        : isEnabled()         ? skin->getColor(GUI_COLOR_BUTTON_TEXT)
                                                              : skin->getColor(GUI_COLOR_GRAY_TEXT);
        // A call made while a line is drawn may give the box another text: the lines and marks measured here
        // are then gone, and the next frame draws the new text.
        const u32 breaks = breaks_;
        if (!text_.empty())
            for (s32 i = 0; i < lineCount() && breaks_ == breaks; ++i)
            {
                layoutLine(i);
                const core::stringw& text = lineText(i);
                // The marking shows only with the focus, and only on the lines it touches.
                const bool marking = focus && hasMarking() && i >= firstMarked && i <= lastMarked;
                s32 markLeft = 0, markRight = 0;
                core::stringw marked;
                if (marking)
                {
                    s32 from = 0;
                    if (i == firstMarked)
                    {
                        from = columnOf(i, rb);
                        markLeft = widthOf(*font, head(text, from));
                        if (from > 0)
                        {
                            // Adds the kerning between the last character before the marking and
                            // the first one in it, so the highlight starts where the whole line
                            // has that character. Behind the end of the text a zero takes the
                            // place of the second one.
                            const wchar pair[] = {text[u32(from) - 1], 0},
                                        at[] = {from < s32(text.size()) ? text[u32(from)] : L'\0', 0};
                            markLeft += font->getKerningWidth(at, pair);
                        }
                    }
                    // On all marked lines but the last, the marking runs to the end of the line.
                    const s32 to = i == lastMarked ? columnOf(i, re) : s32(text.size());
                    markRight = widthOf(*font, head(text, to));
                    marked = text.slice(from, to - from);
                }
                font->draw(text, lineRect_, textColor, false, true, &clip);
                if (!marking)
                    continue;
                // The line is drawn whole first, then the highlight and the marked part go over
                // it. With the line at 10, markLeft 30 and markRight 70, the highlight runs from
                // 40 to 80. The next layoutLine() overwrites the changed rectangle.
                lineRect_.UpperLeftCorner.X += markLeft;
                lineRect_.LowerRightCorner.X = lineRect_.UpperLeftCorner.X + markRight - markLeft;
                skin->draw2DRectangle(this, skin->getColor(GUI_COLOR_HIGHLIGHT), lineRect_, &clip);
                if (!marked.empty())
                    font->draw(marked, lineRect_,
                               overrideColorEnabled_ ? overrideColor_ : skin->getColor(GUI_COLOR_HIGHLIGHT_TEXT), false,
                               true, &clip);
            }
        // The cursor shows in the first 350 of every 700 time units since blinkStart_: at 1000 the
        // remainder is 300 and it shows, at 500 it does not. The line count is asked again because
        // drawing may have changed the text.
        if (enabled_ && focus && lineCount() > 0 && (SystemClock::getTime() - blinkStart_) % 700 < 350)
        {
            const s32 line = std::max(0, lineOfPosition(cursor_));
            const core::stringw& text = lineText(std::min(line, lineCount() - 1));
            const s32 column = columnOf(line, cursor_);
            s32 x = widthOf(*font, head(text, column));
            if (column > 0)
            {
                const wchar previous[] = {text[u32(column) - 1], 0};
                x += font->getKerningWidth(L"_", previous);
            }
            layoutLine(line);
            lineRect_.UpperLeftCorner.X += x;
            font->draw(L"_", lineRect_, overrideColorEnabled_ ? overrideColor_ : skin->getColor(GUI_COLOR_BUTTON_TEXT),
                       false, true, &clip);
        }
    }
    IGUIElement::draw();
}

void CGUIEditBox::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    out->addBool("Border", border_);
    out->addBool("Background", background_);
    out->addBool("OverrideColorEnabled", overrideColorEnabled_);
    out->addColor("OverrideColor", overrideColor_);
    out->addInt("MaxChars", s32(maxChars_));
    out->addBool("WordWrap", wordWrap_);
    out->addBool("MultiLine", multiLine_);
    out->addBool("AutoScroll", autoScroll_);
    out->addBool("PasswordBox", passwordBox_);
    const wchar passwordChar[] = {passwordChar_, 0};
    out->addStringW("PasswordChar", passwordChar);
    out->addEnumValue("HTextAlign", horizontalAlignment_, GUIAlignmentNames);
    out->addEnumValue("VTextAlign", verticalAlignment_, GUIAlignmentNames);
    // Has to come before the password check, so that the caption written for a password box is the
    // empty one.
    IGUIElement::serializeAttributes(out, options);
    // A password never goes into a file.
    if (passwordBox_)
        out->setStringW("Caption", L"");
}

void CGUIEditBox::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    IGUIElement::deserializeAttributes(in, options);
    setDrawBorder(in->getBool("Border"));
    setDrawBackground(in->getBool("Background"));
    // Setting the colour also switches it on, so the stored switch must be applied afterwards.
    setOverrideColor(in->getColor("OverrideColor"));
    enableOverrideColor(in->getBool("OverrideColorEnabled"));
    setMax(u32(in->getInt("MaxChars")));
    setWordWrap(in->getBool("WordWrap"));
    setMultiLine(in->getBool("MultiLine"));
    setAutoScroll(in->getBool("AutoScroll"));
    const core::stringw passwordChar = in->getStringW("PasswordChar");
    // Comes after the wrap and multi line settings, because a password box overrides both. An
    // empty stored character falls back to an asterisk.
    setPasswordBox(in->getBool("PasswordBox"), passwordChar.empty() ? L'*' : passwordChar[0]);
    setTextAlignment(EGUIAlignment(in->getEnumIndex("HTextAlign", GUIAlignmentNames)),
                     EGUIAlignment(in->getEnumIndex("VTextAlign", GUIAlignmentNames)));
}

} // namespace kel::gui
