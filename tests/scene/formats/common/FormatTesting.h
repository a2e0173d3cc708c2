#pragma once

// What the tests of the mesh formats share: a scene over the null driver and a real file system, loading from
// bytes, and the geometric facts (triangles as positions, signed volume) by which readers and writers are judged.

#include "MemoryFiles.h"
#include "kel/core/RefPtr.h"
#include "kel/io/IFileSystem.h"
#include "kel/scene/CMesh.h"
#include "kel/scene/CMeshBuffer.h"
#include "kel/scene/IAnimatedMesh.h"
#include "kel/scene/IMeshLoader.h"
#include "kel/scene/ISceneManager.h"
#include "scene/formats/common/Polygons.h"
#include "video/CNullVideoDriver.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kel::test
{

/// A scene manager over the null driver and a file system of the disk.
struct FormatScene
{
    RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    RefPtr<video::IVideoDriver> driver = adopt(video::createNullDriver(fileSystem.get(), {64, 64}));
    RefPtr<scene::ISceneManager> scene = adopt(scene::createSceneManager(driver.get(), fileSystem.get()));
};

inline std::vector<u8> bytesOf(std::string_view text) { return std::vector<u8>(text.begin(), text.end()); }
inline std::string textOf(const std::vector<u8>& bytes) { return std::string(bytes.begin(), bytes.end()); }

/// The loader's mesh from the bytes, under `name`.
inline RefPtr<scene::IAnimatedMesh> loadBytes(scene::IMeshLoader& loader, const std::vector<u8>& bytes,
                                              const c8* name = "memory")
{
    return adopt(loader.createMesh(readFile(bytes, name).get()));
}

using Triangle = std::array<core::vector3df, 3>;

/// Every triangle of the mesh as its three corner positions, buffer after buffer.
inline std::vector<Triangle> trianglesOf(const scene::IMesh& mesh)
{
    std::vector<Triangle> result;
    for (u32 b = 0; b < mesh.getMeshBufferCount(); ++b)
    {
        const scene::IMeshBuffer& buffer = *mesh.getMeshBuffer(b);
        scene::forEachTriangle(
            buffer,
            [&](u32 i, u32 j, u32 k) {
                result.push_back({buffer.getPosition(i), buffer.getPosition(j), buffer.getPosition(k)});
            });
    }
    return result;
}

/// The vertex numbers of the buffer's triangles, three a triangle.
inline std::vector<u32> indicesOf(const scene::IMeshBuffer& buffer)
{
    std::vector<u32> result;
    scene::forEachTriangle(buffer, [&](u32 a, u32 b, u32 c) { result.insert(result.end(), {a, b, c}); });
    return result;
}

/// The signed volume enclosed by the triangles, in double precision.
inline f64 signedVolume(const std::vector<Triangle>& triangles)
{
    f64 sum = 0;
    for (const Triangle& t : triangles)
    {
        const f64 ax = t[0].X, ay = t[0].Y, az = t[0].Z, bx = t[1].X, by = t[1].Y, bz = t[1].Z, cx = t[2].X,
                  cy = t[2].Y, cz = t[2].Z;
        sum += ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx);
    }
    return sum / 6;
}

/// A mesh of one plain buffer per list of triangles, three vertices each.
inline RefPtr<scene::CMesh> meshOf(const std::vector<std::vector<Triangle>>& buffers)
{
    auto mesh = makeRef<scene::CMesh>();
    for (const auto& triangles : buffers)
    {
        auto buffer = makeRef<scene::CMeshBuffer<video::SVertex>>();
        for (const Triangle& t : triangles)
            for (const core::vector3df& p : t)
            {
                buffer->indices.push_back(u16(buffer->vertices.size()));
                buffer->vertices.push_back(video::SVertex(p, {0, 0, 1}, video::SColor(0xFFFFFFFF), {0, 0}));
            }
        buffer->recalculateBoundingBox();
        mesh->addMeshBuffer(buffer.get());
    }
    mesh->recalculateBoundingBox();
    return mesh;
}

/// A closed, lumpy, asymmetric solid of about twice `triangles` triangles, shared corners: a sphere of latitude and
/// longitude bands, stretched and dented so that no mirror maps it onto itself.
inline std::vector<Triangle> lumpySolid(u32 triangles)
{
    const u32 bands = std::max<u32>(4, u32(std::sqrt(f64(triangles) / 2)));
    const auto point = [&](u32 band, u32 step)
    {
        const f64 theta = 3.14159265358979 * band / bands, phi = 2 * 3.14159265358979 * step / (2 * bands);
        const f64 r = 1 + 0.2 * std::sin(3 * phi) * std::sin(theta) + 0.1 * std::cos(2 * theta);
        return core::vector3df(f32(2 * r * std::sin(theta) * std::cos(phi) + 0.5),
                               f32(r * std::cos(theta) + 0.25 * std::sin(theta) * std::cos(phi)),
                               f32(1.3 * r * std::sin(theta) * std::sin(phi) - 3));
    };
    std::vector<Triangle> result;
    for (u32 band = 0; band < bands; ++band)
        for (u32 step = 0; step < 2 * bands; ++step)
        {
            const core::vector3df a = point(band, step), b = point(band + 1, step), c = point(band + 1, step + 1),
                                  d = point(band, step + 1);
            if (band > 0)
                result.push_back({a, b, d});
            if (band + 1 < bands)
                result.push_back({b, c, d});
        }
    return result;
}

} // namespace kel::test
