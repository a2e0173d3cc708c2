// Reads an Ogre mesh and a skeleton from untrusted bytes (the first four bytes say where the skeleton starts),
// builds the engine mesh, then poses, skins and walks it over its frames.
#include "FuzzChecks.h"
#include "MeshWalk.h"
#include "kel/core/RefPtr.h"
#include "scene/formats/ogre/OgreMeshBuild.h"

#include <algorithm>

using namespace kel;
using fuzz::require;
using fuzz::walkMesh;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const size_t split = 4 + (size_t(data[0]) | size_t(data[1]) << 8 | size_t(data[2]) << 16) % (size - 3);
    const std::span<const u8> meshBytes(data + 4, split - 4), skeletonBytes(data + split, size - split);

    core::ByteReader in(meshBytes);
    bool bigEndian = false;
    scene::ogre::SOgreMeshFile file;
    if (!scene::ogre::readOgreMeshHeader(in, bigEndian) || !scene::ogre::readOgreMeshChunks(in, bigEndian, file) ||
        file.meshes.empty())
        return 0;
    scene::ogre::SOgreSkeleton skeleton;
    scene::ogre::readOgreSkeleton(skeletonBytes, skeleton);

    auto mesh = adopt(scene::ogre::buildOgreMesh(file, skeleton, {}));
    require(mesh.get() != nullptr);
    const s32 frames = s32(mesh->getFrameCount());
    for (s32 step = 0; step <= std::min(frames, 64); ++step)
        walkMesh(static_cast<const scene::IMesh*>(mesh->getMesh(step < 64 ? step : frames)));
    return 0;
}
