#pragma once

#include "kel/core/string.h"
#include "kel/scene/IMD2AnimatedMesh.h"
#include "kel/scene/ISceneNode.h"
#include "kel/scene/IShadowVolumeSceneNode.h"

namespace kel::scene
{

class IAnimatedMesh;
class IAnimatedMeshSceneNode;
class IBoneSceneNode;
struct SMD3Tag;
class IMesh;

/// How the bone nodes of a skinned mesh and the mesh exchange their pose.
enum EJointMode : u32
{
    /// The mesh animates itself; bone nodes, if any, are not updated.
    JOINT_MODE_NONE = 0,
    /// The mesh animates itself and its pose is copied into the bone nodes.
    JOINT_MODE_READ = 1,
    /// The bone nodes' transformations drive the mesh.
    JOINT_MODE_CONTROL = 2,
};

/// Told by an animated mesh node when its non-looping animation has run past its end (again on every later
/// frame that it stays there).
class IAnimationFinishedCallback : public virtual IReferenceCounted
{
public:
    virtual void animationFinished(IAnimatedMeshSceneNode* node) = 0;
};

/// A scene node that plays an animated mesh: a frame position advanced by the elapsed time at a speed, within a
/// frame range that repeats or ends. For a skinned mesh it can expose the joints as bone nodes and blend
/// between poses when the frame jumps.
class IAnimatedMeshSceneNode : public ISceneNode
{
public:
    using ISceneNode::ISceneNode;

    /// Moves to `frame`, kept within the range.
    virtual void setCurrentFrame(f32 frame) = 0;
    /// Plays the frames from `begin` to `end` (either order), kept within the mesh's frames; always true.
    virtual bool setFrameLoop(s32 begin, s32 end) = 0;
    /// Frames per second; negative plays backwards.
    virtual void setAnimationSpeed(f32 framesPerSecond) = 0;
    virtual f32 getAnimationSpeed() const = 0;
    /// The bone node of the joint of that name, made on first demand; null (and a logged reason) when the mesh
    /// is not skinned or has no such joint. No reference for the caller.
    virtual IBoneSceneNode* getJointNode(const c8* jointName) = 0;
    virtual IBoneSceneNode* getJointNode(u32 jointNumber) = 0;
    /// Other names of `getJointNode` by name.
    virtual IBoneSceneNode* getJointNodeAlias1(const c8* jointName) = 0;
    virtual IBoneSceneNode* getJointNodeAlias2(const c8* jointName) = 0;
    /// 0 unless the mesh is skinned.
    virtual u32 getJointCount() const = 0;
    virtual f32 getFrameNr() const = 0;
    virtual s32 getStartFrame() const = 0;
    virtual s32 getEndFrame() const = 0;
    virtual void setLoopMode(bool looping) = 0;
    virtual bool getLoopMode() const = 0;
    /// Holds the callback (null: none).
    virtual void setAnimationEndCallback(IAnimationFinishedCallback* callback = nullptr) = 0;
    /// With read-only materials the node registers and draws with the buffers' own materials.
    virtual void setReadOnlyMaterials(bool readOnly) = 0;
    virtual bool isReadOnlyMaterials() const = 0;
    /// Plays `mesh` from its first to its last frame; null is ignored. Memory running out throws
    /// `std::bad_alloc`: while the materials are copied the node keeps the mesh and materials it had; later, a
    /// skinned mesh's bone nodes that could not be made are missing.
    virtual void setMesh(IAnimatedMesh* mesh) = 0;
    /// A stencil shadow of `shadowMesh` (null: the node's current frame, until the shadow is given another
    /// mesh) as a child node; `infinity` is how far the volume reaches from the mesh. Null without stencil
    /// support. The node keeps it up to date; no reference for the caller. A shadow made before stays a child, no
    /// longer updated, until the caller removes it.
    virtual IShadowVolumeSceneNode* addShadowVolumeSceneNode(const IMesh* shadowMesh = nullptr, s32 id = -1,
                                                             bool zfailMethod = true,
                                                             f32 infinity = DefaultShadowVolumeInfinity) = 0;
    /// The animated mesh played, or null; no reference for the caller.
    virtual IAnimatedMesh* getMesh() = 0;
    /// Makes the bone nodes when needed, then uses `mode`.
    virtual void setJointMode(EJointMode mode) = 0;
    /// Blends into each new frame or range over this many seconds (0: jump); a non-zero time lets the bones
    /// control the mesh.
    virtual void setTransitionTime(f32 seconds) = 0;
    /// Poses the bone nodes for the current frame, blended while a transition runs; with
    /// `calculateAbsolutePositions` their subtrees' absolute transformations are updated too.
    virtual void animateJoints(bool calculateAbsolutePositions = true) = 0;
    /// Draws the buffers with the identity world transformation.
    virtual void setRenderFromIdentity(bool on) = 0;
    /// Plays a standard animation of an MD2 mesh at its speed; false (nothing changed) for another mesh or an
    /// unknown type.
    virtual bool setMD2Animation(EMD2AnimationType animation) = 0;
    /// Plays the named animation of an MD2 mesh at its speed; false (nothing changed) for another mesh or a name
    /// the mesh does not have.
    virtual bool setMD2Animation(const c8* animationName) = 0;
    /// The tag of that name of an MD3 mesh, placed with this node's parent tag and relative transformation as
    /// of the last transformation update; the empty name gives the first tag. Null before the first update of
    /// an MD3 mesh or for an unknown name. Owned by the node, valid until its tag list grows.
    virtual SMD3Tag* getMD3TagTransformation(const core::stringc& tagName) = 0;
};

} // namespace kel::scene
