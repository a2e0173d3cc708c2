/*
 * Writes a mesh as Wavefront text and its materials as a library next to it. Each buffer with
 * vertices becomes a group holding its positions, texture coordinates, normals and triangles, and
 * buffers with equal materials share one library entry. The materials are collected while the
 * geometry is written, so the library comes last, and its entries are numbered by their place in
 * that list.
 */
#include "scene/formats/obj/COBJMeshWriter.h"

#include "kel/core/Logging.h"
#include "kel/io/IWriteFile.h"
#include "kel/scene/IMesh.h"
#include "kel/video/ITexture.h"
#include "scene/formats/common/Polygons.h"
#include "scene/formats/common/TextSink.h"

#include <algorithm>
#include <vector>

namespace kel::scene
{
namespace
{

void colourLine(TextSink& out, std::string_view keyword, video::SColor colour)
{
    out << keyword;
    // Channels go from 0 to 255 onto 0 to 1, so 51 is written as 0.2; alpha is left out.
    for (u32 channel : {colour.getRed(), colour.getGreen(), colour.getBlue()})
        (out << ' ').fixed(f32(channel) / 255.0f);
    out << '\n';
}

bool writeMaterials(io::IWriteFile* file, const std::vector<const video::SMaterial*>& materials)
{
    Logging::log("Writing material", file->getFileName(), LOG_INFORMATION);
    TextSink out(file);
    out << "# exported by Keldrith\n\n";
    for (size_t m = 0; m < materials.size(); ++m)
    {
        const video::SMaterial& material = *materials[m];
        out << "newmtl mat";
        out.number(m) << '\n';
        colourLine(out, "Ka", material.AmbientColor);
        colourLine(out, "Kd", material.DiffuseColor);
        colourLine(out, "Ks", material.SpecularColor);
        colourLine(out, "Ke", material.EmissiveColor);
        out << "Ns ";
        // A shininess of 128 becomes 1000.
        out.fixed(material.Shininess / 0.128f) << '\n';
        if (const video::ITexture* texture = material.TextureLayer[0].Texture)
            out << "map_Kd " << texture->getName().view() << '\n';
        out << '\n';
    }
    return out.finish();
}

} // namespace

bool COBJMeshWriter::writeMesh(io::IWriteFile* file, IMesh* mesh, s32)
{
    if (!file || !mesh)
        return false;
    Logging::log("Writing mesh", file->getFileName(), LOG_INFORMATION);

    // The library belongs to the file written, so that a copy never overwrites its source's library.
    const io::path& fileName = file->getFileName();
    io::path libraryName = fileSystem_ ? fileSystem_->getBaseName(fileName, false) : io::path();
    // The loader takes the library name as a single word, so a space would cut it short.
    std::replace(libraryName.begin(), libraryName.end(), ' ', '_');
    libraryName += ".mtl";

    TextSink out(file);
    out << "# exported by Keldrith\nmtllib " << libraryName.view() << "\n\n";
    // The pointers refer to materials inside the mesh's buffers, which must stay alive until the
    // library is written.
    std::vector<const video::SMaterial*> materials;
    // Indices count from 1 and run on through the whole file. After a first buffer of 4 vertices,
    // corner 0 of the next one is written as 5/5/5.
    u64 vertexBase = 1;
    for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
    {
        const IMeshBuffer* buffer = mesh->getMeshBuffer(b);
        if (!buffer || buffer->getVertexCount() == 0)
            continue;
        out << "g grp";
        // The number is the buffer's place in the mesh, so a skipped buffer leaves a gap in the
        // group numbers.
        out.number(b + 1) << '\n';
        const u32 count = buffer->getVertexCount();
        for (u32 v = 0; v < count; ++v)
        {
            const core::vector3df& p = buffer->getPosition(v);
            out << "v ";
            // The loader negates x again on reading. Subtracting from zero keeps a zero coordinate
            // from becoming negative zero.
            out.fixed3(core::vector3df(0.0f - p.X, p.Y, p.Z)) << '\n';
        }
        for (u32 v = 0; v < count; ++v)
        {
            const core::vector2df& t = buffer->getTCoords(v);
            out << "vt ";
            out.fixed(t.X) << ' ';
            out.fixed(0.0f - t.Y) << '\n';
        }
        for (u32 v = 0; v < count; ++v)
        {
            const core::vector3df& n = buffer->getNormal(v);
            out << "vn ";
            out.fixed3(core::vector3df(0.0f - n.X, n.Y, n.Z)) << '\n';
        }
        const auto known = std::find_if(materials.begin(), materials.end(),
                                        [&](const video::SMaterial* m) { return *m == buffer->getMaterial(); });
        // For a new material this is the list's current size, the very index it gets when
        // appended. It is worked out before the append, which can invalidate the iterator.
        const size_t number = size_t(known - materials.begin());
        if (known == materials.end())
            materials.push_back(&buffer->getMaterial());
        out << "usemtl mat";
        out.number(number) << '\n';
        forEachTriangle(*buffer,
                        [&](u32 a, u32 b2, u32 c)
                        {
                            out << "f ";
                            // Negating x mirrors the mesh, so the corners go out in reverse to
                            // keep the faces turned the same way; the loader reverses them back.
                            for (u32 corner : {c, b2, a})
                            {
                                const u64 k = vertexBase + corner;
                                // Every vertex writes one position, one texture coordinate and one
                                // normal, so a single number serves all three fields.
                                out.number(k) << '/';
                                out.number(k) << '/';
                                out.number(k) << ' ';
                            }
                            out << '\n';
                        });
        out << '\n';
        vertexBase += count;
    }
    // The mesh text must be complete before the library is opened, so a failure here leaves an
    // existing library untouched.
    if (!out.finish())
        return false;
    if (materials.empty())
        return true;
    // Without a file system the mesh text is already written, but the call still reports failure
    // because its materials cannot be.
    if (!fileSystem_)
        return false;
    const io::path directory = fileSystem_->getDirectoryPart(fileName);
    const RefPtr<io::IWriteFile> library = adopt(fileSystem_->openWriteFile(directory + "/" + libraryName, false));
    return library && writeMaterials(library.get(), materials);
}

} // namespace kel::scene
