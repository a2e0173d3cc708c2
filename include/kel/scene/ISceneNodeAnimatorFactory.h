#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/scene/EAnimatorType.h"

namespace kel::scene
{

class ISceneNode;
class ISceneNodeAnimator;

/// Creates animators by type or type name, with neutral settings that a scene file then overwrites, and
/// attaches them to a target node. An application registers its own factories with
/// `ISceneManager::registerAnimatorFactory`; they are asked before the built-in one.
class ISceneNodeAnimatorFactory : public virtual IReferenceCounted
{
public:
    /// A new animator of that kind, added to `target` when it is not null; one reference for the caller (the
    /// target holds its own), or null.
    virtual ISceneNodeAnimator* createSceneNodeAnimator(EAnimatorType type, ISceneNode* target) = 0;
    /// The same by type name (exact comparison); null for an unknown or null name.
    virtual ISceneNodeAnimator* createSceneNodeAnimator(const c8* typeName, ISceneNode* target) = 0;

    virtual u32 getCreatableAnimatorTypeCount() const = 0;
    /// The type of entry `index`, or `ANIMATOR_UNKNOWN` past the count.
    virtual EAnimatorType getCreatableAnimatorType(u32 index) const = 0;
    /// The name of entry `index`, or null past the count.
    virtual const c8* getCreatableAnimatorTypeName(u32 index) const = 0;
    /// The name of that type, or null when the factory does not know it.
    virtual const c8* getCreatableAnimatorTypeName(EAnimatorType type) const = 0;
};

} // namespace kel::scene
