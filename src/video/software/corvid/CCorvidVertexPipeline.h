#pragma once

#include "ICorvidTriangleRenderer.h"
#include "kel/core/SColor.h"
#include "kel/core/matrix4.h"
#include "kel/video/EIndexType.h"
#include "kel/video/EPrimitiveType.h"
#include "kel/video/SLight.h"
#include "kel/video/SVertex.h"

#include <vector>

namespace kel::video
{

struct SMaterial;
class CCorvidTexture;

/// A vertex in clip space with the screen record the renderers read once it is projected.
struct SCorvidClipVertex
{
    f32 position[4] = {0, 0, 0, 1};
    f32 tex[2][2] = {{0, 0}, {0, 0}};
    /// Alpha, red, green, blue in 0..1.
    f32 color[4] = {1, 1, 1, 1};
    /// In the tangent frame, each component mapped to 0..1.
    f32 light[3] = {0.5f, 0.5f, 0.5f};
    /// One bit per clip plane the vertex lies inside.
    u32 inside = 0;
    bool projected = false;
    SCorvidVertex screen;
};

/// Alpha, red, green, blue of `color` in 0..1: each channel byte times the single-precision 1/255.
inline void colorChannels(SColor color, f32 (&out)[4])
{
    out[0] = f32(color.getAlpha()) * SColorf::FromByte;
    out[1] = f32(color.getRed()) * SColorf::FromByte;
    out[2] = f32(color.getGreen()) * SColorf::FromByte;
    out[3] = f32(color.getBlue()) * SColorf::FromByte;
}

/// A dynamic light as the vertex stage reads it.
struct SCorvidLight
{
    bool on = true;
    ELightType type = LIGHT_POINT;
    f32 radiusSquared = 0.0f;
    f32 inverseRadius = 0.0f;
    f32 constantAttenuation = 0.0f;
    /// Position; for a directional light the direction towards the light.
    core::vector3df position;
    SColorf ambient, diffuse, specular;

    static SCorvidLight from(const SLight& light);
};

/// What a draw call takes of the driver's state: the combined transformation, the texture matrices, the
/// viewport mapping and whether the material asks for the per-vertex light vector.
struct SCorvidDrawState
{
    /// World, then view, then projection.
    core::matrix4 worldViewProjection;
    /// Texture matrices of layers 0 and 1; null where a layer's is not applied.
    const core::matrix4* textureMatrix[2] = {nullptr, nullptr};
    /// Light vectors and a copied second coordinate pair for tangent vertices.
    bool vertexExtras = false;
    /// Draws two coordinate pairs from standard vertices ("reflection_2layer").
    bool twoPairsFromStandard = false;
    /// Normals and world positions are worked out for generated coordinates and light vectors.
    bool textureStage = false;
    /// Sphere-map coordinates for layer 0 and layer 1 (with `textureStage`).
    bool sphereMap[2] = {false, false};
    /// The world matrix; null for the identity.
    const core::matrix4* world = nullptr;
    /// The view matrix and the eye position in world space, for sphere maps and highlights.
    core::matrix4 view;
    core::vector3df eye;
    const SCorvidLight* lights = nullptr;
    u32 lightCount = 0;
    SColorf ambientLight{0.0f, 0.0f, 0.0f, 0.0f};
    bool specularHighlights = false;
    bool normalizeNormals = false;
};

/// Transforms, clips, projects, culls and hands the triangles of one draw call to a renderer. Each used vertex
/// is transformed once per call; storage is kept across calls.
class CCorvidVertexPipeline
{
public:
    /// The clip planes as (a, b, c, d): inside where a x + b y + c z + d w <= 0.
    static const f32 ClipPlanes[6][4];

    /// Maps clip space to the pixels of `viewport`, which lies inside the render target.
    void setViewport(const core::rect<s32>& viewport);

    /// Draws the triangles of a triangle list, strip, fan, quad list or quad strip; other primitive types and
    /// triangles with an index outside the vertices draw nothing. Returns the triangles handed to the renderer.
    u32 draw(ICorvidTriangleRenderer& renderer, const SMaterial& material, const SCorvidDrawState& state,
             const void* vertices, u32 vertexCount, const void* indices, u32 primitiveCount, EVertexType vertexType,
             EPrimitiveType primitiveType, EIndexType indexType);

    /// Draws a triangle list of bare positions (no index list), as the shadow volumes come: no colour, no
    /// texture. Returns the triangles handed to the renderer.
    u32 drawPositions(ICorvidTriangleRenderer& renderer, const SMaterial& material, const SCorvidDrawState& state,
                      const core::vector3df* positions, u32 count);
    /// Clips, projects and draws the triangle of three clip-space vertices (positions and colours set) as a fan,
    /// neither culled nor textured. Returns the triangles handed to the renderer.
    u32 drawPlain(ICorvidTriangleRenderer& renderer, const SCorvidClipVertex& a, const SCorvidClipVertex& b,
                  const SCorvidClipVertex& c);
    /// Draws the segment from `start` to `end`, taken to clip space by `transformation` and clipped to the view
    /// volume, with the renderer's `drawLine`; `color` (alpha, red, green, blue in 0..1) is not divided by w.
    /// Returns the lines handed to the renderer.
    u32 drawLine(ICorvidTriangleRenderer& renderer, const core::matrix4& transformation, const core::vector3df& start,
                 const core::vector3df& end, const f32 (&color)[4]);

    /// Sets the inside bits from the position and projects a vertex that lies inside all six planes.
    void classify(SCorvidClipVertex& vertex) const;

    /// Clips a polygon of `count` vertices in `source` against one plane into `destination`; returns the count.
    static u32 clipToPlane(SCorvidClipVertex* destination, const SCorvidClipVertex* source, u32 count, u32 plane);
    /// Clips the triangle in `a` (three vertices, room for 12) against all six planes, using `b` as scratch;
    /// the result lies in `a`.
    static u32 clipToFrustum(SCorvidClipVertex* a, SCorvidClipVertex* b);

    /// Pixel position, 1/w, colour and light vector times 1/w.
    void project(SCorvidClipVertex& vertex) const;

private:
    const SCorvidClipVertex* fetch(u32 index);
    /// Asks the memory for what `fetch(index)` will read.
    void prefetch(u32 index) const;
    static constexpr u32 PrefetchAhead = 4;
    void transform(u32 index, SCorvidClipVertex& out) const;
    void light(SCorvidClipVertex& out, const core::vector3df& position, const core::vector3df& normal,
               SColor source) const;
    u32 drawTriangle(ICorvidTriangleRenderer& renderer, const SCorvidClipVertex* a, const SCorvidClipVertex* b,
                     const SCorvidClipVertex* c);
    /// Clips the triangle into `clipA_` and projects what is left; 0 when nothing visible remains.
    u32 clipAndProject(const SCorvidClipVertex* a, const SCorvidClipVertex* b, const SCorvidClipVertex* c);
    /// Takes the vertices of one call; false when there is nothing to draw.
    bool prepare(const SMaterial& material, const SCorvidDrawState& state, const void* vertices, u32 vertexCount,
                 u32 pitch, EVertexType vertexType);
    u32 walk(ICorvidTriangleRenderer& renderer, const void* indices, u32 primitiveCount, EPrimitiveType primitiveType,
             EIndexType indexType);

    f32 scaleX_ = 0, scaleY_ = 0, offsetX_ = 0, offsetY_ = 0;

    // Per call.
    const SMaterial* material_ = nullptr;
    const SCorvidDrawState* state_ = nullptr;
    const u8* vertices_ = nullptr;
    u32 vertexCount_ = 0;
    u32 pitch_ = 0;
    EVertexType vertexType_ = VERTEX_STANDARD;
    u32 pairs_ = 1;
    bool positionsOnly_ = false;

    // A vertex is transformed when its stamp is not the call's.
    std::vector<SCorvidClipVertex> transformed_;
    std::vector<u32> stamps_;
    u32 stamp_ = 0;
    SCorvidClipVertex clipA_[12], clipB_[12];
    /// The polygon of the triangle being drawn (its own vertices when nothing was clipped) and its screen
    /// records, which take the texel coordinates of the levels chosen for it.
    const SCorvidClipVertex* polygon_[12] = {};
    SCorvidVertex screen_[12];
    /// The material's layer textures as the driver's own, for the call.
    const CCorvidTexture* layerTextures_[2] = {nullptr, nullptr};
};

} // namespace kel::video
