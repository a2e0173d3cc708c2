#include "scene/nodes/ShadowChild.h"

#include "kel/scene/ISceneManager.h"
#include "kel/video/IVideoDriver.h"

namespace kel::scene
{

IShadowVolumeSceneNode* ShadowChild::add(ISceneNode& owner, const IMesh* shadowMesh, const IMesh* ownMesh, s32 id,
                                         bool zfail, f32 infinity)
{
    ISceneManager* manager = owner.getSceneManager();
    const video::IVideoDriver* driver = manager ? manager->getVideoDriver() : nullptr;
    if (!driver || !driver->queryFeature(video::FEATURE_STENCIL_BUFFER))
        return nullptr;
    id_ = id;
    zfail_ = zfail;
    infinity_ = infinity;
    // A shadow node made before is no longer updated but stays alive in the owner's children: its caller may
    // still hold it and remove it.
    node_ = adopt(new CShadowVolumeSceneNode(shadowMesh, &owner, manager, id, zfail, infinity));
    node_->followMesh(ownMesh);
    return node_.get();
}

void ShadowChild::update(const IMesh* ownMesh)
{
    if (!node_)
        return;
    node_->followMesh(ownMesh);
    node_->updateShadowVolumes();
}

void ShadowChild::follow(const IMesh* ownMesh)
{
    if (node_)
        node_->followMesh(ownMesh);
}

void ShadowChild::copyTo(ISceneNode& copy, ShadowChild& target, const IMesh* ownMesh) const
{
    if (!node_ || !target.add(copy, nullptr, ownMesh, id_, zfail_, infinity_))
        return;
    if (!node_->followsOwner())
        target.node_->setShadowMesh(node_->getShadowMesh());
}

} // namespace kel::scene
