#pragma once

#include "kel/core/ByteReader.h"
#include "kel/scene/CSceneManagerLink.h"
#include "kel/scene/IMD3AnimatedMesh.h"
#include "kel/scene/IMeshLoader.h"

namespace kel::scene
{

class ISceneManager;

/// The loader of MD3 models (extension "md3"). Textures come from the surfaces' shader names through the
/// scene manager's file system and driver; ".skin" files are not read.
class CMD3MeshLoader final : public IMeshLoader
{
public:
    /// The scene manager is not held: it holds this loader.
    explicit CMD3MeshLoader(ISceneManager* manager) : manager_(manager) {}

    bool isLoadableExtension(const io::path& fileName) const override;
    /// A `CMD3AnimatedMesh` showing frame 0, or null with a logged reason.
    IAnimatedMesh* createMesh(io::IReadFile* file) override;

private:
    CSceneManagerLink manager_;
};

/// Reads an MD3 file's bytes into `model`, tags converted to engine axes; false with a logged reason (`name`
/// as hint) when the file is not a sound MD3 model: every count and offset must lie within the file, every
/// surface within its own extent, and every index below its surface's vertex count of at most 65,536.
bool readMD3(core::ByteReader file, const io::path& name, SMD3Mesh& model);

} // namespace kel::scene
