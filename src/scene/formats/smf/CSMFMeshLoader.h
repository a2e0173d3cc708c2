#pragma once

#include "kel/core/RefPtr.h"
#include "kel/scene/IMeshLoader.h"
#include "kel/video/IVideoDriver.h"

namespace kel::scene
{

/// The loader of SMF models (extension "smf"): a tree of limbs, each with its transformation, texture name,
/// vertices and triangles. The tree is flattened into one buffer per texture, the texture found by trying the
/// extensions ".jpg", ".png", ".tga" and ".bmp" in turn.
class CSMFMeshLoader final : public IMeshLoader
{
public:
    /// The driver gives the textures; it is held, so that the loader works past its scene manager.
    explicit CSMFMeshLoader(video::IVideoDriver* driver);

    bool isLoadableExtension(const io::path& fileName) const override;
    /// A mesh of type 0; null for a file that ends inside a limb.
    IAnimatedMesh* createMesh(io::IReadFile* file) override;

private:
    RefPtr<video::IVideoDriver> driver_;
};

} // namespace kel::scene
