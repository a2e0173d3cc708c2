#include "kel/io/IFileSystem.h"
#include "kel/io/IReadFile.h"
#include "kel/video/IVideoDriver.h"
#include "scene/formats/halflife/CMDLAnimatedMesh.h"
#include "scene/formats/halflife/CMDLMeshLoader.h"
#include "scene/formats/ogre/COgreMeshLoader.h"
#include "video/CNullVideoDriver.h"

#include "MeshLoading.h"
#include "halflife/MDLFileWriter.h"
#include "ogre/OgreFileBuilder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace kel;
using namespace kel::scene;

namespace
{

// The side of a square grid of about `count` vertices.
u32 sideFor(u32 count) { return std::max(2u, u32(std::sqrt(f64(count)))); }

// An Ogre mesh of a grid of about `count` vertices in one submesh with 32-bit indices, two triangles a cell.
std::vector<u8> ogreGrid(u32 count)
{
    const u32 side = sideFor(count);
    test::ogre::SubMesh sub;
    sub.wideIndices = true;
    sub.indices.clear();
    for (u32 v = 0; v < side * side; ++v)
        sub.vertices.push_back({{f32(v % side), 0, f32(v / side)}, {0, 1, 0}, {0.5f, 0.5f}});
    for (u32 y = 0; y + 1 < side; ++y)
        for (u32 x = 0; x + 1 < side; ++x)
        {
            const s32 a = s32(y * side + x), b = a + 1, c = a + s32(side), d = c + 1;
            sub.indices.insert(sub.indices.end(), {a, b, d, a, d, c});
        }
    test::ogre::Mesh mesh;
    mesh.subMeshes = {sub};
    return mesh.bytes();
}

// A Half-Life model of a grid of about `count` vertices: bands of rows, each a model of its own (vertex numbers
// are 16-bit), one strip a row; the far half of the rows hangs on a second bone that turns over 20 frames.
std::vector<u8> halfLifeGrid(u32 count)
{
    const u32 side = sideFor(count);
    test::MdlFile file;
    test::MdlBone turning{"turning", 0};
    turning.scale[3] = 0.01f;
    file.bones = {test::MdlBone{"root"}, turning};
    test::MdlSequence sequence;
    sequence.frames = 21;
    sequence.blocks.resize(1);
    sequence.blocks[0].resize(2);
    std::vector<s16> values;
    for (s16 k = 0; k <= 20; ++k)
        values.push_back(s16(10 * k));
    sequence.blocks[0][1][3] = {{values, 21}};
    file.sequences = {sequence};
    file.textures = {{"skin", 8, 8, std::vector<u8>(64, 1)}};
    file.skinReferences = 1;
    file.skins = {{0}};

    // Each band repeats the row where the one before ends, so the grid stays closed.
    const u32 bandRows = std::max(2u, 32768 / side);
    for (u32 first = 0; first + 1 < side; first += bandRows - 1)
    {
        const u32 rows = std::min(bandRows, side - first);
        test::MdlModel model;
        for (u32 v = 0; v < rows * side; ++v)
        {
            const u32 row = first + v / side;
            model.vertexBones.push_back(row < side / 2 ? 0 : 1);
            model.positions.push_back({f32(v % side), f32(row), 0});
        }
        test::MdlMesh mesh;
        for (u32 y = 0; y + 1 < rows; ++y)
        {
            test::MdlCommand strip;
            for (u32 x = 0; x < side; ++x)
                for (u32 row : {y, y + 1})
                    strip.corners.push_back({s16(row * side + x), s16(x % 8), s16(row % 8)});
            mesh.commands.push_back(std::move(strip));
        }
        model.meshes = {mesh};
        file.bodyParts.push_back({"band", 1, {model}});
    }
    return file.bytes();
}

RefPtr<IAnimatedMesh> load(IMeshLoader& loader, const std::vector<u8>& bytes, const c8* name)
{
    auto file = adopt(io::createMemoryReadFile(bytes.data(), s32(bytes.size()), name, false));
    return adopt(loader.createMesh(file.get()));
}

// Loads with `loader`, stopping the benchmark if a file made for it is refused.
template <class Make>
void loadRatio(benchmark::State& state, IMeshLoader& loader, Make make, const c8* name)
{
    if (!load(loader, make(100), name))
        return state.SkipWithError("the benchmark's file is refused");
    bench::loadRatio(state, make,
                     [&](const std::vector<u8>& bytes) { benchmark::DoNotOptimize(load(loader, bytes, name)); });
}

// Past 65,536 vertices a submesh is split into several buffers, which costs more per vertex than one buffer
// does, so the ratio at 100,000 compares the two ways; 400,000 against 40,000 ten times shows how the split
// itself grows (items per second against the 100,000 run).
void ogreLoadRatio(benchmark::State& state)
{
    auto fileSystem = adopt(io::createFileSystem());
    auto driver = adopt(video::createNullDriver(fileSystem.get(), {64, 64}));
    auto loader = makeRef<COgreMeshLoader>(fileSystem.get(), driver.get());
    loadRatio(state, *loader, ogreGrid, "grid.mesh");
}
BENCHMARK(ogreLoadRatio)
    ->Arg(10000)
    ->Arg(65000)
    ->Arg(100000)
    ->Arg(400000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void halfLifeLoadRatio(benchmark::State& state)
{
    auto loader = makeRef<CMDLMeshLoader>(nullptr);
    loadRatio(state, *loader, halfLifeGrid, "grid.mdl");
}
BENCHMARK(halfLifeLoadRatio)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

// Posing and skinning a loaded Half-Life grid frame by frame, half a frame past each stored one.
void halfLifeSkinningFrame(benchmark::State& state)
{
    auto loader = makeRef<CMDLMeshLoader>(nullptr);
    RefPtr<IAnimatedMesh> mesh = load(*loader, halfLifeGrid(u32(state.range(0))), "grid.mdl");
    if (!mesh)
        return state.SkipWithError("the benchmark's file is refused");
    bench::framePosing(state, 20, [&](s32 frame) { benchmark::DoNotOptimize(mesh->getMesh(frame, 500)); });
}
BENCHMARK(halfLifeSkinningFrame)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
