#pragma once

#include "gui/controls/CGUIScrollBar.h"
#include "kel/core/array.h"
#include "kel/gui/IGUIFont.h"
#include "kel/gui/IGUIListBox.h"
#include "kel/gui/IGUISpriteBank.h"

#include <array>

namespace kel::gui
{

class CGUIListBox : public IGUIListBox
{
public:
    /// Without `clip` the list is clipped by the root only; with `moveOverSelect` the mouse selects the item
    /// it moves over, without events.
    CGUIListBox(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::recti& rectangle,
                bool clip = true, bool drawBackground = false, bool moveOverSelect = false);

    u32 getItemCount() const override { return items_.size(); }
    const wchar* getListItem(u32 index) const override;
    u32 addItem(const wchar* text) override { return addItem(text, -1); }
    u32 addItem(const wchar* text, s32 icon) override;
    void removeItem(u32 index) override;
    s32 getItemAt(s32 x, s32 y) const override;
    s32 getIcon(u32 index) const override { return valid(index) ? items_[index].icon : -1; }
    void setSpriteBank(IGUISpriteBank* bank) override { iconBank_ = bank; }
    void clear() override;
    s32 getSelected() const override { return selected_; }
    void setSelected(s32 index) override;
    void setSelected(const wchar* item) override;
    void setAutoScrollEnabled(bool scroll) override { autoScroll_ = scroll; }
    bool isAutoScrollEnabled() const override { return autoScroll_; }
    void setItemOverrideColor(u32 index, video::SColor color) override;
    void setItemOverrideColor(u32 index, EGUIListBoxColor colorType, video::SColor color) override;
    void clearItemOverrideColor(u32 index) override;
    void clearItemOverrideColor(u32 index, EGUIListBoxColor colorType) override;
    bool hasItemOverrideColor(u32 index, EGUIListBoxColor colorType) const override;
    video::SColor getItemOverrideColor(u32 index, EGUIListBoxColor colorType) const override;
    video::SColor getItemDefaultColor(EGUIListBoxColor colorType) const override;
    void setItem(u32 index, const wchar* text, s32 icon) override;
    s32 insertItem(u32 index, const wchar* text, s32 icon) override;
    void swapItems(u32 index1, u32 index2) override;
    void setItemHeight(s32 height) override;
    void setDrawBackground(bool draw) override { drawBackground_ = draw; }

    bool OnEvent(const SEvent& event) override;
    /// Also measures the rows again and sets the scroll bar.
    void updateAbsolutePosition() override;
    void draw() override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

    s32 getItemHeight() const { return itemHeight_; }
    IGUIScrollBar* getScrollBar() const { return scrollBar_.get(); }

private:
    struct SListBoxItemColor
    {
        bool use = false;
        video::SColor color{0};
    };
    struct SListBoxItem
    {
        core::stringw text;
        s32 icon = -1;
        std::array<SListBoxItemColor, GUI_LISTBOX_COLOR_COUNT> colors;
    };

    bool valid(u32 index) const { return index < items_.size(); }
    static bool validType(EGUIListBoxColor type) { return type >= 0 && type < GUI_LISTBOX_COLOR_COUNT; }
    void recalculateItemHeight();
    void scrollToSelected();
    void selectItemAt(s32 y, bool hoverOnly);
    void updateIconWidth(s32 icon);
    /// The two attribute names of a colour type; false for no type.
    static bool getColorAttributeNames(EGUIListBoxColor type, const c8*& useName, const c8*& colorName);
    bool onMouse(const SEvent::SMouseInput& mouse);
    bool onKey(const SEvent::SKeyInput& key);
    void typeAhead(wchar c);
    /// Reports to the parent, holding the list: the receiver may remove it.
    void notify(EGUIEventType type);
    video::SColor colorOf(const SListBoxItem& item, EGUIListBoxColor type) const;

    core::array<SListBoxItem> items_;
    s32 selected_ = -1;
    s32 itemHeight_ = 0;
    bool itemHeightFixed_ = false;
    s32 totalHeight_ = 0;
    s32 iconWidth_ = 0;
    RefPtr<IGUIFont> font_;
    RefPtr<IGUISpriteBank> iconBank_;
    RefPtr<CGUIScrollBar> scrollBar_;
    u32 selectTime_ = 0;
    u32 lastKeyTime_ = 0;
    core::stringw keyBuffer_;
    bool selecting_ = false;
    // The selection when the button went down: a click compares with it, not with what the drag selected.
    s32 pressSelected_ = -1;
    u32 pressSelectTime_ = 0;
    bool drawBackground_;
    bool moveOverSelect_;
    bool autoScroll_ = true;
};

} // namespace kel::gui
