// Parses untrusted bytes as a shader script, an entity text and a configuration file, then walks every stored
// item: each has a group list with its name group, ids are places in their list, and texts are lower case.
#include "FuzzChecks.h"
#include "kel/core/array.h"
#include "scene/formats/quake3/CShaderTable.h"
#include "scene/formats/quake3/ScriptParser.h"

#include <string_view>

using namespace kel;
using namespace kel::scene::quake3;
using fuzz::require;

namespace
{

bool lowerCase(const core::stringc& text)
{
    for (c8 c : text)
        if (c >= 'A' && c <= 'Z')
            return false;
    return true;
}

void walk(const SShader& item, u32 index)
{
    require(item.id == s32(index) && item.getGroupCount() >= 1 && lowerCase(item.name));
    for (u32 g = 0; g < item.getGroupCount(); ++g)
        for (const SKeyValue& pair : item.getGroup(g)->pairs)
            require(!pair.name.empty() && lowerCase(pair.name) && lowerCase(pair.content));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    CShaderTable table(nullptr);
    parseShaderScript(text, table);
    for (u32 i = 0; i < table.size(); ++i)
    {
        walk(*table.get(i), i);
        // Names keep their backslashes, which a lookup turns into slashes.
        if (table.get(i)->name.view().find('\\') == std::string_view::npos)
            require(table.getShader(table.get(i)->name) != nullptr);
    }

    core::array<SShader> entities;
    parseEntityText(text, entities);
    parseConfigurationText(text, entities);
    for (u32 i = 0; i < entities.size(); ++i)
        walk(entities[i], i);
    return 0;
}
