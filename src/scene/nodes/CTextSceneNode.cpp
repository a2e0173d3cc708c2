#include "scene/nodes/CTextSceneNode.h"

#include "kel/gui/IGUIFont.h"
#include "kel/scene/ICollisionManager.h"
#include "kel/scene/ISceneManager.h"
#include "scene/nodes/MeshNodeHelpers.h"

namespace kel::scene
{

CTextSceneNode::CTextSceneNode(ISceneNode* parent, ISceneManager* manager, s32 id, gui::IGUIFont* font,
                               ICollisionManager* collisionManager, const core::vector3df& position, const wchar* text,
                               video::SColor color)
    : ITextSceneNode(parent, manager, id, position),
      color_(color),
      font_(font),
      collisionManager_(collisionManager)
{
    setText(text);
    // Only the projection decides whether the text is on the screen.
    AutomaticCulling = CULLING_OFF;
}

void CTextSceneNode::setText(const wchar* text) { text_ = text ? text : L""; }

void CTextSceneNode::registerForRendering()
{
    registerWhenVisible(*this, RENDER_PASS_TRANSPARENT);
    ISceneNode::registerForRendering();
}

void CTextSceneNode::render()
{
    if (!font_ || !collisionManager_ || !SceneManager)
        return;
    // The whole render target, not the viewport: the font draws in render-target pixels.
    const core::vector2di pixel = collisionManager_->getScreenCoordinatesFrom3DPosition(
        getAbsolutePosition(), SceneManager->getActiveCamera(), false);
    font_->draw(text_, core::recti(pixel.X, pixel.Y, pixel.X + 1, pixel.Y + 1), color_, true, true, nullptr);
}

} // namespace kel::scene
