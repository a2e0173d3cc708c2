/*
 * Turns the bytes of a Half-Life model or texture file into vectors of records whose tables are
 * known to lie within the file. The header gives counts and offsets; each table is bounds-checked
 * through `table` before its vector is sized, and then read record by record. `ModelDecoder` runs
 * the model's tables in a fixed order, since later ones are checked against the bones, and stops
 * at the first failure with the reason logged. Texture files take a separate, simpler path.
 * Animation runs are not unpacked: `SMDLAnimOffsets` walks them in the file's bytes on request.
 * The last two functions derive the names of companion files.
 */
#include "scene/formats/halflife/MDLFile.h"

#include "kel/core/Logging.h"

#include <cstdio>

namespace kel::scene
{
namespace
{

// Bytes per record in the file. Sequence, model and mesh records are longer than the fields read
// from them, so each is cut out with `sub`; the others are read or skipped to their last byte, and
// one reader runs straight through the table.
constexpr size_t BoneSize = 112, ControllerSize = 24, HitBoxSize = 32, SequenceSize = 176, GroupSize = 104,
                 TextureSize = 80, BodyPartSize = 76, ModelSize = 112, MeshSize = 20, AttachmentSize = 88;
constexpr size_t PaletteSize = 768;
// Each triangle command's vertex entry is four s16.
constexpr size_t CornerSize = 8;
// A buffer's vertices are reached by 16-bit indices.
constexpr size_t MaxBufferVertices = 65536;

// Returns false in every case, so a check can log and fail in one return statement.
bool refuse(const c8* reason, const io::path& name)
{
    Logging::log(reason, name, LOG_ERROR);
    return false;
}

// `count` records of `size` bytes at `offset`; failed when they do not lie within the file. A table of no
// records is never read, whatever its offset.
core::ByteReader table(const core::ByteReader& file, u32 offset, u64 count, size_t size)
{
    if (count == 0)
        return core::ByteReader();
    // Dividing instead of multiplying keeps a huge count from overflowing the product below. A
    // 1000-byte file can hold at most 8 bone records of 112 bytes, so a count of 9 fails here
    // whatever its offset.
    if (count > file.size() / size)
    {
        core::ByteReader none;
        none.fail();
        return none;
    }
    return file.at(offset, size_t(count) * size);
}

// The three declarators are evaluated left to right, which keeps the reads in file order.
core::vector3df vector(core::ByteReader& in)
{
    const f32 x = in.f32le(), y = in.f32le(), z = in.f32le();
    return {x, y, z};
}

// The engine keeps a bone controller number only when it names a controller; -1 is none.
bool validController(s32 number, size_t controllers)
{
    return number == -1 || (number >= 0 && size_t(number) < controllers);
}

// Lives for one decoding call: it holds references to the caller's reader, name and model, and
// must not outlive them. When `decode` fails, the model keeps whatever was filled in up to that
// point.
class ModelDecoder
{
public:
    ModelDecoder(const core::ByteReader& file, const io::path& name, SMDLModelFile& model)
        : file_(file),
          name_(name),
          model_(model),
          // Meshes and models may share tables; what they unroll together stays within a few times the file.
          budget_(4 * u64(file.size()))
    {
    }

    bool decode();

private:
    bool readBones();
    bool readControllers();
    bool readHitBoxes();
    bool readSequences();
    bool readBodyParts();
    bool readModel(core::ByteReader in, SMDLModel& model);
    bool readMesh(core::ByteReader in, u32 vertexCount, SMDLMesh& mesh);
    bool readAttachments();
    bool validBone(s32 bone) const { return bone >= 0 && size_t(bone) < model_.bones.size(); }
    // Called before the memory it pays for is allocated, so tables shared by many records are
    // charged each time they are unrolled. With a 100000-byte file the budget is 400000; models
    // sharing one table of 5000 vertices cost 65000 each, so six fit and a seventh is refused.
    bool spend(u64 bytes)
    {
        if (bytes > budget_)
            return false;
        budget_ -= bytes;
        return true;
    }

    const core::ByteReader& file_;
    const io::path& name_;
    SMDLModelFile& model_;
    u64 budget_;
};

// Bones must come first: controllers are checked against the bones' references to them, while hit
// boxes, model vertices and attachments are checked against the number of bones. && stops at the
// first reader that fails.
bool ModelDecoder::decode()
{
    model_.header = readMDLHeader(file_);
    return readBones() && readControllers() && readHitBoxes() && readSequences() && readBodyParts() &&
           readAttachments();
}

// The controller numbers are only stored here; `readControllers` checks them once the number of
// controllers is known. Bone 0 can only have parent -1, and bone 5 may name -1 to 4.
bool ModelDecoder::readBones()
{
    const SMDLHeader& h = model_.header;
    core::ByteReader in = table(file_, h.boneIndex, h.numbones, BoneSize);
    if (!in.ok())
        return refuse("MDL Halflife Loader: Table outside the file", name_);
    model_.bones.resize(h.numbones);
    for (size_t i = 0; i < model_.bones.size(); ++i)
    {
        SMDLBone& bone = model_.bones[i];
        bone.name = in.fixedString(32);
        bone.parent = in.s32le();
        bone.flags = in.s32le();
        for (s32& controller : bone.bonecontroller)
            controller = in.s32le();
        for (f32& value : bone.value)
            value = in.f32le();
        for (f32& scale : bone.scale)
            scale = in.f32le();
        // Parents precede their children, so each transform can build on its parent's.
        if (bone.parent < -1 || bone.parent >= s32(i))
            return refuse("MDL Halflife Loader: Bone number out of range", name_);
    }
    return true;
}

bool ModelDecoder::readControllers()
{
    const SMDLHeader& h = model_.header;
    core::ByteReader in = table(file_, h.boneControllerIndex, h.numbonecontrollers, ControllerSize);
    if (!in.ok())
        return refuse("MDL Halflife Loader: Table outside the file", name_);
    model_.controllers.resize(h.numbonecontrollers);
    for (SMDLBoneController& c : model_.controllers)
    {
        c.bone = in.s32le();
        c.type = in.s32le();
        c.start = in.f32le();
        c.end = in.f32le();
        c.rest = in.s32le();
        c.index = in.s32le();
        // The index picks one of the `MDLControllerSlots` slots, so only 0 to 4 pass.
        if (c.index < 0 || c.index >= s32(MDLControllerSlots))
            return refuse("MDL Halflife Loader: Bone controller out of range", name_);
    }
    // Goes back over the bones read earlier, as their controller numbers can be judged only now. A
    // model without controllers passes only if each of these numbers is -1.
    for (const SMDLBone& bone : model_.bones)
        for (s32 controller : bone.bonecontroller)
            if (!validController(controller, model_.controllers.size()))
                return refuse("MDL Halflife Loader: Bone controller out of range", name_);
    return true;
}

bool ModelDecoder::readHitBoxes()
{
    const SMDLHeader& h = model_.header;
    core::ByteReader in = table(file_, h.hitBoxIndex, h.numhitboxes, HitBoxSize);
    if (!in.ok())
        return refuse("MDL Halflife Loader: Table outside the file", name_);
    model_.hitBoxes.resize(h.numhitboxes);
    for (SMDLHitBox& box : model_.hitBoxes)
    {
        box.bone = in.s32le();
        box.group = in.s32le();
        box.bbmin = vector(in);
        box.bbmax = vector(in);
        if (!validBone(box.bone))
            return refuse("MDL Halflife Loader: Bone number out of range", name_);
    }
    return true;
}

// Reads the groups and the sequences together, since a sequence's group number is checked against
// the group count. Both tables are tested before either vector is sized.
bool ModelDecoder::readSequences()
{
    const SMDLHeader& h = model_.header;
    core::ByteReader groups = table(file_, h.sequenceGroupIndex, h.numseqgroups, GroupSize);
    core::ByteReader in = table(file_, h.sequenceIndex, h.numseq, SequenceSize);
    if (!groups.ok() || !in.ok())
        return refuse("MDL Halflife Loader: Table outside the file", name_);
    model_.groups.resize(h.numseqgroups);
    for (SMDLSequenceGroup& group : model_.groups)
    {
        group.label = groups.fixedString(32);
        group.name = groups.fixedString(64);
        groups.skip(4);
        group.data = groups.u32le();
    }
    model_.sequences.resize(h.numseq);
    for (SMDLSequence& s : model_.sequences)
    {
        // Only 160 of the record's 176 bytes are consumed below. Reading through a reader of its
        // own leaves `in` at the start of the next record.
        core::ByteReader record = in.sub(SequenceSize);
        s.label = record.fixedString(32);
        s.fps = record.f32le();
        s.flags = record.s32le();
        record.skip(16);
        s.frameCount = record.s32le();
        record.skip(8);
        s.motionType = record.s32le();
        s.motionBone = record.s32le();
        record.skip(20);
        for (f32& v : s.bbmin)
            v = record.f32le();
        for (f32& v : s.bbmax)
            v = record.f32le();
        s.blendCount = record.s32le();
        s.animationOffset = record.u32le();
        record.skip(28);
        s.group = record.s32le();
        // Group 0 is the model file itself, listed or not.
        if (s.group < 0 || (s.group > 0 && u32(s.group) >= h.numseqgroups))
            return refuse("MDL Halflife Loader: Sequence group out of range", name_);
    }
    return true;
}

// Each body part points to its own table of models, and several parts may point to the same one,
// so the records are charged to the budget for each part before `models` is sized.
bool ModelDecoder::readBodyParts()
{
    const SMDLHeader& h = model_.header;
    core::ByteReader in = table(file_, h.bodyPartIndex, h.numbodyparts, BodyPartSize);
    if (!in.ok())
        return refuse("MDL Halflife Loader: Table outside the file", name_);
    model_.bodyParts.resize(h.numbodyparts);
    for (SMDLBodyPart& part : model_.bodyParts)
    {
        part.name = in.fixedString(64);
        part.nummodels = in.u32le();
        part.base = in.s32le();
        part.modelindex = in.u32le();
        core::ByteReader models = table(file_, part.modelindex, part.nummodels, ModelSize);
        if (!models.ok() || !spend(u64(part.nummodels) * ModelSize))
            return refuse("MDL Halflife Loader: Table outside the file", name_);
        part.models.resize(part.nummodels);
        for (SMDLModel& model : part.models)
            if (!readModel(models.sub(ModelSize), model))
                return false;
    }
    return true;
}

// Vertex data comes from two parallel tables, one bone byte and one 12-byte position per vertex,
// which is where the 13 bytes in the charge come from. All three tables and the charge must pass
// before anything is allocated.
bool ModelDecoder::readModel(core::ByteReader in, SMDLModel& model)
{
    model.name = in.fixedString(64);
    in.skip(8);
    const u32 meshCount = in.u32le(), meshIndex = in.u32le();
    const u32 vertexCount = in.u32le(), boneIndex = in.u32le(), vertexIndex = in.u32le();
    core::ByteReader bones = table(file_, boneIndex, vertexCount, 1);
    core::ByteReader positions = table(file_, vertexIndex, vertexCount, 12);
    core::ByteReader meshes = table(file_, meshIndex, meshCount, MeshSize);
    if (!bones.ok() || !positions.ok() || !meshes.ok() || !spend(u64(vertexCount) * 13 + u64(meshCount) * MeshSize))
        return refuse("MDL Halflife Loader: Table outside the file", name_);
    model.vertexBones.resize(vertexCount);
    for (u8& bone : model.vertexBones)
    {
        // The byte is tested before any vertex can be used, so skinning can index the bones with
        // it directly. A model with vertices but no bones is refused here.
        bone = bones.byte();
        if (bone >= model_.bones.size())
            return refuse("MDL Halflife Loader: Bone number out of range", name_);
    }
    model.positions.resize(vertexCount);
    for (core::vector3df& position : model.positions)
        position = vector(positions);
    model.meshes.resize(meshCount);
    for (SMDLMesh& mesh : model.meshes)
        if (!readMesh(meshes.sub(MeshSize), vertexCount, mesh))
            return false;
    return true;
}

// Unrolls a stream of commands that has no stored length: each starts with a signed count,
// positive for a strip and negative for a fan, and 0 ends the mesh. Every pass consumes bytes, so
// a stream without its 0 runs into the end of the file and is refused.
bool ModelDecoder::readMesh(core::ByteReader in, u32 vertexCount, SMDLMesh& mesh)
{
    in.skip(4);
    const u32 commandIndex = in.u32le();
    mesh.skinReference = in.s32le();
    // The stream may run to the end of the file. std::min keeps the subtraction from wrapping when
    // the offset lies past the end; the length is then 0 and the first read fails.
    core::ByteReader commands = file_.at(commandIndex, file_.size() - std::min<size_t>(commandIndex, file_.size()));
    for (;;)
    {
        const s16 n = commands.s16le();
        if (!commands.ok())
            return refuse("MDL Halflife Loader: Triangle commands outside the file", name_);
        if (n == 0)
            return true;
        // Widening to 32 bits before negating lets -32768 become 32768, which an s16 cannot hold.
        const u32 count = n > 0 ? u32(n) : u32(-s32(n));
        // Proves that all entries of the command are present, so the loop below reads them without
        // testing the reader again.
        if (!commands.holds(count, CornerSize))
            return refuse("MDL Halflife Loader: Triangle commands outside the file", name_);
        // With at most 65536 corners the highest index is 65535, so the u16 casts below lose
        // nothing.
        if (mesh.corners.size() + count > MaxBufferVertices)
            return refuse("MDL Halflife Loader: Mesh too large for 16-bit indices", name_);
        if (!spend(u64(count) * CornerSize))
            return refuse("MDL Halflife Loader: Table outside the file", name_);
        // Triangles of this command count from here, because the corners of earlier commands are
        // already in the mesh.
        const u32 b = u32(mesh.corners.size());
        for (u32 k = 0; k < count; ++k)
        {
            const s16 vertex = commands.s16le();
            commands.skip(2);
            const s16 s = commands.s16le(), t = commands.s16le();
            if (vertex < 0 || u32(vertex) >= vertexCount)
                return refuse("MDL Halflife Loader: Vertex number out of range", name_);
            // Every entry becomes a corner of its own, even when the vertex was seen before, since
            // the same vertex can appear with other s and t values.
            mesh.corners.push_back({u32(vertex), s, t});
        }
        // A strip turns every second triangle to keep its winding; a fan turns about its first vertex.
        for (u32 k = 0; k + 2 < count; ++k)
        {
            // For b = 0 and five entries, a strip gives (0,1,2), (2,1,3), (2,3,4) and a fan gives
            // (0,1,2), (0,2,3), (0,3,4). Writing the loop test as k + 2 < count avoids unsigned
            // wrap-around: commands of one or two entries add corners but no triangle.
            const u32 first = n > 0 ? b + k + (k & 1) : b, second = n > 0 ? b + k + 1 - (k & 1) : b + k + 1;
            mesh.indices.insert(mesh.indices.end(), {u16(first), u16(second), u16(b + k + 2)});
        }
    }
}

bool ModelDecoder::readAttachments()
{
    const SMDLHeader& h = model_.header;
    core::ByteReader in = table(file_, h.attachmentIndex, h.numattachments, AttachmentSize);
    if (!in.ok())
        return refuse("MDL Halflife Loader: Table outside the file", name_);
    model_.attachments.resize(h.numattachments);
    for (SMDLAttachment& a : model_.attachments)
    {
        a.name = in.fixedString(32);
        in.skip(4);
        a.bone = in.s32le();
        a.origin = vector(in);
        for (core::vector3df& v : a.vectors)
            v = vector(in);
        if (!validBone(a.bone))
            return refuse("MDL Halflife Loader: Bone number out of range", name_);
    }
    return true;
}

} // namespace

// Keeps a reference to `block`, which must outlive this object. A record outside the block leaves
// the offsets at 0, so `find` treats its channels as not animated.
SMDLAnimOffsets::SMDLAnimOffsets(const core::ByteReader& block, size_t record) : block_(block), record_(record)
{
    core::ByteReader in = block.at(record, 2 * MDLChannels);
    for (u16& offset : offsets_)
        offset = in.u16le();
}

// `channel` must be below `MDLChannels`, as it indexes the offsets directly. Runs are walked from
// the first: with totals 10 and 5, stored frame 12 skips the first run and is found as frame 2 of
// the second.
std::optional<SMDLAnimOffsets::Run> SMDLAnimOffsets::find(u32 channel, u32 k) const
{
    if (offsets_[channel] == 0)
        return std::nullopt;
    Run run{record_ + offsets_[channel], k};
    for (;;)
    {
        core::ByteReader header = block_.at(run.header, 2);
        run.valid = header.byte();
        run.total = header.byte();
        if (!header.ok() || run.total == 0)
            return std::nullopt;
        if (run.total > run.frame)
            return run;
        // The total is not above the frame here, so the subtraction cannot wrap. The next header
        // lies past this one and its `valid` values, two bytes each: 8 bytes on when `valid` is 3.
        run.frame -= run.total;
        run.header += 2 * (size_t(run.valid) + 1);
    }
}

// Slot 0 is the header's own two bytes, so a run's stored values are slots 1 to `valid`. With the
// header at byte 100, slot 3 is read at byte 106.
f32 SMDLAnimOffsets::slot(const Run& run, u32 slot) const
{
    return f32(block_.at(run.header + 2 * size_t(slot), 2).s16le());
}

SMDLHeader readMDLHeader(const core::ByteReader& file)
{
    // Asking for no more than the file holds lets a short file still yield the fields it contains.
    core::ByteReader in = file.at(0, std::min(file.size(), MDLHeaderSize));
    SMDLHeader h;
    in.read(h.id, 4);
    in.skip(136);
    // The order of this list is the file's order, starting at byte 140. Moving, adding or dropping
    // an entry would shift every field after it.
    for (u32* field :
         {&h.numbones,    &h.boneIndex,    &h.numbonecontrollers, &h.boneControllerIndex, &h.numhitboxes,
          &h.hitBoxIndex, &h.numseq,       &h.sequenceIndex,      &h.numseqgroups,        &h.sequenceGroupIndex,
          &h.numtextures, &h.textureindex, &h.texturedataindex,   &h.numskinref,          &h.numskinfamilies,
          &h.skinIndex,   &h.numbodyparts, &h.bodyPartIndex,      &h.numattachments,      &h.attachmentIndex})
        *field = in.u32le();
    return h;
}

bool decodeMDLModel(const core::ByteReader& file, const io::path& name, SMDLModelFile& model)
{
    return ModelDecoder(file, name, model).decode();
}

// Works on the model file itself or on a separate texture file, since it reads the header afresh.
// Pixels are not copied; the loop only proves that each texture's indices and palette lie within
// the file.
bool decodeMDLTextures(const core::ByteReader& file, const io::path& name, SMDLTextureFile& textures)
{
    const SMDLHeader h = textures.header = readMDLHeader(file);
    // A texture index of 0 means that the file holds no textures, whatever its count says.
    core::ByteReader in = table(file, h.textureindex, h.textureindex ? h.numtextures : 0, TextureSize);
    // The product is formed in 64 bits, so two large counts cannot wrap to a small one that would
    // pass the check.
    core::ByteReader skins = table(file, h.skinIndex, u64(h.numskinfamilies) * h.numskinref, 2);
    if (!in.ok() || !skins.ok())
        return refuse("MDL Halflife Loader: Table outside the file", name);
    textures.textures.resize(h.textureindex ? h.numtextures : 0);
    for (SMDLTexture& texture : textures.textures)
    {
        texture.name = in.fixedString(64);
        texture.flags = in.s32le();
        texture.width = in.u32le();
        texture.height = in.u32le();
        texture.index = in.u32le();
        // In 32 bits a 65536 × 65536 texture would multiply to 0; here it keeps its real size and
        // fails the range check instead.
        const u64 pixels = u64(texture.width) * texture.height;
        if (pixels == 0)
            return refuse("MDL Halflife Loader: Texture without pixels", name);
        // The first test must come first, because it keeps the subtraction from wrapping. A 64 ×
        // 64 texture at offset 1000 needs 4096 + 768 bytes, so the file must have at least 5864.
        if (texture.index > file.size() || pixels + PaletteSize > file.size() - texture.index)
            return refuse("MDL Halflife Loader: Table outside the file", name);
    }
    textures.skins.resize(size_t(skins.size() / 2));
    for (u16& skin : textures.skins)
        skin = skins.u16le();
    return true;
}

// "models\hl\v_gun.v2.mdl" gives the directory "models/hl/" and the base "v_gun". Without a slash
// the directory is empty, and without a dot the base is the whole rest.
SMDLFileName splitMDLFileName(const io::path& name)
{
    const std::string_view text = name.view();
    const size_t slash = text.find_last_of("/\\");
    const size_t baseStart = slash == std::string_view::npos ? 0 : slash + 1;
    SMDLFileName parts;
    parts.directory = core::stringc(text.substr(0, baseStart));
    for (c8& c : parts.directory)
        if (c == '\\')
            c = '/';
    // The dot is searched for only after the last slash, so a dot in a directory name does not cut
    // the base short.
    const std::string_view rest = text.substr(baseStart);
    parts.base = core::stringc(rest.substr(0, rest.find('.')));
    return parts;
}

io::path mdlGroupFileName(const SMDLFileName& name, u32 group)
{
    // The longest u32 has ten digits, so the suffix needs at most 15 bytes with its terminator.
    // Two digits are a minimum: group 1 gives "01.mdl" and group 100 gives "100.mdl".
    c8 suffix[24];
    std::snprintf(suffix, sizeof suffix, "%02u.mdl", group);
    io::path file = name.directory;
    file.append(name.base);
    file.append(suffix);
    return file;
}

} // namespace kel::scene
