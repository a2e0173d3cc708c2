// Loads a LightWave object from untrusted bytes, then walks every buffer.
#include "StaticMeshWalk.h"
#include "scene/formats/lwo/CLWOMeshLoader.h"

using namespace kel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StaticMeshScene scene;
    auto loader = makeRef<scene::CLWOMeshLoader>(scene.manager.get(), scene.fileSystem.get());
    fuzz::loadAndWalk(*loader, data, size, "fuzz.lwo");
    return 0;
}
