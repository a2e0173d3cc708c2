/*
 * Declares a tool bar element that gets its buttons through addButton and overrides event
 * handling, position updates and drawing; its one field of its own, buttonX_, starts at 5 for each
 * bar.
 */
#pragma once

#include "kel/gui/IGUIToolBar.h"

namespace kel::gui
{

class CGUIToolBar : public IGUIToolBar
{
public:
    CGUIToolBar(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::recti& rectangle);

    IGUIButton* addButton(s32 id = -1, const wchar* text = nullptr, const wchar* toolTipText = nullptr,
                          video::ITexture* image = nullptr, video::ITexture* pressedImage = nullptr,
                          bool isPushButton = false, bool useAlphaChannel = false) override;

    bool OnEvent(const SEvent& event) override;
    void updateAbsolutePosition() override;
    void draw() override;

private:
    s32 buttonX_ = 5;
};

} // namespace kel::gui
