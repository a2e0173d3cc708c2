#pragma once

#include "kel/core/RefPtr.h"
#include "kel/scene/IMeshLoader.h"
#include "kel/video/IVideoDriver.h"

namespace kel::scene
{

/// The loader of Milkshape 3D models (extension "ms3d", file versions 3 and 4): one skinned-mesh buffer per
/// material (and a further one with the same material for every 65536 vertices), the joints with their rest
/// pose and keys, and the vertex weights. The model's z axis is mirrored into the engine's axes.
class CMS3DMeshLoader final : public IMeshLoader
{
public:
    /// `driver` finds the textures; it is held, so that the loader works past its scene manager, and may be null
    /// (no textures then).
    explicit CMS3DMeshLoader(video::IVideoDriver* driver) : driver_(driver) {}

    bool isLoadableExtension(const io::path& fileName) const override;
    /// A finalized skinned mesh, or null with the reason logged as an error.
    IAnimatedMesh* createMesh(io::IReadFile* file) override;

private:
    RefPtr<video::IVideoDriver> driver_;
};

} // namespace kel::scene
