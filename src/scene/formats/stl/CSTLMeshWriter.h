#pragma once

#include "kel/core/RefPtr.h"
#include "kel/scene/IMeshWriter.h"
#include "kel/scene/ISceneManager.h"

namespace kel::scene
{

/// Writes a mesh's triangles as a stereolithography file, ASCII or (with `MESH_WRITER_FLAG_BINARY`) binary,
/// undoing the reader's mirroring so that a file read and written again is the same solid. The scene manager
/// (may be null) names the solid after the mesh's name in its mesh cache.
class CSTLMeshWriter : public IMeshWriter
{
public:
    explicit CSTLMeshWriter(ISceneManager* manager) : manager_(manager) {}

    EMeshWriterType getType() const override { return MESH_WRITER_STL; }
    bool writeMesh(io::IWriteFile* file, IMesh* mesh, s32 flags = MESH_WRITER_FLAG_NONE) override;

private:
    RefPtr<ISceneManager> manager_;
};

} // namespace kel::scene
