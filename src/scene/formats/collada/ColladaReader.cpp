/*
 * Turns a parsed COLLADA document into engine meshes and, if asked, scene nodes. Control runs
 * through read: the document is parsed, collectSections sorts its elements into per-kind lists and
 * an item index, and the lists are then worked off in dependency order before bindings and
 * instances are resolved. The lists and items hold pointers and string views into the document, so
 * they are usable only while document_ keeps its elements. Geometry reaches the caller or the mesh
 * cache through registerMesh.
 */
#include "scene/formats/collada/ColladaReader.h"

#include "kel/core/Logging.h"
#include "kel/io/IXMLReader.h"
#include "kel/scene/CFrameListMesh.h"
#include "kel/scene/IMeshCache.h"
#include "kel/scene/ISceneManager.h"

namespace kel::scene
{

ColladaReader::ColladaReader(ISceneManager& manager, io::IFileSystem* fileSystem, const io::path& documentName,
                             bool createInstances)
    : manager_(manager),
      fileSystem_(fileSystem),
      documentFileName_(documentName),
      createInstances_(createInstances)
{
}

// Null comes back only when the document could not be read; a readable document without geometry
// still gives a mesh, if an empty one. The steps share member state that is not reset here, so a
// reader serves one load.
IAnimatedMesh* ColladaReader::read(io::IXMLReader8& reader)
{
    if (!document_.read(reader))
        return nullptr;
    // Fills every list and the item index before anything is resolved, which is why an instance
    // may refer to an item defined later in the document.
    collectSections(document_.root());

    // What the others refer to comes first.
    for (const SColladaElement* image : images_)
        readImageElement(*image);
    for (const SColladaElement* texture : oldTextures_)
        parseOldTexture(*texture);
    for (const SColladaElement* effect : effects_)
        readEffectElement(*effect);
    for (const SColladaElement* material : materials_)
        readMaterialElement(*material);
    for (const SColladaElement* camera : cameras_)
        parseCamera(*camera);
    for (const SColladaElement* light : lights_)
        parseLight(*light);
    for (const SColladaElement* geometry : geometries_)
        parseGeometryElement(*geometry);
    // Bindings change the shared meshes, whether or not scene nodes are made; the last one read wins.
    for (const SColladaElement* section : bindingSections_)
        applyBindings(*section);

    // Instances come after all the parsing because they index the camera, light and mesh lists
    // that the loops above fill.
    if (createInstances_)
    {
        for (const SColladaElement* scene : scenes_)
            instantiateScene(*scene);
        // Old documents place their unnamed item.
        if (document_.version() < 10400)
            for (const SItem& item : items_)
                if (item.Id.empty())
                {
                    instantiate(item, manager_.getRootSceneNode());
                    break;
                }
    }

    // registerMesh sets the result only when no instances are wanted, so a load that makes scene
    // nodes ends here with an empty mesh, its geometry being in the scene instead.
    if (!resultMesh_)
        resultMesh_ = adopt<IAnimatedMesh>(new CFrameListMesh);
    // The first mesh was held back because only now is it known whether others followed. A lone
    // mesh is not added to the cache here; with two or more, the first joins the others there.
    if (meshCount_ > 1 && firstMesh_)
    {
        Logging::log("Added COLLADA mesh", firstMeshName_, LOG_INFORMATION);
        manager_.getMeshCache()->addMesh(firstMeshName_, firstMesh_.get());
    }
    // Hands over the reader's own reference, so the caller has to drop it.
    return resultMesh_.release();
}

void ColladaReader::collectSections(const SColladaElement& root)
{
    for (const SColladaElement* section : root.children)
    {
        const std::string_view name = section->name;
        if (name == "asset")
            continue; // its up axis was taken while the document was read
        if (name == "library" || name == "library_nodes" || name == "library_geometries" ||
            name == "library_materials" || name == "library_effects" || name == "library_images" ||
            name == "library_cameras" || name == "library_lights")
            collectLibrary(*section);
        else if (name == "library_visual_scenes")
        {
            // Kept in document order with the other binding sections, since a later binding
            // overrides an earlier one.
            bindingSections_.push_back(section);
            for (const SColladaElement* child : section->children)
            {
                if (child->is("visual_scene"))
                {
                    // Nodes are indexed before the scene that holds them, so if both have the same
                    // id, a look-up across all kinds finds the node.
                    for (const SColladaElement* node : child->children)
                        if (node->is("node"))
                            collectNodeItems(*node);
                    addItem(ITEM_VISUAL_SCENE, *child, 0);
                }
                else if (!child->is("asset") && !child->is("extra"))
                {
                    Logging::log("COLLADA loader warning: Wrong tag usage found", child->name.c_str(), LOG_WARNING);
                    Logging::log("COLLADA skipping section", child->name.c_str(), LOG_DEBUG);
                }
            }
        }
        else if (name == "scene")
        {
            scenes_.push_back(section);
            bindingSections_.push_back(section);
        }
        else
        {
            Logging::log("COLLADA loader warning: Wrong tag usage found", section->name.c_str(), LOG_WARNING);
            Logging::log("COLLADA skipping section", section->name.c_str(), LOG_DEBUG);
        }
    }
}

void ColladaReader::collectLibrary(const SColladaElement& library)
{
    // Remembers whether the library holds nodes, as only those can carry bindings; the library is
    // then listed once, however many nodes it has.
    bool hasNodes = false;
    for (const SColladaElement* child : library.children)
    {
        const std::string_view name = child->name;
        if (name == "camera")
        {
            // The index is taken before the push, so it equals the element's place in the list:
            // the third camera gets 2. The parse step must add exactly one entry per element, in
            // the same order, or instances would pick up the wrong entry.
            addItem(ITEM_CAMERA, *child, u32(cameras_.size()));
            cameras_.push_back(child);
        }
        else if (name == "geometry")
        {
            addItem(ITEM_GEOMETRY, *child, u32(geometries_.size()));
            geometries_.push_back(child);
        }
        else if (name == "image")
            images_.push_back(child);
        else if (name == "light")
        {
            addItem(ITEM_LIGHT, *child, u32(lights_.size()));
            lights_.push_back(child);
        }
        else if (name == "material")
            materials_.push_back(child);
        else if (name == "node")
        {
            collectNodeItems(*child);
            hasNodes = true;
        }
        else if (name == "effect")
            effects_.push_back(child);
        else if (name == "texture")
            oldTextures_.push_back(child);
        else
            Logging::log("COLLADA skipping section", child->name.c_str(), LOG_DEBUG);
    }
    if (hasNodes)
        bindingSections_.push_back(&library);
}

// A node and every node inside it become items; an empty one is none.
void ColladaReader::collectNodeItems(const SColladaElement& node)
{
    if (node.emptyTag)
        return;
    addItem(ITEM_NODE, node, 0);
    for (const SColladaElement* child : node.children)
        if (child->is("node"))
            collectNodeItems(*child);
}

// Index is meaningful only for geometries, cameras and lights; nodes and visual scenes are reached
// through Element and pass 0.
void ColladaReader::addItem(EItemKind kind, const SColladaElement& element, u32 index)
{
    const u32 position = u32(items_.size());
    items_.push_back({kind, element.elementId(), &element, index});
    // try_emplace leaves an existing key alone, so the first item with an id keeps it, both within
    // its kind and across kinds. Items without an id share the empty key.
    itemsByKind_[kind].try_emplace(element.elementId(), position);
    itemsById_.try_emplace(element.elementId(), position);
}

// An instance element finds only items of its own kind; the old "instance" finds any.
const ColladaReader::SItem* ColladaReader::findItem(std::string_view id, std::string_view instanceName) const
{
    // Any instance name not listed below falls back to the table of all kinds.
    const std::unordered_map<std::string_view, u32>* table = &itemsById_;
    if (instanceName == "instance_geometry")
        table = &itemsByKind_[ITEM_GEOMETRY];
    else if (instanceName == "instance_node")
        table = &itemsByKind_[ITEM_NODE];
    else if (instanceName == "instance_light")
        table = &itemsByKind_[ITEM_LIGHT];
    else if (instanceName == "instance_visual_scene")
        table = &itemsByKind_[ITEM_VISUAL_SCENE];
    // The result points into items_ and would dangle if addItem grew the vector afterwards, so
    // look-ups belong after collection. An unknown id gives null, which callers must check.
    const auto found = table->find(id);
    return found == table->end() ? nullptr : &items_[found->second];
}

// The first geometry becomes the load's first mesh; every later one goes into the mesh cache at once.
void ColladaReader::registerMesh(std::string_view id, CMesh& mesh)
{
    // Wraps the mesh and names it after the document and the geometry: "a.dae" with id "box" gives
    // "a.dae#box". The box is recalculated on the wrapper so that it covers the finished mesh.
    auto animated = makeRef<CFrameListMesh>(&mesh);
    animated->recalculateBoundingBox();
    core::stringc name = documentFileName_;
    name += "#";
    name += core::stringc(id.data(), u32(id.size()));
    // With geometries "box" and "lid", "box" is only remembered here while "lid" is cached at
    // once; read adds "box" at the end because the count has reached 2.
    if (meshCount_ == 0)
    {
        firstMesh_ = animated.get();
        firstMeshName_ = name;
    }
    else
    {
        manager_.getMeshCache()->addMesh(name, animated.get());
        Logging::log("Added COLLADA mesh", name, LOG_DEBUG);
    }
    ++meshCount_;
    // The test for an existing result keeps the first geometry as the one returned.
    if (!createInstances_ && !resultMesh_)
        resultMesh_ = animated.get();
}

} // namespace kel::scene
