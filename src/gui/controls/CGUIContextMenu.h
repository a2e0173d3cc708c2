#pragma once

#include "kel/core/array.h"
#include "kel/gui/IGUIContextMenu.h"
#include "kel/gui/IGUIFont.h"

namespace kel::gui
{

class CGUIContextMenu : public IGUIContextMenu
{
public:
    /// Sub menus are made with neither: they never hold the focus.
    CGUIContextMenu(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::recti& rectangle,
                    bool getFocus = true, bool allowFocus = true);

    void setCloseHandling(EGUIContextMenuClose onClose) override { closeHandling_ = onClose; }
    EGUIContextMenuClose getCloseHandling() const override { return closeHandling_; }
    u32 getItemCount() const override { return items_.size(); }
    u32 addItem(const wchar* text, s32 commandId = -1, bool enabled = true, bool hasSubMenu = false,
                bool checked = false, bool autoChecking = false) override;
    u32 insertItem(u32 index, const wchar* text, s32 commandId = -1, bool enabled = true, bool hasSubMenu = false,
                   bool checked = false, bool autoChecking = false) override;
    s32 findItemWithCommandId(s32 commandId, u32 startIndex = 0) const override;
    void addSeparator() override;
    const wchar* getItemText(u32 index) const override;
    void setItemText(u32 index, const wchar* text) override;
    bool isItemEnabled(u32 index) const override;
    void setItemEnabled(u32 index, bool enabled) override;
    void setItemChecked(u32 index, bool checked) override;
    bool isItemChecked(u32 index) const override;
    void removeItem(u32 index) override;
    void removeAllItems() override;
    s32 getSelectedItem() const override { return highlighted_; }
    s32 getItemCommandId(u32 index) const override;
    void setItemCommandId(u32 index, s32 id) override;
    IGUIContextMenu* getSubMenu(u32 index) const override;
    void setItemAutoChecking(u32 index, bool autoChecking) override;
    bool getItemAutoChecking(u32 index) const override;
    void setEventParent(IGUIElement* parent) override;
    void setSubMenu(u32 index, IGUIContextMenu* menu) override;

    bool OnEvent(const SEvent& event) override;
    void draw() override;
    /// Hiding or showing clears the highlight and closes the sub menus.
    void setVisible(bool visible) override;
    /// Moved on the screen, the menu opens its sub menus again on the side where they fit.
    void updateAbsolutePosition() override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

    /// Lays the items out with the skin's menu font and sizes the menu; nothing without that font.
    virtual void recalculateSize();
    /// Highlights the item under the point, asking an open sub menu first; false when no item was hit.
    virtual bool highlight(const core::vector2di& point, bool canOpenSubMenu);
    /// 0 when the click hit nothing usable, 1 when an item was selected (and reported), 2 for an item that
    /// cannot be selected.
    virtual u32 sendClick(const core::vector2di& point);
    /// Where an item lies, for a menu whose absolute rect is `absoluteRect`.
    virtual core::recti getItemHighlightRect(u32 item, const core::recti& absoluteRect) const;
    virtual core::recti getItemTextRect(u32 item, const core::recti& absoluteRect) const;
    /// True when `menu` is this menu or opens from one of its items, at any depth.
    bool reaches(const CGUIContextMenu* menu) const;
    bool isAnySubMenuVisible() const;
    void closeAllSubMenus();
    /// The width the last layout gave the menu.
    s32 getLaidOutWidth() const { return laidOutWidth_; }
    /// The offset of the item from the menu's top (a bar's: its left) edge, and its size.
    s32 getItemPosition(u32 index) const { return index < items_.size() ? items_[index].position : 0; }
    core::dimension2du getItemDimension(u32 index) const
    {
        return index < items_.size() ? items_[index].dimension : core::dimension2du(0, 0);
    }

protected:
    struct SGUIMenuItem
    {
        core::stringw text;
        bool isSeparator = false;
        bool enabled = true;
        bool checked = false;
        bool autoChecking = false;
        // Measured with `measureFont_`; kept until the text or the font changes.
        bool measured = false;
        core::dimension2du textSize{0, 0};
        core::dimension2du dimension{0, 0};
        s32 position = 0;
        RefPtr<CGUIContextMenu> subMenu;
        s32 commandId = -1;
    };

    /// For the menu bar, which is a menu of another type.
    CGUIContextMenu(EGUIElementType type, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                    const core::recti& rectangle, bool getFocus, bool allowFocus);

    IGUIFont* menuFont() const;
    /// The item's measured size in `font`, measured again only when its text or the font changed.
    core::dimension2du measure(SGUIMenuItem& item, IGUIFont* font);
    /// Puts the item's sub menu beside the item, on the side of the screen where it fits.
    virtual void placeSubMenu(SGUIMenuItem& item);
    /// Places `menu` again wherever it is an item's sub menu of this one.
    void placeSubMenuOf(const CGUIContextMenu* menu);
    void placeSubMenus();
    /// What decides the side a sub menu opens on: this menu's absolute left edge and the screen's right edge.
    core::vector2di placement() const;
    /// Lays out the last item alone when the rest stays as it is; false when the whole menu must be done.
    bool layoutAppended();
    /// Lays the menu out again after a change that memory could not hold was undone; a layout that runs out
    /// too leaves the items where the last one put them.
    void relayoutAfterFailure();
    /// The draw step's check for a new skin font: true when it changed, and then the layout was redone.
    bool followFont();
    /// The element that gets this menu's events: the event parent, else the parent.
    IGUIElement* receiver() const { return eventParent_ ? eventParent_ : parent_; }

    core::array<SGUIMenuItem> items_;
    core::vector2di position_;
    IGUIElement* eventParent_ = nullptr;
    RefPtr<IGUIFont> lastFont_;
    RefPtr<IGUIFont> measureFont_;
    EGUIContextMenuClose closeHandling_ = GUI_MENU_CLOSE_REMOVE;
    s32 highlighted_ = -1;
    u32 changeTime_ = 0;
    bool allowFocus_;
    s32 laidOutWidth_;
    // Where the next item would go, or -1 while the layout has no items to add to.
    s32 laidOutEnd_ = -1;
    // Reading a file lays the items out once, after the last.
    bool deferLayout_ = false;
    // The `placement` the sub menus were last placed for.
    core::vector2di placedFor_{0, 0};

private:
    /// Reports the loss of the focus and applies the close handling unless the receiver used it up.
    void close();
    bool valid(u32 index) const { return index < items_.size(); }
};

} // namespace kel::gui
