#pragma once

#include "kel/scene/CSceneManagerLink.h"
#include "kel/scene/ISceneNodeFactory.h"

namespace kel::scene
{

class ISceneManager;

/// The factory of the built-in node kinds: each kind is made by the scene manager's own creating call with
/// neutral settings.
class CDefaultSceneNodeFactory final : public ISceneNodeFactory
{
public:
    /// The manager is not held: it holds the factory.
    explicit CDefaultSceneNodeFactory(ISceneManager* manager) : Manager(manager) {}

    ISceneNode* addSceneNode(ESceneNodeType type, ISceneNode* parent) override;
    ISceneNode* addSceneNode(const c8* typeName, ISceneNode* parent) override;
    u32 getCreatableSceneNodeTypeCount() const override;
    ESceneNodeType getCreatableSceneNodeType(u32 index) const override;
    const c8* getCreatableSceneNodeTypeName(u32 index) const override;
    const c8* getCreatableSceneNodeTypeName(ESceneNodeType type) const override;

    /// The code of the first kind of that name, or `SCENE_NODE_UNKNOWN`.
    static ESceneNodeType getTypeFromName(const c8* name);

private:
    CSceneManagerLink Manager;
};

} // namespace kel::scene
