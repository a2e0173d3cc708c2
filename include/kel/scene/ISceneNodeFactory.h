#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/scene/ESceneNodeType.h"

namespace kel::scene
{

class ISceneNode;

/// Creates scene nodes by type code or type name, with neutral settings that a scene file then overwrites.
/// An application registers its own factories with `ISceneManager::registerSceneNodeFactory`; they are asked
/// before the built-in one.
class ISceneNodeFactory : public virtual IReferenceCounted
{
public:
    /// A new node of that kind under `parent` (null: the root), or null. The node belongs to its parent: no
    /// reference for the caller.
    virtual ISceneNode* addSceneNode(ESceneNodeType type, ISceneNode* parent = nullptr) = 0;
    /// The same by type name (exact comparison); null for an unknown or null name.
    virtual ISceneNode* addSceneNode(const c8* typeName, ISceneNode* parent = nullptr) = 0;

    /// The number of kinds listed, which may include kinds that create nothing.
    virtual u32 getCreatableSceneNodeTypeCount() const = 0;
    /// The code of entry `index`, or `SCENE_NODE_UNKNOWN` past the count.
    virtual ESceneNodeType getCreatableSceneNodeType(u32 index) const = 0;
    /// The name of entry `index`, or null past the count.
    virtual const c8* getCreatableSceneNodeTypeName(u32 index) const = 0;
    /// The name of the first entry of that code, or null.
    virtual const c8* getCreatableSceneNodeTypeName(ESceneNodeType type) const = 0;
};

} // namespace kel::scene
