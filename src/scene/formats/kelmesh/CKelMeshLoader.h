#pragma once

#include "kel/scene/CSceneManagerLink.h"
#include "kel/scene/IMeshLoader.h"

namespace kel::scene
{

class ISceneManager;

/// The loader of kelmesh documents (extensions "xml" and "kelmesh"), the engine's own text format of one
/// static mesh: one `CDynamicMeshBuffer` per usable "buffer" element, with 32-bit indices where it has more
/// than 65,536 vertices.
class CKelMeshLoader final : public IMeshLoader
{
public:
    /// `manager` (not held) gives the file system and the video driver; once it is gone, loads fail.
    explicit CKelMeshLoader(ISceneManager* manager);

    bool isLoadableExtension(const io::path& fileName) const override;
    /// A mesh of type 0, null when the document has no "mesh" element.
    IAnimatedMesh* createMesh(io::IReadFile* file) override;

private:
    CSceneManagerLink manager_;
};

} // namespace kel::scene
