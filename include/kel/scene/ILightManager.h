#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/RefPtr.h"
#include "kel/core/array.h"
#include "kel/scene/ERenderPass.h"

namespace kel::scene
{

class ISceneNode;

/// An application object that takes over the lighting of a frame (`ISceneManager::setLightManager`). With
/// one set, `drawAll` renders every registered light in list order and calls these hooks around the frame, each
/// pass and each node of the sky box, solid, shadow and transparent passes.
class ILightManager : public virtual IReferenceCounted
{
public:
    /// Before the passes, with the lights registered for this frame; the manager may reorder or shorten the
    /// list, which the light pass then renders.
    virtual void beforeRender(core::array<RefPtr<ISceneNode>>& lightList) = 0;
    /// After the last pass.
    virtual void afterRender() = 0;
    virtual void beforeRenderPass(ERenderPass pass) = 0;
    /// After each pass but the transparent effect pass.
    virtual void afterRenderPass(ERenderPass pass) = 0;
    virtual void beforeNodeRender(ISceneNode* node) = 0;
    virtual void afterNodeRender(ISceneNode* node) = 0;
};

} // namespace kel::scene
