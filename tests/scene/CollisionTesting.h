#pragma once

// Fixtures for the collision tests: meshes made of given triangles, a double-precision judge of rays and
// spheres against triangles, and a closed room with a ramp.

#include "kel/core/RefPtr.h"
#include "kel/core/triangle3d.h"
#include "kel/scene/CDynamicMeshBuffer.h"
#include "kel/scene/CMesh.h"
#include "kel/scene/CMeshBuffer.h"
#include "kel/scene/IIndexBuffer.h"
#include "kel/scene/IVertexBuffer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace kel::test
{

using Triangles = std::vector<core::triangle3df>;

/// A mesh of one standard buffer holding the triangles, three vertices each, with 16- or 32-bit indices.
inline RefPtr<scene::CMesh> meshOf(const Triangles& triangles, video::EIndexType indexType = video::INDEX_16_BIT)
{
    auto mesh = makeRef<scene::CMesh>();
    const video::SVertex base(0, 0, 0, 0, 1, 0, video::SColor(0xFFFFFFFF), 0, 0);
    auto vertexAt = [&](const core::vector3df& p)
    {
        video::SVertex v = base;
        v.position = p;
        return v;
    };
    if (indexType == video::INDEX_16_BIT)
    {
        auto buffer = makeRef<scene::CMeshBuffer<video::SVertex>>();
        for (const core::triangle3df& t : triangles)
            for (const core::vector3df* p : {&t.A, &t.B, &t.C})
            {
                buffer->indices.push_back(u16(buffer->vertices.size()));
                buffer->vertices.push_back(vertexAt(*p));
            }
        buffer->recalculateBoundingBox();
        mesh->addMeshBuffer(buffer.get());
    }
    else
    {
        auto buffer = makeRef<scene::CDynamicMeshBuffer>(video::VERTEX_STANDARD, video::INDEX_32_BIT);
        for (const core::triangle3df& t : triangles)
            for (const core::vector3df* p : {&t.A, &t.B, &t.C})
            {
                buffer->getIndexBuffer().push_back(buffer->getVertexBuffer().size());
                buffer->getVertexBuffer().push_back(vertexAt(*p));
            }
        buffer->recalculateBoundingBox();
        mesh->addMeshBuffer(buffer.get());
    }
    mesh->recalculateBoundingBox();
    return mesh;
}

struct Vector
{
    f64 x, y, z;
    Vector(f64 ax, f64 ay, f64 az) : x(ax), y(ay), z(az) {}
    explicit Vector(const core::vector3df& v) : x(v.X), y(v.Y), z(v.Z) {}
    Vector operator+(const Vector& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector operator-(const Vector& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector operator*(f64 s) const { return {x * s, y * s, z * s}; }
    f64 dot(const Vector& o) const { return x * o.x + y * o.y + z * o.z; }
    Vector cross(const Vector& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    f64 length() const { return std::sqrt(dot(*this)); }
};

/// Where the segment crosses the plane of a triangle, as its parameter along the segment and the smallest
/// barycentric coordinate (how far inside the triangle it is, relative to its size; negative outside); none when
/// it misses the triangle by more than a thousandth of its size or runs parallel.
struct Crossing
{
    f64 along;
    f64 inside;
};

inline std::optional<Crossing> crossing(const Vector& start, const Vector& end, const core::triangle3df& triangle)
{
    const Vector a(triangle.A), b(triangle.B), c(triangle.C);
    const Vector d = end - start, e1 = b - a, e2 = c - a;
    const Vector p = d.cross(e2);
    const f64 det = e1.dot(p);
    if (std::fabs(det) < 1e-12 * d.length() * e1.cross(e2).length())
        return std::nullopt;
    const Vector s = start - a;
    const f64 u = s.dot(p) / det;
    const Vector q = s.cross(e1);
    const f64 v = d.dot(q) / det;
    const f64 t = e2.dot(q) / det;
    const f64 inside = std::min({u, v, 1 - u - v});
    if (inside < -1e-3 || t <= 0 || t >= 1)
        return std::nullopt;
    return Crossing{t, inside};
}

/// The distance from a point to a triangle, in double precision.
inline f64 distanceToTriangle(const Vector& p, const core::triangle3df& triangle)
{
    const Vector a(triangle.A), b(triangle.B), c(triangle.C);
    const Vector n = (b - a).cross(c - a);
    const f64 nn = n.dot(n);
    auto segment = [&](const Vector& from, const Vector& to)
    {
        const Vector e = to - from;
        const f64 t = std::clamp((p - from).dot(e) / e.dot(e), 0.0, 1.0);
        return (p - (from + e * t)).length();
    };
    if (nn > 0)
    {
        const Vector onPlane = p - n * ((p - a).dot(n) / nn);
        const bool inside = (b - a).cross(onPlane - a).dot(n) >= 0 && (c - b).cross(onPlane - b).dot(n) >= 0 &&
                            (a - c).cross(onPlane - c).dot(n) >= 0;
        if (inside)
            return (p - onPlane).length();
    }
    return std::min({segment(a, b), segment(b, c), segment(c, a)});
}

/// The two triangles of a quad a, b, c, d (in order around it), facing where (b − a) × (c − a) points.
inline void addQuad(Triangles& out, const core::vector3df& a, const core::vector3df& b, const core::vector3df& c,
                    const core::vector3df& d)
{
    out.emplace_back(a, b, c);
    out.emplace_back(a, c, d);
}

/// A closed room from `min` to `max` whose walls face inwards, with a solid ramp on its floor rising along +X
/// to `rampHeight` against the +X wall; with a ramp nearly as high as the room, sliding up it leads into the
/// ceiling.
inline Triangles roomWithRamp(const core::vector3df& min, const core::vector3df& max, f32 rampHeight)
{
    Triangles t;
    const f32 x0 = min.X, y0 = min.Y, z0 = min.Z, x1 = max.X, y1 = max.Y, z1 = max.Z;
    // Inward faces: the floor faces +Y, the ceiling −Y, and so on.
    addQuad(t, {x0, y0, z0}, {x0, y0, z1}, {x1, y0, z1}, {x1, y0, z0});
    addQuad(t, {x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1});
    addQuad(t, {x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0});
    addQuad(t, {x0, y0, z1}, {x0, y1, z1}, {x1, y1, z1}, {x1, y0, z1});
    addQuad(t, {x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}, {x0, y0, z1});
    addQuad(t, {x1, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x1, y1, z0});
    // The ramp: a wedge from the middle of the room to the +X wall, its slope facing up and towards −X, its
    // high end against the wall and its sides facing ±Z.
    const f32 rx = (x0 + x1) / 2, rz0 = z0 + (z1 - z0) / 4, rz1 = z1 - (z1 - z0) / 4, top = y0 + rampHeight;
    addQuad(t, {rx, y0, rz0}, {rx, y0, rz1}, {x1, top, rz1}, {x1, top, rz0});
    t.emplace_back(core::vector3df(rx, y0, rz0), core::vector3df(x1, top, rz0), core::vector3df(x1, y0, rz0));
    t.emplace_back(core::vector3df(rx, y0, rz1), core::vector3df(x1, y0, rz1), core::vector3df(x1, top, rz1));
    return t;
}

} // namespace kel::test
