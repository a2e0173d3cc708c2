// Loads a B3D file from untrusted bytes, then poses, skins and walks it at a few frames.
#include "SkinnedMeshWalk.h"
#include "scene/formats/b3d/CB3dMeshLoader.h"

using namespace kel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::loadAndWalk(*makeRef<scene::CB3dMeshLoader>(nullptr), data, size, "fuzz.b3d");
    return 0;
}
