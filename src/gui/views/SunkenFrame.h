#pragma once

#include "kel/gui/IGUISkin.h"

namespace kel::gui
{

/// Four one-pixel lines around `area`: dark on the top and left, light on the right and bottom.
inline void drawSunkenFrame(IGUISkin& skin, IGUIElement* element, const core::recti& area, const core::recti* clip)
{
    const s32 x1 = area.UpperLeftCorner.X, y1 = area.UpperLeftCorner.Y;
    const s32 x2 = area.LowerRightCorner.X, y2 = area.LowerRightCorner.Y;
    const video::SColor dark = skin.getColor(GUI_COLOR_3D_SHADOW);
    const video::SColor light = skin.getColor(GUI_COLOR_3D_HIGHLIGHT);
    skin.draw2DRectangle(element, dark, {x1, y1, x2, y1 + 1}, clip);
    skin.draw2DRectangle(element, dark, {x1, y1, x1 + 1, y2}, clip);
    skin.draw2DRectangle(element, light, {x2 - 1, y1, x2, y2}, clip);
    skin.draw2DRectangle(element, light, {x1, y2 - 1, x2, y2}, clip);
}

} // namespace kel::gui
