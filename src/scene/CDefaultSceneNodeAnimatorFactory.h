#pragma once

#include "kel/core/ICursorControl.h"
#include "kel/core/RefPtr.h"
#include "kel/scene/CSceneManagerLink.h"
#include "kel/scene/ISceneNodeAnimatorFactory.h"

namespace kel::scene
{

class ISceneManager;

/// The factory of the nine built-in animator kinds, with neutral settings; the two camera controls get the
/// device's cursor control.
class CDefaultSceneNodeAnimatorFactory final : public ISceneNodeAnimatorFactory
{
public:
    /// The manager is not held: it holds the factory.
    CDefaultSceneNodeAnimatorFactory(ISceneManager* manager, ICursorControl* cursorControl)
        : Manager(manager),
          CursorControl(cursorControl)
    {
    }

    ISceneNodeAnimator* createSceneNodeAnimator(EAnimatorType type, ISceneNode* target) override;
    ISceneNodeAnimator* createSceneNodeAnimator(const c8* typeName, ISceneNode* target) override;
    u32 getCreatableAnimatorTypeCount() const override { return ANIMATOR_COUNT; }
    EAnimatorType getCreatableAnimatorType(u32 index) const override;
    const c8* getCreatableAnimatorTypeName(u32 index) const override;
    const c8* getCreatableAnimatorTypeName(EAnimatorType type) const override;

    /// The type of that name, or `ANIMATOR_UNKNOWN`.
    static EAnimatorType getTypeFromName(const c8* name);

private:
    CSceneManagerLink Manager;
    RefPtr<ICursorControl> CursorControl;
};

} // namespace kel::scene
