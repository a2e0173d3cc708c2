/*
 * Builds the cube, the hill plane and the sphere, and holds the two helpers that finish a shape. A
 * generator fills one buffer with vertices and 16-bit indices, gives that buffer its box and
 * passes it to meshOf. The box must be ready by then, because the mesh takes its own from the
 * buffer's. The caller receives the mesh with one reference to release.
 */
#include "scene/mesh/CMeshGenerator.h"

#include "scene/mesh/CMeshTools.h"

#include <algorithm>
#include <cmath>

namespace kel::scene
{

namespace
{
constexpr f32 Pi = 3.1415927f;
constexpr video::SColor White(0xFFFFFFFF);
} // namespace

IMesh* meshOf(SolidBuffer& buffer, bool staticHints)
{
    RefPtr<CMesh> mesh = makeRef<CMesh>();
    mesh->addMeshBuffer(&buffer);
    if (staticHints)
        mesh->setHardwareMappingHint(HARDWARE_MAPPING_STATIC, BUFFER_VERTEX_AND_INDEX);
    mesh->recalculateBoundingBox();
    return mesh.release();
}

void setFlatNormals(SolidBuffer& buffer) { CMeshTools().recalculateNormals(&buffer, false, false); }

IMesh* CMeshGenerator::createCubeMesh(const core::vector3df& size) const
{
    RefPtr<SolidBuffer> buffer = makeRef<SolidBuffer>();
    buffer->indices = {0, 2, 1, 0, 3, 2, 1, 5, 4, 1, 2, 5, 4, 6,  7,  4, 5,  6,
                       7, 3, 0, 7, 6, 3, 9, 5, 2, 9, 8, 5, 0, 11, 10, 0, 10, 7};
    struct Corner
    {
        core::vector3df unit;
        core::vector3df normal;
        core::vector2df texCoords;
    };
    // Entries 8 to 11 repeat the positions and normals of 6, 3, 4 and 1 with other texture
    // coordinates. The top and bottom faces use them, because those faces need a different mapping
    // from the sides at the same corners.
    static const Corner corners[12] = {
        {{0, 0, 0}, {-1, -1, -1}, {0, 1}}, {{1, 0, 0}, {1, -1, -1}, {1, 1}}, {{1, 1, 0}, {1, 1, -1}, {1, 0}},
        {{0, 1, 0}, {-1, 1, -1}, {0, 0}},  {{1, 0, 1}, {1, -1, 1}, {0, 1}},  {{1, 1, 1}, {1, 1, 1}, {0, 0}},
        {{0, 1, 1}, {-1, 1, 1}, {1, 0}},   {{0, 0, 1}, {-1, -1, 1}, {1, 1}}, {{0, 1, 1}, {-1, 1, 1}, {0, 1}},
        {{0, 1, 0}, {-1, 1, -1}, {1, 1}},  {{1, 0, 1}, {1, -1, 1}, {1, 0}},  {{1, 0, 0}, {1, -1, -1}, {0, 0}},
    };
    buffer->vertices.reallocate(12);
    // Beginning at the origin adds nothing to the box, since the cube is centred there: a size of
    // 10 runs from -5 to 5.
    core::box3df box(core::vector3df(0, 0, 0));
    for (const Corner& corner : corners)
    {
        const core::vector3df position((corner.unit.X - 0.5f) * size.X, (corner.unit.Y - 0.5f) * size.Y,
                                       (corner.unit.Z - 0.5f) * size.Z);
        buffer->vertices.push_back(video::SVertex(position, corner.normal, White, corner.texCoords));
        box.addInternalPoint(position);
    }
    buffer->setBoundingBox(box);
    return meshOf(*buffer, false);
}

IMesh* CMeshGenerator::createHillPlaneMesh(const core::dimension2df& tileSize, const core::dimension2du& tileCount,
                                           const video::SMaterial* material, f32 hillHeight,
                                           const core::dimension2df& countHills,
                                           const core::dimension2df& textureRepeatCount) const
{
    // The grid of (W + 1) x (H + 1) vertices must fit 16-bit indices.
    const u32 w = std::min<u32>(tileCount.Width, 65535);
    // For w = 255 this allows 65536 / 256 - 1 = 255 rows of tiles, so 256 x 256 = 65,536 vertices
    // with 65535 as the highest index.
    const u32 h = std::min<u32>(tileCount.Height, 65536 / (w + 1) - 1);
    // Hill counts below 0.01, including zero and negative ones, are replaced by one.
    const f32 cw = countHills.Width < 0.01f ? 1.0f : countHills.Width;
    const f32 ch = countHills.Height < 0.01f ? 1.0f : countHills.Height;
    const f32 fw = f32(w), fh = f32(h);
    const f32 halfX = (fw * tileSize.Width) * 0.5f;
    const f32 halfZ = (fh * tileSize.Height) * 0.5f;
    const f32 stepU = textureRepeatCount.Width / fw;
    const f32 stepV = textureRepeatCount.Height / fh;

    RefPtr<SolidBuffer> buffer = makeRef<SolidBuffer>();
    f32 sx = 0, u = 0;
    for (u32 x = 0; x <= w; ++x)
    {
        f32 sz = 0, tv = 0;
        for (u32 y = 0; y <= h; ++y)
        {
            const f32 px = sx - halfX, pz = sz - halfZ;
            f32 py = 0;
            // px / halfX runs from -1 to 1, so cw = 1 takes the sine from -Pi to Pi, one full wave
            // across the width; the cosine does the same along the depth. A height close to zero
            // skips this and leaves the plane at exactly 0.
            if (std::fabs(hillHeight) > 0.000001f)
                py = std::sin(((cw * px) * Pi) / halfX) * std::cos(((pz * ch) * Pi) / halfZ) * hillHeight;
            // The zero normal is a placeholder that setFlatNormals fills in once the triangles
            // exist.
            buffer->vertices.push_back(video::SVertex(px, py, pz, 0, 0, 0, White, u, 1.0f - tv));
            sz += tileSize.Height;
            tv += stepV;
        }
        sx += tileSize.Width;
        u += stepU;
    }
    for (u32 x = 0; x < w; ++x)
        for (u32 y = 0; y < h; ++y)
        {
            // Vertices are stored column by column along Z, so the neighbour in X is h + 1 further
            // on. With h = 2, the tile x = 1, y = 0 has c = 3 and n = 6, giving triangles (3, 4,
            // 6) and (4, 7, 6).
            const u32 c = x * (h + 1) + y, n = c + h + 1;
            for (u32 index : {c, c + 1, n, c + 1, n + 1, n})
                buffer->indices.push_back(u16(index));
        }
    setFlatNormals(*buffer);
    if (material && material != &buffer->getMaterial())
        buffer->getMaterial() = *material;
    buffer->recalculateBoundingBox();
    return meshOf(*buffer, true);
}

IMesh* CMeshGenerator::createSphereMesh(f32 radius, u32 polyCountX, u32 polyCountY) const
{
    // 64 bits hold the product of two large counts without wrapping. Halving both keeps their
    // proportion: 256 x 256 becomes 128 x 128, which needs 129 * 128 + 2 = 16,514 vertices.
    u64 xs = std::max<u32>(polyCountX, 2), ys = std::max<u32>(polyCountY, 2);
    while (xs * ys > 32767)
    {
        xs /= 2;
        ys /= 2;
    }
    // Very uneven counts can halve below 2: raise that one and keep the other within 65,536 vertices.
    if (xs < 2)
    {
        xs = 2;
        // Two segments make a ring of 3 vertices, so at most 21844 rings give 3 * 21844 + 2 =
        // 65,534 vertices.
        ys = std::min<u64>(ys, 65534 / 3);
    }
    if (ys < 2)
    {
        ys = 2;
        // The limit of 32766 gives 32767 * 2 + 2 = 65,536 vertices, exactly what 16 bits can
        // address.
        xs = std::min<u64>(xs, 65534 / 2 - 1);
    }
    const u32 nx = u32(xs), ny = u32(ys), pitch = nx + 1;

    RefPtr<SolidBuffer> buffer = makeRef<SolidBuffer>();
    core::array<u16>& indices = buffer->indices;
    // The ny - 1 bands take 6 * nx indices apiece and the two caps 3 * nx apiece, which adds up to
    // 6 * nx * ny.
    indices.reallocate(6 * nx * ny);
    auto triangle = [&](u32 a, u32 b, u32 c)
    {
        indices.push_back(u16(a));
        indices.push_back(u16(b));
        indices.push_back(u16(c));
    };
    u32 level = 0;
    for (u32 p1 = 0; p1 + 1 < ny; ++p1)
    {
        for (u32 p2 = 0; p2 + 1 < nx; ++p2)
        {
            const u32 c = level + p2;
            triangle(c + pitch, c, c + 1);
            triangle(c + pitch, c + 1, c + 1 + pitch);
        }
        // The last quad of a band ends on the extra seam vertex at level + nx, not on the ring's
        // first vertex, so the texture runs on to 1 there.
        const u32 e = level + nx - 1;
        triangle(e + pitch, e, level + nx);
        triangle(e + pitch, level + nx, level + nx + pitch);
        level += pitch;
    }
    // The two poles are stored behind all the rings, and the vertex code below must keep that
    // order.
    const u32 north = pitch * ny, south = north + 1, last = (ny - 1) * pitch;
    for (u32 p2 = 0; p2 + 1 < nx; ++p2)
    {
        triangle(north, p2 + 1, p2);
        triangle(last + p2, last + p2 + 1, south);
    }
    triangle(north, nx, nx - 1);
    triangle(last + nx - 1, last, south);

    core::array<video::SVertex>& vertices = buffer->vertices;
    vertices.setSize(pitch * ny + 2);
    const f32 stepX = 6.2831855f / f32(nx);
    const f32 stepY = Pi / f32(ny);
    constexpr f64 InversePi = 0.3183098861837907;
    u32 i = 0;
    f64 ay = 0;
    for (u32 r = 0; r < ny; ++r)
    {
        // Stepping before use puts the first ring one step below the north pole; with ny = 4 that
        // is 45 degrees.
        ay += stepY;
        const f64 sinay = std::sin(ay);
        const f32 py = f32(radius * std::cos(ay));
        f64 axz = 0;
        for (u32 x = 0; x < nx; ++x)
        {
            video::SVertex& v = vertices[i];
            v.position = {f32((radius * std::cos(axz)) * sinay), py, f32((radius * std::sin(axz)) * sinay)};
            v.normal = v.position;
            v.normal.normalize();
            v.color = White;
            f32 tu;
            // The first ring works out u from the angle and later rings copy it from the vertex
            // above, so a column shares one value. The arc cosine covers 0 to 0.5, and negative Z
            // is mirrored into the other half: 90 degrees gives 0.25 and 270 degrees gives 0.75.
            if (r == 0)
            {
                if (v.normal.Y == -1.0f || v.normal.Y == 1.0f)
                    tu = 0.5f;
                else
                {
                    f64 t = v.normal.X / sinay;
                    // Rounding can push the quotient just past 1, where acos would return NaN.
                    t = t < -1.0 ? -1.0 : (t >= 1.0 ? 1.0 : t);
                    tu = f32((std::acos(t) * 0.5) * InversePi);
                }
                if (v.normal.Z < 0.0f)
                    tu = 1.0f - tu;
            }
            else
                tu = vertices[i - pitch].texCoords.X;
            v.texCoords = {tu, f32(ay * InversePi)};
            ++i;
            axz += stepX;
        }
        // The seam vertex repeats the ring's first one, now nx places back, and differs in u
        // alone.
        vertices[i] = vertices[i - nx];
        vertices[i].texCoords.X = 1.0f;
        ++i;
    }
    vertices[i++] = video::SVertex(0, radius, 0, 0, 1, 0, White, 0.5f, 0);
    vertices[i] = video::SVertex(0, -radius, 0, 0, -1, 0, White, 0.5f, 1);
    buffer->recalculateBoundingBox();
    return meshOf(*buffer, true);
}

} // namespace kel::scene
