#include "kel/core/array.h"
#include "kel/core/string.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

using namespace kel;

namespace
{

/// Runs `ours` and `peer` in turn on each iteration, so that both see the same machine, and reports the time
/// of ours with "ratio" = our time / the peer's time (the target is at most 2).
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

/// A workload that appends `count` pieces, `piece(i)` for i = 0, 1, ..., to a new `Container` by `append`.
template <class Container, class Piece, class Append>
auto appending(Piece piece, Append append)
{
    return [piece, append](u32 count)
    {
        Container container;
        for (u32 i = 0; i < count; ++i)
            append(container, piece(i));
        benchmark::DoNotOptimize(container);
    };
}

const auto pushBack = [](auto& container, auto&& element) { container.push_back(std::move(element)); };
const auto appendText = [](auto& text, auto piece) { text += piece; };

const auto number = [](u32 i) { return s32(i); };
const auto letter = [](u32 i) { return c8('a' + i % 26); };
const auto word = [](u32) { return "vertex"; };

void appendNumbers(benchmark::State& state)
{
    compare(state, appending<core::array<s32>>(number, pushBack), appending<std::vector<s32>>(number, pushBack));
}

void appendStrings(benchmark::State& state)
{
    compare(state, appending<core::array<core::stringc>>([](u32) { return core::stringc("vertex"); }, pushBack),
            appending<std::vector<std::string>>([](u32) { return std::string("vertex"); }, pushBack));
}

void appendCharacters(benchmark::State& state)
{
    compare(state, appending<core::stringc>(letter, appendText), appending<std::string>(letter, appendText));
}

void appendWords(benchmark::State& state)
{
    compare(state, appending<core::stringc>(word, appendText), appending<std::string>(word, appendText));
}

} // namespace

BENCHMARK(appendNumbers)->UseManualTime()->Arg(100)->Arg(10000)->Arg(1000000);
BENCHMARK(appendStrings)->UseManualTime()->Arg(100)->Arg(10000);
BENCHMARK(appendCharacters)->UseManualTime()->Arg(100)->Arg(10000)->Arg(1000000);
BENCHMARK(appendWords)->UseManualTime()->Arg(100)->Arg(10000);
