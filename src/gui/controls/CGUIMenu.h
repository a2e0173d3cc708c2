#pragma once

#include "gui/controls/CGUIContextMenu.h"

namespace kel::gui
{

/// A menu bar across the top of its parent (below a window's title bar): the items lie left to right and
/// their sub menus drop down below them. A press on the bar opens the sub menu under the mouse and takes the
/// focus; while the bar holds it, the mouse moves the open sub menu along the bar. The bar never closes or
/// removes itself.
class CGUIMenu : public CGUIContextMenu
{
public:
    CGUIMenu(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::recti& rectangle);

    bool OnEvent(const SEvent& event) override;
    /// Keeps the bar as wide as its parent.
    void updateAbsolutePosition() override;
    void draw() override;
    void recalculateSize() override;
    core::recti getItemHighlightRect(u32 item, const core::recti& absoluteRect) const override;
    core::recti getItemTextRect(u32 item, const core::recti& absoluteRect) const override
    {
        return getItemHighlightRect(item, absoluteRect);
    }

protected:
    /// Below the item, as wide as the sub menu's own layout made it.
    void placeSubMenu(SGUIMenuItem& item) override;

private:
    bool onMouse(const SEvent::SMouseInput& mouse);

    // The bar's height at its last layout with a font, where the sub menus drop down.
    s32 laidOutHeight_ = 0;
};

} // namespace kel::gui
