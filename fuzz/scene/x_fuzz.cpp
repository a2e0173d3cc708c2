// Loads a .x file, text or binary, from untrusted bytes, then poses, skins and walks it at a few frames.
#include "SkinnedMeshWalk.h"
#include "scene/formats/x/CXMeshLoader.h"

using namespace kel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::loadAndWalk(*makeRef<scene::CXMeshLoader>(nullptr, nullptr), data, size, "fuzz.x");
    return 0;
}
