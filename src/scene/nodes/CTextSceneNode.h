#pragma once

#include "kel/core/RefPtr.h"
#include "kel/core/string.h"
#include "kel/scene/ITextSceneNode.h"

namespace kel::gui
{
class IGUIFont;
} // namespace kel::gui

namespace kel::scene
{

class ICollisionManager;

/// The engine's text node, type 'text': a font draws its text in 2D, centred on the pixel where the node's
/// absolute position lands on the render target. It is never culled, keeps its pixel size at any distance,
/// saves only the base's attributes and cannot be cloned.
class CTextSceneNode : public ITextSceneNode
{
public:
    /// The font is held; the collision manager, which projects the position, is the scene manager's and is
    /// not. A null text is the empty text.
    CTextSceneNode(ISceneNode* parent, ISceneManager* manager, s32 id, gui::IGUIFont* font,
                   ICollisionManager* collisionManager, const core::vector3df& position = core::vector3df(0, 0, 0),
                   const wchar* text = nullptr, video::SColor color = video::SColor(100, 255, 255, 255));

    void setText(const wchar* text) override;
    void setTextColor(video::SColor color) override { color_ = color; }

    void registerForRendering() override;
    /// Draws in the transparent pass; nothing without a font.
    void render() override;
    /// (-1, -1, -1) to (1, 1, 1).
    const core::box3df& getBoundingBox() const override { return box_; }
    ESceneNodeType getType() const override { return SCENE_NODE_TEXT; }

private:
    core::stringw text_;
    video::SColor color_;
    RefPtr<gui::IGUIFont> font_;
    ICollisionManager* collisionManager_;
    core::box3df box_{-1, -1, -1, 1, 1, 1};
};

} // namespace kel::scene
