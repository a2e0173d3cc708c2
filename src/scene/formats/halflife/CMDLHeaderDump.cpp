// The text of a Half-Life model's header, and of every record when asked, as a debugging aid.
#include "kel/core/format.h"
#include "scene/formats/halflife/CMDLAnimatedMesh.h"

#include <cstdio>

namespace kel::scene
{

core::stringc CMDLAnimatedMesh::headerText(bool full) const
{
    core::stringc out;
    auto line = [&out](std::string_view pattern, auto... arguments)
    { out.append(core::format(pattern, arguments...)); };
    const SMDLHeader& h = Model.header;
    core::ByteReader in(ModelData.data(), std::min(ModelData.size(), MDLHeaderSize));
    in.skip(4);
    const s32 version = in.s32le();
    const core::stringc name = in.fixedString(64);
    const s32 length = in.s32le();
    f32 vectors[5][3];
    for (auto& v : vectors)
        for (f32& c : v)
            c = in.f32le();
    const s32 flags = in.s32le();
    const s32 transitions = core::ByteReader(ModelData.data(), ModelData.size()).at(236, 4).s32le();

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
    for (u32 i = 0; i < Model.bones.size(); ++i)
    {
        const SMDLBone& b = Model.bones[i];
        line("bone %d.name: \"%s\"\n", i + 1, b.name);
        line("bone %d.parent: %d\n", i + 1, b.parent);
        line("bone %d.flags: %d\n", i + 1, b.flags);
        line("bone %d.bonecontroller: %d %d %d %d %d %d\n", i + 1, b.bonecontroller[0], b.bonecontroller[1],
             b.bonecontroller[2], b.bonecontroller[3], b.bonecontroller[4], b.bonecontroller[5]);
        line("bone %d.value: %f %f %f %f %f %f\n", i + 1, b.value[0], b.value[1], b.value[2], b.value[3], b.value[4],
             b.value[5]);
        line("bone %d.scale: %f %f %f %f %f %f\n", i + 1, b.scale[0], b.scale[1], b.scale[2], b.scale[3], b.scale[4],
             b.scale[5]);
    }
    line("\nnumbonecontrollers: %d\n", h.numbonecontrollers);
    for (u32 i = 0; i < Model.controllers.size(); ++i)
    {
        const SMDLBoneController& c = Model.controllers[i];
        line("bonecontroller %d.bone: %d\n", i + 1, c.bone);
        line("bonecontroller %d.type: %d\n", i + 1, c.type);
        line("bonecontroller %d.start: %f\n", i + 1, c.start);
        line("bonecontroller %d.end: %f\n", i + 1, c.end);
        line("bonecontroller %d.rest: %d\n", i + 1, c.rest);
        line("bonecontroller %d.index: %d\n", i + 1, c.index);
    }
    line("\nnumhitboxes: %d\n", h.numhitboxes);
    for (u32 i = 0; i < Model.hitBoxes.size(); ++i)
    {
        const SMDLHitBox& b = Model.hitBoxes[i];
        line("hitbox %d.bone: %d\n", i + 1, b.bone);
        line("hitbox %d.group: %d\n", i + 1, b.group);
        line("hitbox %d.bbmin: %f %f %f\n", i + 1, b.bbmin.X, b.bbmin.Y, b.bbmin.Z);
        line("hitbox %d.bbmax: %f %f %f\n", i + 1, b.bbmax.X, b.bbmax.Y, b.bbmax.Z);
    }
    line("\nnumseq: %d\n", h.numseq);
    for (u32 i = 0; i < Model.sequences.size(); ++i)
    {
        const SMDLSequence& s = Model.sequences[i];
        line("seqdesc %d.label: \"%s\"\n", i + 1, s.label);
        line("seqdesc %d.fps: %f\n", i + 1, s.fps);
        line("seqdesc %d.flags: %d\n", i + 1, s.flags);
        line("<...>\n");
    }
    line("\nnumseqgroups: %d\n", h.numseqgroups);
    for (u32 i = 0; i < Model.groups.size(); ++i)
    {
        const SMDLSequenceGroup& g = Model.groups[i];
        line("\nseqgroup %d.label: \"%s\"\n", i + 1, g.label);
        line("\nseqgroup %d.namel: \"%s\"\n", i + 1, g.name);
        line("\nseqgroup %d.data: %d\n", i + 1, g.data);
    }
    line("\nnumskinref: %d\n", h.numskinref);
    line("numskinfamilies: %d\n", h.numskinfamilies);
    line("\nnumbodyparts: %d\n", h.numbodyparts);
    for (u32 i = 0; i < Model.bodyParts.size(); ++i)
    {
        const SMDLBodyPart& p = Model.bodyParts[i];
        line("bodypart %d.name: \"%s\"\n", i + 1, p.name);
        line("bodypart %d.nummodels: %d\n", i + 1, p.nummodels);
        line("bodypart %d.base: %d\n", i + 1, p.base);
        line("bodypart %d.modelindex: %d\n", i + 1, p.modelindex);
    }
    line("\nnumattachments: %d\n", h.numattachments);
    for (u32 i = 0; i < Model.attachments.size(); ++i)
        line("attachment %d.name: \"%s\"\n", i + 1, Model.attachments[i].name);

    const SMDLHeader& t = Textures.header;
    line("\nnumtextures: %d\n", t.numtextures);
    line("textureindex: %d\n", t.textureindex);
    line("texturedataindex: %d\n", t.texturedataindex);
    for (u32 i = 0; i < Textures.textures.size(); ++i)
    {
        const SMDLTexture& texture = Textures.textures[i];
        line("texture %d.name: \"%s\"\n", i + 1, texture.name);
        line("texture %d.flags: %d\n", i + 1, texture.flags);
        line("texture %d.width: %d\n", i + 1, texture.width);
        line("texture %d.height: %d\n", i + 1, texture.height);
        line("texture %d.index: %d\n", i + 1, texture.index);
    }
    return out;
}

void CMDLAnimatedMesh::dumpHeader(bool full) const { std::fputs(headerText(full).chars(), stdout); }

} // namespace kel::scene
