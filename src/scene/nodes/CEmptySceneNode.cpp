/*
 * A container node that draws nothing itself and calls the base class's registration even when it
 * is hidden or has no scene manager.
 */
#include "scene/nodes/CEmptySceneNode.h"

#include "kel/scene/ISceneManager.h"

namespace kel::scene
{

CEmptySceneNode::CEmptySceneNode(ISceneNode* parent, ISceneManager* manager, s32 id) : ISceneNode(parent, manager, id)
{
    // The box has a fixed size unrelated to the children, so culling by it would be meaningless.
    AutomaticCulling = CULLING_OFF;
}

void CEmptySceneNode::registerForRendering()
{
    if (isVisible() && SceneManager)
        SceneManager->registerForRenderPass(this, RENDER_PASS_AUTOMATIC);
    ISceneNode::registerForRendering();
}

ISceneNode* CEmptySceneNode::clone(ISceneNode* newParent, ISceneManager* newManager)
{
    return cloneWith<CEmptySceneNode>(
        newParent, newManager,
        [this](ISceneNode* parent, ISceneManager* manager) { return new CEmptySceneNode(parent, manager, Id); },
        [this](CEmptySceneNode& copy) { copy.BBox = BBox; });
}

} // namespace kel::scene
