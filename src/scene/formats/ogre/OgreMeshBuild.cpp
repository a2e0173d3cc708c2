/*
 * Turns the parsed mesh and skeleton records into one engine mesh, on a skinned or a static path.
 * Both paths walk the submeshes in file order, unpack the vertex streams into a common vertex
 * layout and cut the triangles into parts whose indices fit 16 bits; each part then becomes one
 * buffer with its material. The skinned path also mirrors x, reverses the corners and keeps a map
 * from geometry vertices to part slots, so that bone weights find their vertices after a split. It
 * needs the joints before the weights, and the weights and keys before the mesh is finalized.
 */
#include "scene/formats/ogre/OgreMeshBuild.h"

#include "kel/core/Logging.h"
#include "kel/scene/CFrameListMesh.h"
#include "kel/scene/CMesh.h"
#include "kel/scene/CMeshBuffer.h"
#include "scene/mesh/CSkinnedMesh.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kel::scene::ogre
{
namespace
{

// Every index of a buffer must fit 16 bits.
constexpr u32 MaxBufferVertices = 65536;
// Turns key times in seconds into frames, so a key at 2 s lands on frame 50; it is also the
// playback speed of the static mesh.
constexpr f32 FramesPerSecond = 25.0f;

// The vertices of a geometry as the file gives them, with both texture coordinate sets.
struct GeometryVertices
{
    core::array<video::SVertexTwoCoords> vertices;
    // Counts every texture coordinate element declared, even a third one that is not stored; two
    // or more select the vertex type with two sets.
    u32 texCoordSets = 0;
};

// The longest stream decides, capped by the declared count. The division drops an incomplete last
// vertex: 25 floats at 8 per vertex give 3 vertices.
u32 usableVertexCount(const SOgreGeometry& geometry)
{
    u32 count = 0;
    for (const SOgreVertexBuffer& buffer : geometry.buffers)
        if (buffer.vertexSize > 0)
            count = std::max(count, buffer.data.size() / buffer.vertexSize);
    return std::min(count, geometry.vertexCount);
}

// Each element is copied out of the stream it names. An element whose stream is missing or too
// narrow fills nothing, and its field stays as it was.
GeometryVertices readVertices(const SOgreGeometry& geometry)
{
    GeometryVertices result;
    const u32 count = usableVertexCount(geometry);
    result.vertices.setSize(count);
    for (video::SVertexTwoCoords& vertex : result.vertices)
        vertex.color = video::SColor(0xFFFFFFFF);
    for (const SOgreVertexElement& element : geometry.elements)
    {
        // The floats this element reads, used below to keep the read inside one vertex: at offset
        // 6 of an 8-float vertex, texture coordinates fit (6 + 2), a position does not (6 + 3).
        const u32 width = element.semantic == SEMANTIC_TEXTURE_COORDINATES ? 2 : 3;
        u32 set = 0;
        // Sets are numbered in the order they are declared, whichever stream they come from.
        if (element.semantic == SEMANTIC_TEXTURE_COORDINATES)
            set = result.texCoordSets++;
        else if (element.semantic != SEMANTIC_POSITION && element.semantic != SEMANTIC_NORMAL)
            continue;
        if (set > 1)
            continue;
        for (const SOgreVertexBuffer& buffer : geometry.buffers)
        {
            // A buffer that gets past this has a vertexSize of at least 2, so the division below
            // cannot be by zero.
            if (buffer.bindIndex != element.source || u32(element.offset) + width > buffer.vertexSize)
                continue;
            // Streams may differ in length; a shorter one fills only the first vertices.
            const u32 filled = std::min(count, buffer.data.size() / buffer.vertexSize);
            for (u32 n = 0; n < filled; ++n)
            {
                const f32* d = &buffer.data[element.offset + n * buffer.vertexSize];
                video::SVertexTwoCoords& vertex = result.vertices[n];
                if (element.semantic == SEMANTIC_POSITION)
                    vertex.position = {d[0], d[1], d[2]};
                else if (element.semantic == SEMANTIC_NORMAL)
                    vertex.normal = {d[0], d[1], d[2]};
                else if (set == 0)
                    vertex.texCoords = {d[0], d[1]};
                else
                    vertex.texCoords2 = {d[0], d[1]};
            }
        }
    }
    return result;
}

// One engine buffer's share of a submesh: its vertices by their number in the geometry, and its triangles.
struct BufferPart
{
    // Slot to geometry vertex: the position in this array is the local index that `indices` uses.
    core::array<u32> sources;
    std::vector<std::pair<u32, u16>> localOf; // (source, local) sorted by source; empty for an identity part
    core::array<u16> indices;
    bool identity = false;

    // The slot of a geometry vertex in this part, or -1 when the part does not hold it. A split
    // part must have gone through indexSources first, otherwise its empty table answers -1 for
    // everything.
    s32 local(u32 source) const
    {
        if (identity)
            return source < sources.size() ? s32(source) : -1;
        // 0 is the lowest local number, so the search for (source, 0) lands on the source's own
        // entry if there is one.
        const auto found = std::lower_bound(localOf.begin(), localOf.end(), std::pair<u32, u16>(source, 0));
        return found == localOf.end() || found->first != source ? -1 : found->second;
    }

    // Makes `local` answer for a split part; weights need it, static buffers do not.
    void indexSources()
    {
        if (identity)
            return;
        localOf.reserve(sources.size());
        // A part holds at most 65,536 vertices, so the last slot, 65535, still fits u16.
        for (u32 i = 0; i < sources.size(); ++i)
            localOf.emplace_back(sources[i], u16(i));
        std::sort(localOf.begin(), localOf.end());
    }
};

// A geometry that fits 16-bit indices keeps all of its vertices in one buffer, in their order.
void keepWhole(core::array<BufferPart>& parts, const core::array<s32>& indices, u32 vertexCount, bool reversed,
               bool& dropped)
{
    auto valid = [&](s32 index) { return index >= 0 && u32(index) < vertexCount; };
    // Added before any triangle is looked at, so a small submesh gives exactly one part even when
    // it has no valid triangle.
    BufferPart& part = parts.emplace_back();
    part.identity = true;
    part.sources.setSize(vertexCount);
    for (u32 i = 0; i < vertexCount; ++i)
        part.sources[i] = i;
    // One or two indices left over at the end form no triangle and are ignored here and in the
    // loop.
    part.indices.reallocate(indices.size() - indices.size() % 3);
    for (u32 t = 0; t + 3 <= indices.size(); t += 3)
    {
        if (!valid(indices[t]) || !valid(indices[t + 1]) || !valid(indices[t + 2]))
        {
            dropped = true;
            continue;
        }
        // Reversed, the corners 7, 8, 9 are stored as 9, 8, 7.
        for (u32 c = 0; c < 3; ++c)
            part.indices.push_back(u16(indices[reversed ? t + 2 - c : t + c]));
    }
}

// A larger one goes into parts of at most 65,536 vertices, each holding its vertices in the order its triangles
// first use them; a part is closed when the next triangle might not fit.
void splitLarge(core::array<BufferPart>& parts, const core::array<s32>& indices, u32 vertexCount, bool reversed,
                bool& dropped)
{
    auto valid = [&](s32 index) { return index >= 0 && u32(index) < vertexCount; };
    // Where a source's copy lies: the number of the part that holds it (0 for none yet) and its slot there.
    // The current part's sources and the indices of all parts are gathered in plain scratch memory and
    // handed to a part when it is closed.
    struct Copy
    {
        u32 part = 0, slot = 0;
    };
    // Parts are numbered from 1, so the zeroed table means "not copied yet". Starting a new part
    // makes all older entries stale through their number alone, and the table never needs
    // clearing.
    std::vector<Copy> copyTable(vertexCount);
    const std::unique_ptr<u32[]> sourceScratch(new u32[MaxBufferVertices]);
    // Room for each index of the whole triangles; dropped triangles only leave some of it unused.
    const std::unique_ptr<u16[]> indexScratch(new u16[indices.size() - indices.size() % 3]);
    Copy* const copies = copyTable.data();
    u32* const sources = sourceScratch.get();
    u16* const out = indexScratch.get();
    const s32* const in = indices.pointer();
    // Fills the last part from the scratch memory, so it must run before the next part is
    // appended. `first` and `written` bound that part's run in the common index array.
    const auto close = [&parts, sources, out](u32 used, u32 first, u32 written)
    {
        BufferPart& part = parts.getLast();
        part.sources.setSize(used);
        std::copy(sources, sources + used, part.sources.pointer());
        part.indices.setSize(written - first);
        std::copy(out + first, out + written, part.indices.pointer());
    };
    u32 number = 0, used = 0, first = 0, written = 0;
    for (u32 t = 0; t + 3 <= indices.size(); t += 3)
    {
        if (!valid(in[t]) || !valid(in[t + 1]) || !valid(in[t + 2]))
        {
            dropped = true;
            continue;
        }
        // Assumes three new vertices, even if the triangle would share some: with 65,533 used it
        // still fits, with 65,534 a new part begins.
        if (number == 0 || used + 3 > MaxBufferVertices)
        {
            if (number > 0)
                close(used, first, written);
            parts.emplace_back();
            number = parts.size();
            used = 0;
            first = written;
        }
        for (u32 c = 0; c < 3; ++c)
        {
            // Without a branch, which the order of a mesh's vertices makes hard to foresee: a source met
            // before in this part keeps its slot, a new one takes the next.
            const u32 source = u32(in[reversed ? t + 2 - c : t + c]);
            Copy& copy = copies[source];
            // All ones when the source has no copy in this part, else zero; it selects between the
            // two slots below. With 10 slots used, a new source gets slot 10 and `used` becomes
            // 11, while one already in slot 4 keeps it and `used` stays 10.
            const u32 fresh = copy.part != number ? ~0u : 0u;
            const u32 slot = (used & fresh) | (copy.slot & ~fresh);
            // Written even for a known source, where the value lies past the used range and is
            // overwritten or ignored. The check before each triangle keeps `used` at 65,535 or
            // less here, so the write stays inside the scratch array.
            sources[used] = source;
            copy = {number, slot};
            used += fresh & 1;
            out[written++] = u16(slot);
        }
    }
    // The last part is still open after the loop. Without a single valid triangle there is none,
    // and the submesh gets no buffer.
    if (number > 0)
        close(used, first, written);
}

// Splits a submesh's triangles into buffers of at most 65,536 vertices; `reversed` stores each triangle's corners
// backwards. Triangles naming a missing vertex are dropped.
core::array<BufferPart> splitTriangles(const core::array<s32>& indices, u32 vertexCount, bool reversed)
{
    core::array<BufferPart> parts;
    bool dropped = false;
    if (vertexCount <= MaxBufferVertices)
        keepWhole(parts, indices, vertexCount, reversed, dropped);
    else
        splitLarge(parts, indices, vertexCount, reversed, dropped);
    // Logged once per submesh, however many triangles were dropped.
    if (dropped)
        Logging::log("Ogre mesh: triangles naming missing vertices were dropped", LOG_WARNING);
    return parts;
}

// Without a matching pass the buffer keeps the material it already has.
void applyMaterial(video::SMaterial& material, const core::stringc& name, const SOgreBuildServices& services)
{
    const SOgrePassRecord* pass = services.findPass ? services.findPass(name) : nullptr;
    if (!pass)
        return;
    // Must come before the textures, because the assignment replaces the whole material, layers
    // included.
    material = pass->material;
    for (u32 j = 0; j < pass->textureFiles.size(); ++j)
    {
        // Asked for every file name of the pass, also for those past the last layer, whose result
        // is not kept.
        video::ITexture* texture = services.texture ? services.texture(pass->textureFiles[j]) : nullptr;
        if (j < video::MATERIAL_MAX_TEXTURES)
            material.TextureLayer[j].Texture = texture;
    }
}

// The buffers below take over the part's indices.
template <class V>
RefPtr<IMeshBuffer> staticBuffer(const GeometryVertices& source, BufferPart& part)
{
    // V is the full vertex or its base; for the base, the cast drops the second texture
    // coordinates.
    auto buffer = makeRef<CMeshBuffer<V>>();
    buffer->vertices.reallocate(part.sources.size());
    for (u32 index : part.sources)
        buffer->vertices.push_back(static_cast<const V&>(source.vertices[index]));
    buffer->indices = std::move(part.indices);
    return RefPtr<IMeshBuffer>(std::move(buffer));
}

// The skinned records are mirrored in x like the skeleton; with the corners reversed the faces keep pointing
// outwards.
void fillSkinnedBuffer(CSkinMeshBuffer& buffer, const GeometryVertices& source, BufferPart& part)
{
    const bool two = source.texCoordSets >= 2;
    if (two)
    {
        buffer.vertexType = video::VERTEX_TWO_COORDS;
        buffer.vertices2TCoords.reallocate(part.sources.size());
    }
    else
        buffer.verticesStandard.reallocate(part.sources.size());
    for (u32 index : part.sources)
    {
        // Mirrors a copy, because other parts of the same submesh read the same source vertices.
        video::SVertexTwoCoords vertex = source.vertices[index];
        vertex.position.X = -vertex.position.X;
        vertex.normal.X = -vertex.normal.X;
        if (two)
            buffer.vertices2TCoords.push_back(vertex);
        else
            buffer.verticesStandard.push_back(vertex);
    }
    // Only the indices are taken; `sources` and `localOf` must stay, since the weights are looked
    // up in them afterwards.
    buffer.indices = std::move(part.indices);
    buffer.boundingBoxNeedsRecalculated();
}

// The joint form of the bone's rotation, the transpose of the quaternion's own matrix: its conjugate's matrix.
core::matrix4 boneMatrix(const SOgreBoneRecord& bone)
{
    const core::quaternion& q = bone.orientation;
    core::matrix4 m = core::quaternion(-q.X, -q.Y, -q.Z, q.W).getMatrix();
    const core::vector3df& s = bone.scale;
    // A scale within about a millionth of 1 counts as 1, which leaves the rotation values
    // untouched.
    const auto near1 = [](f32 v) { return v + 0.000001f >= 1 && v - 0.000001f <= 1; };
    if (!near1(s.X) || !near1(s.Y) || !near1(s.Z))
        for (u32 i = 0; i < 4; ++i)
        {
            // Each scale component multiplies one group of four elements: a scale of (2, 1, 1)
            // doubles elements 0 to 3 only.
            m[i] *= s.X;
            m[4 + i] *= s.Y;
            m[8 + i] *= s.Z;
        }
    m[12] = bone.position.X;
    m[13] = bone.position.Y;
    m[14] = bone.position.Z;
    m[15] = 1;
    return m;
}

// The key's rotation after the bone's own: k × q.
core::quaternion combine(const core::quaternion& k, const core::quaternion& q)
{
    // An identity key (0, 0, 0, 1) gives back q, the bone's bind rotation.
    return {k.W * q.X + k.X * q.W + k.Y * q.Z - k.Z * q.Y, k.W * q.Y + k.Y * q.W + k.Z * q.X - k.X * q.Z,
            k.W * q.Z + k.Z * q.W + k.X * q.Y - k.Y * q.X, k.W * q.W - k.X * q.X - k.Y * q.Y - k.Z * q.Z};
}

core::quaternion unit(core::quaternion q)
{
    // This is the squared length; comparing it with 0 and 1 needs no root. The negated test below
    // also catches NaN.
    const f32 length = q.dotProduct(q);
    if (!(length > 0))
        return {};
    return length == 1 ? q : core::quaternion(q).normalize();
}

// Puts joints, weights and keys into the mesh. The constructor makes the joints, addWeights runs
// for each submesh, and linkAndAnimate runs once at the end. It keeps references, so the mesh and
// skeleton must outlive it.
class SkeletonBuild
{
public:
    SkeletonBuild(CSkinnedMesh& mesh, const SOgreSkeleton& skeleton) : mesh_(mesh), skeleton_(skeleton)
    {
        // Joints are found by their bone's handle; the first bone of a handle has it.
        for (u32 i = 0; i < skeleton.bones.size(); ++i)
        {
            const SOgreBoneRecord& bone = skeleton.bones[i];
            // Every bone gets a joint, even one with a repeated handle, so joint i always belongs
            // to bone i and one index serves both arrays.
            SSkinJoint* joint = mesh.addJoint();
            joint->name = bone.name;
            joint->localMatrix = boneMatrix(bone);
            byHandle_.emplace(bone.handle, i);
        }
    }

    SSkinJoint* joint(u16 handle) const
    {
        const auto found = byHandle_.find(handle);
        return found == byHandle_.end() ? nullptr : mesh_.getAllJoints()[found->second];
    }

    void linkAndAnimate()
    {
        for (const SOgreBoneRecord& bone : skeleton_.bones)
        {
            SSkinJoint* parent = bone.parent == 0xFFFF ? nullptr : joint(bone.parent);
            SSkinJoint* child = joint(bone.handle);
            // Roots, unknown parents and bones that name themselves as parent are not linked.
            if (parent && child && parent != child)
                parent->children.push_back(child);
        }
        // The keys of all animations go onto the same joint tracks, told apart only by their time.
        for (const SOgreAnimationRecord& animation : skeleton_.animations)
            for (const SOgreKeyframe& key : animation.keyframes)
            {
                const auto found = byHandle_.find(key.boneHandle);
                if (found == byHandle_.end())
                    continue;
                const SOgreBoneRecord& bone = skeleton_.bones[found->second];
                SSkinJoint* j = mesh_.getAllJoints()[found->second];
                const f32 frame = key.time * FramesPerSecond;
                SPositionKeyframe* position = mesh_.addPositionKey(j);
                position->frame = frame;
                // Keys are relative to the bind pose: positions add, rotations combine and scales
                // multiply. A bone at x = 2 with a key of 0.5 stands at 2.5.
                position->position = key.position + bone.position;
                SRotationKeyframe* rotation = mesh_.addRotationKey(j);
                rotation->frame = frame;
                rotation->rotation = combine(key.orientation, unit(bone.orientation));
                SScaleKeyframe* scale = mesh_.addScaleKey(j);
                scale->frame = frame;
                scale->scale = {bone.scale.X * key.scale.X, bone.scale.Y * key.scale.Y, bone.scale.Z * key.scale.Z};
            }
    }

    void addWeights(const core::array<SOgreBoneAssignment>& assignments, const core::array<BufferPart>& parts,
                    u32 firstBuffer)
    {
        for (const SOgreBoneAssignment& assignment : assignments)
        {
            SSkinJoint* j = joint(assignment.boneHandle);
            if (!j || assignment.vertexIndex < 0)
                continue;
            // A vertex used by several parts has a copy in each, and every copy needs the weight,
            // so the search does not stop at the first hit. The bound exists because bufferIndex
            // has 16 bits.
            for (u32 p = 0; p < parts.size() && firstBuffer + p <= 0xFFFF; ++p)
            {
                const s32 local = parts[p].local(u32(assignment.vertexIndex));
                if (local < 0)
                    continue;
                SSkinWeight* weight = mesh_.addWeight(j);
                weight->bufferIndex = u16(firstBuffer + p);
                weight->vertexIndex = u32(local);
                weight->strength = assignment.weight;
            }
        }
    }

private:
    CSkinnedMesh& mesh_;
    const SOgreSkeleton& skeleton_;
    // Handle to index, valid for both the skeleton's bones and the mesh's joints.
    std::unordered_map<u16, u32> byHandle_;
};

// Calls `visit` (mesh record, submesh, its vertices) for every submesh in file order.
template <class Visit>
void forEachSubMesh(const SOgreMeshFile& file, Visit&& visit)
{
    for (const SOgreMeshRecord& record : file.meshes)
    {
        // Read once per mesh record, however many of its submeshes use it.
        const GeometryVertices shared = readVertices(record.geometry);
        // The visitor receives a temporary in both cases, as the conditional copies `shared`, so
        // it must not keep the reference after the call.
        for (const SOgreSubMesh& subMesh : record.subMeshes)
            visit(record, subMesh, subMesh.usesSharedVertices ? shared : readVertices(subMesh.geometry));
    }
}

IAnimatedMesh* buildSkinned(const SOgreMeshFile& file, const SOgreSkeleton& skeleton,
                            const SOgreBuildServices& services)
{
    auto mesh = makeRef<CSkinnedMesh>();
    SkeletonBuild bones(*mesh, skeleton);
    forEachSubMesh(file,
                   [&](const SOgreMeshRecord& record, const SOgreSubMesh& subMesh, const GeometryVertices& source)
                   {
                       core::array<BufferPart> parts = splitTriangles(subMesh.indices, source.vertices.size(), true);
                       for (BufferPart& part : parts)
                           part.indexSources();
                       // Taken before the buffers are added: part p becomes buffer first + p,
                       // which is how addWeights numbers them.
                       const u32 first = mesh->getMeshBufferCount();
                       for (BufferPart& part : parts)
                       {
                           CSkinMeshBuffer* buffer = mesh->addMeshBuffer();
                           fillSkinnedBuffer(*buffer, source, part);
                           applyMaterial(buffer->getMaterial(), subMesh.materialName, services);
                       }
                       bones.addWeights(subMesh.boneAssignments, parts, first);
                       // The mesh's own assignments weight the shared vertices, in every buffer made of them.
                       if (subMesh.usesSharedVertices)
                           bones.addWeights(record.boneAssignments, parts, first);
                   });
    bones.linkAndAnimate();
    mesh->finalize();
    mesh->updateBoundingBox();
    return mesh.release();
}

// Keeps the file's x axis and corner order, unlike the skinned path, and ignores bone assignments.
IAnimatedMesh* buildStatic(const SOgreMeshFile& file, const SOgreBuildServices& services)
{
    auto mesh = makeRef<CMesh>();
    forEachSubMesh(file,
                   [&](const SOgreMeshRecord&, const SOgreSubMesh& subMesh, const GeometryVertices& source)
                   {
                       for (BufferPart& part : splitTriangles(subMesh.indices, source.vertices.size(), false))
                       {
                           RefPtr<IMeshBuffer> buffer = source.texCoordSets >= 2
                                                            ? staticBuffer<video::SVertexTwoCoords>(source, part)
                                                            : staticBuffer<video::SVertex>(source, part);
                           applyMaterial(buffer->getMaterial(), subMesh.materialName, services);
                           // Boxes are refreshed from the inside out: each buffer, then the mesh,
                           // then the frame list.
                           buffer->recalculateBoundingBox();
                           mesh->addMeshBuffer(buffer.get());
                       }
                   });
    mesh->recalculateBoundingBox();
    auto frames = makeRef<CFrameListMesh>(mesh.get(), ANIMATED_MESH_3DS);
    frames->setAnimationSpeed(FramesPerSecond);
    frames->recalculateBoundingBox();
    return frames.release();
}

} // namespace

IAnimatedMesh* buildOgreMesh(const SOgreMeshFile& file, const SOgreSkeleton& skeleton,
                             const SOgreBuildServices& services)
{
    // Bones alone decide: a skeleton with animations but no bones still gives a static mesh.
    return skeleton.bones.empty() ? buildStatic(file, services) : buildSkinned(file, skeleton, services);
}

} // namespace kel::scene::ogre
