#include "scene/animators/CDeletionAnimator.h"

#include "core/ClockTime.h"
#include "kel/io/IAttributes.h"
#include "kel/scene/ISceneManager.h"

namespace kel::scene
{

void CDeletionAnimator::animateNode(ISceneNode* node, u32 timeMs)
{
    // Once over, it stays over, also when the span since the start wraps after 49.7 days.
    if (!HasFinished && !core::isOver(StartTime, Delay, timeMs))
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
    return new CDeletionAnimator(newManager ? newManager : SceneManager.get(), StartTime, Delay);
}

} // namespace kel::scene
