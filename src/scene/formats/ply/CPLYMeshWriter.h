#pragma once

#include "kel/scene/IMeshWriter.h"

namespace kel::scene
{

/// Writes a mesh as an ASCII polygon file: one vertex list of every buffer's positions and normals (y and z
/// exchanged) and one face list of their triangles (winding reversed), so that the reader gets the mesh back.
class CPLYMeshWriter : public IMeshWriter
{
public:
    EMeshWriterType getType() const override { return MESH_WRITER_PLY; }
    /// `flags` are ignored: the file is always ASCII.
    bool writeMesh(io::IWriteFile* file, IMesh* mesh, s32 flags = MESH_WRITER_FLAG_NONE) override;
};

} // namespace kel::scene
