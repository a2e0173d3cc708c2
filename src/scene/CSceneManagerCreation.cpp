// The scene manager's creating calls. Each checks its arguments and builds one object of a class of its own
// subsystem; where that class is absent the call answers null.

#include "core/LoadBoundary.h"
#include "kel/core/Logging.h"
#include "kel/core/SystemClock.h"
#include "kel/core/math.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/io/IReadFile.h"
#include "kel/scene/CFrameListMesh.h"
#include "kel/scene/IAnimatedMesh.h"
#include "scene/CSceneManager.h"
#include "scene/animators/CCameraFPSAnimator.h"
#include "scene/animators/CCameraMayaAnimator.h"
#include "scene/animators/CCollisionResponseAnimator.h"
#include "scene/animators/CDeletionAnimator.h"
#include "scene/animators/CFlyCircleAnimator.h"
#include "scene/animators/CFlyStraightAnimator.h"
#include "scene/animators/CFollowSplineAnimator.h"
#include "scene/animators/CRotationAnimator.h"
#include "scene/animators/CTextureAnimator.h"
#include "scene/collision/CCompositeTriangleSelector.h"
#include "scene/collision/COctreeTriangleSelector.h"
#include "scene/collision/CTerrainTriangleSelector.h"
#include "scene/collision/CTriangleSelector.h"
#include "scene/nodes/CAnimatedMeshSceneNode.h"
#include "scene/nodes/CBillboardSceneNode.h"
#include "scene/nodes/CBillboardTextSceneNode.h"
#include "scene/nodes/CCameraSceneNode.h"
#include "scene/nodes/CCubeSceneNode.h"
#include "scene/nodes/CDummyTransformationSceneNode.h"
#include "scene/nodes/CEmptySceneNode.h"
#include "scene/nodes/CLightSceneNode.h"
#include "scene/nodes/CMeshSceneNode.h"
#include "scene/nodes/COctreeSceneNode.h"
#include "scene/nodes/CSkyBoxSceneNode.h"
#include "scene/nodes/CSkyDomeSceneNode.h"
#include "scene/nodes/CSphereSceneNode.h"
#include "scene/nodes/CTextSceneNode.h"
#include "scene/nodes/CVolumeLightSceneNode.h"
#include "scene/nodes/CWaterSurfaceSceneNode.h"
#include "scene/nodes/quake3/CShaderScriptSceneNode.h"
#include "scene/nodes/terrain/CTerrainSceneNode.h"
#include "scene/particles/CParticleSystemSceneNode.h"

#include <cmath>

namespace kel::scene
{

namespace
{

/// A new node belongs to the parent its constructor attached it to: the creation reference goes.
template <class Node>
Node* attached(Node* created)
{
    // The reference held here goes at the return, so the raw pointer handed out stays valid
    // through the reference the parent took. A node class whose constructor does not attach itself
    // to its parent must not be built through this helper: its node would be destroyed here and
    // the caller would get a dangling pointer. Callers get no reference of their own and must grab
    // the node to keep it beyond its stay in the scene.
    const RefPtr<Node> creation = adopt(created);
    return created;
}

} // namespace

IVolumeLightSceneNode* CSceneManager::addVolumeLightSceneNode(ISceneNode* parent, s32 id, u32 subdivideU,
                                                              u32 subdivideV, video::SColor footColor,
                                                              video::SColor tailColor, const core::vector3df& position,
                                                              const core::vector3df& rotation,
                                                              const core::vector3df& scale)
{
    return attached(new CVolumeLightSceneNode(rootOr(parent), this, id, subdivideU, subdivideV, footColor, tailColor,
                                              position, rotation, scale));
}

IMeshSceneNode* CSceneManager::addCubeSceneNode(f32 size, ISceneNode* parent, s32 id, const core::vector3df& position,
                                                const core::vector3df& rotation, const core::vector3df& scale)
{
    return attached(new CCubeSceneNode(size, rootOr(parent), this, id, position, rotation, scale));
}

IMeshSceneNode* CSceneManager::addSphereSceneNode(f32 radius, s32 polyCount, ISceneNode* parent, s32 id,
                                                  const core::vector3df& position, const core::vector3df& rotation,
                                                  const core::vector3df& scale)
{
    // The one count serves for both directions of the sphere's grid, so a polyCount of 16 reaches
    // the node as 16 and 16.
    return attached(new CSphereSceneNode(radius, u32(polyCount), u32(polyCount), rootOr(parent), this, id, position,
                                         rotation, scale));
}

IAnimatedMeshSceneNode* CSceneManager::addAnimatedMeshSceneNode(IAnimatedMesh* mesh, ISceneNode* parent, s32 id,
                                                                const core::vector3df& position,
                                                                const core::vector3df& rotation,
                                                                const core::vector3df& scale,
                                                                bool alsoAddIfMeshPointerZero)
{
    // Refused before anything is built, because the constructor already attaches the node to the
    // scene. With the flag set the constructor gets the null mesh, and the caller can give the
    // node a mesh later.
    if (!mesh && !alsoAddIfMeshPointerZero)
        return nullptr;
    return attached(new CAnimatedMeshSceneNode(mesh, rootOr(parent), this, id, position, rotation, scale));
}

IMeshSceneNode* CSceneManager::addMeshSceneNode(IMesh* mesh, ISceneNode* parent, s32 id,
                                                const core::vector3df& position, const core::vector3df& rotation,
                                                const core::vector3df& scale, bool alsoAddIfMeshPointerZero)
{
    // The same rule as for animated meshes: a null mesh yields a node just when the caller asks
    // for an empty one, and a refusal leaves the scene untouched.
    if (!mesh && !alsoAddIfMeshPointerZero)
        return nullptr;
    return attached(new CMeshSceneNode(mesh, rootOr(parent), this, id, position, rotation, scale));
}

ISceneNode* CSceneManager::addWaterSurfaceSceneNode(IMesh* mesh, f32 waveHeight, f32 waveSpeed, f32 waveLength,
                                                    ISceneNode* parent, s32 id, const core::vector3df& position,
                                                    const core::vector3df& rotation, const core::vector3df& scale)
{
    return attached(new CWaterSurfaceSceneNode(mesh, waveHeight, waveSpeed, waveLength, rootOr(parent), this, id,
                                               position, rotation, scale));
}

IMeshSceneNode* CSceneManager::addOctreeSceneNode(IAnimatedMesh* mesh, ISceneNode* parent, s32 id,
                                                  s32 minimalPolysPerNode, bool alsoAddIfMeshPointerZero)
{
    // The cast picks the IMesh overload; a bare nullptr would fit both overloads equally well and
    // not compile. Passing true is right at this point, since the flag has just been tested.
    if (!mesh)
        return alsoAddIfMeshPointerZero
                   ? addOctreeSceneNode(static_cast<IMesh*>(nullptr), parent, id, minimalPolysPerNode, true)
                   : nullptr;
    // A skinned mesh without keys reports no frames, yet its frame 0 is a valid static model.
    IMesh* frame = mesh->getMesh(0, 255, -1, -1);
    // A mesh that exists but gives no frame is treated like a null mesh. The frame is borrowed
    // from the animated mesh, so no reference is dropped here.
    if (!frame && !alsoAddIfMeshPointerZero)
        return nullptr;
    return addOctreeSceneNode(frame, parent, id, minimalPolysPerNode, alsoAddIfMeshPointerZero);
}

IMeshSceneNode* CSceneManager::addOctreeSceneNode(IMesh* mesh, ISceneNode* parent, s32 id, s32 minimalPolysPerNode,
                                                  bool alsoAddIfMeshPointerZero)
{
    // Tested before the node is made, since its constructor puts it into the scene. Calls that
    // come through the animated mesh overload pass this test a second time without effect.
    if (!mesh && !alsoAddIfMeshPointerZero)
        return nullptr;
    // Held while it builds its octree, which may run out of memory: then it leaves the scene again.
    const auto node = adopt(new COctreeSceneNode(rootOr(parent), this, id, minimalPolysPerNode));
    // Declared after the node's reference and therefore destroyed before it, so the node is still
    // alive when an exception runs the removal. On a normal return nothing is undone; the local
    // reference goes and the parent's keeps the node.
    const core::UndoOnUnwind takeOut([&node] { node->remove(); });
    // The mesh is set after construction so that the guard above is already in place while the
    // octree is built. It may be null here when the caller asked for an empty node.
    node->setMesh(mesh);
    return node.get();
}

ICameraSceneNode* CSceneManager::addCameraSceneNode(ISceneNode* parent, const core::vector3df& position,
                                                    const core::vector3df& lookAt, s32 id, bool makeActive)
{
    ICameraSceneNode* camera = new CCameraSceneNode(rootOr(parent), this, id, position, lookAt);
    // Done while the creation reference still stands; attached drops that reference afterwards and
    // hands back the same pointer.
    if (makeActive)
        setActiveCamera(camera);
    return attached(camera);
}

ICameraSceneNode* CSceneManager::addCameraSceneNodeMaya(ISceneNode* parent, f32 rotateSpeed, f32 zoomSpeed,
                                                        f32 translationSpeed, s32 id, f32 distance, bool makeActive)
{
    // The local reference covers the time until the camera has taken the animator, and it goes at
    // the return. If making the camera fails, the animator is freed with it and the scene has not
    // been touched by this call.
    auto animator = adopt(new CCameraMayaAnimator(CursorControl, rotateSpeed, zoomSpeed, translationSpeed, distance));
    // The closing false leaves the camera's target unbound from its rotation, where the FPS camera
    // passes true.
    return addCameraWithAnimator(parent, id, makeActive, *animator, false);
}

ICameraSceneNode* CSceneManager::addCameraSceneNodeFPS(ISceneNode* parent, f32 rotateSpeed, f32 moveSpeed, s32 id,
                                                       const SCameraKeyBinding* keyMap, s32 keyMapSize,
                                                       bool noVerticalMovement, f32 jumpSpeed, bool invertMouse,
                                                       bool makeActive)
{
    // A null map or a size of zero or less counts as no bindings. A size of -1 gives 0 instead of
    // wrapping to 4294967295, a null map with a size of 8 gives 0 too, and a real map with a size
    // of 4 gives 4.
    const u32 bindingCount = keyMap && keyMapSize > 0 ? u32(keyMapSize) : 0;
    auto animator = adopt(new CCameraFPSAnimator(CursorControl, rotateSpeed, moveSpeed, jumpSpeed, keyMap, bindingCount,
                                                 noVerticalMovement, invertMouse));
    // The true binds the target to the rotation, so that turning the node turns the view with it.
    return addCameraWithAnimator(parent, id, makeActive, *animator, true);
}

// The shared second half of the Maya and FPS camera calls. The camera starts at the origin and
// looks along positive z at (0, 0, 100). It is created with makeActive false, whatever the caller
// wants, because activation has to wait until the animator is on it.
ICameraSceneNode* CSceneManager::addCameraWithAnimator(ISceneNode* parent, s32 id, bool makeActive,
                                                       ISceneNodeAnimator& animator, bool bindTargetToRotation)
{
    // The animator is made first and the camera made active last, so that memory running out leaves the scene
    // and its active camera as they were.
    ICameraSceneNode* camera =
        addCameraSceneNode(parent, core::vector3df(0, 0, 0), core::vector3df(0, 0, 100), id, false);
    if (!camera)
        return nullptr;
    // The camera has been in the scene since addCameraSceneNode returned, so from here on an
    // exception has to take it out again. The raw pointer is enough for that, since the parent
    // holds the camera.
    const core::UndoOnUnwind takeOut([camera] { camera->remove(); });
    camera->setTargetRotationBinding(bindTargetToRotation);
    camera->addAnimator(&animator);
    // By now the camera is complete. Activating it earlier would leave the scene with a removed
    // camera as its active one if addAnimator threw.
    if (makeActive)
        setActiveCamera(camera);
    return camera;
}

ILightSceneNode* CSceneManager::addLightSceneNode(ISceneNode* parent, const core::vector3df& position,
                                                  video::SColorf color, f32 radius, s32 id)
{
    return attached(new CLightSceneNode(rootOr(parent), this, id, position, color, radius));
}

IBillboardSceneNode* CSceneManager::addBillboardSceneNode(ISceneNode* parent, const core::dimension2df& size,
                                                          const core::vector3df& position, s32 id,
                                                          video::SColor colorTop, video::SColor colorBottom)
{
    return attached(new CBillboardSceneNode(rootOr(parent), this, id, position, size, colorTop, colorBottom));
}

ISceneNode* CSceneManager::addSkyBoxSceneNode(video::ITexture* top, video::ITexture* bottom, video::ITexture* left,
                                              video::ITexture* right, video::ITexture* front, video::ITexture* back,
                                              ISceneNode* parent, s32 id)
{
    return attached(new CSkyBoxSceneNode(top, bottom, left, right, front, back, rootOr(parent), this, id));
}

ISceneNode* CSceneManager::addSkyDomeSceneNode(video::ITexture* texture, u32 horizontalResolution,
                                               u32 verticalResolution, f32 texturePercentage, f32 spherePercentage,
                                               f32 radius, ISceneNode* parent, s32 id)
{
    return attached(new CSkyDomeSceneNode(texture, horizontalResolution, verticalResolution, texturePercentage,
                                          spherePercentage, radius, rootOr(parent), this, id));
}

IParticleSystemSceneNode* CSceneManager::addParticleSystemSceneNode(bool withDefaultEmitter, ISceneNode* parent, s32 id,
                                                                    const core::vector3df& position,
                                                                    const core::vector3df& rotation,
                                                                    const core::vector3df& scale)
{
    return attached(
        new CParticleSystemSceneNode(withDefaultEmitter, rootOr(parent), this, id, position, rotation, scale));
}

ITerrainSceneNode* CSceneManager::addTerrainSceneNode(const io::path& heightMapFileName, ISceneNode* parent, s32 id,
                                                      const core::vector3df& position, const core::vector3df& rotation,
                                                      const core::vector3df& scale, video::SColor vertexColor,
                                                      s32 maxLOD, s32 patchSize, s32 smoothFactor,
                                                      bool addAlsoIfHeightmapEmpty)
{
    // Keeps the manager alive until the call is over, even if the last reference from outside is
    // dropped while the load runs. The lambda below uses this and FileSystem throughout.
    const RefPtr<ISceneManager> self(this);
    // The whole load, opening included, runs inside the guard, under the file's name. The lambda
    // spells out its return type because it returns both nullptr and a node pointer, from which no
    // common type could be deduced.
    return core::guardLoad(
        heightMapFileName,
        [&]() -> ITerrainSceneNode*
        {
            // A manager without a file system is handled like a file that cannot be opened. The
            // reference stays here until the overload has finished reading, since that gets a bare
            // pointer.
            auto file = adopt(FileSystem ? FileSystem->openFile(heightMapFileName) : nullptr);
            // With the flag set the null file goes on to the overload, which builds an empty
            // terrain from it.
            if (!file && !addAlsoIfHeightmapEmpty)
            {
                // Reported here, where the name is known. Returning at once also keeps the
                // overload from logging its own message, which has no name, for the same failure.
                Logging::log("Could not load terrain, because file could not be opened.", heightMapFileName, LOG_ERROR);
                return nullptr;
            }
            return addTerrainSceneNode(file.get(), parent, id, position, rotation, scale, vertexColor, maxLOD,
                                       patchSize, smoothFactor, addAlsoIfHeightmapEmpty);
        });
}

ITerrainSceneNode* CSceneManager::addTerrainSceneNode(io::IReadFile* heightMapFile, ISceneNode* parent, s32 id,
                                                      const core::vector3df& position, const core::vector3df& rotation,
                                                      const core::vector3df& scale, video::SColor vertexColor,
                                                      s32 maxLOD, s32 patchSize, s32 smoothFactor,
                                                      bool addAlsoIfHeightmapEmpty)
{
    // Taken again because this overload can be called directly, without the file name version and
    // its reference.
    const RefPtr<ISceneManager> self(this);
    // A null file is an error unless an empty terrain was asked for. After this test a null
    // heightMapFile implies that the flag is set.
    if (!heightMapFile && !addAlsoIfHeightmapEmpty)
    {
        Logging::log("Could not load terrain, because file could not be opened.", LOG_ERROR);
        return nullptr;
    }
    // Kept as a callable because it is run in two ways: under the load guard, which needs a file
    // name to report, or plainly when there is no file and so no name.
    auto build = [&]() -> ITerrainSceneNode*
    {
        // The extra reference lets the node be removed from the scene below and still be valid
        // until this scope ends.
        auto node = adopt(new CTerrainSceneNode(rootOr(parent), this, FileSystem.get(), id, maxLOD, patchSize, position,
                                                rotation, scale));
        // The load stands first in the condition so that it runs whatever the flag says. With the
        // flag set a failed load is accepted and the node stays without its height data; without
        // it the failure takes the node out again.
        if (!node->loadHeightmapImage(heightMapFile, vertexColor, smoothFactor) && !addAlsoIfHeightmapEmpty)
        {
            // Takes away the parent's reference. The node goes when the local one does, so the
            // caller gets null and the scene keeps no half-loaded terrain.
            node->remove();
            return nullptr;
        }
        // The local reference ends here, and the parent's keeps the node that the caller gets.
        return node.get();
    };
    // A node whose grid memory cut short goes, even where an empty one may stay.
    return heightMapFile ? core::guardLoadUnder(heightMapFile->getFileName(), *rootOr(parent), build) : build();
}

IMeshSceneNode* CSceneManager::addQuake3ShaderSceneNode(const IMeshBuffer* meshBuffer, const quake3::SShader* shader,
                                                        ISceneNode* parent, s32 id)
{
    // Has to come before the construction below, which dereferences the shader and attaches the
    // node. A refused pair leaves the scene as it was.
    if (!CShaderScriptSceneNode::accepts(meshBuffer, shader))
        return nullptr;
    return attached(new CShaderScriptSceneNode(rootOr(parent), this, id, FileSystem.get(), meshBuffer, *shader));
}

ISceneNode* CSceneManager::addEmptySceneNode(ISceneNode* parent, s32 id)
{
    return attached(new CEmptySceneNode(rootOr(parent), this, id));
}

IDummyTransformationSceneNode* CSceneManager::addDummyTransformationSceneNode(ISceneNode* parent, s32 id)
{
    return attached(new CDummyTransformationSceneNode(rootOr(parent), this, id));
}

ITextSceneNode* CSceneManager::addTextSceneNode(gui::IGUIFont* font, const wchar* text, video::SColor color,
                                                ISceneNode* parent, const core::vector3df& position, s32 id)
{
    // No fallback font is looked for here, unlike in addBillboardTextSceneNode: a null font means
    // no node.
    if (!font)
        return nullptr;
    return attached(new CTextSceneNode(rootOr(parent), this, id, font, CollisionManager.get(), position, text, color));
}

IBillboardTextSceneNode* CSceneManager::addBillboardTextSceneNode(gui::IGUIFont* font, const wchar* text,
                                                                  ISceneNode* parent, const core::dimension2df& size,
                                                                  const core::vector3df& position, s32 id,
                                                                  video::SColor colorTop, video::SColor colorBottom)
{
    // Without a font the GUI environment's built-in one is taken; without that there is no node.
    if (!font && GUIEnvironment)
        font = GUIEnvironment->getBuiltInFont();
    // Reached with a null font when there is no GUI environment or when it has no built-in font to
    // offer.
    if (!font)
        return nullptr;
    return attached(
        new CBillboardTextSceneNode(rootOr(parent), this, id, font, text, position, size, colorTop, colorBottom));
}

// Shared by the add...Mesh calls. The name is the key: it is looked up in the cache first, and
// build runs just when nothing is stored under it. As the template is defined in this source file,
// calls that use it have to stay here as well. build is run during the call and not stored, so its
// lambdas may capture the caller's arguments by reference.
template <class Build>
IAnimatedMesh* CSceneManager::addGeneratedMesh(const io::path& name, Build build)
{
    // The first mesh made under a name wins, whatever the later arguments say. Adding a sphere
    // "ball" with radius 5 and then "ball" with radius 10 gives back the first one, of radius 5.
    // To get a different shape the caller has to choose another name.
    if (MeshCache->isMeshLoaded(name))
        return MeshCache->getMeshByName(name);
    // Tested after the cache, so meshes already stored are still found without a generator.
    if (!MeshGenerator)
        return nullptr;
    // The generator hands over a new mesh with its creation reference, which is adopted here and
    // released at the return.
    auto mesh = adopt(build(*MeshGenerator));
    // Nothing is cached for a failed build, so a later call with the same name tries again.
    if (!mesh)
        return nullptr;
    // The generator makes a static mesh, while the cache and the caller deal in animated ones; the
    // wrapper presents it as such.
    auto animated = makeRef<CFrameListMesh>(mesh.get());
    // The caller gets a bare pointer and owns no reference: once this function returns, the mesh
    // lives by the one the cache holds. Removing it from the cache can therefore destroy it unless
    // a node or the caller has grabbed it.
    MeshCache->addMesh(name, animated.get());
    return animated.get();
}

IAnimatedMesh* CSceneManager::addHillPlaneMesh(const io::path& name, const core::dimension2df& tileSize,
                                               const core::dimension2du& tileCount, const video::SMaterial* material,
                                               f32 hillHeight, const core::dimension2df& countHills,
                                               const core::dimension2df& textureRepeatCount)
{
    return addGeneratedMesh(name,
                            [&](const IMeshGenerator& generator) {
                                return generator.createHillPlaneMesh(tileSize, tileCount, material, hillHeight,
                                                                     countHills, textureRepeatCount);
                            });
}

IAnimatedMesh* CSceneManager::addTerrainMesh(const io::path& name, video::IImage* texture, video::IImage* heightmap,
                                             const core::dimension2df& stretchSize, f32 maxHeight,
                                             const core::dimension2du& defaultVertexBlockSize)
{
    // Both images matter just for a name that is new to the cache. A second call with another
    // heightmap under the same name gives back the first terrain.
    return addGeneratedMesh(name,
                            [&](const IMeshGenerator& generator)
                            {
                                return generator.createTerrainMesh(texture, heightmap, stretchSize, maxHeight,
                                                                   Driver.get(), defaultVertexBlockSize, false);
                            });
}

IAnimatedMesh* CSceneManager::addArrowMesh(const io::path& name, video::SColor colorCylinder, video::SColor colorCone,
                                           u32 tesselationCylinder, u32 tesselationCone, f32 height, f32 cylinderHeight,
                                           f32 widthCylinder, f32 widthCone)
{
    return addGeneratedMesh(name,
                            [&](const IMeshGenerator& generator)
                            {
                                // The generator takes the arguments in another order than this
                                // call: the two tesselation counts first, the colours last.
                                // Neighbours share a type, so swapping two of them would still
                                // compile.
                                return generator.createArrowMesh(tesselationCylinder, tesselationCone, height,
                                                                 cylinderHeight, widthCylinder, widthCone,
                                                                 colorCylinder, colorCone);
                            });
}

IAnimatedMesh* CSceneManager::addSphereMesh(const io::path& name, f32 radius, u32 polyCountX, u32 polyCountY)
{
    return addGeneratedMesh(name, [&](const IMeshGenerator& generator)
                            { return generator.createSphereMesh(radius, polyCountX, polyCountY); });
}

IAnimatedMesh* CSceneManager::addVolumeLightMesh(const io::path& name, u32 subdivideU, u32 subdivideV,
                                                 video::SColor footColor, video::SColor tailColor)
{
    return addGeneratedMesh(name,
                            [&](const IMeshGenerator& generator)
                            {
                                // The last two arguments are fixed here and not open to the
                                // caller, so volume light meshes made by this call differ in their
                                // subdivision and colours alone.
                                return generator.createVolumeLightMesh(subdivideU, subdivideV, footColor, tailColor,
                                                                       8.0f, core::vector3df(1.0f, 1.2f, 1.0f));
                            });
}

ISceneNodeAnimator* CSceneManager::createRotationAnimator(const core::vector3df& rotationSpeed)
{
    // Unlike the nodes above, animators and selectors are returned with their creation reference,
    // which the caller has to drop once a node or another holder has taken its own. The start time
    // is the moment of this call, not the moment the animator is added to a node.
    return new CRotationAnimator(SystemClock::getTime(), rotationSpeed);
}

// Turns a position on the circle, given as a fraction of a full turn, into a start time. One turn
// of 2 pi at the given speed takes 2 pi / speed clock units, and the fraction scales that. With
// now 10000, speed 0.001 and startPosition 0.5, a turn takes about 6283 units, the offset is about
// 3141, and the result is about 13141.
u32 CSceneManager::flyCircleStartTime(u32 now, f32 speed, f32 startPosition)
{
    const f32 offset = 6.2831855f / speed * startPosition;
    // A speed of 0 makes the quotient infinite, and infinity times a startPosition of 0 is not a
    // number. Neither can be converted to an integer, so the circle then starts now.
    if (!std::isfinite(offset))
        return now;
    // A negative speed or position gives a negative offset, and converting a negative float
    // straight to u32 is undefined. Going through s64 keeps the sign, and the wrap of u32 then
    // turns the sum into a subtraction: now 1000 and offset -250 give 750.
    return now + u32(core::saturatingCast<s64>(offset));
}

ISceneNodeAnimator* CSceneManager::createFlyCircleAnimator(const core::vector3df& center, f32 radius, f32 speed,
                                                           const core::vector3df& direction, f32 startPosition,
                                                           f32 radiusEllipsoid)
{
    // The constructor takes direction before radius and speed, unlike this call. The clock is read
    // once, and the helper moves that time by the start position.
    return new CFlyCircleAnimator(flyCircleStartTime(SystemClock::getTime(), speed, startPosition), center, direction,
                                  radius, speed, radiusEllipsoid);
}

ISceneNodeAnimator* CSceneManager::createFlyStraightAnimator(const core::vector3df& startPoint,
                                                             const core::vector3df& endPoint, u32 timeForWay, bool loop,
                                                             bool pingPong)
{
    // The time stands between the two flags. Integers and bools convert into each other silently,
    // so a changed order would still compile.
    return new CFlyStraightAnimator(startPoint, endPoint, timeForWay, loop, SystemClock::getTime(), pingPong);
}

ISceneNodeAnimator* CSceneManager::createTextureAnimator(const core::array<video::ITexture*>& textures,
                                                         s32 timePerFrame, bool loop)
{
    // Zero and negative frame times become 0. Without the test, -5 would wrap to 4294967291 and
    // hold a frame for weeks.
    return new CTextureAnimator(textures, timePerFrame > 0 ? u32(timePerFrame) : 0, loop, SystemClock::getTime());
}

ISceneNodeAnimator* CSceneManager::createDeletionAnimator(u32 timeMs)
{
    // The present time and the delay are passed separately and share a type, so their order
    // matters. The delay counts from this call.
    return new CDeletionAnimator(this, SystemClock::getTime(), timeMs);
}

ICollisionResponseAnimator* CSceneManager::createCollisionResponseAnimator(ITriangleSelector* world, ISceneNode* node,
                                                                           const core::vector3df& ellipsoidRadius,
                                                                           const core::vector3df& gravity,
                                                                           const core::vector3df& ellipsoidTranslation,
                                                                           f32 slidingValue)
{
    return new CCollisionResponseAnimator(this, world, node, ellipsoidRadius, gravity, ellipsoidTranslation,
                                          slidingValue);
}

ISceneNodeAnimator* CSceneManager::createFollowSplineAnimator(s32 startTime, const core::array<core::vector3df>& points,
                                                              f32 speed, f32 tightness, bool loop, bool pingPong)
{
    // The start time is the caller's own and not read from the clock, unlike in the other timed
    // animators here. The cast keeps the bits: -1000 becomes 4294966296, which in u32 arithmetic
    // still acts as -1000.
    return new CFollowSplineAnimator(u32(startTime), points, speed, tightness, loop, pingPong);
}

ITriangleSelector* CSceneManager::createTriangleSelector(IMesh* mesh, ISceneNode* node)
{
    // Just the mesh is required; the node is passed on as it is, null included.
    if (!mesh)
        return nullptr;
    return new CTriangleSelector(mesh, node);
}

ITriangleSelector* CSceneManager::createTriangleSelector(IAnimatedMeshSceneNode* node)
{
    // The node is tested first because the second test calls it. A node without a mesh is a normal
    // case, as addAnimatedMeshSceneNode can make one, and it gives no selector.
    if (!node || !node->getMesh())
        return nullptr;
    return new CTriangleSelector(node);
}

ITriangleSelector* CSceneManager::createTriangleSelectorFromBoundingBox(ISceneNode* node)
{
    // A node is enough here: its box is used, so it needs no mesh.
    if (!node)
        return nullptr;
    return new CBoundingBoxTriangleSelector(node);
}

ITriangleSelector* CSceneManager::createOctreeTriangleSelector(IMesh* mesh, ISceneNode* node, s32 minimalPolysPerNode)
{
    // The mesh is the one argument checked; minimalPolysPerNode goes to the selector unchanged.
    if (!mesh)
        return nullptr;
    return new COctreeTriangleSelector(mesh, node, minimalPolysPerNode);
}

ICompositeTriangleSelector* CSceneManager::createCompositeTriangleSelector()
{
    // With no arguments to refuse, this call has no null answer.
    return new CCompositeTriangleSelector();
}

ITerrainTriangleSelector* CSceneManager::createTerrainTriangleSelector(ITerrainSceneNode* node, s32 levelOfDetail)
{
    // The level of detail is passed on unchecked, negative values included.
    if (!node)
        return nullptr;
    return new CTerrainTriangleSelector(node, levelOfDetail);
}

} // namespace kel::scene
