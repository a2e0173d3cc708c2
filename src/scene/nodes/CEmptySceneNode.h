#pragma once

#include "kel/scene/ISceneNode.h"

namespace kel::scene
{

/// The engine's empty node, type 'emty': a container that registers for the automatic pass and draws nothing.
class CEmptySceneNode : public ISceneNode
{
public:
    CEmptySceneNode(ISceneNode* parent, ISceneManager* manager, s32 id);

    void registerForRendering() override;
    void render() override {}
    const core::box3df& getBoundingBox() const override { return BBox; }
    ESceneNodeType getType() const override { return SCENE_NODE_EMPTY; }
    ISceneNode* clone(ISceneNode* newParent = nullptr, ISceneManager* newManager = nullptr) override;

private:
    core::box3df BBox{-1, -1, -1, 1, 1, 1};
};

} // namespace kel::scene
