#pragma once

#include "kel/core/IReferenceCounted.h"

namespace kel::io
{
class IWriteFile;
} // namespace kel::io

namespace kel::scene
{

class IMesh;

/// The mesh file formats written (`ISceneManager::createMeshWriter`): four characters, the first in the lowest
/// byte.
enum EMeshWriterType : u32
{
    MESH_WRITER_KELMESH = makeFourCC('k', 'e', 'l', 'm'),
    MESH_WRITER_STL = makeFourCC('s', 't', 'l', 0),
    MESH_WRITER_OBJ = makeFourCC('o', 'b', 'j', 0),
    MESH_WRITER_PLY = makeFourCC('p', 'l', 'y', 0),
    MESH_WRITER_COLLADA = makeFourCC('c', 'o', 'l', 'l'),
};

/// Bits of the `flags` of `IMeshWriter::writeMesh`.
enum EMeshWriterFlag : u32
{
    MESH_WRITER_FLAG_NONE = 0,
    /// A binary file where the format has one (STL).
    MESH_WRITER_FLAG_BINARY = 2,
};

/// A writer of one mesh file format.
class IMeshWriter : public virtual IReferenceCounted
{
public:
    virtual EMeshWriterType getType() const = 0;
    /// Writes the mesh into the open file, which stays the caller's; `flags` are `EMeshWriterFlag` bits. False
    /// for a null file or mesh, or when a write failed. Memory running out throws `std::bad_alloc`; the mesh is
    /// left as it was, and the file (and any file written beside it) may hold part of what was written.
    virtual bool writeMesh(io::IWriteFile* file, IMesh* mesh, s32 flags = MESH_WRITER_FLAG_NONE) = 0;
};

} // namespace kel::scene
