/*
 * Draws a generated sphere defined by a radius and two segment counts. Construction stores these
 * values and builds the mesh, and reading attributes builds it again when the shape has changed.
 * Rendering, the bounding box and the material use the current mesh, with fallbacks while there is
 * none. The shadow follows the same mesh, so both are updated together.
 */
#include "scene/nodes/CSphereSceneNode.h"

#include "kel/io/IAttributes.h"
#include "kel/scene/IMeshBuffer.h"
#include "kel/scene/IMeshGenerator.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/IVideoDriver.h"

#include <cmath>

namespace kel::scene
{

namespace
{
constexpr f32 SmallestRadius = 0.0001f;
/// Radii closer than this make the same sphere.
constexpr f32 RadiusTolerance = 0.000001f;
} // namespace

CSphereSceneNode::CSphereSceneNode(f32 radius, u32 polyCountX, u32 polyCountY, ISceneNode* parent,
                                   ISceneManager* manager, s32 id, const core::vector3df& position,
                                   const core::vector3df& rotation, const core::vector3df& scale)
    : CGeneratedMeshSceneNode(parent, manager, id, position, rotation, scale),
      radius_(radius),
      polyCountX_(polyCountX),
      polyCountY_(polyCountY)
{
    build();
}

// Without a scene manager or generator the present mesh and shadow stay as they are.
void CSphereSceneNode::build()
{
    IMeshGenerator* generator = SceneManager ? SceneManager->getMeshGenerator() : nullptr;
    if (!generator)
        return;
    replaceGeneratedMesh(mesh_, adopt(generator->createSphereMesh(radius_, polyCountX_, polyCountY_)));
    // Comes after the replacement because `mesh_` then points at the new sphere; earlier, the
    // shadow would be given the old one.
    shadow_.follow(mesh_.get());
}

void CSphereSceneNode::render()
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    // The mesh is held while it is drawn, should drawing change the shape, which makes a new one.
    const RefPtr<IMesh> mesh = mesh_;
    IMeshBuffer* buffer = firstBufferOf(mesh.get());
    if (!driver || !buffer)
        return;
    // Keeps the node alive until the method returns, since its members are still read after calls
    // into the driver.
    RefPtr<CSphereSceneNode> self(this);
    driver->setMaterial(buffer->getMaterial());
    driver->setTransform(video::TRANSFORM_WORLD, AbsoluteTransformation);
    shadow_.update(mesh.get());
    driver->drawMeshBuffer(buffer);
    if (DebugDataVisible & DEBUG_BOX)
    {
        video::SMaterial debug;
        debug.Lighting = false;
        driver->setMaterial(debug);
        // The box is in node coordinates and relies on the world transform set above for the mesh.
        driver->draw3DBox(buffer->getBoundingBox(), video::SColor(0xFFFFFFFF));
    }
}

const core::box3df& CSphereSceneNode::getBoundingBox() const { return mesh_ ? mesh_->getBoundingBox() : box_; }

video::SMaterial& CSphereSceneNode::getMaterial(u32 index)
{
    IMeshBuffer* buffer = index == 0 ? firstBuffer() : nullptr;
    return buffer ? buffer->getMaterial() : ISceneNode::getMaterial(index);
}

void CSphereSceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    if (!out)
        return;
    ISceneNode::serializeAttributes(out, options);
    out->addFloat("Radius", radius_);
    out->addInt("PolyCountX", s32(polyCountX_));
    out->addInt("PolyCountY", s32(polyCountY_));
}

void CSphereSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    if (!in)
        return;
    const f32 oldRadius = radius_;
    const u32 oldX = polyCountX_, oldY = polyCountY_;
    radius_ = in->getFloat("Radius");
    polyCountX_ = u32(in->getInt("PolyCountX"));
    polyCountY_ = u32(in->getInt("PolyCountY"));
    // Older files have one count for both directions.
    if (polyCountX_ == 0 && polyCountY_ == 0)
        polyCountX_ = polyCountY_ = u32(in->getInt("PolyCount"));
    // The negated test also catches a radius that is not a number. A value of -2 becomes 0.0001,
    // while 0.5 stays.
    if (!(radius_ >= SmallestRadius))
        radius_ = SmallestRadius;
    // Going from radius 5 to 5.5 builds a new sphere; going from 0.5 to 0.5000005 keeps the mesh.
    if (std::fabs(radius_ - oldRadius) > RadiusTolerance || polyCountX_ != oldX || polyCountY_ != oldY)
        build();
    ISceneNode::deserializeAttributes(in, options);
}

ISceneNode* CSphereSceneNode::clone(ISceneNode* newParent, ISceneManager* newManager)
{
    // The constructor builds the copy's sphere from the same three shape values before the second
    // function receives the copy.
    return cloneWith<CSphereSceneNode>(
        newParent, newManager,
        [this](ISceneNode* parent, ISceneManager* manager)
        { return new CSphereSceneNode(radius_, polyCountX_, polyCountY_, parent, manager, Id, RelativePosition); },
        [this](CSphereSceneNode& copy) { copyGeneratedTo(copy); });
}

} // namespace kel::scene
