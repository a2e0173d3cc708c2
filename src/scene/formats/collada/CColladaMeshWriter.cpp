/*
 * Writes a mesh or a scene as a COLLADA document, and supplies the default answers and names used
 * where the caller sets none. The constructor installs both defaults. writeMesh and writeScene
 * meet in write, which opens the XML writer and leaves the content to ColladaDocumentWriter, with
 * ColladaSceneWriter on top for a scene. Names rest on objectNumbers_, which write clears at its
 * start, so an id holds for one document only.
 */
#include "kel/scene/CColladaMeshWriter.h"
#include "core/Utf8.h"
#include "kel/core/Logging.h"
#include "kel/io/IFileSystem.h"
#include "kel/io/IWriteFile.h"
#include "kel/scene/IAnimatedMesh.h"
#include "kel/scene/IAnimatedMeshSceneNode.h"
#include "kel/scene/IMeshSceneNode.h"
#include "kel/scene/ISceneManager.h"
#include "kel/scene/ITerrainSceneNode.h"
#include "kel/video/IVideoDriver.h"
#include "scene/formats/collada/ColladaDocumentWriter.h"
#include "scene/formats/collada/ColladaSceneWriter.h"

namespace kel::scene
{
namespace
{

// Goes by the type the node reports. The callers confirm it with a dynamic_cast, and a node that
// fails the cast falls through to their last return.
bool isMeshNodeType(ESceneNodeType type)
{
    return type == SCENE_NODE_MESH || type == SCENE_NODE_CUBE || type == SCENE_NODE_SPHERE ||
           type == SCENE_NODE_WATER_SURFACE || type == SCENE_NODE_QUAKE3_SHADER;
}

// The NameChar set of XML 1.0, fifth edition, less ':'.
bool isNameCharacter(u32 c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.')
        return true;
    // Both ends of a range belong to it. The gaps at 0xD7, 0xF7 and 0x37E leave out the
    // multiplication sign, the division sign and the Greek question mark.
    constexpr std::pair<u32, u32> Ranges[] = {
        {0xB7, 0xB7},     {0xC0, 0xD6},     {0xD8, 0xF6},       {0xF8, 0x37D},    {0x37F, 0x1FFF},
        {0x200C, 0x200D}, {0x203F, 0x2040}, {0x2070, 0x218F},   {0x2C00, 0x2FEF}, {0x3001, 0xD7FF},
        {0xF900, 0xFDCF}, {0xFDF0, 0xFFFD}, {0x10000, 0xEFFFF},
    };
    for (const auto& [low, high] : Ranges)
        if (c >= low && c <= high)
            return true;
    return false;
}

// Numbers of one width, so that a name or an index that follows can never make two ids equal.
core::stringw objectNumberText(u32 number)
{
    core::stringw digits(number);
    constexpr u32 Width = 8;
    // 12 becomes "00000012". Unpadded, object 1 named "2" and object 12 without a name would both
    // give "node12".
    while (digits.size() < Width)
        digits = L"0" + digits;
    return digits;
}

} // namespace

EColladaShadingModel CColladaDefaultProperties::getShadingModel(const video::SMaterial&) const
{
    return COLLADA_SHADING_BLINN;
}

// Assumes layers 0 to 3 hold emissive, ambient, diffuse and specular in that order; any other slot
// gets -1, which is no layer's index.
s32 CColladaDefaultProperties::getTextureLayer(const video::SMaterial&, EColladaColorSlot slot) const
{
    switch (slot)
    {
    case COLLADA_SLOT_DIFFUSE:
        return 2;
    case COLLADA_SLOT_AMBIENT:
        return 1;
    case COLLADA_SLOT_EMISSIVE:
        return 0;
    case COLLADA_SLOT_SPECULAR:
        return 3;
    default:
        return -1;
    }
}

// The reflective slot has no material colour of its own here, so it takes the user colour, which
// getUserColor gives as opaque black.
EColladaColorSource CColladaDefaultProperties::getColorSource(const video::SMaterial&, EColladaColorSlot slot) const
{
    switch (slot)
    {
    case COLLADA_SLOT_DIFFUSE:
        return COLLADA_SOURCE_DIFFUSE;
    case COLLADA_SLOT_AMBIENT:
        return COLLADA_SOURCE_AMBIENT;
    case COLLADA_SLOT_EMISSIVE:
        return COLLADA_SOURCE_EMISSIVE;
    case COLLADA_SLOT_SPECULAR:
        return COLLADA_SOURCE_SPECULAR;
    case COLLADA_SLOT_REFLECTIVE:
        return COLLADA_SOURCE_USER_COLOR;
    default:
        return COLLADA_SOURCE_NONE;
    }
}

video::SColor CColladaDefaultProperties::getUserColor(const video::SMaterial&, EColladaColorSlot) const
{
    return video::SColor(255, 0, 0, 0);
}

u32 CColladaDefaultProperties::getTransparentMode(const video::SMaterial&) const { return COLLADA_TRANSPARENT_A_ONE; }

f32 CColladaDefaultProperties::getTransparencyValue(const video::SMaterial&) const { return -1.0f; }

f32 CColladaDefaultProperties::getReflectivityValue(const video::SMaterial&) const { return 0.0f; }

f32 CColladaDefaultProperties::getRefractionIndex(const video::SMaterial&) const { return -1.0f; }

bool CColladaDefaultProperties::isNodeExported(const ISceneNode* node) const { return node && node->isVisible(); }

// Null for a node without a mesh to write, such as a light. An animated node yields frame 0 of its
// mesh, whatever frame it is showing.
IMesh* CColladaDefaultProperties::getNodeMesh(ISceneNode* node)
{
    if (!node)
        return nullptr;
    const ESceneNodeType type = node->getType();
    if (isMeshNodeType(type))
        if (auto* meshNode = dynamic_cast<IMeshSceneNode*>(node))
            return meshNode->getMesh();
    if (type == SCENE_NODE_ANIMATED_MESH)
        if (auto* animated = dynamic_cast<IAnimatedMeshSceneNode*>(node))
            if (IAnimatedMesh* mesh = animated->getMesh())
                return mesh->getMesh(0, 255, -1, -1);
    if (type == SCENE_NODE_TERRAIN)
        if (auto* terrain = dynamic_cast<ITerrainSceneNode*>(node))
            return terrain->getMesh();
    return nullptr;
}

// False where the node leaves the mesh's own materials in force, and for null. Types not tested
// here, terrain among them, answer true. makeMaterialName puts the node into the name on the
// strength of this.
bool CColladaDefaultProperties::usesNodeMaterials(const ISceneNode* node) const
{
    if (!node)
        return false;
    const ESceneNodeType type = node->getType();
    if (isMeshNodeType(type))
        if (auto* meshNode = dynamic_cast<const IMeshSceneNode*>(node))
            return !meshNode->isReadOnlyMaterials();
    if (type == SCENE_NODE_ANIMATED_MESH)
        if (auto* animated = dynamic_cast<const IAnimatedMeshSceneNode*>(node))
            return !animated->isReadOnlyMaterials();
    return true;
}

// Instance 0 gets no suffix: mesh number 3 is "_NC_mesh00000003", and its instance 2 is
// "_NC_mesh00000003i2".
core::stringw CColladaDefaultNameGenerator::makeMeshName(const IMesh* mesh, s32 instance)
{
    core::stringw name = L"mesh" + objectNumberText(writer_->getObjectNumber(mesh));
    if (instance > 0)
        name.append(L"i").appendInt(instance);
    return writer_->makeNCName(name, L"_NC_");
}

// The number keeps nodes of equal names apart: node number 5 called "my box" becomes
// "_NC_node00000005my-box".
core::stringw CColladaDefaultNameGenerator::makeNodeName(const ISceneNode* node)
{
    core::stringw name = node && node->getType() == SCENE_NODE_LIGHT ? L"light" : L"node";
    name += objectNumberText(writer_->getObjectNumber(node));
    if (node)
        name += core::fromUtf8(node->getName());
    return writer_->makeNCName(name, L"_NC_");
}

// The material itself does not enter the name; its index and the mesh identify it. Material 0 of
// mesh number 1 is "_NC_matmesh000000010", the same for all nodes that use the mesh's own
// materials, so they can share one entry. A node with its own materials adds its number and name
// before the mesh.
core::stringw CColladaDefaultNameGenerator::makeMaterialName(const video::SMaterial&, s32 index, const IMesh* mesh,
                                                             const ISceneNode* node)
{
    core::stringw name = L"mat";
    // Without properties the node cannot say whether its materials are its own; it is left out.
    const IColladaPropertyProvider* properties = writer_->getProperties();
    if (properties && properties->usesNodeMaterials(node))
    {
        name += L"node" + objectNumberText(writer_->getObjectNumber(node));
        if (node)
            name += core::fromUtf8(node->getName());
    }
    name += L"mesh" + objectNumberText(writer_->getObjectNumber(mesh));
    name.appendInt(index);
    return writer_->makeNCName(name, L"_NC_");
}

CColladaMeshWriter::CColladaMeshWriter(ISceneManager* manager, video::IVideoDriver* driver, io::IFileSystem* fileSystem)
    : fileSystem_(fileSystem),
      videoDriver_(driver)
{
    if (manager)
        ambientColor_ = manager->getAmbientLight();
    // The local references end with the constructor, so the setters have to take their own.
    auto properties = makeRef<CColladaDefaultProperties>();
    setDefaultProperties(properties.get());
    setProperties(properties.get());
    auto generator = makeRef<CColladaDefaultNameGenerator>(this);
    setDefaultNameGenerator(generator.get());
    setNameGenerator(generator.get());
}

CColladaMeshWriter::~CColladaMeshWriter() = default;

// Replaces each character that may not stand in a name with '-'. The first character is not
// checked, so the prefix must begin with one that may start a name, as "_NC_" does. Different
// texts can come out equal, "a b" and "a/b" both as "a-b", so callers that need unique ids put an
// object number in the text.
core::stringw CColladaMeshWriter::makeNCName(const core::stringw& text, const core::stringw& prefix) const
{
    core::stringw name = prefix;
    if (text.empty())
        return name;
    name += text;
    for (u32 i = 1; i < name.size(); ++i)
        if (!isNameCharacter(u32(name[i])))
            name[i] = L'-';
    return name;
}

// Numbers run from 1 in the order objects are first asked for; emplace leaves a known object's
// number alone. The address is the key, so objects must stay alive during a write, and null gets a
// number like any other key.
u32 CColladaMeshWriter::getObjectNumber(const void* object)
{
    return objectNumbers_.emplace(object, u32(objectNumbers_.size() + 1)).first->second;
}

bool CColladaMeshWriter::writeMesh(io::IWriteFile* file, IMesh* mesh, s32)
{
    return file && mesh && write(file, mesh, nullptr);
}

bool CColladaMeshWriter::writeScene(io::IWriteFile* file, ISceneNode* root)
{
    return file && root && write(file, nullptr, root);
}

bool CColladaMeshWriter::write(io::IWriteFile* file, IMesh* mesh, ISceneNode* root)
{
    // Numbering restarts so that ids do not depend on earlier writes, and an address reused since
    // then does not inherit an old number.
    objectNumbers_.clear();
    auto xml = fileSystem_ ? adopt(fileSystem_->openXMLWriterFromFile(file)) : nullptr;
    if (!xml)
    {
        Logging::log("Could not write file", file->getFileName(), LOG_INFORMATION);
        return false;
    }
    ColladaDocumentWriter document(*this, *xml,
                                   fileSystem_->getDirectoryPart(fileSystem_->getAbsolutePath(file->getFileName())));
    if (mesh)
    {
        Logging::log("Writing mesh", file->getFileName(), LOG_INFORMATION);
        document.writeHeader();
        document.writeMeshLibrariesAndScene(*mesh);
    }
    else
    {
        // The scene is collected before any output, as its libraries come ahead of the nodes that
        // refer to them.
        ColladaSceneWriter scene(document);
        scene.collect(root);
        Logging::log("Writing scene", file->getFileName(), LOG_INFORMATION);
        document.writeHeader();
        scene.writeLibrariesAndScene(root);
    }
    xml->writeClosingTag(L"COLLADA");
    // Failures while writing are gathered by the XML writer and asked for once, here at the end.
    return !xml->hasWriteFailed();
}

} // namespace kel::scene
