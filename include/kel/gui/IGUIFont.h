#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/SColor.h"
#include "kel/core/dimension2d.h"
#include "kel/core/rect.h"
#include "kel/core/string.h"

namespace kel::gui
{

/// What kind of font answers `getType`.
enum EGUIFontType : s32
{
    /// A bitmap font whose glyphs are sprites of a sprite bank (`IGUIBitmapFont`).
    GUI_FONT_TYPE_BITMAP = 0,
    /// A font of another kind.
    GUI_FONT_TYPE_CUSTOM = 3,
};

/// Draws and measures wide text in pixels. "\r\n", "\r" and "\n" each break a line.
class IGUIFont : public virtual IReferenceCounted
{
public:
    /// Draws the text from the rectangle's upper-left corner, or centred in it; `clip` only cuts.
    virtual void draw(const core::stringw& text, const core::recti& position, video::SColor color, bool hcenter = false,
                      bool vcenter = false, const core::recti* clip = nullptr) = 0;
    /// The width of the widest line and the height of all lines; an empty text is one line high.
    virtual core::dimension2du getDimension(const wchar* text) const = 0;
    /// The index of the character at `pixelX` from the text's start, or -1 past its end or for an empty text.
    virtual s32 getCharacterFromPos(const wchar* text, s32 pixelX) const = 0;
    virtual EGUIFontType getType() const { return GUI_FONT_TYPE_CUSTOM; }
    /// Pixels added after every character.
    virtual void setKerningWidth(s32 kerning) = 0;
    virtual void setKerningHeight(s32 kerning) = 0;
    /// The global kerning width plus `thisLetter`'s overhang plus `previousLetter`'s underhang.
    virtual s32 getKerningWidth(const wchar* thisLetter = nullptr, const wchar* previousLetter = nullptr) const = 0;
    virtual s32 getKerningHeight() const = 0;
    /// Characters that advance the pen without being drawn; a space at first, null for none.
    virtual void setInvisibleCharacters(const wchar* characters) = 0;
};

} // namespace kel::gui
