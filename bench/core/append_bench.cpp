/*
 * Times growing the library's arrays and strings one piece at a time against std::vector and
 * std::string. `appending` builds a workload from a container type, a generator of pieces and a
 * way to append; each benchmark gives `compare` two such workloads, the kel one first, that append
 * pieces of equal value. Nothing reserves capacity, so regrowth is part of what is timed.
 */
#include "kel/core/array.h"
#include "kel/core/string.h"

#include "Comparison.h"

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

using namespace kel;
using kel::bench::compare;

namespace
{

/// A workload that appends `count` pieces, `piece(i)` for i = 0, 1, ..., to a new `Container` by `append`.
template <class Container, class Piece, class Append>
auto appending(Piece piece, Append append)
{
    return [piece, append](u32 count)
    {
        // Every call starts from an empty container, and its destruction on return belongs to the
        // workload too.
        Container container;
        for (u32 i = 0; i < count; ++i)
            append(container, piece(i));
        benchmark::DoNotOptimize(container);
    };
}

// Forwarding keeps the temporary from `piece(i)` an rvalue, so a std::string is moved into the
// vector instead of copied.
const auto pushBack = [](auto& container, auto&& element)
{ container.push_back(std::forward<decltype(element)>(element)); };
const auto appendText = [](auto& text, auto piece) { text += piece; };

const auto number = [](u32 i) { return s32(i); };
// Cycles through the alphabet: i = 27 gives 'b'.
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
