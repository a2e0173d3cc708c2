// Loading a terrain from a RAW heightmap and building its selector, from 129 x 129 to 1025 x 1025 vertices:
// both must grow linearly with the vertex count (the reported complexity is per vertex).
#include "kel/core/RefPtr.h"
#include "kel/io/IFileSystem.h"
#include "kel/io/IReadFile.h"
#include "kel/scene/ISceneManager.h"
#include "kel/scene/ITerrainSceneNode.h"
#include "kel/scene/ITerrainTriangleSelector.h"
#include "video/CNullVideoDriver.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace kel;

namespace
{

// The driver takes the file system and the scene takes both, so the members must stay in this
// order; they are released in the reverse one.
struct TerrainBench
{
    RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    RefPtr<video::IVideoDriver> driver = adopt(video::createNullDriver(fileSystem.get(), {64, 64}));
    RefPtr<scene::ISceneManager> scene = adopt(scene::createSceneManager(driver.get(), fileSystem.get()));
    std::vector<u16> samples;

    explicit TerrainBench(s32 size) : samples(size_t(size) * size_t(size))
    {
        // Sample k lies in row k / size and column k % size: for 129, k = 130 is row 1, column 1.
        // Heights stay between 12768 and 52768, so the cast to u16 never wraps.
        for (size_t k = 0; k < samples.size(); ++k)
            samples[k] =
                u16(32768 + 20000 * std::sin(f32(k / size_t(size)) * 0.03f) * std::cos(f32(k % size_t(size)) * 0.05f));
    }
    RefPtr<io::IReadFile> file()
    {
        // The size is in bytes: 1025 x 1025 samples of two bytes make 2101250, well within s32. A
        // new file per call lets each load read from the start.
        return adopt(io::createMemoryReadFile(samples.data(), s32(samples.size() * sizeof(u16)), "land.raw", false));
    }
    scene::ITerrainSceneNode* terrain()
    {
        // The cast gives the null a type, which picks the overload taking a file. The node starts
        // without one; heights come from `loadHeightmapRaw`.
        return scene->addTerrainSceneNode(static_cast<io::IReadFile*>(nullptr), nullptr, -1, {}, {}, {1, 1, 1},
                                          video::SColor(0xFFFFFFFF), 5, 33, 0, true);
    }
};

void LoadTerrain(benchmark::State& state)
{
    TerrainBench bench(s32(state.range(0)));
    scene::ITerrainSceneNode* terrain = bench.terrain();
    for (auto _ : state)
        benchmark::DoNotOptimize(terrain->loadHeightmapRaw(bench.file().get(), 16));
    // N is the vertex count, 129 * 129 = 16641 for the smallest size. With the side alone, linear
    // loading would look quadratic.
    state.SetComplexityN(state.range(0) * state.range(0));
}

void BuildTerrainSelector(benchmark::State& state)
{
    TerrainBench bench(s32(state.range(0)));
    scene::ITerrainSceneNode* terrain = bench.terrain();
    // Loaded ahead of the loop, so that only the selector is timed, including its release at the
    // end of each pass.
    terrain->loadHeightmapRaw(bench.file().get(), 16);
    for (auto _ : state)
    {
        auto selector = adopt(bench.scene->createTerrainTriangleSelector(terrain, 0));
        benchmark::DoNotOptimize(selector->getTriangleCount());
    }
    state.SetComplexityN(state.range(0) * state.range(0));
}

} // namespace

/// From 129 x 129 to 1025 x 1025 vertices.
void terrainSizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(129)->Arg(257)->Arg(513)->Arg(1025)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

BENCHMARK(LoadTerrain)->Apply(terrainSizes);
BENCHMARK(BuildTerrainSelector)->Apply(terrainSizes);
