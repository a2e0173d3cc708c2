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
    // A replaced shadow node would stay a child that nobody updates. It goes only once the new one exists.
    const RefPtr<CShadowVolumeSceneNode> replaced = node_;
    if (replaced)
        owner.removeChild(replaced.get());
    shadowMesh_ = shadowMesh;
    id_ = id;
    zfail_ = zfail;
    infinity_ = infinity;
    node_ = adopt(new CShadowVolumeSceneNode(shadowMesh ? shadowMesh : ownMesh, &owner, manager, id, zfail, infinity));
    return node_.get();
}

void ShadowChild::update(const IMesh* ownMesh)
{
    if (!node_)
        return;
    if (!shadowMesh_)
        node_->setShadowMesh(ownMesh);
    node_->updateShadowVolumes();
}

void ShadowChild::follow(const IMesh* ownMesh)
{
    if (node_ && !shadowMesh_)
        node_->setShadowMesh(ownMesh);
}

void ShadowChild::copyTo(ISceneNode& copy, ShadowChild& target, const IMesh* ownMesh) const
{
    if (node_)
        target.add(copy, shadowMesh_, ownMesh, id_, zfail_, infinity_);
}

} // namespace kel::scene
