/*
 * Turns a COLLADA file into a mesh. createMesh opens the file as an 8-bit XML reader and passes it
 * to a ColladaReader made for that one load, so the loader itself keeps nothing of a document
 * between calls.
 */
#include "scene/formats/collada/CColladaMeshLoader.h"

#include "kel/core/RefPtr.h"
#include "kel/io/IAttributes.h"
#include "kel/io/IFileSystem.h"
#include "kel/io/IReadFile.h"
#include "kel/io/IXMLReader.h"
#include "kel/scene/ISceneManager.h"
#include "scene/formats/collada/ColladaReader.h"
#include "scene/formats/common/FileExtension.h"
#include "scene/formats/common/managerForLoad.h"

namespace kel::scene
{

CColladaMeshLoader::CColladaMeshLoader(ISceneManager* manager, io::IFileSystem* fileSystem)
    : manager_(manager),
      fileSystem_(fileSystem)
{
}

bool CColladaMeshLoader::isLoadableExtension(const io::path& fileName) const
{
    // Judges by the extension alone; whether an "xml" file really is COLLADA shows only when it is
    // read.
    return hasExtension(fileName, "xml", "dae");
}

IAnimatedMesh* CColladaMeshLoader::createMesh(io::IReadFile* file)
{
    ISceneManager* manager = file ? managerForLoad(manager_, file).value_or(nullptr) : nullptr;
    if (!manager || !fileSystem_)
        return nullptr;
    auto reader = adopt(fileSystem_->openXMLReader8FromFile(file));
    if (!reader)
        return nullptr;
    // A manager without parameters counts as having instance creation off.
    const io::IAttributes* parameters = manager->getParameters();
    const bool createInstances = parameters && parameters->getBool("COLLADA_CreateSceneInstances");
    ColladaReader document(*manager, fileSystem_, file->getFileName(), createInstances);
    return document.read(*reader);
}

} // namespace kel::scene
