// Reads untrusted bytes with the 8-bit and the wide XML reader and walks every node and attribute, checking
// what the interface promises: names are never null, indices outside the list give null, an attribute is
// found by its name, and every node moves the reader forward, so a text of n bytes has at most n nodes.
#include "kel/core/RefPtr.h"
#include "kel/io/IReadFile.h"
#include "kel/io/IXMLReader.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <type_traits>

using namespace kel;
using namespace kel::io;

namespace
{

void require(bool condition)
{
    if (!condition)
        std::abort();
}

template <class T>
size_t length(const T* text)
{
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

template <class T>
void walk(IXMLReaderOf<T>* reader, size_t size)
{
    require(reader != nullptr);
    size_t nodes = 0;
    while (reader->read())
    {
        require(++nodes <= size);
        require(reader->getNodeType() >= XML_NODE_ELEMENT && reader->getNodeType() <= XML_NODE_UNKNOWN);
        require(reader->getNodeName() != nullptr && reader->getNodeData() == reader->getNodeName());
        (void)length(reader->getNodeName());
        (void)reader->isEmptyElement();
        const s32 count = reader->getAttributeCount();
        require(count >= 0);
        for (s32 i = 0; i < count; ++i)
        {
            const T* name = reader->getAttributeName(i);
            const T* value = reader->getAttributeValue(i);
            require(name && value);
            (void)length(value);
            // Lookup by name finds this attribute or an earlier one of the same name; in the 8-bit reader a
            // wide unit may narrow to a zero that ends the name early.
            const T* found = reader->getAttributeValue(name);
            require(found ? reader->getAttributeValueOrEmpty(name) == found : std::is_same_v<T, c8>);
            (void)reader->getAttributeValueAsInt(i);
            (void)reader->getAttributeValueAsFloat(i);
            (void)reader->getAttributeValueAsInt(name);
            (void)reader->getAttributeValueAsFloat(name);
        }
        require(reader->getAttributeName(count) == nullptr && reader->getAttributeValue(-1) == nullptr);
    }
    require(!reader->read());
    (void)reader->getSourceFormat();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto file = adopt(createMemoryReadFile(data, s32(size), "fuzz.xml", false));
    walk(adopt(createXMLReader8(file)).get(), size);
    file->seek(0);
    walk(adopt(createXMLReader(file)).get(), size);
    return 0;
}
