// Parses untrusted bytes as a shader script, an entity text and a configuration file, then walks every stored
// item: each has a group list with its name group, ids are places in their list, and texts are lower case.
// The first shaders are then drawn by shader nodes over a small level buffer at a few times.
#include "FuzzChecks.h"
#include "kel/core/SystemClock.h"
#include "kel/core/array.h"
#include "kel/scene/CMeshBuffer.h"
#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/IMeshSceneNode.h"
#include "kel/scene/ISceneManager.h"
#include "scene/formats/quake3/CShaderTable.h"
#include "scene/formats/quake3/ScriptParser.h"
#include "video/CNullVideoDriver.h"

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

/// Two quads and a lone vertex, so that the sprite deformations meet a group of fewer than four.
RefPtr<scene::CMeshBuffer<video::SVertexTwoCoords>> levelBuffer()
{
    auto buffer = makeRef<scene::CMeshBuffer<video::SVertexTwoCoords>>();
    for (u32 i = 0; i < 9; ++i)
    {
        video::SVertexTwoCoords v;
        v.position.set(f32(i % 3) * 8, f32(i / 3) * 4, f32(i % 2));
        v.normal.set(0, 0, -1);
        v.texCoords.set(f32(i) * 0.25f, 0.5f);
        buffer->vertices.push_back(v);
    }
    for (u16 i : {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 8, 8, 0})
        buffer->indices.push_back(i);
    buffer->recalculateBoundingBox();
    return buffer;
}

void drawShaders(const CShaderTable& table)
{
    static RefPtr<video::IVideoDriver> driver = adopt(video::createNullDriver(nullptr, {64, 64}));
    static auto level = levelBuffer();
    auto scene = adopt(scene::createSceneManager(driver.get(), nullptr));
    scene->addCameraSceneNode(nullptr, core::vector3df(3, 20, -30), core::vector3df(0, 0, 0));
    for (u32 i = 0; i < table.size() && i < 16; ++i)
        if (scene::IMeshSceneNode* node = scene->addQuake3ShaderSceneNode(level.get(), table.get(i)))
        {
            node->setDebugDataVisible(0xFF);
            require(node->getMaterialCount() == table.get(i)->getGroupCount());
        }
    SystemClock::stopTimer();
    for (u32 time : {0u, 1250u, 4000000000u})
    {
        SystemClock::setTime(time);
        scene->drawAll();
    }
    SystemClock::startTimer();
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

    drawShaders(table);

    core::array<SShader> entities;
    parseEntityText(text, entities);
    parseConfigurationText(text, entities);
    for (u32 i = 0; i < entities.size(); ++i)
        walk(entities[i], i);
    return 0;
}
