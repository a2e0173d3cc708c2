#pragma once

#include "kel/scene/ISceneNode.h"
#include "kel/video/SLight.h"

namespace kel::scene
{

/// A dynamic light: registered for the light pass, it hands its light to the driver when rendered. Its
/// position and direction follow the node's absolute transformation; its visibility switches it on and off.
class ILightSceneNode : public ISceneNode
{
public:
    using ISceneNode::ISceneNode;

    /// Copies the whole record; position, direction and box follow at the next registration.
    virtual void setLightData(const video::SLight& light) = 0;
    virtual const video::SLight& getLightData() const = 0;
    virtual video::SLight& getLightData() = 0;
    /// The reach in world units; also sets the attenuation to (0, 1 / radius, 0).
    virtual void setRadius(f32 radius) = 0;
    virtual f32 getRadius() const = 0;
    /// Takes effect at the next registration.
    virtual void setLightType(video::ELightType type) = 0;
    virtual video::ELightType getLightType() const = 0;
    virtual void setCastShadows(bool shadow = true) = 0;
    virtual bool getCastShadows() const = 0;
};

} // namespace kel::scene
