#pragma once

#include "kel/core/RefPtr.h"
#include "kel/io/IFileSystem.h"
#include "kel/scene/IMeshWriter.h"
#include "kel/scene/ISceneManager.h"

namespace kel::scene
{

/// Writes a mesh as a Wavefront object file, one group per buffer, with a material library beside it: named
/// after the file written (blanks as '_', ".mtl" for the extension) and created in the same directory. False
/// when a write to either fails or the library cannot be created.
class COBJMeshWriter : public IMeshWriter
{
public:
    /// Both are held; either may be null, though without a file system no library can be written.
    COBJMeshWriter(ISceneManager* manager, io::IFileSystem* fileSystem) : manager_(manager), fileSystem_(fileSystem) {}

    EMeshWriterType getType() const override { return MESH_WRITER_OBJ; }
    /// `flags` are ignored.
    bool writeMesh(io::IWriteFile* file, IMesh* mesh, s32 flags = MESH_WRITER_FLAG_NONE) override;

private:
    RefPtr<ISceneManager> manager_;
    RefPtr<io::IFileSystem> fileSystem_;
};

} // namespace kel::scene
