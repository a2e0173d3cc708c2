// Loading a real level against reading and decoding its pictures alone. The OpenArena archives are taken from
// the folder named by the environment variable KEL_OPENARENA_DATA (its baseoa folder); without it the
// benchmark is skipped.
#include "OpenArenaData.h"
#include "kel/io/IFileSystem.h"
#include "kel/scene/IAnimatedMesh.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/IImage.h"
#include "kel/video/ITexture.h"
#include "video/CNullVideoDriver.h"

#include "Comparison.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace kel;

namespace
{

const c8* const LevelName = "maps/oa_rpg3dm2.bsp";

RefPtr<io::IFileSystem> mountArchives(const std::filesystem::path& folder)
{
    auto fileSystem = adopt(io::createFileSystem());
    bench::mountOpenArena(*fileSystem, folder);
    return fileSystem;
}

// Mounts the archives and loads the level into a new scene with a new texture cache.
u32 loadLevel(const std::filesystem::path& folder, std::vector<std::string>* pictures = nullptr)
{
    auto fileSystem = mountArchives(folder);
    auto driver = adopt(video::createNullDriver(fileSystem.get(), {640, 480}));
    auto scene = adopt(scene::createSceneManager(driver.get(), fileSystem.get()));
    scene::IAnimatedMesh* level = scene->getMesh(LevelName);
    if (pictures)
        for (u32 i = 0; i < driver->getTextureCount(); ++i)
        {
            const std::string name = driver->getTextureByIndex(i)->getName().chars();
            if (fileSystem->fileExists(name.c_str()))
                pictures->push_back(name);
        }
    return level ? level->getMesh(0)->getMeshBufferCount() : 0;
}

// Mounts the archives and reads and decodes each picture.
u32 decodePictures(const std::filesystem::path& folder, const std::vector<std::string>& pictures)
{
    auto fileSystem = mountArchives(folder);
    auto driver = adopt(video::createNullDriver(fileSystem.get(), {640, 480}));
    u32 decoded = 0;
    for (const std::string& name : pictures)
        decoded += adopt(driver->createImageFromFile(name.c_str())) != nullptr;
    return decoded;
}

void LoadLevelVersusDecodingItsPictures(benchmark::State& state)
{
    const auto found = bench::openArenaFolder();
    if (!found)
    {
        state.SkipWithError("set KEL_OPENARENA_DATA to the folder of the OpenArena archives (pak1-maps.pk3)");
        return;
    }
    const std::filesystem::path& folder = *found;
    std::vector<std::string> pictures;
    if (loadLevel(folder, &pictures) == 0)
    {
        state.SkipWithError("the level did not load");
        return;
    }
    bench::compare(
        state, [&](u32) { benchmark::DoNotOptimize(loadLevel(folder)); },
        [&](u32) { benchmark::DoNotOptimize(decodePictures(folder, pictures)); });
    state.counters["pictures"] = double(pictures.size());
}
BENCHMARK(LoadLevelVersusDecodingItsPictures)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
