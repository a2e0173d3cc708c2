#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/SColor.h"
#include "kel/core/rect.h"
#include "kel/gui/EGUIElementTypes.h"

namespace kel::io
{
class IAttributes;
struct SAttributeReadWriteOptions;
} // namespace kel::io

namespace kel::gui
{

class IGUIElement;
class IGUIFont;
class IGUISpriteBank;

/// The looks of a skin; the value is stored as the "Skin" attribute of GUI files.
enum EGUISkinType : s32
{
    GUI_SKIN_WINDOWS_CLASSIC = 0,
    GUI_SKIN_WINDOWS_METALLIC,
    GUI_SKIN_CORVID,
    /// The number of looks; never a look.
    GUI_SKIN_UNKNOWN,
};

/// The look names, indexed by `EGUISkinType`, followed by a null entry.
inline constexpr const c8* GUISkinTypeNames[] = {"windowsClassic", "windowsMetallic", "corvid", "unknown", nullptr};

/// The skin's colours; each name is also its attribute name.
enum EGUIDefaultColor : s32
{
    GUI_COLOR_3D_DARK_SHADOW = 0,
    GUI_COLOR_3D_SHADOW,
    GUI_COLOR_3D_FACE,
    GUI_COLOR_3D_HIGHLIGHT,
    GUI_COLOR_3D_LIGHT,
    GUI_COLOR_ACTIVE_BORDER,
    GUI_COLOR_ACTIVE_CAPTION,
    GUI_COLOR_APP_WORKSPACE,
    GUI_COLOR_BUTTON_TEXT,
    GUI_COLOR_GRAY_TEXT,
    GUI_COLOR_HIGHLIGHT,
    GUI_COLOR_HIGHLIGHT_TEXT,
    GUI_COLOR_INACTIVE_BORDER,
    GUI_COLOR_INACTIVE_CAPTION,
    GUI_COLOR_TOOL_TIP,
    GUI_COLOR_TOOL_TIP_BACKGROUND,
    GUI_COLOR_SCROLL_BAR,
    GUI_COLOR_WINDOW,
    GUI_COLOR_WINDOW_SYMBOL,
    GUI_COLOR_ICON,
    GUI_COLOR_ICON_HIGHLIGHT,
    GUI_COLOR_GRAY_WINDOW_SYMBOL,
    GUI_COLOR_EDITABLE,
    GUI_COLOR_GRAY_EDITABLE,
    GUI_COLOR_FOCUSED_EDITABLE,
    /// The number of entries; not an entry.
    GUI_COLOR_COUNT,
};

/// The skin's sizes in pixels; each name is also its attribute name.
enum EGUIDefaultSize : s32
{
    GUI_SIZE_SCROLL_BAR_SIZE = 0,
    GUI_SIZE_MENU_HEIGHT,
    GUI_SIZE_WINDOW_BUTTON_WIDTH,
    GUI_SIZE_CHECK_BOX_WIDTH,
    GUI_SIZE_MESSAGE_BOX_WIDTH,
    GUI_SIZE_MESSAGE_BOX_HEIGHT,
    GUI_SIZE_BUTTON_WIDTH,
    GUI_SIZE_BUTTON_HEIGHT,
    GUI_SIZE_TEXT_DISTANCE_X,
    GUI_SIZE_TEXT_DISTANCE_Y,
    GUI_SIZE_TITLE_BAR_TEXT_X,
    GUI_SIZE_TITLE_BAR_TEXT_Y,
    GUI_SIZE_MESSAGE_BOX_GAP_SPACE,
    GUI_SIZE_MESSAGE_BOX_MIN_TEXT_WIDTH,
    GUI_SIZE_MESSAGE_BOX_MAX_TEXT_WIDTH,
    GUI_SIZE_MESSAGE_BOX_MIN_TEXT_HEIGHT,
    GUI_SIZE_MESSAGE_BOX_MAX_TEXT_HEIGHT,
    GUI_SIZE_BUTTON_PRESSED_IMAGE_OFFSET_X,
    GUI_SIZE_BUTTON_PRESSED_IMAGE_OFFSET_Y,
    GUI_SIZE_BUTTON_PRESSED_TEXT_OFFSET_X,
    GUI_SIZE_BUTTON_PRESSED_TEXT_OFFSET_Y,
    /// The number of entries; not an entry.
    GUI_SIZE_COUNT,
};

/// The skin's default texts; each name is also its attribute name.
enum EGUIDefaultText : s32
{
    GUI_TEXT_MESSAGE_BOX_OKAY = 0,
    GUI_TEXT_MESSAGE_BOX_CANCEL,
    GUI_TEXT_MESSAGE_BOX_YES,
    GUI_TEXT_MESSAGE_BOX_NO,
    GUI_TEXT_WINDOW_BUTTON_CLOSE,
    GUI_TEXT_WINDOW_BUTTON_MAXIMIZE,
    GUI_TEXT_WINDOW_BUTTON_MINIMIZE,
    GUI_TEXT_WINDOW_BUTTON_RESTORE,
    /// The number of entries; not an entry.
    GUI_TEXT_COUNT,
};

/// The skin's icons, sprite numbers in its sprite bank; each name is also its attribute name.
enum EGUIDefaultIcon : s32
{
    GUI_ICON_WINDOW_MAXIMIZE = 0,
    GUI_ICON_WINDOW_RESTORE,
    GUI_ICON_WINDOW_CLOSE,
    GUI_ICON_WINDOW_MINIMIZE,
    GUI_ICON_WINDOW_RESIZE,
    GUI_ICON_CURSOR_UP,
    GUI_ICON_CURSOR_DOWN,
    GUI_ICON_CURSOR_LEFT,
    GUI_ICON_CURSOR_RIGHT,
    GUI_ICON_MENU_MORE,
    GUI_ICON_CHECK_BOX_CHECKED,
    GUI_ICON_DROP_DOWN,
    GUI_ICON_SMALL_CURSOR_UP,
    GUI_ICON_SMALL_CURSOR_DOWN,
    GUI_ICON_RADIO_BUTTON_CHECKED,
    GUI_ICON_MORE_LEFT,
    GUI_ICON_MORE_RIGHT,
    GUI_ICON_MORE_UP,
    GUI_ICON_MORE_DOWN,
    GUI_ICON_EXPAND,
    GUI_ICON_COLLAPSE,
    GUI_ICON_FILE,
    GUI_ICON_DIRECTORY,
    /// The number of entries; not an entry.
    GUI_ICON_COUNT,
};

/// The skin's font slots; unset slots fall back to `GUI_FONT_DEFAULT`.
enum EGUIDefaultFont : s32
{
    GUI_FONT_DEFAULT = 0,
    GUI_FONT_BUTTON,
    GUI_FONT_WINDOW,
    GUI_FONT_MENU,
    GUI_FONT_TOOLTIP,
    /// The number of slots; not a slot.
    GUI_FONT_COUNT,
};

/// The GUI's look: named colours, sizes, default texts, icons, fonts and a sprite bank, and the primitives
/// with which controls draw their frames, panes, tabs and icons. Indexes past a table are never an error:
/// getters answer 0 (texts: the first text) and setters do nothing. `clip` rectangles go to the driver
/// unchanged.
class IGUISkin : public virtual IReferenceCounted
{
public:
    /// Writes the colours, sizes, texts and icons under their names.
    virtual void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const = 0;
    /// Reads them back; a missing name keeps the skin's value.
    virtual void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) = 0;
    virtual video::SColor getColor(EGUIDefaultColor color) const = 0;
    virtual void setColor(EGUIDefaultColor which, video::SColor newColor) = 0;
    virtual s32 getSize(EGUIDefaultSize size) const = 0;
    virtual const wchar* getDefaultText(EGUIDefaultText text) const = 0;
    /// Copies the text; null empties the entry.
    virtual void setDefaultText(EGUIDefaultText which, const wchar* newText) = 0;
    virtual void setSize(EGUIDefaultSize which, s32 size) = 0;
    /// The font of the slot, or the default font when the slot is unset; not held for the caller.
    virtual IGUIFont* getFont(EGUIDefaultFont which = GUI_FONT_DEFAULT) const = 0;
    /// Holds `font` in the slot; a null font is ignored.
    virtual void setFont(IGUIFont* font, EGUIDefaultFont which = GUI_FONT_DEFAULT) = 0;
    virtual IGUISpriteBank* getSpriteBank() const = 0;
    /// Holds the bank; null allowed.
    virtual void setSpriteBank(IGUISpriteBank* bank) = 0;
    /// A sprite number in the skin's bank.
    virtual u32 getIcon(EGUIDefaultIcon icon) const = 0;
    virtual void setIcon(EGUIDefaultIcon icon, u32 index) = 0;
    virtual void draw3DButtonPaneStandard(IGUIElement* element, const core::recti& rect,
                                          const core::recti* clip = nullptr) = 0;
    virtual void draw3DButtonPanePressed(IGUIElement* element, const core::recti& rect,
                                         const core::recti* clip = nullptr) = 0;
    virtual void draw3DSunkenPane(IGUIElement* element, video::SColor bgcolor, bool flat, bool fillBackGround,
                                  const core::recti& rect, const core::recti* clip = nullptr) = 0;
    /// Returns the title bar's rectangle. With `clientArea` nothing is drawn: it receives the area inside
    /// the frame, below the title bar when there is one.
    virtual core::recti draw3DWindowBackground(IGUIElement* element, bool drawTitleBar, video::SColor titleBarColor,
                                               const core::recti& rect, const core::recti* clip = nullptr,
                                               core::recti* clientArea = nullptr) = 0;
    virtual void draw3DMenuPane(IGUIElement* element, const core::recti& rect, const core::recti* clip = nullptr) = 0;
    virtual void draw3DToolBar(IGUIElement* element, const core::recti& rect, const core::recti* clip = nullptr) = 0;
    /// `active` is accepted and not used.
    virtual void draw3DTabButton(IGUIElement* element, bool active, const core::recti& rect,
                                 const core::recti* clip = nullptr,
                                 EGUIAlignment alignment = GUI_ALIGNMENT_UPPER_LEFT) = 0;
    /// A `tabHeight` of -1 stands for the "ButtonHeight" size.
    virtual void draw3DTabBody(IGUIElement* element, bool border, bool background, const core::recti& rect,
                               const core::recti* clip = nullptr, s32 tabHeight = -1,
                               EGUIAlignment alignment = GUI_ALIGNMENT_UPPER_LEFT) = 0;
    /// Draws the icon centred on `position`, animated by its sprite's frame time (milliseconds), greyed for
    /// a disabled element.
    virtual void drawIcon(IGUIElement* element, EGUIDefaultIcon icon, const core::vector2di& position,
                          u32 starttime = 0, u32 currenttime = 0, bool loop = false,
                          const core::recti* clip = nullptr) = 0;
    virtual void draw2DRectangle(IGUIElement* element, video::SColor color, const core::recti& pos,
                                 const core::recti* clip = nullptr) = 0;
    virtual EGUISkinType getType() const = 0;
};

} // namespace kel::gui
