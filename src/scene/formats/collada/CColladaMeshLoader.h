#pragma once

#include "kel/scene/CSceneManagerLink.h"
#include "kel/scene/IMeshLoader.h"

namespace kel::io
{
class IFileSystem;
} // namespace kel::io

namespace kel::scene
{

class ISceneManager;

/// The loader of COLLADA documents (extensions "dae" and "xml"), versions before 1.4 and from 1.4 on.
///
/// With the scene parameter "COLLADA_CreateSceneInstances" off, the result is the document's first geometry,
/// and every further geometry goes into the mesh cache as the file name, "#" and its id. With it on, the result
/// is an empty mesh, and the document's scene is placed under the root scene node as dummy transformation,
/// mesh, light and camera nodes.
class CColladaMeshLoader final : public IMeshLoader
{
public:
    /// Neither pointer is held; both outlive the loader.
    CColladaMeshLoader(ISceneManager* manager, io::IFileSystem* fileSystem);

    bool isLoadableExtension(const io::path& fileName) const override;
    /// Null, with nothing changed, for a document without a "COLLADA" root element of a readable version.
    IAnimatedMesh* createMesh(io::IReadFile* file) override;

private:
    CSceneManagerLink manager_;
    io::IFileSystem* fileSystem_;
};

} // namespace kel::scene
