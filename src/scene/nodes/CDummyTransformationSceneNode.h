#pragma once

#include "kel/scene/IDummyTransformationSceneNode.h"

namespace kel::scene
{

/// The engine's dummy transformation node, type 'dmmy': its children are placed by its matrix; position,
/// rotation and scale are kept but place nothing, and each use of them logs a debug message saying so. The
/// matrix is not written to scene files.
class CDummyTransformationSceneNode : public IDummyTransformationSceneNode
{
public:
    CDummyTransformationSceneNode(ISceneNode* parent, ISceneManager* manager, s32 id);

    core::matrix4& getRelativeTransformationMatrix() override { return LocalMatrix; }
    core::matrix4 getRelativeTransformation() const override { return LocalMatrix; }

    const core::vector3df& getScale() const override;
    void setScale(const core::vector3df& scale) override;
    const core::vector3df& getRotation() const override;
    void setRotation(const core::vector3df& rotation) override;
    const core::vector3df& getPosition() const override;
    void setPosition(const core::vector3df& position) override;

    void render() override {}
    const core::box3df& getBoundingBox() const override { return BBox; }
    ESceneNodeType getType() const override { return SCENE_NODE_DUMMY_TRANSFORMATION; }
    ISceneNode* clone(ISceneNode* newParent = nullptr, ISceneManager* newManager = nullptr) override;

private:
    core::matrix4 LocalMatrix;
    core::box3df BBox{-1, -1, -1, 1, 1, 1};
};

} // namespace kel::scene
