#pragma once

// What the colour and file dialogs share: the title-bar close button, the text buttons on the right, the
// frame with its title, and the drag step.

#include "kel/core/RefPtr.h"
#include "kel/core/SEvent.h"
#include "kel/gui/IGUIButton.h"
#include "kel/gui/IGUISkin.h"

namespace kel::gui
{

/// `parent`, or the environment's root for null.
IGUIElement* dialogParent(IGUIElement* parent, IGUIEnvironment* environment);
/// A rectangle of `size` centred in `parent` (halves truncated toward zero; negative when larger).
core::recti centredIn(const IGUIElement* parent, core::dimension2di size);
/// The close button at the right end of `dialog`'s title bar, with the skin's tool tip and icon.
RefPtr<IGUIButton> addDialogCloseButton(IGUIEnvironment* environment, IGUIElement* dialog);
/// A button 70 x 20 at `top`, 10 pixels from `dialog`'s right edge, keeping that distance when resized.
RefPtr<IGUIButton> addDialogButton(IGUIEnvironment* environment, IGUIElement* dialog, s32 top, EGUIDefaultText text,
                                   const wchar* fallback);
/// The frame and the title bar with `text`; nothing without a skin, or once the environment is gone.
void drawDialogFrame(IGUIElement* dialog, const core::stringw& text);
/// Moves `dialog` by the way from `dragStart` to `point`, which becomes the new start, unless `point` is not
/// strictly inside the parent: its border line stops the drag.
void dragDialog(IGUIElement* dialog, core::vector2di& dragStart, core::vector2di point);

/// Dragging a dialog with the left button: a press on it starts and focuses it, a release ends it.
struct SDialogDrag
{
    /// True when `mouse` was used up. With `followButton` a move without the left button ends the drag;
    /// without it the button state is not looked at.
    bool onMouse(IGUIElement* dialog, const SEvent::SMouseInput& mouse, bool followButton);

    core::vector2di start{0, 0};
    bool active = false;
};

} // namespace kel::gui
