/*
 * Acts as the hub of a scene and, by deriving from both the manager and the node interface, as the
 * top node of its own graph. Nodes handed to registerForRenderPass wait in one list per kind of
 * pass, with the sort key for that pass beside them. A pass draws its list and then empties it, so
 * a list carries one round of registrations and no more. Nodes queued for deletion stay in the
 * graph until clearDeletionList takes them out. Services, listed nodes and the active camera are
 * held by counted references, while the getters return plain pointers that give the caller no
 * reference of its own.
 */
#pragma once

#include "kel/core/ICursorControl.h"
#include "kel/core/RefPtr.h"
#include "kel/core/Registry.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/io/IAttributes.h"
#include "kel/io/IFileSystem.h"
#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/ICollisionManager.h"
#include "kel/scene/ILightManager.h"
#include "kel/scene/IMeshCache.h"
#include "kel/scene/IMeshGenerator.h"
#include "kel/scene/IMeshLoader.h"
#include "kel/scene/ISceneLoader.h"
#include "kel/scene/ISceneManager.h"
#include "kel/scene/ISceneNode.h"
#include "kel/scene/ISceneNodeAnimatorFactory.h"
#include "kel/scene/ISceneNodeFactory.h"
#include "kel/video/IVideoDriver.h"

#include <tuple>
#include <vector>

namespace kel::scene
{

/// The scene manager, which is at the same time the root node of its scene graph.
class CSceneManager final : public ISceneManager, public ISceneNode
{
public:
    /// Holds each argument that is not null; without a mesh cache it makes its own.
    CSceneManager(video::IVideoDriver* driver, io::IFileSystem* fileSystem, ICursorControl* cursorControl,
                  IMeshCache* meshCache, gui::IGUIEnvironment* gui);
    // Once the destructor's body is done, members are destroyed in reverse order of declaration:
    // the light manager and the active camera go early, then the lists and registries, and Driver
    // last of all. Moving a field therefore changes which services are still held while nodes and
    // meshes are released. The ISceneNode base is destroyed only after every member, so a child
    // still attached at that point would outlast this manager's own references to the driver and
    // the mesh cache.
    ~CSceneManager() override;

    // Meshes and services.
    IAnimatedMesh* getMesh(const io::path& fileName) override;
    IAnimatedMesh* getMesh(io::IReadFile* file) override;
    // Unlike the driver, GUI environment and file system below, the cache does not depend on what
    // the caller passed in, because the constructor creates one when it gets none.
    IMeshCache* getMeshCache() override { return MeshCache.get(); }
    // Null when the manager was built without a driver. The same holds for the GUI environment and
    // the file system, so code that can run in such a setup has to test these pointers first.
    video::IVideoDriver* getVideoDriver() override { return Driver.get(); }
    gui::IGUIEnvironment* getGUIEnvironment() override { return GUIEnvironment.get(); }
    io::IFileSystem* getFileSystem() override { return FileSystem.get(); }

    // Nodes.
    IVolumeLightSceneNode* addVolumeLightSceneNode(ISceneNode* parent, s32 id, u32 subdivideU, u32 subdivideV,
                                                   video::SColor footColor, video::SColor tailColor,
                                                   const core::vector3df& position, const core::vector3df& rotation,
                                                   const core::vector3df& scale) override;
    // Default arguments are taken from the static type of the object. The add methods declare none
    // here, so a call through a CSceneManager pointer must spell out every argument, even where
    // the same call through the interface could leave some out.
    IMeshSceneNode* addCubeSceneNode(f32 size, ISceneNode* parent, s32 id, const core::vector3df& position,
                                     const core::vector3df& rotation, const core::vector3df& scale) override;
    IMeshSceneNode* addSphereSceneNode(f32 radius, s32 polyCount, ISceneNode* parent, s32 id,
                                       const core::vector3df& position, const core::vector3df& rotation,
                                       const core::vector3df& scale) override;
    IAnimatedMeshSceneNode* addAnimatedMeshSceneNode(IAnimatedMesh* mesh, ISceneNode* parent, s32 id,
                                                     const core::vector3df& position, const core::vector3df& rotation,
                                                     const core::vector3df& scale,
                                                     bool alsoAddIfMeshPointerZero) override;
    IMeshSceneNode* addMeshSceneNode(IMesh* mesh, ISceneNode* parent, s32 id, const core::vector3df& position,
                                     const core::vector3df& rotation, const core::vector3df& scale,
                                     bool alsoAddIfMeshPointerZero) override;
    ISceneNode* addWaterSurfaceSceneNode(IMesh* mesh, f32 waveHeight, f32 waveSpeed, f32 waveLength, ISceneNode* parent,
                                         s32 id, const core::vector3df& position, const core::vector3df& rotation,
                                         const core::vector3df& scale) override;
    // The two octree overloads differ only in the type of the mesh pointer. A bare nullptr
    // converts equally well to both and does not compile as the first argument; cast it to one of
    // the two types.
    IMeshSceneNode* addOctreeSceneNode(IAnimatedMesh* mesh, ISceneNode* parent, s32 id, s32 minimalPolysPerNode,
                                       bool alsoAddIfMeshPointerZero) override;
    IMeshSceneNode* addOctreeSceneNode(IMesh* mesh, ISceneNode* parent, s32 id, s32 minimalPolysPerNode,
                                       bool alsoAddIfMeshPointerZero) override;
    ICameraSceneNode* addCameraSceneNode(ISceneNode* parent, const core::vector3df& position,
                                         const core::vector3df& lookAt, s32 id, bool makeActive) override;
    ICameraSceneNode* addCameraSceneNodeMaya(ISceneNode* parent, f32 rotateSpeed, f32 zoomSpeed, f32 translationSpeed,
                                             s32 id, f32 distance, bool makeActive) override;
    ICameraSceneNode* addCameraSceneNodeFPS(ISceneNode* parent, f32 rotateSpeed, f32 moveSpeed, s32 id,
                                            const SCameraKeyBinding* keyMap, s32 keyMapSize, bool noVerticalMovement,
                                            f32 jumpSpeed, bool invertMouse, bool makeActive) override;
    ILightSceneNode* addLightSceneNode(ISceneNode* parent, const core::vector3df& position, video::SColorf color,
                                       f32 radius, s32 id) override;
    IBillboardSceneNode* addBillboardSceneNode(ISceneNode* parent, const core::dimension2df& size,
                                               const core::vector3df& position, s32 id, video::SColor colorTop,
                                               video::SColor colorBottom) override;
    ISceneNode* addSkyBoxSceneNode(video::ITexture* top, video::ITexture* bottom, video::ITexture* left,
                                   video::ITexture* right, video::ITexture* front, video::ITexture* back,
                                   ISceneNode* parent, s32 id) override;
    ISceneNode* addSkyDomeSceneNode(video::ITexture* texture, u32 horizontalResolution, u32 verticalResolution,
                                    f32 texturePercentage, f32 spherePercentage, f32 radius, ISceneNode* parent,
                                    s32 id) override;
    IParticleSystemSceneNode* addParticleSystemSceneNode(bool withDefaultEmitter, ISceneNode* parent, s32 id,
                                                         const core::vector3df& position,
                                                         const core::vector3df& rotation,
                                                         const core::vector3df& scale) override;
    ITerrainSceneNode* addTerrainSceneNode(const io::path& heightMapFileName, ISceneNode* parent, s32 id,
                                           const core::vector3df& position, const core::vector3df& rotation,
                                           const core::vector3df& scale, video::SColor vertexColor, s32 maxLOD,
                                           s32 patchSize, s32 smoothFactor, bool addAlsoIfHeightmapEmpty) override;
    ITerrainSceneNode* addTerrainSceneNode(io::IReadFile* heightMapFile, ISceneNode* parent, s32 id,
                                           const core::vector3df& position, const core::vector3df& rotation,
                                           const core::vector3df& scale, video::SColor vertexColor, s32 maxLOD,
                                           s32 patchSize, s32 smoothFactor, bool addAlsoIfHeightmapEmpty) override;
    IMeshSceneNode* addQuake3ShaderSceneNode(const IMeshBuffer* meshBuffer, const quake3::SShader* shader,
                                             ISceneNode* parent, s32 id) override;
    ISceneNode* addEmptySceneNode(ISceneNode* parent, s32 id) override;
    IDummyTransformationSceneNode* addDummyTransformationSceneNode(ISceneNode* parent, s32 id) override;
    ITextSceneNode* addTextSceneNode(gui::IGUIFont* font, const wchar* text, video::SColor color, ISceneNode* parent,
                                     const core::vector3df& position, s32 id) override;
    IBillboardTextSceneNode* addBillboardTextSceneNode(gui::IGUIFont* font, const wchar* text, ISceneNode* parent,
                                                       const core::dimension2df& size, const core::vector3df& position,
                                                       s32 id, video::SColor colorTop,
                                                       video::SColor colorBottom) override;

    // Generated meshes.
    IAnimatedMesh* addHillPlaneMesh(const io::path& name, const core::dimension2df& tileSize,
                                    const core::dimension2du& tileCount, const video::SMaterial* material,
                                    f32 hillHeight, const core::dimension2df& countHills,
                                    const core::dimension2df& textureRepeatCount) override;
    IAnimatedMesh* addTerrainMesh(const io::path& name, video::IImage* texture, video::IImage* heightmap,
                                  const core::dimension2df& stretchSize, f32 maxHeight,
                                  const core::dimension2du& defaultVertexBlockSize) override;
    IAnimatedMesh* addArrowMesh(const io::path& name, video::SColor colorCylinder, video::SColor colorCone,
                                u32 tesselationCylinder, u32 tesselationCone, f32 height, f32 cylinderHeight,
                                f32 widthCylinder, f32 widthCone) override;
    IAnimatedMesh* addSphereMesh(const io::path& name, f32 radius, u32 polyCountX, u32 polyCountY) override;
    IAnimatedMesh* addVolumeLightMesh(const io::path& name, u32 subdivideU, u32 subdivideV, video::SColor footColor,
                                      video::SColor tailColor) override;

    // The graph.
    ISceneNode* getRootSceneNode() override { return this; }
    ISceneNode* findSceneNodeById(s32 id, ISceneNode* start) override;
    ISceneNode* findSceneNodeByName(const c8* name, ISceneNode* start) override;
    ISceneNode* findSceneNodeByType(ESceneNodeType type, ISceneNode* start) override;
    void findSceneNodesByType(ESceneNodeType type, core::array<ISceneNode*>& outNodes, ISceneNode* start) override;
    // Null as long as no camera has been set, and again after removeAll. The pointer is borrowed:
    // a caller that keeps it beyond the next change of camera needs a reference of its own.
    ICameraSceneNode* getActiveCamera() const override { return ActiveCamera.get(); }
    // Only swaps the held reference. The camera is not attached to the graph here, nor is it
    // checked to be part of it, and null leaves the scene without an active camera.
    void setActiveCamera(ICameraSceneNode* camera) override { ActiveCamera = camera; }
    void setShadowColor(video::SColor color) override { ShadowColor = color; }
    video::SColor getShadowColor() const override { return ShadowColor; }

    // Drawing.
    u32 registerForRenderPass(ISceneNode* node, ERenderPass pass) override;
    // Because drawPass empties each list it has drawn, nodes must register again for every frame;
    // a node that registers once is drawn once. Lights take another route, through LightList and
    // drawLights.
    void drawAll() override;

    // Animators.
    ISceneNodeAnimator* createRotationAnimator(const core::vector3df& rotationSpeed) override;
    // The value of startPosition counts rounds, not radians or milliseconds; flyCircleStartTime
    // turns it into a time. With speed 0.001 a round takes 2π / 0.001, about 6283.19 ms, so a
    // startPosition of 0.5 is 3141.59 ms, cut to 3141. Created at 1000, the animator starts at
    // 4141. With -0.5 the sum is 1000 - 3141, which wraps to 4294965155 as a u32 and still gives
    // the right elapsed time when subtracted from the clock in u32.
    ISceneNodeAnimator* createFlyCircleAnimator(const core::vector3df& center, f32 radius, f32 speed,
                                                const core::vector3df& direction, f32 startPosition,
                                                f32 radiusEllipsoid) override;
    ISceneNodeAnimator* createFlyStraightAnimator(const core::vector3df& startPoint, const core::vector3df& endPoint,
                                                  u32 timeForWay, bool loop, bool pingPong) override;
    ISceneNodeAnimator* createTextureAnimator(const core::array<video::ITexture*>& textures, s32 timePerFrame,
                                              bool loop) override;
    ISceneNodeAnimator* createDeletionAnimator(u32 timeMs) override;
    ICollisionResponseAnimator* createCollisionResponseAnimator(ITriangleSelector* world, ISceneNode* node,
                                                                const core::vector3df& ellipsoidRadius,
                                                                const core::vector3df& gravity,
                                                                const core::vector3df& ellipsoidTranslation,
                                                                f32 slidingValue) override;
    ISceneNodeAnimator* createFollowSplineAnimator(s32 startTime, const core::array<core::vector3df>& points, f32 speed,
                                                   f32 tightness, bool loop, bool pingPong) override;

    // Triangle selectors.
    ITriangleSelector* createTriangleSelector(IMesh* mesh, ISceneNode* node) override;
    ITriangleSelector* createTriangleSelector(IAnimatedMeshSceneNode* node) override;
    ITriangleSelector* createTriangleSelectorFromBoundingBox(ISceneNode* node) override;
    ITriangleSelector* createOctreeTriangleSelector(IMesh* mesh, ISceneNode* node, s32 minimalPolysPerNode) override;
    ICompositeTriangleSelector* createCompositeTriangleSelector() override;
    ITerrainTriangleSelector* createTerrainTriangleSelector(ITerrainSceneNode* node, s32 levelOfDetail) override;

    // Registries and services.
    void addMeshLoader(IMeshLoader* loader) override { MeshLoaders.add(loader); }
    // The count is unsigned. With no loader registered it is 0, and count - 1 wraps to 4294967295,
    // so a loop that runs from the last loader to the first has to test for zero before it
    // subtracts.
    u32 getMeshLoaderCount() const override { return MeshLoaders.count(); }
    IMeshLoader* getMeshLoader(u32 index) const override { return MeshLoaders.get(index); }
    void addSceneLoader(ISceneLoader* loader) override { SceneLoaders.add(loader); }
    u32 getSceneLoaderCount() const override { return SceneLoaders.count(); }
    ISceneLoader* getSceneLoader(u32 index) const override { return SceneLoaders.get(index); }
    ICollisionManager* getCollisionManager() override { return CollisionManager.get(); }
    // The tools belong to the driver and are fetched anew on each call, so without a driver the
    // result is null instead of a call through a null pointer.
    IMeshTools* getMeshTools() override { return Driver ? Driver->getMeshTools() : nullptr; }
    // Use this instead of a direct removal while the graph is being walked, for instance from an
    // animator: taking a child out at once would change the child list under the loop that visits
    // it. The node keeps its parent until clearDeletionList runs.
    void queueForDeletion(ISceneNode* node) override;
    bool postEventFromUser(const SEvent& event) override;
    // Does the same as removeAll, so emptying the scene as a manager and emptying it as a node
    // cannot drift apart.
    void clear() override { removeAll(); }
    // Hands out the live attribute object, not a copy, so whatever a caller writes into it is seen
    // by everyone who reads the parameters afterwards.
    io::IAttributes* getParameters() override { return Parameters.get(); }
    // Reads the same field as getCurrentRenderPass. This one is reachable through the interface,
    // the other only by code that knows the concrete class.
    ERenderPass getSceneNodeRenderPass() const override { return CurrentRenderPass; }

    // Factories.
    ISceneNodeFactory* getDefaultSceneNodeFactory() override { return getSceneNodeFactory(0); }
    void registerSceneNodeFactory(ISceneNodeFactory* factory) override { NodeFactories.add(factory); }
    u32 getSceneNodeFactoryCount() const override { return NodeFactories.count(); }
    ISceneNodeFactory* getSceneNodeFactory(u32 index) override { return NodeFactories.get(index); }
    // The default is no field of its own but whatever the registry returns for index 0, as with
    // the node factories. A change to what stands first in the registry changes the default too.
    ISceneNodeAnimatorFactory* getDefaultAnimatorFactory() override { return getAnimatorFactory(0); }
    void registerAnimatorFactory(ISceneNodeAnimatorFactory* factory) override { AnimatorFactories.add(factory); }
    u32 getAnimatorFactoryCount() const override { return AnimatorFactories.count(); }
    ISceneNodeAnimatorFactory* getAnimatorFactory(u32 index) override { return AnimatorFactories.get(index); }
    const c8* getSceneNodeTypeName(ESceneNodeType type) override;
    const c8* getAnimatorTypeName(EAnimatorType type) override;
    ISceneNode* addSceneNode(const c8* sceneNodeTypeName, ISceneNode* parent) override;
    ISceneNodeAnimator* createSceneNodeAnimator(const c8* typeName, ISceneNode* target) override;

    ISceneManager* createNewSceneManager(bool cloneContent) override;

    // Scene files.
    bool saveScene(const io::path& fileName, ISceneUserDataCallback* userDataCallback, ISceneNode* node) override;
    bool saveScene(io::IWriteFile* file, ISceneUserDataCallback* userDataCallback, ISceneNode* node) override;
    bool saveScene(io::IXMLWriter* writer, const io::path& directory, ISceneUserDataCallback* userDataCallback,
                   ISceneNode* node) override;
    bool loadScene(const io::path& fileName, ISceneUserDataCallback* userDataCallback, ISceneNode* rootNode) override;
    bool loadScene(io::IReadFile* file, ISceneUserDataCallback* userDataCallback, ISceneNode* rootNode) override;

    IMeshWriter* createMeshWriter(EMeshWriterType type) override;
    ISkinnedMesh* createSkinnedMesh() override;
    void setAmbientLight(const video::SColorf& ambientColor) override { AmbientLight = ambientColor; }
    // Returns a reference to the member, so a caller that keeps the reference sees later calls of
    // setAmbientLight. Copy the colour to keep an earlier value.
    const video::SColorf& getAmbientLight() const override { return AmbientLight; }
    // Replaces the manager whose hooks drawPass can call around nodes. Null removes it, which is
    // also the state at the start, so LightManager has to be tested before use.
    void setLightManager(ILightManager* lightManager) override { LightManager = lightManager; }
    IMeshGenerator* getMeshGenerator() override { return MeshGenerator.get(); }
    bool isCulled(const ISceneNode* node) const override;

    // The root node.
    /// The root draws nothing.
    void render() override {}
    /// The root has no box of its own: an empty box at the origin.
    const core::box3df& getBoundingBox() const override { return RootBox; }
    /// Empties the scene: the children are detached and dropped, the active camera released and the driver
    /// given a default material.
    void removeAll() override;
    ESceneNodeType getType() const override { return SCENE_NODE_SCENE_MANAGER; }
    /// The scene's attributes: the root's name and id, the ambient light and the driver's fog.
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

    ERenderPass getCurrentRenderPass() const { return CurrentRenderPass; }
    // Stores the code and nothing else. beginPass is the one that also deals with the override
    // material's switch, so setting the pass here does not amount to starting it.
    void setCurrentRenderPass(ERenderPass pass) { CurrentRenderPass = pass; }
    /// Removes every queued node from its parent and releases it.
    void clearDeletionList();

    /// When a fly-circle animator created at `now` starts: `startPosition` rounds (of 2π / `speed` ms each)
    /// later, truncated to whole milliseconds and added with wrap-around; a negative offset starts earlier, one
    /// that is no finite number (speed 0) not at all later.
    static u32 flyCircleStartTime(u32 now, f32 speed, f32 startPosition);

private:
    /// The bodies of the two `getMesh`, which run them inside the load boundary.
    IAnimatedMesh* findOrLoadMesh(const io::path& fileName);
    IAnimatedMesh* findOrLoadMesh(io::IReadFile* file);
    /// A node listed for a pass, held until the pass has drawn it.
    struct PassEntry
    {
        // A counted reference, because rendering one node may remove another that is listed but
        // not yet drawn. With a plain pointer that entry would dangle by the time its turn came.
        RefPtr<ISceneNode> Node;
        /// The solid pass's key: the first texture, compared as an address.
        const video::ITexture* Texture = nullptr;
        /// The transparent passes' key: squared distance to the camera.
        f64 Distance = 0;
        /// Breaks ties, so that equal keys keep the order of registration.
        u32 Order = 0;
    };
    /// The nodes of one pass, and the buffer they are drawn from while new registrations go to `Listed`.
    struct PassList
    {
        // Receives registrations at any time, even while the same pass is being drawn. Adding to a
        // std::vector may move its elements, which would invalidate the iterators of a loop
        // running over it.
        std::vector<PassEntry> Listed;
        // The loop over a pass runs on this buffer, so it keeps its elements in place whatever the
        // nodes register meanwhile.
        std::vector<PassEntry> Drawing;
    };

    // Maps a null parent to the manager itself. A node added without a parent thus ends up
    // directly under the root and is reached when the graph is walked, instead of belonging to
    // nothing.
    ISceneNode* rootOr(ISceneNode* parent) { return parent ? parent : this; }
    /// Lists a node for the solid pass with its first texture as key, or for the transparent pass.
    void listSolid(ISceneNode* node);
    // Takes the list as a parameter so that more than one pass can share the same key. Squared
    // distances sort like the distances themselves, 3 before 4 just as 9 before 16, so no square
    // root is needed. The f64 key also leaves room for the square: a distance of 2e19 fits an f32,
    // but its square, 4e38, exceeds the f32 maximum of about 3.4e38.
    void listByDistance(PassList& list, ISceneNode* node);
    /// Starts a pass: its code, and the override material's switch.
    void beginPass(ERenderPass pass);
    /// Draws the listed nodes of `list` with the light manager's node hooks, then empties the list.
    template <class Visit>
    void drawPass(ERenderPass pass, PassList& list, bool nodeHooks, Visit afterNodes);
    // Separate from drawPass because lights are kept as bare references in LightList and not in a
    // PassList, which is what drawPass accepts.
    void drawLights();
    /// A camera at the origin looking along +Z, driven by `animator`, under `parent`; made active last.
    ICameraSceneNode* addCameraWithAnimator(ISceneNode* parent, s32 id, bool makeActive, ISceneNodeAnimator& animator,
                                            bool bindTargetToRotation);
    /// One reference for the caller, or null; `attached` stays null.
    IAnimatedMesh* loadMesh(io::IReadFile* file, const io::path& name);
    /// `loadScene` of a file without its boundary.
    bool loadSceneWithLoaders(io::IReadFile* file, ISceneUserDataCallback* userDataCallback, ISceneNode* rootNode);
    /// The scene's own settings that a scene file sets: its node's settings and the ambient light.
    auto ownSettings()
    {
        // The tuple holds references, so assigning to it writes straight into the members. To save
        // the settings, copy them into a tuple of values; storing the result with auto copies only
        // the references and would follow every later change. To restore, assign the saved tuple
        // to ownSettings(). Elements match by position, so a saved tuple must use this same order,
        // and a setting missing from the list is neither saved nor restored. The return type is
        // deduced, so the body has to be visible to its callers.
        return std::tie(Name, Id, RelativePosition, RelativeRotation, RelativeScale, AutomaticCulling, DebugDataVisible,
                        Visible, IsDebugObject, AmbientLight);
    }
    /// Caches `build`'s mesh under `name` as the only frame of an animated mesh, unless the name is cached.
    template <class Build>
    IAnimatedMesh* addGeneratedMesh(const io::path& name, Build build);

    // Stays null when the constructor is given no driver, and so do the file system, cursor
    // control and GUI environment.
    RefPtr<video::IVideoDriver> Driver;
    RefPtr<io::IFileSystem> FileSystem;
    RefPtr<ICursorControl> CursorControl;
    RefPtr<gui::IGUIEnvironment> GUIEnvironment;
    RefPtr<ICollisionManager> CollisionManager;
    RefPtr<IMeshGenerator> MeshGenerator;
    // Holds either the caller's cache, which may then be shared with other scene managers, or one
    // made by the constructor. In the shared case a mesh name taken by one scene is taken for the
    // others as well.
    RefPtr<IMeshCache> MeshCache;
    RefPtr<io::IAttributes> Parameters;

    core::Registry<IMeshLoader> MeshLoaders;
    core::Registry<ISceneLoader> SceneLoaders;
    core::Registry<ISceneNodeFactory> NodeFactories;
    core::Registry<ISceneNodeAnimatorFactory> AnimatorFactories;

    PassList CameraList;
    core::array<RefPtr<ISceneNode>> LightList;
    PassList SkyBoxList;
    // Opaque nodes may be drawn in any order, since the depth buffer sorts out what is visible.
    // Grouping them by texture saves texture changes. Only the grouping matters: the order of the
    // groups follows addresses and can differ from one run to the next.
    PassList SolidNodeList;
    PassList ShadowNodeList;
    // Blending mixes a surface with what is already in the frame, so the result depends on the
    // drawing order. That is why these entries carry a distance where solid ones carry a texture.
    PassList TransparentNodeList;
    PassList TransparentEffectNodeList;
    // Holds lights as PassEntry records, which add a sort key and a registration number to the
    // bare references of LightList. As a member, the vector can keep its memory from one frame to
    // the next.
    std::vector<PassEntry> SortedLights;
    // Source of rising numbers for PassEntry::Order. Equal keys are common, as with several nodes
    // that share one texture, and an unstable sort could swap them from frame to frame. With the
    // number as second key, two entries at squared distance 25 and orders 3 and 7 keep 3 in front.
    u32 RegistrationOrder = 0;
    // The references keep queued nodes alive, so a node that queues itself from its own code does
    // not vanish while that code is still running.
    core::array<RefPtr<ISceneNode>> DeletionList;

    // This reference is independent of the graph: a camera removed from its parent stays alive and
    // active as long as it is held here. Detaching the children is therefore not enough to let go
    // of it, and removeAll releases it explicitly.
    RefPtr<ICameraSceneNode> ActiveCamera;
    // A copy of the position rather than a look at the camera node. Distances can be compared only
    // if they are measured from the same point, and this value does not shift when the node moves.
    core::vector3df CamWorldPos;
    video::SColor ShadowColor{150, 0, 0, 0};
    // All components start at zero, so the scene has no ambient light until it is set. The value
    // is part of ownSettings, although it belongs to the manager and not to the node base.
    video::SColorf AmbientLight{0, 0, 0, 0};
    // Has this value until beginPass or setCurrentRenderPass stores another, so a query made
    // before any drawing reports that no pass is running.
    ERenderPass CurrentRenderPass = RENDER_PASS_NONE;
    RefPtr<ILightManager> LightManager;
    // Kept as a member because getBoundingBox returns a reference; a box built inside that method
    // would be gone before the caller could read it.
    core::box3df RootBox{0, 0, 0, 0, 0, 0};
};

} // namespace kel::scene
