/*
 * Draws a mesh supplied from outside, using either the node's own copies of its materials or, in
 * read-only mode, the mesh's. takeMesh stores the mesh and the copies together. Each registration
 * resets the pass counter and registers the node for the passes its materials need, and render
 * then runs once for each of them. A pass draws the buffers whose transparency matches it, while
 * the shadow update and the debug drawing happen in the first pass only.
 */
#include "scene/nodes/CMeshSceneNode.h"

#include "kel/io/IAttributes.h"
#include "kel/scene/IAnimatedMesh.h"
#include "kel/scene/IMeshBuffer.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/IVideoDriver.h"
#include "scene/nodes/MeshNodeHelpers.h"

namespace kel::scene
{

namespace
{
// Only the letters A to Z are folded, so "Static" equals "static". Comparing the lengths first
// keeps the loop within both strings.
bool sameIgnoringCase(const core::stringc& a, const c8* b)
{
    if (a.size() != std::char_traits<c8>::length(b))
        return false;
    for (u32 i = 0; i < a.size(); ++i)
    {
        auto lower = [](c8 c) { return c >= 'A' && c <= 'Z' ? c8(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}
} // namespace

CMeshSceneNode::CMeshSceneNode(IMesh* mesh, ISceneNode* parent, ISceneManager* manager, s32 id,
                               const core::vector3df& position, const core::vector3df& rotation,
                               const core::vector3df& scale)
    : IMeshSceneNode(parent, manager, id, position, rotation, scale)
{
    takeMesh(mesh);
}

void CMeshSceneNode::takeMesh(IMesh* mesh)
{
    // A null mesh is ignored, so setMesh(nullptr) does not clear the node: it keeps its mesh and
    // materials.
    if (!mesh)
        return;
    // The materials first: a copy that runs out of memory leaves the node with the mesh it had.
    scene::copyMaterials(mesh, materials_);
    mesh_ = mesh;
}

void CMeshSceneNode::setMesh(IMesh* mesh) { takeMesh(mesh); }

IShadowVolumeSceneNode* CMeshSceneNode::addShadowVolumeSceneNode(const IMesh* shadowMesh, s32 id, bool zfailMethod,
                                                                 f32 infinity)
{
    return shadow_.add(*this, shadowMesh, mesh_.get(), id, zfailMethod, infinity);
}

bool CMeshSceneNode::removeChild(ISceneNode* child)
{
    shadow_.forget(child);
    return ISceneNode::removeChild(child);
}

void CMeshSceneNode::registerForRendering()
{
    // Returning here also skips the base class's registration, so the children of a hidden node
    // are not registered through it.
    if (!isVisible())
        return;
    // Reset before registering, so that the next render counts as the first pass. A node with both
    // solid and transparent buffers counts 1, then 2, in one frame.
    passCount_ = 0;
    if (SceneManager)
        registerMeshNodeForPasses(*this, *SceneManager, mesh_.get(), readOnlyMaterials_, materials_);
    ISceneNode::registerForRendering();
}

void CMeshSceneNode::render()
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    if (!mesh_ || !driver)
        return;
    // The node is held while it draws, should drawing remove it, and so is its mesh, should drawing replace it:
    // a driver may call back into the application while it draws a buffer.
    RefPtr<CMeshSceneNode> self(this);
    const RefPtr<IMesh> mesh = mesh_;
    const bool transparentPass = SceneManager->getSceneNodeRenderPass() == RENDER_PASS_TRANSPARENT;
    ++passCount_;
    driver->setTransform(video::TRANSFORM_WORLD, AbsoluteTransformation);
    // Kept in a member because getBoundingBox falls back on it without a mesh. The debug drawing
    // below uses it too, so it matches the mesh held here even if the node's mesh is replaced
    // meanwhile.
    box_ = mesh->getBoundingBox();
    const bool firstPass = passCount_ == 1;
    const u32 count = mesh->getMeshBufferCount();
    if (firstPass)
        shadow_.update(mesh.get());

    // The materials are looked up again for each buffer: a replaced mesh brings materials of its own.
    auto materialOf = [this](u32 i, const IMeshBuffer& buffer) -> const video::SMaterial&
    { return readOnlyMaterials_ || i >= materials_.size() ? buffer.getMaterial() : materials_[i]; };
    // With half transparency on, the first pass draws each buffer additively, whether solid or
    // transparent. A second pass in the same frame takes the other branch and draws its matching
    // buffers with their normal materials.
    if (DebugDataVisible && firstPass && (DebugDataVisible & DEBUG_HALF_TRANSPARENCY))
    {
        for (u32 g = 0; g < count; ++g)
            if (IMeshBuffer* buffer = mesh->getMeshBuffer(g))
            {
                video::SMaterial material = g < materials_.size() ? materials_[g] : video::SMaterial();
                material.MaterialType = video::MATERIAL_TRANSPARENT_ADD;
                driver->setMaterial(material);
                driver->drawMeshBuffer(buffer);
            }
    }
    else
        for (u32 i = 0; i < count; ++i)
        {
            IMeshBuffer* buffer = mesh->getMeshBuffer(i);
            // With a solid buffer 0 and a transparent buffer 1, the solid pass draws only 0 and
            // the transparent pass only 1, so neither is drawn twice.
            if (!buffer || isTransparent(driver, materialOf(i, *buffer)) != transparentPass)
                continue;
            driver->setMaterial(materialOf(i, *buffer));
            driver->drawMeshBuffer(buffer);
        }

    // Set again because drawing the buffers may have left another world transformation in the
    // driver, and the debug shapes are in node coordinates.
    driver->setTransform(video::TRANSFORM_WORLD, AbsoluteTransformation);
    if (firstPass)
        drawMeshDebugData(*this, *driver, box_, *mesh);
}

const core::box3df& CMeshSceneNode::getBoundingBox() const { return mesh_ ? mesh_->getBoundingBox() : box_; }

video::SMaterial& CMeshSceneNode::getMaterial(u32 index)
{
    // In read-only mode the caller gets a copy, so writing through the reference does not reach
    // the mesh. There is one such copy per node: the next call overwrites what an earlier
    // reference shows.
    if (readOnlyMaterials_ && mesh_ && index < mesh_->getMeshBufferCount())
        if (const IMeshBuffer* buffer = mesh_->getMeshBuffer(index))
        {
            readOnlyMaterial_ = buffer->getMaterial();
            return readOnlyMaterial_;
        }
    if (index < materials_.size())
        return materials_[index];
    return ISceneNode::getMaterial(index);
}

u32 CMeshSceneNode::getMaterialCount() const
{
    // Read-only mode counts the mesh's buffers as they are now; otherwise the count is that of the
    // node's own copies, which getMaterial indexes.
    return readOnlyMaterials_ && mesh_ ? mesh_->getMeshBufferCount() : materials_.size();
}

void CMeshSceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    if (!out)
        return;
    ISceneNode::serializeAttributes(out, options);
    out->addString("Mesh", meshNameForWriting(SceneManager, mesh_.get(), options).chars());
    out->addBool("ReadOnlyMaterials", readOnlyMaterials_);
}

void CMeshSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    if (!in)
        return;
    const core::stringc oldName = meshCacheName(SceneManager, mesh_.get());
    const core::stringc newName = meshNameForReading(SceneManager, in->getString("Mesh"), options);
    readOnlyMaterials_ = in->getBool("ReadOnlyMaterials");
    // The current mesh stays if the name is empty or unchanged, or if loading yields nothing.
    // Skipping an unchanged name also spares the node's materials, which setMesh would overwrite
    // with the mesh's.
    if (!newName.empty() && newName != oldName && SceneManager)
        if (IAnimatedMesh* animated = SceneManager->getMesh(newName))
            if (IMesh* frame = animated->getMesh(0, 255, -1, -1))
                setMesh(frame);
    // Both attributes must be present. Case does not matter, so "Static" with "VertexIndex"
    // selects static mapping for both buffers, while an unknown name leaves its setting at never
    // or none.
    if (in->hasAttribute("HardwareMappingHint") && in->hasAttribute("HardwareMappingBufferType"))
    {
        const core::stringc hintName = in->getString("HardwareMappingHint");
        const core::stringc bufferName = in->getString("HardwareMappingBufferType");
        EHardwareMappingHint hint = HARDWARE_MAPPING_NEVER;
        if (sameIgnoringCase(hintName, "static"))
            hint = HARDWARE_MAPPING_STATIC;
        else if (sameIgnoringCase(hintName, "dynamic"))
            hint = HARDWARE_MAPPING_DYNAMIC;
        else if (sameIgnoringCase(hintName, "stream"))
            hint = HARDWARE_MAPPING_STREAM;
        EBufferType buffer = BUFFER_NONE;
        if (sameIgnoringCase(bufferName, "vertex"))
            buffer = BUFFER_VERTEX;
        else if (sameIgnoringCase(bufferName, "index"))
            buffer = BUFFER_INDEX;
        else if (sameIgnoringCase(bufferName, "vertexindex"))
            buffer = BUFFER_VERTEX_AND_INDEX;
        // Applied after any mesh change above, so it reaches the new mesh. The hint belongs to the
        // mesh, and other nodes that share it are affected too.
        if (IMesh* mesh = getMesh())
            mesh->setHardwareMappingHint(hint, buffer);
    }
    ISceneNode::deserializeAttributes(in, options);
}

ISceneNode* CMeshSceneNode::clone(ISceneNode* newParent, ISceneManager* newManager)
{
    return cloneWith<CMeshSceneNode>(
        newParent, newManager,
        [this](ISceneNode* parent, ISceneManager* manager) {
            // The copy shares this node's mesh instead of duplicating it. Its constructor takes
            // the mesh's materials, which the step below replaces with this node's own.
            return new CMeshSceneNode(mesh_.get(), parent, manager, Id, RelativePosition, RelativeRotation,
                                      RelativeScale);
        },
        [this](CMeshSceneNode& copy)
        {
            copy.readOnlyMaterials_ = readOnlyMaterials_;
            copy.materials_ = materials_;
            // The shadow child is made for the copy and works from the copy's mesh, which its
            // constructor has already set.
            shadow_.copyTo(copy, copy.shadow_, copy.mesh_.get());
        });
}

} // namespace kel::scene
