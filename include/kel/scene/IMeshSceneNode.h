#pragma once

#include "kel/scene/ISceneNode.h"
#include "kel/scene/IShadowVolumeSceneNode.h"

namespace kel::scene
{

class IMesh;

/// A scene node that draws a static mesh, with its own copy of each buffer's material unless told to use the
/// buffers' own ("read-only materials").
class IMeshSceneNode : public ISceneNode
{
public:
    using ISceneNode::ISceneNode;

    /// Holds `mesh` in place of the current one and copies its materials anew; null is ignored. Memory running
    /// out throws `std::bad_alloc`, leaving the node with the mesh and materials it had.
    virtual void setMesh(IMesh* mesh) = 0;
    /// The mesh drawn, or null; no reference for the caller.
    virtual IMesh* getMesh() = 0;
    /// A stencil shadow of `shadowMesh` (null: the node's own mesh, until the shadow is given another) as a child
    /// node; `infinity` is how far the volume reaches from the mesh. Null without stencil support, and from node
    /// classes that cast no shadow (this default). The node keeps it up to date; no reference for the caller. A
    /// shadow made before stays a child, no longer updated, until the caller removes it.
    virtual IShadowVolumeSceneNode* addShadowVolumeSceneNode(const IMesh* shadowMesh = nullptr, s32 id = -1,
                                                             bool zfailMethod = true,
                                                             f32 infinity = DefaultShadowVolumeInfinity)
    {
        (void)shadowMesh;
        (void)id;
        (void)zfailMethod;
        (void)infinity;
        return nullptr;
    }
    /// With read-only materials the node registers and draws with the buffers' own materials.
    virtual void setReadOnlyMaterials(bool readOnly) = 0;
    virtual bool isReadOnlyMaterials() const = 0;
};

} // namespace kel::scene
