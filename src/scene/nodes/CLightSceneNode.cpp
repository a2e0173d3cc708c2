/*
 * Keeps a light description in step with its node and hands it to the driver. Each registration
 * clears the driver index and recalculates position, direction and box; render then adds the light
 * and stores its new index. From then until the next registration, setVisible can switch the light
 * in the driver through that index. The constructor and setRadius derive the attenuation from the
 * radius, whereas reading attributes treats the two as separate values.
 */
#include "scene/nodes/CLightSceneNode.h"

#include "kel/io/IAttributes.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/IVideoDriver.h"
#include "scene/nodes/MeshNodeHelpers.h"

namespace kel::scene
{

namespace
{

// The order has to match the values of ELightType, because the index is cast to that type and
// back. The null ends the list.
const c8* const LightTypeNames[] = {"Point", "Spot", "Directional", nullptr};

// The half edge grows with the square of the radius: a radius of 10 gives a box from -50 to 50 on
// each axis.
core::box3df radiusBox(f32 radius)
{
    const f32 a = radius * radius / 2;
    return core::box3df(-a, -a, -a, a, a, a);
}

} // namespace

CLightSceneNode::CLightSceneNode(ISceneNode* parent, ISceneManager* manager, s32 id, const core::vector3df& position,
                                 video::SColorf color, f32 radius)
    : ILightSceneNode(parent, manager, id, position)
{
    AutomaticCulling = CULLING_OFF;
    LightData.AmbientColor = video::SColorf(0, 0, 0, 1);
    LightData.DiffuseColor = color;
    // This lifts dark colours towards white: a channel of 0 becomes 0.3, 0.5 becomes 0.65, and 1
    // stays 1. Alpha is treated the same way.
    LightData.SpecularColor =
        video::SColorf(color.r * 0.7f + 0.3f, color.g * 0.7f + 0.3f, color.b * 0.7f + 0.3f, color.a * 0.7f + 0.3f);
    // A radius of 100 gives 0.01 here. The radius must not be zero, since it is the divisor.
    LightData.Attenuation = core::vector3df(0, 1.0f / radius, 0);
    LightData.OuterCone = 45;
    LightData.InnerCone = 0;
    LightData.Falloff = 2;
    LightData.Position = getAbsolutePosition();
    LightData.Direction = core::vector3df(0, 0, 1);
    LightData.Radius = radius;
    LightData.Type = video::LIGHT_POINT;
    LightData.CastShadows = true;
    BBox = radiusBox(radius);
}

void CLightSceneNode::setRadius(f32 radius)
{
    LightData.Radius = radius;
    LightData.Attenuation = core::vector3df(0, 1.0f / radius, 0);
    doLightRecalc();
}

void CLightSceneNode::doLightRecalc()
{
    const video::ELightType type = LightData.Type;
    if (type == video::LIGHT_SPOT || type == video::LIGHT_DIRECTIONAL)
    {
        // These three elements are the node's Z axis in world space. Scale stretches it, so it is
        // normalized: a node scaled by 2 would otherwise give a direction of length 2.
        const f32* m = AbsoluteTransformation.pointer();
        LightData.Direction = core::vector3df(m[8], m[9], m[10]);
        LightData.Direction.normalize();
    }
    if (type == video::LIGHT_POINT || type == video::LIGHT_SPOT)
    {
        AutomaticCulling = CULLING_OFF;
        BBox = radiusBox(LightData.Radius);
        LightData.Position = getAbsolutePosition();
    }
    else if (type == video::LIGHT_DIRECTIONAL)
    {
        AutomaticCulling = CULLING_OFF;
        // A directional light has no place of its own, so its box shrinks to the origin and
        // LightData.Position keeps its last value.
        BBox = core::box3df(0, 0, 0, 0, 0, 0);
    }
}

void CLightSceneNode::setVisible(bool visible)
{
    ISceneNode::setVisible(visible);
    LightIsOn = visible;
    // A negative index means the driver does not hold the light at present. The flags set above
    // are then enough, because render passes LightIsOn on once it has an index.
    if (DriverLightIndex < 0 || !SceneManager)
        return;
    if (video::IVideoDriver* driver = SceneManager->getVideoDriver())
        driver->setDynamicLightOn(u32(DriverLightIndex), visible);
}

void CLightSceneNode::registerForRendering()
{
    // The driver's light list is rebuilt in this frame's light pass: the old place in it means nothing now.
    DriverLightIndex = -1;
    // This runs for a hidden light too, so its data and box still follow the node.
    doLightRecalc();
    if (isVisible() && SceneManager)
        SceneManager->registerForRenderPass(this, RENDER_PASS_LIGHT);
    ISceneNode::registerForRendering();
}

void CLightSceneNode::render()
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    if (!driver)
        return;
    if (DebugDataVisible & DEBUG_BOX)
    {
        driver->setTransform(video::TRANSFORM_WORLD, AbsoluteTransformation);
        driver->setMaterial(debugMaterial());
        const video::SColor color = LightData.DiffuseColor.toSColor();
        if (LightData.Type == video::LIGHT_DIRECTIONAL)
            // The world transformation already turns the node's Z axis onto the light's direction.
            driver->draw3DLine(core::vector3df(0, 0, 0), core::vector3df(0, 0, LightData.Radius), color);
        else
            driver->draw3DBox(BBox, color);
    }
    DriverLightIndex = driver->addDynamicLight(LightData);
    // This must come after addDynamicLight, since setVisible reaches the driver only through the
    // index just stored. It carries an off state over to the newly added light.
    setVisible(LightIsOn);
}

ISceneNode* CLightSceneNode::clone(ISceneNode* newParent, ISceneManager* newManager)
{
    return cloneWith<CLightSceneNode>(
        newParent, newManager,
        [this](ISceneNode* parent, ISceneManager* manager) {
            return new CLightSceneNode(parent, manager, Id, RelativePosition, LightData.DiffuseColor, LightData.Radius);
        },
        [this](CLightSceneNode& copy)
        {
            // This brings over what the constructor does not take, such as type, cones and
            // attenuation. The position copied here is the source's until the copy next
            // recalculates its light.
            copy.LightData = LightData;
            copy.BBox = BBox;
            // The flag follows the copy's own visibility; otherwise its first render would force a
            // different state on it.
            copy.LightIsOn = copy.isVisible();
        });
}

void CLightSceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    if (!out)
        return;
    ISceneNode::serializeAttributes(out, options);
    out->addColorf("AmbientColor", LightData.AmbientColor);
    out->addColorf("DiffuseColor", LightData.DiffuseColor);
    out->addColorf("SpecularColor", LightData.SpecularColor);
    out->addVector3d("Attenuation", LightData.Attenuation);
    out->addFloat("Radius", LightData.Radius);
    out->addFloat("OuterCone", LightData.OuterCone);
    out->addFloat("InnerCone", LightData.InnerCone);
    out->addFloat("Falloff", LightData.Falloff);
    out->addBool("CastShadows", LightData.CastShadows);
    out->addEnumValue("LightType", s32(LightData.Type), LightTypeNames);
}

void CLightSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    if (!in)
        return;
    LightData.AmbientColor = in->getColorf("AmbientColor");
    LightData.DiffuseColor = in->getColorf("DiffuseColor");
    LightData.SpecularColor = in->getColorf("SpecularColor");
    LightData.Radius = in->getFloat("Radius");
    if (in->hasAttribute("Attenuation"))
        LightData.Attenuation = in->getVector3d("Attenuation");
    if (in->hasAttribute("OuterCone"))
        LightData.OuterCone = in->getFloat("OuterCone");
    if (in->hasAttribute("InnerCone"))
        LightData.InnerCone = in->getFloat("InnerCone");
    if (in->hasAttribute("Falloff"))
        LightData.Falloff = in->getFloat("Falloff");
    LightData.CastShadows = in->getBool("CastShadows");
    // A type the file does not name keeps the current one: there is no light of another kind.
    const s32 type = in->getEnumIndex("LightType", LightTypeNames);
    // A negative index must not reach the cast, as it names no light type.
    if (type >= 0)
        LightData.Type = video::ELightType(type);
    // The box depends on the type and radius read above, so this comes after them. Position and
    // direction still come from the present absolute transformation, and the next registration
    // refreshes them.
    doLightRecalc();
    ISceneNode::deserializeAttributes(in, options);
    // Taken over after the base class has read its attributes. With a stale flag, the next render
    // would undo the visibility through setVisible.
    LightIsOn = Visible;
}

} // namespace kel::scene
