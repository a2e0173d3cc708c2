/*
 * Runs a particle system from birth to drawing. Registering the node for a frame first calls
 * updateParticles, which emits new particles, runs the affectors over the live ones, then moves
 * them, drops the expired and rebuilds the bounding box. Later render turns each live particle
 * into a quad facing the camera and draws them all in one call. Particles is the list these steps
 * share, and Buffer keeps the quads, the material and the box between frames.
 */
#include "scene/particles/CParticleSystemSceneNode.h"

#include "core/ClockTime.h"
#include "kel/core/Logging.h"
#include "kel/core/SystemClock.h"
#include "kel/io/IAttributes.h"
#include "kel/io/SAttributeReadWriteOptions.h"
#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/IVideoDriver.h"
#include "scene/nodes/MeshNodeHelpers.h"
#include "scene/particles/TimeStep.h"

#include <algorithm>
#include <vector>

namespace kel::scene
{

CParticleSystemSceneNode::CParticleSystemSceneNode(bool createDefaultEmitter, ISceneNode* parent,
                                                   ISceneManager* manager, s32 id, const core::vector3df& position,
                                                   const core::vector3df& rotation, const core::vector3df& scale)
    : IParticleSystemSceneNode(parent, manager, id, position, rotation, scale),
      Buffer(makeRef<CMeshBuffer<video::SVertex>>())
{
    // The interface holds the creating calls' defaults.
    IParticleSystemSceneNode& self = *this;
    // Default arguments follow the static type and the override declares none, hence the call
    // through the interface. It still runs this class's createBoxEmitter. The new object's
    // reference passes to Emitter.
    if (createDefaultEmitter)
        Emitter = adopt<IParticleEmitter>(self.createBoxEmitter());
}

// Sets both size limits of the present emitter, so new particles all get this size while live ones
// keep theirs. An emitter set later is not told; the stored size then still serves the box margin
// and the scene file.
void CParticleSystemSceneNode::setParticleSize(const core::dimension2df& size)
{
    Logging::log("setParticleSize is deprecated, use setMinStartSize/setMaxStartSize in emitter.", LOG_WARNING);
    if (Emitter)
    {
        Emitter->setMinStartSize(size);
        Emitter->setMaxStartSize(size);
    }
    ParticleSize = size;
}

void CParticleSystemSceneNode::addAffector(IParticleAffector* affector)
{
    if (affector)
        Affectors.push_back(RefPtr<IParticleAffector>(affector));
}

void CParticleSystemSceneNode::updateParticles(u32 nowMs)
{
    // 0 stands for no update yet. The first call just notes the time, or the whole clock reading
    // would count as one step.
    if (LastUpdateTime == 0)
    {
        LastUpdateTime = nowMs;
        return;
    }
    const u32 sinceLast = elapsedSince(LastUpdateTime, nowMs);
    LastUpdateTime = nowMs;

    // A hidden node emits nothing, but its live particles still move and expire. Emission comes
    // first, so new particles pass through the affectors and the move in the same update.
    if (Emitter && Visible)
        emitParticles(nowMs, sinceLast);
    runAffectors(nowMs);
    moveAndExpire(nowMs, sinceLast);
}

void CParticleSystemSceneNode::runAffectors(u32 nowMs)
{
    // An affector may change the list from its `affect`: the walk goes over the affectors of its start, held,
    // and skips each one that has left the list before its turn. The copy keeps its storage for the next update,
    // so a steady frame allocates nothing; an update started from an affector makes its own.
    std::vector<RefPtr<IParticleAffector>> nested;
    std::vector<RefPtr<IParticleAffector>>& walk = WalkingAffectors ? nested : AffectorWalk;
    const bool outer = !WalkingAffectors;
    WalkingAffectors = true;
    walk.assign(Affectors.begin(), Affectors.end());
    for (const RefPtr<IParticleAffector>& affector : walk)
        if (std::find(Affectors.begin(), Affectors.end(), affector) != Affectors.end())
            affector->affect(nowMs, Particles.pointer(), Particles.size());
    // Lets go of the held affectors but keeps the storage.
    walk.clear();
    // A nested update must leave the flag set, or a further one would overwrite the list the outer
    // walk is still going over.
    if (outer)
        WalkingAffectors = false;
}

void CParticleSystemSceneNode::emitParticles(u32 nowMs, u32 sinceLastMs)
{
    SParticle* born = nullptr;
    // Held: the emitter may replace itself from its `emit`, and `born` points into its storage.
    const RefPtr<IParticleEmitter> emitter = Emitter;
    const u32 count = emitter->emit(nowMs, sinceLastMs, born);
    if (count == 0 || !born)
        return;
    // Takes what still fits: with 16200 live and 100 born, 50 are taken. The inner minimum keeps
    // the unsigned subtraction from going below zero.
    const u32 take = std::min(count, MaxParticles - std::min(MaxParticles, Particles.size()));
    for (u32 i = 0; i < take; ++i)
    {
        SParticle& particle = Particles.emplace_back(born[i]);
        AbsoluteTransformation.rotateVect(particle.startVector);
        // Global particles get their world position at birth, so the node can move on without
        // dragging them along.
        if (GlobalParticles)
            AbsoluteTransformation.transformVect(particle.position);
    }
}

void CParticleSystemSceneNode::moveAndExpire(u32 nowMs, u32 sinceLastMs)
{
    // The box is gathered where the particles are drawn, then brought into the node's space: local particles
    // are drawn moved by the node's translation only.
    const core::vector3df translation = AbsoluteTransformation.getTranslation();
    const core::vector3df drawnOffset = GlobalParticles ? core::vector3df(0, 0, 0) : translation;
    // Starts as a single point at the node, so a system without particles still has a box there.
    core::box3df box(translation);
    const f32 seconds = f32(sinceLastMs);
    for (u32 i = 0; i < Particles.size();)
    {
        // A start of 4294967000 with a life of 1000 ends, wrapped, at 704. At time 4 its age is
        // 300, so it lives on.
        SParticle& particle = Particles[i];
        // Its age against its life, not its end against now: spans stay right across the clock's wrap. With a
        // start of 0 this is the plain comparison of end and now.
        if (core::millisecondsSince(particle.startTime, nowMs) >
            core::millisecondsSince(particle.startTime, particle.endTime))
        {
            // The last particle fills the gap and i stays put, so that one is checked next. This
            // is quick but does not keep the particles' order.
            particle = Particles.getLast();
            Particles.setSize(Particles.size() - 1);
            continue;
        }
        // The factor holds milliseconds, so vector is a distance per millisecond: 0.03 over 16 ms
        // moves 0.48 units.
        particle.position += particle.vector * seconds;
        box.addInternalPoint(particle.position + drawnOffset);
        ++i;
    }
    // Quads are centred on their positions, so half of the larger side is added all round.
    const f32 margin = std::max(ParticleSize.Width, ParticleSize.Height) * 0.5f;
    box.MinEdge -= core::vector3df(margin, margin, margin);
    box.MaxEdge += core::vector3df(margin, margin, margin);

    core::matrix4 toNode = core::matrix4::zero();
    AbsoluteTransformation.getInverse(toNode);
    toNode.transformBoxEx(box);
    Buffer->setBoundingBox(box);
}

void CParticleSystemSceneNode::registerForRendering()
{
    // Comes before the visibility test so that a hidden node's particles go on ageing.
    updateParticles(SystemClock::getTime());
    if (!Visible)
        return;
    if (Particles.size() > 0 && SceneManager)
        SceneManager->registerForRenderPass(this, RENDER_PASS_AUTOMATIC);
    ISceneNode::registerForRendering();
}

void CParticleSystemSceneNode::reserveQuadBuffers(u32 count)
{
    core::array<video::SVertex>& vertices = Buffer->vertices;
    core::array<u16>& indices = Buffer->indices;
    // The buffers do not shrink. Texture coordinates and indices are the same for a given quad in
    // each frame, so they are written once, when the quad is added.
    if (4 * count <= vertices.size() && 6 * count <= indices.size())
        return;
    auto growTo = [](auto& elements, u32 size)
    {
        // Grows by at least half: from a capacity of 100, a need for 120 reallocates to 150, so a
        // slowly growing system seldom reallocates.
        if (size > elements.capacity())
            elements.reallocate(std::max(size, elements.capacity() + elements.capacity() / 2));
        elements.setSize(std::max(size, elements.size()));
    };

    const u32 oldVertices = vertices.size();
    growTo(vertices, 4 * count);
    for (u32 q = oldVertices; q + 3 < vertices.size(); q += 4)
    {
        vertices[q].texCoords = core::vector2df(0, 0);
        vertices[q + 1].texCoords = core::vector2df(0, 1);
        vertices[q + 2].texCoords = core::vector2df(1, 1);
        vertices[q + 3].texCoords = core::vector2df(1, 0);
    }

    const u32 oldIndices = indices.size();
    growTo(indices, 6 * count);
    // New indices go on from the first new vertex, which needs both arrays to hold the same number
    // of quads beforehand.
    u32 b = oldVertices;
    for (u32 i = oldIndices; i + 5 < indices.size(); i += 6, b += 4)
    {
        // Two triangles share the diagonal from corner 0 to corner 2. The casts keep their value
        // as long as count stays within MaxParticles: 4 * 16250 is 65000.
        const u16 corners[6] = {u16(b), u16(b + 2), u16(b + 1), u16(b), u16(b + 3), u16(b + 2)};
        std::copy(corners, corners + 6, &indices[i]);
    }
}

void CParticleSystemSceneNode::render()
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    const ICameraSceneNode* camera = SceneManager ? SceneManager->getActiveCamera() : nullptr;
    if (!driver || !camera)
        return;

    const core::matrix4& m = camera->getViewFrustum().viewMatrix;
    // The view matrix holds the camera's axes in world space. The negated view direction serves as
    // normal, so the quads face the viewer.
    const core::vector3df normal(-m[2], -m[6], -m[10]);
    const core::vector3df right(m[0], m[4], m[8]);
    const core::vector3df up(m[1], m[5], m[9]);

    const u32 count = Particles.size();
    // Must come before the pointer is taken, as growing can move the vertices.
    reserveQuadBuffers(count);
    video::SVertex* vertices = Buffer->vertices.pointer();
    for (u32 k = 0; k < count; ++k)
    {
        const SParticle& particle = Particles[k];
        const core::vector3df h = right * (0.5f * particle.size.Width);
        const core::vector3df v = up * (-0.5f * particle.size.Height);
        // This corner order has to match the texture coordinates and indices set in
        // reserveQuadBuffers.
        const core::vector3df corners[4] = {particle.position + h + v, particle.position + h - v,
                                            particle.position - h - v, particle.position - h + v};
        for (u32 c = 0; c < 4; ++c)
        {
            video::SVertex& vertex = vertices[4 * k + c];
            vertex.position = corners[c];
            vertex.normal = normal;
            vertex.color = particle.color;
        }
    }

    core::matrix4 world;
    // Local particles follow the node's position, but its rotation and scale do not reach the
    // quads.
    if (!GlobalParticles)
        world.setTranslation(AbsoluteTransformation.getTranslation());
    driver->setTransform(video::TRANSFORM_WORLD, world);
    driver->setMaterial(Buffer->getMaterial());
    // The counts come from the live particles, since the buffers may still hold more quads from a
    // busier frame.
    driver->drawVertexPrimitiveList(Buffer->vertices.pointer(), 4 * count, Buffer->indices.pointer(), 2 * count,
                                    video::VERTEX_STANDARD, video::PRIMITIVE_TRIANGLES, Buffer->getIndexType());

    if (DebugDataVisible & DEBUG_BOX)
    {
        // The box is kept in the node's own space, so it needs the full transformation, unlike the
        // particles.
        driver->setTransform(video::TRANSFORM_WORLD, AbsoluteTransformation);
        video::SMaterial material;
        material.Lighting = false;
        driver->setMaterial(material);
        driver->draw3DBox(Buffer->getBoundingBox(), video::SColor(0x00FFFFFF));
    }
}

} // namespace kel::scene
