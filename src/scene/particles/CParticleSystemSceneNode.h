/*
 * Declares the scene node that owns a list of live particles, one optional emitter that feeds it
 * and a list of affectors that change it. Callers create an emitter or affector here and then hand
 * it back through setEmitter or addAffector; creating alone attaches nothing. Each update emits,
 * runs the affectors, then moves and expires, and leaves a new bounding box in Buffer. render
 * fills the same Buffer with quads for the particles as that update left them.
 */
#pragma once

#include "kel/core/RefPtr.h"
#include "kel/core/array.h"
#include "kel/scene/CMeshBuffer.h"
#include "kel/scene/IParticleSystemSceneNode.h"
#include "kel/video/SVertex.h"

#include <vector>

namespace kel::scene
{

/// The engine's particle system node. Its emitter, affectors and settings go into scene files; it has no
/// `clone`.
class CParticleSystemSceneNode : public IParticleSystemSceneNode
{
public:
    /// The most live particles: four vertices each stay within the reach of 16-bit indices.
    static constexpr u32 MaxParticles = 16250;

    /// With `createDefaultEmitter`, the node starts with the box emitter of `createBoxEmitter()`.
    CParticleSystemSceneNode(bool createDefaultEmitter, ISceneNode* parent, ISceneManager* manager, s32 id = -1,
                             const core::vector3df& position = core::vector3df(0, 0, 0),
                             const core::vector3df& rotation = core::vector3df(0, 0, 0),
                             const core::vector3df& scale = core::vector3df(1, 1, 1));

    // Passes the size to the present emitter as both its minimum and maximum, and keeps it for the
    // box margin.
    void setParticleSize(const core::dimension2df& size = core::dimension2df(5.0f, 5.0f)) override;
    // Switches how positions are read without converting them: live particles keep their numbers,
    // so they can appear to jump if the node is away from the origin.
    void setGlobalParticles(bool global) override { GlobalParticles = global; }
    // The emitter stays, so new particles can follow at the next update.
    void clearParticles() override { Particles.setSize(0); }
    // The first call just notes the time; particles begin to appear from the second on. Drawing
    // calls this each frame through registerForRendering.
    void updateParticles(u32 nowMs) override;

    // Null when the node has no emitter. The node keeps its own reference.
    IParticleEmitter* getEmitter() override { return Emitter.get(); }
    // Null stops new particles; the live ones run on to their end.
    void setEmitter(IParticleEmitter* emitter) override { Emitter = emitter; }
    // Null is ignored. Affectors run in the order they were added, and one added twice runs twice
    // per update.
    void addAffector(IParticleAffector* affector) override;
    // The node's own list, not a copy. A change made while the affectors run can drop one whose
    // turn has not come, while an added one waits for the next update.
    AffectorList& getAffectors() override { return Affectors; }
    // Called from an affector, this also skips those still waiting in the present walk.
    void removeAllAffectors() override { Affectors.clear(); }

    // Like the other creating calls below, it returns a new object that the node does not keep:
    // the caller holds the reference and passes the object to setEmitter.
    CAnimatedMeshParticleEmitter*
    createAnimatedMeshEmitter(IAnimatedMeshSceneNode* node, bool useVertexNormals, const core::vector3df& direction,
                              f32 normalDivisor, s32 meshBufferIndex, bool emitFromEveryVertex,
                              u32 minParticlesPerSecond, u32 maxParticlesPerSecond, video::SColor minStartColor,
                              video::SColor maxStartColor, u32 minLifeTime, u32 maxLifeTime, s32 maxAngleDegrees,
                              const core::dimension2df& minStartSize, const core::dimension2df& maxStartSize) override;
    // The constructor uses this one, with the interface's default arguments, for its default
    // emitter.
    CBoxParticleEmitter* createBoxEmitter(const core::box3df& box, const core::vector3df& direction,
                                          u32 minParticlesPerSecond, u32 maxParticlesPerSecond,
                                          video::SColor minStartColor, video::SColor maxStartColor, u32 minLifeTime,
                                          u32 maxLifeTime, s32 maxAngleDegrees, const core::dimension2df& minStartSize,
                                          const core::dimension2df& maxStartSize) override;
    CCylinderParticleEmitter* createCylinderEmitter(const core::vector3df& center, f32 radius,
                                                    const core::vector3df& normal, f32 length, bool outlineOnly,
                                                    const core::vector3df& direction, u32 minParticlesPerSecond,
                                                    u32 maxParticlesPerSecond, video::SColor minStartColor,
                                                    video::SColor maxStartColor, u32 minLifeTime, u32 maxLifeTime,
                                                    s32 maxAngleDegrees, const core::dimension2df& minStartSize,
                                                    const core::dimension2df& maxStartSize) override;
    // A negative meshBufferIndex draws a random buffer for each particle. With vertex normals in
    // use, normalDivisor sets the speed and direction is ignored.
    CMeshParticleEmitter* createMeshEmitter(IMesh* mesh, bool useVertexNormals, const core::vector3df& direction,
                                            f32 normalDivisor, s32 meshBufferIndex, bool emitFromEveryVertex,
                                            u32 minParticlesPerSecond, u32 maxParticlesPerSecond,
                                            video::SColor minStartColor, video::SColor maxStartColor, u32 minLifeTime,
                                            u32 maxLifeTime, s32 maxAngleDegrees,
                                            const core::dimension2df& minStartSize,
                                            const core::dimension2df& maxStartSize) override;
    CPointParticleEmitter* createPointEmitter(const core::vector3df& direction, u32 minParticlesPerSecond,
                                              u32 maxParticlesPerSecond, video::SColor minStartColor,
                                              video::SColor maxStartColor, u32 minLifeTime, u32 maxLifeTime,
                                              s32 maxAngleDegrees, const core::dimension2df& minStartSize,
                                              const core::dimension2df& maxStartSize) override;
    CRingParticleEmitter* createRingEmitter(const core::vector3df& center, f32 radius, f32 ringThickness,
                                            const core::vector3df& direction, u32 minParticlesPerSecond,
                                            u32 maxParticlesPerSecond, video::SColor minStartColor,
                                            video::SColor maxStartColor, u32 minLifeTime, u32 maxLifeTime,
                                            s32 maxAngleDegrees, const core::dimension2df& minStartSize,
                                            const core::dimension2df& maxStartSize) override;
    CSphereParticleEmitter* createSphereEmitter(const core::vector3df& center, f32 radius,
                                                const core::vector3df& direction, u32 minParticlesPerSecond,
                                                u32 maxParticlesPerSecond, video::SColor minStartColor,
                                                video::SColor maxStartColor, u32 minLifeTime, u32 maxLifeTime,
                                                s32 maxAngleDegrees, const core::dimension2df& minStartSize,
                                                const core::dimension2df& maxStartSize) override;

    // As with the emitters, the new affector has no effect until it is passed to addAffector.
    CAttractionParticleAffector* createAttractionAffector(const core::vector3df& point, f32 speed, bool attract,
                                                          bool affectX, bool affectY, bool affectZ) override;
    CScaleParticleAffector* createScaleAffector(const core::dimension2df& scaleTo) override;
    // Fading covers the last fadeOutTimeMs of each particle's life, so longer lives fade later
    // rather than slower.
    CFadeOutParticleAffector* createFadeOutAffector(const video::SColor& targetColor, u32 fadeOutTimeMs) override;
    // The start velocity gives way to gravity in equal steps over timeForceLostMs, counted from
    // each particle's birth.
    CGravityParticleAffector* createGravityAffector(const core::vector3df& gravity, u32 timeForceLostMs) override;
    CRotationParticleAffector* createRotationAffector(const core::vector3df& speed,
                                                      const core::vector3df& pivotPoint) override;

    /// Runs the update at the virtual clock's time; a visible node registers itself (when it has live
    /// particles) for the automatic pass and always its children.
    void registerForRendering() override;
    // Draws nothing without a scene manager, a video driver and an active camera. It does not
    // advance the particles.
    void render() override;
    /// In the node's own space, as the latest update left it.
    const core::box3df& getBoundingBox() const override { return Buffer->getBoundingBox(); }
    /// The one material, whatever the index.
    video::SMaterial& getMaterial(u32) override { return Buffer->getMaterial(); }
    u32 getMaterialCount() const override { return 1; }
    ESceneNodeType getType() const override { return SCENE_NODE_PARTICLE_SYSTEM; }

    /// The base's attributes, "GlobalParticles", "ParticleWidth", "ParticleHeight", "Emitter" with the
    /// emitter's own, then "Affector" with each affector's own (and an empty "None" slot for an editor).
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    /// Reads them back; without "Emitter" the emitter and affectors stay. Each affector reads only the
    /// attributes between its own "Affector" entry and the next.
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    // First step of an update: copies the emitter's new particles into Particles, up to
    // MaxParticles, and drops the rest.
    void emitParticles(u32 nowMs, u32 sinceLastMs);
    // Second step: hands the whole live list to each affector, which may change the particles in
    // place.
    void runAffectors(u32 nowMs);
    // Last step: removes expired particles, moves the others and rebuilds the box, so the box
    // matches the positions about to be drawn.
    void moveAndExpire(u32 nowMs, u32 sinceLastMs);
    // Makes room for at least count quads. Positions, normals and colours are left to render.
    void reserveQuadBuffers(u32 count);
    // Replaces the present emitter and all affectors by those named in the attributes.
    void readEmitterAndAffectors(io::IAttributes& in, io::SAttributeReadWriteOptions* options);

    AffectorList Affectors;
    /// The affectors of the update in progress, held while they run.
    std::vector<RefPtr<IParticleAffector>> AffectorWalk;
    // True while a walk is under way; a nested update then uses a list of its own instead of
    // AffectorWalk.
    bool WalkingAffectors = false;
    RefPtr<IParticleEmitter> Emitter;
    // The live particles, in no fixed order, as removal moves the last one into the gap.
    core::array<SParticle> Particles;
    // Widens the box and goes into the scene file; the quads are drawn with each particle's own
    // size.
    core::dimension2df ParticleSize{5.0f, 5.0f};
    // Time of the latest update in milliseconds; 0 means there has been none.
    u32 LastUpdateTime = 0;
    // Made in the constructor and kept for the node's life, so the inline getters use it without a
    // null test. Its arrays may hold more quads than there are live particles.
    RefPtr<CMeshBuffer<video::SVertex>> Buffer;
    // True keeps positions in world space, false relative to the node's position.
    bool GlobalParticles = true;
};

} // namespace kel::scene
