// Reading a Half-Life model into a `CMDLAnimatedMesh`: the model file, its texture file and its sequence group
// files, the texture atlas, and the mesh buffers.
#include "io/FileBytes.h"
#include "kel/core/Logging.h"
#include "kel/io/IFileSystem.h"
#include "kel/io/IReadFile.h"
#include "kel/scene/CMeshBuffer.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/IVideoDriver.h"
#include "scene/formats/halflife/CMDLAnimatedMesh.h"
#include "video/TextureForLoad.h"
#include "video/image/CColorConverter.h"

#include <limits>

namespace kel::scene
{
namespace
{

constexpr const c8* WrongHeader = "MDL Halflife Loader: Wrong file header";
constexpr u32 AtlasBorder = 5;

bool magicIs(const std::vector<u8>& bytes, std::string_view magic)
{
    // The size is tested first, so the span over four bytes is formed only when they exist; a
    // shorter file matches no magic.
    return bytes.size() >= 4 && io::bytesEqual(std::span<const u8>(bytes.data(), 4), magic);
}

} // namespace

// Empties all that a read fills, so that the next one starts from nothing. The animation speed and
// the scene manager pointer are left alone, and the mesh object is cleared in place, not replaced.
void CMDLAnimatedMesh::resetModel()
{
    ModelData.clear();
    TextureData.clear();
    OwnsTextureData = false;
    GroupData.clear();
    Model = {};
    Textures = {};
    CurrentSequence = 0;
    CurrentFrame = 0;
    ControllerSettings.fill(0);
    BlendSettings.fill(0);
    ControllerAdjustments.clear();
    Sequences.clear();
    // buildMesh adds each sequence's span to this count, so it has to start from zero.
    FrameCount = 0;
    BodyParts.clear();
    Mesh->clear();
    Atlas.clear();
    AtlasTexture = nullptr;
    TextureNamePrefix = "";
    BoneTransforms.clear();
    for (Pose& pose : Poses)
        pose = {};
    TransformedVertices.clear();
}

bool CMDLAnimatedMesh::readModel(io::IReadFile* file, ISceneManager* sceneManager)
{
    if (!file)
        return false;
    // Done before anything is read: a file that then fails leaves no part of the former model
    // behind.
    resetModel();
    SceneManager = sceneManager;
    const io::path name = file->getFileName();
    std::optional<std::vector<u8>> bytes = loadModelFile(file, name, FILE_MODEL);
    if (!bytes)
        return false;
    ModelData = std::move(*bytes);
    // The order matters. Decoding fills the header whose texture and group counts tell
    // loadCompanionFiles what to open, and checkAnimation needs the group files in memory. The
    // first step that fails ends the read, before any mesh buffer is built.
    if (!decodeMDLModel(core::ByteReader(ModelData.data(), ModelData.size()), name, Model) ||
        !loadCompanionFiles(name) || !checkAnimation(name))
        return false;
    buildMesh();
    return true;
}

std::optional<std::vector<u8>> CMDLAnimatedMesh::loadModelFile(io::IReadFile* file, const io::path& name,
                                                               EFileRole role)
{
    RefPtr<io::IReadFile> opened;
    if (!file)
    {
        io::IFileSystem* fileSystem = SceneManager ? SceneManager->getFileSystem() : nullptr;
        // The RefPtr keeps the opened file alive until the function returns, since from here on it
        // is used through the bare pointer. A file passed in by the caller stays the caller's.
        opened = adopt(fileSystem ? fileSystem->openFile(name) : nullptr);
        if (!opened)
            return std::nullopt;
        file = opened.get();
    }
    // Reads from the current position to the end, which is why the caller must have rewound the
    // file. A failed read is logged like a wrong magic.
    std::optional<std::vector<u8>> bytes = io::readRest(*file);
    // A sequence group's magic is taken in any file but the model file.
    if (!bytes || !(magicIs(*bytes, "IDST") || (magicIs(*bytes, "IDSQ") && role != FILE_MODEL)))
    {
        Logging::log(WrongHeader, file->getFileName(), LOG_WARNING);
        return std::nullopt;
    }
    if (magicIs(*bytes, "IDSQ"))
        return bytes;
    // The model file holds the textures when it counts any; otherwise its texture file does.
    const core::ByteReader in(bytes->data(), bytes->size());
    // Only the header is decoded at this point, because readModel fills Model after the bytes are
    // handed back. A model that counts 0 textures makes no atlas here; that happens when its
    // texture file passes through this function. A group file makes none in either case.
    const bool holdsTextures = role == FILE_TEXTURES || (role == FILE_MODEL && readMDLHeader(in).numtextures != 0);
    if (holdsTextures && !makeAtlas(*bytes, file->getFileName()))
        return std::nullopt;
    return bytes;
}

// Success means that the textures were decoded and their places packed, not that a texture exists:
// without textures, a driver or enough memory for the images the result can still be true with
// AtlasTexture null.
bool CMDLAnimatedMesh::makeAtlas(const std::vector<u8>& bytes, const io::path& name)
{
    if (!decodeMDLTextures(core::ByteReader(bytes.data(), bytes.size()), name, Textures))
        return false;
    if (Textures.textures.empty())
        return true;
    // A base name of crate gives the prefix "crate_" behind the directory, and the texture name
    // "crate_atlas".
    const SMDLFileName parts = splitMDLFileName(name);
    TextureNamePrefix = parts.directory;
    TextureNamePrefix.append(parts.base).append("_");

    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    io::path textureName = TextureNamePrefix;
    textureName.append("atlas");
    bool packed = false, ranOut = false;
    // The atlas texture is a nested load: when memory cannot hold its images it fails alone, and the model
    // keeps the places of its textures as an atlas made without images has them.
    AtlasTexture = core::guardLoad(
        textureName,
        [&]() -> video::ITexture*
        {
            // Captured by reference, so the packing result outlives a null return from this
            // function: without a driver the atlas is still packed and the load goes on.
            packed = fillAtlas(bytes, driver);
            video::IImage* merged = Atlas.getMergedImage();
            if (!packed || !driver || !merged)
                return nullptr;
            const SMDLAtlasEntry& entry = Atlas.getEntries().back();
            video::requirePixels(*merged, {entry.Width, entry.Height});
            return driver->addTextureFromImage(textureName, merged);
        },
        [&]
        {
            // Drops the sources added before memory ran out; otherwise the second fillAtlas below
            // would add them again.
            Atlas.clear();
            ranOut = true;
        });
    if (ranOut)
        packed = fillAtlas(bytes, nullptr);
    // The images are needed only until the driver has made its texture. The places and the scale
    // are still used afterwards, by buildMesh.
    Atlas.releaseImages();
    if (!packed)
        Logging::log("MDL Halflife Loader: Texture atlas too large", name, LOG_ERROR);
    return packed;
}

bool CMDLAnimatedMesh::fillAtlas(const std::vector<u8>& bytes, video::IVideoDriver* driver)
{
    // Entries as red, green, blue and a byte unused, which the converter skips.
    std::vector<u8> palette(256 * 4);
    for (u32 i = 0; i < Textures.textures.size(); ++i)
    {
        const SMDLTexture& texture = Textures.textures[i];
        const u8* indices = bytes.data() + texture.index;
        // A texture's data is one palette index per pixel, followed by 256 colours of three bytes.
        // At 64 by 32 pixels the colours start 2048 bytes in. The product is formed in 64 bits so
        // that large sizes do not wrap.
        const u8* colours = indices + u64(texture.width) * texture.height;
        // Spreads three-byte colours over four-byte slots: colour 2 moves from bytes 6 to 8 to
        // bytes 8 to 10.
        for (u32 j = 0; j < 256; ++j)
            std::copy(colours + 3 * j, colours + 3 * j + 3, palette.begin() + 4 * j);
        RefPtr<video::IImage> image;
        if (driver)
        {
            const core::dimension2d<u32> size(texture.width, texture.height);
            image = video::createImageForLoad(*driver, video::R8G8B8, size);
            // The conversion writes width times height pixels, so an image of any other size is
            // not filled but dropped.
            if (image && image->getDimension() == size)
            {
                video::CColorConverter::convert8BitTo24Bit(indices, image->lock(), s32(texture.width),
                                                           s32(texture.height), palette.data(), 0, false);
                image->unlock();
            }
            else
                image = nullptr;
        }
        // Added even without an image, so that each texture still gets a place. The index i is the
        // key by which buildMesh asks for that place.
        Atlas.addSource(texture.name, texture.width, texture.height, i, std::move(image));
    }
    return Atlas.create(AtlasBorder, MDL_ATLAS_EDGE_CLAMP);
}

bool CMDLAnimatedMesh::loadCompanionFiles(const io::path& name)
{
    const SMDLFileName parts = splitMDLFileName(name);
    if (Model.header.numtextures == 0)
    {
        // For a base name of crate this is crateT.mdl in the same directory. Loading it also
        // decodes the textures and makes the atlas, before its bytes are stored here.
        io::path textureFile = parts.directory;
        textureFile.append(parts.base).append("T.mdl");
        std::optional<std::vector<u8>> bytes = loadModelFile(nullptr, textureFile, FILE_TEXTURES);
        if (!bytes)
            return false;
        TextureData = std::move(*bytes);
        OwnsTextureData = true;
    }
    if (Model.header.numseqgroups >= 2)
    {
        // Sized by the full group count so that a group's number is its index: with 3 groups,
        // files 1 and 2 are loaded and entry 0 stays empty.
        GroupData.resize(Model.header.numseqgroups);
        for (u32 g = 1; g < Model.header.numseqgroups; ++g)
        {
            std::optional<std::vector<u8>> bytes = loadModelFile(nullptr, mdlGroupFileName(parts, g), FILE_GROUP);
            if (!bytes)
                return false;
            GroupData[g] = std::move(*bytes);
        }
    }
    return true;
}

// Refuses a model whose sequences lack the animation blocks that posing starts from, or whose
// frames are too many to number.
bool CMDLAnimatedMesh::checkAnimation(const io::path& name) const
{
    u64 frames = 0;
    // One block takes 12 bytes per bone, so 50 bones need 600 bytes, and a sequence with four
    // blends 2400.
    const u64 blockSize = u64(Model.bones.size()) * 12;
    for (const SMDLSequence& sequence : Model.sequences)
    {
        // The subtraction is signed and 64 bits wide, so a frame count of 0 gives -1 and then a
        // span of 1 instead of wrapping. buildMesh uses the same formula, and the two must agree.
        frames += u64(std::max<s64>(s64(sequence.frameCount) - 1, 1));
        // Blend counts of 0 and 1 need one block, exactly 4 needs four, and any other count needs
        // two.
        const u64 blocks = sequence.blendCount == 4 ? 4 : sequence.blendCount > 1 ? 2 : 1;
        if (getAnimationData(sequence).size() < blocks * blockSize)
        {
            Logging::log("MDL Halflife Loader: Animation outside its file", name, LOG_ERROR);
            return false;
        }
    }
    // getMesh takes its frame as an s32, so every frame number must fit one. This also keeps the
    // 32-bit FrameCount in buildMesh from wrapping.
    if (frames > u64(std::numeric_limits<s32>::max()))
    {
        Logging::log("MDL Halflife Loader: Too many frames", name, LOG_ERROR);
        return false;
    }
    return true;
}

// Lays out the sequences and the body part lists first, then sizes the work tables, and makes the
// buffers last. Both passes over the body parts must visit parts, models and meshes in the same
// order, or the listed buffer ranges would point at the wrong buffers.
void CMDLAnimatedMesh::buildMesh()
{
    for (const SMDLSequence& sequence : Model.sequences)
    {
        SMDLSequenceEntry entry;
        entry.Name = sequence.label;
        entry.LoopMode = 1 + u32(sequence.flags & 1);
        entry.FirstFrame = FrameCount;
        entry.FrameSpan = u32(std::max<s64>(s64(sequence.frameCount) - 1, 1));
        // Sequences of 30 and 1 frames get the frames 0 to 28 and 29 to 29, which makes a
        // FrameCount of 30.
        entry.LastFrame = entry.FirstFrame + entry.FrameSpan - 1;
        entry.FramesPerSecond = sequence.fps;
        FrameCount += entry.FrameSpan;
        Sequences.push_back(std::move(entry));
    }

    u32 buffer = 0;
    size_t mostVertices = 0;
    for (const SMDLBodyPart& part : Model.bodyParts)
    {
        SMDLBodyPartEntry entry;
        entry.Name = part.name;
        // A base of 1, 0 or less selects model 0, and a base of 3 selects model 2. When the index
        // is past the part's last model, no entry is marked active.
        entry.ActiveModel = part.base > 0 ? part.base - 1 : 0;
        for (u32 m = 0; m < part.models.size(); ++m)
        {
            // Models with 2 and 3 meshes get the ranges 0 to 2 and 2 to 5, the end not included; a
            // model without meshes gets an empty range.
            const u32 meshes = u32(part.models[m].meshes.size());
            entry.Models.push_back(
                {part.models[m].name, buffer, buffer + meshes, s32(m) == entry.ActiveModel ? 1u : 0u});
            buffer += meshes;
            // One table of transformed vertices serves all sub-models, so it is sized for the
            // largest.
            mostVertices = std::max(mostVertices, part.models[m].positions.size());
        }
        BodyParts.push_back(std::move(entry));
    }

    CurrentSequence = 0;
    CurrentFrame = 0;
    ControllerAdjustments.assign(Model.controllers.size(), 0.0f);
    // Goes through the setter because a value of 0 in a controller's units need not be stored as a
    // setting of 0.
    for (s32 slot = 0; slot < s32(MDLControllerSlots); ++slot)
        setBoneController(slot, 0.0f);
    BoneTransforms.resize(Model.bones.size());
    for (Pose& pose : Poses)
    {
        pose.rotations.resize(Model.bones.size());
        pose.positions.resize(Model.bones.size());
    }
    TransformedVertices.resize(mostVertices);

    const SMDLHeader& skins = Textures.header;
    // A family that this model lacks falls back to 0 for this build only; SkinFamily itself is
    // kept, so a later model that has the family will use it.
    const u32 family = SkinFamily < skins.numskinfamilies ? SkinFamily : 0;
    const core::vector2df scale = Atlas.getScale();
    // Declared outside the loops because it carries over from mesh to mesh, also across models and
    // parts. Until a texture is found it is the atlas origin.
    core::vector2di place(0, 0);
    for (const SMDLBodyPart& part : Model.bodyParts)
        for (const SMDLModel& model : part.models)
        {
            for (const SMDLMesh& mesh : model.meshes)
            {
                // A skin that names no texture keeps the place of the mesh before.
                if (mesh.skinReference >= 0 && u32(mesh.skinReference) < skins.numskinref &&
                    family < skins.numskinfamilies)
                {
                    // The table holds one row of numskinref entries per family: with 4 per row,
                    // family 1 and reference 2 read entry 6.
                    const u16 texture = Textures.skins[size_t(family) * skins.numskinref + u32(mesh.skinReference)];
                    if (const std::optional<core::vector2di> found = Atlas.getPosition(texture))
                        place = *found;
                }
                auto target = makeRef<CMeshBuffer<video::SVertex>>();
                target->vertices.reallocate(u32(mesh.corners.size()));
                // One vertex per corner, with its position left at zero for getMesh to fill.
                // Texture coordinates are the place plus the corner, scaled: place 69 and corner
                // 10 at a scale of 1/256 give 79/256.
                for (const SMDLCorner& corner : mesh.corners)
                    target->vertices.push_back(
                        video::SVertex({0, 0, 0}, {0, 1, 0}, video::SColor(0xFFFFFFFF),
                                       {f32(place.X + corner.s) * scale.X, f32(place.Y + corner.t) * scale.Y}));
                target->indices.reallocate(u32(mesh.indices.size()));
                for (u16 index : mesh.indices)
                    target->indices.push_back(index);
                video::SMaterial& material = target->getMaterial();
                material.MaterialType = video::MATERIAL_SOLID;
                material.BackfaceCulling = true;
                material.Lighting = false;
                material.TextureLayer[0].Texture = AtlasTexture;
                // The local reference ends with this pass of the loop; the buffer lives on through
                // the mesh.
                Mesh->addMeshBuffer(target.get());
                // All positions are still zero, so this box is only a point at the origin until
                // the first pose.
                target->recalculateBoundingBox();
            }
            Mesh->recalculateBoundingBox();
        }
}

} // namespace kel::scene
