#include "scene/mesh/CMeshGenerator.h"
#include "scene/mesh/VertexGrid.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace kel::scene
{

IMesh* CMeshGenerator::createVolumeLightMesh(u32 subdivideU, u32 subdivideV, video::SColor footColor,
                                             video::SColor tailColor, f32 lightDistance,
                                             const core::vector3df& lightDimensions) const
{
    // At most 12 (U + V) + 30 vertices, which 16-bit indices reach while U + V is at most 5458.
    const u32 su = std::min<u32>(subdivideU, 5458);
    const u32 sv = std::min<u32>(subdivideV, 5458 - su);
    const f32 hx = lightDimensions.X * 0.5f;
    const f32 hz = lightDimensions.Z * 0.5f;
    const f32 h = lightDimensions.Y;
    const f32 d = lightDistance * h;

    RefPtr<SolidBuffer> buffer = makeRef<SolidBuffer>();
    buffer->setHardwareMappingHint(HARDWARE_MAPPING_STATIC, BUFFER_VERTEX_AND_INDEX);
    buffer->vertices.reallocate(12 * (su + sv) + 6);
    buffer->indices.reallocate(12 * (su + sv) + 6);
    // Equal vertices share one record: the highest equal one already stored.
    VertexGrid grid(core::ROUNDING_ERROR_f32, 12 * (su + sv) + 6);
    auto addWelded = [&](const video::SVertex& vertex)
    {
        const std::optional<u32> found =
            grid.findHighest(vertex.position, [&](u32 i) { return buffer->vertices[i] == vertex; });
        if (found)
        {
            buffer->indices.push_back(u16(*found));
            return;
        }
        const u32 number = buffer->vertices.size();
        grid.insert(vertex.position, number);
        buffer->indices.push_back(u16(number));
        buffer->vertices.push_back(vertex);
    };
    auto foot = [&](f32 x, f32 z, f32 u, f32 v) { addWelded(video::SVertex(x, 0, z, 0, 0, 0, footColor, u, v)); };
    // The foot point moved by the tail length away from the light point (0, -d, 0) below the foot.
    auto tail = [&](f32 x, f32 z, f32 u, f32 v)
    {
        const f32 squared = x * x + d * d + z * z;
        core::vector3df position;
        if (squared == 0.0f)
            position = {x + h * x, h * d, z + h * z};
        else
        {
            const f64 length = std::sqrt(f64(squared));
            position = {f32(x + h * (x / length)), f32(h * (d / length)), f32(z + h * (z / length))};
        }
        addWelded(video::SVertex(position, {0, 0, 0}, tailColor, {u, v}));
    };

    foot(-hx, hz, 0, 1);
    foot(hx, hz, 1, 1);
    foot(hx, -hz, 1, 0);
    foot(hx, -hz, 1, 0);
    foot(-hx, -hz, 0, 0);
    foot(-hx, hz, 0, 1);

    const f32 stepX = lightDimensions.X * (1.0f / f32(su));
    f32 x = -hx, s = 0;
    for (u32 i = 0; i <= su; ++i)
    {
        foot(x, hz, s, 1);
        foot(x, -hz, s, 0);
        tail(x, hz, s, 1);
        foot(x, -hz, s, 0);
        tail(x, -hz, s, 0);
        tail(x, hz, s, 1);
        tail(-x, -hz, s, 1);
        foot(-x, -hz, s, 1);
        foot(-x, hz, s, 0);
        foot(-x, hz, s, 0);
        tail(-x, hz, s, 0);
        tail(-x, -hz, s, 1);
        s += 1.0f / f32(su);
        x += stepX;
    }
    const f32 stepZ = (1.0f / f32(sv)) * lightDimensions.Z;
    f32 z = -hz, t = 0;
    for (u32 j = 0; j <= sv; ++j)
    {
        foot(-hx, z, 0, t);
        foot(hx, z, 1, t);
        tail(hx, z, 1, t);
        tail(hx, z, 1, t);
        tail(-hx, z, 0, t);
        foot(-hx, z, 0, t);
        foot(hx, -z, 0, t);
        foot(-hx, -z, 1, t);
        tail(-hx, -z, 1, t);
        tail(-hx, -z, 1, t);
        tail(hx, -z, 0, t);
        foot(hx, -z, 0, t);
        t += 1.0f / f32(sv);
        z += stepZ;
    }

    video::SMaterial& material = buffer->getMaterial();
    material.MaterialType = video::MATERIAL_ONETEXTURE_BLEND;
    // The blend word read bit for bit: destination source alpha, source source colour, modulation 1x, alpha
    // from the texture. As a float it is a denormal, so it is made from its bits.
    material.MaterialTypeParam = std::bit_cast<f32>(u32(0x00002146));
    material.Lighting = false;
    material.ZWriteEnable = false;
    buffer->setDirty(BUFFER_VERTEX_AND_INDEX);
    buffer->recalculateBoundingBox();
    return meshOf(*buffer, false);
}

} // namespace kel::scene
