// Rays of up to 500 units through a level: the octree selector against the plain one on the same triangles
// ("ratio" = octree time / plain time, "candidates" = the triangles per ray of the octree's line query, of
// which a ray hit reads only those near the segment); and what a steady frame of an octree node and an
// ellipsoid slide allocate. The level is oa_rpg3dm2 when
// its data and a loader for it are installed, else a generated one of about 128,000 triangles.
#include "AllocationCounter.h"
#include "Comparison.h"
#include "OpenArenaData.h"
#include "kel/core/RefPtr.h"
#include "kel/io/IFileSystem.h"
#include "kel/scene/CMesh.h"
#include "kel/scene/CMeshBuffer.h"
#include "kel/scene/IAnimatedMesh.h"
#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/ICollisionManager.h"
#include "kel/scene/IMeshSceneNode.h"
#include "kel/scene/ISceneManager.h"
#include "kel/scene/ITriangleSelector.h"
#include "kel/video/IVideoDriver.h"
#include "video/CNullVideoDriver.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <vector>

using namespace kel;

namespace
{

/// Terraced floors with crates on them, in buffers of at most 65,536 vertices.
RefPtr<scene::CMesh> generatedHall()
{
    auto mesh = makeRef<scene::CMesh>();
    std::mt19937 random(5);
    std::uniform_real_distribution<f32> unit(0, 1);
    auto buffer = makeRef<scene::CMeshBuffer<video::SVertex>>();
    auto flush = [&]
    {
        buffer->recalculateBoundingBox();
        mesh->addMeshBuffer(buffer.get());
        buffer = makeRef<scene::CMeshBuffer<video::SVertex>>();
    };
    auto triangle = [&](const core::vector3df& a, const core::vector3df& b, const core::vector3df& c)
    {
        if (buffer->vertices.size() + 3 > 65535)
            flush();
        for (const core::vector3df* p : {&a, &b, &c})
        {
            buffer->indices.push_back(u16(buffer->vertices.size()));
            buffer->vertices.push_back(
                video::SVertex(*p, core::vector3df(0, 1, 0), video::SColor(0xFFFFFFFF), core::vector2df(0, 0)));
        }
    };
    const u32 side = 200;
    const f32 cell = 10;
    // Flat terraces, a storey apart, as the floors of a level are.
    auto height = [](u32 x, u32 z) { return f32((x / 50 + z / 70) % 3) * 40; };
    for (u32 x = 0; x < side; ++x)
        for (u32 z = 0; z < side; ++z)
        {
            const core::vector3df p00(f32(x) * cell, height(x, z), f32(z) * cell);
            const core::vector3df p10(f32(x + 1) * cell, height(x + 1, z), f32(z) * cell);
            const core::vector3df p01(f32(x) * cell, height(x, z + 1), f32(z + 1) * cell);
            const core::vector3df p11(f32(x + 1) * cell, height(x + 1, z + 1), f32(z + 1) * cell);
            triangle(p00, p01, p11);
            triangle(p00, p11, p10);
        }
    // Crates stacked up to four high on the floor: the small detail a level has plenty of.
    for (u32 crate = 0; crate < 4000; ++crate)
    {
        const u32 x = u32(unit(random) * f32(side)), z = u32(unit(random) * f32(side));
        const f32 y = height(x, z) + f32(u32(unit(random) * 4)) * 6;
        const core::box3df box(f32(x) * cell, y, f32(z) * cell, f32(x) * cell + 6, y + 6, f32(z) * cell + 6);
        core::vector3df c[8];
        box.getCorners(c);
        const u8 faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}};
        for (const auto& f : faces)
        {
            triangle(c[f[0]], c[f[1]], c[f[2]]);
            triangle(c[f[0]], c[f[2]], c[f[3]]);
        }
    }
    flush();
    mesh->recalculateBoundingBox();
    return mesh;
}

struct Level
{
    RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    RefPtr<video::IVideoDriver> driver = adopt(video::createNullDriver(fileSystem.get(), core::dimension2du(640, 480)));
    RefPtr<scene::ISceneManager> scene = adopt(scene::createSceneManager(driver.get(), fileSystem.get()));
    RefPtr<scene::IMesh> generated;
    scene::IMesh* mesh = nullptr;

    Level()
    {
        if (const auto folder = bench::openArenaFolder())
        {
            bench::mountOpenArena(*fileSystem, *folder);
            if (scene::IAnimatedMesh* map = scene->getMesh("maps/oa_rpg3dm2.bsp"))
                mesh = map->getMesh(0, 255, -1, -1);
        }
        if (!mesh)
        {
            generated = RefPtr<scene::IMesh>(generatedHall().get());
            mesh = generated.get();
        }
    }
};

/// `count` segments of up to 500 units starting inside the level's box.
std::vector<core::line3df> rays(const core::box3df& box, u32 count)
{
    std::mt19937 random(9);
    std::uniform_real_distribution<f32> unit(0, 1), signedUnit(-1, 1);
    std::vector<core::line3df> out;
    for (u32 i = 0; i < count; ++i)
    {
        const core::vector3df extent = box.getExtent();
        const core::vector3df start =
            box.MinEdge + core::vector3df(unit(random) * extent.X, unit(random) * extent.Y, unit(random) * extent.Z);
        core::vector3df direction(signedUnit(random), signedUnit(random), signedUnit(random));
        direction.normalize();
        out.emplace_back(start, start + direction * (500 * unit(random)));
    }
    return out;
}

void RayThroughOctreeSelector(benchmark::State& state)
{
    Level level;
    auto octree = adopt(level.scene->createOctreeTriangleSelector(level.mesh, nullptr, 128));
    auto plain = adopt(level.scene->createTriangleSelector(level.mesh, nullptr));
    scene::ICollisionManager* collision = level.scene->getCollisionManager();
    const std::vector<core::line3df> lines = rays(level.mesh->getBoundingBox(), 256);
    u32 hits = 0;
    auto cast = [&](scene::ITriangleSelector* selector, u32 count)
    {
        for (u32 i = 0; i < count; ++i)
        {
            core::vector3df point;
            core::triangle3df triangle;
            scene::ISceneNode* node = nullptr;
            hits += collision->getCollisionPoint(lines[i % lines.size()], selector, point, triangle, node);
        }
    };
    bench::compare(
        state, [&](u32 count) { cast(octree.get(), count); }, [&](u32 count) { cast(plain.get(), count); });
    state.counters["triangles"] = double(octree->getTriangleCount());
    std::vector<core::triangle3df> scratch(size_t(octree->getTriangleCount()));
    f64 candidates = 0;
    for (const core::line3df& line : lines)
    {
        s32 count = 0;
        octree->getTriangles(scratch.data(), s32(scratch.size()), count, line);
        candidates += count;
    }
    state.counters["candidates"] = candidates / f64(lines.size());
    benchmark::DoNotOptimize(hits);
}

void SteadyFrameAllocations(benchmark::State& state)
{
    Level level;
    scene::IMeshSceneNode* node = level.scene->addOctreeSceneNode(level.mesh, nullptr, -1, 1024);
    auto selector = adopt(level.scene->createOctreeTriangleSelector(level.mesh, node, 128));
    const core::vector3df centre = level.mesh->getBoundingBox().getCenter();
    level.scene->addCameraSceneNode(nullptr, centre, centre + core::vector3df(100, 0, 100));
    scene::ICollisionManager* collision = level.scene->getCollisionManager();
    core::vector3df position = centre;
    auto step = [&]
    {
        level.scene->drawAll();
        core::triangle3df triangle;
        core::vector3df hit;
        bool falling = false;
        scene::ISceneNode* touched = nullptr;
        position =
            collision->collideEllipsoid(selector.get(), position, core::vector3df(30, 50, 30), core::vector3df(3, 0, 2),
                                        triangle, hit, falling, touched, 0.0005f, core::vector3df(0, -1, 0));
    };
    // The first frames size the scratch buffers and the render lists.
    step();
    step();
    std::size_t allocated = 0;
    for (auto _ : state)
    {
        const test::AllocationCounter counter;
        step();
        allocated += counter.count();
    }
    state.counters["allocations"] = double(allocated) / double(state.iterations());
}

} // namespace

BENCHMARK(RayThroughOctreeSelector)->Arg(256)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SteadyFrameAllocations)->Unit(benchmark::kMillisecond);
