#pragma once

#include "kel/core/IOSServices.h"
#include "kel/core/array.h"
#include "kel/gui/IGUIEditBox.h"
#include "kel/gui/IGUIFont.h"

#include <vector>

namespace kel::gui
{

class CGUIEditBox : public IGUIEditBox
{
public:
    CGUIEditBox(const wchar* text, bool border, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                const core::recti& rectangle);

    void setOverrideFont(IGUIFont* font = nullptr) override;
    IGUIFont* getOverrideFont() const override { return overrideFont_.get(); }
    IGUIFont* getActiveFont() const override;
    void setOverrideColor(video::SColor color) override;
    video::SColor getOverrideColor() const override { return overrideColor_; }
    void enableOverrideColor(bool enable) override { overrideColorEnabled_ = enable; }
    bool isOverrideColorEnabled() const override { return overrideColorEnabled_; }
    void setDrawBackground(bool draw) override { background_ = draw; }
    void setDrawBorder(bool border) override;
    void setTextAlignment(EGUIAlignment horizontal, EGUIAlignment vertical) override;
    void setWordWrap(bool enable) override;
    bool isWordWrapEnabled() const override { return wordWrap_; }
    void setMultiLine(bool enable) override;
    bool isMultiLineEnabled() const override { return multiLine_; }
    void setAutoScroll(bool enable) override { autoScroll_ = enable; }
    bool isAutoScrollEnabled() const override { return autoScroll_; }
    void setPasswordBox(bool passwordBox, wchar passwordChar = L'*') override;
    bool isPasswordBox() const override { return passwordBox_; }
    core::dimension2du getTextDimension() override;
    void setMax(u32 max) override;
    u32 getMax() const override { return maxChars_; }

    bool OnEvent(const SEvent& event) override;
    void updateAbsolutePosition() override;
    void draw() override;
    void setText(const wchar* text) override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

    /// The line table of the last break, for a look from outside.
    const core::array<core::stringw>& getLines() const { return lines_; }
    const core::array<s32>& getLineStarts() const { return lineStarts_; }

private:
    // Layout. A password box always lays out one line of its mask; otherwise, with word wrap or multiple
    // lines, the line table. A line's column is its character index in the line text, which in a wrapped box
    // without multiple lines skips the line breaks the text still holds.
    void breakText();
    bool lined() const { return !passwordBox_ && (wordWrap_ || multiLine_); }
    s32 lineCount() const { return lined() ? s32(lines_.size()) : 1; }
    const core::stringw& lineText(s32 line) const;
    s32 lineStart(s32 line) const { return lined() ? lineStarts_[u32(line)] : 0; }
    s32 lineOfPosition(s32 position) const;
    s32 columnOf(s32 line, s32 position) const;
    s32 positionOf(s32 line, s32 column) const;
    void layoutLine(s32 line);
    void updateTextArea();
    void scrollToCursor();
    s32 positionFromPoint(s32 x, s32 y);
    /// Brings cursor and marking inside the text, telling nobody.
    void keepPositionsInText();

    // Input.
    bool processKey(const SEvent::SKeyInput& key);
    bool processControlKey(const SEvent::SKeyInput& key, s32& newBegin, s32& newEnd, bool& changed);
    bool processMouse(const SEvent::SMouseInput& mouse);
    void inputChar(wchar c);
    void sendEditEvent(EGUIEventType type) { sendToParent(type); }
    void setTextMarkers(s32 begin, s32 end);
    /// Replaces the characters from `begin` to `end` with `insert`.
    void replace(s32 begin, s32 end, const core::stringw& insert);
    void copyMarking() const;
    s32 markStart() const { return std::min(markBegin_, markEnd_); }
    s32 markStop() const { return std::max(markBegin_, markEnd_); }
    bool hasMarking() const { return markBegin_ != markEnd_; }
    s32 length() const { return s32(text_.size()); }
    void afterEdit();

    bool dragMarking_ = false;
    bool border_;
    bool background_ = true;
    bool overrideColorEnabled_ = false;
    s32 markBegin_ = 0;
    s32 markEnd_ = 0;
    video::SColor overrideColor_{101, 255, 255, 255};
    RefPtr<IGUIFont> overrideFont_;
    // Only compared, never followed: the font the lines were measured with.
    const IGUIFont* breakFont_ = nullptr;
    // Counts the breaks of the text, so that a draw sees a change made by a call from inside it.
    u32 breaks_ = 0;
    RefPtr<IOSServices> osServices_;
    u32 blinkStart_ = 0;
    s32 cursor_ = 0;
    s32 scrollX_ = 0;
    s32 scrollY_ = 0;
    u32 maxChars_ = 0;
    bool wordWrap_ = false;
    bool multiLine_ = false;
    bool autoScroll_ = true;
    bool passwordBox_ = false;
    wchar passwordChar_ = L'*';
    EGUIAlignment horizontalAlignment_ = GUI_ALIGNMENT_UPPER_LEFT;
    EGUIAlignment verticalAlignment_ = GUI_ALIGNMENT_CENTER;
    core::array<core::stringw> lines_;
    core::array<s32> lineStarts_;
    // Per line, the text positions of line breaks that end no line (word wrap without multiple lines).
    std::vector<std::vector<s32>> droppedBreaks_;
    mutable core::stringw mask_;
    core::recti lineRect_{0, 0, 1, 1};
    core::recti textArea_;
};

} // namespace kel::gui
