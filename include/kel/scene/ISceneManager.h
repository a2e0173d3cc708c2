#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/SColor.h"
#include "kel/core/SEvent.h"
#include "kel/core/array.h"
#include "kel/core/dimension2d.h"
#include "kel/core/string.h"
#include "kel/core/vector3d.h"
#include "kel/scene/EAnimatorType.h"
#include "kel/scene/ERenderPass.h"
#include "kel/scene/ESceneNodeType.h"
#include "kel/scene/IMeshWriter.h"

namespace kel
{
class ICursorControl;
} // namespace kel

namespace kel::gui
{
class IGUIEnvironment;
class IGUIFont;
} // namespace kel::gui

namespace kel::io
{
class IAttributes;
class IFileSystem;
class IReadFile;
class IWriteFile;
class IXMLWriter;
} // namespace kel::io

namespace kel::video
{
class IImage;
class ITexture;
class IVideoDriver;
struct SMaterial;
} // namespace kel::video

namespace kel::scene
{

namespace quake3
{
struct SShader;
} // namespace quake3

class IAnimatedMesh;
class IAnimatedMeshSceneNode;
class IBillboardSceneNode;
class IBillboardTextSceneNode;
class ICameraSceneNode;
class ICollisionManager;
class ICollisionResponseAnimator;
class ICompositeTriangleSelector;
class IDummyTransformationSceneNode;
class ILightManager;
class ILightSceneNode;
class IMesh;
class IMeshBuffer;
class IMeshCache;
class IMeshGenerator;
class IMeshLoader;
class IMeshSceneNode;
class IMeshTools;
class IParticleSystemSceneNode;
class ISceneLoader;
class ISceneNode;
class ISceneNodeAnimator;
class ISceneNodeAnimatorFactory;
class ISceneNodeFactory;
class ISceneUserDataCallback;
class ISkinnedMesh;
class ITerrainSceneNode;
class ITerrainTriangleSelector;
class ITextSceneNode;
class ITriangleSelector;
class IVolumeLightSceneNode;
struct SCameraKeyBinding;

/// The scene graph's owner and root: it creates nodes, animators, triangle selectors and generated meshes,
/// answers mesh requests through its mesh cache and mesh loaders, draws the scene pass by pass, and saves and
/// loads scenes.
///
/// The `add...SceneNode` calls put the new node under `parent` (null: the root node) and return it without a
/// reference: it belongs to its parent. The `create...` calls hand one reference to the caller and attach
/// nothing. Generated meshes and loaded meshes belong to the mesh cache. Positions are in world units,
/// rotations in degrees, times in virtual milliseconds.
///
/// Memory running out: the loads (`getMesh`, `loadScene`, the heightmap of `addTerrainSceneNode`) answer null or
/// false, with a logged reason, and leave the scene (its nodes, settings, active camera and parameters) and the
/// driver's fog as they were; a mesh request caches nothing, while the meshes that a scene's nodes loaded before
/// it ran out stay cached. The other calls that make something (the `add...` and `create...` calls, the generated
/// meshes, `addSceneNode`, `createNewSceneManager`, `saveScene`) may throw `std::bad_alloc`: an add then leaves
/// the scene and its active camera as they were, a generated mesh the mesh cache, and a save the scene, its file
/// holding part of it.
class ISceneManager : public virtual IReferenceCounted
{
public:
    /// The mesh of that name from the mesh cache, else read by the mesh loaders (newest first) from the file
    /// system and cached under that name. Null, with a logged reason, when it cannot be loaded.
    virtual IAnimatedMesh* getMesh(const io::path& fileName) = 0;
    /// The same for an open file (which stays the caller's), cached under its name; null for null.
    virtual IAnimatedMesh* getMesh(io::IReadFile* file) = 0;
    virtual IMeshCache* getMeshCache() = 0;
    virtual video::IVideoDriver* getVideoDriver() = 0;
    /// Null when the scene manager was made without one.
    virtual gui::IGUIEnvironment* getGUIEnvironment() = 0;
    virtual io::IFileSystem* getFileSystem() = 0;

    virtual IVolumeLightSceneNode* addVolumeLightSceneNode(ISceneNode* parent = nullptr, s32 id = -1,
                                                           u32 subdivideU = 32, u32 subdivideV = 32,
                                                           video::SColor footColor = video::SColor(0x3300E6B4),
                                                           video::SColor tailColor = video::SColor(0),
                                                           const core::vector3df& position = core::vector3df(0, 0, 0),
                                                           const core::vector3df& rotation = core::vector3df(0, 0, 0),
                                                           const core::vector3df& scale = core::vector3df(1, 1, 1)) = 0;
    /// A cube of edge length `size`.
    virtual IMeshSceneNode* addCubeSceneNode(f32 size = 10.0f, ISceneNode* parent = nullptr, s32 id = -1,
                                             const core::vector3df& position = core::vector3df(0, 0, 0),
                                             const core::vector3df& rotation = core::vector3df(0, 0, 0),
                                             const core::vector3df& scale = core::vector3df(1, 1, 1)) = 0;
    /// A sphere with `polyCount` segments around and from pole to pole.
    virtual IMeshSceneNode* addSphereSceneNode(f32 radius = 5.0f, s32 polyCount = 16, ISceneNode* parent = nullptr,
                                               s32 id = -1, const core::vector3df& position = core::vector3df(0, 0, 0),
                                               const core::vector3df& rotation = core::vector3df(0, 0, 0),
                                               const core::vector3df& scale = core::vector3df(1, 1, 1)) = 0;
    /// Null for a null mesh unless `alsoAddIfMeshPointerZero`.
    virtual IAnimatedMeshSceneNode* addAnimatedMeshSceneNode(IAnimatedMesh* mesh, ISceneNode* parent = nullptr,
                                                             s32 id = -1,
                                                             const core::vector3df& position = core::vector3df(0, 0, 0),
                                                             const core::vector3df& rotation = core::vector3df(0, 0, 0),
                                                             const core::vector3df& scale = core::vector3df(1, 1, 1),
                                                             bool alsoAddIfMeshPointerZero = false) = 0;
    /// Null for a null mesh unless `alsoAddIfMeshPointerZero`.
    virtual IMeshSceneNode* addMeshSceneNode(IMesh* mesh, ISceneNode* parent = nullptr, s32 id = -1,
                                             const core::vector3df& position = core::vector3df(0, 0, 0),
                                             const core::vector3df& rotation = core::vector3df(0, 0, 0),
                                             const core::vector3df& scale = core::vector3df(1, 1, 1),
                                             bool alsoAddIfMeshPointerZero = false) = 0;
    /// A mesh node whose vertices move in waves: `waveSpeed` in milliseconds per wave.
    virtual ISceneNode* addWaterSurfaceSceneNode(IMesh* mesh, f32 waveHeight = 2.0f, f32 waveSpeed = 300.0f,
                                                 f32 waveLength = 10.0f, ISceneNode* parent = nullptr, s32 id = -1,
                                                 const core::vector3df& position = core::vector3df(0, 0, 0),
                                                 const core::vector3df& rotation = core::vector3df(0, 0, 0),
                                                 const core::vector3df& scale = core::vector3df(1, 1, 1)) = 0;
    /// An octree node over frame 0 of the mesh; null for a null mesh or one without a frame 0 unless
    /// `alsoAddIfMeshPointerZero`.
    virtual IMeshSceneNode* addOctreeSceneNode(IAnimatedMesh* mesh, ISceneNode* parent = nullptr, s32 id = -1,
                                               s32 minimalPolysPerNode = 128,
                                               bool alsoAddIfMeshPointerZero = false) = 0;
    /// An octree node over the mesh; null for a null mesh unless `alsoAddIfMeshPointerZero`.
    virtual IMeshSceneNode* addOctreeSceneNode(IMesh* mesh, ISceneNode* parent = nullptr, s32 id = -1,
                                               s32 minimalPolysPerNode = 128,
                                               bool alsoAddIfMeshPointerZero = false) = 0;
    /// A camera at `position` looking at `lookAt`; made the active camera when `makeActive`. The camera adds
    /// may throw `std::bad_alloc`, leaving the scene and the active camera as they were.
    virtual ICameraSceneNode* addCameraSceneNode(ISceneNode* parent = nullptr,
                                                 const core::vector3df& position = core::vector3df(0, 0, 0),
                                                 const core::vector3df& lookAt = core::vector3df(0, 0, 100),
                                                 s32 id = -1, bool makeActive = true) = 0;
    /// A camera orbiting its target under mouse control.
    virtual ICameraSceneNode* addCameraSceneNodeMaya(ISceneNode* parent = nullptr, f32 rotateSpeed = -1500.0f,
                                                     f32 zoomSpeed = 200.0f, f32 translationSpeed = 1500.0f,
                                                     s32 id = -1, f32 distance = 70.0f, bool makeActive = true) = 0;
    /// A first-person camera: the mouse turns it, keys move it (`moveSpeed` in units per millisecond). Without
    /// a key map (null or 0 entries) the built-in one is used.
    virtual ICameraSceneNode* addCameraSceneNodeFPS(ISceneNode* parent = nullptr, f32 rotateSpeed = 100.0f,
                                                    f32 moveSpeed = 0.5f, s32 id = -1,
                                                    const SCameraKeyBinding* keyMap = nullptr, s32 keyMapSize = 0,
                                                    bool noVerticalMovement = false, f32 jumpSpeed = 0.0f,
                                                    bool invertMouse = false, bool makeActive = true) = 0;
    virtual ILightSceneNode* addLightSceneNode(ISceneNode* parent = nullptr,
                                               const core::vector3df& position = core::vector3df(0, 0, 0),
                                               video::SColorf color = video::SColorf(1.0f, 1.0f, 1.0f, 1.0f),
                                               f32 radius = 100.0f, s32 id = -1) = 0;
    virtual IBillboardSceneNode* addBillboardSceneNode(ISceneNode* parent = nullptr,
                                                       const core::dimension2df& size = core::dimension2df(10, 10),
                                                       const core::vector3df& position = core::vector3df(0, 0, 0),
                                                       s32 id = -1, video::SColor colorTop = video::SColor(0xFFFFFFFF),
                                                       video::SColor colorBottom = video::SColor(0xFFFFFFFF)) = 0;
    /// A box around the camera with one texture a face (null: none).
    virtual ISceneNode* addSkyBoxSceneNode(video::ITexture* top, video::ITexture* bottom, video::ITexture* left,
                                           video::ITexture* right, video::ITexture* front, video::ITexture* back,
                                           ISceneNode* parent = nullptr, s32 id = -1) = 0;
    /// A dome around the camera.
    virtual ISceneNode* addSkyDomeSceneNode(video::ITexture* texture, u32 horizontalResolution = 16,
                                            u32 verticalResolution = 8, f32 texturePercentage = 0.9f,
                                            f32 spherePercentage = 2.0f, f32 radius = 1000.0f,
                                            ISceneNode* parent = nullptr, s32 id = -1) = 0;
    virtual IParticleSystemSceneNode*
    addParticleSystemSceneNode(bool withDefaultEmitter = true, ISceneNode* parent = nullptr, s32 id = -1,
                               const core::vector3df& position = core::vector3df(0, 0, 0),
                               const core::vector3df& rotation = core::vector3df(0, 0, 0),
                               const core::vector3df& scale = core::vector3df(1, 1, 1)) = 0;
    /// A terrain from the height map file; null, with a logged reason, when the file cannot be opened or read
    /// unless `addAlsoIfHeightmapEmpty`, which keeps an empty terrain.
    virtual ITerrainSceneNode* addTerrainSceneNode(const io::path& heightMapFileName, ISceneNode* parent = nullptr,
                                                   s32 id = -1,
                                                   const core::vector3df& position = core::vector3df(0, 0, 0),
                                                   const core::vector3df& rotation = core::vector3df(0, 0, 0),
                                                   const core::vector3df& scale = core::vector3df(1, 1, 1),
                                                   video::SColor vertexColor = video::SColor(0xFFFFFFFF),
                                                   s32 maxLOD = 4, s32 patchSize = 17, s32 smoothFactor = 0,
                                                   bool addAlsoIfHeightmapEmpty = false) = 0;
    /// The same from an open file, which stays the caller's.
    virtual ITerrainSceneNode* addTerrainSceneNode(io::IReadFile* heightMapFile, ISceneNode* parent = nullptr,
                                                   s32 id = -1,
                                                   const core::vector3df& position = core::vector3df(0, 0, 0),
                                                   const core::vector3df& rotation = core::vector3df(0, 0, 0),
                                                   const core::vector3df& scale = core::vector3df(1, 1, 1),
                                                   video::SColor vertexColor = video::SColor(0xFFFFFFFF),
                                                   s32 maxLOD = 4, s32 patchSize = 17, s32 smoothFactor = 0,
                                                   bool addAlsoIfHeightmapEmpty = false) = 0;
    /// A node that draws a mesh buffer with a Quake 3 shader script; null without a shader.
    virtual IMeshSceneNode* addQuake3ShaderSceneNode(const IMeshBuffer* meshBuffer, const quake3::SShader* shader,
                                                     ISceneNode* parent = nullptr, s32 id = -1) = 0;
    /// A node that draws nothing, for grouping.
    virtual ISceneNode* addEmptySceneNode(ISceneNode* parent = nullptr, s32 id = -1) = 0;
    virtual IDummyTransformationSceneNode* addDummyTransformationSceneNode(ISceneNode* parent = nullptr,
                                                                           s32 id = -1) = 0;
    /// Null without a font.
    virtual ITextSceneNode* addTextSceneNode(gui::IGUIFont* font, const wchar* text,
                                             video::SColor color = video::SColor(0x64FFFFFF),
                                             ISceneNode* parent = nullptr,
                                             const core::vector3df& position = core::vector3df(0, 0, 0),
                                             s32 id = -1) = 0;
    /// Without a font the GUI environment's built-in one; null when there is none.
    virtual IBillboardTextSceneNode*
    addBillboardTextSceneNode(gui::IGUIFont* font, const wchar* text, ISceneNode* parent = nullptr,
                              const core::dimension2df& size = core::dimension2df(10, 10),
                              const core::vector3df& position = core::vector3df(0, 0, 0), s32 id = -1,
                              video::SColor colorTop = video::SColor(0xFFFFFFFF),
                              video::SColor colorBottom = video::SColor(0xFFFFFFFF)) = 0;

    /// A generated mesh, cached under `name`: when the cache has that name, the cached mesh is returned
    /// whatever the other arguments. Null when the generator makes nothing. No reference for the caller. May
    /// throw `std::bad_alloc`, caching nothing, as the other generated meshes may.
    virtual IAnimatedMesh*
    addHillPlaneMesh(const io::path& name, const core::dimension2df& tileSize, const core::dimension2du& tileCount,
                     const video::SMaterial* material = nullptr, f32 hillHeight = 0.0f,
                     const core::dimension2df& countHills = core::dimension2df(0, 0),
                     const core::dimension2df& textureRepeatCount = core::dimension2df(1, 1)) = 0;
    /// A terrain mesh from the grey values of `heightmap`, cached under `name` as `addHillPlaneMesh` says. May
    /// throw `std::bad_alloc`, caching nothing; a block whose texture memory cannot hold stays without one.
    virtual IAnimatedMesh* addTerrainMesh(const io::path& name, video::IImage* texture, video::IImage* heightmap,
                                          const core::dimension2df& stretchSize, f32 maxHeight,
                                          const core::dimension2du& defaultVertexBlockSize) = 0;
    /// An arrow along +Y, cached under `name` as `addHillPlaneMesh` says.
    virtual IAnimatedMesh* addArrowMesh(const io::path& name, video::SColor colorCylinder, video::SColor colorCone,
                                        u32 tesselationCylinder, u32 tesselationCone, f32 height, f32 cylinderHeight,
                                        f32 widthCylinder, f32 widthCone) = 0;
    /// A sphere, cached under `name` as `addHillPlaneMesh` says.
    virtual IAnimatedMesh* addSphereMesh(const io::path& name, f32 radius = 5.0f, u32 polyCountX = 16,
                                         u32 polyCountY = 16) = 0;
    /// A volume light mesh, cached under `name` as `addHillPlaneMesh` says.
    virtual IAnimatedMesh* addVolumeLightMesh(const io::path& name, u32 subdivideU = 32, u32 subdivideV = 32,
                                              video::SColor footColor = video::SColor(0x3300E6B4),
                                              video::SColor tailColor = video::SColor(0)) = 0;

    /// The root node: the scene manager itself as a node, parent of the top-level nodes.
    virtual ISceneNode* getRootSceneNode() = 0;
    /// The first node with that id, depth first from `start` (null: the root), parents before children.
    virtual ISceneNode* findSceneNodeById(s32 id, ISceneNode* start = nullptr) = 0;
    /// The first node of exactly that name (byte for byte), searched as `findSceneNodeById`.
    virtual ISceneNode* findSceneNodeByName(const c8* name, ISceneNode* start = nullptr) = 0;
    /// The first node of that type (`SCENE_NODE_ANY`: the start itself), searched as `findSceneNodeById`.
    virtual ISceneNode* findSceneNodeByType(ESceneNodeType type, ISceneNode* start = nullptr) = 0;
    /// Appends every node of that type (`SCENE_NODE_ANY`: every node) to `outNodes`, without references.
    virtual void findSceneNodesByType(ESceneNodeType type, core::array<ISceneNode*>& outNodes,
                                      ISceneNode* start = nullptr) = 0;
    /// The camera that is drawn through and receives input, or null.
    virtual ICameraSceneNode* getActiveCamera() const = 0;
    /// Holds `camera` (null: none) as the active camera.
    virtual void setActiveCamera(ICameraSceneNode* camera) = 0;
    /// The colour laid over stencil shadows.
    virtual void setShadowColor(video::SColor color = video::SColor(150, 0, 0, 0)) = 0;
    virtual video::SColor getShadowColor() const = 0;

    /// Lists `node` for a render pass of the coming (or current) frame: 1 when it was listed, 0 when it was
    /// culled, is a camera listed already, or `pass` is no pass. Nodes call it from `registerForRendering`.
    virtual u32 registerForRenderPass(ISceneNode* node, ERenderPass pass = RENDER_PASS_AUTOMATIC) = 0;
    /// Animates the scene at the clock's virtual time, renders the active camera, lets the nodes register and
    /// runs the passes; then removes the nodes queued for deletion. Call it between the driver's
    /// `beginScene` and `endScene`.
    virtual void drawAll() = 0;

    /// Turns the node by `rotationSpeed` degrees per 10 milliseconds.
    virtual ISceneNodeAnimator* createRotationAnimator(const core::vector3df& rotationSpeed) = 0;
    /// Flies the node around `center` in the plane across `direction`; `speed` in radians per millisecond,
    /// `startPosition` the fraction of a round to start at.
    virtual ISceneNodeAnimator* createFlyCircleAnimator(const core::vector3df& center = core::vector3df(0, 0, 0),
                                                        f32 radius = 10.0f, f32 speed = 0.001f,
                                                        const core::vector3df& direction = core::vector3df(0, 1, 0),
                                                        f32 startPosition = 0.0f, f32 radiusEllipsoid = 0.0f) = 0;
    /// Flies the node from `startPoint` to `endPoint` in `timeForWay` milliseconds.
    virtual ISceneNodeAnimator* createFlyStraightAnimator(const core::vector3df& startPoint,
                                                          const core::vector3df& endPoint, u32 timeForWay,
                                                          bool loop = true, bool pingPong = false) = 0;
    /// Shows the textures in turn on the node's materials, `timePerFrame` milliseconds each.
    virtual ISceneNodeAnimator* createTextureAnimator(const core::array<video::ITexture*>& textures,
                                                      s32 timePerFrame = 250, bool loop = true) = 0;
    /// Queues the node for deletion after `timeMs` milliseconds.
    virtual ISceneNodeAnimator* createDeletionAnimator(u32 timeMs = 5000) = 0;
    /// Moves `node`'s ellipsoid through the triangles of `world` with sliding and gravity. Each step adds
    /// `gravity` times the step's seconds to a falling velocity and moves the node by that whole velocity, so a
    /// fall depends on the frame rate: with (0, -100, 0) a node falls 5,050 units in one second of 10 ms frames
    /// and 1,050 of 50 ms frames.
    virtual ICollisionResponseAnimator*
    createCollisionResponseAnimator(ITriangleSelector* world, ISceneNode* node,
                                    const core::vector3df& ellipsoidRadius = core::vector3df(30, 60, 30),
                                    const core::vector3df& gravity = core::vector3df(0, -10, 0),
                                    const core::vector3df& ellipsoidTranslation = core::vector3df(0, 0, 0),
                                    f32 slidingValue = 0.0005f) = 0;
    /// Moves the node along a spline through `points` from `startTime` on; `speed` in points per second.
    virtual ISceneNodeAnimator* createFollowSplineAnimator(s32 startTime, const core::array<core::vector3df>& points,
                                                           f32 speed = 1.0f, f32 tightness = 0.5f, bool loop = true,
                                                           bool pingPong = false) = 0;

    /// A selector over the triangles of the mesh, placed like `node`; null for a null mesh.
    virtual ITriangleSelector* createTriangleSelector(IMesh* mesh, ISceneNode* node) = 0;
    /// A selector that follows the node's current frame; null for a null node or one without mesh.
    virtual ITriangleSelector* createTriangleSelector(IAnimatedMeshSceneNode* node) = 0;
    /// A selector over the twelve triangles of the node's box; null for a null node.
    virtual ITriangleSelector* createTriangleSelectorFromBoundingBox(ISceneNode* node) = 0;
    /// A selector over the mesh sorted into an octree; null for a null mesh.
    virtual ITriangleSelector* createOctreeTriangleSelector(IMesh* mesh, ISceneNode* node,
                                                            s32 minimalPolysPerNode = 32) = 0;
    /// An empty selector that answers for the selectors added to it.
    virtual ICompositeTriangleSelector* createCompositeTriangleSelector() = 0;
    /// A snapshot of the terrain's triangles, patch by patch, at `levelOfDetail` (-1: as last drawn); null for a
    /// null terrain. The terrain must outlive the selector's use.
    virtual ITerrainTriangleSelector* createTerrainTriangleSelector(ITerrainSceneNode* node, s32 levelOfDetail = 0) = 0;

    /// Adds a mesh loader, asked before those added earlier; null is ignored.
    virtual void addMeshLoader(IMeshLoader* loader) = 0;
    virtual u32 getMeshLoaderCount() const = 0;
    /// The loader added as the `index`-th (0 the first built-in one), or null.
    virtual IMeshLoader* getMeshLoader(u32 index) const = 0;
    /// Adds a scene loader, asked before those added earlier; null is ignored.
    virtual void addSceneLoader(ISceneLoader* loader) = 0;
    virtual u32 getSceneLoaderCount() const = 0;
    /// The loader added as the `index`-th (0 the built-in one), or null.
    virtual ISceneLoader* getSceneLoader(u32 index) const = 0;
    virtual ICollisionManager* getCollisionManager() = 0;
    /// The driver's mesh tools, or null without a driver.
    virtual IMeshTools* getMeshTools() = 0;
    /// Holds the node and removes it from its parent after the current (or next) `drawAll`; null is ignored.
    virtual void queueForDeletion(ISceneNode* node) = 0;
    /// Hands an input event to the active camera; true when it was used up, false without a camera.
    virtual bool postEventFromUser(const SEvent& event) = 0;
    /// Empties the scene: the root loses its children and the active camera is released. Meshes stay cached.
    virtual void clear() = 0;
    /// The scene parameters, named options that loaders, nodes and the drawing read.
    virtual io::IAttributes* getParameters() = 0;
    /// The pass being drawn, `RENDER_PASS_NONE` outside `drawAll`.
    virtual ERenderPass getSceneNodeRenderPass() const = 0;

    /// The built-in node factory.
    virtual ISceneNodeFactory* getDefaultSceneNodeFactory() = 0;
    /// Adds a node factory, asked before those added earlier; null is ignored.
    virtual void registerSceneNodeFactory(ISceneNodeFactory* factory) = 0;
    virtual u32 getSceneNodeFactoryCount() const = 0;
    /// The factory added as the `index`-th (0 the built-in one), or null.
    virtual ISceneNodeFactory* getSceneNodeFactory(u32 index) = 0;
    /// The built-in animator factory.
    virtual ISceneNodeAnimatorFactory* getDefaultAnimatorFactory() = 0;
    /// Adds an animator factory, asked before those added earlier; null is ignored.
    virtual void registerAnimatorFactory(ISceneNodeAnimatorFactory* factory) = 0;
    virtual u32 getAnimatorFactoryCount() const = 0;
    /// The factory added as the `index`-th (0 the built-in one), or null.
    virtual ISceneNodeAnimatorFactory* getAnimatorFactory(u32 index) = 0;
    /// The type name a factory gives for the code, or null.
    virtual const c8* getSceneNodeTypeName(ESceneNodeType type) = 0;
    /// The type name a factory gives for the animator type, or null.
    virtual const c8* getAnimatorTypeName(EAnimatorType type) = 0;
    /// A node of that type name, made by the newest factory that knows it, under `parent` (null: the root);
    /// null when none does. No reference for the caller.
    virtual ISceneNode* addSceneNode(const c8* sceneNodeTypeName, ISceneNode* parent = nullptr) = 0;
    /// An animator of that type name, added to `target` when it is not null; one reference for the caller, or
    /// null when no factory knows the name.
    virtual ISceneNodeAnimator* createSceneNodeAnimator(const c8* typeName, ISceneNode* target = nullptr) = 0;

    /// A new scene manager with this one's driver, file system, cursor control, GUI environment and mesh
    /// cache, and a copy of the scene when `cloneContent`. One reference for the caller.
    virtual ISceneManager* createNewSceneManager(bool cloneContent = false) = 0;

    /// Writes the scene (or the subtree of `node`) as a "kel_scene" XML file; file names inside are written
    /// relative to the file's directory. False when the file cannot be written completely. The three forms may
    /// throw `std::bad_alloc`, leaving the scene as it was and the file holding part of it.
    virtual bool saveScene(const io::path& fileName, ISceneUserDataCallback* userDataCallback = nullptr,
                           ISceneNode* node = nullptr) = 0;
    /// The same into an open file, which stays the caller's.
    virtual bool saveScene(io::IWriteFile* file, ISceneUserDataCallback* userDataCallback = nullptr,
                           ISceneNode* node = nullptr) = 0;
    /// The same through an XML writer; file names are written relative to `directory`.
    virtual bool saveScene(io::IXMLWriter* writer, const io::path& directory,
                           ISceneUserDataCallback* userDataCallback = nullptr, ISceneNode* node = nullptr) = 0;
    /// Reads a scene file into the scene, under `rootNode` (null: the root). False, with a logged reason, when
    /// no scene loader reads it; the nodes read up to a failure stay. What the reading calls (the callback, a
    /// logger hearing of a missing mesh) may change the scene: the reader goes on filling the nodes it has made,
    /// held, which stay outside the scene when they were removed meanwhile.
    virtual bool loadScene(const io::path& fileName, ISceneUserDataCallback* userDataCallback = nullptr,
                           ISceneNode* rootNode = nullptr) = 0;
    /// The same from an open file, which stays the caller's.
    virtual bool loadScene(io::IReadFile* file, ISceneUserDataCallback* userDataCallback = nullptr,
                           ISceneNode* rootNode = nullptr) = 0;

    /// A new writer of that format with one reference for the caller, or null for an unknown code. Its
    /// `writeMesh` may throw `std::bad_alloc`.
    virtual IMeshWriter* createMeshWriter(EMeshWriterType type) = 0;
    /// A new empty skinned mesh with one reference for the caller; not cached.
    virtual ISkinnedMesh* createSkinnedMesh() = 0;

    /// The ambient light handed to the driver in the light pass.
    virtual void setAmbientLight(const video::SColorf& ambientColor) = 0;
    virtual const video::SColorf& getAmbientLight() const = 0;
    /// Holds the light manager (null: none).
    virtual void setLightManager(ILightManager* lightManager) = 0;
    virtual IMeshGenerator* getMeshGenerator() = 0;

    /// Whether the node can be left out of this frame: its culling bits against the active camera. Never true
    /// without an active camera.
    virtual bool isCulled(const ISceneNode* node) const = 0;
};

/// A new scene manager over the driver, file system, cursor control and GUI environment (each may be null and
/// is held when not), with its own mesh cache. One reference for the caller.
ISceneManager* createSceneManager(video::IVideoDriver* driver, io::IFileSystem* fileSystem,
                                  ICursorControl* cursorControl = nullptr, gui::IGUIEnvironment* gui = nullptr);

} // namespace kel::scene
