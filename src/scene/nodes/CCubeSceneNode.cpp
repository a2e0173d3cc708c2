/*
 * Builds a box mesh from one edge length and draws its first buffer with the node's world
 * transformation. The constructor and deserializeAttributes both go through build, which swaps in
 * a new mesh and points the shadow child at it. Drawing, the bounding box and the material all
 * work from that mesh's first buffer, so each has a path for a node that has none.
 */
#include "scene/nodes/CCubeSceneNode.h"

#include "kel/io/IAttributes.h"
#include "kel/scene/IMeshBuffer.h"
#include "kel/scene/IMeshGenerator.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/IVideoDriver.h"
#include "scene/nodes/MeshNodeHelpers.h"

namespace kel::scene
{

namespace
{
constexpr f32 SmallestSize = 0.0001f;
} // namespace

CCubeSceneNode::CCubeSceneNode(f32 size, ISceneNode* parent, ISceneManager* manager, s32 id,
                               const core::vector3df& position, const core::vector3df& rotation,
                               const core::vector3df& scale)
    : CGeneratedMeshSceneNode(parent, manager, id, position, rotation, scale),
      size_(size)
{
    build();
}

// Without a scene manager or a mesh generator the node keeps the mesh it had, which is none when
// the constructor calls this.
void CCubeSceneNode::build()
{
    IMeshGenerator* generator = SceneManager ? SceneManager->getMeshGenerator() : nullptr;
    if (!generator)
        return;
    replaceGeneratedMesh(mesh_, adopt(generator->createCubeMesh(core::vector3df(size_, size_, size_))));
    // This follows the swap because the shadow child needs the new mesh; the node has just let go
    // of the old one.
    shadow_.follow(mesh_.get());
}

void CCubeSceneNode::render()
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    // The mesh is held while it is drawn, should drawing change the shape, which makes a new one.
    const RefPtr<IMesh> mesh = mesh_;
    IMeshBuffer* buffer = firstBufferOf(mesh.get());
    if (!driver || !buffer)
        return;
    // The node is held while it draws, should drawing remove it.
    RefPtr<CCubeSceneNode> self(this);
    driver->setTransform(video::TRANSFORM_WORLD, AbsoluteTransformation);
    shadow_.update(mesh.get());
    // A copy, since getMaterial hands out the buffer's own material and a debug setting must not
    // stay in it.
    video::SMaterial material = buffer->getMaterial();
    if (DebugDataVisible & DEBUG_HALF_TRANSPARENCY)
        material.MaterialType = video::MATERIAL_TRANSPARENT_ADD;
    driver->setMaterial(material);
    driver->drawMeshBuffer(buffer);
    drawMeshDebugData(*this, *driver, buffer->getBoundingBox(), *mesh);
}

const core::box3df& CCubeSceneNode::getBoundingBox() const
{
    const IMeshBuffer* buffer = firstBuffer();
    return buffer ? buffer->getBoundingBox() : box_;
}

video::SMaterial& CCubeSceneNode::getMaterial(u32 index)
{
    IMeshBuffer* buffer = firstBuffer();
    return buffer ? buffer->getMaterial() : ISceneNode::getMaterial(index);
}

void CCubeSceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    if (!out)
        return;
    ISceneNode::serializeAttributes(out, options);
    out->addFloat("Size", size_);
}

void CCubeSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    if (!in)
        return;
    f32 size = in->getFloat("Size");
    // The negated comparison also catches NaN, which `size < SmallestSize` would let through. A
    // size of 0 or -2 becomes 0.0001.
    if (!(size >= SmallestSize))
        size = SmallestSize;
    if (size != size_)
    {
        size_ = size;
        build();
    }
    ISceneNode::deserializeAttributes(in, options);
}

ISceneNode* CCubeSceneNode::clone(ISceneNode* newParent, ISceneManager* newManager)
{
    // The copy's constructor builds a mesh from size_, so copyGeneratedTo has a buffer to put this
    // node's material in.
    return cloneWith<CCubeSceneNode>(
        newParent, newManager,
        [this](ISceneNode* parent, ISceneManager* manager)
        { return new CCubeSceneNode(size_, parent, manager, Id, RelativePosition); },
        [this](CCubeSceneNode& copy) { copyGeneratedTo(copy); });
}

} // namespace kel::scene
