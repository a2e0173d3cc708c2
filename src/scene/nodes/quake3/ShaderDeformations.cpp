// The periodic waves and the vertex deformations of shader stages.

#include "core/ClockTime.h"
#include "kel/core/quaternion.h"
#include "kel/scene/CMeshBuffer.h"
#include "scene/nodes/quake3/ShaderStage.h"

#include <bit>
#include <cmath>

namespace kel::scene::quake3
{

namespace
{

// Evaluates the periodic waves of shader stages and deforms a surface's vertices for one stage at
// one moment. The deformations work from the level's vertices in `source` and write the node's
// copy in `work`. Wave, move and bulge displace positions and rebuild the bounding box, the
// autosprites turn whole quads through `turnQuads`, and `deformNormal` rewrites normals alone. A
// stage's lines run in order on one shared record, so `verticesReady` and the fields one
// deformation leaves behind affect the next.
constexpr f32 Pi = 3.1415927f;

/// Shared by every shader node for the whole run; each draw advances it.
u32 noiseState = 0x69666966;

/// The fraction of a number of cycles, taken in double: the time of a long run keeps it.
f32 fraction(f64 cycles) { return f32(core::cycleFraction(cycles)); }

f32 sinOfTurns(f32 u) { return std::sin(u * Pi * 2.0f); }

/// Where a deformation starts from: the level's position the first time in a stage (written into the working
/// vertex), else what the previous deformation of the stage left.
core::vector3df startPosition(SShaderSurface& surface, const SStageModifier& record, size_t i)
{
    // The flag is still false at a stage's first deformation, which therefore discards any
    // displacement that an earlier stage or frame left in the working vertex.
    if (!record.verticesReady)
        surface.work[i].position = surface.source[i].position - surface.centreOffset;
    return surface.work[i].position;
}

void rebuildBox(SShaderSurface& surface)
{
    if (surface.work.empty() || !surface.workBuffer)
        return;
    core::box3df box;
    box.reset(surface.work[0].position);
    for (size_t i = 1; i < surface.work.size(); ++i)
        box.addInternalPoint(surface.work[i].position);
    surface.workBuffer->setBoundingBox(box);
}

/// Each group of four vertices turned about its centre; a last group of fewer vertices stays as it is.
template <class Rotation>
void turnQuads(SShaderSurface& surface, Rotation rotationFor)
{
    // Testing `q + 3` admits whole groups only: of 6 vertices, 0 to 3 are turned and 4 and 5 are
    // skipped.
    for (size_t q = 0; q + 3 < surface.work.size(); q += 4)
    {
        const video::SVertexTwoCoords* quad = &surface.source[q];
        const core::vector3df centre =
            (quad[0].position + quad[1].position + quad[2].position + quad[3].position) * 0.25f;
        const core::matrix4 rotation = rotationFor(quad, centre);
        for (size_t k = 0; k < 4; ++k)
        {
            video::SVertex& vertex = surface.work[q + k];
            core::vector3df turned;
            rotation.rotateVect(turned, quad[k].position - centre);
            // The corners come from the level, so this replaces what earlier deformations of the
            // stage did to the positions. The shift into working coordinates comes last because
            // `centre` is in level coordinates.
            vertex.position = centre + turned - surface.centreOffset;
            rotation.rotateVect(vertex.normal, quad[k].normal);
        }
    }
}

} // namespace

core::matrix4 axisRotation(const core::vector3df& axis, f32 cosine, const core::vector3df& sine)
{
    // Column c is the image of the c-th unit vector.
    core::matrix4 rotation;
    const core::vector3df units[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (u32 c = 0; c < 3; ++c)
    {
        const core::vector3df& v = units[c];
        // For a quarter turn about Z, the cosine is 0 and `sine` is (0, 0, -1): the unit vector X
        // maps to X x (0, 0, -1) = (0, 1, 0), which is Y.
        const core::vector3df image = v * cosine + axis * ((1.0f - cosine) * axis.dotProduct(v)) + v.crossProduct(sine);
        rotation[4 * c] = image.X;
        rotation[4 * c + 1] = image.Y;
        rotation[4 * c + 2] = image.Z;
    }
    return rotation;
}

f32 nextNoise()
{
    // Unsigned arithmetic wraps, which the sequence relies on. Every call advances the shared
    // state, so the number and order of calls decide which value each caller gets.
    noiseState = noiseState * 3631u + 1u;
    return f32(noiseState & 0x7FFF) * std::bit_cast<f32>(u32(0x38800200)) - 1.0f;
}

f32 SWave::waveValue(f64 t) const
{
    // The phase is added before the multiplication, so it is an offset in seconds, not in cycles:
    // at frequency 2, a phase of 0.5 shifts the wave by one whole cycle.
    const f32 u = fraction((t + phase) * frequency);
    f32 y = 0;
    switch (waveFunction)
    {
    case WAVE_SIN:
        y = sinOfTurns(u);
        break;
    case WAVE_COS:
        y = std::cos(u * Pi * 2.0f);
        break;
    case WAVE_SQUARE:
        y = u < 0.5f ? 1.0f : -1.0f;
        break;
    case WAVE_TRIANGLE:
        // Rises from -1 at u = 0 through 0 at 0.25 to 1 at 0.5, then falls back. The sawtooths
        // below span 0 to 1 instead.
        y = u < 0.5f ? 4.0f * u - 1.0f : -4.0f * u + 3.0f;
        break;
    case WAVE_SAWTOOTH:
        y = u;
        break;
    case WAVE_INVERSE_SAWTOOTH:
        y = 1.0f - u;
        break;
    case WAVE_NOISE:
        y = nextNoise();
        break;
    default:
        break;
    }
    return base + amplitude * y;
}

void deformWave(SShaderSurface& surface, SStageModifier& record, f64 t)
{
    const f32 r = 1.0f / record.spread;
    record.spread = r;
    const f32 phase0 = record.phase;
    for (size_t i = 0; i < surface.work.size(); ++i)
    {
        const core::vector3df start = startPosition(surface, record, i);
        // The phase follows the level's position, so that the buffers of one surface move as one.
        const core::vector3df level = start + surface.centreOffset;
        // With a spread of 100, a vertex whose level coordinates sum to 50 runs 0.5 seconds ahead
        // of one at the origin. The last vertex's phase stays in the record, where a following
        // bulge line starts from it.
        record.phase = phase0 + (level.X + level.Y + level.Z) * r;
        surface.work[i].position = start + surface.source[i].normal * record.waveValue(t);
    }
    // Set only after the loop: set earlier, it would make `startPosition` skip the reset for the
    // remaining vertices.
    record.verticesReady = true;
    rebuildBox(surface);
}

void deformMove(SShaderSurface& surface, SStageModifier& record, f64 t)
{
    record.spread = 1.0f / record.spread;
    // Evaluated once for all vertices, so the surface moves rigidly even with noise, whereas
    // `deformWave` draws a new noise value for each vertex.
    const f32 v = record.waveValue(t);
    const core::vector3df direction(record.x, record.y, record.z);
    for (size_t i = 0; i < surface.work.size(); ++i)
        surface.work[i].position = startPosition(surface, record, i) + direction * v;
    record.verticesReady = true;
    rebuildBox(surface);
}

void deformNormal(SShaderSurface& surface, SStageModifier& record, f64 t)
{
    record.waveFunction = WAVE_SIN;
    for (size_t i = 0; i < surface.work.size(); ++i)
    {
        const core::vector3df& p = surface.source[i].position;
        const core::vector3df& n = surface.source[i].normal;
        const f32 latitude =
            std::atan2(p.X, p.Y) + record.amplitude * sinOfTurns(fraction((p.X + p.Z + t) * record.frequency));
        record.base = n.Y;
        record.phase = n.X + n.Z;
        const f32 longitude = n.Y + record.amplitude * sinOfTurns(fraction((record.phase + t) * record.frequency));
        // Spherical coordinates, so the normal has unit length whatever the two angles are.
        // Positions are untouched, hence neither the flag nor the box changes.
        surface.work[i].normal.set(std::cos(latitude) * std::sin(longitude), std::sin(latitude) * std::sin(longitude),
                                   std::cos(longitude));
    }
}

void deformBulge(SShaderSurface& surface, SStageModifier& record, f64 t)
{
    const f32 width = record.base, height = record.amplitude, speed = record.frequency;
    record.waveFunction = WAVE_SIN;
    const f32 r = 1.0f / width;
    record.spread = r;
    const f32 phase0 = record.phase;
    const f64 k = f64(speed * 0.1f) * t;
    for (size_t i = 0; i < surface.work.size(); ++i)
    {
        const core::vector3df start = startPosition(surface, record, i);
        record.phase = surface.source[i].texCoords.X * r + phase0;
        // With width 4, height 2, speed 1 and no initial phase, a texture coordinate of 1 gives
        // phase 0.25 at time 0, a sine of 1 and a displacement of 6. The speed also scales `k`, so
        // it acts on time twice.
        const f32 v = width + height * sinOfTurns(fraction((record.phase + k) * speed));
        surface.work[i].position = start + surface.source[i].normal * v;
    }
    record.verticesReady = true;
    rebuildBox(surface);
}

void deformAutosprite(SShaderSurface& surface, SStageModifier& record, f64)
{
    if (!surface.camera)
        return;
    const core::vector3df eye = *surface.camera;
    turnQuads(surface,
              [&](const video::SVertexTwoCoords* quad, const core::vector3df& centre)
              {
                  core::vector3df facing = quad[0].normal;
                  facing.normalize();
                  core::vector3df toEye = eye - centre;
                  toEye.normalize();
                  return core::quaternion::rotationFromTo(facing, toEye).getMatrix();
              });
    record.verticesReady = true;
}

void deformAutosprite2(SShaderSurface& surface, SStageModifier& record, f64)
{
    if (!surface.camera)
        return;
    const core::vector3df eye = *surface.camera;
    turnQuads(surface,
              [&](const video::SVertexTwoCoords* quad, const core::vector3df& centre)
              {
                  // Of the three edges from the first vertex the longest is the diagonal; the longer of the
                  // other two is the quad's long axis.
                  core::vector3df edges[3] = {quad[1].position - quad[0].position, quad[2].position - quad[0].position,
                                              quad[3].position - quad[0].position};
                  // This must be a reference, so that the swap reorders the array itself. For
                  // corners (0,0), (2,0), (2,6), (0,6) the squared lengths 4, 40, 36 become 40, 4,
                  // 36, and `up` is the edge of length 6.
                  core::vector3df& longer = edges[1].getLengthSQ() < edges[2].getLengthSQ() ? edges[2] : edges[1];
                  if (edges[0].getLengthSQ() < longer.getLengthSQ())
                      std::swap(edges[0], longer);
                  core::vector3df up = edges[2].getLengthSQ() < edges[1].getLengthSQ() ? edges[1] : edges[2];
                  up.normalize();
                  core::vector3df forward = eye - centre;
                  forward.normalize();
                  core::vector3df right = up.crossProduct(forward);
                  right.normalize();
                  // The part of the direction to the eye that is perpendicular to `up`, at unit
                  // length. Turning the normal onto it rather than onto `forward` keeps the long
                  // axis fixed.
                  const core::vector3df look = right.crossProduct(up);
                  const core::vector3df& normal = quad[0].normal;
                  return axisRotation(up, normal.dotProduct(look), look.crossProduct(normal));
              });
    record.verticesReady = true;
}

} // namespace kel::scene::quake3
