// Loads a 3DS mesh from untrusted bytes, then walks every buffer: each index stays below its buffer's vertex
// count and the mesh's box holds every vertex.
#include "FuzzChecks.h"
#include "StaticMeshWalk.h"
#include "scene/formats/3ds/C3DSMeshLoader.h"

using namespace kel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StaticMeshScene scene;
    auto loader = makeRef<scene::C3DSMeshLoader>(scene.manager.get(), scene.fileSystem.get());
    fuzz::loadAndWalk(*loader, data, size, "fuzz.3ds");
    return 0;
}
