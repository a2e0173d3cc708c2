#pragma once

#include "kel/core/list.h"
#include "kel/scene/CAnimatedMeshParticleEmitter.h"
#include "kel/scene/CAttractionParticleAffector.h"
#include "kel/scene/CBoxParticleEmitter.h"
#include "kel/scene/CCylinderParticleEmitter.h"
#include "kel/scene/CFadeOutParticleAffector.h"
#include "kel/scene/CGravityParticleAffector.h"
#include "kel/scene/CMeshParticleEmitter.h"
#include "kel/scene/CPointParticleEmitter.h"
#include "kel/scene/CRingParticleEmitter.h"
#include "kel/scene/CRotationParticleAffector.h"
#include "kel/scene/CScaleParticleAffector.h"
#include "kel/scene/CSphereParticleEmitter.h"
#include "kel/scene/ISceneNode.h"

namespace kel::scene
{

/// A particle system, type 'ptcl': an emitter makes particles as time passes, affectors change them in list
/// order, and the node draws each as a quad facing the camera. It advances in its registration, once a frame,
/// with the virtual clock, and holds at most 16250 live particles.
///
/// The creating calls for emitters and affectors return a new object with one reference for the caller, who
/// drops it after `setEmitter` or `addAffector`; the node does not install it by itself.
class IParticleSystemSceneNode : public ISceneNode
{
public:
    /// The affectors in the order they run; the node holds one reference on each.
    using AffectorList = core::list<RefPtr<IParticleAffector>>;

    using ISceneNode::ISceneNode;

    /// Deprecated: gives the emitter (if any) this minimum and maximum start size, and the node this size for
    /// its box margin and its scene file entry. Logs a warning.
    virtual void setParticleSize(const core::dimension2df& size = core::dimension2df(5.0f, 5.0f)) = 0;
    /// True: particles are born in world space and stay where they are when the node moves; false: they live
    /// in the node's space. Particles already alive are not converted.
    virtual void setGlobalParticles(bool global) = 0;
    /// Removes every live particle; the storage stays.
    virtual void clearParticles() = 0;
    /// The simulation step at `nowMs`; registration runs it once a frame. The first step only records the time.
    virtual void updateParticles(u32 nowMs) = 0;

    /// The emitter or null; no reference for the caller.
    virtual IParticleEmitter* getEmitter() = 0;
    /// Holds `emitter` (null: none) in place of the old one.
    virtual void setEmitter(IParticleEmitter* emitter) = 0;
    /// Holds `affector` and runs it after those added before; null is ignored.
    virtual void addAffector(IParticleAffector* affector) = 0;
    /// The affectors, which the caller may change. An affector may change the list from its `affect`: one added
    /// then runs from the next update on, and one removed before its turn in the update is not called.
    virtual AffectorList& getAffectors() = 0;
    virtual void removeAllAffectors() = 0;

    /// A new emitter on the vertices of `node`'s current frame; `meshBufferIndex` negative picks a random
    /// buffer for each particle. The node is not held (see `CAnimatedMeshParticleEmitter`).
    virtual CAnimatedMeshParticleEmitter*
    createAnimatedMeshEmitter(IAnimatedMeshSceneNode* node = nullptr, bool useVertexNormals = true,
                              const core::vector3df& direction = core::vector3df(0.0f, 0.03f, 0.0f),
                              f32 normalDivisor = 100.0f, s32 meshBufferIndex = -1, bool emitFromEveryVertex = false,
                              KEL_PARTICLE_EMITTER_COMMON_PARAMETERS) = 0;
    /// A new emitter in `box`.
    virtual CBoxParticleEmitter* createBoxEmitter(const core::box3df& box = core::box3df(-10, 0, -10, 5, 30, 10),
                                                  const core::vector3df& direction = core::vector3df(0.0f, 0.03f, 0.0f),
                                                  KEL_PARTICLE_EMITTER_COMMON_PARAMETERS) = 0;
    /// A new emitter on or in a circle about `center`.
    virtual CCylinderParticleEmitter*
    createCylinderEmitter(const core::vector3df& center = core::vector3df(0, 0, 0), f32 radius = 10.0f,
                          const core::vector3df& normal = core::vector3df(0, 1, 0), f32 length = 10.0f,
                          bool outlineOnly = false,
                          const core::vector3df& direction = core::vector3df(0.0f, 0.5f, 0.0f),
                          KEL_PARTICLE_EMITTER_COMMON_PARAMETERS) = 0;
    /// A new emitter on the vertices of `mesh`, which it holds.
    virtual CMeshParticleEmitter*
    createMeshEmitter(IMesh* mesh = nullptr, bool useVertexNormals = true,
                      const core::vector3df& direction = core::vector3df(0.0f, 0.03f, 0.0f), f32 normalDivisor = 100.0f,
                      s32 meshBufferIndex = -1, bool emitFromEveryVertex = false,
                      KEL_PARTICLE_EMITTER_COMMON_PARAMETERS) = 0;
    /// A new emitter at the node's origin.
    virtual CPointParticleEmitter* createPointEmitter(const core::vector3df& direction = core::vector3df(0.0f, 0.03f,
                                                                                                         0.0f),
                                                      KEL_PARTICLE_EMITTER_COMMON_PARAMETERS) = 0;
    /// A new emitter on a band about `center`.
    virtual CRingParticleEmitter*
    createRingEmitter(const core::vector3df& center = core::vector3df(0, 0, 0), f32 radius = 10.0f,
                      f32 ringThickness = 10.0f, const core::vector3df& direction = core::vector3df(0.0f, 0.03f, 0.0f),
                      KEL_PARTICLE_EMITTER_COMMON_PARAMETERS) = 0;
    /// A new emitter about `center`.
    virtual CSphereParticleEmitter*
    createSphereEmitter(const core::vector3df& center = core::vector3df(0, 0, 0), f32 radius = 10.0f,
                        const core::vector3df& direction = core::vector3df(0.0f, 0.03f, 0.0f),
                        KEL_PARTICLE_EMITTER_COMMON_PARAMETERS) = 0;

    /// A new affector moving particles towards (or away from) `point` at `speed` units per second.
    virtual CAttractionParticleAffector*
    createAttractionAffector(const core::vector3df& point = core::vector3df(0, 0, 0), f32 speed = 1.0f,
                             bool attract = true, bool affectX = true, bool affectY = true, bool affectZ = true) = 0;
    /// A new affector growing particles by `scaleTo` over their lives.
    virtual CScaleParticleAffector*
    createScaleAffector(const core::dimension2df& scaleTo = core::dimension2df(1.0f, 1.0f)) = 0;
    /// A new affector fading particles to `targetColor` in their last `fadeOutTimeMs` (0: 1 ms).
    virtual CFadeOutParticleAffector* createFadeOutAffector(const video::SColor& targetColor = video::SColor(0),
                                                            u32 fadeOutTimeMs = 1000) = 0;
    /// A new affector turning velocities into `gravity` (units per millisecond) over `timeForceLostMs`.
    virtual CGravityParticleAffector*
    createGravityAffector(const core::vector3df& gravity = core::vector3df(0.0f, -0.03f, 0.0f),
                          u32 timeForceLostMs = 1000) = 0;
    /// A new affector turning particles about `pivotPoint` by `speed` degrees per second per axis.
    virtual CRotationParticleAffector*
    createRotationAffector(const core::vector3df& speed = core::vector3df(5.0f, 5.0f, 5.0f),
                           const core::vector3df& pivotPoint = core::vector3df(0.0f, 0.0f, 0.0f)) = 0;
};

} // namespace kel::scene
