#pragma once

#include "kel/gui/IGUIElement.h"

namespace kel::gui
{

/// Makes its children modal: it covers its parent, is hit everywhere, keeps the focus among its children,
/// swallows the input meant for what lies below, and makes its children's frames blink after a click outside
/// them. It removes itself with its last child.
class CGUIModalScreen : public IGUIElement
{
public:
    CGUIModalScreen(IGUIEnvironment* environment, IGUIElement* parent, s32 id);

    /// Whether the focus may go to `target`: this screen's own subtree, another modal screen or a direct child
    /// of one.
    virtual bool canTakeFocus(IGUIElement* target) const;

    bool OnEvent(const SEvent& event) override;
    bool isPointInside(const core::vector2di& point) const override;
    void addChild(IGUIElement* child) override;
    void removeChild(IGUIElement* child) override;
    void draw() override;
    /// With children, visible exactly while one of them is.
    bool isVisible() const override;

private:
    bool onGUIEvent(const SEvent::SGUIEvent& event);
    /// The first child, or the screen itself without children.
    IGUIElement* firstChildOrSelf();

    u32 mouseDownTime_ = 0;
};

} // namespace kel::gui
