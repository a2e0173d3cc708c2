#pragma once

// The two measures every mesh reader's benchmark takes: how loading grows with the file, and what posing a
// frame of the loaded mesh costs and allocates.
#include "AllocationCounter.h"
#include "Comparison.h"

#include <benchmark/benchmark.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kel::bench
{

/// Keeps freed memory in the process, so that a load of one large file and loads of ten small ones both run on
/// memory that the process already holds: otherwise the C library hands each large block back to the system
/// when it is freed, and only the large file pays the page faults of fresh memory on every load.
inline void keepFreedMemory()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
}

/// Loads a file made for the benchmark's count against ten files made for a tenth of it: "ratio" is 1 when
/// loading is linear, 10 when it is quadratic. `make` (count) gives a file, `load` (file) reads it. Both sides
/// run on memory that the process already holds (`keepFreedMemory`).
template <class Make, class Load>
void loadRatio(benchmark::State& state, Make make, Load load)
{
    keepFreedMemory();
    const auto whole = make(u32(state.range(0))), tenth = make(u32(state.range(0)) / 10);
    load(whole);
    compare(
        state, [&](u32) { load(whole); },
        [&](u32)
        {
            for (u32 i = 0; i < 10; ++i)
                load(tenth);
        });
}

/// Poses frame after frame of `frames` (`pose` (frame)), after one frame outside the measure: the cost of a
/// frame, and "allocations", the allocations of all frames posed (none wanted).
template <class Pose>
void framePosing(benchmark::State& state, s32 frames, Pose pose)
{
    pose(0);
    s32 frame = 0;
    test::AllocationCounter allocations;
    for (auto _ : state)
    {
        frame = (frame + 1) % frames;
        pose(frame);
    }
    state.counters["allocations"] = f64(allocations.count());
}

} // namespace kel::bench
