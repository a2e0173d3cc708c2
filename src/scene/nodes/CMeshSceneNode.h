#pragma once

#include "kel/core/RefPtr.h"
#include "kel/core/array.h"
#include "kel/scene/IMeshSceneNode.h"
#include "kel/video/SMaterial.h"
#include "scene/nodes/ShadowChild.h"

namespace kel::scene
{

/// The engine's static mesh node, type 'mesh'. It registers for the solid pass, the transparent pass or both
/// by its materials, draws in each pass the buffers whose transparency matches it, and draws its debug data
/// once a frame. Nodes that draw a mesh of their own making derive from it and replace `setMesh`.
class CMeshSceneNode : public IMeshSceneNode
{
public:
    CMeshSceneNode(IMesh* mesh, ISceneNode* parent, ISceneManager* manager, s32 id,
                   const core::vector3df& position = core::vector3df(0, 0, 0),
                   const core::vector3df& rotation = core::vector3df(0, 0, 0),
                   const core::vector3df& scale = core::vector3df(1, 1, 1));

    void setMesh(IMesh* mesh) override;
    IMesh* getMesh() override { return mesh_.get(); }
    bool removeChild(ISceneNode* child) override;
    IShadowVolumeSceneNode* addShadowVolumeSceneNode(const IMesh* shadowMesh = nullptr, s32 id = -1,
                                                     bool zfailMethod = true,
                                                     f32 infinity = DefaultShadowVolumeInfinity) override;
    void setReadOnlyMaterials(bool readOnly) override { readOnlyMaterials_ = readOnly; }
    bool isReadOnlyMaterials() const override { return readOnlyMaterials_; }

    void registerForRendering() override;
    void render() override;
    /// The mesh's box, or the box last drawn without a mesh.
    const core::box3df& getBoundingBox() const override;
    /// With read-only materials, a scratch copy of the buffer's material, overwritten by the next call.
    video::SMaterial& getMaterial(u32 index) override;
    u32 getMaterialCount() const override;
    ESceneNodeType getType() const override { return SCENE_NODE_MESH; }
    ISceneNode* clone(ISceneNode* newParent = nullptr, ISceneManager* newManager = nullptr) override;

    /// The base's attributes, then "Mesh" (the mesh cache's name) and "ReadOnlyMaterials".
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    /// "Mesh" names a mesh of the scene manager, whose frame 0 is taken; "HardwareMappingHint" with
    /// "HardwareMappingBufferType" sets the mesh's hints.
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

protected:
    core::array<video::SMaterial> materials_;
    core::box3df box_{-1, -1, -1, 1, 1, 1};
    video::SMaterial readOnlyMaterial_;
    RefPtr<IMesh> mesh_;
    s32 passCount_ = 0;
    bool readOnlyMaterials_ = false;
    ShadowChild shadow_;

private:
    void takeMesh(IMesh* mesh);
};

} // namespace kel::scene
