// The text of a Half-Life model's header, and of every record when asked, as a debugging aid.
#include "kel/core/format.h"
#include "scene/formats/halflife/CMDLAnimatedMesh.h"

#include <cstdio>

namespace kel::scene
{
namespace
{

// Turns a record's values into one string of its own, the return type that the functions in the
// field tables below must have.
template <class... Args>
core::stringc fields(std::string_view pattern, const Args&... arguments)
{
    return core::format(pattern, arguments...);
}

// The six channel values of a bone field, in `conversion` and separated by blanks.
template <class T>
core::stringc six(const c8* conversion, const T (&values)[MDLChannels])
{
    // A blank goes before each value but the first, so values 1, 0, 3 begin the text "1 0 3". The
    // conversion must suit T: the integer bonecontroller channels pass "%d", the float value and
    // scale channels "%f".
    core::stringc text;
    for (u32 c = 0; c < MDLChannels; ++c)
        text.append(c ? " " : "").append(core::format(conversion, values[c]));
    return text;
}

// One line of a record's dump: the field's name and its values as written after ": ".
template <class Record>
struct SDumpField
{
    const c8* name;
    // A plain function pointer, so a table can hold only lambdas that capture nothing; all that a
    // line shows must come from the record itself.
    core::stringc (*values)(const Record&);
};

// Every record numbered from 1, a line a field ("<kind> <n>.<field>: <values>"), then `after` a record.
template <class Record>
void records(core::stringc& out, const c8* kind, const std::vector<Record>& list,
             std::initializer_list<SDumpField<Record>> table, const c8* after = "")
{
    // With kind "bone" and a first record whose name is root, the first line reads: bone 1.name:
    // "root". An empty list writes nothing, not even the trailing text.
    for (size_t i = 0; i < list.size(); ++i)
    {
        for (const SDumpField<Record>& field : table)
            out.append(core::format("%s %u.%s: ", kind, u32(i + 1), field.name))
                .append(field.values(list[i]))
                .append("\n");
        out.append(after);
    }
}

} // namespace

// The text draws on three sources: counts and records decoded into Model, a few header fields that
// are read again here from the raw bytes in ModelData, and the decoded Textures, which may stem
// from a separate texture file. It changes nothing in the mesh.
core::stringc CMDLAnimatedMesh::headerText(bool full) const
{
    core::stringc out;
    auto line = [&out](std::string_view pattern, auto... arguments)
    { out.append(core::format(pattern, arguments...)); };
    const SMDLHeader& h = Model.header;
    // This reader ends with the header, or earlier when the data is shorter. The reads below rely
    // on their order, since each one moves it on: after the 4 skipped bytes come the version at 4,
    // the name at 8, the length at 72, fifteen floats from 76 and the flags at 136.
    core::ByteReader in(ModelData.data(), std::min(ModelData.size(), MDLHeaderSize));
    in.skip(4);
    const s32 version = in.s32le();
    const core::stringc name = in.fixedString(64);
    const s32 length = in.s32le();
    // Filled in file order, which the list of vector names further down must keep, as the two are
    // matched by index alone.
    f32 vectors[5][3];
    for (auto& v : vectors)
        for (f32& c : v)
            c = in.f32le();
    const s32 flags = in.s32le();
    // This count lies beyond the run of fields read above, so a second reader goes straight to its
    // offset.
    const s32 transitions = core::ByteReader(ModelData.data(), ModelData.size()).at(236, 4).s32le();

    // The short form ends here with ten counts. Its texture count is the model file's own, so a
    // model whose textures sit in a separate file shows 0 here, while the full form also prints
    // the count of that other file.
    if (!full)
    {
        line("Bones: %d\nBone Controllers: %d\nHit Boxes: %d\nSequences: %d\nSequence Groups: %d\n", h.numbones,
             h.numbonecontrollers, h.numhitboxes, h.numseq, h.numseqgroups);
        line("Textures: %d\nSkin Families: %d\nBodyparts: %d\nAttachments: %d\nTransitions: %d\n", h.numtextures,
             h.numskinfamilies, h.numbodyparts, h.numattachments, transitions);
        return out;
    }
    line("id: %c%c%c%c\n", h.id[0], h.id[1], h.id[2], h.id[3]);
    line("version: %d\n", version);
    line("name: \"%s\"\n", name);
    line("length: %d\n\n", length);
    const c8* vectorNames[5] = {"eyeposition", "min", "max", "bbmin", "bbmax"};
    for (u32 v = 0; v < 5; ++v)
        line("%s: %f %f %f\n", vectorNames[v], vectors[v][0], vectors[v][1], vectors[v][2]);
    line("flags: %d\n\n", flags);

    line("numbones: %d\n", h.numbones);
    // Each table entry pairs a printed name with a function that formats that field; the lines of
    // a record come out in table order, so a new field needs only a new entry.
    records(out, "bone", Model.bones,
            {{"name", [](const SMDLBone& b) { return fields("\"%s\"", b.name); }},
             {"parent", [](const SMDLBone& b) { return fields("%d", b.parent); }},
             {"flags", [](const SMDLBone& b) { return fields("%d", b.flags); }},
             {"bonecontroller", [](const SMDLBone& b) { return six("%d", b.bonecontroller); }},
             {"value", [](const SMDLBone& b) { return six("%f", b.value); }},
             {"scale", [](const SMDLBone& b) { return six("%f", b.scale); }}});
    line("\nnumbonecontrollers: %d\n", h.numbonecontrollers);
    records(out, "bonecontroller", Model.controllers,
            {{"bone", [](const SMDLBoneController& c) { return fields("%d", c.bone); }},
             {"type", [](const SMDLBoneController& c) { return fields("%d", c.type); }},
             {"start", [](const SMDLBoneController& c) { return fields("%f", c.start); }},
             {"end", [](const SMDLBoneController& c) { return fields("%f", c.end); }},
             {"rest", [](const SMDLBoneController& c) { return fields("%d", c.rest); }},
             {"index", [](const SMDLBoneController& c) { return fields("%d", c.index); }}});
    line("\nnumhitboxes: %d\n", h.numhitboxes);
    records(out, "hitbox", Model.hitBoxes,
            {{"bone", [](const SMDLHitBox& b) { return fields("%d", b.bone); }},
             {"group", [](const SMDLHitBox& b) { return fields("%d", b.group); }},
             {"bbmin", [](const SMDLHitBox& b) { return fields("%f %f %f", b.bbmin.X, b.bbmin.Y, b.bbmin.Z); }},
             {"bbmax", [](const SMDLHitBox& b) { return fields("%f %f %f", b.bbmax.X, b.bbmax.Y, b.bbmax.Z); }}});
    line("\nnumseq: %d\n", h.numseq);
    // Only three fields of a sequence are printed; the "<...>" line after each record marks that
    // the rest is left out.
    records(out, "seqdesc", Model.sequences,
            {{"label", [](const SMDLSequence& q) { return fields("\"%s\"", q.label); }},
             {"fps", [](const SMDLSequence& q) { return fields("%f", q.fps); }},
             {"flags", [](const SMDLSequence& q) { return fields("%d", q.flags); }}},
            "<...>\n");
    line("\nnumseqgroups: %d\n", h.numseqgroups);
    // The kind starts with a line break and is written anew for every field, so a blank line comes
    // before each field line here, not just before each group.
    records(out, "\nseqgroup", Model.groups,
            {{"label", [](const SMDLSequenceGroup& g) { return fields("\"%s\"", g.label); }},
             {"namel", [](const SMDLSequenceGroup& g) { return fields("\"%s\"", g.name); }},
             {"data", [](const SMDLSequenceGroup& g) { return fields("%d", g.data); }}});
    line("\nnumskinref: %d\n", h.numskinref);
    line("numskinfamilies: %d\n", h.numskinfamilies);
    line("\nnumbodyparts: %d\n", h.numbodyparts);
    records(out, "bodypart", Model.bodyParts,
            {{"name", [](const SMDLBodyPart& p) { return fields("\"%s\"", p.name); }},
             {"nummodels", [](const SMDLBodyPart& p) { return fields("%d", p.nummodels); }},
             {"base", [](const SMDLBodyPart& p) { return fields("%d", p.base); }},
             {"modelindex", [](const SMDLBodyPart& p) { return fields("%d", p.modelindex); }}});
    line("\nnumattachments: %d\n", h.numattachments);
    records(out, "attachment", Model.attachments,
            {{"name", [](const SMDLAttachment& a) { return fields("\"%s\"", a.name); }}});

    // From here on the texture file's header is used. It is the model file's own when that holds
    // the textures, else the one decoded from the companion file, so this count can differ from
    // the model header's.
    const SMDLHeader& t = Textures.header;
    line("\nnumtextures: %d\n", t.numtextures);
    line("textureindex: %d\n", t.textureindex);
    line("texturedataindex: %d\n", t.texturedataindex);
    records(out, "texture", Textures.textures,
            {{"name", [](const SMDLTexture& x) { return fields("\"%s\"", x.name); }},
             {"flags", [](const SMDLTexture& x) { return fields("%d", x.flags); }},
             {"width", [](const SMDLTexture& x) { return fields("%d", x.width); }},
             {"height", [](const SMDLTexture& x) { return fields("%d", x.height); }},
             {"index", [](const SMDLTexture& x) { return fields("%d", x.index); }}});
    return out;
}

// The text goes out through fputs and not as a printf pattern, because names from the model may
// contain percent signs. No line break is added, as the text already ends with one.
void CMDLAnimatedMesh::dumpHeader(bool full) const { std::fputs(headerText(full).chars(), stdout); }

} // namespace kel::scene
