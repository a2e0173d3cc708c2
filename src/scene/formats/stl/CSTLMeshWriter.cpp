/*
 * Writes the triangles of a mesh as an STL solid, in text or binary form. `forEachFacet` walks all
 * buffers, turns each triangle into a `Facet` and hands it to a visitor, so both forms share the
 * same geometry. The text form takes one walk; the binary form takes two, because the facet count
 * stands before the records.
 */
#include "scene/formats/stl/CSTLMeshWriter.h"

#include "kel/core/Logging.h"
#include "kel/io/IWriteFile.h"
#include "kel/scene/IMesh.h"
#include "kel/scene/IMeshCache.h"
#include "scene/formats/common/Polygons.h"
#include "scene/formats/common/TextSink.h"

#include <algorithm>

namespace kel::scene
{
namespace
{

struct Facet
{
    core::vector3df normal;
    core::vector3df corners[3];
};

// The reader negates x and reverses the corners, so the writer does both again; the normal follows the
// written corners.
template <class Visit>
void forEachFacet(const IMesh& mesh, Visit&& visit)
{
    for (u32 b = 0; b < mesh.getMeshBufferCount(); ++b)
    {
        const IMeshBuffer* buffer = mesh.getMeshBuffer(b);
        if (!buffer)
            continue;
        forEachTriangle(*buffer,
                        [&](u32 i1, u32 i2, u32 i3)
                        {
                            const auto mirrored = [&](u32 i)
                            {
                                // Subtracting from zero keeps an x of 0 positive, where a plain
                                // negation would give negative zero.
                                const core::vector3df& p = buffer->getPosition(i);
                                return core::vector3df(0.0f - p.X, p.Y, p.Z);
                            };
                            Facet facet{{}, {mirrored(i3), mirrored(i2), mirrored(i1)}};
                            // Computed from the mirrored, reversed corners, so it agrees with
                            // their order; the buffer's own normals are not used.
                            facet.normal = faceNormal(facet.corners[0], facet.corners[1], facet.corners[2]);
                            visit(facet);
                        });
        // Called once for each buffer that is not null, even one without triangles.
        visit.endBuffer();
    }
}

struct AsciiFacets
{
    TextSink& out;
    void operator()(const Facet& facet)
    {
        out << "facet normal ";
        out.fixed3(facet.normal) << "\n  outer loop\n";
        for (const core::vector3df& corner : facet.corners)
        {
            out << "    vertex ";
            out.fixed3(corner) << '\n';
        }
        out << "  endloop\nendfacet\n";
    }
    void endBuffer() { out << '\n'; }
};

struct BinaryFacets
{
    io::WriteBuffer& out;
    void vector(const core::vector3df& v)
    {
        for (f32 c : {v.X, v.Y, v.Z})
            out.f32le(c);
    }
    void operator()(const Facet& facet)
    {
        vector(facet.normal);
        for (const core::vector3df& corner : facet.corners)
            vector(corner);
        // These two bytes complete the record: 12 floats of 4 bytes and this make the 50 bytes the
        // reader expects.
        out.u16le(0);
    }
    // Nothing may stand between records, or the reader would find the following ones shifted.
    void endBuffer() {}
};

// Counting through the same walk makes the number match the records written after it.
struct CountFacets
{
    u32 count = 0;
    void operator()(const Facet&) { ++count; }
    void endBuffer() {}
};

} // namespace

bool CSTLMeshWriter::writeMesh(io::IWriteFile* file, IMesh* mesh, s32 flags)
{
    if (!file || !mesh)
        return false;
    Logging::log("Writing mesh", file->getFileName(), LOG_INFORMATION);
    // Without a manager the name is empty, and the solid is written all the same.
    const io::path name = manager_ ? manager_->getMeshCache()->getMeshName(mesh).getPath() : io::path();

    TextSink out(file);
    if (flags & MESH_WRITER_FLAG_BINARY)
    {
        constexpr u32 NameRoom = 73;
        // The text takes 7 bytes, which leaves 73 for the name; a longer name is cut. The rest of
        // the array is zero, so a short name is padded.
        c8 header[80] = "binary ";
        std::copy_n(name.chars(), std::min(name.size(), NameRoom), header + 7);
        out.bytes().bytes(header, sizeof(header));
        CountFacets counted;
        // The visitor is taken by reference, so the count is still in `counted` after the walk.
        forEachFacet(*mesh, counted);
        // The count sits at byte 80, directly after the header. Two facets give 80 + 4 + 2 * 50 =
        // 184 bytes, and a mesh without triangles gives 84.
        out.bytes().u32le(counted.count);
        BinaryFacets records{out.bytes()};
        forEachFacet(*mesh, records);
    }
    else
    {
        out << "solid " << name.view() << "\n\n";
        AsciiFacets facets{out};
        forEachFacet(*mesh, facets);
        out << "endsolid " << name.view();
    }
    return out.finish();
}

} // namespace kel::scene
