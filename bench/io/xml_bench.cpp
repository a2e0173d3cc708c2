#include "kel/core/RefPtr.h"
#include "kel/io/IReadFile.h"
#include "kel/io/IXMLReader.h"

#include "Comparison.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <string>

using namespace kel;

namespace
{

/// A document of `count` elements with two attributes each, one to a line inside a root element.
const std::string& document(u32 count)
{
    static std::string text;
    static u32 built = 0;
    if (built != count || text.empty())
    {
        text = "<?xml version=\"1.0\"?>\n<scene>\n";
        for (u32 i = 0; i < count; ++i)
            text += "\t<node id=\"" + std::to_string(i) + "\" name=\"node number " + std::to_string(i) + "\"/>\n";
        text += "</scene>\n";
        built = count;
    }
    return text;
}

/// Every element and every attribute value is looked at: the first character of each value is summed.
void walkOurs(u32 count)
{
    const std::string& text = document(count);
    auto file = adopt(io::createMemoryReadFile(text.data(), s32(text.size()), "bench.xml", false));
    auto reader = adopt(io::createXMLReader8(file));
    u64 sum = 0;
    while (reader->read())
        if (reader->getNodeType() == io::XML_NODE_ELEMENT)
            for (s32 i = 0; i < reader->getAttributeCount(); ++i)
                sum += u8(reader->getAttributeValue(i)[0]);
    benchmark::DoNotOptimize(sum);
}

void walkExpat(u32 count)
{
    const std::string& text = document(count);
    XML_Parser parser = XML_ParserCreate(nullptr);
    u64 sum = 0;
    XML_SetUserData(parser, &sum);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char*, const XML_Char** attributes)
        {
            for (u32 i = 0; attributes[i]; i += 2)
                *static_cast<u64*>(data) += u8(attributes[i + 1][0]);
        },
        [](void*, const XML_Char*) {});
    XML_Parse(parser, text.data(), int(text.size()), 1);
    XML_ParserFree(parser);
    benchmark::DoNotOptimize(sum);
}

/// The 8-bit reader against expat ("ratio" = our time / expat's; the target is at most 0.5).
void readElements(benchmark::State& state) { bench::compare(state, walkOurs, walkExpat); }

} // namespace

BENCHMARK(readElements)->UseManualTime()->Unit(benchmark::kMillisecond)->Arg(200000);
