// Loads a Milkshape 3D model from untrusted bytes, then poses, skins and walks it at a few frames.
#include "SkinnedMeshWalk.h"
#include "scene/formats/ms3d/CMS3DMeshLoader.h"

using namespace kel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::loadAndWalk(*makeRef<scene::CMS3DMeshLoader>(nullptr), data, size, "fuzz.ms3d");
    return 0;
}
