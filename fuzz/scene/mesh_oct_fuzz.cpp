// Loads an OCT level from untrusted bytes, then walks every buffer and adds the level's lights to the scene.
#include "StaticMeshWalk.h"
#include "kel/scene/COCTMeshLoader.h"

using namespace kel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StaticMeshScene scene;
    auto loader = makeRef<scene::COCTMeshLoader>(scene.manager.get(), scene.fileSystem.get());
    fuzz::loadAndWalk(*loader, data, size, "fuzz.oct");
    auto file = adopt(io::createMemoryReadFile(data, s32(size), "fuzz.oct", false));
    loader->loadLights(file.get(), nullptr, 100.0f, 1.0f, true);
    return 0;
}
