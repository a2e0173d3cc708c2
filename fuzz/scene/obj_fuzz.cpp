// Loads untrusted bytes as an OBJ file with its material library, then walks every buffer and index of the mesh.
// The input is the OBJ text, then, after the first zero byte, the material library's text. Every file that the
// load opens (each "mtllib" name, each texture) is served from that library's bytes by an archive that answers
// every name, so that a name in the input opens nothing on the machine.
#include "MeshWalk.h"
#include "NullScene.h"
#include "kel/core/RefPtr.h"
#include "kel/io/IFileArchive.h"
#include "kel/io/IFileSystem.h"
#include "kel/io/IReadFile.h"
#include "scene/formats/obj/COBJMeshLoader.h"

#include <algorithm>
#include <span>

using namespace kel;

namespace
{

class CLibraryArchive : public io::IFileArchive
{
public:
    explicit CLibraryArchive(io::IFileSystem& fileSystem)
        : files_(adopt(fileSystem.createEmptyFileList("", true, true)))
    {
    }

    std::span<const uint8_t> library;

    io::IReadFile* openEntry(const io::path& filename) override
    {
        return io::createMemoryReadFile(library.data(), s32(library.size()), filename, false);
    }
    io::IReadFile* openEntryByIndex(u32) override { return nullptr; }
    const io::IFileEntryList* getFileList() const override { return files_.get(); }

private:
    RefPtr<io::IFileEntryList> files_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::NullScene scene;
    // Mounting takes over the creating reference; the file system keeps the archive alive.
    static CLibraryArchive* const archive = []
    {
        auto* made = new CLibraryArchive(*scene.fileSystem);
        scene.fileSystem->addArchiveObject(made);
        return made;
    }();
    static RefPtr<scene::COBJMeshLoader> loader =
        makeRef<scene::COBJMeshLoader>(scene.manager.get(), scene.fileSystem.get());

    const uint8_t* const end = data + size;
    const uint8_t* const split = std::find(data, end, uint8_t(0));
    archive->library = split == end ? std::span<const uint8_t>() : std::span<const uint8_t>(split + 1, end);
    auto file = adopt(io::createMemoryReadFile(data, s32(split - data), "fuzz.obj", false));
    auto mesh = adopt(loader->createMesh(file.get()));
    fuzz::walkMesh(mesh.get());
    // Textures named by the library stay cached by the driver: drop them so that runs stay alike.
    scene.driver->removeAllTextures();
    return 0;
}
