#pragma once

#include "kel/core/RefPtr.h"
#include "kel/scene/IMeshWriter.h"

namespace kel::io
{
class IFileSystem;
} // namespace kel::io
namespace kel::video
{
class IVideoDriver;
} // namespace kel::video

namespace kel::scene
{

/// Writes a static mesh as a kelmesh document: an XML text with each buffer's material as attributes and its
/// vertices and indices as text.
class CKelMeshWriter final : public IMeshWriter
{
public:
    /// The driver turns materials into attributes; the file system makes the XML writer. Both are held.
    CKelMeshWriter(video::IVideoDriver* driver, io::IFileSystem* fileSystem);

    EMeshWriterType getType() const override { return MESH_WRITER_KELMESH; }
    /// The flags are ignored. False for a null file or mesh, or when a write to the file failed.
    bool writeMesh(io::IWriteFile* file, IMesh* mesh, s32 flags = MESH_WRITER_FLAG_NONE) override;

private:
    RefPtr<video::IVideoDriver> driver_;
    RefPtr<io::IFileSystem> fileSystem_;
};

} // namespace kel::scene
