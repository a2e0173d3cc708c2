// Loads an SMF limb tree from untrusted bytes, then walks every buffer.
#include "StaticMeshWalk.h"
#include "scene/formats/smf/CSMFMeshLoader.h"

using namespace kel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StaticMeshScene scene;
    auto loader = makeRef<scene::CSMFMeshLoader>(scene.driver.get());
    fuzz::loadAndWalk(*loader, data, size, "fuzz.smf");
    return 0;
}
