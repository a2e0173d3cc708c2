#include "scene/animators/CDeletionAnimator.h"

#include "kel/io/IAttributes.h"
#include "kel/scene/ISceneManager.h"

namespace kel::scene
{

void CDeletionAnimator::animateNode(ISceneNode* node, u32 timeMs)
{
    if (timeMs <= FinishTime)
        return;
    HasFinished = true;
    if (!node || !SceneManager)
        return;
    io::IAttributes* parameters = SceneManager->getParameters();
    if (!parameters || !parameters->getBool("KEL_Editor"))
        SceneManager->queueForDeletion(node);
}

ISceneNodeAnimator* CDeletionAnimator::createClone(ISceneNode*, ISceneManager* newManager)
{
    return new CDeletionAnimator(newManager ? newManager : SceneManager.get(), FinishTime);
}

} // namespace kel::scene
