/*
 * Loads a lightmapped level from an LMTS file, in either byte order, as a mesh with one frame.
 * createMesh runs three steps in a fixed order: readFile decodes the file into the member arrays,
 * buildMesh turns each subset into buffers, and loadTextures fills the material layers of those
 * buffers. The arrays carry the data between the steps and are dropped when the load ends, so a
 * loader serves one load at a time.
 */
#include "scene/formats/lmts/CLMTSMeshLoader.h"

#include "core/LoadBoundary.h"
#include "io/FileBytes.h"
#include "kel/core/ByteReader.h"
#include "kel/core/Logging.h"
#include "kel/io/IAttributes.h"
#include "kel/io/IFileSystem.h"
#include "kel/io/IReadFile.h"
#include "kel/scene/CFrameListMesh.h"
#include "kel/scene/CMesh.h"
#include "kel/video/IVideoDriver.h"
#include "scene/formats/common/FileExtension.h"
#include "scene/formats/common/TextureSearch.h"
#include "scene/formats/levels/LevelBuild.h"

#include <algorithm>

namespace kel::scene
{
namespace
{

using Vertex = video::SVertexTwoCoords;

constexpr u32 HEADER_ID = 0x53544D4C;
constexpr u32 TEXTURE_ID = 0x54584554;
constexpr u32 SUBSET_ID = 0x53425553;
constexpr u32 TRIANGLE_ID = 0x53495254;
// The sizes below are the bytes that readFile consumes. The header has four 32-bit fields, one of
// them skipped, and four 16-bit ones: 16 + 8 = 24.
constexpr size_t HEADER_BYTES = 24;
// A name field of 256 bytes and 16 bits of flags.
constexpr size_t TEXTURE_RECORD_BYTES = 258;
// Two 32-bit and two 16-bit numbers; a file may declare larger records, whose remainder is
// skipped.
constexpr size_t SUBSET_READ_BYTES = 12;
// Seven floats: three for the position and two for each pair of texture coordinates.
constexpr size_t VERTEX_READ_BYTES = 28;

// The cursor in the byte order that the header id announced.
struct OrderedReader
{
    core::ByteReader in;
    bool bigEndian = false;

    u16 u16v() { return bigEndian ? in.u16be() : in.u16le(); }
    u32 u32v() { return bigEndian ? in.u32be() : in.u32le(); }
    f32 f32v() { return bigEndian ? in.f32be() : in.f32le(); }
    // Moves past the rest of a record of `size` bytes of which `read` were read.
    void skipRest(size_t size, size_t read) { in.skip(size > read ? size - read : 0); }
};

} // namespace

CLMTSMeshLoader::CLMTSMeshLoader(io::IFileSystem* fileSystem, video::IVideoDriver* driver, io::IAttributes* parameters)
    : fileSystem_(fileSystem),
      driver_(driver),
      parameters_(parameters)
{
}

bool CLMTSMeshLoader::isLoadableExtension(const io::path& fileName) const { return hasExtension(fileName, "lmts"); }

IAnimatedMesh* CLMTSMeshLoader::createMesh(io::IReadFile* file)
{
    if (!file)
        return nullptr;
    RefPtr<CMesh> mesh;
    {
        // The working arrays belong to one load: they go on every way out of it, memory running out included,
        // as fresh arrays, since clearing one keeps its storage.
        const core::OnScopeExit release(
            [this]
            {
                textures_ = decltype(textures_)();
                subsets_ = decltype(subsets_)();
                vertices_ = decltype(vertices_)();
                subsetBuffers_ = decltype(subsetBuffers_)();
            });
        // A file that fails part way may have filled some of the arrays; the guard above empties
        // them on this return as well.
        if (!readFile(*file))
            return nullptr;
        mesh = makeRef<CMesh>();
        buildMesh(*mesh);
        // Without a driver or a file system the mesh is still returned, with the lightmap material
        // and no textures.
        if (driver_ && fileSystem_)
            loadTextures();
    }
    auto result = adopt(new CFrameListMesh(mesh.get(), ANIMATED_MESH_LMTS));
    result->setBoundingBox(mesh->getBoundingBox());
    return result.release();
}

bool CLMTSMeshLoader::readFile(io::IReadFile& file)
{
    const auto bytes = io::readRest(file);
    if (!bytes)
    {
        Logging::log("LMTS ERROR: the file cannot be read", file.getFileName(), LOG_ERROR);
        return false;
    }
    OrderedReader r{core::ByteReader(*bytes)};
    auto fail = [&](const c8* message)
    {
        Logging::log(message, LOG_ERROR);
        return false;
    };
    auto ended = [&] { return fail("LMTS ERROR: the file ends inside a record!"); };

    // The id is looked at in both orders before the cursor moves, and the order that matches is
    // used for every multi-byte number after it. The header read below then starts at the id
    // again.
    if (r.in.at(0, 4).u32le() == HEADER_ID)
        r.bigEndian = false;
    else if (r.in.at(0, 4).u32be() == HEADER_ID)
        r.bigEndian = true;
    else
        return fail("LMTS ERROR: wrong header magic id!");
    header_.id = r.u32v();
    r.in.skip(4);
    header_.headerSize = r.u32v();
    header_.textureCount = r.u16v();
    header_.subsetCount = r.u16v();
    header_.triangleCount = r.u32v();
    header_.subsetSize = r.u16v();
    header_.vertexSize = r.u16v();
    // A declared size of 32 skips 8 more bytes. One below 24 skips nothing, as the bytes are
    // already read and the subtraction would wrap.
    r.skipRest(header_.headerSize, HEADER_BYTES);
    if (!r.in.ok())
        return ended();

    // Data that ends here also yields a wrong id, so the state of the cursor decides which of the
    // two messages is logged.
    if (r.u32v() != TEXTURE_ID)
        return r.in.ok() ? fail("LMTS ERROR: wrong texture magic id!") : ended();
    // Checked before the array is sized, so a count that the file cannot back costs no memory: 10
    // textures need 2580 bytes to be left.
    if (!r.in.holds(header_.textureCount, TEXTURE_RECORD_BYTES))
        return ended();
    textures_.resize(header_.textureCount);
    for (SLMTSTextureRecord& texture : textures_)
    {
        texture.fileName = r.in.fixedString(256);
        texture.flags = r.u16v();
    }

    if (r.u32v() != SUBSET_ID)
        return r.in.ok() ? fail("LMTS ERROR: wrong subset magic id!") : ended();
    // The larger of the declared and the consumed size is what each record takes up: a declared 16
    // counts as 16, a declared 8 as 12.
    if (!r.in.holds(header_.subsetCount, std::max<size_t>(header_.subsetSize, SUBSET_READ_BYTES)))
        return ended();
    subsets_.resize(header_.subsetCount);
    for (SLMTSSubsetRecord& subset : subsets_)
    {
        subset.firstTriangle = r.u32v();
        subset.triangleCount = r.u32v();
        subset.texture = r.u16v();
        subset.lightMap = r.u16v();
        r.skipRest(header_.subsetSize, SUBSET_READ_BYTES);
    }

    if (r.u32v() != TRIANGLE_ID)
        return r.in.ok() ? fail("LMTS ERROR: wrong triangle magic id!") : ended();
    // Worked out in 64 bits because three times a 32-bit count may not fit in 32: 2,000,000,000
    // triangles have 6,000,000,000 corners.
    const u64 vertexCount = u64(header_.triangleCount) * 3;
    if (!r.in.holds(vertexCount, std::max<size_t>(header_.vertexSize, VERTEX_READ_BYTES)))
        return ended();
    vertices_.resize(size_t(vertexCount));
    for (SLMTSVertexRecord& vertex : vertices_)
    {
        vertex.position.X = r.f32v();
        vertex.position.Y = r.f32v();
        vertex.position.Z = r.f32v();
        vertex.texCoords.X = r.f32v();
        vertex.texCoords.Y = r.f32v();
        vertex.lightMapCoords.X = r.f32v();
        vertex.lightMapCoords.Y = r.f32v();
        r.skipRest(header_.vertexSize, VERTEX_READ_BYTES);
    }
    return r.in.ok() || ended();
}

void CLMTSMeshLoader::buildMesh(CMesh& mesh)
{
    video::SMaterial material;
    material.Lighting = false;
    material.MaterialType = video::MATERIAL_LIGHTMAP;
    for (const SLMTSSubsetRecord& subset : subsets_)
    {
        // Each subset starts its own buffers, and there is at least one even if the subset has no
        // triangles.
        levels::SplitBuffers<Vertex> buffers(material);
        // Triangles past the end of the list are skipped.
        const u64 end = std::min<u64>(u64(subset.firstTriangle) + subset.triangleCount, header_.triangleCount);
        // The sum is taken in 64 bits so that it cannot wrap. With 12 triangles in the file, a
        // subset of 5 from number 10 gives 10 and 11; a first number past the end gives none.
        for (u64 t = subset.firstTriangle; t < end; ++t)
        {
            // Room is asked for a whole triangle, so its corners never end up in two buffers.
            // After 21845 triangles a buffer holds 65535 vertices, and three more would pass
            // 65536, so the next triangle opens a further buffer.
            auto& buffer = buffers.withRoomFor(3);
            const SLMTSVertexRecord* corners = &vertices_[size_t(t) * 3];
            const core::vector3df normal =
                levels::faceNormal(corners[0].position, corners[1].position, corners[2].position);
            for (u32 i = 0; i < 3; ++i)
            {
                // The index is taken before the vertex is added, when the size is still the
                // position the vertex will get. Corners are not shared between triangles, since
                // each triangle has its own flat normal.
                buffer.indices.push_back(u16(buffer.vertices.size()));
                buffer.vertices.push_back(
                    Vertex(video::SVertex(corners[i].position, normal, video::SColor(0xFFFFFFFF), corners[i].texCoords),
                           corners[i].lightMapCoords));
            }
        }
        // One entry per subset, even an empty one, keeps this list in step with subsets_, which
        // loadTextures relies on when it walks both by the same number.
        subsetBuffers_.emplace_back();
        for (const auto& buffer : buffers.buffers())
        {
            buffer->recalculateBoundingBox();
            mesh.addMeshBuffer(buffer.get());
            subsetBuffers_.back().push_back(buffer.get());
        }
    }
    mesh.recalculateBoundingBox();
}

void CLMTSMeshLoader::loadTextures()
{
    const core::stringc path = parameters_ ? parameters_->getString("LMTS_TexturePath") : core::stringc();
    std::vector<video::ITexture*> textureList, lightMapList;
    std::vector<size_t> positions;
    for (const SLMTSTextureRecord& record : textures_)
    {
        // The path is joined to the name as it stands, so a folder has to bring its own trailing
        // separator.
        const io::path name = path + record.fileName;
        // Only a name that exists is asked for.
        const STextureFound found = findFirstTexture(*driver_, *fileSystem_, {name}, false);
        video::ITexture* texture = found.texture;
        if (found.name.empty())
            Logging::log("LMTS WARNING: Texture does not exist", name, LOG_WARNING);
        // The lowest flag bit marks a lightmap. A texture that was not found is added as null, so
        // the positions of later records stay right. Records of texture, lightmap, texture get the
        // positions 0, 0 and 1, and number 2 then picks the second entry of the texture list.
        std::vector<video::ITexture*>& list = (record.flags & 1) ? lightMapList : textureList;
        positions.push_back(list.size());
        list.push_back(texture);
    }
    // A number selects a record among all of them but indexes the list of the layer it fills.
    auto pick = [&](u16 number, const std::vector<video::ITexture*>& list) -> video::ITexture*
    { return number < positions.size() && positions[number] < list.size() ? list[positions[number]] : nullptr; };
    for (size_t k = 0; k < subsets_.size(); ++k)
        for (IMeshBuffer* buffer : subsetBuffers_[k])
        {
            video::SMaterial& material = buffer->getMaterial();
            if (video::ITexture* texture = pick(subsets_[k].texture, textureList))
                material.TextureLayer[0].Texture = texture;
            if (video::ITexture* lightMap = pick(subsets_[k].lightMap, lightMapList))
                material.TextureLayer[1].Texture = lightMap;
            // With no lightmap in the second layer the buffer is drawn with its plain texture
            // instead of the lightmap material set by buildMesh.
            if (!material.TextureLayer[1].Texture)
                material.MaterialType = video::MATERIAL_SOLID;
        }
}

} // namespace kel::scene
