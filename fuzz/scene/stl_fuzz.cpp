// Loads untrusted bytes as an STL file, then walks every buffer and index of the mesh.
#include "MeshWalk.h"
#include "kel/core/RefPtr.h"
#include "kel/io/IReadFile.h"
#include "scene/formats/stl/CSTLMeshLoader.h"

using namespace kel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static RefPtr<scene::CSTLMeshLoader> loader = makeRef<scene::CSTLMeshLoader>();
    auto file = adopt(io::createMemoryReadFile(data, s32(size), "fuzz.stl", false));
    auto mesh = adopt(loader->createMesh(file.get()));
    fuzz::walkMesh(mesh.get());
    return 0;
}
