/*
 * Turns plain structs into the bytes of an MDL file. MdlFile::bytes appends the tables in a fixed
 * order and goes back to fill in each count and offset once its place is known; writeModel and
 * writeAnimations add the data behind records that are already written and patch those records.
 * Input is not checked: sizes and numbers that disagree are written as they are given. Record
 * sizes appear as plain numbers wherever a record is found again, so a changed record needs its
 * stride changed there too, above all in textureIndexField.
 */
#pragma once

// Writes Half-Life model, texture and sequence group files field by field, as the format's tables list them.
#include "kel/core/vector3d.h"

#include "ByteBuilder.h"

#include <bit>
#include <optional>
#include <string>
#include <vector>

namespace kel::test
{

struct MdlBone
{
    std::string name;
    // The number of another bone, or -1 for a root, which is stored as 0xFFFFFFFF.
    s32 parent = -1;
    // For each channel the number of an entry in MdlFile::controllers, or -1 for none. Channels 0
    // to 2 move the bone and 3 to 5 turn it.
    s32 controllers[6] = {-1, -1, -1, -1, -1, -1};
    f32 value[6] = {};
    // Stored animation values are multiplied by this, so a scale of 0.1 makes a stored 10 move the
    // bone by 1.
    f32 scale[6] = {1, 1, 1, 1, 1, 1};
};

struct MdlController
{
    s32 bone = 0, type = 8;
    f32 start = 0, end = 0;
    s32 index = 0;
};

/// One run of channel values: its stored values, covering `total` frames.
struct MdlRun
{
    // At most 255 values, as their number is written in one byte. If total is larger, the last
    // value holds for the remaining frames: {0, 10} with a total of 4 reads 0, 10, 10, 10.
    std::vector<s16> values;
    u8 total = 0;
};

/// Per bone, per channel, the runs; a channel without runs is not animated.
using MdlBlock = std::vector<std::array<std::vector<MdlRun>, 6>>;

struct MdlSequence
{
    std::string label = "idle";
    f32 fps = 10;
    s32 flags = 0;
    // Written as given and not derived from the runs, so the two have to be kept in step by hand.
    s32 frames = 1;
    f32 bbmin[3] = {-1, -1, -1}, bbmax[3] = {1, 1, 1};
    s32 group = 0;
    s32 motionType = 0, motionBone = 0;
    // One block per blend. Every block needs at least as many bones as the first, whose size is
    // used for all.
    std::vector<MdlBlock> blocks;
};

struct MdlCorner
{
    // s and t count pixels of the mesh's texture; they are not fractions of its size.
    s16 vertex, s, t;
};

/// A triangle strip, or a fan.
struct MdlCommand
{
    bool fan = false;
    std::vector<MdlCorner> corners;
};

struct MdlMesh
{
    // A column in the rows of MdlFile::skins, not a texture number: the row in use turns it into
    // one.
    s32 skin = 0;
    std::vector<MdlCommand> commands;
};

struct MdlModel
{
    std::string name = "model";
    // One bone number per position. Only the number of positions is stored, so both lists must
    // have the same length.
    std::vector<u8> vertexBones;
    std::vector<core::vector3df> positions;
    std::vector<MdlMesh> meshes;
};

struct MdlBodyPart
{
    std::string name = "body";
    s32 base = 1;
    std::vector<MdlModel> models;
};

struct MdlTexture
{
    std::string name;
    u32 width = 0, height = 0;
    // One byte per pixel, width × height in all. The palette is written straight after them, so a
    // wrong length moves it away from where a reader looks.
    std::vector<u8> indices;
    /// 256 entries of red, green, blue.
    std::vector<u8> palette = std::vector<u8>(768);
};

struct MdlAttachment
{
    s32 bone = 0;
    core::vector3df origin, vectors[3];
};

struct MdlHitBox
{
    s32 bone = 0;
    core::vector3df bbmin, bbmax;
};

/// A whole model, texture or sequence group file; what a file does not hold stays empty.
struct MdlFile
{
    std::string magic = "IDST";
    std::vector<MdlBone> bones;
    std::vector<MdlController> controllers;
    std::vector<MdlHitBox> hitBoxes;
    std::vector<MdlSequence> sequences;
    // At least 1, because bytes() always patches the record of group 0.
    u32 sequenceGroups = 1;
    std::vector<MdlTexture> textures;
    // Must equal the length of each row in skins, since the rows are written one after another
    // without lengths of their own.
    u32 skinReferences = 0;
    /// Rows of `skinReferences` texture numbers.
    std::vector<std::vector<u16>> skins;
    std::vector<MdlBodyPart> bodyParts;
    std::vector<MdlAttachment> attachments;
    /// Animation data of sequences in another group, written into this (sequence group) file.
    std::vector<MdlSequence> groupSequences;

    /// The file's bytes. Sequences of group 0 have their animation here; those of other groups are written
    /// at offset 8 of their group file (see `groupFile`).
    std::vector<u8> bytes() const
    {
        ByteBuilder b;
        // Stores the float's bit pattern, lowest byte first, like the integers.
        auto f = [&b](f32 value) { b.u32le(std::bit_cast<u32>(value)); };
        auto v = [&f](const core::vector3df& p)
        {
            f(p.X);
            f(p.Y);
            f(p.Z);
        };
        b.text(magic.substr(0, 4)).u32le(10).field("model", 64).u32le(0);
        for (int k = 0; k < 15; ++k)
            f(0);
        b.u32le(0);
        const size_t counts = b.size(); // 140
        // Leaves room for all counts and offsets, to be patched as the tables are written. Those
        // that are not patched stay 0.
        b.zeros(MDLHeaderEnd - counts);
        auto table = [&b](size_t field, u32 count)
        {
            // Takes the current end of the buffer as the table's place, so it must be called
            // directly before the first record is appended.
            b.patch32(field, count);
            b.patch32(field + 4, u32(b.size()));
        };
        if (magic == "IDSQ")
        {
            // A sequence group file is only the header and the animation data; the two zeros go
            // unused because no sequence table is patched.
            writeAnimations(b, groupSequences, 0, 0, true);
            return b.bytes();
        }

        table(140, u32(bones.size()));
        for (const MdlBone& bone : bones)
        {
            b.field(bone.name, 32).u32le(u32(bone.parent)).u32le(0);
            for (s32 c : bone.controllers)
                b.u32le(u32(c));
            for (f32 x : bone.value)
                f(x);
            for (f32 x : bone.scale)
                f(x);
        }
        table(148, u32(controllers.size()));
        for (const MdlController& c : controllers)
        {
            b.u32le(u32(c.bone)).u32le(u32(c.type));
            f(c.start);
            f(c.end);
            b.u32le(0).u32le(u32(c.index));
        }
        table(156, u32(hitBoxes.size()));
        for (const MdlHitBox& box : hitBoxes)
        {
            b.u32le(u32(box.bone)).u32le(0);
            v(box.bbmin);
            v(box.bbmax);
        }
        table(164, u32(sequences.size()));
        const size_t sequenceTable = b.size();
        for (const MdlSequence& s : sequences)
        {
            b.field(s.label, 32);
            f(s.fps);
            b.u32le(u32(s.flags)).zeros(16).u32le(u32(s.frames)).zeros(8);
            b.u32le(u32(s.motionType)).u32le(u32(s.motionBone)).zeros(20);
            for (f32 x : s.bbmin)
                f(x);
            for (f32 x : s.bbmax)
                f(x);
            // The block count lies at 120 and the 0 after it at 124, where writeAnimations later
            // puts the animation offset. The group number follows at 156, and the record ends at
            // 176.
            b.u32le(u32(s.blocks.size())).u32le(0).zeros(28).u32le(u32(s.group)).zeros(16);
        }
        table(172, sequenceGroups);
        const size_t groupTable = b.size();
        for (u32 g = 0; g < sequenceGroups; ++g)
            b.field("group", 32).field("", 64).u32le(0).u32le(0);
        table(180, u32(textures.size()));
        // Without textures the offset is 0, unlike that of other empty tables, which hold the
        // place where the table would have begun.
        if (textures.empty())
            b.patch32(184, 0);
        for (const MdlTexture& t : textures)
            b.field(t.name, 64).u32le(0).u32le(t.width).u32le(t.height).u32le(0);
        b.patch32(192, skinReferences);
        b.patch32(196, u32(skins.size()));
        b.patch32(200, u32(b.size()));
        for (const std::vector<u16>& row : skins)
            for (u16 skin : row)
                b.u16le(skin);
        for (size_t i = 0; i < textures.size(); ++i)
        {
            // The pixels can only follow once all texture records and skin rows are written, so
            // the records are found again by calculation.
            b.patch32(textureIndexField(i), u32(b.size()));
            b.raw(textures[i].indices).raw(textures[i].palette);
        }
        table(204, u32(bodyParts.size()));
        const size_t partTable = b.size();
        for (const MdlBodyPart& part : bodyParts)
            b.field(part.name, 64).u32le(u32(part.models.size())).u32le(u32(part.base)).u32le(0);
        for (size_t p = 0; p < bodyParts.size(); ++p)
        {
            // The offset of the part's models is the last of the 76 bytes' fields, at 72. All
            // model records of a part are written before any model's data, which keeps them 112
            // bytes apart.
            b.patch32(partTable + 76 * p + 72, u32(b.size()));
            const size_t modelTable = b.size();
            for (const MdlModel& model : bodyParts[p].models)
                b.field(model.name, 64)
                    .zeros(8)
                    .u32le(u32(model.meshes.size()))
                    .u32le(0)
                    .u32le(u32(model.positions.size()))
                    .u32le(0)
                    .u32le(0)
                    .zeros(20);
            for (size_t m = 0; m < bodyParts[p].models.size(); ++m)
                writeModel(b, modelTable + 112 * m, bodyParts[p].models[m]);
        }
        table(212, u32(attachments.size()));
        for (const MdlAttachment& a : attachments)
        {
            b.field("attachment", 32).u32le(0).u32le(u32(a.bone));
            v(a.origin);
            for (const core::vector3df& x : a.vectors)
                v(x);
        }
        // Group 0's data starts here; each sequence's animation offset counts from it.
        b.patch32(groupTable + 100, u32(b.size()));
        // The size is taken before anything is appended, so the first sequence of group 0 gets
        // offset 0.
        writeAnimations(b, sequences, sequenceTable, b.size());
        return b.bytes();
    }

    static constexpr size_t MDLHeaderEnd = 244;

private:
    // The texture table follows the group table; a record's index field is at 76.
    size_t textureIndexField(size_t i) const
    {
        // Adds up every table written before the textures. A table added ahead of them, or a
        // record of another size, has to be counted here as well, or the patches land in the wrong
        // bytes.
        return MDLHeaderEnd + 112 * bones.size() + 24 * controllers.size() + 32 * hitBoxes.size() +
               176 * sequences.size() + 104 * sequenceGroups + 80 * i + 76;
    }

    static void writeModel(ByteBuilder& b, size_t record, const MdlModel& model)
    {
        // The fields patched in a model's record are the vertex bones at 84, the positions at 88
        // and the meshes at 76.
        b.patch32(record + 84, u32(b.size()));
        for (u8 bone : model.vertexBones)
            b.u8le(bone);
        b.patch32(record + 88, u32(b.size()));
        for (const core::vector3df& p : model.positions)
            b.u32le(std::bit_cast<u32>(p.X)).u32le(std::bit_cast<u32>(p.Y)).u32le(std::bit_cast<u32>(p.Z));
        b.patch32(record + 76, u32(b.size()));
        const size_t meshTable = b.size();
        for (const MdlMesh& mesh : model.meshes)
            b.u32le(0).u32le(0).u32le(u32(mesh.skin)).zeros(8);
        for (size_t m = 0; m < model.meshes.size(); ++m)
        {
            b.patch32(meshTable + 20 * m + 4, u32(b.size()));
            for (const MdlCommand& command : model.meshes[m].commands)
            {
                const s32 n = s32(command.corners.size());
                // A negative count marks a fan: four corners are stored as -4, which is 0xFFFC.
                // The count has 16 bits with a sign, so a command can hold at most 32767 corners.
                b.u16le(u16(command.fan ? -n : n));
                for (const MdlCorner& c : command.corners)
                    b.u16le(u16(c.vertex)).u16le(0).u16le(u16(c.s)).u16le(u16(c.t));
            }
            // A count of 0 ends the mesh's commands. For the same reason a command without corners
            // would cut off those after it.
            b.u16le(0);
        }
    }

    // The blocks of each sequence, then its value runs, the offsets patched in. In the model file each
    // sequence's animation offset (at 124 of its record) counts from `base`; a sequence of another group has
    // its data at the start of its group file, after the header.
    static void writeAnimations(ByteBuilder& b, const std::vector<MdlSequence>& sequences, size_t sequenceTable,
                                size_t base, bool groupFile = false)
    {
        for (size_t i = 0; i < sequences.size(); ++i)
        {
            const MdlSequence& s = sequences[i];
            if (!groupFile && s.group != 0)
            {
                // The offset is the same for each sequence of another group, so only the first
                // sequence in a group file can be reached through it.
                b.patch32(sequenceTable + 176 * i + 124, u32(MDLHeaderEnd));
                continue;
            }
            if (!groupFile)
                b.patch32(sequenceTable + 176 * i + 124, u32(b.size() - base));
            std::vector<u8> data;
            const size_t bones = s.blocks.empty() ? 0 : s.blocks[0].size();
            // Room for a record of six 16-bit offsets per bone and block. Offsets left at 0 mean
            // that the channel is not animated.
            data.resize(12 * bones * s.blocks.size());
            for (size_t k = 0; k < s.blocks.size(); ++k)
                for (size_t bone = 0; bone < bones; ++bone)
                    for (size_t channel = 0; channel < 6; ++channel)
                    {
                        const std::vector<MdlRun>& runs = s.blocks[k][bone][channel];
                        if (runs.empty())
                            continue;
                        const size_t record = 12 * (k * bones + bone);
                        // Counts from the bone's own record, not from the start of the data. With
                        // two bones, one block and runs only in bone 1's channel 3, the record is
                        // at 12 and the runs at 24, so 12 is stored in bytes 18 and 19. Only 16
                        // bits are kept, which limits the distance to 65535.
                        const size_t offset = data.size() - record;
                        data[record + 2 * channel] = u8(offset);
                        data[record + 2 * channel + 1] = u8(offset >> 8);
                        for (const MdlRun& run : runs)
                        {
                            // Each run is its value count, its frame count and then the values,
                            // two bytes each with the low byte first. Nothing marks the end of a
                            // channel: the next one's runs follow directly.
                            data.push_back(u8(run.values.size()));
                            data.push_back(run.total);
                            for (s16 value : run.values)
                            {
                                data.push_back(u8(value));
                                data.push_back(u8(u16(value) >> 8));
                            }
                        }
                    }
            b.raw(data);
        }
    }
};

} // namespace kel::test
