/*
 * Builds a one-frame mesh from a dmf text level. `createMesh` parses header, materials, vertices
 * and faces, lets `addFace` sort the faces into skin mesh buffers by material, then gives the
 * buffers their textures and blending. The geometry has to come first, because the texture loop
 * passes over materials without buffers. A load also reaches beyond the mesh: it sets the scene's
 * ambient light, adds textures to the driver's cache and may turn freshly loaded ones upside down.
 */
#include "scene/formats/dmf/CDMFMeshLoader.h"

#include "io/FileBytes.h"
#include "kel/core/Logging.h"
#include "kel/core/format.h"
#include "kel/io/IAttributes.h"
#include "kel/io/IFileSystem.h"
#include "kel/io/IReadFile.h"
#include "kel/scene/CFrameListMesh.h"
#include "kel/scene/CMesh.h"
#include "kel/scene/CSkinMeshBuffer.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/IImage.h"
#include "kel/video/ITexture.h"
#include "scene/formats/common/FileExtension.h"
#include "scene/formats/common/TextureSearch.h"
#include "scene/formats/common/managerForLoad.h"
#include "scene/formats/dmf/DMFText.h"
#include "scene/formats/levels/LevelBuild.h"
#include "video/TextureForLoad.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace kel::scene
{
namespace
{

using namespace dmf;

// Puts one face into the newest buffer of its material, opening a further one before 16-bit indices wrap.
void addFace(const SDmfFace& face, const std::vector<SDmfVertex>& vertices, bool twoCoords, bool flipV,
             std::vector<RefPtr<CSkinMeshBuffer>>& buffers)
{
    // `createMesh` lets through only 3 to `MAX_BUFFER_VERTICES` corners; fewer would leave the
    // normal below without its three points, and zero would make `n - 1` wrap.
    const u32 n = face.vertexCount;
    // Only the newest buffer is tried, and a face goes into it whole or not at all. The sum is
    // made in 64 bits so that it cannot wrap.
    if (buffers.empty() || u64(buffers.back()->getVertexCount()) + n > levels::MAX_BUFFER_VERTICES)
    {
        buffers.push_back(makeRef<CSkinMeshBuffer>());
        buffers.back()->getMaterial().MaterialType = video::MATERIAL_LIGHTMAP_LIGHTING;
        if (twoCoords)
            buffers.back()->vertexType = video::VERTEX_TWO_COORDS;
    }
    CSkinMeshBuffer& buffer = *buffers.back();
    const SDmfVertex* corners = &vertices[face.firstVertex];
    // The first three corners give the normal for the whole face, so vertices are not shared
    // between faces and shading is flat.
    const core::vector3df normal = levels::faceNormal(corners[0].position, corners[1].position, corners[2].position);
    const u32 base = buffer.getVertexCount();
    for (u32 k = 0; k < n; ++k)
    {
        // Turning V over by its sign, 0.25 to -0.25, shows the same texel as 0.75 when the texture
        // repeats.
        const core::vector2df uv(corners[k].texCoords.X, flipV ? -corners[k].texCoords.Y : corners[k].texCoords.Y);
        const video::SVertex vertex(corners[k].position, normal, video::SColor(0xFFFFFFFF), uv);
        if (twoCoords)
            buffer.vertices2TCoords.push_back(video::SVertexTwoCoords(vertex, corners[k].lightmapCoords));
        else
            buffer.verticesStandard.push_back(vertex);
    }
    // A strip over the polygon, closing in from both ends.
    u32 high = n - 1, low = 0;
    // A pentagon gives (4, 0, 1), (4, 1, 3), (3, 1, 2): n - 2 triangles, with even steps moving
    // `low` up and odd ones `high` down.
    for (u32 v = 0; v + 2 < n; ++v)
    {
        const u32 third = (v & 1) ? high - 1 : low + 1;
        for (u32 corner : {high, low, third})
            buffer.indices.push_back(u16(base + corner));
        if (v & 1)
            --high;
        else
            ++low;
    }
}

// Turns the texture upside down, for files older than 1.1.
void flipRows(video::ITexture& texture)
{
    const core::dimension2du size = texture.getSize();
    const video::EColorFormat format = texture.getColorFormat();
    u8* pixels = static_cast<u8*>(texture.lock(video::TEXTURE_LOCK_READ_WRITE, 0));
    // Pixels in other formats stay as they are.
    if (pixels && (format == video::A1R5G5B5 || format == video::A8R8G8B8))
    {
        // Rows are `pitch` bytes apart, but only the bytes of real pixels are swapped.
        const size_t rowBytes = size_t(size.Width) * (format == video::A8R8G8B8 ? 4 : 2);
        const u32 pitch = texture.getPitch();
        // Half the height is enough, since each step swaps two rows; with five rows, 0 and 4 then
        // 1 and 3 change places and row 2 stays.
        for (u32 y = 0; y < size.Height / 2; ++y)
            std::swap_ranges(pixels + size_t(y) * pitch, pixels + size_t(y) * pitch + rowBytes,
                             pixels + size_t(size.Height - 1 - y) * pitch);
    }
    texture.unlock();
    // The smaller levels still show the old picture until they are rebuilt.
    texture.regenerateMipMapLevels();
}

// Blends the ambient colour towards opaque black by `shadow` percent. At 30, d is 0.7: red 200
// becomes 140 and alpha 128 becomes 166. The clamp makes values above 100 act as 100 and negative
// ones as 0.
video::SColor darken(video::SColor ambient, f32 shadow)
{
    const f32 d = std::clamp((100.0f - shadow) / 100.0f, 0.0f, 1.0f);
    auto mix = [d](u32 a, u32 b) { return u32(std::floor(f32(a) * d + f32(b) * (1 - d) + 0.5f)); };
    return video::SColor(mix(ambient.getAlpha(), 255), mix(ambient.getRed(), 0), mix(ambient.getGreen(), 0),
                         mix(ambient.getBlue(), 0));
}

} // namespace

CDMFMeshLoader::CDMFMeshLoader(ISceneManager* sceneManager, io::IFileSystem* fileSystem)
    : sceneManager_(sceneManager),
      fileSystem_(fileSystem)
{
}

bool CDMFMeshLoader::isLoadableExtension(const io::path& fileName) const { return hasExtension(fileName, "dmf"); }

std::array<io::path, 8> CDMFMeshLoader::textureCandidates(bool useMaterialDirectories, const core::stringc& path,
                                                          const core::stringc& directory,
                                                          const core::stringc& name) const
{
    // The order is the search priority: below `path`, then the material's directory alone, then
    // the bare names. Unused places stay empty, which `findFirstTexture` passes over. `name` comes
    // last, so the stored name is what the driver is asked for when no file exists.
    const core::stringc base = fileSystem_->getBaseName(name);
    const core::stringc none;
    return {useMaterialDirectories ? path + directory + name : none,
            path + name,
            useMaterialDirectories ? path + directory + base : none,
            path + base,
            useMaterialDirectories ? directory + name : none,
            useMaterialDirectories ? directory + base : none,
            base,
            name};
}

IAnimatedMesh* CDMFMeshLoader::createMesh(io::IReadFile* file)
{
    // A null file, a manager that is gone and a loader made without one all end here with null.
    ISceneManager* manager = file ? managerForLoad(sceneManager_, file).value_or(nullptr) : nullptr;
    if (!manager)
        return nullptr;
    video::IVideoDriver* driver = manager->getVideoDriver();
    io::IAttributes* parameters = manager->getParameters();
    const auto bytes = io::readRest(*file);
    if (!bytes || bytes->empty() || (*bytes)[0] == 0)
    {
        Logging::log("DMF: the file is empty or cannot be read", file->getFileName(), LOG_ERROR);
        return nullptr;
    }
    // The text ends at its first zero byte.
    std::string_view text(reinterpret_cast<const c8*>(bytes->data()), bytes->size());
    text = text.substr(0, text.find('\0'));
    const Lines lines = splitLines(text);

    SDmfHeader header;
    if (!readHeader(lines, header))
    {
        Logging::log("DMF: no level of version 0.91 or later, or lines are missing", file->getFileName(), LOG_ERROR);
        return nullptr;
    }
    std::vector<SDmfMaterial> materials;
    std::vector<SDmfVertex> vertices;
    std::vector<SDmfFace> faces;
    readMaterials(lines, materials, header.materialCount);
    readVerticesAndFaces(lines, header, vertices, faces);

    const bool flipAlpha = parameters->getBool("DMF_FlipAlpha");
    // Indexed like `materials`; an entry holds several buffers when a material's faces outgrow
    // one.
    std::vector<std::vector<RefPtr<CSkinMeshBuffer>>> buffers(materials.size());
    for (const SDmfFace& face : faces)
    {
        // Faces of fewer than three corners, or of a material that does not exist, build nothing.
        if (face.vertexCount < 3 || face.vertexCount > levels::MAX_BUFFER_VERTICES || face.material >= materials.size())
            continue;
        const SDmfMaterial& material = materials[face.material];
        addFace(face, vertices, !material.lightmapFile.empty(), flipAlpha && material.textureBlend == 4,
                buffers[face.material]);
    }

    const bool useMaterialDirectories = !parameters->getBool("DMF_IgnoreMaterialsDir");
    core::stringc path = parameters->hasAttribute("DMF_TexturePath")
                             ? parameters->getString("DMF_TexturePath")
                             : core::stringc(fileSystem_->getDirectoryPart(file->getFileName()));
    path += "/";
    const f32 alphaRef = parameters->getFloat("DMF_AlphaRef");
    // A 1.1 kept as a 32-bit float widens to about 1.10000002, so version 1.1 does not count as
    // old.
    const bool oldFile = f64(header.version) < 1.1;

    levels::TextureFlagsGuard flags(*driver,
                                    {video::TEXTURE_ALWAYS_16_BIT, video::TEXTURE_ALWAYS_32_BIT,
                                     video::TEXTURE_OPTIMIZED_FOR_QUALITY, video::TEXTURE_OPTIMIZED_FOR_SPEED});
    std::set<video::ITexture*> flipped;
    // The texture of a file name; an old file's texture is turned once, and only when this load made it.
    auto textureFile = [&](const core::stringc& name, const core::stringc& directory) -> video::ITexture*
    {
        if (name.empty())
            return nullptr;
        const STextureFound found =
            findFirstTexture(*driver, *fileSystem_, textureCandidates(useMaterialDirectories, path, directory, name));
        // `loadedNow` implies a texture. The set guards against a second turn when two names lead
        // to the same texture.
        if (found.loadedNow && oldFile && flipped.insert(found.texture).second)
            flipRows(*found.texture);
        return found.texture;
    };

    auto mesh = makeRef<CMesh>();
    for (size_t i = 0; i < materials.size(); ++i)
    {
        if (buffers[i].empty())
            continue;
        const SDmfMaterial& m = materials[i];
        video::ITexture* texture = nullptr;
        if (m.textureMode == 0)
        {
            // Set before the request, since the flag acts when a texture is created; 32 bits keep
            // the full alpha channel that this blend mode needs.
            if (m.textureBlend == 4)
                driver->setTextureCreationFlag(video::TEXTURE_ALWAYS_32_BIT, true);
            texture = textureFile(m.textureFile, m.directory);
        }
        else if (m.textureMode == 1)
        {
            // In this mode `textureFile` holds a hexadecimal colour, not a file name.
            const video::SColor color(parseHex(m.textureFile));
            if (color.getAlpha() != 255 && m.textureBlend == 4)
                driver->setTextureCreationFlag(video::TEXTURE_ALWAYS_32_BIT, true);
            // The name carries the colour, so materials and later levels with the same colour
            // share one texture: 0xFF102030 gives `#DMF_Color_FF102030`.
            const io::path name = core::format("#DMF_Color_%08X", color.color);
            texture = driver->findTexture(name);
            if (!texture)
                texture = video::buildTextureForLoad(*driver, name, video::A8R8G8B8, {8, 8},
                                                     [&](video::IImage& image) { image.fill(color); });
        }
        video::ITexture* lightmap = m.lightmapMode == 0 ? textureFile(m.lightmapFile, m.directory) : nullptr;
        for (const auto& buffer : buffers[i])
        {
            video::SMaterial& material = buffer->getMaterial();
            // These two tests override the lightmapped type set in `addFace`; the blend test runs
            // last, so alpha blending wins over solid.
            if (m.lightmapMode != 0)
            {
                material.MaterialType = video::MATERIAL_SOLID;
                material.AmbientColor = darken(header.ambient, header.shadow);
            }
            if (m.textureBlend == 4)
            {
                material.MaterialType = video::MATERIAL_TRANSPARENT_ALPHA_CHANNEL;
                material.MaterialTypeParam = alphaRef;
            }
            material.TextureLayer[0].Texture = texture;
            material.TextureLayer[1].Texture = lightmap;
            buffer->boundingBoxNeedsRecalculated();
            buffer->recalculateBoundingBox();
            mesh->addMeshBuffer(buffer.get());
        }
    }
    mesh->recalculateBoundingBox();
    // The undarkened ambient colour goes to the whole scene, so loading a level changes its
    // lighting.
    manager->setAmbientLight(video::SColorf(header.ambient));
    auto result = adopt(new CFrameListMesh(mesh.get()));
    result->recalculateBoundingBox();
    return result.release();
}

} // namespace kel::scene
