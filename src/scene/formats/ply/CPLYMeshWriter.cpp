/*
 * Turns a mesh into ASCII PLY text in three passes over its buffers: one to count, one for the
 * vertex lines and one for the face lines. The counts come first because the header states them
 * ahead of the data. All passes skip null buffers alike, so the counts, the vertex order and the
 * index offsets agree.
 */
#include "scene/formats/ply/CPLYMeshWriter.h"

#include "kel/core/Logging.h"
#include "kel/core/version.h"
#include "kel/io/IWriteFile.h"
#include "kel/scene/IMesh.h"
#include "scene/formats/common/Polygons.h"
#include "scene/formats/common/TextSink.h"

namespace kel::scene
{

bool CPLYMeshWriter::writeMesh(io::IWriteFile* file, IMesh* mesh, s32)
{
    if (!file || !mesh)
        return false;
    Logging::log("Writing mesh", file->getFileName(), LOG_INFORMATION);

    u64 vertexCount = 0, faceCount = 0;
    for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
        if (const IMeshBuffer* buffer = mesh->getMeshBuffer(b))
        {
            vertexCount += buffer->getVertexCount();
            forEachTriangle(*buffer, [&](u32, u32, u32) { ++faceCount; });
        }

    TextSink out(file);
    out << "ply\nformat ascii 1.0\ncomment Keldrith Engine " << KEL_VERSION_TEXT << "\nelement vertex ";
    out.number(vertexCount)
        << "\nproperty float x\nproperty float y\nproperty float z\nproperty float nx\nproperty float ny\n"
           "property float nz\nelement face ";
    out.number(faceCount) << "\nproperty list uchar int vertex_indices\nend_header\n";

    // Exchanging two axes mirrors the shape, so the faces below swap their last two corners to
    // keep their facing. (1, 2, 3) becomes (1, 3, 2).
    const auto exchanged = [&](const core::vector3df& v) { return core::vector3df(v.X, v.Z, v.Y); };
    for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
        if (const IMeshBuffer* buffer = mesh->getMeshBuffer(b))
            for (u32 v = 0; v < buffer->getVertexCount(); ++v)
            {
                out.fixed3(exchanged(buffer->getPosition(v))) << ' ';
                out.fixed3(exchanged(buffer->getNormal(v))) << '\n';
            }
    // Indices are local to a buffer while the file has one vertex list, so this counts the
    // vertices of the buffers already done. After a first buffer of 4 vertices, the triangle 0, 1,
    // 2 of the second is written as "3 4 6 5".
    u64 base = 0;
    for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
        if (const IMeshBuffer* buffer = mesh->getMeshBuffer(b))
        {
            forEachTriangle(*buffer,
                            [&](u32 i0, u32 i1, u32 i2)
                            {
                                out << "3 ";
                                out.number(base + i0) << ' ';
                                out.number(base + i2) << ' ';
                                out.number(base + i1) << '\n';
                            });
            base += buffer->getVertexCount();
        }
    return out.finish();
}

} // namespace kel::scene
