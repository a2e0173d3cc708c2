/*
 * Takes vertex arrays to screen-space triangles and lines, and hands them to a renderer. A draw
 * call goes through prepare and walk; walk fetches three vertices per triangle, transforming those
 * not yet done in this draw, and drawTriangle culls, clips, chooses texture levels and sends out a
 * fan. Transformed vertices are shared between triangles, so clipping and texture scaling work on
 * copies in clipA_, clipB_ and screen_. These buffers and the pointers set by prepare are members,
 * so one object can serve one draw at a time.
 */
#include "CCorvidVertexPipeline.h"

#include "CCorvidTexture.h"
#include "kel/video/SMaterial.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kel::video
{
namespace
{

// One bit for each of the six comparisons in classify.
constexpr u32 AllInside = 0x3F;

f32 planeDot(const f32* plane, const f32* p)
{
    return plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] + plane[3] * p[3];
}

/// Clamp modes act per vertex: repeat and mirror leave the value, the clamping ones keep it to 0..1.
f32 wrapCoordinate(f32 value, u32 mode)
{
    switch (mode)
    {
    case TEXTURE_CLAMP_CLAMP:
    case TEXTURE_CLAMP_CLAMP_TO_EDGE:
    case TEXTURE_CLAMP_CLAMP_TO_BORDER:
    case TEXTURE_CLAMP_MIRROR_CLAMP:
    case TEXTURE_CLAMP_MIRROR_CLAMP_TO_EDGE:
    case TEXTURE_CLAMP_MIRROR_CLAMP_TO_BORDER:
        return std::clamp(value, 0.0f, 1.0f);
    default:
        return value;
    }
}

/// floor(log2 |ratio|), from the float's exponent; 0 for a ratio that is 0 or not finite.
s32 levelOfDetail(f32 ratio)
{
    if (!std::isfinite(ratio) || ratio == 0.0f)
        return 0;
    // frexp gives a mantissa from 0.5 up to 1, so its exponent is one above the floor of the
    // logarithm: 6 is 0.75 * 2^3 and gives 2, while 0.3 is 0.6 * 2^-1 and gives -2. The sign of
    // the ratio has no effect.
    int exponent = 0;
    std::frexp(ratio, &exponent);
    return exponent - 1;
}

// Twice the signed area. As y grows downwards, a triangle that runs clockwise on the screen is
// positive: (0,0), (4,0), (0,4) gives 16.
f32 screenArea(const SCorvidVertex& a, const SCorvidVertex& b, const SCorvidVertex& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Vectors are rows, so the translation sits in elements 12 to 14. Directions pass point as false,
// which leaves it out.
core::vector3df times(const core::vector3df& v, const core::matrix4& m, bool point)
{
    const f32 w = point ? 1.0f : 0.0f;
    return {v.X * m[0] + v.Y * m[4] + v.Z * m[8] + w * m[12], v.X * m[1] + v.Y * m[5] + v.Z * m[9] + w * m[13],
            v.X * m[2] + v.Y * m[6] + v.Z * m[10] + w * m[14]};
}

// A zero vector comes back unchanged instead of being divided by its length.
core::vector3df normalized(core::vector3df v)
{
    const f32 length = std::sqrt(v.dotProduct(v));
    return length > 0.0f ? v * (1.0f / length) : v;
}

} // namespace

SCorvidLight SCorvidLight::from(const SLight& light)
{
    SCorvidLight result;
    result.type = light.Type;
    result.ambient = light.AmbientColor;
    result.diffuse = light.DiffuseColor;
    result.specular = light.SpecularColor;
    // A directional light stores the direction towards the light in position, so that lighting can
    // use it in a dot product without a subtraction. Code that reads position must look at the
    // type first.
    if (light.Type == LIGHT_DIRECTIONAL)
        result.position = -light.Direction;
    else
    {
        result.radiusSquared = light.Radius * light.Radius;
        result.inverseRadius = 1.0f / light.Radius;
        result.constantAttenuation = light.Attenuation.X;
        result.position = light.Position;
    }
    return result;
}

// Sums the ambient, diffuse and specular light of all lights that are on, then multiplies each sum
// by the material's colour once at the end. The vertex colour gives nothing but its alpha here.
// The position and normal must be in the same space as the lights and the eye.
void CCorvidVertexPipeline::light(SCorvidClipVertex& out, const core::vector3df& position,
                                  const core::vector3df& normal, SColor source) const
{
    const SMaterial& m = *material_;
    const SColorf emissive(m.EmissiveColor), ambient(m.AmbientColor), diffuse(m.DiffuseColor),
        specular(m.SpecularColor);
    f32 ambientSum[3] = {0, 0, 0}, diffuseSum[3] = {0, 0, 0}, specularSum[3] = {0, 0, 0};
    auto add = [](f32(&sum)[3], const SColorf& color, f32 factor)
    {
        sum[0] += factor * color.r;
        sum[1] += factor * color.g;
        sum[2] += factor * color.b;
    };
    for (u32 i = 0; i < state_->lightCount; ++i)
    {
        const SCorvidLight& l = state_->lights[i];
        if (!l.on)
            continue;
        // Added before the tests for range and facing, so a light that is too far away or behind
        // the surface still gives its ambient part.
        add(ambientSum, l.ambient, 1.0f);
        if (l.type == LIGHT_DIRECTIONAL)
        {
            const f32 d = normal.dotProduct(l.position);
            if (d >= 0.0f)
                add(diffuseSum, l.diffuse, d);
            continue;
        }
        core::vector3df toLight = l.position - position;
        const f32 distanceSquared = toLight.dotProduct(toLight);
        // Comparing squares spares the root for lights out of reach.
        if (distanceSquared > l.radiusSquared)
            continue;
        const f32 distance = std::sqrt(distanceSquared);
        toLight = normalized(toLight);
        const f32 d = normal.dotProduct(toLight);
        // Leaving here also skips the highlight, so a surface turned away from the light gets
        // none.
        if (d < 0.0f)
            continue;
        // With a constant of 0 and a radius of 10 the factor is 0.9 at distance 1 and -1 at
        // distance 0.05, where the light takes colour away.
        const f32 attenuation = l.constantAttenuation + 1.0f - l.inverseRadius * (1.0f / distance);
        add(diffuseSum, l.diffuse, d * 3.0f * attenuation);
        if (state_->specularHighlights)
        {
            // The highlight follows the half vector between the directions to the light and to the
            // eye. It falls off with the plain cosine; no shininess exponent is applied.
            const core::vector3df half = normalized(toLight + normalized(state_->eye - position));
            const f32 s = normal.dotProduct(half);
            if (s >= 0.0f)
                add(specularSum, l.specular, s * attenuation);
        }
    }
    // The scene's ambient light is added as it is, not multiplied by the material's ambient
    // colour.
    const f32 base[3] = {state_->ambientLight.r + emissive.r, state_->ambientLight.g + emissive.g,
                         state_->ambientLight.b + emissive.b};
    const f32 materialAmbient[3] = {ambient.r, ambient.g, ambient.b};
    const f32 materialDiffuse[3] = {diffuse.r, diffuse.g, diffuse.b};
    const f32 materialSpecular[3] = {specular.r, specular.g, specular.b};
    for (u32 c = 0; c < 3; ++c)
    {
        const f32 lit = state_->lightCount == 0
                            ? base[c]
                            : base[c] + materialAmbient[c] * ambientSum[c] + materialDiffuse[c] * diffuseSum[c] +
                                  materialSpecular[c] * specularSum[c];
        // Attenuation turns negative very near a light: colours are kept to 0..1.
        out.color[c + 1] = std::clamp(lit, 0.0f, 1.0f);
    }
    out.color[0] = f32(source.getAlpha()) * SColorf::FromByte;
}

// A point is inside a plane when its dot product with the row is 0 or less. Row 0 keeps z >= -w
// and row 1 keeps z <= w; the others bound x, then y. The first two rows stand in the opposite
// order to the first two bits of classify, so a row number cannot serve as a bit number.
const f32 CCorvidVertexPipeline::ClipPlanes[6][4] = {
    {0, 0, -1, -1}, {0, 0, 1, -1}, {1, 0, 0, -1}, {-1, 0, 0, -1}, {0, 1, 0, -1}, {0, -1, 0, -1},
};

void CCorvidVertexPipeline::setViewport(const core::rect<s32>& viewport)
{
    const f32 x0 = f32(viewport.UpperLeftCorner.X), y0 = f32(viewport.UpperLeftCorner.Y);
    const f32 x1 = f32(viewport.LowerRightCorner.X), y1 = f32(viewport.LowerRightCorner.Y);
    // The 0.75 keeps every projected vertex far enough inside for the fill rule.
    scaleX_ = (x1 - x0 - 0.75f) * 0.5f;
    // Negative because clip space has y upwards and screen rows run downwards. For a height of 480
    // starting at 0 the scale is -239.625 and the offset 239.5, so y runs from -0.125 at the top
    // to 479.125 at the bottom.
    scaleY_ = -(y1 - y0 - 0.75f) * 0.5f;
    offsetX_ = (x0 + x1) * 0.5f - 0.5f;
    offsetY_ = (y0 + y1) * 0.5f - 0.5f;
}

// Colours and light vectors are multiplied by 1/w, so that they can be interpolated linearly
// across the screen and divided by the interpolated 1/w afterwards: with w = 2, a colour of 0.8 is
// stored as 0.4. z is stored undivided. Texture coordinates are left to drawTriangle, because
// their scale depends on the level chosen there.
void CCorvidVertexPipeline::project(SCorvidClipVertex& v) const
{
    const f32 w = v.position[3];
    v.screen.x = (v.position[0] / w) * scaleX_ + offsetX_;
    v.screen.y = (v.position[1] / w) * scaleY_ + offsetY_;
    v.screen.z = v.position[2];
    v.screen.iw = 1.0f / w;
    for (u32 i = 0; i < 4; ++i)
        v.screen.color[i] = v.color[i] * v.screen.iw;
    for (u32 i = 0; i < 3; ++i)
        v.screen.light[i] = v.light[i] * v.screen.iw;
    v.projected = true;
}

// Fills one cache slot from the source vertex; the index must already be checked, as fetch does.
void CCorvidVertexPipeline::transform(u32 index, SCorvidClipVertex& out) const
{
    const core::matrix4& m = state_->worldViewProjection;
    // Bare positions carry no colour, normal or coordinates, so this path must return before the
    // array is read as SVertex.
    if (positionsOnly_)
    {
        const auto* position = reinterpret_cast<const core::vector3df*>(vertices_ + size_t(index) * pitch_);
        out = SCorvidClipVertex();
        for (u32 i = 0; i < 4; ++i)
            out.position[i] = position->X * m[i] + position->Y * m[4 + i] + position->Z * m[8 + i] + m[12 + i];
        classify(out);
        return;
    }
    const auto* source = reinterpret_cast<const SVertex*>(vertices_ + size_t(index) * pitch_);
    const f32 x = source->position.X, y = source->position.Y, z = source->position.Z;
    for (u32 i = 0; i < 4; ++i)
        out.position[i] = x * m[i] + y * m[4 + i] + z * m[8 + i] + m[12 + i];
    const SColor color = source->color;
    core::vector3df normal = source->normal;
    core::vector3df world = source->position;
    // World-space values serve the lighting and the sphere map, so the work is skipped when
    // neither can be in use. A null world matrix leaves the vertex as it is.
    if (material_->Lighting || state_->textureStage)
    {
        if (state_->world)
        {
            normal = times(normal, *state_->world, false);
            world = times(world, *state_->world, true);
        }
        if (state_->normalizeNormals)
            normal = normalized(normal);
    }
    if (material_->Lighting)
        light(out, world, normal, color);
    else
        colorChannels(color, out.color);

    // Both pairs start as the first one, so a format without a second pair still has defined
    // values there. Tangent vertices lend the tangent's X and Y as the second pair unless the
    // extras are in use.
    core::vector2df pairs[2] = {source->texCoords, source->texCoords};
    if (vertexType_ == VERTEX_TWO_COORDS)
        pairs[1] = reinterpret_cast<const SVertexTwoCoords*>(source)->texCoords2;
    else if (vertexType_ == VERTEX_TANGENTS && !state_->vertexExtras)
    {
        const auto* tangents = reinterpret_cast<const SVertexTangents*>(source);
        pairs[1] = core::vector2df(tangents->tangent.X, tangents->tangent.Y);
    }
    for (u32 j = 0; j < 2; ++j)
    {
        f32 s = pairs[j].X, t = pairs[j].Y;
        if (state_->textureStage && state_->sphereMap[j])
        {
            const core::matrix4& v = state_->view;
            // The vector halfway between the normal and the direction to the eye is measured along
            // the view's x and y axes, and -1..1 is mapped to 0..1. A half vector at right angles
            // to both axes lands in the middle, at (0.5, 0.5).
            const core::vector3df half = normalized(normalized(state_->eye - world) + normal);
            s = (half.dotProduct({v[0], v[4], v[8]}) + 1.0f) * 0.5f;
            t = (half.dotProduct({v[1], v[5], v[9]}) + 1.0f) * 0.5f;
        }
        if (const core::matrix4* tm = state_->textureMatrix[j])
        {
            // The new s waits in ts because t is still computed from the old one. Elements 8 and 9
            // hold the translation.
            const f32 ts = (*tm)[0] * s + (*tm)[4] * t + (*tm)[8];
            t = (*tm)[1] * s + (*tm)[5] * t + (*tm)[9];
            s = ts;
        }
        // Wrapping comes after the matrix, so a coordinate that the matrix moves to 1.5 is still
        // cut to 1 in a clamping mode.
        out.tex[j][0] = wrapCoordinate(s, material_->TextureLayer[j].TextureWrapU);
        out.tex[j][1] = wrapCoordinate(t, material_->TextureLayer[j].TextureWrapV);
    }

    // The light vector in the tangent frame turned into world space; without a light the flat (0.5, 0.5, 0.5)
    // leaves the map's own shading.
    out.light[0] = out.light[1] = out.light[2] = 0.5f;
    if (vertexType_ == VERTEX_TANGENTS && state_->vertexExtras && state_->lightCount > 0)
    {
        const auto* tangents = reinterpret_cast<const SVertexTangents*>(source);
        // The normal is taken from the source again because the local one may already be in world
        // space, and the loop below would turn it twice.
        core::vector3df frame[3] = {tangents->tangent, tangents->binormal, source->normal};
        if (state_->world)
            for (core::vector3df& axis : frame)
                axis = times(axis, *state_->world, false);
        core::vector3df sum(0.0f, 0.0f, 0.0f);
        // No more than the first two lights count; their directions are added up before the sum is
        // normalized.
        for (u32 i = 0; i < std::min(state_->lightCount, 2u); ++i)
        {
            const SCorvidLight& l = state_->lights[i];
            if (!l.on)
                continue;
            const core::vector3df toLight = normalized(l.type == LIGHT_DIRECTIONAL ? l.position : l.position - world);
            sum += core::vector3df(frame[0].dotProduct(toLight), frame[1].dotProduct(toLight),
                                   frame[2].dotProduct(toLight));
        }
        const f32 length = std::sqrt(sum.dotProduct(sum));
        // Lights from opposite sides can cancel out, and the flat value then stays. Otherwise the
        // unit vector is packed into 0..1: a sum of (0, 0, 2) has length 2 and gives (0.5, 0.5,
        // 1).
        if (length > 0.0f)
        {
            out.light[0] = sum.X * (0.5f / length) + 0.5f;
            out.light[1] = sum.Y * (0.5f / length) + 0.5f;
            out.light[2] = sum.Z * (0.5f / length) + 0.5f;
        }
    }

    // Has to come last: for a vertex inside all planes it calls project, which reads the colour
    // and light written above.
    classify(out);
}

// Sets a bit for each plane the vertex is inside of. Comparisons with NaN are false, so a vertex
// with a NaN position misses bits and is not projected here.
void CCorvidVertexPipeline::classify(SCorvidClipVertex& out) const
{
    const f32 w = out.position[3];
    out.inside = (w >= out.position[2] ? 1u : 0u) | (w >= -out.position[2] ? 2u : 0u) |
                 (w >= out.position[0] ? 4u : 0u) | (w >= -out.position[0] ? 8u : 0u) |
                 (w >= out.position[1] ? 16u : 0u) | (w >= -out.position[1] ? 32u : 0u);
    // The slot may hold a vertex from an earlier draw, so the flag is cleared before project can
    // set it.
    out.projected = false;
    if (out.inside == AllInside)
        project(out);
}

// Gives hints to the processor and changes no result. The range test comes first so that no
// address is formed beyond the arrays.
void CCorvidVertexPipeline::prefetch(u32 index) const
{
    if (index >= vertexCount_)
        return;
    __builtin_prefetch(vertices_ + size_t(index) * pitch_);
    __builtin_prefetch(&stamps_[index]);
    __builtin_prefetch(&transformed_[index], 1);
}

// Returns the transformed vertex, or null for an index beyond the vertex count. The pointer stays
// good for the whole draw, because the cache grows in prepare alone.
const SCorvidClipVertex* CCorvidVertexPipeline::fetch(u32 index)
{
    if (index >= vertexCount_)
        return nullptr;
    // A slot belongs to this draw when its stamp equals the current one, so a vertex shared by six
    // triangles is transformed once.
    if (stamps_[index] != stamp_)
    {
        transform(index, transformed_[index]);
        stamps_[index] = stamp_;
    }
    return &transformed_[index];
}

// Cuts a convex polygon against one plane and returns the new vertex count. For each edge it
// writes the crossing point, if there is one, and then the end vertex, if that is inside. The two
// arrays must not overlap, since a cut can write more vertices than were read so far.
u32 CCorvidVertexPipeline::clipToPlane(SCorvidClipVertex* destination, const SCorvidClipVertex* source, u32 count,
                                       u32 plane)
{
    if (count == 0)
        return 0;
    const f32* p = ClipPlanes[plane];
    u32 emitted = 0;
    for (u32 k = 0; k < count; ++k)
    {
        // Edges from vertex 0 to 1, ..., and last back to 0: the current vertex runs 1, 2, ..., 0.
        const SCorvidClipVertex* current = &source[(k + 1) % count];
        const SCorvidClipVertex* previous = &source[k];
        const f32 dp = planeDot(p, previous->position);
        const f32 dc = planeDot(p, current->position);
        // A distance of 0 counts as inside. An edge that comes from outside and ends exactly on
        // the plane therefore writes its end twice, once as the crossing with t = 1 and once as
        // the vertex.
        if ((dc <= 0.0f) != (dp <= 0.0f))
        {
            f32 difference[4];
            for (u32 i = 0; i < 4; ++i)
                difference[i] = previous->position[i] - current->position[i];
            // The fraction of the way from previous to current. For the plane x <= w, going from x
            // = 0 to x = 3 with w = 1 gives distances -1 and 2, so t is -1 / -3 = 1/3 and the new
            // x is 1. One distance is above 0 and the other is not, so they differ.
            const f32 t = dp / planeDot(p, difference);
            SCorvidClipVertex& out = destination[emitted++];
            auto lerp = [t](f32 a, f32 b) { return a + t * (b - a); };
            for (u32 i = 0; i < 4; ++i)
                out.position[i] = lerp(previous->position[i], current->position[i]);
            for (u32 j = 0; j < 2; ++j)
                for (u32 i = 0; i < 2; ++i)
                    out.tex[j][i] = lerp(previous->tex[j][i], current->tex[j][i]);
            for (u32 i = 0; i < 4; ++i)
                out.color[i] = lerp(previous->color[i], current->color[i]);
            for (u32 i = 0; i < 3; ++i)
                out.light[i] = lerp(previous->light[i], current->light[i]);
            // The new point has no screen position yet. Its inside bits are not set either, so
            // code after clipping must not rely on them.
            out.projected = false;
        }
        if (dc <= 0.0f)
        {
            destination[emitted] = *current;
            destination[emitted++].projected = false;
        }
    }
    return emitted;
}

u32 CCorvidVertexPipeline::clipToFrustum(SCorvidClipVertex* a, SCorvidClipVertex* b)
{
    u32 count = 3;
    for (u32 plane = 0; plane < 6; ++plane)
    {
        // The buffers swap roles with each plane. After six planes the result is back in a, where
        // clipAndProject looks for it; another number of planes could leave it in b. An early
        // return needs no such care, as its caller drops the polygon.
        SCorvidClipVertex* from = plane % 2 == 0 ? a : b;
        SCorvidClipVertex* to = plane % 2 == 0 ? b : a;
        count = clipToPlane(to, from, count, plane);
        if (count <= 2)
            return count;
    }
    return count;
}

// Leaves the polygon in polygon_ and a copy of its screen vertices in screen_, and returns the
// vertex count or 0 for nothing to draw. A triangle can gain one vertex at each of the six planes,
// so the count reaches 9 at most.
u32 CCorvidVertexPipeline::clipAndProject(const SCorvidClipVertex* a, const SCorvidClipVertex* b,
                                          const SCorvidClipVertex* c)
{
    // A bit missing from all three vertices means that they lie beyond the same plane, so the
    // triangle cannot be seen. With three masks of 0x3B, all are past x = w and no clipping is
    // needed.
    if (((a->inside | b->inside | c->inside) & AllInside) != AllInside)
        return 0;
    u32 count = 3;
    if ((a->inside & b->inside & c->inside) == AllInside)
    {
        // Inside all planes: the vertices were projected when they were transformed.
        polygon_[0] = a;
        polygon_[1] = b;
        polygon_[2] = c;
    }
    else
    {
        // Copies, because the cached vertices may belong to other triangles that need them uncut.
        clipA_[0] = *a;
        clipA_[1] = *b;
        clipA_[2] = *c;
        count = clipToFrustum(clipA_, clipB_);
        if (count <= 2)
            return 0;
        for (u32 i = 0; i < count; ++i)
        {
            if (!clipA_[i].projected)
                project(clipA_[i]);
            polygon_[i] = &clipA_[i];
        }
    }
    for (u32 i = 0; i < count; ++i)
    {
        const SCorvidClipVertex& v = *polygon_[i];
        // Written as a negation so that a NaN w fails too. A position of all zeros passes every
        // comparison in classify and is then divided by w = 0; it is dropped here.
        if (!(v.position[3] > 0.0f) || !std::isfinite(v.screen.x) || !std::isfinite(v.screen.y) ||
            !std::isfinite(v.screen.iw))
            return 0;
        // drawTriangle writes texture coordinates into these copies, and they differ from triangle
        // to triangle.
        screen_[i] = v.screen;
    }
    return count;
}

// Draws without culling and without setting textures. The polygon goes out as a fan around vertex
// 0: five vertices give (0,1,2), (0,2,3) and (0,3,4).
u32 CCorvidVertexPipeline::drawPlain(ICorvidTriangleRenderer& renderer, const SCorvidClipVertex& a,
                                     const SCorvidClipVertex& b, const SCorvidClipVertex& c)
{
    const u32 count = clipAndProject(&a, &b, &c);
    for (u32 k = 1; k + 1 < count; ++k)
        renderer.drawTriangle(screen_[0], screen_[k], screen_[k + 1]);
    return count < 3 ? 0 : count - 2;
}

// Works from its own matrix and end points and does not touch the vertex cache, so it needs no
// prepare. It does overwrite clipA_ and clipB_.
u32 CCorvidVertexPipeline::drawLine(ICorvidTriangleRenderer& renderer, const core::matrix4& m,
                                    const core::vector3df& start, const core::vector3df& end, const f32 (&color)[4])
{
    const core::vector3df* ends[2] = {&start, &end};
    for (u32 k = 0; k < 2; ++k)
    {
        clipA_[k] = SCorvidClipVertex();
        const core::vector3df& p = *ends[k];
        for (u32 i = 0; i < 4; ++i)
            clipA_[k].position[i] = p.X * m[i] + p.Y * m[4 + i] + p.Z * m[8 + i] + m[12 + i];
    }
    // A segment is a polygon of two vertices: each plane's walk runs from 0 to 1 and back.
    u32 count = 2;
    SCorvidClipVertex* points = clipA_;
    for (u32 plane = 0; plane < 6 && count > 1; ++plane)
    {
        SCorvidClipVertex* to = points == clipA_ ? clipB_ : clipA_;
        // A plane that cuts the segment turns two points into three, as the crossing is written on
        // the way out and again on the way back. The count can therefore exceed 2 afterwards.
        count = clipToPlane(to, points, count, plane);
        points = to;
    }
    if (count <= 1)
        return 0;
    for (u32 i = 0; i < count; ++i)
    {
        project(points[i]);
        if (!(points[i].position[3] > 0.0f) || !std::isfinite(points[i].screen.x) ||
            !std::isfinite(points[i].screen.y) || !std::isfinite(points[i].screen.iw))
            return 0;
        // Has to follow project, which writes the same fields. The colour goes in as given,
        // without the factor 1/w.
        for (u32 c = 0; c < 4; ++c)
            points[i].screen.color[c] = color[c];
    }
    for (u32 i = 0; i + 1 < count; ++i)
        renderer.drawLine(points[i].screen, points[i + 1].screen);
    return count - 1;
}

u32 CCorvidVertexPipeline::drawTriangle(ICorvidTriangleRenderer& renderer, const SCorvidClipVertex* a,
                                        const SCorvidClipVertex* b, const SCorvidClipVertex* c)
{
    // An area of 0 is culled by either flag, and with both flags set nothing is drawn.
    auto culled = [this](f32 area)
    { return (material_->BackfaceCulling && area <= 0.0f) || (material_->FrontfaceCulling && area >= 0.0f); };
    // A triangle inside all planes is drawn from its own projected vertices, which decide its facing as below:
    // a culled one is left before anything is copied.
    if ((a->inside & b->inside & c->inside) == AllInside && culled(screenArea(a->screen, b->screen, c->screen)))
        return 0;
    const u32 count = clipAndProject(a, b, c);
    if (count == 0)
        return 0;
    SCorvidVertex* screen = screen_;
    // The first fan triangle with an area decides culling and the level of detail: a vertex on a clip plane
    // can make the first three coincide.
    u32 first = 1;
    f32 area = 0.0f;
    for (; first + 1 < count; ++first)
    {
        area = screenArea(screen[0], screen[first], screen[first + 1]);
        if (area != 0.0f)
            break;
    }
    // No triangle of the fan has an area. Going back to 1 keeps first + 1 a valid index below; the
    // ratio for the level is then not finite, and levelOfDetail answers 0.
    if (first + 1 == count)
        first = 1;
    if (culled(area))
        return 0;

    if (pairs_ > 0)
        for (u32 m = 0; m < 2; ++m)
        {
            // Without a second pair, the second stage reads the first.
            const u32 pair = std::min(m, pairs_ - 1);
            // Null when the layer has no texture or one of another class; the renderer is then
            // told to use none for this stage.
            const CCorvidTexture* corvid = layerTextures_[m];
            if (!corvid)
            {
                renderer.setTexture(m, nullptr, 0);
                continue;
            }
            const f32(&ta)[2] = polygon_[0]->tex[pair];
            const f32(&tb)[2] = polygon_[first]->tex[pair];
            const f32(&tc)[2] = polygon_[first + 1]->tex[pair];
            const f32 texArea = (tb[0] - ta[0]) * (tc[1] - ta[1]) - (tc[0] - ta[0]) * (tb[1] - ta[1]);
            // Compares the texels covered with the pixels covered, both as doubled areas. For a
            // 256 x 256 texture the factor is 19660.8; a triangle over half the texture (texArea
            // 1) with screen legs of 64 pixels has area 4096, so the ratio is 4.8 and the level 2.
            const s32 level = levelOfDetail(texArea * corvid->getLodFactor() * (1.0f / area));
            renderer.setTexture(m, material_->TextureLayer[m].Texture, level);
            // The renderer gets the level unclamped, negative when the texture is magnified, while
            // the size used for scaling comes from the level kept to 0..7.
            const SCorvidTextureLevel& chosen = corvid->getLevel(u32(std::clamp(level, 0, 7)));
            // Coordinates become texels of the chosen level. The 0.25 keeps a coordinate of 1
            // within the last texel: a width of 64 gives 63.75.
            const f32 width = f32(chosen.width) - 0.25f, height = f32(chosen.height) - 0.25f;
            for (u32 i = 0; i < count; ++i)
            {
                const SCorvidClipVertex& v = *polygon_[i];
                screen[i].tex[m][0] = v.tex[pair][0] * width * screen[i].iw;
                screen[i].tex[m][1] = v.tex[pair][1] * height * screen[i].iw;
            }
        }
    for (u32 k = 1; k + 1 < count; ++k)
        renderer.drawTriangle(screen[0], screen[k], screen[k + 1]);
    return count - 2;
}

// Stores pointers to the material, state and vertices, not copies, so they must outlive the draw.
// On false the members are unchanged and the caller draws nothing.
bool CCorvidVertexPipeline::prepare(const SMaterial& material, const SCorvidDrawState& state, const void* vertices,
                                    u32 vertexCount, u32 pitch, EVertexType vertexType)
{
    if (!vertices || pitch == 0)
        return false;
    material_ = &material;
    state_ = &state;
    vertices_ = static_cast<const u8*>(vertices);
    vertexCount_ = vertexCount;
    pitch_ = pitch;
    vertexType_ = vertexType;
    // The cast is done once for the draw rather than for each triangle.
    for (u32 m = 0; m < 2; ++m)
        layerTextures_[m] = dynamic_cast<const CCorvidTexture*>(material.TextureLayer[m].Texture);
    // The arrays grow but never shrink. New slots get stamp 0, which no draw uses, so they count
    // as not yet transformed.
    if (transformed_.size() < vertexCount)
    {
        transformed_.resize(vertexCount);
        stamps_.resize(vertexCount, 0);
    }
    // A new stamp makes the whole cache stale without touching it. When the counter wraps to 0,
    // old stamps could match again, so they are all cleared and counting restarts at 1.
    if (++stamp_ == 0)
    {
        std::fill(stamps_.begin(), stamps_.end(), 0u);
        stamp_ = 1;
    }
    return true;
}

// Returns the number of triangles handed to the renderer, which clipping can raise above
// primitiveCount and culling can lower to 0.
u32 CCorvidVertexPipeline::draw(ICorvidTriangleRenderer& renderer, const SMaterial& material,
                                const SCorvidDrawState& state, const void* vertices, u32 vertexCount,
                                const void* indices, u32 primitiveCount, EVertexType vertexType,
                                EPrimitiveType primitiveType, EIndexType indexType)
{
    if (primitiveCount == 0 || !prepare(material, state, vertices, vertexCount, getVertexPitch(vertexType), vertexType))
        return 0;
    positionsOnly_ = false;
    // With one pair both texture stages read pair 0. Asking for two from standard vertices gives
    // the second stage its own copy, which has been through its own texture matrix and sphere map.
    pairs_ = vertexType == VERTEX_STANDARD && !state.twoPairsFromStandard ? 1 : 2;
    return walk(renderer, indices, primitiveCount, primitiveType, indexType);
}

// Three positions make a triangle and a remainder is ignored: 8 positions give 2 triangles. The
// vertex type passed on is not used to read them, as positionsOnly_ sends transform down its short
// path.
u32 CCorvidVertexPipeline::drawPositions(ICorvidTriangleRenderer& renderer, const SMaterial& material,
                                         const SCorvidDrawState& state, const core::vector3df* positions, u32 count)
{
    if (count < 3 || !prepare(material, state, positions, count, sizeof(core::vector3df), VERTEX_STANDARD))
        return 0;
    positionsOnly_ = true;
    pairs_ = 0;
    return walk(renderer, nullptr, count / 3, PRIMITIVE_TRIANGLES, INDEX_16_BIT);
}

// primitiveCount counts triangles, or quads for the two quad types. The index list must be long
// enough for it, since its length is not known here; the vertex numbers read from it are checked
// in fetch.
u32 CCorvidVertexPipeline::walk(ICorvidTriangleRenderer& renderer, const void* indices, u32 primitiveCount,
                                EPrimitiveType primitiveType, EIndexType indexType)
{
    auto indexAt = [&](u32 position) -> u32
    {
        // Without an index list the vertices are taken in order.
        if (!indices)
            return position;
        if (indexType == INDEX_32_BIT)
            return static_cast<const u32*>(indices)[position];
        return static_cast<const u16*>(indices)[position];
    };
    u32 drawn = 0;
    auto triangle = [&](u32 p0, u32 p1, u32 p2)
    {
        const SCorvidClipVertex* a = fetch(indexAt(p0));
        const SCorvidClipVertex* b = fetch(indexAt(p1));
        const SCorvidClipVertex* c = fetch(indexAt(p2));
        // An index out of range costs its own triangle and the rest are still drawn.
        if (a && b && c)
            drawn += drawTriangle(renderer, a, b, c);
    };
    for (u32 i = 0; i < primitiveCount; ++i)
    {
        switch (primitiveType)
        {
        case PRIMITIVE_TRIANGLES:
            // The indices jump about the vertices: ask for those of a few triangles on early.
            if (i + PrefetchAhead < primitiveCount)
                for (u32 k = 0; k < 3; ++k)
                    prefetch(indexAt(3 * (i + PrefetchAhead) + k));
            triangle(3 * i, 3 * i + 1, 3 * i + 2);
            break;
        case PRIMITIVE_TRIANGLE_STRIP:
            // Every second strip triangle turns the other way; swapping two vertices keeps the winding.
            if (i % 2 == 0)
                triangle(i, i + 1, i + 2);
            else
                triangle(i + 1, i, i + 2);
            break;
        case PRIMITIVE_TRIANGLE_FAN:
            // All triangles share vertex 0, so n of them need n + 2 vertices.
            triangle(0, i + 1, i + 2);
            break;
        case PRIMITIVE_QUAD_STRIP:
            // Each step moves on by two vertices, and the second triangle is ordered to keep the
            // winding of the first: step 1 gives (2,3,4) and (3,5,4).
            triangle(2 * i, 2 * i + 1, 2 * i + 2);
            triangle(2 * i + 1, 2 * i + 3, 2 * i + 2);
            break;
        case PRIMITIVE_QUADS:
            // Quads share no vertices; both halves start at the first corner, so quad 1 gives
            // (4,5,6) and (4,6,7).
            triangle(4 * i, 4 * i + 1, 4 * i + 2);
            triangle(4 * i, 4 * i + 2, 4 * i + 3);
            break;
        default:
            // Other primitive types end the walk at the first primitive, before anything is drawn.
            return 0;
        }
    }
    return drawn;
}

} // namespace kel::video
