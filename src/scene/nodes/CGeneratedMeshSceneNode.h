#pragma once

#include "kel/core/RefPtr.h"
#include "kel/scene/IMesh.h"
#include "kel/scene/IMeshSceneNode.h"
#include "scene/nodes/ShadowChild.h"

namespace kel::scene
{

class IMeshBuffer;

/// Holds `fresh`, a mesh just made by the mesh generator, in place of `mesh`: the new first buffer takes the
/// old first buffer's material, so a shape change keeps the texture and settings given to the node.
void replaceGeneratedMesh(RefPtr<IMesh>& mesh, RefPtr<IMesh> fresh);

/// The first buffer of `mesh`, or null.
IMeshBuffer* firstBufferOf(const IMesh* mesh);

/// What the cube and the sphere share: a mesh of the scene manager's mesh generator, made anew when the
/// shape changes and never replaced from outside, a stencil shadow child, and registration for the solid or
/// transparent pass by the mesh's own material.
class CGeneratedMeshSceneNode : public IMeshSceneNode
{
public:
    using IMeshSceneNode::IMeshSceneNode;

    /// Nothing: the node makes its own mesh.
    void setMesh(IMesh*) override {}
    IMesh* getMesh() override { return mesh_.get(); }
    IShadowVolumeSceneNode* addShadowVolumeSceneNode(const IMesh* shadowMesh = nullptr, s32 id = -1,
                                                     bool zfailMethod = true,
                                                     f32 infinity = DefaultShadowVolumeInfinity) override;
    /// Nothing: the node always draws the buffer's own material.
    void setReadOnlyMaterials(bool) override {}
    bool isReadOnlyMaterials() const override { return false; }

    /// A visible node registers for the solid or the transparent pass by its material, then its children.
    void registerForRendering() override;
    /// Removing the shadow child also stops the node updating it.
    bool removeChild(ISceneNode* child) override;
    u32 getMaterialCount() const override { return 1; }

protected:
    IMeshBuffer* firstBuffer() const { return firstBufferOf(mesh_.get()); }
    /// The clone's part of this class: the first material, and a shadow child of the copy's own with the same
    /// settings as this node's.
    void copyGeneratedTo(CGeneratedMeshSceneNode& copy);

    RefPtr<IMesh> mesh_;
    ShadowChild shadow_;
};

} // namespace kel::scene
