// Reads an Ogre mesh and a skeleton from untrusted bytes (the first four bytes say where the skeleton starts),
// builds the engine mesh, then poses and skins it over its frames: every buffer's indices stay below its
// vertex count.
#include "FuzzChecks.h"
#include "kel/core/RefPtr.h"
#include "kel/scene/IMeshBuffer.h"
#include "scene/formats/ogre/OgreMeshBuild.h"

#include <algorithm>

using namespace kel;
using fuzz::require;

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
    {
        const scene::IMesh* shown = mesh->getMesh(step < 64 ? step : frames);
        if (!shown)
            continue;
        for (u32 b = 0; b < shown->getMeshBufferCount(); ++b)
        {
            const scene::IMeshBuffer* buffer = shown->getMeshBuffer(b);
            const u16* indices = static_cast<const u16*>(buffer->getIndices());
            for (u32 i = 0; i < buffer->getIndexCount(); ++i)
                require(indices[i] < buffer->getVertexCount());
        }
    }
    return 0;
}
