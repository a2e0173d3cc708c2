#pragma once

#include "kel/gui/IGUIFont.h"

namespace kel::gui
{

class IGUISpriteBank;

/// A font whose glyphs are sprites of a sprite bank, which may also hold the skin's icons.
class IGUIBitmapFont : public IGUIFont
{
public:
    EGUIFontType getType() const override { return GUI_FONT_TYPE_BITMAP; }
    /// The bank of the glyphs; not held for the caller.
    virtual IGUISpriteBank* getSpriteBank() const = 0;
    /// The sprite of the character, or of the character unmapped ones draw as.
    virtual u32 getSpriteIndexForCharacter(wchar c) const = 0;
};

} // namespace kel::gui
