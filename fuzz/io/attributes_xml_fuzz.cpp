// Reads an attribute container from untrusted bytes, writes it, and reads and writes what was written:
// both writes succeed, and the second read gives as many attributes as the first.
#include "StringWriteFile.h"
#include "kel/core/RefPtr.h"
#include "kel/io/IAttributes.h"
#include "kel/io/IReadFile.h"
#include "kel/io/IWriteFile.h"
#include "kel/io/IXMLReader.h"
#include "kel/io/IXMLWriter.h"

#include <cstdlib>
#include <string>

using namespace kel;
using namespace kel::io;

namespace
{

void require(bool condition)
{
    if (!condition)
        std::abort();
}

/// Reads a container from `bytes` and writes it; returns what was written and the attribute count.
std::string readAndWrite(const void* bytes, size_t size, u32& count)
{
    auto file = adopt(createMemoryReadFile(bytes, s32(size), "fuzz.xml", false));
    auto reader = adopt(createXMLReader(file));
    // Without a driver, texture names are kept as they are.
    auto attributes = adopt(createAttributes());
    require(attributes->read(reader));
    count = attributes->getAttributeCount();
    for (u32 i = 0; i < count; ++i)
    {
        (void)attributes->getStringByIndex(s32(i));
        (void)attributes->getMatrixByIndex(s32(i));
        (void)attributes->getColorByIndex(s32(i));
    }
    auto out = makeRef<fuzz::StringWriteFile>("fuzz.xml");
    auto writer = adopt(createXMLWriter(out));
    require(attributes->write(writer, true));
    return std::move(out->bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    u32 first = 0, second = 0;
    const std::string written = readAndWrite(data, size, first);
    (void)readAndWrite(written.data(), written.size(), second);
    require(first == second);
    return 0;
}
