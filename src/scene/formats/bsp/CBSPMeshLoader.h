#pragma once

#include "kel/core/RefPtr.h"
#include "kel/io/IFileSystem.h"
#include "kel/scene/CSceneManagerLink.h"
#include "kel/scene/IBSPLevelMesh.h"
#include "kel/scene/IMeshLoader.h"

namespace kel::scene
{

class ISceneManager;

/// Reads Quake 3 level files ("bsp") into level meshes, shader scripts ("shader") and configuration files
/// ("cfg") into level meshes without parts, and a file named "levelparameter.cfg", in whatever folder, into its
/// parameters for later levels.
class CBSPMeshLoader : public IMeshLoader
{
public:
    CBSPMeshLoader(ISceneManager* sceneManager, io::IFileSystem* fileSystem);

    bool isLoadableExtension(const io::path& fileName) const override;
    IAnimatedMesh* createMesh(io::IReadFile* file) override;

    /// The parameters every level mesh made afterwards copies.
    const quake3::SLevelParameters& getParameters() const { return loadParam_; }

private:
    void readParameters(io::IReadFile& file);

    RefPtr<io::IFileSystem> fileSystem_;
    CSceneManagerLink sceneManager_;
    quake3::SLevelParameters loadParam_;
};

} // namespace kel::scene
