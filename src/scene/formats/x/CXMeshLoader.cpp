/*
 * Reads an .x file in two passes: the parser first fills joints, keys and mesh records from the
 * bytes, then `buildMeshes` turns the records into buffers. The second pass also runs after a
 * failed parse, so the check for usable content has to come after it, as the buffers do not exist
 * earlier.
 */
#include "scene/formats/x/CXMeshLoader.h"

#include "io/FileBytes.h"
#include "kel/core/Logging.h"
#include "kel/io/IFileSystem.h"
#include "kel/io/matchFileExtension.h"
#include "scene/formats/common/managerForLoad.h"
#include "scene/formats/x/XFileParser.h"
#include "scene/mesh/CSkinnedMesh.h"

namespace kel::scene
{
namespace
{

// Whether a mesh holds anything to show or play: a vertex in a buffer or a key.
bool holdsSomething(const CSkinnedMesh& mesh)
{
    for (const RefPtr<CSkinMeshBuffer>& buffer : mesh.getMeshBuffers())
        if (buffer->getVertexCount() > 0)
            return true;
    // Joints without keys do not count: a file that breaks off after a bare frame gives null.
    for (const SSkinJoint* joint : mesh.getAllJoints())
        if (!joint->positionKeys.empty() || !joint->scaleKeys.empty() || !joint->rotationKeys.empty())
            return true;
    return false;
}

} // namespace

bool CXMeshLoader::isLoadableExtension(const io::path& fileName) const { return io::matchFileExtension(fileName, "x"); }

IAnimatedMesh* CXMeshLoader::createMesh(io::IReadFile* file)
{
    if (!file)
        return nullptr;
    // An empty optional ends the load, while a null manager inside it is accepted and leaves the
    // materials without textures.
    const std::optional<ISceneManager*> manager = managerForLoad(manager_, file);
    if (!manager)
        return nullptr;
    std::vector<u8> storage;
    const std::optional<std::span<const u8>> bytes = io::viewRest(*file, storage);
    if (!bytes)
    {
        Logging::log("Could not read from x file.", LOG_WARNING);
        return nullptr;
    }

    io::path directory = ".";
    // Without a file system the directory stays "./".
    if (fileSystem_)
        directory = fileSystem_->getDirectoryPart(file->getFileName());
    directory += "/";
    auto mesh = makeRef<CSkinnedMesh>();
    x::XFileParser parser(*mesh, *manager, fileSystem_, directory);
    if (!parser.open(*bytes))
        return nullptr;
    const bool complete = parser.parse();
    parser.buildMeshes();
    // A failure keeps what was complete before it, unless that is nothing at all.
    if (!complete && !holdsSomething(*mesh))
        return nullptr;
    mesh->finalize();
    return mesh.release();
}

} // namespace kel::scene
