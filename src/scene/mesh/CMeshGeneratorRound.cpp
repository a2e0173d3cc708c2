/*
 * Builds cylinders and cones standing on y = 0 along the Y axis, and an arrow made of one of each.
 * A tesselation of T gives 2T sides, because points are placed at whole and at half steps; oblique
 * shifts the upper end along X. Vertices are appended in a fixed order and the index formulas
 * depend on it, so the two must change together.
 */
#include "scene/mesh/CMeshGenerator.h"

#include <algorithm>
#include <cmath>

namespace kel::scene
{

namespace
{
constexpr f32 TwoPi = 6.2831855f;

core::vector3df normalised(core::vector3df v) { return v.normalize(); }

// The cast to 16 bits loses nothing as long as callers limit their tesselation first, as both
// shapes do.
void addTriangles(core::array<u16>& indices, std::initializer_list<u32> corners)
{
    for (u32 corner : corners)
        indices.push_back(u16(corner));
}
} // namespace

IMesh* CMeshGenerator::createCylinderMesh(f32 radius, f32 length, u32 tesselation, video::SColor color, bool closeTop,
                                          f32 oblique) const
{
    // 4(T + 1) + 2 vertices must fit 16-bit indices; a tesselation of 0 has no step.
    const u32 t = std::clamp<u32>(tesselation, 1, 16382);
    const f32 rec = 1.0f / f32(t);
    const f32 step = rec * TwoPi;
    const f32 halfStep = step * 0.5f;
    const f32 halfRec = rec * 0.5f;

    RefPtr<SolidBuffer> buffer = makeRef<SolidBuffer>();
    buffer->vertices.reallocate(4 * (t + 1) + 1 + (closeTop ? 1 : 0));
    // The wall has 2T + 1 quads of 6 indices, the bottom 2T + 1 triangles of 3, and a closed top
    // the same again, hence 9 or 12 per side.
    buffer->indices.reallocate((2 * t + 1) * (closeTop ? 12 : 9));
    auto add = [&](f32 x, f32 y, f32 z, const core::vector3df& normal, f32 u, f32 v) {
        buffer->vertices.push_back(video::SVertex({x, y, z}, normal, color, {u, v}));
    };
    f32 u = 0;
    // A pass adds a bottom and a top vertex at the whole step, then the same at the half step, so
    // even numbers lie at the bottom and odd ones at the top. Running up to i = t repeats the
    // starting angle with u near 1, so the texture need not run backwards over the last side.
    for (u32 i = 0; i <= t; ++i)
    {
        const f32 a = f32(i) * step;
        const f32 x = std::cos(a) * radius, z = std::sin(a) * radius;
        add(x, 0, z, normalised({x, 0, z}), u, 0);
        add(oblique + x, length, z, normalised({oblique + x, length, z}), u, 1);
        const f32 a2 = halfStep + a;
        const f32 x2 = std::cos(a2) * radius, z2 = std::sin(a2) * radius;
        const f32 ua = halfRec + u;
        add(x2, 0, z2, normalised({x2, 0, z2}), ua, 0);
        add(oblique + x2, length, z2, normalised({oblique + x2, length, z2}), ua, 1);
        u += rec;
    }
    // Taken before the centre is added, so it is that centre's index.
    const u32 bottom = buffer->vertices.size();
    add(0, 0, 0, {0, -1, 0}, 1, 1);
    const u32 top = bottom + 1;
    if (closeTop)
        add(oblique, length, 0, {0, 1, 0}, 0, 0);

    core::array<u16>& indices = buffer->indices;
    // Quad k joins pair k to pair k + 1: k = 0 gives (2, 0, 1) and (2, 1, 3).
    for (u32 k = 0; k < 2 * t; ++k)
        addTriangles(indices, {2 * k + 2, 2 * k, 2 * k + 1, 2 * k + 2, 2 * k + 1, 2 * k + 3});
    addTriangles(indices, {0, 4 * t, 4 * t + 1, 0, 4 * t + 1, 1});
    for (u32 k = 0; k < 2 * t; ++k)
        addTriangles(indices, {bottom, 2 * k, 2 * k + 2});
    addTriangles(indices, {bottom, 4 * t, 0});
    if (closeTop)
    {
        // The top fan uses the odd vertices and winds the opposite way to the bottom fan, so that
        // it faces up.
        for (u32 k = 0; k < 2 * t; ++k)
            addTriangles(indices, {2 * k + 1, top, 2 * k + 3});
        addTriangles(indices, {4 * t + 1, top, 1});
    }
    buffer->recalculateBoundingBox();
    return meshOf(*buffer, true);
}

IMesh* CMeshGenerator::createConeMesh(f32 radius, f32 length, u32 tesselation, video::SColor colorTop,
                                      video::SColor colorBottom, f32 oblique) const
{
    // 2T + 2 vertices must fit 16-bit indices; a tesselation of 0 has no ring.
    const u32 t = std::clamp<u32>(tesselation, 1, 32767);
    const f32 step = TwoPi / f32(t);
    const f32 halfStep = step * 0.5f;

    RefPtr<SolidBuffer> buffer = makeRef<SolidBuffer>();
    // Unlike the cylinder, the ring has no repeated seam vertex: all texture coordinates are zero,
    // so the closing triangles can return to vertex 0.
    for (u32 i = 0; i < t; ++i)
    {
        const f32 a = f32(i) * step;
        for (f32 angle : {a, halfStep + a})
        {
            const core::vector3df position(std::cos(angle) * radius, 0, std::sin(angle) * radius);
            buffer->vertices.push_back(video::SVertex(position, normalised(position), colorTop, {0, 0}));
        }
    }
    // The ring holds exactly 2T vertices, so the apex and the base centre follow at these indices.
    const u32 apex = 2 * t, bottom = 2 * t + 1;
    buffer->vertices.push_back(video::SVertex({oblique, length, 0}, {0, 1, 0}, colorTop, {0, 0}));
    buffer->vertices.push_back(video::SVertex({0, 0, 0}, {0, -1, 0}, colorBottom, {0, 0}));
    core::array<u16>& indices = buffer->indices;
    for (u32 k = 0; k + 1 < 2 * t; ++k)
        addTriangles(indices, {k, apex, k + 1});
    addTriangles(indices, {2 * t - 1, apex, 0});
    for (u32 k = 0; k + 1 < 2 * t; ++k)
        addTriangles(indices, {bottom, k, k + 1});
    addTriangles(indices, {bottom, 2 * t - 1, 0});
    buffer->recalculateBoundingBox();
    return meshOf(*buffer, true);
}

IMesh* CMeshGenerator::createArrowMesh(u32 tesselationCylinder, u32 tesselationCone, f32 height, f32 cylinderHeight,
                                       f32 widthCylinder, f32 widthCone, video::SColor colorCylinder,
                                       video::SColor colorCone) const
{
    // The width is passed as a radius. The shaft's top stays open because the head's base sits
    // there.
    RefPtr<IMesh> shaft =
        adopt(createCylinderMesh(widthCylinder, cylinderHeight, tesselationCylinder, colorCylinder, false, 0.0f));
    // The head takes up the remaining height: for 10 in total and a shaft of 6 it is 4 long, and
    // lifting it by 6 below puts its tip at 10.
    RefPtr<IMesh> head =
        adopt(createConeMesh(widthCone, height - cylinderHeight, tesselationCone, colorCone, colorCylinder, 0.0f));
    // The shaft's buffers and then the head's, whatever kind of mesh the two calls made.
    RefPtr<CMesh> arrow = makeRef<CMesh>();
    for (u32 b = 0; b < shaft->getMeshBufferCount(); ++b)
        arrow->addMeshBuffer(shaft->getMeshBuffer(b));
    for (u32 b = 0; b < head->getMeshBufferCount(); ++b)
    {
        IMeshBuffer* buffer = head->getMeshBuffer(b);
        for (u32 v = 0; v < buffer->getVertexCount(); ++v)
            buffer->getPosition(v).Y += cylinderHeight;
        buffer->setDirty(BUFFER_VERTEX);
        // Moving the vertices made the buffer's box stale, and the arrow's own box is later joined
        // from these stored boxes.
        buffer->recalculateBoundingBox();
        arrow->addMeshBuffer(buffer);
    }
    arrow->setHardwareMappingHint(HARDWARE_MAPPING_STATIC, BUFFER_VERTEX_AND_INDEX);
    arrow->recalculateBoundingBox();
    return arrow.release();
}

} // namespace kel::scene
