/*
 * Measures how long an attribute container takes to read an XML block held in memory, and fits the
 * times over four sizes to a straight line. The text is built once per run, before timing. Each
 * iteration opens a new memory file and XML reader over it, since reading moves both to their end,
 * and reads into the same container.
 */
#include "kel/core/RefPtr.h"
#include "kel/io/IAttributes.h"
#include "kel/io/IReadFile.h"
#include "kel/io/IXMLReader.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace kel;

namespace
{

/// An attribute block of `count` attributes of six kinds.
std::string attributeBlock(u32 count)
{
    static const char* const Lines[] = {
        "\t<int name=\"Id%\" value=\"-3\" />\n",
        "\t<float name=\"Scale%\" value=\"1.500000\" />\n",
        "\t<string name=\"Name%\" value=\"node &amp; more\" />\n",
        "\t<vector3d name=\"Position%\" value=\"1.000000, -2.500000, 3.000000\" />\n",
        "\t<color name=\"Color%\" value=\"80ff1020\" />\n",
        "\t<stringwarray name=\"Lines%\" count=\"2\" value0=\"first\" value1=\"second\" />\n",
    };
    std::string text = "<attributes>\n";
    for (u32 i = 0; i < count; ++i)
    {
        std::string line = Lines[i % 6];
        // The index takes the place of the marker in the name, which makes every name unique: i =
        // 7 picks the float line and gives "Scale7".
        line.replace(line.find('%'), 1, std::to_string(i));
        text += line;
    }
    return text + "</attributes>\n";
}

/// Reading a container takes time linear in its attributes.
void readContainer(benchmark::State& state)
{
    const u32 count = u32(state.range(0));
    const std::string text = attributeBlock(count);
    auto attributes = adopt(io::createAttributes());
    for (auto _ : state)
    {
        auto file = adopt(io::createMemoryReadFile(text.data(), s32(text.size()), "bench.xml", false));
        auto reader = adopt(io::createXMLReader(file));
        attributes->read(reader);
        benchmark::DoNotOptimize(attributes->getAttributeCount());
    }
    // The fit requested by `Complexity` below uses this value as its N.
    state.SetComplexityN(count);
    state.SetItemsProcessed(s64(state.iterations()) * count);
}

} // namespace

BENCHMARK(readContainer)->RangeMultiplier(10)->Range(100, 100000)->Complexity(benchmark::oN);
