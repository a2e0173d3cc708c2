#include "kel/scene/CMesh.h"
#include "kel/scene/CMeshBuffer.h"
#include "scene/mesh/CMeshTools.h"
#include "scene/mesh/CSkinnedMesh.h"

#include "AllocationCounter.h"
#include "Comparison.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace kel;
using namespace kel::scene;
using kel::bench::compare;

namespace
{

// A grid of `count` vertices in which every vertex has a twin 0.0000005 away, as meshes read with one vertex
// per corner have.
RefPtr<CMesh> twinGrid(u32 count)
{
    RefPtr<CMeshBuffer<video::SVertex>> buffer = makeRef<CMeshBuffer<video::SVertex>>();
    const u32 side = u32(std::sqrt(f64(count / 2))) + 1;
    for (u32 i = 0; buffer->vertices.size() < count; ++i)
        for (f32 shift : {0.0f, 0.0000005f})
            buffer->vertices.push_back(
                video::SVertex(f32(i % side) + shift, 0, f32(i / side), 0, 1, 0, video::SColor(0xFFFFFFFF), 0, 0));
    RefPtr<CMesh> mesh = makeRef<CMesh>();
    mesh->addMeshBuffer(buffer);
    return mesh;
}

// Welding a mesh against welding a tenth of it ten times: 1 when welding is linear, 10 when quadratic.
void weldRatio(benchmark::State& state)
{
    const CMeshTools tools;
    const u32 count = u32(state.range(0));
    RefPtr<CMesh> whole = twinGrid(count);
    RefPtr<CMesh> tenth = twinGrid(count / 10);
    compare(
        state, [&](u32) { benchmark::DoNotOptimize(adopt(tools.createWeldedMesh(whole.get()))); },
        [&](u32)
        {
            for (u32 i = 0; i < 10; ++i)
                benchmark::DoNotOptimize(adopt(tools.createWeldedMesh(tenth.get())));
        });
}
BENCHMARK(weldRatio)->Arg(20000)->Arg(60000)->UseManualTime()->Unit(benchmark::kMillisecond);

// A chain of joints, each weighting its own stretch of vertices, played frame by frame: what a skinning frame
// costs and how many allocations it makes (none).
void skinningFrame(benchmark::State& state)
{
    RefPtr<CSkinnedMesh> mesh = makeRef<CSkinnedMesh>();
    CSkinMeshBuffer* buffer = mesh->addMeshBuffer();
    SSkinJoint* parent = nullptr;
    const u32 joints = 32, perJoint = 256;
    for (u32 j = 0; j < joints; ++j)
    {
        SSkinJoint* joint = mesh->addJoint(parent);
        joint->localMatrix.setTranslation({1, 0, 0});
        for (f32 frame : {0.0f, 100.0f})
        {
            SRotationKeyframe* key = mesh->addRotationKey(joint);
            key->frame = frame;
            key->rotation = core::quaternion::fromAngleAxis(frame * 0.001f, {0, 0, 1});
        }
        for (u32 v = 0; v < perJoint; ++v)
        {
            SSkinWeight* weight = mesh->addWeight(joint);
            weight->vertexIndex = buffer->verticesStandard.size();
            weight->strength = 1;
            buffer->verticesStandard.push_back(
                video::SVertex(f32(j), f32(v) * 0.01f, 0, 0, 1, 0, video::SColor(0xFFFFFFFF), 0, 0));
        }
        parent = joint;
    }
    mesh->finalize();
    mesh->getMesh(0);
    s32 frame = 1;
    test::AllocationCounter allocations;
    for (auto _ : state)
    {
        mesh->getMesh(frame);
        frame = frame % 99 + 1;
    }
    state.counters["allocations"] = f64(allocations.count());
    state.SetItemsProcessed(s64(state.iterations()) * joints * perJoint);
}
BENCHMARK(skinningFrame)->Unit(benchmark::kMicrosecond);

} // namespace
