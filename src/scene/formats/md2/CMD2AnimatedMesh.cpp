/*
 * Produces the pose of an MD2 model for a requested frame by blending two key frames into one
 * vertex buffer. Frame numbers count quarters of a key frame, so the low two bits are the blend
 * and the rest is the key frame. getMesh settles the frame and the loop, and interpolate writes
 * the vertices and the box. The buffer is shared by all calls, so each getMesh replaces the pose
 * of the one before. computeFrameBoxes must have run on the filled key frames before the first
 * pose is asked for.
 */
#include "scene/formats/md2/CMD2AnimatedMesh.h"

#include "scene/formats/md2/MD2Normals.h"

#include <algorithm>
#include <vector>

namespace kel::scene
{
namespace
{

// Both key frames belong to the animation. getFrameLoop multiplies all three values by 4 to get
// the mesh's finer frame numbers.
struct StandardAnimation
{
    s32 first;
    s32 last;
    s32 fps;
};

// Key frames of the standard animations, indexed by EMD2AnimationType.
constexpr StandardAnimation StandardAnimations[] = {
    {0, 39, 9},     {40, 45, 10},  {46, 53, 10},  {54, 57, 7},   {58, 61, 7},   {62, 65, 7},    {66, 71, 7},
    {72, 83, 7},    {84, 94, 7},   {95, 111, 10}, {112, 122, 7}, {123, 134, 6}, {135, 153, 10}, {154, 159, 7},
    {160, 168, 10}, {169, 172, 7}, {173, 177, 5}, {178, 183, 7}, {184, 189, 7}, {190, 197, 7},  {198, 198, 5},
};

// The table's normal in engine axes; indices past the table point up.
core::vector3df normalOf(const SMD2Vertex& vertex)
{
    if (vertex.normalIndex >= std::size(MD2Normals))
        return {0, 1, 0};
    const f32* n = MD2Normals[vertex.normalIndex];
    // The table has its second and third components in the other order, hence the swap.
    return {n[0], n[2], n[1]};
}

// Expands a stored position with its frame's own scale and offset: 10 with a scale of 0.5 and an
// offset of -2 gives 3. No axes are swapped here, unlike in normalOf.
core::vector3df positionOf(const SMD2Vertex& vertex, const SMD2FrameTransform& transform)
{
    return {f32(vertex.position[0]) * transform.scale.X + transform.translate.X,
            f32(vertex.position[1]) * transform.scale.Y + transform.translate.Y,
            f32(vertex.position[2]) * transform.scale.Z + transform.translate.Z};
}

f32 blendDouble(f32 a, f32 b, f32 blend) { return f32(f64(a) * (1.0 - f64(blend)) + f64(b) * f64(blend)); }

} // namespace

CMD2AnimatedMesh::CMD2AnimatedMesh() : interpolationBuffer_(makeRef<CMeshBuffer<video::SVertex>>()) {}

IMeshBuffer* CMD2AnimatedMesh::getMeshBuffer(u32 index) const
{
    return index == 0 ? interpolationBuffer_.get() : nullptr;
}

IMeshBuffer* CMD2AnimatedMesh::getMeshBuffer(const video::SMaterial& material) const
{
    return interpolationBuffer_->getMaterial() == material ? interpolationBuffer_.get() : nullptr;
}

IMesh* CMD2AnimatedMesh::getMesh(s32 frame, s32, s32 startFrameLoop, s32 endFrameLoop)
{
    const u32 count = getFrameCount();
    if (count == 0)
        return this;
    // The unsigned cast turns a negative frame into a large number, so the remainder brings it
    // into range too.
    if (u32(frame) > count)
        frame = s32(u32(frame) % count);
    if (startFrameLoop == -1 && endFrameLoop == -1)
    {
        startFrameLoop = 0;
        endFrameLoop = s32(count);
    }
    interpolate(frame, startFrameLoop, endFrameLoop);
    return this;
}

void CMD2AnimatedMesh::computeFrameBoxes()
{
    // Marks the vertices that triangles use; a leftover vertex would make the boxes larger than
    // what is drawn.
    std::vector<bool> used(vertexCount_);
    for (u16 corner : corners_)
        used[corner] = true;
    frameBoxes_.setSize(keyFrameCount_);
    for (u32 i = 0; i < keyFrameCount_; ++i)
    {
        bool first = true;
        for (u32 v = 0; v < vertexCount_; ++v)
            if (used[v])
            {
                const core::vector3df p = positionOf(frames_[i * vertexCount_ + v], frameTransforms_[i]);
                // The first point resets the box, so that its initial contents do not count as
                // part of the model.
                if (first)
                    frameBoxes_[i].reset(p);
                else
                    frameBoxes_[i].addInternalPoint(p);
                first = false;
            }
    }
}

void CMD2AnimatedMesh::interpolate(s32 frame, s32 start, s32 end)
{
    // Frame 6 lies between key frames 1 and 2 with a blend of 0.5. In the loop 0 to 159, frame 158
    // starts at key frame 39; 40 is past the end, so it blends towards key frame 0. When start
    // equals end, the key frame is shown unblended.
    s32 first = frame >> 2, second = first;
    f32 blend = 1.0f;
    if (start != end)
    {
        second = first + 1;
        if (u32(end >> 2) < u32(second))
            second = start >> 2; // the loop wraps to its first key frame
        blend = f32(frame & 3) * 0.25f;
    }
    // Whatever the caller passes, only the model's key frames are read.
    const s32 last = s32(keyFrameCount_) - 1;
    first = std::clamp(first, 0, last);
    second = std::clamp(second, 0, last);

    const SMD2FrameTransform& ta = frameTransforms_[u32(first)];
    const SMD2FrameTransform& tb = frameTransforms_[u32(second)];
    const SMD2Vertex* a = &frames_[u32(first) * vertexCount_];
    const SMD2Vertex* b = &frames_[u32(second) * vertexCount_];
    // Buffer vertex i stands for corner i, so corners_ must have an entry for each vertex of the
    // buffer.
    for (u32 i = 0; i < interpolationBuffer_->vertices.size(); ++i)
    {
        const SMD2Vertex& va = a[corners_[i]];
        const SMD2Vertex& vb = b[corners_[i]];
        const core::vector3df pa = positionOf(va, ta), pb = positionOf(vb, tb);
        video::SVertex& target = interpolationBuffer_->vertices[i];
        target.position = {blendDouble(pa.X, pb.X, blend), blendDouble(pa.Y, pb.Y, blend),
                           blendDouble(pa.Z, pb.Z, blend)};
        target.normal = normalOf(va) * (1.0f - blend) + normalOf(vb) * blend;
    }
    // Blending the two boxes with the weights of the vertices encloses every blended vertex,
    // without another pass over them.
    const core::box3df& boxA = frameBoxes_[u32(first)];
    const core::box3df& boxB = frameBoxes_[u32(second)];
    interpolationBuffer_->setBoundingBox(
        {boxA.MinEdge * (1.0f - blend) + boxB.MinEdge * blend, boxA.MaxEdge * (1.0f - blend) + boxB.MaxEdge * blend});
    interpolationBuffer_->setDirty(BUFFER_VERTEX_AND_INDEX);
}

void CMD2AnimatedMesh::getFrameLoop(EMD2AnimationType type, s32& firstFrame, s32& lastFrame, s32& framesPerSecond) const
{
    // An unknown type leaves the three results untouched.
    if (u32(type) >= std::size(StandardAnimations))
        return;
    const StandardAnimation& row = StandardAnimations[u32(type)];
    firstFrame = row.first * 4;
    // The 3 adds the last key frame's own quarter steps, which lead back to the start: the row
    // {40, 45, 10} gives frames 160 to 183 at 40 per second.
    lastFrame = row.last * 4 + 3;
    framesPerSecond = row.fps * 4;
}

// Looks the name up in the model's own animations. The first match wins, and without one the
// results stay untouched.
bool CMD2AnimatedMesh::getFrameLoop(const c8* name, s32& firstFrame, s32& lastFrame, s32& framesPerSecond) const
{
    if (!name)
        return false;
    for (const SMD2AnimationEntry& entry : animations_)
        if (entry.name == name)
        {
            firstFrame = entry.begin * 4;
            lastFrame = entry.end * 4 + 3;
            framesPerSecond = entry.fps * 4;
            return true;
        }
    return false;
}

// Null for an index out of range; otherwise the text belongs to the entry and lasts only as long
// as it does.
const c8* CMD2AnimatedMesh::getAnimationName(s32 index) const
{
    return index >= 0 && u32(index) < animations_.size() ? animations_[u32(index)].name.chars() : nullptr;
}

} // namespace kel::scene
