#pragma once

#include <array>

#include "kel/core/string.h"
#include "kel/scene/CSceneManagerLink.h"
#include "kel/scene/IMeshLoader.h"

namespace kel
{
namespace io
{
class IFileSystem;
} // namespace io
namespace scene
{

class ISceneManager;

/// The loader of lightmapped levels in "dmf" text files: one `CSkinMeshBuffer` per material that receives
/// faces (more when they pass 16-bit indices), two-coordinate vertices where the material names a lightmap.
/// A load sets the scene's ambient light from the file.
///
/// Scene-manager parameters: "DMF_TexturePath" (the directory of textures and lightmaps, else the file's
/// own), "DMF_IgnoreMaterialsDir" (bool: leave the materials' directories out of the search), "DMF_AlphaRef"
/// (the parameter of transparent materials) and "DMF_FlipAlpha" (bool: negate v for transparent materials).
class CDMFMeshLoader final : public IMeshLoader
{
public:
    /// Neither pointer is held by a reference.
    CDMFMeshLoader(ISceneManager* sceneManager, io::IFileSystem* fileSystem);

    bool isLoadableExtension(const io::path& fileName) const override;
    /// A one-frame `CFrameListMesh`, or null with a logged reason for a file that is no level or misses lines
    /// that its counts promise.
    IAnimatedMesh* createMesh(io::IReadFile* file) override;

private:
    /// The names a texture is looked for under, in order: path, material directory and name (or its base name),
    /// then the name as it stands; `path` and `directory` end in '/'. The directory candidates are empty
    /// unless `useMaterialDirectories`.
    std::array<io::path, 8> textureCandidates(bool useMaterialDirectories, const core::stringc& path,
                                              const core::stringc& directory, const core::stringc& name) const;

    CSceneManagerLink sceneManager_;
    io::IFileSystem* fileSystem_;
};

} // namespace scene
} // namespace kel
