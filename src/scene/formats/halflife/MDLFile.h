#pragma once

// The records of a Half-Life studio model as the reader decodes them: once, at load, every count, offset and
// number is checked against the file, so that posing and skinning index only what exists. Only the animation
// runs stay in the file's bytes and are read in place.
#include "kel/core/ByteReader.h"
#include "kel/core/string.h"
#include "kel/core/vector3d.h"

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace kel::scene
{

/// The six channels of a bone, in file order: position X, Y, Z, rotation X, Y, Z (radians).
constexpr u32 MDLChannels = 6;
/// The controller slots 0 to 3 and the mouth, slot 4.
constexpr u32 MDLControllerSlots = 5;

/// The counts and table offsets of a model or texture file's header.
struct SMDLHeader
{
    c8 id[4] = {};
    u32 numbones = 0, boneIndex = 0;
    u32 numbonecontrollers = 0, boneControllerIndex = 0;
    u32 numhitboxes = 0, hitBoxIndex = 0;
    u32 numseq = 0, sequenceIndex = 0;
    u32 numseqgroups = 0, sequenceGroupIndex = 0;
    u32 numtextures = 0, textureindex = 0, texturedataindex = 0;
    u32 numskinref = 0, numskinfamilies = 0, skinIndex = 0;
    u32 numbodyparts = 0, bodyPartIndex = 0;
    u32 numattachments = 0, attachmentIndex = 0;
};

struct SMDLBone
{
    core::stringc name;
    s32 parent = -1;
    s32 flags = 0;
    /// Per channel, the bone controller whose adjustment is added, or -1.
    s32 bonecontroller[MDLChannels] = {-1, -1, -1, -1, -1, -1};
    f32 value[MDLChannels] = {};
    f32 scale[MDLChannels] = {};
};

struct SMDLBoneController
{
    s32 bone = 0;
    /// Bits 0 to 14: the channel kind (1, 2, 4 position X, Y, Z; 8, 16, 32 rotation X, Y, Z in degrees); bit
    /// 15: the rotation wraps around a full turn.
    s32 type = 0;
    f32 start = 0, end = 0;
    s32 rest = 0;
    /// The controller slot that drives it, 0 to 4.
    s32 index = 0;
};

/// A box in the space of its bone.
struct SMDLHitBox
{
    s32 bone = 0, group = 0;
    core::vector3df bbmin, bbmax;
};

struct SMDLSequence
{
    core::stringc label;
    f32 fps = 0;
    s32 flags = 0;
    s32 frameCount = 0;
    /// Bits 0, 1, 2: the X, Y, Z position of the motion bone is forced to 0.
    s32 motionType = 0;
    s32 motionBone = 0;
    /// The box of the sequence, model axes.
    f32 bbmin[3] = {}, bbmax[3] = {};
    s32 blendCount = 0;
    u32 animationOffset = 0;
    s32 group = 0;
};

struct SMDLSequenceGroup
{
    core::stringc label, name;
    u32 data = 0;
};

/// A texture record: `width` × `height` palette indices at `index`, then 256 red, green, blue entries.
struct SMDLTexture
{
    core::stringc name;
    s32 flags = 0;
    u32 width = 0, height = 0, index = 0;
};

/// One vertex entry of a triangle command.
struct SMDLCorner
{
    u32 vertex;
    s16 s, t;
};

/// A mesh record with its triangle commands unrolled: its vertices in command order and their triangles.
struct SMDLMesh
{
    s32 skinReference = 0;
    std::vector<SMDLCorner> corners;
    std::vector<u16> indices;
};

struct SMDLModel
{
    core::stringc name;
    /// Per vertex: its bone and its position in that bone's space, model axes.
    std::vector<u8> vertexBones;
    std::vector<core::vector3df> positions;
    std::vector<SMDLMesh> meshes;
};

struct SMDLBodyPart
{
    core::stringc name;
    u32 nummodels = 0;
    s32 base = 0;
    u32 modelindex = 0;
    std::vector<SMDLModel> models;
};

struct SMDLAttachment
{
    core::stringc name;
    s32 bone = 0;
    /// The origin and three points, in the bone's space.
    core::vector3df origin, vectors[3];
};

/// The channel offsets of one bone in an animation block, read in place: each counts from the record's start
/// to the channel's runs of values, 0 for a channel that is not animated. Reads outside the data give nothing.
class SMDLAnimOffsets
{
public:
    /// The run of a channel that covers a stored frame: where its header slot lies, the frame within the run,
    /// and the run's `valid` and `total`.
    struct Run
    {
        size_t header = 0;
        u32 frame = 0, valid = 0, total = 0;
    };

    /// The record at `record` bytes into `block`.
    SMDLAnimOffsets(const core::ByteReader& block, size_t record);
    /// The run of `channel` that covers stored frame `k`; nothing for a channel that is not animated, or when
    /// its runs leave the data or one covers no frame (the search would never end).
    std::optional<Run> find(u32 channel, u32 k) const;
    /// Slot `slot` of a run, counted from its header, as a value; 0 outside the data.
    f32 slot(const Run& run, u32 slot) const;

private:
    const core::ByteReader& block_;
    size_t record_;
    u16 offsets_[MDLChannels] = {};
};

/// What the model file holds, checked.
struct SMDLModelFile
{
    SMDLHeader header;
    std::vector<SMDLBone> bones;
    std::vector<SMDLBoneController> controllers;
    std::vector<SMDLHitBox> hitBoxes;
    std::vector<SMDLSequence> sequences;
    std::vector<SMDLSequenceGroup> groups;
    std::vector<SMDLBodyPart> bodyParts;
    std::vector<SMDLAttachment> attachments;
};

/// What the file that holds the textures holds, checked: its records and its skin table.
struct SMDLTextureFile
{
    SMDLHeader header;
    std::vector<SMDLTexture> textures;
    /// `numskinfamilies` rows of `numskinref` texture numbers.
    std::vector<u16> skins;
};

/// Size of the header part that is read; a model or texture file is at least this long.
constexpr size_t MDLHeaderSize = 240;

/// The header fields of `file`; zeros where it is too short.
SMDLHeader readMDLHeader(const core::ByteReader& file);

/// Decodes and checks the model file's records. False, with the reason logged (`name` as hint), when a table
/// lies outside the file or a number names what does not exist.
bool decodeMDLModel(const core::ByteReader& file, const io::path& name, SMDLModelFile& model);

/// Decodes and checks the texture records and the skin table of the file that holds the textures.
bool decodeMDLTextures(const core::ByteReader& file, const io::path& name, SMDLTextureFile& textures);

/// The directory part (up to its last '/' or '\', every '\' made '/') and base name (up to the first '.'
/// after it) of a model file's name, from which its companion files are named.
struct SMDLFileName
{
    io::path directory, base;
};
SMDLFileName splitMDLFileName(const io::path& name);

/// The name of sequence group file `group` (1 and up) of a model: directory + base + two digits + ".mdl".
io::path mdlGroupFileName(const SMDLFileName& name, u32 group);

} // namespace kel::scene
