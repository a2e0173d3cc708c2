/*
 * Declares a text label that can wrap its caption and override the skin's font and colours. It
 * keeps the caption's broken lines between draws, so setters that change the text, font, direction
 * or wrap mode break it again, while those for colour and alignment just store their values. A
 * draw works from the stored lines and breaks them itself when the active font has changed.
 */
#pragma once

#include "core/KeptDuringRun.h"
#include "kel/core/array.h"
#include "kel/gui/IGUIStaticText.h"

namespace kel::gui
{

class CGUIStaticText : public IGUIStaticText
{
public:
    CGUIStaticText(const wchar* text, bool border, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                   const core::recti& rectangle, bool background = false);

    void setOverrideFont(IGUIFont* font = nullptr) override;
    IGUIFont* getOverrideFont() const override { return overrideFont_.get(); }
    // The override font if one is set, else the skin's default font; it may be null.
    IGUIFont* getActiveFont() const override;
    void setOverrideColor(video::SColor color) override;
    video::SColor getOverrideColor() const override { return overrideColor_; }
    void enableOverrideColor(bool enable) override { overrideColorEnabled_ = enable; }
    bool isOverrideColorEnabled() const override { return overrideColorEnabled_; }
    void setBackgroundColor(video::SColor color) override;
    void setDrawBackground(bool draw) override { background_ = draw; }
    video::SColor getBackgroundColor() const override { return backgroundColor_; }
    bool isDrawBackgroundEnabled() const override { return background_; }
    void setDrawBorder(bool draw) override { border_ = draw; }
    bool isDrawBorderEnabled() const override { return border_; }
    void setTextAlignment(EGUIAlignment horizontal, EGUIAlignment vertical) override;
    void setWordWrap(bool enable) override;
    bool isWordWrapEnabled() const override { return wordWrap_; }
    // Both size queries measure the stored lines when word wrap is on and the whole caption when
    // it is off, and give 0 without a font.
    s32 getTextHeight() const override;
    s32 getTextWidth() const override;
    void setTextRestrainedInside(bool restrain) override { restrainTextInside_ = restrain; }
    bool isTextRestrainedInside() const override { return restrainTextInside_; }
    void setRightToLeft(bool rightToLeft) override;
    bool isRightToLeft() const override { return rightToLeft_; }

    void setText(const wchar* text) override;
    void updateAbsolutePosition() override;
    void draw() override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

    /// The lines of the last break, in the order they are drawn.
    const core::array<core::stringw>& getBrokenText() const { return brokenText_; }

private:
    // Does nothing while word wrap is off. Whoever changes something the lines depend on calls it
    // after storing the new value, since it reads the members.
    void breakText();
    void breakLines(IGUIFont& font, s32 width, bool forward);
    s32 lineHeight(IGUIFont& font) const;

    EGUIAlignment horizontalAlignment_ = GUI_ALIGNMENT_UPPER_LEFT;
    EGUIAlignment verticalAlignment_ = GUI_ALIGNMENT_UPPER_LEFT;
    bool border_;
    // Kept apart from the colour, so the override can be switched off and on again without losing
    // it.
    bool overrideColorEnabled_ = false;
    // While false, draw overwrites backgroundColor_ with the skin's colour whenever it paints the
    // background.
    bool overrideBackgroundColorEnabled_ = false;
    bool wordWrap_ = false;
    bool background_;
    // When false, the text is drawn without a clipping rectangle.
    bool restrainTextInside_ = true;
    bool rightToLeft_ = false;
    video::SColor overrideColor_{0x65FFFFFF};
    video::SColor backgroundColor_{0x65D2D2D2};
    RefPtr<IGUIFont> overrideFont_;
    // Only compared, never followed: the font the lines were measured with.
    const IGUIFont* lastBreakFont_ = nullptr;
    // Up to date only while word wrap is on; otherwise it may hold the lines of an earlier break.
    core::array<core::stringw> brokenText_;
    // The lines that a draw in progress walks, kept here when a call made during that draw breaks the text
    // anew, and freed once the outermost draw returns.
    core::KeptDuringRun<core::array<core::stringw>> walkedText_;
};

} // namespace kel::gui
