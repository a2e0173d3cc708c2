// The particle system's creating calls for emitters and affectors, and its scene file entries, which recreate
// the emitter and the affectors by their kind's name.

#include "kel/io/IAttributes.h"
#include "kel/io/SAttributeReadWriteOptions.h"
#include "scene/particles/AttributeRange.h"
#include "scene/particles/CParticleSystemSceneNode.h"

#include <cstring>

namespace kel::scene
{

// The shared argument macro picks up the parameters by name, from minParticlesPerSecond to
// maxStartSize. Each creating call must therefore keep exactly these parameter names, or the macro
// will not compile.
CAnimatedMeshParticleEmitter* CParticleSystemSceneNode::createAnimatedMeshEmitter(
    IAnimatedMeshSceneNode* node, bool useVertexNormals, const core::vector3df& direction, f32 normalDivisor,
    s32 meshBufferIndex, bool emitFromEveryVertex, u32 minParticlesPerSecond, u32 maxParticlesPerSecond,
    video::SColor minStartColor, video::SColor maxStartColor, u32 minLifeTime, u32 maxLifeTime, s32 maxAngleDegrees,
    const core::dimension2df& minStartSize, const core::dimension2df& maxStartSize)
{
    return new CAnimatedMeshParticleEmitter(node, useVertexNormals, direction, normalDivisor, meshBufferIndex,
                                            emitFromEveryVertex, KEL_PARTICLE_EMITTER_COMMON_ARGUMENTS);
}

// Returns a new object whose reference belongs to the caller. The node's constructor and
// createEmitterOfKind both come here through the interface, which supplies the default settings.
CBoxParticleEmitter* CParticleSystemSceneNode::createBoxEmitter(
    const core::box3df& box, const core::vector3df& direction, u32 minParticlesPerSecond, u32 maxParticlesPerSecond,
    video::SColor minStartColor, video::SColor maxStartColor, u32 minLifeTime, u32 maxLifeTime, s32 maxAngleDegrees,
    const core::dimension2df& minStartSize, const core::dimension2df& maxStartSize)
{
    return new CBoxParticleEmitter(box, direction, KEL_PARTICLE_EMITTER_COMMON_ARGUMENTS);
}

CCylinderParticleEmitter* CParticleSystemSceneNode::createCylinderEmitter(
    const core::vector3df& center, f32 radius, const core::vector3df& normal, f32 length, bool outlineOnly,
    const core::vector3df& direction, u32 minParticlesPerSecond, u32 maxParticlesPerSecond, video::SColor minStartColor,
    video::SColor maxStartColor, u32 minLifeTime, u32 maxLifeTime, s32 maxAngleDegrees,
    const core::dimension2df& minStartSize, const core::dimension2df& maxStartSize)
{
    // The shape's own arguments come first, then the direction, then the shared ones; the other
    // creating calls with a shape keep the same order.
    return new CCylinderParticleEmitter(center, radius, normal, length, outlineOnly, direction,
                                        KEL_PARTICLE_EMITTER_COMMON_ARGUMENTS);
}

// A null mesh is accepted: the emitter then hands out empty batches until setMesh gives it one.
CMeshParticleEmitter* CParticleSystemSceneNode::createMeshEmitter(
    IMesh* mesh, bool useVertexNormals, const core::vector3df& direction, f32 normalDivisor, s32 meshBufferIndex,
    bool emitFromEveryVertex, u32 minParticlesPerSecond, u32 maxParticlesPerSecond, video::SColor minStartColor,
    video::SColor maxStartColor, u32 minLifeTime, u32 maxLifeTime, s32 maxAngleDegrees,
    const core::dimension2df& minStartSize, const core::dimension2df& maxStartSize)
{
    return new CMeshParticleEmitter(mesh, useVertexNormals, direction, normalDivisor, meshBufferIndex,
                                    emitFromEveryVertex, KEL_PARTICLE_EMITTER_COMMON_ARGUMENTS);
}

CPointParticleEmitter* CParticleSystemSceneNode::createPointEmitter(
    const core::vector3df& direction, u32 minParticlesPerSecond, u32 maxParticlesPerSecond, video::SColor minStartColor,
    video::SColor maxStartColor, u32 minLifeTime, u32 maxLifeTime, s32 maxAngleDegrees,
    const core::dimension2df& minStartSize, const core::dimension2df& maxStartSize)
{
    // A point has no shape to describe, so the direction and the shared settings are all it takes.
    return new CPointParticleEmitter(direction, KEL_PARTICLE_EMITTER_COMMON_ARGUMENTS);
}

CRingParticleEmitter* CParticleSystemSceneNode::createRingEmitter(
    const core::vector3df& center, f32 radius, f32 ringThickness, const core::vector3df& direction,
    u32 minParticlesPerSecond, u32 maxParticlesPerSecond, video::SColor minStartColor, video::SColor maxStartColor,
    u32 minLifeTime, u32 maxLifeTime, s32 maxAngleDegrees, const core::dimension2df& minStartSize,
    const core::dimension2df& maxStartSize)
{
    return new CRingParticleEmitter(center, radius, ringThickness, direction, KEL_PARTICLE_EMITTER_COMMON_ARGUMENTS);
}

CSphereParticleEmitter* CParticleSystemSceneNode::createSphereEmitter(
    const core::vector3df& center, f32 radius, const core::vector3df& direction, u32 minParticlesPerSecond,
    u32 maxParticlesPerSecond, video::SColor minStartColor, video::SColor maxStartColor, u32 minLifeTime,
    u32 maxLifeTime, s32 maxAngleDegrees, const core::dimension2df& minStartSize,
    const core::dimension2df& maxStartSize)
{
    return new CSphereParticleEmitter(center, radius, direction, KEL_PARTICLE_EMITTER_COMMON_ARGUMENTS);
}

// Creates without attaching, so one node can create an affector and another can use it.
CAttractionParticleAffector* CParticleSystemSceneNode::createAttractionAffector(const core::vector3df& point, f32 speed,
                                                                                bool attract, bool affectX,
                                                                                bool affectY, bool affectZ)
{
    return new CAttractionParticleAffector(point, speed, attract, affectX, affectY, affectZ);
}

CScaleParticleAffector* CParticleSystemSceneNode::createScaleAffector(const core::dimension2df& scaleTo)
{
    return new CScaleParticleAffector(scaleTo);
}

// With 500, a particle that lives 2000 ms keeps its colour for 1500 ms and then fades.
CFadeOutParticleAffector* CParticleSystemSceneNode::createFadeOutAffector(const video::SColor& targetColor,
                                                                          u32 fadeOutTimeMs)
{
    return new CFadeOutParticleAffector(targetColor, fadeOutTimeMs);
}

// With 1000, a particle moves at half its start velocity plus half the gravity vector at an age of
// 500 ms, and at plain gravity from 1000 ms on.
CGravityParticleAffector* CParticleSystemSceneNode::createGravityAffector(const core::vector3df& gravity,
                                                                          u32 timeForceLostMs)
{
    return new CGravityParticleAffector(gravity, timeForceLostMs);
}

CRotationParticleAffector* CParticleSystemSceneNode::createRotationAffector(const core::vector3df& speed,
                                                                            const core::vector3df& pivotPoint)
{
    return new CRotationParticleAffector(speed, pivotPoint);
}

namespace
{

/// The index of `name` in a null-ended name table, or -1.
s32 indexOfName(const c8* const* names, const c8* name)
{
    // The comparison is exact, including case. The loop stops at the null entry alone, so a table
    // without one would be read past its end.
    for (s32 i = 0; names[i]; ++i)
        if (std::strcmp(names[i], name) == 0)
            return i;
    return -1;
}

/// A new emitter of each kind with the settings a new node gives it, in the order of the kind names.
IParticleEmitter* createEmitterOfKind(IParticleSystemSceneNode& node, EParticleEmitterType kind)
{
    // Calling through the interface brings in its default arguments, which the overrides do not
    // repeat. With no default label, a compiler can warn when a new kind is added to the enum but
    // not here.
    switch (kind)
    {
    case PARTICLE_EMITTER_POINT:
        return node.createPointEmitter();
    case PARTICLE_EMITTER_ANIMATED_MESH:
        return node.createAnimatedMeshEmitter();
    case PARTICLE_EMITTER_BOX:
        return node.createBoxEmitter();
    case PARTICLE_EMITTER_CYLINDER:
        return node.createCylinderEmitter();
    case PARTICLE_EMITTER_MESH:
        return node.createMeshEmitter();
    case PARTICLE_EMITTER_RING:
        return node.createRingEmitter();
    case PARTICLE_EMITTER_SPHERE:
        return node.createSphereEmitter();
    // The count marks the end of the enum and is no kind, so it yields null.
    case PARTICLE_EMITTER_COUNT:
        break;
    }
    return nullptr;
}

/// A new affector of each kind with its default settings; none for "None".
IParticleAffector* createAffectorOfKind(IParticleSystemSceneNode& node, EParticleAffectorType kind)
{
    // The settings here are just a start: the caller then lets the new affector read its stored
    // ones.
    switch (kind)
    {
    case PARTICLE_AFFECTOR_ATTRACT:
        return node.createAttractionAffector();
    case PARTICLE_AFFECTOR_FADE_OUT:
        return node.createFadeOutAffector();
    case PARTICLE_AFFECTOR_GRAVITY:
        return node.createGravityAffector();
    case PARTICLE_AFFECTOR_ROTATE:
        return node.createRotationAffector();
    case PARTICLE_AFFECTOR_SCALE:
        return node.createScaleAffector();
    // Both give null, which the reader takes as a sign to skip the entry.
    case PARTICLE_AFFECTOR_NONE:
    case PARTICLE_AFFECTOR_COUNT:
        break;
    }
    return nullptr;
}

} // namespace

void CParticleSystemSceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    if (!out)
        return;
    // The base's attributes go first, and the reader takes them back the same way.
    ISceneNode::serializeAttributes(out, options);
    out->addBool("GlobalParticles", GlobalParticles);
    out->addFloat("ParticleWidth", ParticleSize.Width);
    out->addFloat("ParticleHeight", ParticleSize.Height);
    // Without an emitter the value is one past the names, which stores as empty.
    out->addEnumValue("Emitter", Emitter ? s32(Emitter->getType()) : s32(PARTICLE_EMITTER_COUNT),
                      ParticleEmitterTypeNames);
    // The emitter's settings follow its "Emitter" entry directly and come before the first
    // "Affector", so they stay out of the affectors' ranges.
    if (Emitter)
        Emitter->serializeAttributes(out, options);
    for (const RefPtr<IParticleAffector>& affector : Affectors)
    {
        // This entry marks where an affector's attributes begin, so it must be written before
        // them. Two gravity affectors both store "Gravity", and their place after the entry is
        // what tells them apart.
        out->addEnumValue("Affector", s32(affector->getType()), ParticleAffectorTypeNames);
        affector->serializeAttributes(out);
    }
    // The empty slot gives an editor a place to choose one more affector. Reading it back creates
    // nothing.
    if (options && (options->Flags & io::ATTRIBUTE_READ_WRITE_FOR_EDITOR))
        out->addEnum("Affector", ParticleAffectorTypeNames[PARTICLE_AFFECTOR_NONE], ParticleAffectorTypeNames);
}

void CParticleSystemSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    if (!in)
        return;
    // Comes first so that the node's common state is restored before its particle settings.
    ISceneNode::deserializeAttributes(in, options);
    GlobalParticles = in->getBool("GlobalParticles");
    // Set directly rather than through setParticleSize, which would also log a warning and change
    // the emitter's sizes.
    ParticleSize = core::dimension2df(in->getFloat("ParticleWidth"), in->getFloat("ParticleHeight"));
    // Attributes without this key leave the present emitter and affectors alone, so a partial set
    // can change the other settings.
    if (in->hasAttribute("Emitter"))
        readEmitterAndAffectors(*in, options);
}

void CParticleSystemSceneNode::readEmitterAndAffectors(io::IAttributes& in, io::SAttributeReadWriteOptions* options)
{
    // The old emitter goes even when no new one follows: an empty or unknown name leaves the node
    // without an emitter. Live particles are not touched.
    Emitter = nullptr;
    const s32 emitterKind = indexOfName(ParticleEmitterTypeNames, in.getString("Emitter").chars());
    if (emitterKind >= 0)
    {
        // The index in the name table is used directly as the enum value, so names and enum must
        // keep the same order, and each name needs its case in createEmitterOfKind.
        Emitter = adopt(createEmitterOfKind(*this, EParticleEmitterType(emitterKind)));
        // There is one emitter and its keys are looked up by name, so it can read from the whole
        // set, unlike the affectors.
        Emitter->deserializeAttributes(&in);
    }

    // Affectors of one kind share their keys, so each reads only the attributes after its own entry.
    removeAllAffectors();
    // Entries are found by position, because a lookup by name could not tell several "Affector"
    // entries apart.
    const u32 count = in.getAttributeCount();
    auto isEntry = [&in](u32 i) { return std::strcmp(in.getAttributeName(s32(i)), "Affector") == 0; };
    for (u32 entry = 0; entry < count; ++entry)
    {
        // Passes over the node's and the emitter's attributes as well as those of the affectors
        // already read.
        if (!isEntry(entry))
            continue;
        const s32 kind = indexOfName(ParticleAffectorTypeNames, in.getStringByIndex(s32(entry)).chars());
        // The test turns away both an unknown name, which gives -1, and the first name in the
        // table at index 0. Such an entry is skipped together with the attributes after it.
        const RefPtr<IParticleAffector> affector =
            kind > 0 ? adopt(createAffectorOfKind(*this, EParticleAffectorType(kind))) : nullptr;
        if (!affector)
            continue;
        // Finds the end of this affector's range, which is not part of it. With entries at 20 and
        // 24 and a count of 27, the first affector gets 21 to 23 and the second 25 and 26. An
        // entry directly followed by another gets an empty range.
        u32 next = entry + 1;
        while (next < count && !isEntry(next))
            ++next;
        // A fresh set for each affector, so no value is carried over from the one before.
        const RefPtr<io::IAttributes> own = adopt(io::createAttributes());
        copyAttributeRange(in, entry + 1, next, *own);
        // The settings are read before the affector joins the list, so it does not run with its
        // defaults in between.
        affector->deserializeAttributes(own.get(), options);
        // The list takes its own reference; the local one ends with this pass of the loop. Adding
        // in file order keeps the order in which the affectors run.
        addAffector(affector.get());
    }
}

} // namespace kel::scene
