#pragma once

#include "kel/scene/ILightSceneNode.h"

namespace kel::scene
{

/// The engine's light node, type 'lght'. It is never culled; each registration brings the light's position,
/// direction and box in step with the node, and each render in the light pass hands the light to the driver.
class CLightSceneNode : public ILightSceneNode
{
public:
    /// `radius` in world units; the specular colour is `color` × 0.7 + 0.3.
    CLightSceneNode(ISceneNode* parent, ISceneManager* manager, s32 id, const core::vector3df& position,
                    video::SColorf color, f32 radius);

    void setLightData(const video::SLight& light) override { LightData = light; }
    const video::SLight& getLightData() const override { return LightData; }
    video::SLight& getLightData() override { return LightData; }
    void setRadius(f32 radius) override;
    f32 getRadius() const override { return LightData.Radius; }
    void setLightType(video::ELightType type) override { LightData.Type = type; }
    video::ELightType getLightType() const override { return LightData.Type; }
    void setCastShadows(bool shadow = true) override { LightData.CastShadows = shadow; }
    bool getCastShadows() const override { return LightData.CastShadows; }

    /// Also switches the light the node handed to the driver in this frame, if any.
    void setVisible(bool visible) override;
    void registerForRendering() override;
    void render() override;
    /// ±r²/2 about the origin for point and spot lights; empty for a directional light.
    const core::box3df& getBoundingBox() const override { return BBox; }
    ESceneNodeType getType() const override { return SCENE_NODE_LIGHT; }
    ISceneNode* clone(ISceneNode* newParent = nullptr, ISceneManager* newManager = nullptr) override;

    /// The base's attributes, then "AmbientColor", "DiffuseColor", "SpecularColor", "Attenuation", "Radius",
    /// "OuterCone", "InnerCone", "Falloff", "CastShadows" and "LightType" ("Point", "Spot", "Directional").
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    /// Missing "Attenuation", "OuterCone", "InnerCone" or "Falloff" keep their values, a missing or unknown
    /// "LightType" keeps the type; "Radius" leaves the attenuation alone.
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    void doLightRecalc();

    video::SLight LightData;
    core::box3df BBox;
    /// The light's place in the driver's list of this frame; -1 when it has none.
    s32 DriverLightIndex = -1;
    bool LightIsOn = true;
};

} // namespace kel::scene
