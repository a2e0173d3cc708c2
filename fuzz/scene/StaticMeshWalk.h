#pragma once
// The scene that the fuzz targets of the static mesh readers load into, and the checks on what they return.

#include "FuzzChecks.h"
#include "MeshWalk.h"
#include "kel/core/RefPtr.h"
#include "kel/io/IFileSystem.h"
#include "kel/io/IReadFile.h"
#include "kel/scene/IAnimatedMesh.h"
#include "kel/scene/IMesh.h"
#include "kel/scene/IMeshBuffer.h"
#include "kel/scene/IMeshLoader.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/IVideoDriver.h"
#include "video/CNullVideoDriver.h"

#include <cmath>

namespace kel::fuzz
{

struct StaticMeshScene
{
    RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    RefPtr<video::IVideoDriver> driver = adopt(video::createNullDriver(fileSystem.get(), {16, 16}));
    RefPtr<scene::ISceneManager> manager = adopt(scene::createSceneManager(driver.get(), fileSystem.get()));
};

// A box grown from a vertex that is not a finite number says nothing about the other vertices.
inline bool finite(const core::vector3df& p)
{
    return std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.Z) && p.getLengthSQ() < 1e30f;
}

inline core::box3df widened(core::box3df box)
{
    box.MinEdge -= core::vector3df(1e-3f);
    box.MaxEdge += core::vector3df(1e-3f);
    return box;
}

// Each buffer's box holds its vertices and lies in the mesh's box.
inline void requireBoxesHold(scene::IAnimatedMesh& animated)
{
    require(animated.getFrameCount() == 1);
    scene::IMesh* mesh = animated.getMesh(0);
    require(mesh != nullptr);
    const core::box3df meshBox = widened(mesh->getBoundingBox());
    bool boxesKnown = finite(meshBox.MinEdge) && finite(meshBox.MaxEdge);
    for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
    {
        scene::IMeshBuffer* buffer = mesh->getMeshBuffer(b);
        require(buffer != nullptr);
        const u32 vertices = buffer->getVertexCount();
        const core::box3df box = widened(buffer->getBoundingBox());
        if (!boxesKnown || !finite(box.MinEdge) || !finite(box.MaxEdge))
        {
            boxesKnown = false; // the union is unknown from here on
            continue;
        }
        require(meshBox.isPointInside(box.MinEdge) && meshBox.isPointInside(box.MaxEdge));
        for (u32 i = 0; i < vertices; ++i)
            if (finite(buffer->getPosition(i)))
                require(box.isPointInside(buffer->getPosition(i)));
    }
}

inline void loadAndWalk(scene::IMeshLoader& loader, const uint8_t* data, size_t size, const c8* name)
{
    auto file = adopt(io::createMemoryReadFile(data, s32(size), name, false));
    auto mesh = adopt(loader.createMesh(file.get()));
    if (!mesh)
        return;
    walkMesh(mesh.get());
    requireBoxesHold(*mesh);
}

} // namespace kel::fuzz
