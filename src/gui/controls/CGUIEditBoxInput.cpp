// The edit box under the keyboard and the mouse: the key table, marking, typing within the limit and the
// clipboard.

#include "core/Utf8.h"
#include "gui/ElementEnvironment.h"
#include "gui/controls/CGUIEditBox.h"

#include "kel/core/SystemClock.h"
#include "kel/gui/IGUIEnvironment.h"

namespace kel::gui
{

// Turns input events into changes of the text, `cursor_` and the marking from `markBegin_` to
// `markEnd_`. Keys go through `processKey`, the mouse through `processMouse`, and whatever they
// decline falls to the base element. Key handlers gather the new marking in local values and
// commit it once through `setTextMarkers`, which tells the parent. `replace` alters only the text,
// so its callers must move `cursor_` themselves and let `afterEdit` break the lines again. All
// positions are character indices into `text_`.
bool CGUIEditBox::OnEvent(const SEvent& event)
{
    if (isEnabled())
    {
        // The handlers send events to the parent, whose reaction may release this box; this
        // reference keeps it alive while they run.
        const RefPtr<IGUIElement> self(this);
        switch (event.EventType)
        {
        case EVENT_GUI:
            if (event.GUIEvent.EventType == GUI_EVENT_FOCUS_LOST && event.GUIEvent.Caller == this)
            {
                dragMarking_ = false;
                setTextMarkers(0, 0);
            }
            break;
        case EVENT_KEY_INPUT:
            if (event.KeyInput.PressedDown && processKey(event.KeyInput))
                return true;
            break;
        case EVENT_MOUSE_INPUT:
            if (processMouse(event.MouseInput))
                return true;
            break;
        default:
            break;
        }
    }
    return IGUIElement::OnEvent(event);
}

void CGUIEditBox::setTextMarkers(s32 begin, s32 end)
{
    // The raw ends are compared, so going from (2, 5) to (5, 2) still sends an event although the
    // same characters stay marked.
    if (begin == markBegin_ && end == markEnd_)
        return;
    markBegin_ = begin;
    markEnd_ = end;
    sendEditEvent(GUI_EVENT_EDITBOX_MARKING_CHANGED);
}

// Needs 0 <= begin <= end <= length. Equal ends insert, and an empty `insert` deletes. With
// "abcd", 1, 3 and "X", the head "a", the "X" and the tail "d" give "aXd".
void CGUIEditBox::replace(s32 begin, s32 end, const core::stringw& insert)
{
    core::stringw text = text_.slice(0, begin);
    text.append(insert).append(text_.slice(end, length() - end));
    text_ = std::move(text);
}

void CGUIEditBox::afterEdit()
{
    // The break comes first so that scrolling works with the lines of the new text.
    breakText();
    if (autoScroll_)
        scrollToCursor();
}

void CGUIEditBox::inputChar(wchar c)
{
    keepPositionsInText();
    // The limit is on the text the character makes, so a character may replace a marking in a full box.
    const s32 removed = hasMarking() ? markStop() - markStart() : 0;
    // A limit of 0 means none. With a limit of 5 and 5 characters, a marking of 2 gives 5 - 2 + 1
    // = 4 and the character goes in; without a marking the sum is 6 and it doesn't.
    if (c != 0 && (maxChars_ == 0 || u32(length() - removed + 1) <= maxChars_))
    {
        const core::stringw typed(&c, 1);
        if (hasMarking())
        {
            const s32 begin = markStart();
            replace(begin, markStop(), typed);
            cursor_ = begin + 1;
        }
        else
        {
            replace(cursor_, cursor_, typed);
            ++cursor_;
        }
        blinkStart_ = SystemClock::getTime();
        setTextMarkers(0, 0);
    }
    afterEdit();
    sendEditEvent(GUI_EVENT_EDITBOX_CHANGED);
}

// The clipboard holds UTF-8, so every character goes there whole whatever the locale.
void CGUIEditBox::copyMarking() const
{
    // `osServices_` is used unchecked here, so callers test it first. The temporary UTF-8 string
    // lives until the call returns, which keeps the `chars()` pointer valid during it.
    osServices_->copyToClipboard(core::toUtf8(text_.slice(markStart(), markStop() - markStart())).chars());
}

// Returns whether the key was taken. The marking and `changed` come back through the references,
// and `processKey` applies them; on false they are untouched.
bool CGUIEditBox::processControlKey(const SEvent::SKeyInput& key, s32& newBegin, s32& newEnd, bool& changed)
{
    const s32 anchor = hasMarking() ? markBegin_ : cursor_;
    switch (key.Key)
    {
    case KEY_A:
        newBegin = 0;
        newEnd = length();
        return true;
    case KEY_C:
        // `text_` holds the real characters rather than the mask, so a password box keeps them off
        // the clipboard. The key counts as handled all the same.
        if (!passwordBox_ && osServices_ && hasMarking())
            copyMarking();
        return true;
    case KEY_X:
        if (!passwordBox_ && osServices_ && hasMarking())
        {
            copyMarking();
            const s32 begin = markStart();
            replace(begin, markStop(), core::stringw());
            cursor_ = begin;
            newBegin = newEnd = 0;
            changed = true;
        }
        return true;
    case KEY_V:
        if (osServices_)
        {
            if (const c8* pasted = osServices_->getTextFromClipboard())
            {
                const core::stringw insert = core::fromUtf8(pasted);
                const s32 begin = hasMarking() ? markStart() : cursor_;
                const s32 end = hasMarking() ? markStop() : cursor_;
                // A paste goes in whole or not at all. With a limit of 10, 8 characters and 3 of
                // them marked, 5 pasted ones fit (8 - 3 + 5 = 10) but 6 do not.
                if (maxChars_ == 0 || u32(length() - (end - begin) + s32(insert.size())) <= maxChars_)
                {
                    replace(begin, end, insert);
                    cursor_ = begin + s32(insert.size());
                }
            }
            newBegin = newEnd = 0;
            changed = true;
        }
        return true;
    case KEY_HOME:
        if (key.Shift)
        {
            newBegin = anchor;
            newEnd = 0;
        }
        else
            newBegin = newEnd = 0;
        cursor_ = 0;
        return true;
    case KEY_END:
        if (key.Shift)
        {
            newBegin = anchor;
            newEnd = length();
        }
        else
            newBegin = newEnd = 0;
        cursor_ = length();
        return true;
    default:
        return false;
    }
}

bool CGUIEditBox::processKey(const SEvent::SKeyInput& key)
{
    // The edits below use cursor and marking as indices without further checks, so they must lie
    // inside the text first.
    keepPositionsInText();
    // Starting from the current marking lets keys that don't touch it, such as copying, pass
    // through `setTextMarkers` without an event.
    s32 newBegin = markBegin_, newEnd = markEnd_;
    bool changed = false;
    const u32 now = SystemClock::getTime();
    // The anchor of a marking made with Shift is where it began, or the cursor when there is none.
    const s32 anchor = hasMarking() ? markBegin_ : cursor_;
    // Moves the cursor, extending the marking with Shift and clearing it otherwise. From cursor 4
    // in one line of 9 characters, Shift+End marks (4, 9), and Shift+Home then marks (4, 0),
    // because the anchor stays at 4.
    const auto mark = [&](s32 target)
    {
        if (key.Shift)
        {
            newBegin = anchor;
            newEnd = target;
        }
        else
            newBegin = newEnd = 0;
        cursor_ = target;
    };

    if (key.Control)
    {
        // Tested before the control keys, whose default case would decline it and leave the
        // backslash untyped.
        if (key.Char == L'\\')
        {
            inputChar(L'\\');
            return true;
        }
        if (!processControlKey(key, newBegin, newEnd, changed))
            return false;
    }
    else
        switch (key.Key)
        {
        case KEY_BACKSPACE:
        case KEY_DELETE:
            if (text_.empty())
                break;
            if (hasMarking())
            {
                const s32 begin = markStart();
                replace(begin, markStop(), core::stringw());
                cursor_ = begin;
            }
            else if (key.Key == KEY_BACKSPACE)
            {
                // At position 0 there is nothing to remove, and the test keeps -1 from reaching
                // `replace`.
                if (cursor_ > 0)
                    replace(cursor_ - 1, cursor_, core::stringw());
                cursor_ = std::max(0, cursor_ - 1);
            }
            else if (cursor_ < length())
                replace(cursor_, cursor_ + 1, core::stringw());
            cursor_ = std::min(cursor_, length());
            blinkStart_ = now;
            newBegin = newEnd = 0;
            changed = true;
            break;
        case KEY_RETURN:
            if (multiLine_)
            {
                inputChar(L'\n');
                return true;
            }
            if (autoScroll_)
                scrollToCursor();
            sendEditEvent(GUI_EVENT_EDITBOX_ENTER);
            return true;
        case KEY_LEFT:
        case KEY_RIGHT:
        {
            const s32 step = key.Key == KEY_LEFT ? -1 : 1;
            const s32 target = cursor_ + step;
            if (key.Shift)
            {
                // At either end of the text the cursor stays put, and with Shift the marking stays
                // as it was.
                if (target >= 0 && target <= length())
                {
                    newBegin = hasMarking() ? markBegin_ : cursor_;
                    newEnd = target;
                }
            }
            else
                newBegin = newEnd = 0;
            if (target >= 0 && target <= length())
                cursor_ = target;
            blinkStart_ = now;
            break;
        }
        case KEY_HOME:
        case KEY_END:
        {
            s32 target = key.Key == KEY_HOME ? 0 : length();
            const s32 line = lineOfPosition(cursor_);
            // With a line table, the keys go to the ends of the cursor's line instead of the whole
            // text. `positionOf` is needed because a wrapped line's column can skip breaks that
            // the text still holds.
            if (lined() && line >= 0)
                target = key.Key == KEY_HOME ? lineStart(line) : positionOf(line, s32(lineText(line).size()));
            mark(target);
            blinkStart_ = now;
            break;
        }
        case KEY_UP:
        case KEY_DOWN:
        {
            if (!(multiLine_ || (wordWrap_ && lines_.size() > 1)) || !lined())
                return false;
            const s32 line = lineOfPosition(cursor_);
            const s32 next = key.Key == KEY_UP ? line - 1 : line + 1;
            s32 target = cursor_;
            if (line >= 0 && next >= 0 && next < lineCount())
            {
                // The column is cut to the next line's length: from column 8 to a line of 5
                // characters it becomes 5. The 8 isn't remembered for the next move.
                const s32 column = columnOf(line, cursor_);
                target = positionOf(next, std::min(column, s32(lineText(next).size())));
            }
            mark(target);
            break;
        }
        case KEY_ESCAPE:
        case KEY_TAB:
        case KEY_SHIFT:
            return false;
        default:
            if (key.Key >= KEY_F1 && key.Key <= KEY_F24)
                return false;
            // `inputChar` clears the marking and sends the change itself, so the common ending
            // below is skipped.
            inputChar(key.Char);
            return true;
        }

    setTextMarkers(newBegin, newEnd);
    if (changed)
    {
        afterEdit();
        sendEditEvent(GUI_EVENT_EDITBOX_CHANGED);
    }
    else if (autoScroll_)
        scrollToCursor();
    return true;
}

bool CGUIEditBox::processMouse(const SEvent::SMouseInput& mouse)
{
    const bool focus = hasFocus(*this);
    switch (mouse.Event)
    {
    case MOUSE_LEFT_PRESSED:
        if (!focus)
        {
            blinkStart_ = SystemClock::getTime();
            dragMarking_ = true;
            cursor_ = positionFromPoint(mouse.X, mouse.Y);
            setTextMarkers(cursor_, cursor_);
        }
        else
        {
            // A press outside the visible part of a focused box is declined before cursor or
            // marking change.
            if (!absoluteClippingRect_.isPointInside({mouse.X, mouse.Y}))
                return false;
            cursor_ = positionFromPoint(mouse.X, mouse.Y);
            // If a drag is still on, the press extends its marking from the old anchor; otherwise
            // a new, empty one starts at the cursor.
            const s32 anchor = dragMarking_ ? markBegin_ : cursor_;
            dragMarking_ = true;
            setTextMarkers(anchor, cursor_);
        }
        break;
    case MOUSE_MOVED:
        if (!dragMarking_)
            return false;
        cursor_ = positionFromPoint(mouse.X, mouse.Y);
        setTextMarkers(markBegin_, cursor_);
        break;
    case MOUSE_LEFT_RELEASED:
        if (!focus)
            return false;
        cursor_ = positionFromPoint(mouse.X, mouse.Y);
        // Without a drag begun in this box, a release moves only the cursor.
        if (dragMarking_)
            setTextMarkers(markBegin_, cursor_);
        dragMarking_ = false;
        break;
    default:
        return false;
    }
    if (autoScroll_)
        scrollToCursor();
    return true;
}

} // namespace kel::gui
