// Builds a terrain from untrusted bytes: the first byte chooses a RAW sample layout (or an image) and the patch
// size, the second a width, the rest is the heightmap. A load either fails or gives a terrain whose indices,
// at every level and with stitching between mixed levels, stay below its vertex count.
#include "FuzzChecks.h"
#include "NullScene.h"
#include "kel/core/RefPtr.h"
#include "kel/io/IFileSystem.h"
#include "kel/io/IReadFile.h"
#include "kel/scene/CDynamicMeshBuffer.h"
#include "kel/scene/IMesh.h"
#include "kel/scene/ISceneManager.h"
#include "kel/scene/ITerrainSceneNode.h"
#include "kel/scene/ITerrainTriangleSelector.h"

using namespace kel;
using fuzz::require;

namespace
{

void requireIndicesInRange(const scene::CDynamicMeshBuffer& buffer, u32 count)
{
    for (u32 k = 0; k < count; ++k)
        require(buffer.getIndexBuffer()[k] < buffer.getVertexCount());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::NullScene scene;
    if (size < 2 || size > 1 << 16)
        return 0;
    const u8 layout = data[0];
    const s32 width = data[1] % 8 == 0 ? 0 : s32(data[1]) - 100;
    const s32 patchSizes[] = {2, 3, 5, 9, 17, 1, 0, 10};
    auto file = adopt(io::createMemoryReadFile(data + 2, s32(size - 2), "fuzz.raw", false));
    scene::ITerrainSceneNode* terrain = scene.manager->addTerrainSceneNode(
        static_cast<io::IReadFile*>(nullptr), nullptr, -1, {}, {}, {1, 1, 1}, video::SColor(0xFFFFFFFF),
        s32(layout >> 5) + 1, patchSizes[(layout >> 2) & 7], 1, true);
    require(terrain != nullptr);
    const s32 bits[] = {8, 16, 32, 24};
    const bool loaded = (layout & 3) == 3 ? terrain->loadHeightmapImage(file.get())
                                          : terrain->loadHeightmapRaw(file.get(), bits[layout & 3], layout & 0x10,
                                                                      (layout & 3) == 2 && (layout & 0x80), width);
    require(loaded == (terrain->getMaterialCount() == 1));
    if (loaded)
    {
        const scene::CDynamicMeshBuffer& drawn = *terrain->getDrawBuffer();
        core::array<s32> lods;
        const s32 patches = terrain->getPatchLODs(lods);
        s32 perSide = 0;
        while ((perSide + 1) * (perSide + 1) <= patches)
            ++perSide;
        for (s32 p = 0; p < patches; ++p)
            terrain->setPatchLOD(p / perSide, p % perSide, s32(data[size_t(p) % size] % 9) - 1);
        terrain->buildIndices();
        require(u32(terrain->getIndexCount()) == drawn.getIndexCount());
        requireIndicesInRange(drawn, drawn.getIndexCount());
        scene::CDynamicMeshBuffer whole(video::VERTEX_STANDARD, video::INDEX_32_BIT);
        terrain->fillMeshBufferAtLOD(whole, data[1] % 4);
        requireIndicesInRange(whole, whole.getIndexCount());
        auto selector = adopt(scene.manager->createTerrainTriangleSelector(terrain, -1));
        require(selector->getTriangleCount() >= 0);
        terrain->getHeightAt(1.5f, 0.5f);
    }
    terrain->remove();
    return 0;
}
