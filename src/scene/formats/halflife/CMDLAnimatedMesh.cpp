/*
 * Poses a skeletal model for a requested frame and writes the result into one mesh that is reused
 * by each call. getMesh picks the sequence and the frame within it, buildBoneTransforms samples
 * run-length packed channels into up to four poses, blends them and chains the bones, and
 * transformVertices carries the positions through the bones into the buffers. Poses and matrices
 * stay in the file's axes; Y and Z change places on the way out. The bone getters and the debug
 * drawing read the transforms left by the latest build, so one has to precede them.
 */
#include "scene/formats/halflife/CMDLAnimatedMesh.h"

#include "kel/core/math.h"
#include "kel/scene/CMeshBuffer.h"
#include "kel/video/IVideoDriver.h"

#include <cmath>
#include <numbers>

namespace kel::scene
{
namespace
{

constexpr f32 DegreesToRadians = 0.017453292f;

} // namespace

CMDLAnimatedMesh::CMDLAnimatedMesh() : Mesh(makeRef<CMesh>()) { resetModel(); }

CMDLAnimatedMesh::~CMDLAnimatedMesh() = default;

IMesh* CMDLAnimatedMesh::getMesh(s32 frame, s32 detailLevel, s32, s32)
{
    // detailLevel counts thousandths of a frame: frame 12 with detailLevel 500 is 12.5, which is
    // 2.5 within a sequence that starts at 10.
    const f32 h = f32(frame) + f32(detailLevel) * 0.001f;
    const s32 n = core::saturatingFloor<s32>(h);
    // Takes the first sequence whose end lies past n, which relies on FirstFrame rising through
    // the list. A negative frame, or one past the last end, leaves the earlier choice in force.
    for (u32 i = 0; n >= 0 && i < Sequences.size(); ++i)
        if (u64(n) < u64(Sequences[i].FirstFrame) + Sequences[i].FrameSpan)
        {
            CurrentSequence = i;
            CurrentFrame = std::max(h - f32(Sequences[i].FirstFrame), 0.0f);
            break;
        }
    buildBoneTransforms();
    transformVertices();
    if (CurrentSequence < Model.sequences.size())
    {
        const SMDLSequence& s = Model.sequences[CurrentSequence];
        // The file's box has Y and Z exchanged here to agree with the vertices from
        // transformByBone.
        Mesh->setBoundingBox({s.bbmin[0], s.bbmin[2], s.bbmin[1], s.bbmax[0], s.bbmax[2], s.bbmax[1]});
    }
    else
    {
        // A model without sequences stands in its rest pose; its box is that of its vertices.
        for (u32 b = 0; b < Mesh->getMeshBufferCount(); ++b)
            Mesh->getMeshBuffer(b)->recalculateBoundingBox();
        Mesh->recalculateBoundingBox();
    }
    // The next call overwrites the positions in this same mesh, so a caller that needs two frames
    // at once has to copy the first.
    return Mesh.get();
}

core::ByteReader CMDLAnimatedMesh::getAnimationData(const SMDLSequence& sequence) const
{
    // Group 0 lies in the model file, where the group's own data offset is added to the
    // sequence's. Another group has a buffer to itself, and the offset counts from its start.
    const std::vector<u8>& file = sequence.group == 0 ? ModelData : GroupData[size_t(sequence.group)];
    const u64 start =
        (sequence.group == 0 && !Model.groups.empty() ? u64(Model.groups[0].data) : 0) + sequence.animationOffset;
    const core::ByteReader whole(file.data(), file.size());
    // The remaining length drops to 0 when start lies past the end of the file, where a plain
    // subtraction would wrap.
    return whole.at(size_t(start), file.size() - size_t(std::min<u64>(start, file.size())));
}

// The poses and BoneTransforms must already hold an entry for each bone, as nothing here resizes
// them.
void CMDLAnimatedMesh::buildBoneTransforms()
{
    const size_t bones = Model.bones.size();
    if (CurrentSequence >= Model.sequences.size())
        CurrentSequence = 0;
    Pose& pose = Poses[0];
    if (Model.sequences.empty())
    {
        // Channels 0 to 2 of a bone are its position and 3 to 5 its angles, so the base values
        // alone give the rest pose.
        for (size_t i = 0; i < bones; ++i)
        {
            pose.rotations[i] = eulerToQuaternion(Model.bones[i].value + 3);
            pose.positions[i] = {Model.bones[i].value[0], Model.bones[i].value[1], Model.bones[i].value[2]};
        }
    }
    else
    {
        const SMDLSequence& sequence = Model.sequences[CurrentSequence];
        const core::ByteReader data = getAnimationData(sequence);
        // Each blend has a block of 12 bytes per bone: with 10 bones the blocks start at 0, 120,
        // 240 and 360. A block's reader runs on to the end of the data, not just to the next
        // block.
        const size_t blockSize = bones * 12;
        auto block = [&](size_t b)
        { return data.at(b * blockSize, data.size() - std::min(data.size(), b * blockSize)); };
        computeBonePose(Poses[0], sequence, block(0), CurrentFrame);
        if (sequence.blendCount > 1)
        {
            computeBonePose(Poses[1], sequence, block(1), CurrentFrame);
            // Setting 0 keeps the first pose and 255 gives the second. With four blends the first
            // setting mixes 0 with 1 and 2 with 3, the second mixes the two results, and Poses[0]
            // ends up with the outcome.
            blendPoses(Poses[0], Poses[1], f32(BlendSettings[0]) / 255.0f);
            if (sequence.blendCount == 4)
            {
                computeBonePose(Poses[2], sequence, block(2), CurrentFrame);
                computeBonePose(Poses[3], sequence, block(3), CurrentFrame);
                blendPoses(Poses[2], Poses[3], f32(BlendSettings[0]) / 255.0f);
                blendPoses(Poses[0], Poses[2], f32(BlendSettings[1]) / 255.0f);
            }
        }
    }
    for (size_t i = 0; i < bones; ++i)
    {
        const Matrix34 local = quaternionToMatrix(pose.rotations[i], pose.positions[i]);
        // A parent has to stand before its children in the list; otherwise a child would be joined
        // to a transform that is not yet this frame's.
        const s32 parent = Model.bones[i].parent;
        BoneTransforms[i] = parent < 0 ? local : concatBoneTransforms(BoneTransforms[size_t(parent)], local);
    }
}

void CMDLAnimatedMesh::computeBonePose(Pose& pose, const SMDLSequence& sequence, core::ByteReader block, f32 frame)
{
    SMDLFrame at;
    // Frame 2.5 becomes k = 2 and s = 0.5, the stored frame and the way towards the next one.
    at.k = u32(std::max(core::saturatingCast<s32>(frame), 0));
    at.s = frame - f32(at.k);
    // The last stored frame has no successor to move towards, whatever the runs hold after it.
    at.last = s64(at.k) + 1 >= s64(sequence.frameCount);
    // Has to run before the loop, since both samplers add these adjustments to their channels.
    computeControllerAdjustments();
    for (size_t i = 0; i < Model.bones.size(); ++i)
    {
        const SMDLAnimOffsets offsets(block, 12 * i);
        pose.rotations[i] = sampleBoneRotation(Model.bones[i], offsets, at);
        pose.positions[i] = sampleBonePosition(Model.bones[i], offsets, at);
    }
    // Removes the motion bone's travel along the axes whose bits are set in motionType, so that
    // the model animates in place along them. These are the file's axes, before Y and Z are
    // exchanged.
    if (sequence.motionBone >= 0 && size_t(sequence.motionBone) < Model.bones.size())
    {
        core::vector3df& motion = pose.positions[size_t(sequence.motionBone)];
        if (sequence.motionType & 1)
            motion.X = 0;
        if (sequence.motionType & 2)
            motion.Y = 0;
        if (sequence.motionType & 4)
            motion.Z = 0;
    }
}

// Finds the three angles at the frame and at its successor, then turns between them as
// quaternions. A channel without a run keeps the bone's base value.
CMDLAnimatedMesh::Quaternion CMDLAnimatedMesh::sampleBoneRotation(const SMDLBone& bone, const SMDLAnimOffsets& offsets,
                                                                  const SMDLFrame& at) const
{
    f32 a1[3], a2[3];
    bool differ = false;
    for (u32 j = 0; j < 3; ++j)
    {
        const u32 channel = 3 + j;
        a1[j] = a2[j] = bone.value[channel];
        if (const std::optional<Run> run = offsets.find(channel, at.k))
        {
            const u32 kk = run->frame, valid = run->valid, total = run->total;
            f32 first, second;
            // Slots 1 to valid hold a run's values, the last of which repeats until total; slot
            // valid + 2 is the next run's first value. With valid 3 and total 5, frame 0 pairs
            // slots 1 and 2, frames 2 and 3 pair slot 3 with itself, and frame 4 pairs slot 3 with
            // slot 5.
            if (valid > kk)
            {
                first = offsets.slot(*run, kk + 1);
                second = valid > kk + 1   ? offsets.slot(*run, kk + 2)
                         : total > kk + 1 ? first
                                          : offsets.slot(*run, valid + 2);
            }
            else
            {
                first = offsets.slot(*run, valid);
                second = total > kk + 1 ? first : offsets.slot(*run, valid + 2);
            }
            if (at.last)
                second = first;
            a1[j] = bone.value[channel] + first * bone.scale[channel];
            a2[j] = bone.value[channel] + second * bone.scale[channel];
        }
        // Both ends get the same adjustment, so a controller shifts the angle without changing the
        // step between frames. An entry of -1 means that no controller drives the channel.
        if (bone.bonecontroller[channel] != -1)
        {
            a1[j] += ControllerAdjustments[size_t(bone.bonecontroller[channel])];
            a2[j] += ControllerAdjustments[size_t(bone.bonecontroller[channel])];
        }
        differ = differ || a2[j] > a1[j] + 0.000001f || a2[j] < a1[j] - 0.000001f;
    }
    // One slerp only where the neighbouring stored angles differ.
    return differ ? slerpQuaternion(eulerToQuaternion(a1), eulerToQuaternion(a2), at.s) : eulerToQuaternion(a1);
}

core::vector3df CMDLAnimatedMesh::sampleBonePosition(const SMDLBone& bone, const SMDLAnimOffsets& offsets,
                                                     const SMDLFrame& at) const
{
    f32 p[3];
    for (u32 j = 0; j < 3; ++j)
    {
        p[j] = bone.value[j];
        if (const std::optional<Run> run = offsets.find(j, at.k))
        {
            // Unlike rotations, a run's last stored value stands alone, and moves to the next run's first only
            // where the run repeats nothing.
            const u32 kk = run->frame, valid = run->valid, total = run->total;
            // With valid 2 and total 4, frame 0 blends slots 1 and 2, frames 1 and 2 hold slot 2,
            // and frame 3 blends slot 2 with slot 4, the next run's first value.
            f32 v;
            if (valid > kk + 1)
                v = at.last ? offsets.slot(*run, kk + 1)
                            : (1 - at.s) * offsets.slot(*run, kk + 1) + at.s * offsets.slot(*run, kk + 2);
            else if (valid == kk + 1)
                v = offsets.slot(*run, kk + 1);
            else if (total <= kk + 1 && !at.last)
                v = (1 - at.s) * offsets.slot(*run, valid) + at.s * offsets.slot(*run, valid + 2);
            else
                v = offsets.slot(*run, valid);
            p[j] += v * bone.scale[j];
        }
        if (bone.bonecontroller[j] != -1)
            p[j] += ControllerAdjustments[size_t(bone.bonecontroller[j])];
    }
    return {p[0], p[1], p[2]};
}

void CMDLAnimatedMesh::computeControllerAdjustments()
{
    for (size_t j = 0; j < Model.controllers.size(); ++j)
    {
        const SMDLBoneController& c = Model.controllers[j];
        // Settings are found by the controller's index, while adjustments are stored by its place
        // in the list, which is what a bone's bonecontroller entries refer to.
        const f32 setting = ControllerSettings[size_t(c.index)];
        f32 value;
        // 1.40625 is 360 / 256, so for these wrapping controllers a setting of 64 lies 90 degrees
        // past start.
        if (c.type & 0x8000)
            value = setting * 1.40625f + c.start;
        else
        {
            // Indices up to 3 spread their setting over 0 to 255, higher ones over 0 to 64. From
            // start -30 to end 30, setting 51 at index 0 gives v = 0.2 and a value of -18.
            const f32 v = c.index <= 3 ? setting / 255.0f : setting / 64.0f;
            value = v < 1.0f ? (1.0f - v) * c.start + v * c.end : c.end;
        }
        // Types 1, 2 and 4 are used as they are. Types 8, 16 and 32 are angles in degrees and
        // become the radians that eulerToQuaternion takes. Another type leaves the entry as it
        // was.
        switch (c.type & 0x7FFF)
        {
        case 1:
        case 2:
        case 4:
            ControllerAdjustments[j] = value;
            break;
        case 8:
        case 16:
        case 32:
            ControllerAdjustments[j] = value * DegreesToRadians;
            break;
        default:
            break;
        }
    }
}

// Stores the value as a small integer setting and returns what that setting stands for, which can
// differ from the request through rounding or clamping. Poses pick it up when they are next
// sampled. Without model data the result is 0, and a slot that no controller uses hands the value
// back.
f32 CMDLAnimatedMesh::setBoneController(s32 slot, f32 value)
{
    if (ModelData.empty())
        return 0.0f;
    const SMDLBoneController* found = nullptr;
    for (const SMDLBoneController& c : Model.controllers)
        if (c.index == slot)
        {
            found = &c;
            break;
        }
    if (!found)
        return value;
    const SMDLBoneController& c = *found;
    // 0x38 covers types 8, 16 and 32, the rotations; only angles may be moved by whole turns.
    if (c.type & 0x38)
    {
        if (c.end < c.start)
            value = -value;
        // A range of up to 359 degrees moves the value by one turn at most, towards the middle:
        // between -30 and 30, 350 becomes -10. A wider range reduces by whole turns instead: 725
        // becomes 5 and -30 becomes 330.
        if (c.start + 359.0f >= c.end)
        {
            const f32 mid = (c.start + c.end) * 0.5f;
            if (value > mid + 180.0f)
                value -= 360.0f;
            if (value < mid - 180.0f)
                value += 360.0f;
        }
        else if (value > 360.0f)
            value -= std::trunc(value / 360.0f) * 360.0f;
        else if (value < 0.0f)
            value += std::trunc(value / -360.0f + 1.0f) * 360.0f;
    }
    const s32 range = slot == 4 ? 64 : 255;
    // For -10 between -30 and 30, 20 * 255 / 60 gives setting 85, which the return line turns back
    // into about -10. Values outside the range land on its nearer end.
    const s32 setting =
        std::clamp(core::saturatingCast<s32>((value - c.start) * f32(range) / (c.end - c.start)), 0, range);
    ControllerSettings[size_t(slot)] = u8(setting);
    return f32(setting) * (slot == 4 ? 0.015625f : 0.003921569f) * (c.end - c.start) + c.start;
}

// Mixes q into p in place: weight 0 leaves p's pose and weight 1 gives q's.
void CMDLAnimatedMesh::blendPoses(Pose& p, const Pose& q, f32 weight) const
{
    const f32 w = std::clamp(weight, 0.0f, 1.0f);
    for (size_t i = 0; i < Model.bones.size(); ++i)
    {
        p.rotations[i] = slerpQuaternion(p.rotations[i], q.rotations[i], w);
        p.positions[i] = p.positions[i] * (1.0f - w) + q.positions[i] * w;
    }
}

void CMDLAnimatedMesh::transformVertices()
{
    // Buffers are matched by count alone, so the mesh must have been filled in this same order of
    // body parts, models and meshes, with vertices in corner order.
    u32 buffer = 0;
    for (const SMDLBodyPart& part : Model.bodyParts)
        for (const SMDLModel& model : part.models)
        {
            // TransformedVertices is scratch space that each model overwrites, so it must be as
            // long as the largest model's position list, and a model's meshes have to be filled
            // before the next model starts.
            for (size_t v = 0; v < model.positions.size(); ++v)
                TransformedVertices[v] = transformByBone(model.vertexBones[v], model.positions[v]);
            for (const SMDLMesh& mesh : model.meshes)
            {
                auto* target = static_cast<CMeshBuffer<video::SVertex>*>(Mesh->getMeshBuffer(buffer++));
                for (size_t k = 0; k < mesh.corners.size(); ++k)
                    target->vertices[u32(k)].position = TransformedVertices[mesh.corners[k].vertex];
            }
        }
}

// Takes radians and turns about X first, then Y, then Z. Angles {0, 0, pi / 2} give about {0, 0,
// 0.707, 0.707}.
CMDLAnimatedMesh::Quaternion CMDLAnimatedMesh::eulerToQuaternion(const f32 angles[3])
{
    const f32 sr = std::sin(angles[0] * 0.5f), cr = std::cos(angles[0] * 0.5f);
    const f32 sp = std::sin(angles[1] * 0.5f), cp = std::cos(angles[1] * 0.5f);
    const f32 sy = std::sin(angles[2] * 0.5f), cy = std::cos(angles[2] * 0.5f);
    return {sr * cp * cy - cr * sp * sy, cr * sp * cy + sr * cp * sy, cr * cp * sy - sr * sp * cy,
            cr * cp * cy + sr * sp * sy};
}

CMDLAnimatedMesh::Quaternion CMDLAnimatedMesh::slerpQuaternion(const Quaternion& p, Quaternion q, f32 t)
{
    // q and -q are the same rotation. a and b are the squared distances from p to each, and taking
    // the nearer one makes the turn go the short way round.
    const f32 a =
        (p.X - q.X) * (p.X - q.X) + (p.Y - q.Y) * (p.Y - q.Y) + (p.Z - q.Z) * (p.Z - q.Z) + (p.W - q.W) * (p.W - q.W);
    const f32 b =
        (p.X + q.X) * (p.X + q.X) + (p.Y + q.Y) * (p.Y + q.Y) + (p.Z + q.Z) * (p.Z + q.Z) + (p.W + q.W) * (p.W + q.W);
    if (a > b)
        q = {-q.X, -q.Y, -q.Z, -q.W};
    const f32 c = p.X * q.X + p.Y * q.Y + p.Z * q.Z + p.W * q.W;
    if (1.0f + c > 1e-8f)
    {
        f32 sp, sq;
        // When p and q almost coincide the sine nears 0 and could not be divided by, so plain
        // linear weights replace it. This also keeps a cosine rounded above 1 away from acos.
        if (1.0f - c > 1e-8f)
        {
            const f32 omega = std::acos(c), sine = std::sin(omega);
            sp = std::sin((1.0f - t) * omega) / sine;
            sq = std::sin(t * omega) / sine;
        }
        else
        {
            sp = 1.0f - t;
            sq = t;
        }
        return {sp * p.X + sq * q.X, sp * p.Y + sq * q.Y, sp * p.Z + sq * q.Z, sp * p.W + sq * q.W};
    }
    // Opposite rotations: turn through a perpendicular one.
    const Quaternion r{-p.Y, p.X, -p.W, p.Z};
    const f32 halfPi = f32(std::numbers::pi * 0.5);
    const f32 sp = std::sin((1.0f - t) * halfPi), sq = std::sin(t * halfPi);
    return {sp * p.X + sq * r.X, sp * p.Y + sq * r.Y, sp * p.Z + sq * r.Z, r.W};
}

// Gives three rows of four, with the position in elements 3, 7 and 11. The rotation part holds for
// unit quaternions only.
CMDLAnimatedMesh::Matrix34 CMDLAnimatedMesh::quaternionToMatrix(const Quaternion& q, const core::vector3df& position)
{
    const f32 X = q.X, Y = q.Y, Z = q.Z, W = q.W;
    return {1 - 2 * Y * Y - 2 * Z * Z, 2 * X * Y - 2 * Z * W,     2 * X * Z + 2 * Y * W,     position.X,
            2 * X * Y + 2 * Z * W,     1 - 2 * X * X - 2 * Z * Z, 2 * Y * Z - 2 * X * W,     position.Y,
            2 * X * Z - 2 * Y * W,     2 * Y * Z + 2 * X * W,     1 - 2 * X * X - 2 * Y * Y, position.Z};
}

CMDLAnimatedMesh::Matrix34 CMDLAnimatedMesh::concatBoneTransforms(const Matrix34& parent, const Matrix34& local)
{
    Matrix34 result;
    for (u32 r = 0; r < 3; ++r)
    {
        // Multiplies as if both matrices had a fourth row of 0 0 0 1. The local translation is
        // thus turned by the parent first, and the parent's own translation is added afterwards.
        for (u32 c = 0; c < 4; ++c)
            result[4 * r + c] =
                parent[4 * r] * local[c] + parent[4 * r + 1] * local[4 + c] + parent[4 * r + 2] * local[8 + c];
        result[4 * r + 3] += parent[4 * r + 3];
    }
    return result;
}

// Takes a point in the bone's space and exchanges Y and Z only in the result. The matrices must
// keep the file's axes, or chaining them would mix the two conventions.
core::vector3df CMDLAnimatedMesh::transformByBone(u32 bone, const core::vector3df& p) const
{
    const Matrix34& m = BoneTransforms[bone];
    const f32 x = m[0] * p.X + m[1] * p.Y + m[2] * p.Z + m[3];
    const f32 y = m[4] * p.X + m[5] * p.Y + m[6] * p.Z + m[7];
    const f32 z = m[8] * p.X + m[9] * p.Y + m[10] * p.Z + m[11];
    return {x, z, y};
}

core::vector3df CMDLAnimatedMesh::getBonePosition(u32 bone) const
{
    const Matrix34& m = BoneTransforms[bone];
    return {m[3], m[11], m[7]};
}

// size is half the edge: 0.5 gives a cube one unit wide, aligned to the axes whatever the bone's
// rotation.
core::box3df CMDLAnimatedMesh::getBoneBox(u32 bone, f32 size) const
{
    const core::vector3df p = getBonePosition(bone);
    return {p - core::vector3df(size, size, size), p + core::vector3df(size, size, size)};
}

void CMDLAnimatedMesh::renderDebugData(void*, video::IVideoDriver* driver) const
{
    if (!driver || BoneTransforms.size() < Model.bones.size())
        return;
    for (u32 i = 0; i < Model.bones.size(); ++i)
    {
        const s32 parent = Model.bones[i].parent;
        if (parent < 0)
        {
            driver->draw3DBox(getBoneBox(i, 1.0f), video::SColor(0xFF800000));
            continue;
        }
        driver->draw3DLine(getBonePosition(u32(parent)), getBonePosition(i), video::SColor(0xFF000080));
        // A root already has its larger box, so a parent's small box is drawn only when that
        // parent is not a root.
        if (Model.bones[size_t(parent)].parent >= 0)
            driver->draw3DBox(getBoneBox(u32(parent), 0.5f), video::SColor(0xFF000080));
        driver->draw3DBox(getBoneBox(i, 0.5f), video::SColor(0xFF000080));
    }
    for (const SMDLAttachment& a : Model.attachments)
    {
        const core::vector3df origin = transformByBone(u32(a.bone), a.origin);
        for (const core::vector3df& v : a.vectors)
            driver->draw3DLine(origin, transformByBone(u32(a.bone), v), video::SColor(0xFF008080));
    }
    for (const SMDLHitBox& box : Model.hitBoxes)
    {
        core::vector3df corners[8];
        // Bits 0, 1 and 2 of c choose the maximum in X, Y and Z: corner 5 has the largest X and Z
        // and the smallest Y. Each corner is transformed separately, so the box turns with its
        // bone.
        for (u32 c = 0; c < 8; ++c)
            corners[c] = transformByBone(u32(box.bone),
                                         {(c & 1) ? box.bbmax.X : box.bbmin.X, (c & 2) ? box.bbmax.Y : box.bbmin.Y,
                                          (c & 4) ? box.bbmax.Z : box.bbmin.Z});
        // The twelve edges join corners that differ in one axis.
        for (u32 c = 0; c < 8; ++c)
            for (u32 axis : {1u, 2u, 4u})
                if (!(c & axis))
                    driver->draw3DLine(corners[c], corners[c | axis], video::SColor(0xFF800000));
    }
}

// Gives the minimum and then the maximum in the file's axis order, unlike the box that getMesh
// sets. An index past the end gives zeros.
std::array<f32, 6> CMDLAnimatedMesh::getSequenceBox(u32 sequence) const
{
    if (sequence >= Model.sequences.size())
        return {};
    const SMDLSequence& s = Model.sequences[sequence];
    return {s.bbmin[0], s.bbmin[1], s.bbmin[2], s.bbmax[0], s.bbmax[1], s.bbmax[2]};
}

// An index past the last family changes nothing; the result is the family in force either way.
u32 CMDLAnimatedMesh::setSkinFamily(u32 family)
{
    if (family < Textures.header.numskinfamilies)
        SkinFamily = family;
    return SkinFamily;
}

} // namespace kel::scene
