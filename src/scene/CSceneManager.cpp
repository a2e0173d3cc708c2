/*
 * Runs a scene whose root node is the manager itself: it loads and caches meshes, finds and
 * creates nodes, and draws frames. A frame goes through `drawAll`, which animates, renders the
 * active camera, has the nodes register in a list for each pass, then sorts and draws those lists
 * in a fixed order. The camera must come before registration, because culling reads its frustum
 * and the transparent lists are keyed by the distance to it. Meshes, nodes and animators come from
 * lists of loaders and factories, which are asked until one delivers. Methods that run such
 * outside code hold a reference to the manager while they do so.
 */
#include "scene/CSceneManager.h"

#include "core/LoadBoundary.h"
#include "kel/core/Logging.h"
#include "kel/core/SystemClock.h"
#include "kel/io/IReadFile.h"
#include "kel/scene/IAnimatedMesh.h"
#include "scene/CDefaultSceneNodeAnimatorFactory.h"
#include "scene/CDefaultSceneNodeFactory.h"
#include "scene/CMeshCache.h"
#include "scene/CXmlSceneLoader.h"
#include "scene/MeshFormats.h"
#include "scene/collision/CCollisionManager.h"
#include "scene/mesh/CMeshGenerator.h"
#include "scene/mesh/CSkinnedMesh.h"
#include "scene/nodes/MeshNodeHelpers.h"

#include <algorithm>
#include <cmath>

namespace kel::scene
{

// A null mesh cache makes the manager create its own; a given one is shared with whoever else
// holds it. The loaders and factories made here receive `this` before construction is finished.
CSceneManager::CSceneManager(video::IVideoDriver* driver, io::IFileSystem* fileSystem, ICursorControl* cursorControl,
                             IMeshCache* meshCache, gui::IGUIEnvironment* gui)
    : ISceneNode(nullptr, nullptr, -1),
      Driver(driver),
      FileSystem(fileSystem),
      CursorControl(cursorControl),
      GUIEnvironment(gui),
      MeshCache(meshCache),
      Parameters(adopt(io::createAttributes()))
{
    // The base was constructed with null, so the root node learns only here that it belongs to
    // this manager.
    SceneManager = this;
    Parameters->setFloat("DEBUG_Normal_Length", 1.0f);
    Parameters->setColor("DEBUG_Normal_Color", video::SColor(0xFF22DDDD));
    if (!MeshCache)
        MeshCache = adopt<IMeshCache>(new CMeshCache());
    MeshGenerator = adopt<IMeshGenerator>(new CMeshGenerator());
    CollisionManager = adopt<ICollisionManager>(new CCollisionManager(this, driver));
    registerBuiltInMeshLoaders(*this);
    // The adopting temporary gives up its reference at the end of the statement; from then on the
    // list's reference keeps the loader. The two factories below are handed over in the same way.
    SceneLoaders.add(adopt<ISceneLoader>(new CXmlSceneLoader(this, fileSystem)).get());
    NodeFactories.add(adopt<ISceneNodeFactory>(new CDefaultSceneNodeFactory(this)).get());
    AnimatorFactories.add(
        adopt<ISceneNodeAnimatorFactory>(new CDefaultSceneNodeAnimatorFactory(this, cursorControl)).get());
}

// Takes the scene apart while the driver is still held, since nodes, loaders and the cache may own
// things that depend on it. The driver is therefore released last.
CSceneManager::~CSceneManager()
{
    if (!DeletionList.empty())
        clearDeletionList();
    if (Driver)
        Driver->removeAllHardwareBuffers();
    FileSystem = nullptr;
    CursorControl = nullptr;
    CollisionManager = nullptr;
    MeshGenerator = nullptr;
    GUIEnvironment = nullptr;
    MeshLoaders.clear();
    SceneLoaders.clear();
    ActiveCamera = nullptr;
    MeshCache = nullptr;
    NodeFactories.clear();
    AnimatorFactories.clear();
    LightManager = nullptr;
    // The base function is named outright because this class's own `removeAll` takes a reference
    // to the manager, and dropping that during destruction could start the destruction again.
    ISceneNode::removeAll();
    if (Driver)
        Driver->setMaterial(video::SMaterial());
    removeAnimators();
    Driver = nullptr;
}

// Tries the loaders that accept the extension of `name` until one makes a mesh, and stores it
// under that name. The pointer returned is borrowed from the cache; a caller that keeps it must
// take its own reference.
IAnimatedMesh* CSceneManager::loadMesh(io::IReadFile* file, const io::path& name)
{
    RefPtr<IAnimatedMesh> mesh;
    IMeshLoader* loader = MeshLoaders.findNewest(
        [&](IMeshLoader* candidate)
        {
            if (!candidate->isLoadableExtension(name))
                return false;
            // A loader that failed before may have left the file at some other position.
            file->seek(0);
            mesh = adopt(candidate->createMesh(file));
            return mesh != nullptr;
        });
    if (!loader)
    {
        Logging::log("Could not load mesh, file format seems to be unsupported", name, LOG_ERROR);
        return nullptr;
    }
    Logging::log("Loaded mesh", name, LOG_INFORMATION);
    // Cached last: a request that runs out of memory before leaves the cache as it was, and adding an entry
    // either succeeds or changes nothing. The cache holds the only reference once this returns.
    MeshCache->addMesh(name, mesh.get());
    return mesh.get();
}

IAnimatedMesh* CSceneManager::getMesh(const io::path& fileName)
{
    // Keeps the manager alive to the end, even if code called on the way drops the last outside
    // reference.
    const RefPtr<ISceneManager> self(this);
    return core::guardLoad(fileName, [&] { return findOrLoadMesh(fileName); });
}

IAnimatedMesh* CSceneManager::findOrLoadMesh(const io::path& fileName)
{
    // The cache is asked first, so a second request for the same name neither opens nor parses the
    // file.
    if (IAnimatedMesh* cached = MeshCache->getMeshByName(fileName))
        return cached;
    auto file = adopt(FileSystem ? FileSystem->openFile(fileName) : nullptr);
    if (!file)
    {
        Logging::log("Could not load mesh, because file could not be opened: ", fileName, LOG_ERROR);
        return nullptr;
    }
    return loadMesh(file.get(), fileName);
}

IAnimatedMesh* CSceneManager::getMesh(io::IReadFile* file)
{
    const RefPtr<ISceneManager> self(this);
    // Must come before `guardLoad`, whose argument already reads the file's name.
    if (!file)
        return nullptr;
    return core::guardLoad(file->getFileName(), [&] { return findOrLoadMesh(file); });
}

IAnimatedMesh* CSceneManager::findOrLoadMesh(io::IReadFile* file)
{
    // The file's name is the cache key, so a file whose name is already cached is not read,
    // whatever it contains.
    const io::path name = file->getFileName();
    if (IAnimatedMesh* cached = MeshCache->getMeshByName(name))
        return cached;
    return loadMesh(file, name);
}

namespace
{

/// The first node of the subtree from `start`, parents before children, for which `matches` holds.
template <class Matches>
ISceneNode* findFirst(ISceneNode* start, const Matches& matches)
{
    // The node is tested before its children, and a child's whole subtree before the next child.
    // With children A and B, and A1 below A, the order is start, A, A1, B, so a deep match under A
    // wins over B. `start` must not be null.
    if (matches(start))
        return start;
    for (ISceneNode* child : start->getChildren())
        if (ISceneNode* found = findFirst(child, matches))
            return found;
    return nullptr;
}

} // namespace

ISceneNode* CSceneManager::findSceneNodeById(s32 id, ISceneNode* start)
{
    // Ids need not be unique; the first match in tree order is returned.
    return findFirst(rootOr(start), [id](ISceneNode* node) { return node->getId() == id; });
}

ISceneNode* CSceneManager::findSceneNodeByName(const c8* name, ISceneNode* start)
{
    // A `std::string_view` must not be built from a null pointer.
    if (!name)
        return nullptr;
    const std::string_view wanted(name);
    return findFirst(rootOr(start), [wanted](ISceneNode* node) { return wanted == node->getName(); });
}

ISceneNode* CSceneManager::findSceneNodeByType(ESceneNodeType type, ISceneNode* start)
{
    return findFirst(rootOr(start),
                     [type](ISceneNode* node) { return type == SCENE_NODE_ANY || node->getType() == type; });
}

// Uses the search for its walk alone. The start node is tested too, matches are appended behind
// what the array already holds, and the pointers carry no references.
void CSceneManager::findSceneNodesByType(ESceneNodeType type, core::array<ISceneNode*>& outNodes, ISceneNode* start)
{
    findFirst(rootOr(start),
              [type, &outNodes](ISceneNode* node)
              {
                  if (type == SCENE_NODE_ANY || node->getType() == type)
                      outNodes.push_back(node);
                  // Never reports a match, so the walk covers the whole subtree.
                  return false;
              });
}

// Runs the tests the node asks for, in the order occlusion query, box, frustum, and stops at the
// first that rules it out. A node is taken as visible whenever a test cannot decide. Without an
// active camera nothing is culled.
bool CSceneManager::isCulled(const ISceneNode* node) const
{
    const ICameraSceneNode* camera = ActiveCamera.get();
    if (!camera || !node)
        return false;
    const u32 bits = node->getAutomaticCulling();
    if ((bits & CULLING_OCCLUSION_QUERY) && Driver &&
        Driver->getOcclusionQueryResult(const_cast<ISceneNode*>(node)) == 0)
        return true;

    const core::matrix4& world = node->getAbsoluteTransformation();
    const core::box3df& local = node->getBoundingBox();
    if (bits & CULLING_BOX)
    {
        // Compares two axis-aligned boxes in world space, the node's and the one around the
        // frustum. It is quick but coarse: a node beside the frustum can still lie within the
        // frustum's box.
        core::box3df box = local;
        world.transformBoxEx(box);
        if (!box.overlaps(camera->getViewFrustum().getBoundingBox()))
            return true;
    }
    if (!(bits & CULLING_FRUSTUM_BOX))
        return false;

    // The planes go into the node's space, where its box is axis-aligned. The inverse of the inverse, which
    // carries the normals, is the node's own matrix. A singular matrix never culls.
    core::matrix4 inverse;
    if (!world.getInverse(inverse))
        return false;
    core::vector3df corners[8];
    local.getCorners(corners);
    for (core::plane3df plane : camera->getViewFrustum().planes)
    {
        // The loop variable is a copy, so the camera's own planes stay in world space.
        inverse.transformPlane(plane, world);
        bool allInFront = true;
        // The node is outside only if all eight corners lie beyond the same plane; one corner on
        // or behind it settles that plane. The negated comparison also makes a distance that is no
        // number count as not beyond, so such a node is kept.
        for (const core::vector3df& corner : corners)
            if (!(plane.getDistanceTo(corner) > 1e-6f))
            {
                allInFront = false;
                break;
            }
        if (allInFront)
            return true;
    }
    return false;
}

// Keyed by the first texture of the first material, so that sorting can bring nodes with the same
// texture together. A node without materials keeps a null key.
void CSceneManager::listSolid(ISceneNode* node)
{
    PassEntry entry{RefPtr<ISceneNode>(node), nullptr, 0, RegistrationOrder++};
    if (node->getMaterialCount() > 0)
        entry.Texture = node->getMaterial(0).TextureLayer[0].Texture;
    SolidNodeList.Listed.push_back(std::move(entry));
}

void CSceneManager::listByDistance(PassList& list, ISceneNode* node)
{
    // The squared distance gives the same order as the distance and saves a root. It is measured
    // from the node's origin, not its box, to `CamWorldPos`, which must already be set for this
    // frame.
    const f32 distance = node->getAbsoluteTransformation().getTranslation().getDistanceFromSQ(CamWorldPos);
    list.Listed.push_back(PassEntry{RefPtr<ISceneNode>(node), nullptr, f64(distance), RegistrationOrder++});
}

// Returns 1 if the node was listed and 0 if it was null, culled, a camera already listed, or sent
// with an unknown pass. The lists hold references, so a node stays alive until its pass is drawn
// even if it leaves the tree.
u32 CSceneManager::registerForRenderPass(ISceneNode* node, ERenderPass pass)
{
    if (!node)
        return 0;
    switch (pass)
    {
    case RENDER_PASS_CAMERA:
        // A camera may register more than once in a frame but is to be rendered once in its pass.
        for (const PassEntry& listed : CameraList.Listed)
            if (listed.Node.get() == node)
                return 0;
        CameraList.Listed.push_back(PassEntry{RefPtr<ISceneNode>(node), nullptr, 0, RegistrationOrder++});
        return 1;
    case RENDER_PASS_LIGHT:
        // Lights are listed without culling, since one outside the view can still light what is
        // inside it.
        LightList.push_back(RefPtr<ISceneNode>(node));
        return 1;
    case RENDER_PASS_SKY_BOX:
        SkyBoxList.Listed.push_back(PassEntry{RefPtr<ISceneNode>(node), nullptr, 0, RegistrationOrder++});
        return 1;
    case RENDER_PASS_SOLID:
        if (isCulled(node))
            return 0;
        listSolid(node);
        return 1;
    case RENDER_PASS_TRANSPARENT:
    case RENDER_PASS_TRANSPARENT_EFFECT:
        if (isCulled(node))
            return 0;
        listByDistance(pass == RENDER_PASS_TRANSPARENT ? TransparentNodeList : TransparentEffectNodeList, node);
        return 1;
    case RENDER_PASS_AUTOMATIC:
        if (isCulled(node))
            return 0;
        // One transparent material puts the whole node into the transparent list. It is listed
        // once, however many of its materials are transparent.
        for (u32 i = 0, count = node->getMaterialCount(); i < count; ++i)
            if (isTransparent(Driver.get(), node->getMaterial(i)))
            {
                listByDistance(TransparentNodeList, node);
                return 1;
            }
        listSolid(node);
        return 1;
    case RENDER_PASS_SHADOW:
        if (isCulled(node))
            return 0;
        ShadowNodeList.Listed.push_back(PassEntry{RefPtr<ISceneNode>(node), nullptr, 0, RegistrationOrder++});
        return 1;
    default:
        return 0;
    }
}

namespace
{

/// Farthest first, a distance that is no number after every number, equal keys in order of registration.
bool fartherFirst(const auto& a, const auto& b)
{
    // Comparisons with a value that is no number are all false, which would break the strict
    // ordering `std::sort` requires. Such keys are therefore set apart first.
    const bool aNumber = !std::isnan(a.Distance), bNumber = !std::isnan(b.Distance);
    if (aNumber != bNumber)
        return aNumber;
    if (aNumber && a.Distance != b.Distance)
        return a.Distance > b.Distance;
    // `std::sort` does not keep equal elements in order. The registration number does, so nodes at
    // the same distance do not change places from frame to frame.
    return a.Order < b.Order;
}

/// Nearest first, otherwise as `fartherFirst`.
bool nearerFirst(const auto& a, const auto& b)
{
    const bool aNumber = !std::isnan(a.Distance), bNumber = !std::isnan(b.Distance);
    if (aNumber != bNumber)
        return aNumber;
    if (aNumber && a.Distance != b.Distance)
        return a.Distance < b.Distance;
    return a.Order < b.Order;
}

bool byTexture(const auto& a, const auto& b)
{
    // Compared as integers, because `<` between pointers to unrelated objects has no specified
    // result. The order of the addresses means nothing; it only makes equal textures neighbours.
    const auto ta = reinterpret_cast<std::uintptr_t>(a.Texture), tb = reinterpret_cast<std::uintptr_t>(b.Texture);
    return ta != tb ? ta < tb : a.Order < b.Order;
}

} // namespace

void CSceneManager::beginPass(ERenderPass pass)
{
    CurrentRenderPass = pass;
    video::SOverrideMaterial& override = Driver->getOverrideMaterial();
    // `EnablePasses` is a bit mask of passes, so the override material is switched on or off anew
    // for each one. The driver must not be null, which `drawAll` checks.
    override.Enabled = (override.EnablePasses & pass) != 0;
}

// Draws one list: the hook before the pass, the nodes, `afterNodes` with their number, then the
// hook after it. `nodeHooks` decides whether the light manager is also told about each node. The
// transparent effect pass gets no closing hook.
template <class Visit>
void CSceneManager::drawPass(ERenderPass pass, PassList& list, bool nodeHooks, Visit afterNodes)
{
    beginPass(pass);
    // Held for the whole pass, so a light manager replaced by a node's rendering still gets its
    // remaining calls.
    RefPtr<ILightManager> lights = LightManager;
    if (lights)
        lights->beforeRenderPass(pass);
    // Drawn from a second buffer, so that what registers during the pass waits for the next frame.
    list.Drawing.swap(list.Listed);
    for (PassEntry& entry : list.Drawing)
    {
        if (lights && nodeHooks)
            lights->beforeNodeRender(entry.Node.get());
        entry.Node->render();
        if (lights && nodeHooks)
            lights->afterNodeRender(entry.Node.get());
    }
    afterNodes(list.Drawing.size());
    // Releases the nodes of this pass.
    list.Drawing.clear();
    if (lights && pass != RENDER_PASS_TRANSPARENT_EFFECT)
        lights->afterRenderPass(pass);
}

// With a light manager, all listed lights are rendered in the order it left them. Without one,
// they are sorted by nearness and cut to the number the driver can take. Either way the driver's
// old lights are removed before new ones are rendered.
void CSceneManager::drawLights()
{
    beginPass(RENDER_PASS_LIGHT);
    RefPtr<ILightManager> lights = LightManager;
    if (lights)
    {
        lights->beforeRenderPass(RENDER_PASS_LIGHT);
        Driver->removeAllDynamicLights();
        Driver->setAmbientLight(AmbientLight);
        // The light manager may change the list while the lights are rendered.
        for (u32 i = 0; i < LightList.size(); ++i)
        {
            RefPtr<ISceneNode> light = LightList[i];
            light->render();
        }
        lights->afterRenderPass(RENDER_PASS_LIGHT);
        return;
    }

    const core::vector3df camera = ActiveCamera ? ActiveCamera->getAbsolutePosition() : core::vector3df();
    if (!LightList.empty())
    {
        SortedLights.clear();
        for (u32 i = 0; i < LightList.size(); ++i)
        {
            ISceneNode* light = LightList[i].get();
            f64 distance = f64(light->getAbsoluteTransformation().getTranslation().getDistanceFromSQ(camera));
            // A large light reaches nearer than its centre.
            distance -= 0.5 * f64(light->getBoundingBox().getExtent().getLengthSQ());
            SortedLights.push_back(PassEntry{LightList[i], nullptr, distance, i});
        }
        // The lights closest by that key come first, so the cut below drops the farthest.
        std::sort(SortedLights.begin(), SortedLights.end(), nearerFirst<PassEntry, PassEntry>);
        for (u32 i = 0; i < LightList.size(); ++i)
            LightList[i] = SortedLights[i].Node;
        // Drops the extra references to the lights.
        SortedLights.clear();
    }
    Driver->removeAllDynamicLights();
    Driver->setAmbientLight(AmbientLight);
    const u32 count = std::min(LightList.size(), Driver->getMaxDynamicLightCount());
    // The second condition guards against a list that shrinks while its lights are rendered.
    for (u32 i = 0; i < count && i < LightList.size(); ++i)
    {
        RefPtr<ISceneNode> light = LightList[i];
        light->render();
    }
}

// Draws one frame, or does nothing without a driver. The order of the passes matters: lights are
// set before anything they light, solid nodes and shadows come before transparent ones, and those
// are drawn from far to near so that they blend over what lies behind them.
void CSceneManager::drawAll()
{
    const RefPtr<ISceneManager> self(this);
    if (!Driver)
        return;
    RefPtr<video::IVideoDriver> driver = Driver;

    // Starts from a known state, whatever was drawn before this call.
    driver->setMaterial(video::SMaterial());
    for (video::ETransformationState state :
         {video::TRANSFORM_PROJECTION, video::TRANSFORM_VIEW, video::TRANSFORM_WORLD, video::TRANSFORM_TEXTURE_3,
          video::TRANSFORM_TEXTURE_2, video::TRANSFORM_TEXTURE_1, video::TRANSFORM_TEXTURE_0})
        driver->setTransform(state, core::IdentityMatrix);
    driver->setZWriteOnTransparent(Parameters->getBool("Allow_ZWrite_On_Transparent"));

    // Animation runs before the camera and registration, so that both see the positions of this
    // frame.
    animate(SystemClock::getTime());

    CamWorldPos = core::vector3df();
    if (RefPtr<ICameraSceneNode> camera = ActiveCamera)
    {
        // Has to precede registration: culling uses the camera's frustum, and the distance keys
        // use the position read below. Without a camera, distances are measured from the origin.
        camera->render();
        CamWorldPos = camera->getAbsolutePosition();
    }

    registerForRendering();
    if (RefPtr<ILightManager> lights = LightManager)
        lights->beforeRender(LightList);

    auto nothing = [](size_t) {};
    drawPass(RENDER_PASS_CAMERA, CameraList, false, nothing);
    drawLights();
    drawPass(RENDER_PASS_SKY_BOX, SkyBoxList, true, nothing);
    std::sort(SolidNodeList.Listed.begin(), SolidNodeList.Listed.end(), byTexture<PassEntry, PassEntry>);
    drawPass(RENDER_PASS_SOLID, SolidNodeList, true, nothing);
    drawPass(RENDER_PASS_SHADOW, ShadowNodeList, true,
             [&driver, this](size_t drawn)
             {
                 if (drawn > 0)
                     driver->drawStencilShadow(true, ShadowColor, ShadowColor, ShadowColor, ShadowColor);
             });
    std::sort(TransparentNodeList.Listed.begin(), TransparentNodeList.Listed.end(), fartherFirst<PassEntry, PassEntry>);
    drawPass(RENDER_PASS_TRANSPARENT, TransparentNodeList, true, nothing);
    std::sort(TransparentEffectNodeList.Listed.begin(), TransparentEffectNodeList.Listed.end(),
              fartherFirst<PassEntry, PassEntry>);
    drawPass(RENDER_PASS_TRANSPARENT_EFFECT, TransparentEffectNodeList, true, nothing);
    if (RefPtr<ILightManager> lights = LightManager)
        lights->afterRender();

    LightList.setSize(0);
    // Registration numbers are compared within a list, so they can begin again with each frame.
    RegistrationOrder = 0;
    // Nodes queued during the frame are removed only now, when no pass is walking the tree or a
    // list.
    if (!DeletionList.empty())
        clearDeletionList();
    CurrentRenderPass = RENDER_PASS_NONE;
}

// The queue holds a reference, so the node stays valid until it is removed at the end of `drawAll`
// or in the destructor.
void CSceneManager::queueForDeletion(ISceneNode* node)
{
    if (node)
        DeletionList.push_back(RefPtr<ISceneNode>(node));
}

void CSceneManager::clearDeletionList()
{
    core::array<RefPtr<ISceneNode>> queued;
    // Works on a swapped-out array, because removing a node may queue further ones. Those go into
    // the emptied list and wait for the next clearing.
    queued.swap(DeletionList);
    for (RefPtr<ISceneNode>& node : queued)
    {
        node->remove();
        node = nullptr;
    }
}

bool CSceneManager::postEventFromUser(const SEvent& event)
{
    const RefPtr<ISceneManager> self(this);
    // Only the active camera is offered the event, and without one the result is false. The camera
    // is held because handling the event may make another one active.
    RefPtr<ICameraSceneNode> camera = ActiveCamera;
    return camera && camera->OnEvent(event);
}

void CSceneManager::removeAll()
{
    const RefPtr<ISceneManager> self(this);
    ISceneNode::removeAll();
    // Without this the manager would still hold and use a camera that has left the scene.
    setActiveCamera(nullptr);
    if (Driver)
        Driver->setMaterial(video::SMaterial());
}

const c8* CSceneManager::getSceneNodeTypeName(ESceneNodeType type)
{
    const RefPtr<ISceneManager> self(this);
    const c8* name = nullptr;
    // The condition stores each factory's answer and tests it at once, so `name` ends as the first
    // answer that is not null, or stays null.
    NodeFactories.findNewest([&](ISceneNodeFactory* factory)
                             { return (name = factory->getCreatableSceneNodeTypeName(type)) != nullptr; });
    return name;
}

const c8* CSceneManager::getAnimatorTypeName(EAnimatorType type)
{
    const RefPtr<ISceneManager> self(this);
    const c8* name = nullptr;
    AnimatorFactories.findNewest([&](ISceneNodeAnimatorFactory* factory)
                                 { return (name = factory->getCreatableAnimatorTypeName(type)) != nullptr; });
    return name;
}

ISceneNode* CSceneManager::addSceneNode(const c8* sceneNodeTypeName, ISceneNode* parent)
{
    const RefPtr<ISceneManager> self(this);
    ISceneNode* node = nullptr;
    // A factory that knows the name but makes nothing counts as no answer, and the next one is
    // asked.
    NodeFactories.findNewest([&](ISceneNodeFactory* factory)
                             { return (node = factory->addSceneNode(sceneNodeTypeName, parent)) != nullptr; });
    return node;
}

ISceneNodeAnimator* CSceneManager::createSceneNodeAnimator(const c8* typeName, ISceneNode* target)
{
    const RefPtr<ISceneManager> self(this);
    ISceneNodeAnimator* animator = nullptr;
    // The animator comes with a reference for the caller, as the built-in factory hands it out.
    AnimatorFactories.findNewest(
        [&](ISceneNodeAnimatorFactory* factory)
        { return (animator = factory->createSceneNodeAnimator(typeName, target)) != nullptr; });
    return animator;
}

// The new manager shares the driver, file system, cursor control, GUI and mesh cache, so a mesh
// loaded through one is found by the other. Loaders and factories are those its constructor
// registers, not ones added to this manager. The caller owns the result.
ISceneManager* CSceneManager::createNewSceneManager(bool cloneContent)
{
    const RefPtr<ISceneManager> self(this);
    // Held while it copies the scene, which may run out of memory.
    auto manager = makeRef<CSceneManager>(Driver.get(), FileSystem.get(), CursorControl.get(), MeshCache.get(),
                                          GUIEnvironment.get());
    if (cloneContent)
        manager->copyMembersFrom(this, manager.get());
    return manager.release();
}

IMeshWriter* CSceneManager::createMeshWriter(EMeshWriterType type) { return createBuiltInMeshWriter(*this, type); }

// The caller owns the reference to the new, still unfilled mesh.
ISkinnedMesh* CSceneManager::createSkinnedMesh() { return new CSkinnedMesh(); }

ISceneManager* createSceneManager(video::IVideoDriver* driver, io::IFileSystem* fileSystem,
                                  ICursorControl* cursorControl, gui::IGUIEnvironment* gui)
{
    // The null mesh cache makes the constructor create one for this manager alone. The caller owns
    // the returned reference.
    return new CSceneManager(driver, fileSystem, cursorControl, nullptr, gui);
}

} // namespace kel::scene
