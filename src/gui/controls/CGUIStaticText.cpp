/*
 * Draws a caption, either in one call or broken into lines that fit the element's width, with an
 * optional background and border. Setters that affect the wrapping, a change of width and a change
 * of font lead to breakText, which works out the width available and has breakLines fill
 * brokenText_. The size queries and draw then read those lines instead of breaking the caption
 * again. Because a draw call may lead back into a setter, draw holds the font and keeps the lines
 * it walks alive until it is done.
 */
#include "gui/controls/CGUIStaticText.h"

#include "gui/ElementEnvironment.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/gui/IGUIFont.h"
#include "kel/gui/IGUISkin.h"
#include "kel/io/IAttributes.h"
#include "kel/video/IVideoDriver.h"

#include <span>

namespace kel::gui
{

namespace
{

constexpr wchar SoftHyphen = 0xAD;

bool isLineBreak(wchar c) { return c == L'\r' || c == L'\n'; }

s32 widthOf(IGUIFont& font, const core::stringw& text) { return s32(font.getDimension(text.chars()).Width); }

} // namespace

CGUIStaticText::CGUIStaticText(const wchar* text, bool border, IGUIEnvironment* environment, IGUIElement* parent,
                               s32 id, const core::recti& rectangle, bool background)
    : IGUIStaticText(GUI_ELEMENT_STATIC_TEXT, environment, parent, id, rectangle),
      border_(border),
      background_(background)
{
    // A null text becomes an empty caption. Nothing is broken into lines here, as word wrap starts
    // off.
    text_ = text ? text : L"";
    if (IGUISkin* skin = environment ? environment->getSkin() : nullptr)
        backgroundColor_ = skin->getColor(GUI_COLOR_3D_FACE);
}

void CGUIStaticText::setOverrideFont(IGUIFont* font)
{
    if (overrideFont_.get() == font)
        return;
    // The lines were measured with the former font, so they are broken anew. A null font hands the
    // choice back to the skin.
    overrideFont_ = font;
    breakText();
}

IGUIFont* CGUIStaticText::getActiveFont() const
{
    if (overrideFont_)
        return overrideFont_.get();
    IGUISkin* skin = skinOf(*this);
    // Null when there is neither an override font nor a skin, so callers have to check.
    return skin ? skin->getFont(GUI_FONT_DEFAULT) : nullptr;
}

void CGUIStaticText::setOverrideColor(video::SColor color)
{
    overrideColor_ = color;
    overrideColorEnabled_ = true;
}

void CGUIStaticText::setBackgroundColor(video::SColor color)
{
    backgroundColor_ = color;
    // Stops draw from replacing the colour with the skin's, and the next line turns the background
    // on, so setting a colour is enough to see it.
    overrideBackgroundColorEnabled_ = true;
    background_ = true;
}

void CGUIStaticText::setTextAlignment(EGUIAlignment horizontal, EGUIAlignment vertical)
{
    // No new break is needed: alignment decides where draw puts the lines, not what they hold.
    horizontalAlignment_ = horizontal;
    verticalAlignment_ = vertical;
}

void CGUIStaticText::setWordWrap(bool enable)
{
    wordWrap_ = enable;
    // Switching wrap off leaves the old lines in place, since breakText returns at once; the size
    // queries and draw check wordWrap_ before they use them.
    breakText();
}

void CGUIStaticText::setRightToLeft(bool rightToLeft)
{
    if (rightToLeft_ == rightToLeft)
        return;
    rightToLeft_ = rightToLeft;
    breakText();
}

void CGUIStaticText::setText(const wchar* text)
{
    IGUIElement::setText(text);
    // Has to come after the base call, as the lines are made from the stored caption.
    breakText();
}

void CGUIStaticText::updateAbsolutePosition()
{
    // Read before the base call, which may change the rectangle; afterwards there would be nothing
    // to compare with.
    const s32 width = relativeRect_.getWidth();
    IGUIElement::updateAbsolutePosition();
    // The lines follow the width alone: a label that only moves (to another parent, say) keeps them and takes
    // no memory.
    if (relativeRect_.getWidth() != width)
        breakText();
}

s32 CGUIStaticText::lineHeight(IGUIFont& font) const
{
    // Shared by getTextHeight and draw, so the reported height of a wrapped text matches the step
    // between its drawn lines.
    return s32(font.getDimension(L"A").Height) + font.getKerningHeight();
}

s32 CGUIStaticText::getTextHeight() const
{
    IGUIFont* font = getActiveFont();
    if (!font)
        return 0;
    if (!wordWrap_)
        return s32(font->getDimension(text_.chars()).Height);
    // Three lines of height 14 give 42. Even an empty caption counts one line once it has been
    // broken, because breakLines ends by storing its last line.
    return lineHeight(*font) * s32(brokenText_.size());
}

s32 CGUIStaticText::getTextWidth() const
{
    IGUIFont* font = getActiveFont();
    if (!font)
        return 0;
    if (!wordWrap_)
        return s32(font->getDimension(text_.chars()).Width);
    s32 widest = 0;
    for (const core::stringw& line : brokenText_)
        widest = std::max(widest, widthOf(*font, line));
    return widest;
}

void CGUIStaticText::breakText()
{
    if (!wordWrap_)
        return;
    // While draw is walking the lines, their storage is handed over instead of being cleared under
    // it. A second break during the same draw may find the array already refilled with lines that
    // are not being walked, and hands those over too.
    if (walkedText_.running() && !brokenText_.empty())
        walkedText_.keep(std::move(brokenText_));
    // Also puts the array into a known empty state after it was moved from.
    brokenText_.clear();
    IGUIFont* font = getActiveFont();
    if (!font)
        return;
    // Lets draw notice that the active font has become another one, for instance through the skin,
    // and break again.
    lastBreakFont_ = font;
    s32 width = relativeRect_.getWidth();
    if (border_)
        if (IGUISkin* skin = skinOf(*this))
            width -= 2 * skin->getSize(GUI_SIZE_TEXT_DISTANCE_X);
    // The border takes the skin's text distance on both sides: a width of 100 with a distance of 3
    // leaves 94 for the text.
    breakLines(*font, width, !rightToLeft_);
}

// Both directions in one walk: right to left visits the characters from the end and puts each piece in front
// of what it has, so every line keeps the text's own order while the lines come last first. A CR LF pair
// breaks the line once; the caption itself is left as it is.
void CGUIStaticText::breakLines(IGUIFont& font, s32 width, bool forward)
{
    // A word gathers in word and the blanks before it in whitespace until it is known whether both
    // fit on line, whose width is length. With a width of 10 and characters 1 wide, "aaaa bbbb cc"
    // puts aaaa on the line (4), then bbbb (4 + 4 + 1 = 9); cc would make 12, so "aaaa bbbb" is
    // stored and cc starts the next line.
    core::stringw line, word, whitespace;
    s32 length = 0;
    const auto add = [forward](core::stringw& target, const core::stringw& piece)
    {
        if (forward)
            target.append(piece);
        else
        {
            core::stringw joined = piece;
            target = joined.append(target);
        }
    };
    const s32 size = s32(text_.size());
    for (s32 step = 0; step < size; ++step)
    {
        s32 i = forward ? step : size - 1 - step;
        wchar c = text_[u32(i)];
        const bool endsLine = isLineBreak(c);
        if (endsLine)
        {
            // The partner is the character visited next, so the pair is met as CR then LF going
            // forward and as LF then CR going backward. The extra step skips it; otherwise one
            // pair would give two breaks.
            const s32 partner = forward ? i + 1 : i - 1;
            if (partner >= 0 && partner < size && text_[u32(partner)] == (forward ? L'\n' : L'\r') &&
                c == (forward ? L'\r' : L'\n'))
                ++step;
            // Zero makes the break end the current word like a blank does, without being added to
            // the whitespace.
            c = 0;
        }
        const bool white = c == L' ' || c == 0;
        if (!white)
            add(word, core::stringw(&c, 1));
        // The last character ends a word too, as no blank may follow it.
        if (white || step + 1 == size)
        {
            if (!word.empty())
            {
                const s32 w = widthOf(font, word), s = widthOf(font, whitespace);
                // Only left to right does a word wider than the element get a line of its own or a break at
                // its soft hyphen.
                const bool tooWide = forward && w > width;
                const s32 hyphen = tooWide ? word.findFirst(SoftHyphen) : -1;
                if (hyphen >= 0)
                {
                    // The part before the first soft hyphen ends this line; the rest, hyphen and all, starts the
                    // next.
                    core::stringw first = line;
                    // A visible hyphen is added to the first part: with "a" on the line and a soft
                    // hyphen between foo and bar, "a foo-" is stored and the next line starts with
                    // the soft hyphen and bar.
                    first.append(whitespace).append(word.slice(0, hyphen)).append(L'-');
                    brokenText_.push_back(first);
                    line = word.slice(hyphen, s32(word.size()) - hyphen);
                    length = widthOf(font, line);
                }
                else if (!tooWide && (length == 0 || length + w + s <= width))
                {
                    add(line, whitespace);
                    add(line, word);
                    length += s + w;
                }
                else
                {
                    // An empty line is not stored ahead of a word that is too wide, so a caption
                    // starting with such a word has no blank line on top.
                    if (length != 0 || !tooWide)
                        brokenText_.push_back(line);
                    // The blanks between the two words are dropped here, so a wrapped line does
                    // not begin with them.
                    line = word;
                    length = w;
                }
                word.clear();
                whitespace.clear();
            }
            if (c == L' ')
                add(whitespace, core::stringw(&c, 1));
            if (endsLine)
            {
                // Blanks before a line break are kept, unlike those at a wrap. Two breaks in a row
                // store an empty line: "a", LF, LF, "b" gives "a", "" and "b".
                add(line, whitespace);
                add(line, word);
                brokenText_.push_back(line);
                line.clear();
                word.clear();
                whitespace.clear();
                length = 0;
            }
        }
    }
    // Stores what is left, even when it is empty: a caption ending in a line break gets an empty
    // last line.
    add(line, whitespace);
    add(line, word);
    brokenText_.push_back(line);
}

void CGUIStaticText::draw()
{
    if (!visible_)
        return;
    IGUISkin* skin = skinOf(*this);
    if (!skin)
        return;
    video::IVideoDriver* driver = driverOf(*this);
    core::recti frame = absoluteRect_;
    if (background_)
    {
        // Taken from the skin at each draw, so the background follows a change of skin until a
        // colour is set.
        if (!overrideBackgroundColorEnabled_)
            backgroundColor_ = skin->getColor(GUI_COLOR_3D_FACE);
        if (driver)
            driver->draw2DRectangle(backgroundColor_, frame, &absoluteClippingRect_);
    }
    if (border_)
    {
        skin->draw3DSunkenPane(this, video::SColor(0), true, false, frame, &absoluteClippingRect_);
        frame.UpperLeftCorner.X += skin->getSize(GUI_SIZE_TEXT_DISTANCE_X);
    }
    // Held for the draw: a call made from inside one of its draw calls may let go of the override font or the
    // skin's.
    const RefPtr<IGUIFont> font(getActiveFont());
    if (!text_.empty() && font)
    {
        const video::SColor color = overrideColorEnabled_ ? overrideColor_
                                    : isEnabled()         ? skin->getColor(GUI_COLOR_BUTTON_TEXT)
                                                          : skin->getColor(GUI_COLOR_GRAY_TEXT);
        // A null clip lets the text run past the element.
        const core::recti* clip = restrainTextInside_ ? &absoluteClippingRect_ : nullptr;
        const bool centredAcross = horizontalAlignment_ == GUI_ALIGNMENT_CENTER;
        if (!wordWrap_)
        {
            // The text is moved up from the bottom edge by one line height.
            if (verticalAlignment_ == GUI_ALIGNMENT_LOWER_RIGHT)
                frame.UpperLeftCorner.Y = frame.LowerRightCorner.Y - lineHeight(*font);
            if (horizontalAlignment_ == GUI_ALIGNMENT_LOWER_RIGHT)
                frame.UpperLeftCorner.X = frame.LowerRightCorner.X - s32(font->getDimension(text_.chars()).Width);
            font->draw(text_, frame, color, centredAcross, verticalAlignment_ == GUI_ALIGNMENT_CENTER, clip);
        }
        else
        {
            // Must come before the lines are taken below, as it replaces them.
            if (font.get() != lastBreakFont_)
                breakText();
            // Marks the walk as running for as long as it lives, which is what makes breakText
            // keep the lines instead of clearing them.
            const auto walking = walkedText_.run();
            // The lines as they are now, even when a call made while one of them is drawn breaks the text anew.
            const std::span<const core::stringw> lines(brokenText_.begin(), brokenText_.size());
            const s32 height = lineHeight(*font), total = height * s32(lines.size());
            core::recti line = frame;
            // In a frame from 0 to 100, three lines of 14 make 42 and start at 50 - 21 = 29.
            if (verticalAlignment_ == GUI_ALIGNMENT_CENTER)
                line.UpperLeftCorner.Y = (line.UpperLeftCorner.Y + line.LowerRightCorner.Y) / 2 - total / 2;
            else if (verticalAlignment_ == GUI_ALIGNMENT_LOWER_RIGHT)
                line.UpperLeftCorner.Y = line.LowerRightCorner.Y - total;
            for (const core::stringw& text : lines)
            {
                // Worked out for each line from the frame, since the lines differ in width.
                if (horizontalAlignment_ == GUI_ALIGNMENT_LOWER_RIGHT)
                    line.UpperLeftCorner.X = frame.LowerRightCorner.X - widthOf(*font, text);
                font->draw(text, line, color, centredAcross, false, clip);
                // Both edges move together, so each line is drawn in a rectangle of the same
                // height.
                line.UpperLeftCorner.Y += height;
                line.LowerRightCorner.Y += height;
            }
        }
    }
    // Children come last and so appear over the text.
    IGUIElement::draw();
}

void CGUIStaticText::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    IGUIElement::serializeAttributes(out, options);
    out->addBool("Border", border_);
    out->addBool("OverrideColorEnabled", overrideColorEnabled_);
    out->addBool("OverrideBGColorEnabled", overrideBackgroundColorEnabled_);
    out->addBool("WordWrap", wordWrap_);
    out->addBool("Background", background_);
    out->addBool("RightToLeft", rightToLeft_);
    out->addBool("RestrainTextInside", restrainTextInside_);
    out->addColor("OverrideColor", overrideColor_);
    out->addColor("BGColor", backgroundColor_);
    out->addEnumValue("HTextAlign", horizontalAlignment_, GUIAlignmentNames);
    out->addEnumValue("VTextAlign", verticalAlignment_, GUIAlignmentNames);
}

void CGUIStaticText::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    IGUIElement::deserializeAttributes(in, options);
    border_ = in->getBool("Border");
    enableOverrideColor(in->getBool("OverrideColorEnabled"));
    // Assigned directly, as setBackgroundColor would switch on the override and the background
    // whatever the file says.
    overrideBackgroundColorEnabled_ = in->getBool("OverrideBGColorEnabled");
    wordWrap_ = in->getBool("WordWrap");
    background_ = in->getBool("Background");
    rightToLeft_ = in->getBool("RightToLeft");
    restrainTextInside_ = in->getBool("RestrainTextInside");
    // Set without setOverrideColor, which would undo the flag read above.
    overrideColor_ = in->getColor("OverrideColor");
    backgroundColor_ = in->getColor("BGColor");
    setTextAlignment(EGUIAlignment(in->getEnumIndex("HTextAlign", GUIAlignmentNames)),
                     EGUIAlignment(in->getEnumIndex("VTextAlign", GUIAlignmentNames)));
    // Once all keys are in, so that the lines follow the direction and border that were read.
    breakText();
}

} // namespace kel::gui
