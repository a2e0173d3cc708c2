/*
 * Declares a skin as a set of arrays indexed by enum value, together with the fonts, sprite bank
 * and driver that drawing needs. Setters change the arrays and the draw methods look values up
 * when called, so a change shows at the next draw without any refresh. The type and the gradient
 * flag are fixed at construction and choose between the looks. Public draw methods build on a few
 * private helpers that share the driver.
 */
#pragma once

#include "kel/core/RefPtr.h"
#include "kel/core/string.h"
#include "kel/gui/IGUIFont.h"
#include "kel/gui/IGUISkin.h"
#include "kel/gui/IGUISpriteBank.h"
#include "kel/video/IVideoDriver.h"

#include <array>

namespace kel::gui
{

/// The skin, in one of three looks. Looks 1 and 2 fill panes with gradients, look 0 flat.
class CGUISkin : public IGUISkin
{
public:
    /// Holds the driver, so a skin that the application keeps may draw after its environment is gone.
    CGUISkin(EGUISkinType type, video::IVideoDriver* driver);

    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    // Keys absent from the input leave their values alone, so a partial file works as an overlay
    // on the current skin.
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;
    video::SColor getColor(EGUIDefaultColor color) const override;
    void setColor(EGUIDefaultColor which, video::SColor newColor) override;
    s32 getSize(EGUIDefaultSize size) const override;
    const wchar* getDefaultText(EGUIDefaultText text) const override;
    void setDefaultText(EGUIDefaultText which, const wchar* newText) override;
    void setSize(EGUIDefaultSize which, s32 size) override;
    IGUIFont* getFont(EGUIDefaultFont which = GUI_FONT_DEFAULT) const override;
    void setFont(IGUIFont* font, EGUIDefaultFont which = GUI_FONT_DEFAULT) override;
    // Returns a plain pointer while the skin keeps its own reference; null until a bank has been
    // set.
    IGUISpriteBank* getSpriteBank() const override { return spriteBank_.get(); }
    void setSpriteBank(IGUISpriteBank* bank) override { spriteBank_ = bank; }
    u32 getIcon(EGUIDefaultIcon icon) const override;
    void setIcon(EGUIDefaultIcon icon, u32 index) override;
    void draw3DButtonPaneStandard(IGUIElement* element, const core::recti& rect,
                                  const core::recti* clip = nullptr) override;
    void draw3DButtonPanePressed(IGUIElement* element, const core::recti& rect,
                                 const core::recti* clip = nullptr) override;
    void draw3DSunkenPane(IGUIElement* element, video::SColor bgcolor, bool flat, bool fillBackGround,
                          const core::recti& rect, const core::recti* clip = nullptr) override;
    // Pass clientArea to measure without drawing, or null to draw; the title bar's rectangle is
    // returned either way.
    core::recti draw3DWindowBackground(IGUIElement* element, bool drawTitleBar, video::SColor titleBarColor,
                                       const core::recti& rect, const core::recti* clip = nullptr,
                                       core::recti* clientArea = nullptr) override;
    void draw3DMenuPane(IGUIElement* element, const core::recti& rect, const core::recti* clip = nullptr) override;
    void draw3DToolBar(IGUIElement* element, const core::recti& rect, const core::recti* clip = nullptr) override;
    void draw3DTabButton(IGUIElement* element, bool active, const core::recti& rect, const core::recti* clip = nullptr,
                         EGUIAlignment alignment = GUI_ALIGNMENT_UPPER_LEFT) override;
    // A tabHeight of -1 stands for the skin's button height.
    void draw3DTabBody(IGUIElement* element, bool border, bool background, const core::recti& rect,
                       const core::recti* clip = nullptr, s32 tabHeight = -1,
                       EGUIAlignment alignment = GUI_ALIGNMENT_UPPER_LEFT) override;
    void drawIcon(IGUIElement* element, EGUIDefaultIcon icon, const core::vector2di& position, u32 starttime = 0,
                  u32 currenttime = 0, bool loop = false, const core::recti* clip = nullptr) override;
    void draw2DRectangle(IGUIElement* element, video::SColor color, const core::recti& pos,
                         const core::recti* clip = nullptr) override;
    EGUISkinType getType() const override { return type_; }

private:
    // This and the next three helpers use driver_ without a test, so call them only after checking
    // it.
    void fill(s32 x1, s32 y1, s32 x2, s32 y2, EGUIDefaultColor color, const core::recti* clip);
    void gradient(const core::recti& area, video::SColor upperLeft, video::SColor upperRight, video::SColor lowerLeft,
                  video::SColor lowerRight, const core::recti* clip);
    // The face of a pane: flat "3DFace", or the gradient given when the look has gradients.
    void face(const core::recti& area, video::SColor upperLeft, video::SColor upperRight, video::SColor lowerLeft,
              video::SColor lowerRight, const core::recti* clip);
    void drawWindowFrame(const core::recti& r, const core::recti* clip);
    video::SColor paneBottom() const;

    // The colour, size, icon and text arrays run parallel to the default tables and share their
    // index.
    std::array<video::SColor, GUI_COLOR_COUNT> colors_;
    std::array<s32, GUI_SIZE_COUNT> sizes_;
    // Numbers of sprites in spriteBank_; after a change of bank they must still fit its numbering.
    std::array<u32, GUI_ICON_COUNT> icons_;
    // An empty slot makes getFont fall back to the default font.
    std::array<RefPtr<IGUIFont>, GUI_FONT_COUNT> fonts_;
    RefPtr<IGUISpriteBank> spriteBank_;
    std::array<core::stringw, GUI_TEXT_COUNT> texts_;
    // May be null, in which case the draw methods return without drawing.
    RefPtr<video::IVideoDriver> driver_;
    // Declared before type_ and therefore initialised first, so its initialiser must read the
    // constructor's parameter and not type_.
    bool useGradient_;
    EGUISkinType type_;
};

} // namespace kel::gui
