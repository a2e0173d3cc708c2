#pragma once

#include "kel/scene/CSceneManagerLink.h"
#include "kel/scene/IMeshLoader.h"

namespace kel::scene
{

class ISceneManager;

/// The loader of Half-Life models (extension "mdl"): a `CMDLAnimatedMesh` with the model's texture file and
/// sequence group files found beside it through the scene manager's file system, all its textures in one
/// atlas texture of the scene manager's driver.
class CMDLMeshLoader final : public IMeshLoader
{
public:
    /// The scene manager is not held (it holds this loader) and may be null: the model is then read without
    /// companion files or textures.
    explicit CMDLMeshLoader(ISceneManager* sceneManager) : SceneManager(sceneManager) {}

    bool isLoadableExtension(const io::path& fileName) const override;
    /// A mesh that shows its first frame once posed, or null: with a logged reason for a damaged file,
    /// silently when a companion file is missing.
    IAnimatedMesh* createMesh(io::IReadFile* file) override;

private:
    CSceneManagerLink SceneManager;
};

} // namespace kel::scene
