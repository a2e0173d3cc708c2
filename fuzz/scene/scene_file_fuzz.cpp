// Loads a scene file from untrusted bytes into a fresh scene manager, animates what was read, saves it and
// loads the saved file again: the save succeeds, and the second load finds a scene.
#include "FuzzChecks.h"
#include "StringWriteFile.h"
#include "kel/core/RefPtr.h"
#include "kel/io/IFileSystem.h"
#include "kel/io/IReadFile.h"
#include "kel/io/IWriteFile.h"
#include "kel/scene/ISceneManager.h"
#include "kel/scene/ISceneNode.h"

#include <cstdlib>
#include <string>

using namespace kel;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    auto scene = adopt(scene::createSceneManager(nullptr, fileSystem.get()));
    auto file = adopt(io::createMemoryReadFile(data, s32(size), "fuzz.kel", false));
    const bool loaded = scene->loadScene(file.get());
    scene->getRootSceneNode()->animate(0);

    auto out = makeRef<fuzz::StringWriteFile>("fuzz.kel");
    require(scene->saveScene(out.get()));
    if (loaded)
    {
        auto again = adopt(scene::createSceneManager(nullptr, fileSystem.get()));
        auto saved = adopt(io::createMemoryReadFile(out->bytes.data(), s32(out->bytes.size()), "fuzz.kel", false));
        require(again->loadScene(saved.get()));
    }
    return 0;
}
