/*
 * Draws a light shaft as a generated mesh whose subdivisions, colours, distance and dimension are
 * kept as fields. The fields are the source of truth: a change is stored first, and the mesh is
 * then generated from the whole set. Setters do this one value at a time, while reading attributes
 * and cloning fill in several fields before generating. Rendering, the bounding box and the
 * materials work from whichever mesh is current.
 */
#include "scene/nodes/CVolumeLightSceneNode.h"

#include "kel/io/IAttributes.h"
#include "kel/scene/IMeshBuffer.h"
#include "kel/scene/IMeshGenerator.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/IVideoDriver.h"
#include "scene/nodes/CGeneratedMeshSceneNode.h"
#include "scene/nodes/MeshNodeHelpers.h"

namespace kel::scene
{

namespace
{

// Lower limit for a distance read from attributes, equal to the value a new node starts with.
constexpr f32 ShortestDistance = 8.0f;

/// A subdivision read from a file: 1 for a missing, zero or negative value.
u32 subdivisionFrom(s32 value) { return value < 1 ? 1 : u32(value); }

/// Stores `value` and makes the mesh anew when it differs from the stored one.
template <class T, class Rebuild>
void change(T& stored, T value, Rebuild rebuild)
{
    if (stored == value)
        return;
    // Stored before the rebuild because `rebuildLightMesh` reads the field, not the argument; in
    // the other order the mesh would show the previous value.
    stored = value;
    rebuild();
}

} // namespace

CVolumeLightSceneNode::CVolumeLightSceneNode(ISceneNode* parent, ISceneManager* manager, s32 id, u32 subdivideU,
                                             u32 subdivideV, video::SColor foot, video::SColor tail,
                                             const core::vector3df& position, const core::vector3df& rotation,
                                             const core::vector3df& scale)
    : IVolumeLightSceneNode(parent, manager, id, position, rotation, scale),
      subdivideU_(subdivideU),
      subdivideV_(subdivideV),
      footColor_(foot),
      tailColor_(tail)
{
    // The distance and the dimension are not constructor arguments, so this first mesh uses their
    // defaults, 8 and (1, 1.2, 1).
    rebuildLightMesh();
}

// Without a generator the old mesh stays while the fields keep their new values; a later
// successful rebuild picks up the whole set.
void CVolumeLightSceneNode::rebuildLightMesh()
{
    IMeshGenerator* generator = SceneManager ? SceneManager->getMeshGenerator() : nullptr;
    if (generator)
        replaceGeneratedMesh(mesh_, adopt(generator->createVolumeLightMesh(subdivideU_, subdivideV_, footColor_,
                                                                           tailColor_, lpDistance_, lightDimension_)));
}

void CVolumeLightSceneNode::setSubDivideU(u32 inU)
{
    // On a node with the default 32 by 32 subdivisions, setting 32 does nothing, and setting 16
    // generates a 16 by 32 mesh.
    change(subdivideU_, inU, [this] { rebuildLightMesh(); });
}

void CVolumeLightSceneNode::setSubDivideV(u32 inV)
{
    change(subdivideV_, inV, [this] { rebuildLightMesh(); });
}

void CVolumeLightSceneNode::setFootColor(video::SColor inColor)
{
    // The colours are inputs of the mesh generator, so a new colour needs a new mesh and not just
    // a material change.
    change(footColor_, inColor, [this] { rebuildLightMesh(); });
}

void CVolumeLightSceneNode::setTailColor(video::SColor inColor)
{
    change(tailColor_, inColor, [this] { rebuildLightMesh(); });
}

void CVolumeLightSceneNode::registerForRendering()
{
    registerWhenVisible(*this, RENDER_PASS_TRANSPARENT);
    // Runs whether or not the node itself was registered above.
    ISceneNode::registerForRendering();
}

void CVolumeLightSceneNode::render()
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    // The mesh is held while it is drawn, should drawing change the light's shape, which makes a new one.
    const RefPtr<IMesh> mesh = mesh_;
    IMeshBuffer* buffer = firstBufferOf(mesh.get());
    if (!driver || !buffer)
        return;
    // The mesh is in node coordinates, so the transform and the material must both be set before
    // the draw call.
    driver->setTransform(video::TRANSFORM_WORLD, AbsoluteTransformation);
    driver->setMaterial(buffer->getMaterial());
    driver->drawMeshBuffer(buffer);
}

const core::box3df& CVolumeLightSceneNode::getBoundingBox() const { return mesh_ ? mesh_->getBoundingBox() : box_; }

video::SMaterial& CVolumeLightSceneNode::getMaterial(u32 index)
{
    // The index is checked against the mesh before the buffer is fetched; a null buffer also leads
    // to the base's material.
    IMeshBuffer* buffer = mesh_ && index < mesh_->getMeshBufferCount() ? mesh_->getMeshBuffer(index) : nullptr;
    return buffer ? buffer->getMaterial() : ISceneNode::getMaterial(index);
}

void CVolumeLightSceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    if (!out)
        return;
    ISceneNode::serializeAttributes(out, options);
    out->addFloat("lpDistance", lpDistance_);
    out->addInt("subDivideU", s32(subdivideU_));
    out->addInt("subDivideV", s32(subdivideV_));
    out->addColor("footColor", footColor_);
    out->addColor("tailColor", tailColor_);
    out->addVector3d("lightDimension", lightDimension_);
}

// Writes the fields directly instead of calling the setters, so the mesh is generated once, after
// the last value is in. A distance of 3 becomes 8, and one of 20 stays.
void CVolumeLightSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    if (!in)
        return;
    lpDistance_ = in->getFloat("lpDistance");
    // Also what is not a number.
    if (!(lpDistance_ >= ShortestDistance))
        lpDistance_ = ShortestDistance;
    subdivideU_ = subdivisionFrom(in->getInt("subDivideU"));
    subdivideV_ = subdivisionFrom(in->getInt("subDivideV"));
    footColor_ = in->getColor("footColor");
    tailColor_ = in->getColor("tailColor");
    lightDimension_ = in->getVector3d("lightDimension");
    rebuildLightMesh();
    ISceneNode::deserializeAttributes(in, options);
}

ISceneNode* CVolumeLightSceneNode::clone(ISceneNode* newParent, ISceneManager* newManager)
{
    return cloneWith<CVolumeLightSceneNode>(
        newParent, newManager,
        [this](ISceneNode* parent, ISceneManager* manager)
        {
            return new CVolumeLightSceneNode(parent, manager, Id, subdivideU_, subdivideV_, footColor_, tailColor_,
                                             RelativePosition);
        },
        [this](CVolumeLightSceneNode& copy)
        {
            // The constructor built the copy's mesh with the default distance and dimension, so
            // both are set here and the mesh is generated again.
            copy.lpDistance_ = lpDistance_;
            copy.lightDimension_ = lightDimension_;
            copy.rebuildLightMesh();
            // Done after the rebuild so that the material lands on the mesh the copy will draw. It
            // is copied by value into the copy's own buffer.
            if (IMeshBuffer* target = firstBufferOf(copy.mesh_.get()))
                if (const IMeshBuffer* source = firstBufferOf(mesh_.get()))
                    target->getMaterial() = source->getMaterial();
        });
}

} // namespace kel::scene
