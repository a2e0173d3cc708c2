#pragma once

#include "kel/core/array.h"
#include "kel/gui/IGUIButton.h"
#include "kel/gui/IGUIComboBox.h"
#include "kel/gui/IGUIListBox.h"
#include "kel/gui/IGUIStaticText.h"

namespace kel::gui
{

class CGUIComboBox : public IGUIComboBox
{
public:
    CGUIComboBox(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::recti& rectangle);

    u32 getItemCount() const override { return items_.size(); }
    const wchar* getItem(u32 index) const override;
    u32 getItemData(u32 index) const override { return index < items_.size() ? items_[index].data : 0; }
    s32 getIndexForItemData(u32 data) const override;
    u32 addItem(const wchar* text, u32 data = 0) override;
    void removeItem(u32 index) override;
    void clear() override;
    s32 getSelected() const override { return selected_; }
    void setSelected(s32 index) override;
    void setTextAlignment(EGUIAlignment horizontal, EGUIAlignment vertical) override;
    void setMaxSelectionRows(u32 max) override;
    u32 getMaxSelectionRows() const override { return maxSelectionRows_; }

    bool OnEvent(const SEvent& event) override;
    void draw() override;
    const wchar* getText() const override { return getItem(u32(selected_)); }
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

    /// The drop-down list while it is open, else null.
    IGUIListBox* getListBox() const { return listBox_.get(); }

private:
    struct SComboData
    {
        core::stringw name;
        u32 data = 0;
    };

    /// Opens the list, or closes it when it is open.
    void openCloseMenu();
    void sendSelectionChangedEvent();
    /// Applies a selection key or wheel step that asked for `wanted`, bringing it inside the items; reports a
    /// change from `old`. True when the selection changed.
    bool moveSelection(s32 old, s32 wanted);
    bool onKey(const SEvent& event);
    bool onMouse(const SEvent& event);
    bool onGUIEvent(const SEvent& event);

    RefPtr<IGUIButton> listButton_;
    RefPtr<IGUIStaticText> selectedText_;
    RefPtr<IGUIListBox> listBox_;
    // Only compared, never used: the focus as the last draw saw it.
    const IGUIElement* lastFocus_ = nullptr;
    core::array<SComboData> items_;
    s32 selected_ = -1;
    EGUIAlignment horizontalAlignment_ = GUI_ALIGNMENT_UPPER_LEFT;
    EGUIAlignment verticalAlignment_ = GUI_ALIGNMENT_CENTER;
    u32 maxSelectionRows_ = 5;
    bool hasFocus_ = false;
};

} // namespace kel::gui
