#pragma once

#include "gui/views/CGUIWindow.h"
#include "kel/core/EKeyCode.h"
#include "kel/gui/IGUIImage.h"
#include "kel/gui/IGUIStaticText.h"
#include "kel/video/ITexture.h"

#include <array>

namespace kel::gui
{

/// A window with a word-wrapped message, an optional icon and up to four answer buttons, sized to its content
/// and centred in its parent. An answer hides the box, reports one of the four message-box events to the
/// parent and removes the box. The parent must exist.
class CGUIMessageBox : public CGUIWindow
{
public:
    CGUIMessageBox(IGUIEnvironment* environment, const wchar* caption, const wchar* text, s32 flags,
                   IGUIElement* parent, s32 id, const core::recti& rectangle, video::ITexture* image = nullptr);

    bool OnEvent(const SEvent& event) override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    /// Builds or updates the text, icon and buttons and sizes and centres the box; nothing without a skin.
    void refreshControls();
    /// Hides the box, clears the focus, reports `type` to the parent and removes the box.
    bool complete(EGUIEventType type);
    struct SAnswer;
    static const SAnswer Answers[4];
    /// The answer given by `key` whose button exists, or null.
    const SAnswer* answerForKey(EKeyCode key) const;
    IGUIButton* buttonOf(const SAnswer& answer) const;

    std::array<RefPtr<IGUIButton>, 4> buttons_;
    RefPtr<IGUIStaticText> staticText_;
    RefPtr<IGUIImage> icon_;
    RefPtr<video::ITexture> iconTexture_;
    s32 flags_;
    core::stringw messageText_;
    /// The key whose press put a button into the pressed state; only its release answers.
    EKeyCode armedKey_ = KEY_CODES_COUNT;
};

} // namespace kel::gui
