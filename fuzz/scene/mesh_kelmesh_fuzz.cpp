// Loads a kelmesh document from untrusted bytes, then walks every buffer.
#include "StaticMeshWalk.h"
#include "scene/formats/kelmesh/CKelMeshLoader.h"

using namespace kel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StaticMeshScene scene;
    auto loader = makeRef<scene::CKelMeshLoader>(scene.manager.get());
    fuzz::loadAndWalk(*loader, data, size, "fuzz.kelmesh");
    return 0;
}
