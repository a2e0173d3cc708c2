/*
 * Declares a tab page and the control that keeps an ordered list of such pages, shows one of them
 * and draws the row of tab buttons. A page stores its number, its colours and whether it fills its
 * background, while the control keeps the active index and the scroll state. Button frames are not
 * stored: the private layout functions derive them from the captions, the skin's font and the
 * width settings whenever they are needed.
 */
#pragma once

#include "kel/gui/IGUITab.h"
#include "kel/gui/IGUITabControl.h"

#include <vector>

namespace kel::gui
{

class IGUIButton;
class IGUIFont;

class CGUITab : public IGUITab
{
public:
    CGUITab(s32 number, IGUIEnvironment* environment, IGUIElement* parent, const core::recti& rectangle, s32 id);

    s32 getNumber() const override { return number_; }
    void setNumber(s32 number) override { number_ = number; }
    void setDrawBackground(bool draw = true) override { drawBackground_ = draw; }
    bool isDrawingBackground() const override { return drawBackground_; }
    void setBackgroundColor(video::SColor color) override { backColor_ = color; }
    video::SColor getBackgroundColor() const override { return backColor_; }
    void setTextColor(video::SColor color) override;
    video::SColor getTextColor() const override { return textColor_; }

    void draw() override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

    /// Takes the skin's caption colour unless the application chose one.
    void refreshSkinTextColor();

private:
    s32 number_;
    video::SColor backColor_{0};
    // Set by setTextColor. While false, textColor_ follows the skin.
    bool overrideTextColorEnabled_ = false;
    video::SColor textColor_{0xFF000000};
    bool drawBackground_ = false;
};

class CGUITabControl : public IGUITabControl
{
public:
    CGUITabControl(IGUIEnvironment* environment, IGUIElement* parent, const core::recti& rectangle, bool fillBackground,
                   bool border, s32 id);
    ~CGUITabControl() override;

    IGUITab* addTab(const wchar* caption, s32 id = -1) override;
    IGUITab* insertTab(s32 index, const wchar* caption, s32 id = -1) override;
    void removeTab(s32 index) override;
    void clear() override;
    s32 getTabCount() const override { return s32(tabs_.size()); }
    IGUITab* getTab(s32 index) const override;
    bool setActiveTab(s32 index) override;
    bool setActiveTab(IGUITab* tab) override;
    s32 getActiveTab() const override { return activeTab_; }
    s32 getTabAt(s32 x, s32 y) const override;
    void setTabHeight(s32 height) override;
    s32 getTabHeight() const override { return tabHeight_; }
    void setTabMaxWidth(s32 width) override { tabMaxWidth_ = width; }
    s32 getTabMaxWidth() const override { return tabMaxWidth_; }
    void setTabVerticalAlignment(EGUIAlignment alignment) override;
    EGUIAlignment getTabVerticalAlignment() const override { return verticalAlignment_; }
    void setTabExtraWidth(s32 width) override;
    s32 getTabExtraWidth() const override { return tabExtraWidth_; }
    void addTab(IGUITab* tab) override;

    bool OnEvent(const SEvent& event) override;
    void updateAbsolutePosition() override;
    void removeChild(IGUIElement* child) override;
    void draw() override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    /// One laid-out button of the row.
    struct SButton
    {
        // Index into tabs_, not the place in the row: after scrolling by two tabs the first button
        // has index 2.
        s32 index;
        core::recti frame;
    };

    // Any alignment other than GUI_ALIGNMENT_UPPER_LEFT puts the row at the bottom.
    bool topRow() const { return verticalAlignment_ == GUI_ALIGNMENT_UPPER_LEFT; }
    core::recti pageRectangle() const;
    IGUIFont* defaultFont() const;
    s32 measureTabWidth(s32 pos, IGUIFont* font, const wchar* caption, bool againstButtons) const;
    bool tabsOverflow(s32 start, bool againstButtons) const;
    /// The buttons that fit into the row from `FirstVisibleTab` on; `cut` tells whether one did not.
    std::vector<SButton> layoutRow(IGUIFont* font, s32 rowTop, s32 rowBottom, bool& cut) const;
    s32 scrollLeftEdge() const;
    void updateScrollButtons();
    void placeScrollButtons();
    void refreshSprites();
    void scrollTabsLeft();
    void scrollTabsRight();
    void renumber();
    /// Takes the entry out, keeping the active and first shown tab on the same tab or the nearest one.
    void eraseEntry(u32 index);
    void showActivePage();

    // Entries may be empty, because adding a page with a number past the end fills the gap, so
    // check each one before use.
    std::vector<RefPtr<IGUITab>> tabs_;
    // Index into tabs_, or -1 while no tab is active.
    s32 activeTab_ = -1;
    bool border_;
    bool fillBackground_;
    // Written by updateScrollButtons. Only while it is true do the scroll buttons limit the width
    // of the row.
    bool scrollButtonsVisible_ = false;
    // This default holds only without a skin; otherwise the constructor takes the skin's button
    // height plus 2.
    s32 tabHeight_ = 32;
    EGUIAlignment verticalAlignment_ = GUI_ALIGNMENT_UPPER_LEFT;
    RefPtr<IGUIButton> scrollLeftButton_;
    RefPtr<IGUIButton> scrollRightButton_;
    // Zero or less means no limit.
    s32 tabMaxWidth_ = 0;
    // Index of the leftmost tab in the row. eraseEntry keeps it inside the list, and it is 0 when
    // the list is empty.
    s32 firstVisibleTab_ = 0;
    // Added once to the caption's width, not once per side. It also serves as a least width for a
    // button shortened at the scroll buttons.
    s32 tabExtraWidth_ = 20;
};

} // namespace kel::gui
