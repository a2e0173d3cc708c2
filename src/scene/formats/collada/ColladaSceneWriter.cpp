/*
 * Turns a scene graph into the COLLADA libraries and the visual scene that refers to them.
 * Collecting comes first: it lists the exported nodes, then makes one entry for each distinct mesh
 * they show. The library passes loop over that list and leave notes for later passes: the material
 * pass settles which geometry a node uses, and the light and camera passes record the ids they
 * wrote. The last pass walks the tree again and turns those notes into instance elements, so the
 * libraries must be written before the nodes.
 */
#include "scene/formats/collada/ColladaSceneWriter.h"

#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/ILightSceneNode.h"
#include "kel/scene/IMesh.h"
#include "kel/scene/ISceneNode.h"
#include "kel/video/SLight.h"

#include <cmath>

namespace kel::scene
{
namespace
{

constexpr f64 RadiansToDegrees = 57.29577951308232;
// Single precision, so that a product with an f32 angle stays in f32; the double constant serves
// the atan2 results.
constexpr f32 RadiansToDegreesSingle = 57.2957763671875f;

bool isCameraNode(const ISceneNode* node)
{
    const ESceneNodeType type = node->getType();
    return type == SCENE_NODE_CAMERA || type == SCENE_NODE_CAMERA_MAYA || type == SCENE_NODE_CAMERA_FPS;
}

// An angle in degrees brought into [0, 360).
f32 wrapDegrees(f64 degrees)
{
    // One turn is added or taken off at most, so the input must lie within [-360, 720). An angle
    // of -90 becomes 270.
    if (degrees < 0)
        degrees += 360;
    // Tested after the addition on purpose: a tiny negative angle such as -1e-20 rounds to exactly
    // 360 when 360 is added, and has to end as 0.
    if (degrees >= 360)
        degrees -= 360;
    return f32(degrees);
}

} // namespace

bool ColladaSceneWriter::isExported(ISceneNode* node) const
{
    // Without a property provider no node counts as exported. The methods that run on collected
    // nodes rely on this when they use the provider without testing it.
    const IColladaPropertyProvider* properties = document_.writer().getProperties();
    return node && properties && properties->isNodeExported(node);
}

void ColladaSceneWriter::collectExported(ISceneNode* node)
{
    // A node that is not exported takes its whole subtree with it, even children that would be
    // exported by themselves.
    if (!isExported(node))
        return;
    exported_.push_back(node);
    for (ISceneNode* child : node->getChildren())
        collectExported(child);
}

IMesh* ColladaSceneWriter::nodeMesh(ISceneNode* node) const
{
    return document_.writer().getProperties()->getNodeMesh(node);
}

// Null for a mesh that was not collected, which includes every mesh when there is no name
// generator. The pointer leads into a vector that only collect() grows, so it stays valid
// throughout the writing passes.
ColladaSceneWriter::SColladaMeshEntry* ColladaSceneWriter::entryOf(IMesh* mesh)
{
    const auto found = meshIndex_.find(mesh);
    return found == meshIndex_.end() ? nullptr : &meshEntries_[found->second];
}

void ColladaSceneWriter::collect(ISceneNode* root)
{
    // The lists are appended to and never cleared, so a second call would add the nodes again.
    collectExported(root);
    // Without a name generator nothing could name the geometries.
    if (!document_.writer().getNameGenerator())
        return;
    for (ISceneNode* node : exported_)
        if (IMesh* mesh = nodeMesh(node); mesh && !meshIndex_.contains(mesh))
        {
            // The index is taken before the entry is pushed, so the current size is the position
            // the entry is about to get: 0 for the first mesh.
            meshIndex_.emplace(mesh, meshEntries_.size());
            meshEntries_.push_back({mesh, document_.meshNameOf(mesh, 0), false, false, {}});
        }
}

// Writes the materials that a node shows and, when geometries are kept per material set, also
// decides which geometry the node will refer to. The decision is stored in nodeGeometry_ and in
// the variants of the mesh entry, which the geometry and node passes read later.
void ColladaSceneWriter::writeNodeMaterials(ISceneNode* node)
{
    IMesh* mesh = nodeMesh(node);
    if (!mesh)
        return;
    const bool variants = document_.writer().getGeometryMode() == ECGM_PER_MATERIAL_SET;
    const IColladaPropertyProvider* properties = document_.writer().getProperties();
    SColladaMeshEntry* entry = entryOf(mesh);
    std::vector<core::stringw> names;
    if (!properties->usesNodeMaterials(node))
    {
        if (!entry)
            return;
        if (!entry->MaterialsWritten)
        {
            document_.writeMeshMaterials(*mesh, variants ? &names : nullptr);
            entry->MaterialsWritten = true;
        }
    }
    else
        for (u32 i = 0; i < node->getMaterialCount(); ++i)
        {
            // writeNodeEffects builds its effect ids from the same call with the same arguments;
            // change both together, or the names drift apart.
            const core::stringw name = document_.getMaterialName(node->getMaterial(i), s32(i), mesh, node);
            document_.writeMaterial(name);
            if (variants)
                names.push_back(name);
        }
    if (!entry)
        return;
    document_.writeBoundMaterials(*mesh, node);
    if (!variants)
        return;
    // Lists are compared element by element, so the order of the materials counts. Of three nodes
    // with materials of their own named {a, b}, {a, b} and {a, c}, the first two share a geometry
    // and the third gets another.
    for (const SColladaGeometryVariant& variant : entry->Variants)
        if (variant.MaterialNames == names)
        {
            nodeGeometry_.emplace(node, variant.GeometryName);
            return;
        }
    // The first variant keeps the name the mesh got in collect(), which was made with number 0.
    // The second finds one variant present and is named with number 1, the third with 2.
    const core::stringw geometry =
        entry->Variants.empty() ? entry->GeometryName : document_.meshNameOf(mesh, s32(entry->Variants.size()));
    entry->Variants.push_back({geometry, std::move(names)});
    nodeGeometry_.emplace(node, geometry);
}

void ColladaSceneWriter::writeNodeEffects(ISceneNode* node)
{
    IMesh* mesh = nodeMesh(node);
    if (!mesh)
        return;
    SColladaMeshEntry* entry = entryOf(mesh);
    if (!document_.writer().getProperties()->usesNodeMaterials(node))
    {
        // Several nodes can show one mesh, and the flag keeps the mesh's own effects from being
        // written again for each of them.
        if (entry && !entry->EffectsWritten)
        {
            document_.writeMeshEffects(*mesh);
            entry->EffectsWritten = true;
        }
    }
    else
        for (u32 i = 0; i < node->getMaterialCount(); ++i)
        {
            const video::SMaterial& material = node->getMaterial(i);
            document_.writeEffect(document_.getMaterialName(material, s32(i), mesh, node) + L"-fx", material);
        }
    if (entry)
        document_.writeBoundEffects(*mesh, node);
}

// The id is fixed because the visual scene refers to this light by the same literal.
void ColladaSceneWriter::writeAmbientLight(const video::SColorf& color)
{
    document_.open(L"light", L"id", L"ambientlight");
    document_.open(L"technique_common");
    document_.open(L"ambient");
    document_.writeColorElement(color, false);
    document_.close(L"ambient");
    document_.close(L"technique_common");
    document_.close(L"light");
}

void ColladaSceneWriter::writeNodeLight(ISceneNode* node)
{
    auto* light = node->getType() == SCENE_NODE_LIGHT ? dynamic_cast<ILightSceneNode*>(node) : nullptr;
    if (!light)
        return;
    const video::SLight& data = light->getLightData();
    // The element has an id of its own: the node element carries the node's.
    const core::stringw id = document_.nodeNameOf(node) + L"-light";
    // Recorded so that writeNodeElement can point an instance_light at this id; a node without a
    // record gets no instance.
    lightNames_.emplace(node, id);
    document_.open(L"light", L"id", id.chars());
    document_.open(L"technique_common");
    // Shared by point and spot lights, whose elements begin with the same children in the order
    // the COLLADA schema lists them.
    const auto colorAndAttenuation = [&]
    {
        document_.writeColorElement(data.DiffuseColor, false);
        document_.numberElement(L"constant_attenuation", data.Attenuation.X);
        document_.numberElement(L"linear_attenuation", data.Attenuation.Y);
        document_.numberElement(L"quadratic_attenuation", data.Attenuation.Z);
    };
    switch (light->getLightType())
    {
    case video::LIGHT_POINT:
        document_.open(L"point");
        colorAndAttenuation();
        document_.close(L"point");
        break;
    case video::LIGHT_SPOT:
        document_.open(L"spot");
        colorAndAttenuation();
        // The outer cone is in degrees already.
        document_.numberElement(L"falloff_angle", data.OuterCone);
        document_.numberElement(L"falloff_exponent", data.Falloff);
        document_.close(L"spot");
        break;
    case video::LIGHT_DIRECTIONAL:
        document_.open(L"directional");
        // A directional light has no position to measure a distance from, so no attenuation is
        // written.
        document_.writeColorElement(data.DiffuseColor, false);
        document_.close(L"directional");
        break;
    default:
        break;
    }
    document_.close(L"technique_common");
    document_.close(L"light");
}

void ColladaSceneWriter::writeNodeCamera(ISceneNode* node)
{
    auto* camera = isCameraNode(node) ? dynamic_cast<ICameraSceneNode*>(node) : nullptr;
    if (!camera)
        return;
    const core::stringw id = document_.nodeNameOf(node) + L"-camera";
    cameraNames_.emplace(node, id);
    document_.open(L"camera", L"id", id.chars());
    document_.open(L"optics");
    document_.open(L"technique_common");
    // Used for both the start and the end tag, which keeps the two matched.
    const wchar* projection = camera->isOrthogonal() ? L"orthographic" : L"perspective";
    document_.open(projection);
    // The field of view is converted from radians to degrees, so 0.7854 is written as about 45. An
    // orthographic projection has no such angle.
    if (!camera->isOrthogonal())
        document_.numberElement(L"yfov", camera->getFOV() * RadiansToDegreesSingle);
    document_.numberElement(L"aspect_ratio", camera->getAspectRatio());
    document_.numberElement(L"znear", camera->getNearValue());
    document_.numberElement(L"zfar", camera->getFarValue());
    document_.close(projection);
    document_.close(L"technique_common");
    document_.close(L"optics");
    document_.close(L"camera");
}

// Must run after the material pass, which fills the variants. A mesh with two or more variants is
// written once under each variant's name; otherwise one geometry under the entry's name is enough.
// The else belongs to the outer if, since the loop between them holds no if of its own.
void ColladaSceneWriter::writeMeshGeometries()
{
    const bool variants = document_.writer().getGeometryMode() == ECGM_PER_MATERIAL_SET;
    // In the order in which the walk met the meshes, so that the document is the same in every run.
    for (SColladaMeshEntry& entry : meshEntries_)
        if (variants && entry.Variants.size() > 1)
            for (const SColladaGeometryVariant& variant : entry.Variants)
                document_.writeGeometry(variant.GeometryName, *entry.Mesh);
        else
            document_.writeGeometry(entry.GeometryName, *entry.Mesh);
}

// With an angle the element holds four numbers, the axis and then the degrees, as rotate needs;
// without one it holds just the vector.
void ColladaSceneWriter::writeVectorElement(const wchar* name, const core::vector3df& v, const f32* angle)
{
    core::stringw text;
    if (angle)
        appendFixed(text, {v.X, v.Y, v.Z, *angle});
    else
        appendFixed(text, {v.X, v.Y, v.Z});
    document_.textElement(name, text);
}

void ColladaSceneWriter::writeMatrixElement(const core::matrix4& m)
{
    document_.open(L"matrix");
    for (u32 row = 0; row < 4; ++row)
    {
        core::stringw line;
        // Picks every fourth element, so row 0 is made of elements 0, 4, 8 and 12. Elements 12 to
        // 14 thereby end the first three lines, where COLLADA expects the translation.
        appendFixed(line, {m[row], m[4 + row], m[8 + row], m[12 + row]});
        document_.xml().writeText(line.chars());
        document_.xml().writeLineBreak();
    }
    document_.close(L"matrix");
}

void ColladaSceneWriter::writeTransformation(ISceneNode* node)
{
    // This node type is written as one matrix, because a general matrix can hold shear, which the
    // separate translate, rotate and scale elements below could not express.
    if (node->getType() == SCENE_NODE_DUMMY_TRANSFORMATION)
    {
        writeMatrixElement(node->getRelativeTransformation());
        return;
    }
    core::vector3df rotation = node->getRotation();
    // A camera whose rotation is not bound to its target may look elsewhere than its stored
    // rotation says, so the angles are worked out from the direction to the target.
    if (auto* camera = isCameraNode(node) ? dynamic_cast<ICameraSceneNode*>(node) : nullptr;
        camera && !camera->getTargetRotationBinding())
    {
        const core::vector3df d = camera->getTarget() - node->getAbsolutePosition();
        const f64 x = f64(d.X), y = f64(d.Y), z = f64(d.Z);
        // Yaw is measured from +Z towards +X: a direction of (1, 0, 0) gives atan2(1, 0), which is
        // 90 degrees.
        rotation.Y = wrapDegrees(std::atan2(x, z) * RadiansToDegrees);
        // The angle from the +Y axis less 90, so a level view gives 0. Straight up, (0, 1, 0),
        // gives 0 - 90 and wraps to 270; straight down gives 180 - 90 = 90. The square root is
        // never negative, which keeps the value within wrapDegrees' range.
        rotation.X = wrapDegrees(std::atan2(std::sqrt(x * x + z * z), y) * RadiansToDegrees - 90);
        // A direction alone says nothing about roll.
        rotation.Z = 0;
    }
    writeVectorElement(L"translate", node->getPosition());
    // A node turns by Rz Ry Rx; the elements compose from the first, so Z comes first.
    writeVectorElement(L"rotate", {0, 0, 1}, &rotation.Z);
    writeVectorElement(L"rotate", {0, 1, 0}, &rotation.Y);
    writeVectorElement(L"rotate", {1, 0, 0}, &rotation.X);
    writeVectorElement(L"scale", node->getScale());
}

void ColladaSceneWriter::writeNodeElement(ISceneNode* node)
{
    // Tested again because this pass walks the tree and not the collected list; it prunes the same
    // subtrees as collectExported.
    if (!isExported(node))
        return;
    document_.open(L"node", L"id", document_.nodeNameOf(node).chars());
    writeTransformation(node);
    if (IMesh* mesh = nodeMesh(node))
        if (const SColladaMeshEntry* entry = entryOf(mesh))
        {
            const auto variant = nodeGeometry_.find(node);
            // The limit of two matches writeMeshGeometries, which writes the variant names only
            // from two variants on. Should one test change without the other, instances would
            // refer to geometries that were never written.
            const bool ownVariant = entry->Variants.size() >= 2 && variant != nodeGeometry_.end();
            document_.writeGeometryInstance(ownVariant ? variant->second : entry->GeometryName, *mesh, node);
        }
    if (const auto light = lightNames_.find(node); light != lightNames_.end())
        document_.empty(L"instance_light", L"url", (L"#" + light->second).chars());
    if (const auto camera = cameraNames_.find(node); camera != cameraNames_.end())
        document_.empty(L"instance_camera", L"url", (L"#" + camera->second).chars());
    // Children go inside the parent's element, so that their transformations build on the
    // parent's.
    for (ISceneNode* child : node->getChildren())
        writeNodeElement(child);
    document_.close(L"node");
}

void ColladaSceneWriter::writeLibrariesAndScene(ISceneNode* root)
{
    CColladaMeshWriter& writer = document_.writer();
    document_.open(L"library_materials");
    for (ISceneNode* node : exported_)
        writeNodeMaterials(node);
    document_.close(L"library_materials");

    document_.open(L"library_effects");
    // Effect ids come from material names, so without a name generator the library stays empty,
    // though its element is still written.
    if (writer.getNameGenerator())
        for (ISceneNode* node : exported_)
            writeNodeEffects(node);
    document_.close(L"library_effects");
    document_.writeImageLibrary();

    document_.open(L"library_lights");
    writeAmbientLight(writer.getAmbientColor());
    for (ISceneNode* node : exported_)
        writeNodeLight(node);
    document_.close(L"library_lights");

    document_.open(L"library_cameras");
    for (ISceneNode* node : exported_)
        writeNodeCamera(node);
    document_.close(L"library_cameras");

    document_.open(L"library_geometries");
    writeMeshGeometries();
    document_.close(L"library_geometries");

    document_.open(L"library_visual_scenes");
    document_.open(L"visual_scene", L"id", L"default_scene");
    // The ambient light belongs to no scene node, so a node element without an id carries its
    // instance.
    document_.open(L"node");
    document_.empty(L"instance_light", L"url", L"#ambientlight");
    document_.close(L"node");
    // A scene manager gets no element of its own: its children become the top nodes. Any other
    // root is written as a node itself.
    if (root->getType() == SCENE_NODE_SCENE_MANAGER)
    {
        for (ISceneNode* child : root->getChildren())
            writeNodeElement(child);
    }
    else
        writeNodeElement(root);
    document_.close(L"visual_scene");
    document_.close(L"library_visual_scenes");
    document_.open(L"scene");
    document_.empty(L"instance_visual_scene", L"url", L"#default_scene");
    document_.close(L"scene");
}

} // namespace kel::scene
