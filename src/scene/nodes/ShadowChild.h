#pragma once

#include "kel/core/RefPtr.h"
#include "scene/nodes/CShadowVolumeSceneNode.h"

namespace kel::scene
{

/// The shadow volume node that a mesh-like node owns as its child: how it is made, replaced, kept up to date
/// and copied with its owner.
class ShadowChild
{
public:
    /// A new shadow node under `owner`, kept up to date in place of the one made before, which stays a child
    /// of the owner until its caller removes it. Null unless the driver has a stencil buffer. `shadowMesh`
    /// null: the owner's own mesh, `ownMesh`, followed until the caller sets the shadow's mesh.
    IShadowVolumeSceneNode* add(ISceneNode& owner, const IMesh* shadowMesh, const IMesh* ownMesh, s32 id, bool zfail,
                                f32 infinity);
    /// Rebuilds the volumes from the current lights, following the owner's mesh when the shadow does.
    void update(const IMesh* ownMesh);
    /// Hands the owner's new mesh to the shadow node when it follows the owner's mesh.
    void follow(const IMesh* ownMesh);
    /// Lets go of the shadow node when `child`, which its owner is removing, is it.
    void forget(const ISceneNode* child)
    {
        if (node_.get() == child)
            node_ = nullptr;
    }
    /// Gives `copy` a shadow node of its own with the settings of this one, casting what this one casts: the
    /// copy's own mesh, `ownMesh`, or the mesh the caller chose.
    void copyTo(ISceneNode& copy, ShadowChild& target, const IMesh* ownMesh) const;

private:
    RefPtr<CShadowVolumeSceneNode> node_;
    s32 id_ = -1;
    f32 infinity_ = DefaultShadowVolumeInfinity;
    bool zfail_ = true;
};

} // namespace kel::scene
