#pragma once

#include "kel/core/RefPtr.h"
#include "kel/io/IFileSystem.h"
#include "kel/scene/CSceneManagerLink.h"
#include "kel/scene/IMeshLoader.h"
#include "kel/scene/ISceneManager.h"

namespace kel::scene
{

/// Reads Wavefront object files (".obj") with their material libraries: one plain buffer for each pair of
/// material and group that gets faces (further ones past 65,536 vertices), corners shared within a buffer,
/// x negated and v turned into 1 - v. Honours the scene parameters "OBJ_IgnoreGroups",
/// "OBJ_IgnoreMaterialFiles" and "OBJ_TexturePath".
class COBJMeshLoader : public IMeshLoader
{
public:
    /// The manager is borrowed and must outlive the loader; the file system is held.
    COBJMeshLoader(ISceneManager* manager, io::IFileSystem* fileSystem);

    bool isLoadableExtension(const io::path& fileName) const override;
    IAnimatedMesh* createMesh(io::IReadFile* file) override;

private:
    CSceneManagerLink manager_;
    RefPtr<io::IFileSystem> fileSystem_;
};

} // namespace kel::scene
