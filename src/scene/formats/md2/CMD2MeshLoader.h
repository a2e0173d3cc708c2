#pragma once

#include "kel/scene/IMeshLoader.h"

namespace kel::scene
{

class CMD2AnimatedMesh;

/// The loader of MD2 models (extension "md2"): triangles, texture coordinates and key frames. Skins and draw
/// commands are not read, so the material has no texture until the application sets one.
class CMD2MeshLoader final : public IMeshLoader
{
public:
    bool isLoadableExtension(const io::path& fileName) const override;
    /// A `CMD2AnimatedMesh` showing frame 0, or null with a logged reason.
    IAnimatedMesh* createMesh(io::IReadFile* file) override;
    /// Reads the file from its current position into `mesh`; false with a logged reason when the file is not
    /// a sound MD2 model, the mesh then being partly filled.
    static bool loadFile(io::IReadFile* file, CMD2AnimatedMesh& mesh);
};

} // namespace kel::scene
