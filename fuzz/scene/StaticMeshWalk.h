#pragma once
// The scene that the static mesh fuzz targets load into, and the walk over what a reader returns.

#include "FuzzChecks.h"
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

inline void walkMesh(scene::IAnimatedMesh& animated)
{
    require(animated.getFrameCount() == 1);
    scene::IMesh* mesh = animated.getMesh(0);
    require(mesh != nullptr);
    core::box3df box = mesh->getBoundingBox();
    box.MinEdge -= core::vector3df(1e-3f);
    box.MaxEdge += core::vector3df(1e-3f);
    auto finite = [](const core::vector3df& p)
    { return std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.Z) && p.getLengthSQ() < 1e30f; };
    // A box grown from a vertex that is not a number says nothing about the others.
    const bool boxKnown = finite(box.MinEdge) && finite(box.MaxEdge);
    for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
    {
        scene::IMeshBuffer* buffer = mesh->getMeshBuffer(b);
        require(buffer != nullptr);
        const u32 vertices = buffer->getVertexCount();
        for (u32 i = 0; i < buffer->getIndexCount(); ++i)
        {
            const u32 index = buffer->getIndexType() == video::INDEX_16_BIT
                                  ? static_cast<const u16*>(buffer->getIndices())[i]
                                  : static_cast<const u32*>(buffer->getIndices())[i];
            require(index < vertices);
        }
        for (u32 i = 0; i < vertices; ++i)
        {
            const core::vector3df& p = buffer->getPosition(i);
            if (boxKnown && finite(p))
                require(box.isPointInside(p));
        }
    }
}

inline void loadAndWalk(scene::IMeshLoader& loader, const uint8_t* data, size_t size, const c8* name)
{
    auto file = adopt(io::createMemoryReadFile(data, s32(size), name, false));
    auto mesh = adopt(loader.createMesh(file.get()));
    if (mesh)
        walkMesh(*mesh);
}

} // namespace kel::fuzz
