/*
 * Reads cameras, lights and transformation elements and builds scene nodes from the document's
 * instances. parseCamera and parseLight fill entry lists that instantiate later indexes, so they
 * must have run first. Placement starts at instantiateScene and then alternates between
 * instantiate, which makes the node for one item, and instantiateNode, which makes a dummy node
 * and places its children under it. The node count and the set of nodes being placed are shared by
 * the whole recursion and keep it finite.
 */
#include "kel/core/Logging.h"
#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/IDummyTransformationSceneNode.h"
#include "kel/scene/ILightSceneNode.h"
#include "kel/scene/IMeshSceneNode.h"
#include "kel/scene/ISceneManager.h"
#include "scene/formats/collada/ColladaReader.h"
#include "scene/formats/common/NumberList.h"

#include <array>
#include <cmath>

namespace kel::scene
{
namespace
{

// However a document nests and repeats its nodes, one load makes no more scene nodes than this.
constexpr u32 MaxSceneNodes = 100000;

// Exchanges Y and Z for documents whose up axis is Z: (1, 2, 3) becomes (1, 3, 2). Other vectors
// pass unchanged.
core::vector3df swapped(const core::vector3df& v, bool zUp) { return zUp ? core::vector3df(v.X, v.Z, v.Y) : v; }

// The rotation by `degrees` about the axis, counter-clockwise when the axis points at the viewer.
core::matrix4 rotation(core::vector3df axis, f32 degrees)
{
    // Degrees to radians, then halved, because the matrix is built from the unit quaternion (x, y,
    // z, w). The axis must have length one or the result is no pure rotation; a zero axis gives
    // the identity. For 90 degrees about Z, z and w are both about 0.707, so m[0] is 0, m[1] is 1
    // and m[4] is -1: the X axis turns onto +Y.
    const f32 h = degrees * 0.017453292f * 0.5f;
    const f32 s = std::sin(h), w = std::cos(h);
    const f32 x = s * axis.X, y = s * axis.Y, z = s * axis.Z;
    core::matrix4 m;
    m[0] = 1 - 2 * y * y - 2 * z * z;
    m[1] = 2 * x * y + 2 * z * w;
    m[2] = 2 * x * z - 2 * y * w;
    m[4] = 2 * x * y - 2 * z * w;
    m[5] = 1 - 2 * x * x - 2 * z * z;
    m[6] = 2 * y * z + 2 * x * w;
    m[8] = 2 * x * z + 2 * y * w;
    m[9] = 2 * y * z - 2 * x * w;
    m[10] = 1 - 2 * x * x - 2 * y * y;
    return m;
}

// A zero vector is returned as it is, which avoids dividing by zero.
core::vector3df normalised(core::vector3df v)
{
    const f32 length = v.getLength();
    return length != 0 ? v / length : v;
}

// The instance elements accepted inside a node. A visual scene is not among them, as
// instantiateScene resolves that one itself.
bool isInstance(std::string_view name)
{
    return name == "instance" || name == "instance_node" || name == "instance_geometry" || name == "instance_light";
}

} // namespace

// An empty result means that the element is no transformation at all, whereas a recognised one
// without effect gives the identity. nodeMatrix uses the difference to skip other children, and
// instantiateScene to decide whether to warn about a tag.
std::optional<core::matrix4> ColladaReader::transformation(const SColladaElement& element)
{
    const bool zUp = element.zUp;
    const std::string_view name = element.name;
    core::matrix4 m;
    if (name == "translate")
    {
        const auto v = readFloats<3>(element);
        // The translation sits in elements 12 to 14; "1 2 3" in a Z-up document is stored there as
        // 1, 3, 2.
        const core::vector3df t = swapped({v[0], v[1], v[2]}, zUp);
        m[12] = t.X, m[13] = t.Y, m[14] = t.Z;
    }
    else if (name == "scale")
    {
        const auto v = readFloats<3>(element);
        // Scale factors belong to their axes, so they trade places like coordinates but need no
        // change of sign.
        const core::vector3df s = swapped({v[0], v[1], v[2]}, zUp);
        m[0] = s.X, m[5] = s.Y, m[10] = s.Z;
    }
    else if (name == "rotate")
    {
        const auto v = readFloats<4>(element);
        // An angle this close to zero leaves the matrix at identity, whatever the axis.
        if (std::fabs(v[3]) <= 1e-6f)
            return m;
        // Exchanging two axes mirrors the space, which turns every rotation the other way.
        const core::vector3df axis = normalised(swapped({v[0], v[1], v[2]}, zUp));
        // Example for Z-up: 90 degrees about (0, 0, 1) becomes -90 about (0, 1, 0). The original
        // turns X onto Y, and the result turns X onto Z, which is where the old Y went.
        m = rotation(axis, zUp ? -v[3] : v[3]);
    }
    else if (name == "matrix")
    {
        const auto f = readFloats<16>(element);
        // The text lists the matrix row by row while the engine's layout keeps the translation in
        // elements 12 to 14, so it is transposed: f[3], f[7] and f[11] land in m[12], m[13] and
        // m[14].
        for (u32 r = 0; r < 4; ++r)
            for (u32 c = 0; c < 4; ++c)
                m[4 * c + r] = f[4 * r + c];
        if (zUp)
        {
            // The same map taken in the exchanged axes: rows and columns 1 and 2 trade places.
            const core::matrix4 original = m;
            // Reads from the copy, as writing in place would overwrite elements still needed. For
            // c = 3 and r = 1 the source is original[14], so the document's Z translation becomes
            // the Y translation; the X and W rows and columns keep their places.
            constexpr u32 axisOf[4] = {0, 2, 1, 3};
            for (u32 r = 0; r < 4; ++r)
                for (u32 c = 0; c < 4; ++c)
                    m[4 * c + r] = original[4 * axisOf[c] + axisOf[r]];
        }
    }
    else if (name == "lookat")
    {
        // The node stands at the eye with its +Z towards the target.
        const auto v = readFloats<9>(element);
        const core::vector3df eye = swapped({v[0], v[1], v[2]}, zUp);
        const core::vector3df target = swapped({v[3], v[4], v[5]}, zUp);
        const core::vector3df up = swapped({v[6], v[7], v[8]}, zUp);
        // Builds an orthogonal frame from the viewing direction: X is up cross Z, and Y is then Z
        // cross X, which needs no normalising because both are perpendicular unit vectors. Eye (0,
        // 0, 0), target (0, 0, 5) and up (0, 1, 0) give exactly the identity. The up vector only
        // has to lean the right way, not be perpendicular.
        const core::vector3df z = normalised(target - eye);
        const core::vector3df x = normalised(up.crossProduct(z));
        const core::vector3df y = z.crossProduct(x);
        m[0] = x.X, m[1] = x.Y, m[2] = x.Z;
        m[4] = y.X, m[5] = y.Y, m[6] = y.Z;
        m[8] = z.X, m[9] = z.Y, m[10] = z.Z;
        m[12] = eye.X, m[13] = eye.Y, m[14] = eye.Z;
    }
    else if (name == "skew")
    {
        const auto v = readFloats<7>(element);
        m = rotation({v[1], v[2], v[3]}, v[0]);
        if (v[4] == 1.0f)
            m[4] = m[6] = m[8] = m[9] = 0;
        else if (v[5] == 1.0f)
            m[1] = m[2] = m[8] = m[9] = 0;
        else if (v[6] == 1.0f)
            m[1] = m[2] = m[4] = m[6] = 0;
    }
    else if (name == "perspective")
    {
        if (!element.emptyTag)
            Logging::log("COLLADA loader warning: <perspective> not implemented yet.", LOG_WARNING);
    }
    else
        return std::nullopt;
    return m;
}

// The product of the node's transformation elements, in document order.
core::matrix4 ColladaReader::nodeMatrix(const SColladaElement& node)
{
    // Looks at direct children only, so the transformations of nested nodes stay with those nodes.
    // Without any transformation the result is the identity.
    core::matrix4 m;
    for (const SColladaElement* child : node.children)
        if (const std::optional<core::matrix4> t = transformation(*child))
            m *= *t;
    return m;
}

void ColladaReader::parseCamera(const SColladaElement& camera)
{
    // Added before anything is read, so that even a camera without usable parameters holds its
    // place and later indices stay right. It starts with the defaults of SCamera.
    SCamera& entry = cameraEntries_.emplace_back();
    bool seen[3] = {};
    // The lambda receives itself as an argument because it cannot name itself; this lets it search
    // for "param" elements at any depth.
    const auto visit = [&](const SColladaElement& element, auto& self) -> void
    {
        for (const SColladaElement* child : element.children)
        {
            if (!child->is("param"))
            {
                self(*child, self);
                continue;
            }
            const std::string_view name = child->attribute("name");
            // 0 to 2 select the field and its slot in seen; 3 stands for a parameter of no
            // interest.
            const u32 which = name == "YFOV" ? 0 : name == "ZNEAR" ? 1 : name == "ZFAR" ? 2 : 3;
            if (which == 3 || seen[which])
                continue;
            // Marked before the type is checked, so the first parameter of a name counts even if
            // its type makes it unusable; a later one with the same name does not replace it.
            seen[which] = true;
            if (child->attribute("type") != "float")
                continue;
            const f32 value = readFloats<1>(*child)[0];
            // The document gives degrees and the camera wants radians: 60 becomes about 1.047.
            if (which == 0)
                entry.FieldOfView = value * core::DEGTORAD;
            else if (which == 1)
                entry.NearValue = value;
            else
                entry.FarValue = value;
        }
    };
    visit(camera, visit);
}

void ColladaReader::parseLight(const SColladaElement& light)
{
    // As with cameras, the entry is added first, so the early returns below still leave one entry
    // per light.
    SLightEntry& entry = lightEntries_.emplace_back();
    video::SLight& data = entry.Light;
    if (document_.version() < 10400)
    {
        const auto visit = [&](const SColladaElement& element, auto& self) -> bool
        {
            for (const SColladaElement* child : element.children)
            {
                if (child->is("param") && child->attribute("name") == "COLOR")
                {
                    if (child->attribute("type") == "float3")
                    {
                        const auto v = readFloats<3>(*child);
                        data.DiffuseColor = video::SColorf(v[0], v[1], v[2], 1.0f);
                    }
                    // Ends the whole search at the first COLOR parameter, even when its type is
                    // not float3; the default colour then stays.
                    return true;
                }
                if (self(*child, self))
                    return true;
            }
            return false;
        };
        visit(light, visit);
        return;
    }

    // The first light kind element, at any depth, says what the light is and holds its values.
    const auto findKind = [&](const SColladaElement& element, auto& self) -> const SColladaElement*
    {
        // Depth first in document order: an element's descendants are searched before its next
        // sibling.
        for (const SColladaElement* child : element.children)
        {
            if (child->is("point") || child->is("directional") || child->is("spot") || child->is("ambient"))
                return child;
            if (const SColladaElement* found = self(*child, self))
                return found;
        }
        return nullptr;
    };
    const SColladaElement* kind = findKind(light, findKind);
    // Without a kind element the entry keeps its default light data.
    if (!kind)
        return;
    // Point and ambient lights leave the type at its default. An ambient one is told apart by the
    // flag below, which makes instantiate set a scene-wide colour instead of adding a node.
    if (kind->is("directional"))
        data.Type = video::LIGHT_DIRECTIONAL;
    else if (kind->is("spot"))
        data.Type = video::LIGHT_SPOT;
    entry.Ambient = kind->is("ambient");
    const auto number = [](const SColladaElement& element, f32& value)
    {
        // An empty or blank element keeps the default value instead of overwriting it.
        if (!element.emptyTag && !element.trimmedText().empty())
            value = readFloats<1>(element)[0];
    };
    const auto visit = [&](const SColladaElement& element, auto& self) -> void
    {
        // Unknown elements are searched too, so values wrapped in further elements are found.
        // Unlike camera parameters, a repeated value replaces the earlier one.
        for (const SColladaElement* child : element.children)
        {
            const std::string_view name = child->name;
            if (name == "color")
            {
                // An empty colour element means opaque black.
                const auto v = child->emptyTag ? std::array<f32, 4>{0, 0, 0, 1} : readFloats<4>(*child);
                data.DiffuseColor = video::SColorf(v[0], v[1], v[2], v[3]);
            }
            else if (name == "constant_attenuation")
                number(*child, data.Attenuation.X);
            else if (name == "linear_attenuation")
                number(*child, data.Attenuation.Y);
            else if (name == "quadratic_attenuation")
                number(*child, data.Attenuation.Z);
            else if (name == "falloff_angle")
                number(*child, data.OuterCone); // degrees, as the light record keeps it
            else if (name == "falloff_exponent")
                number(*child, data.Falloff);
            else
                self(*child, self);
        }
    };
    visit(*kind, visit);
}

// Only tests the limit; whoever makes a node must raise nodesMade_ itself. Node number 100000 is
// still allowed and the next is refused. The warning is logged once per load, although every later
// attempt ends up here again.
bool ColladaReader::roomForNode()
{
    if (nodesMade_ < MaxSceneNodes)
        return true;
    if (!nodeLimitReported_)
        Logging::log("COLLADA loader warning: too many scene nodes, the rest of the scene is left out",
                     documentFileName_, LOG_WARNING);
    nodeLimitReported_ = true;
    return false;
}

// Nodes directly in "scene" hang under one dummy node that carries the scene's own transformation.
void ColladaReader::instantiateScene(const SColladaElement& scene)
{
    ISceneNode* root = manager_.getRootSceneNode();
    // Collected from all the scene's children beforehand, so a transformation applies to the
    // direct nodes even if it is written after them.
    const core::matrix4 matrix = nodeMatrix(scene);
    IDummyTransformationSceneNode* holder = nullptr;
    for (const SColladaElement* child : scene.children)
    {
        if (child->is("instance_visual_scene"))
        {
            // Placed under the root rather than the holder, so the scene's own transformation does
            // not affect visual scenes. A reference that finds nothing is passed over.
            if (const SItem* item = findItem(withoutHash(child->attribute("url")), child->name))
                instantiate(*item, root);
        }
        else if (child->is("node") && !child->emptyTag)
        {
            // The holder is made when the first direct node turns up, so a scene that only
            // instances visual scenes gets no extra dummy node.
            if (!holder)
            {
                if (!roomForNode() || !(holder = manager_.addDummyTransformationSceneNode(root)))
                    return;
                ++nodesMade_;
                // The matrix is written through a reference, so the absolute transformation has to
                // be brought up to date by hand before children are placed.
                holder->getRelativeTransformationMatrix() = matrix;
                holder->updateAbsoluteTransformation();
            }
            instantiateNode(*child, holder, nodeMatrix(*child));
        }
        else if (!child->is("extra") && !child->is("boundingbox") && !transformation(*child))
        {
            Logging::log("COLLADA loader warning: Wrong tag usage found", child->name.c_str(), LOG_WARNING);
            Logging::log("COLLADA skipping section", child->name.c_str(), LOG_DEBUG);
        }
    }
}

// Places one item under the parent. Null can mean that the limit is reached, that nothing was
// made, or that the item was an ambient light, so it is not necessarily a failure.
ISceneNode* ColladaReader::instantiate(const SItem& item, ISceneNode* parent)
{
    if (!roomForNode())
        return nullptr;
    const core::stringc name(item.Id.data(), u32(item.Id.size()));
    ISceneNode* node = nullptr;
    switch (item.Kind)
    {
    case ITEM_GEOMETRY:
        // The bounds check covers a geometry with no entry in meshes_; the node is then requested
        // with a null mesh.
        node = manager_.addMeshSceneNode(meshes_.size() > item.Index ? meshes_[item.Index].get() : nullptr, parent);
        break;
    case ITEM_NODE:
        // Returns directly because instantiateNode counts and names its own dummy; going on to the
        // end of this function would count it twice.
        return instantiateNode(*item.Element, parent, nodeMatrix(*item.Element));
    case ITEM_VISUAL_SCENE:
        // A visual scene is handled like a node, but with the identity as its matrix.
        return instantiateNode(*item.Element, parent, core::matrix4());
    case ITEM_CAMERA:
    {
        const SCamera& camera = cameraEntries_[item.Index];
        ICameraSceneNode* made = manager_.addCameraSceneNode(parent, {0, 0, 0}, {0, 0, 100}, -1, true);
        if (made)
        {
            made->setFOV(camera.FieldOfView);
            made->setNearValue(camera.NearValue);
            made->setFarValue(camera.FarValue);
        }
        node = made;
        break;
    }
    case ITEM_LIGHT:
    {
        const SLightEntry& light = lightEntries_[item.Index];
        // Sets the ambient colour of the whole scene, so with several ambient lights the last one
        // placed counts.
        if (light.Ambient)
        {
            manager_.setAmbientLight(light.Light.DiffuseColor);
            return nullptr;
        }
        ILightSceneNode* made = manager_.addLightSceneNode(parent);
        if (made)
            made->setLightData(light.Light);
        node = made;
        break;
    }
    default:
        break;
    }
    if (node)
    {
        ++nodesMade_;
        node->setName(name);
    }
    return node;
}

// A node with something to show becomes a dummy transformation node with its children under it; one that is
// already being placed higher up (a node that instances itself or an ancestor) is passed over.
ISceneNode* ColladaReader::instantiateNode(const SColladaElement& node, ISceneNode* parent, const core::matrix4& matrix)
{
    // A chain of distinct nodes that instance each other goes no deeper than the document itself may nest.
    if (!roomForNode() || instantiating_.contains(&node) || instantiating_.size() >= ColladaDocument::MaxDepth)
        return nullptr;
    // References are resolved before the dummy is made, so that a node with nothing to place
    // leaves no trace. Both lists follow document order: node A, a geometry instance and node B
    // give childNodes {A, B} and children {null, geometry, null}.
    std::vector<const SColladaElement*> childNodes;
    std::vector<const SItem*> children; // null where a child node stands
    for (const SColladaElement* child : node.children)
    {
        if (child->is("node") && !child->emptyTag)
        {
            childNodes.push_back(child);
            children.push_back(nullptr);
        }
        else if (isInstance(child->name))
            if (const SItem* item = findItem(withoutHash(child->attribute("url")), child->name))
                children.push_back(item);
    }
    // Reached by nodes that hold only transformations or references that find nothing.
    if (children.empty())
        return nullptr;
    IDummyTransformationSceneNode* dummy = manager_.addDummyTransformationSceneNode(parent);
    if (!dummy)
        return nullptr;
    // Counted before the children are placed, so their own checks against the limit already
    // include this dummy.
    ++nodesMade_;
    const std::string_view id = node.elementId();
    dummy->setName(core::stringc(id.data(), u32(id.size())));
    dummy->getRelativeTransformationMatrix() = matrix;
    dummy->updateAbsoluteTransformation();

    // Marks the node for as long as its subtree is being placed; the size of the set is therefore
    // the current nesting depth. Every path from here must reach the erase below, or later
    // instances of this node would be refused.
    instantiating_.insert(&node);
    size_t nextNode = 0;
    for (const SItem* item : children)
    {
        if (item)
            instantiate(*item, dummy);
        else
        {
            // Advances only at a null entry, which keeps childNodes in step with children.
            const SColladaElement& child = *childNodes[nextNode++];
            instantiateNode(child, dummy, nodeMatrix(child));
        }
    }
    // Unmarked again so that the same node can be instanced elsewhere in the scene; only nesting
    // inside itself is barred.
    instantiating_.erase(&node);
    return dummy;
}

} // namespace kel::scene
