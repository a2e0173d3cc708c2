/*
 * Makes scene nodes from a type code or a name by looking up a table and calling the scene
 * manager's matching add function. A row's position and its type code are separate things: listing
 * goes by position, creation by the first row with the wanted code. A call by name first turns the
 * name into a code and then takes the same path as a call by type. Some rows are listed without a
 * creating function, and one type appears under two names, so the number of rows is not the number
 * of kinds that can be made.
 */
#include "scene/CDefaultSceneNodeFactory.h"

#include "kel/scene/IAnimatedMeshSceneNode.h"
#include "kel/scene/IBillboardSceneNode.h"
#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/IDummyTransformationSceneNode.h"
#include "kel/scene/ILightSceneNode.h"
#include "kel/scene/IMeshSceneNode.h"
#include "kel/scene/IParticleSystemSceneNode.h"
#include "kel/scene/ISceneManager.h"
#include "kel/scene/ITerrainSceneNode.h"
#include "kel/scene/ITextSceneNode.h"
#include "kel/scene/IVolumeLightSceneNode.h"

#include <iterator>
#include <string_view>

namespace kel::scene
{

namespace
{

using Create = ISceneNode* (*)(ISceneManager& manager, ISceneNode* parent);

// One name for one kind. Several rows may share a type, and then the first of them supplies the
// name and the function for look-ups by type.
struct SNodeTypeEntry
{
    // Stored in the row, because the rows do not follow the numeric values of the type codes.
    ESceneNodeType Type;
    // Zero-terminated and never null in the table, which the name search relies on.
    const c8* TypeName;
    /// Null for a kind that is listed but made elsewhere.
    Create create;
};

// Shared defaults that the rows' functions read when they are called, not when the table is built.
const core::vector3df origin(0, 0, 0);
const core::vector3df unitScale(1, 1, 1);
const video::SColor white(0xFFFFFFFF);

// A named function, because two rows use it: "octree" and "octTree" make the same node.
ISceneNode* octree(ISceneManager& m, ISceneNode* parent)
{
    // The cast gives the null mesh a type, which settles the overload that is called.
    return m.addOctreeSceneNode(static_cast<IMesh*>(nullptr), parent, -1, 128, true);
}

// The names are the scene files' and are compared exactly ("billBoard", "octTree").
const SNodeTypeEntry NodeTypes[] = {
    {SCENE_NODE_CUBE, "cube",
     [](ISceneManager& m, ISceneNode* parent) -> ISceneNode*
     { return m.addCubeSceneNode(10, parent, -1, origin, origin, unitScale); }},
    {SCENE_NODE_SPHERE, "sphere",
     [](ISceneManager& m, ISceneNode* parent) -> ISceneNode*
     { return m.addSphereSceneNode(5, 16, parent, -1, origin, origin, unitScale); }},
    // Without a font the scene manager makes no text node.
    {SCENE_NODE_TEXT, "text",
     [](ISceneManager& m, ISceneNode*) -> ISceneNode*
     { return m.addTextSceneNode(nullptr, L"example", video::SColor(0x64FFFFFF), nullptr, origin, -1); }},
    {SCENE_NODE_WATER_SURFACE, "waterSurface",
     [](ISceneManager& m, ISceneNode* parent) -> ISceneNode*
     { return m.addWaterSurfaceSceneNode(nullptr, 2, 300, 10, parent, -1, origin, origin, unitScale); }},
    {SCENE_NODE_TERRAIN, "terrain",
     [](ISceneManager& m, ISceneNode* parent) -> ISceneNode*
     { return m.addTerrainSceneNode(io::path(), parent, -1, origin, origin, unitScale, white, 4, 17, 0, true); }},
    {SCENE_NODE_SKY_BOX, "skyBox",
     [](ISceneManager& m, ISceneNode* parent) -> ISceneNode*
     { return m.addSkyBoxSceneNode(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, parent, -1); }},
    {SCENE_NODE_SKY_DOME, "skyDome",
     [](ISceneManager& m, ISceneNode* parent) -> ISceneNode*
     { return m.addSkyDomeSceneNode(nullptr, 16, 8, 0.9f, 2.0f, 1000.0f, parent, -1); }},
    {SCENE_NODE_SHADOW_VOLUME, "shadowVolume", nullptr},
    {SCENE_NODE_OCTREE, "octree", octree},
    {SCENE_NODE_OCTREE, "octTree", octree},
    {SCENE_NODE_MESH, "mesh",
     [](ISceneManager& m, ISceneNode* parent) -> ISceneNode*
     { return m.addMeshSceneNode(nullptr, parent, -1, origin, origin, unitScale, true); }},
    {SCENE_NODE_LIGHT, "light",
     [](ISceneManager& m, ISceneNode* parent) -> ISceneNode*
     { return m.addLightSceneNode(parent, origin, video::SColorf(1, 1, 1, 1), 100, -1); }},
    {SCENE_NODE_EMPTY, "empty",
     [](ISceneManager& m, ISceneNode* parent) -> ISceneNode* { return m.addEmptySceneNode(parent, -1); }},
    {SCENE_NODE_DUMMY_TRANSFORMATION, "dummyTransformation",
     [](ISceneManager& m, ISceneNode* parent) -> ISceneNode* { return m.addDummyTransformationSceneNode(parent, -1); }},
    {SCENE_NODE_CAMERA, "camera",
     [](ISceneManager& m, ISceneNode* parent) -> ISceneNode*
     { return m.addCameraSceneNode(parent, origin, core::vector3df(0, 0, 100), -1, true); }},
    {SCENE_NODE_BILLBOARD, "billBoard",
     [](ISceneManager& m, ISceneNode* parent) -> ISceneNode*
     { return m.addBillboardSceneNode(parent, core::dimension2df(10, 10), origin, -1, white, white); }},
    {SCENE_NODE_ANIMATED_MESH, "animatedMesh",
     [](ISceneManager& m, ISceneNode* parent) -> ISceneNode*
     { return m.addAnimatedMeshSceneNode(nullptr, parent, -1, origin, origin, unitScale, true); }},
    {SCENE_NODE_PARTICLE_SYSTEM, "particleSystem",
     [](ISceneManager& m, ISceneNode* parent) -> ISceneNode*
     { return m.addParticleSystemSceneNode(true, parent, -1, origin, origin, unitScale); }},
    {SCENE_NODE_VOLUME_LIGHT, "volumeLight",
     [](ISceneManager& m, ISceneNode* parent) -> ISceneNode*
     {
         return m.addVolumeLightSceneNode(parent, -1, 32, 32, video::SColor(0x3300E6B4), video::SColor(0), origin,
                                          origin, unitScale);
     }},
    {SCENE_NODE_CAMERA_MAYA, "cameraMaya",
     [](ISceneManager& m, ISceneNode* parent) -> ISceneNode*
     { return m.addCameraSceneNodeMaya(parent, -1500, 200, 1500, -1, 70, true); }},
    {SCENE_NODE_CAMERA_FPS, "cameraFPS",
     [](ISceneManager& m, ISceneNode* parent) -> ISceneNode*
     { return m.addCameraSceneNodeFPS(parent, 100, 0.5f, -1, nullptr, 0, false, 0, false, true); }},
    {SCENE_NODE_QUAKE3_SHADER, "quake3Shader", nullptr},
};

// Taken from the table, so a new row is counted without further change. It includes the rows
// without a creating function and the second octree name.
constexpr u32 NodeTypeCount = u32(std::size(NodeTypes));

} // namespace

// Gives null for a type without a row as well as for a listed kind that has no creating function.
// A caller can therefore not take a listed type as a promise that a node will come back.
ISceneNode* CDefaultSceneNodeFactory::addSceneNode(ESceneNodeType type, ISceneNode* parent)
{
    // A factory kept past its scene manager makes nothing.
    if (!Manager)
        return nullptr;
    // The search ends at the first row of the type, even if that row makes nothing.
    for (const SNodeTypeEntry& entry : NodeTypes)
        if (entry.Type == type)
            return entry.create ? entry.create(*Manager, parent) : nullptr;
    return nullptr;
}

ISceneNode* CDefaultSceneNodeFactory::addSceneNode(const c8* typeName, ISceneNode* parent)
{
    // "octTree" becomes `SCENE_NODE_OCTREE`, which then finds the earlier "octree" row; both hold
    // the same function. An unknown name becomes `SCENE_NODE_UNKNOWN`, which has no row, so the
    // result is null.
    return addSceneNode(getTypeFromName(typeName), parent);
}

// The upper limit for the two index calls below, whose valid range is 0 to this count less one.
u32 CDefaultSceneNodeFactory::getCreatableSceneNodeTypeCount() const { return NodeTypeCount; }

// Different indices may give the same type: 8 and 9 are both `SCENE_NODE_OCTREE`.
ESceneNodeType CDefaultSceneNodeFactory::getCreatableSceneNodeType(u32 index) const
{
    return index < NodeTypeCount ? NodeTypes[index].Type : SCENE_NODE_UNKNOWN;
}

// Gives the name of exactly this row, so index 9 gives "octTree", while asking by its type gives
// "octree".
const c8* CDefaultSceneNodeFactory::getCreatableSceneNodeTypeName(u32 index) const
{
    return index < NodeTypeCount ? NodeTypes[index].TypeName : nullptr;
}

// The first row wins, which makes "octree" the name for `SCENE_NODE_OCTREE`. Kinds that cannot be
// made here still have their names.
const c8* CDefaultSceneNodeFactory::getCreatableSceneNodeTypeName(ESceneNodeType type) const
{
    for (const SNodeTypeEntry& entry : NodeTypes)
        if (entry.Type == type)
            return entry.TypeName;
    return nullptr;
}

ESceneNodeType CDefaultSceneNodeFactory::getTypeFromName(const c8* name)
{
    // A `std::string_view` must not be compared with a null pointer.
    if (!name)
        return SCENE_NODE_UNKNOWN;
    // Case counts: "billBoard" is found, "billboard" is not.
    for (const SNodeTypeEntry& entry : NodeTypes)
        if (std::string_view(entry.TypeName) == name)
            return entry.Type;
    return SCENE_NODE_UNKNOWN;
}

} // namespace kel::scene
