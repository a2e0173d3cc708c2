#pragma once

#include "kel/core/types.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace kel::bench
{

/// Runs `ours` and `peer` in turn on each iteration, so that both see the same machine, and reports the time
/// of ours with "ratio" = our time / the peer's time. Both are called with the benchmark's first argument.
template <class Ours, class Peer>
void compare(benchmark::State& state, Ours ours, Peer peer)
{
    using Clock = std::chrono::steady_clock;
    const u32 count = u32(state.range(0));
    double oursTotal = 0, peerTotal = 0;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        ours(count);
        const auto middle = Clock::now();
        peer(count);
        const auto end = Clock::now();
        const double oursTime = std::chrono::duration<double>(middle - start).count();
        oursTotal += oursTime;
        peerTotal += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(oursTime);
    }
    state.counters["ratio"] = peerTotal > 0 ? oursTotal / peerTotal : 0;
    state.SetItemsProcessed(s64(state.iterations()) * count);
}

} // namespace kel::bench
