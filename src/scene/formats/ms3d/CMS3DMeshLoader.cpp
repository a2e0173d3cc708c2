/*
 * Loads a Milkshape 3D file into a skinned mesh in two stages. One Reader serves one load: read()
 * checks magic and version, then its read steps move a shared cursor through geometry, materials,
 * joints and the optional tail, an order fixed by the file since the sections have no offsets.
 * Materials and joints go straight into the mesh, while vertices, triangles and parent names wait
 * in vectors. After that, linkJoints resolves parents and buildBuffers spreads the triangles over
 * the material buffers, merging equal corners and adding weights. A step that fails logs its
 * reason, and createMesh then drops the half-filled mesh.
 */
#include "scene/formats/ms3d/CMS3DMeshLoader.h"

#include "io/FileBytes.h"
#include "kel/core/ByteReader.h"
#include "kel/core/Logging.h"
#include "kel/core/math.h"
#include "kel/io/IReadFile.h"
#include "kel/io/matchFileExtension.h"
#include "kel/video/IVideoDriver.h"
#include "scene/mesh/CSkinnedMesh.h"
#include "scene/mesh/VertexGrid.h"

#include <cmath>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kel::scene
{
namespace
{

constexpr std::string_view Magic = "MS3D000000";
constexpr const c8* Corrupt = "Loading failed. Corrupted data found.";
// Record sizes in bytes, which must match what the loops consume. A triangle is 2 + 6 for the
// indices + 36 for the normals + 24 for the texture coordinates + 2 = 70; a joint without its keys
// is 1 + 32 + 32 + 12 + 12 + 2 + 2 = 93.
constexpr size_t TriangleSize = 70, MaterialSize = 361, JointFixedSize = 93, KeySize = 16;
// A buffer holds at most this many vertices, so that 16-bit indices reach them all.
constexpr u32 MaxBufferVertices = 65536;

struct Vertex
{
    core::vector3df position;
    u8 bone = 0;
};

struct Triangle
{
    u16 vertex[3];
    core::vector3df normal[3];
    f32 s[3], t[3];
    u8 group;
};

// The further bones and their weights of one vertex.
struct VertexExtra
{
    u8 bones[3];
    // weights[0] belongs to `Vertex::bone`, weights[1] and weights[2] to bones[0] and bones[1].
    // bones[2] has no stored weight and takes what the others leave; see weigh().
    u8 weights[3];
};

core::vector3df mirrored(core::ByteReader& in)
{
    // Separate declarators fix the order of the three reads; as constructor arguments in
    // parentheses they could run in any order.
    const f32 x = in.f32le(), y = in.f32le(), z = in.f32le();
    return {x, y, -z};
}

video::SColor colourOf(core::ByteReader& in)
{
    const f32 r = in.f32le(), g = in.f32le(), b = in.f32le(), a = in.f32le();
    return video::SColorf(r, g, b, a).toSColor();
}

// The rotation of Euler angles in radians, mirrored in z like the geometry.
core::matrix4 mirroredRotation(const core::vector3df& angles)
{
    core::matrix4 m;
    m.setRotationRadians(angles);
    // Mirroring on both sides with diag(1, 1, -1) negates the entries that have exactly one index
    // on z, which are 2, 6, 8 and 9. Entry 10 would flip twice, so it stays.
    for (u32 i : {2u, 6u, 8u, 9u})
        m[i] = -m[i];
    return m;
}

// The joint rotations are stored in the transposed convention of the skinned mesh's joint matrix.
core::quaternion jointRotation(const core::matrix4& rotation) { return core::quaternion(rotation.getTransposed()); }

bool sameVertex(const video::SVertex& a, const video::SVertex& b)
{
    // Positions, normals and texture coordinates match within a tolerance, colours exactly. One
    // corner on each side of a hard edge has its own normal and so stays a separate vertex.
    auto near = [](f32 x, f32 y) { return core::equals(x, y, core::ROUNDING_ERROR_f32); };
    return near(a.position.X, b.position.X) && near(a.position.Y, b.position.Y) && near(a.position.Z, b.position.Z) &&
           near(a.normal.X, b.normal.X) && near(a.normal.Y, b.normal.Y) && near(a.normal.Z, b.normal.Z) &&
           near(a.texCoords.X, b.texCoords.X) && near(a.texCoords.Y, b.texCoords.Y) && a.color == b.color;
}

// The state of one read.
class Reader
{
public:
    Reader(CSkinnedMesh& mesh, io::IReadFile& file, video::IVideoDriver* driver)
        : mesh_(mesh),
          file_(file),
          driver_(driver)
    {
    }

    bool read();

private:
    bool fail(const c8* message)
    {
        Logging::log(message, file_.getFileName(), LOG_ERROR);
        return false;
    }
    bool readGeometry();
    bool readMaterials();
    bool readJoints();
    bool readTail();
    void linkJoints();
    void buildBuffers();
    video::ITexture* texture(const core::stringc& field) const;
    void weigh(u32 vertex, u16 buffer, u32 index);
    // The buffer that takes the next triangle of material slot `slot`, a new one once the current is full.
    u32 bufferFor(u32 slot);

    CSkinnedMesh& mesh_;
    io::IReadFile& file_;
    video::IVideoDriver* driver_;
    // Reads through a view of the bytes that read() obtained, for which `storage` may be the
    // backing, so it is usable only while read() runs.
    core::ByteReader in_;
    u32 version_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<Triangle> triangles_;
    std::vector<u8> groupMaterials_;
    // One entry per joint, in the order of the mesh's joint list; linkJoints pairs the two by
    // position.
    std::vector<core::stringc> parentNames_;
    // Either empty, when the file brings no such data, or exactly one entry per vertex, so that a
    // vertex number indexes both lists.
    std::vector<VertexExtra> extras_;
    f32 weightScale_ = 0.01f;
    f32 framesPerSecond_ = 1;
    // Per material slot: the buffer now filled, and its vertices by place.
    std::vector<u32> currentBuffer_;
    std::vector<VertexGrid> grids_;
};

bool Reader::read()
{
    std::vector<u8> storage;
    const std::optional<std::span<const u8>> bytes = io::viewRest(file_, storage);
    if (!bytes)
        return fail("Could not read full file. Loading failed");
    in_ = core::ByteReader(*bytes);
    if (!io::bytesEqual(in_.span(Magic.size()), Magic))
        return fail("Not a valid Milkshape3D Model File. Loading failed");
    const s32 version = in_.s32le();
    if (!in_.ok())
        return fail(Corrupt);
    if (version != 3 && version != 4)
        return fail("Only Milkshape3D version 3 and 4 (1.3 to 1.8) is supported. Loading failed");
    version_ = u32(version);
    // The short circuit matters: after a failure the cursor no longer stands at the start of the
    // next section.
    if (!readGeometry() || !readMaterials() || !readJoints() || !readTail())
        return false;
    // Parents can be stored after their children, so linking waits until the last joint is read.
    // The buffers in turn need materials, joints and weights complete.
    linkJoints();
    buildBuffers();
    return true;
}

bool Reader::readGeometry()
{
    const u16 vertexCount = in_.u16le();
    // The count is tested against the bytes left before the vector grows, at 1 + 12 + 1 + 1 = 15
    // bytes a vertex. The reads in the loop below then cannot run out.
    if (!in_.holds(vertexCount, 15))
        return fail(Corrupt);
    vertices_.resize(vertexCount);
    for (Vertex& vertex : vertices_)
    {
        in_.byte();
        vertex.position = mirrored(in_);
        vertex.bone = in_.byte();
        in_.byte();
    }

    const u16 triangleCount = in_.u16le();
    if (!in_.holds(triangleCount, TriangleSize))
        return fail(Corrupt);
    triangles_.resize(triangleCount);
    for (Triangle& triangle : triangles_)
    {
        in_.u16le();
        // Indices are stored as found, even those past the vertex list; buildBuffers drops such
        // triangles.
        for (u16& vertex : triangle.vertex)
            vertex = in_.u16le();
        for (core::vector3df& normal : triangle.normal)
            normal = mirrored(in_);
        // The file holds the three s values first and the three t values after them, not three
        // pairs.
        for (f32& s : triangle.s)
            s = in_.f32le();
        for (f32& t : triangle.t)
            t = in_.f32le();
        in_.byte();
        triangle.group = in_.byte();
    }

    const u16 groupCount = in_.u16le();
    if (!in_.ok())
        return fail(Corrupt);
    // A group takes more than one byte, so the bytes left are a sufficient bound, and a false
    // count cannot reserve more than that.
    groupMaterials_.reserve(std::min<size_t>(groupCount, in_.remaining()));
    for (u32 g = 0; g < groupCount; ++g)
    {
        in_.skip(33);
        // Triangles go by their own group number, so the group's list of them is not needed.
        in_.skip(size_t(in_.u16le()) * 2);
        const u8 material = in_.byte();
        if (!in_.ok())
            return fail(Corrupt);
        // Material 255 becomes slot 0, which exists in any file because readMaterials makes at
        // least one buffer.
        groupMaterials_.push_back(material == 255 ? 0 : material);
    }
    return true;
}

video::ITexture* Reader::texture(const core::stringc& field) const
{
    // Only the bare file name of the field is kept and looked up beside the mesh. For a mesh
    // "models/a.ms3d" the field " ..\tex\wood.png " is trimmed, cut after its last separator to
    // "wood.png", and requested as "models/wood.png". A blank field or a missing driver gives no
    // texture.
    std::string_view text = field.view();
    const size_t first = text.find_first_not_of(" \t\n\r");
    if (first == std::string_view::npos || !driver_)
        return nullptr;
    text = text.substr(first, text.find_last_not_of(" \t\n\r") - first + 1);
    const size_t nameStart = text.find_last_of("/\\");
    if (nameStart != std::string_view::npos)
        text.remove_prefix(nameStart + 1);
    const io::path& meshName = file_.getFileName();
    const std::string_view meshText = meshName.view();
    const size_t directoryEnd = meshText.find_last_of("/\\");
    io::path path(directoryEnd == std::string_view::npos ? std::string_view() : meshText.substr(0, directoryEnd + 1));
    path += io::path(text);
    return driver_->getTexture(path);
}

bool Reader::readMaterials()
{
    const u16 materialCount = in_.u16le();
    if (!in_.ok())
        return fail(Corrupt);
    for (u32 m = 0; m < materialCount; ++m)
    {
        if (!in_.holds(1, MaterialSize))
            return fail(Corrupt);
        in_.skip(32);
        // One buffer is added per material in file order, so a material number is also its buffer
        // number. buildBuffers depends on this.
        video::SMaterial& material = mesh_.addMeshBuffer()->getMaterial();
        material.MaterialType = video::MATERIAL_SOLID;
        material.AmbientColor = colourOf(in_);
        material.DiffuseColor = colourOf(in_);
        material.SpecularColor = colourOf(in_);
        material.EmissiveColor = colourOf(in_);
        material.Shininess = in_.f32le();
        in_.skip(5);
        material.TextureLayer[0].Texture = texture(in_.fixedString(128));
        material.TextureLayer[2].Texture = texture(in_.fixedString(128));
    }
    // Triangles without a usable material fall back to slot 0, so a file without materials still
    // needs one buffer.
    if (materialCount == 0)
        mesh_.addMeshBuffer();
    return true;
}

bool Reader::readJoints()
{
    const f32 fps = in_.f32le();
    // Written so that a rate that is not a number also fails the comparison and becomes 1, as do
    // zero, negative and fractional rates below 1.
    framesPerSecond_ = fps >= 1.0f ? fps : 1.0f;
    mesh_.setAnimationSpeed(framesPerSecond_);
    in_.skip(8);
    const u16 jointCount = in_.u16le();
    if (!in_.ok())
        return fail(Corrupt);
    parentNames_.reserve(std::min<size_t>(jointCount, in_.remaining() / JointFixedSize));
    for (u32 j = 0; j < jointCount; ++j)
    {
        if (!in_.holds(1, JointFixedSize))
            return fail(Corrupt);
        in_.byte();
        SSkinJoint* joint = mesh_.addJoint();
        joint->name = in_.fixedString(32);
        parentNames_.push_back(in_.fixedString(32));
        // Braces evaluate their elements from left to right, so x, y and z are read in file order;
        // parentheses would not promise that.
        const core::vector3df angles{in_.f32le(), in_.f32le(), in_.f32le()};
        const core::vector3df rest = mirrored(in_);
        const u16 rotationCount = in_.u16le(), positionCount = in_.u16le();

        core::matrix4& local = joint->localMatrix;
        // The rest rotation must be set before the translation, since this assignment replaces the
        // whole matrix.
        local = mirroredRotation(angles);
        local.setTranslation(rest);
        joint->animatedPosition = rest;
        joint->animatedRotation = jointRotation(local);

        if (!in_.holds(rotationCount, KeySize))
            return fail(Corrupt);
        for (u32 k = 0; k < rotationCount; ++k)
        {
            const f32 time = in_.f32le();
            const core::vector3df keyAngles{in_.f32le(), in_.f32le(), in_.f32le()};
            SRotationKeyframe* key = mesh_.addRotationKey(joint);
            // Time multiplied by the rate counts frames from 1, and the subtraction makes them
            // count from 0: a key at 0.5 with 24 frames per second lands on frame 12 - 1 = 11.
            key->frame = time * framesPerSecond_ - 1.0f;
            // Key rotations are relative to the rest pose, so each is combined with the joint's
            // rest matrix to give a complete local rotation.
            key->rotation = jointRotation(local * mirroredRotation(keyAngles));
        }
        if (!in_.holds(positionCount, KeySize))
            return fail(Corrupt);
        for (u32 k = 0; k < positionCount; ++k)
        {
            const f32 time = in_.f32le();
            const core::vector3df offset = mirrored(in_);
            SPositionKeyframe* key = mesh_.addPositionKey(joint);
            key->frame = time * framesPerSecond_ - 1.0f;
            // Offset and rest position are both mirrored already, so they can be added directly.
            key->position = offset + rest;
        }
    }
    return true;
}

bool Reader::readTail()
{
    // Version 3, a model without joints, and a file that ends here are all complete as they are.
    // Without joints the weights in this part would have nothing to bind to.
    if (version_ != 4 || parentNames_.empty() || in_.atEnd())
        return true;
    in_.s32le();
    for (u32 block = 0; block < 4; ++block)
    {
        const u32 count = in_.u32le();
        // The ok() test bounds the loop: a false count of billions stops once the bytes run out,
        // because each pass reads at least a four-byte length.
        for (u32 c = 0; c < count && in_.ok(); ++c)
        {
            // Entries of the first three blocks start with a number ahead of their length; those
            // of the fourth start with the length itself.
            if (block < 3)
                in_.s32le();
            in_.skip(size_t(in_.u32le()));
        }
        if (!in_.ok())
            return fail(Corrupt);
    }

    if (in_.atEnd())
        return true;
    const s32 subVersion = in_.s32le();
    // Sub-version 1 keeps only the bones and weights; later ones add a word, and weights become percentages.
    const size_t recordSize = subVersion == 1 ? 6 : 10;
    weightScale_ = subVersion == 1 ? 1.0f / 255.0f : 0.01f;
    if (!in_.holds(vertices_.size(), recordSize))
        return fail(Corrupt);
    extras_.resize(vertices_.size());
    for (VertexExtra& extra : extras_)
    {
        in_.read(extra.bones, 3);
        in_.read(extra.weights, 3);
        in_.skip(recordSize - 6);
    }

    if (in_.atEnd())
        return true;
    // Past the weights lies one word and 12 bytes per joint. They are checked for completeness but
    // have no effect on the mesh.
    if (!in_.holds(1, 4 + 12 * parentNames_.size()))
        return fail("Loading failed. Corrupted data found");
    in_.skip(4 + 12 * parentNames_.size());
    if (!in_.atEnd())
        in_.s32le();
    return true;
}

void Reader::linkJoints()
{
    // The first two joints of each name: a joint never becomes its own parent, but may take a namesake.
    std::unordered_map<std::string_view, std::pair<u32, u32>> byName;
    core::array<SSkinJoint*>& joints = mesh_.getAllJoints();
    constexpr u32 None = ~0u;
    for (u32 j = 0; j < joints.size(); ++j)
    {
        // The keys are views into the joints' own names, so no name may change while the map is in
        // use.
        auto [entry, added] = byName.try_emplace(joints[j]->name.view(), std::pair<u32, u32>{j, None});
        if (!added && entry->second.second == None)
            entry->second.second = j;
    }
    for (u32 i = 0; i < joints.size(); ++i)
    {
        const auto found = byName.find(parentNames_[i].view());
        if (found == byName.end())
            continue;
        // A joint that names itself as parent and has no namesake finds None here and stays
        // without a parent.
        const u32 parent = found->second.first != i ? found->second.first : found->second.second;
        if (parent != None)
            joints[parent]->children.push_back(joints[i]);
    }
}

void Reader::weigh(u32 vertex, u16 buffer, u32 index)
{
    const core::array<SSkinJoint*>& joints = mesh_.getAllJoints();
    auto add = [&](u32 joint, f32 strength)
    {
        SSkinWeight* weight = mesh_.addWeight(joints[joint]);
        weight->bufferIndex = buffer;
        weight->vertexIndex = index;
        weight->strength = strength;
    };
    const u32 bone = vertices_[vertex].bone;
    const u32 jointCount = joints.size();
    // Without further weights the vertex follows its single bone fully; a bone number past the
    // joint list leaves it unweighted.
    if (extras_.empty())
    {
        if (bone < jointCount)
            add(bone, 1.0f);
        return;
    }
    const VertexExtra& extra = extras_[vertex];
    // Shifts the bones into line with the weights: the vertex's own bone first, then the first two
    // further ones.
    const u32 bones[3] = {bone, extra.bones[0], extra.bones[1]};
    f32 rest = 1.0f;
    for (u32 k = 0; k < 3; ++k)
        if (bones[k] < jointCount && extra.weights[k] != 0)
        {
            // With percentages 50 and 30 and a third weight of 0, the first two joints get 0.5 and
            // 0.3, the third is passed over, and about 0.2 remains for the fourth bone.
            const f32 strength = f32(extra.weights[k]) * weightScale_;
            add(bones[k], strength);
            rest -= strength;
        }
    // Stored weights may add up to more than 1, which makes the rest negative; the fourth bone
    // then gets nothing.
    if (extra.bones[2] < jointCount && rest > 0.0f)
        add(extra.bones[2], rest);
    // The rest is still exactly 1 only if none of the three weights was applied, and then the
    // vertex's own bone takes full strength.
    if (rest == 1.0f && bone < jointCount)
        add(bone, 1.0f);
}

u32 Reader::bufferFor(u32 slot)
{
    const u32 current = currentBuffer_[slot];
    // Room is required for three new vertices even if some will be merged, since a triangle cannot
    // span two buffers. 65533 stored vertices still take one more triangle; 65534 open a new
    // buffer.
    if (mesh_.getMeshBuffers()[current]->verticesStandard.size() + 3 <= MaxBufferVertices)
        return current;
    const video::SMaterial material = mesh_.getMeshBuffers()[current]->getMaterial();
    mesh_.addMeshBuffer()->getMaterial() = material;
    currentBuffer_[slot] = mesh_.getMeshBuffers().size() - 1;
    // The old grid holds indices into the full buffer, which would point at the wrong vertices in
    // the new one.
    grids_[slot] = VertexGrid(core::ROUNDING_ERROR_f32);
    return currentBuffer_[slot];
}

void Reader::buildBuffers()
{
    // Taken before any overflow buffer is added: the first `slots` buffers stand for materials,
    // and later ones are reached through currentBuffer_.
    const u32 slots = mesh_.getMeshBuffers().size();
    for (u32 b = 0; b < slots; ++b)
    {
        currentBuffer_.push_back(b);
        grids_.emplace_back(core::ROUNDING_ERROR_f32);
    }
    for (const Triangle& triangle : triangles_)
    {
        // Incomplete triangles are left out.
        if (triangle.vertex[0] >= vertices_.size() || triangle.vertex[1] >= vertices_.size() ||
            triangle.vertex[2] >= vertices_.size())
            continue;
        // A triangle whose group or material does not exist goes to slot 0 with white vertices
        // instead of being lost.
        const bool known = triangle.group < groupMaterials_.size() && groupMaterials_[triangle.group] < slots;
        const u32 slot = known ? groupMaterials_[triangle.group] : 0;
        const u32 number = bufferFor(slot);
        CSkinMeshBuffer& buffer = *mesh_.getMeshBuffers()[number];
        const video::SColor colour = known ? buffer.getMaterial().DiffuseColor : video::SColor(0xFFFFFFFF);
        // Mirroring z turns the winding around, so the corners are stored in reverse to keep the
        // faces' front sides.
        for (s32 corner = 2; corner >= 0; --corner)
        {
            const u32 source = triangle.vertex[corner];
            const video::SVertex vertex(vertices_[source].position, triangle.normal[corner], colour,
                                        {triangle.s[corner], triangle.t[corner]});
            core::array<video::SVertex>& stored = buffer.verticesStandard;
            const std::optional<u32> same =
                grids_[slot].findLowest(vertex.position, [&](u32 index) { return sameVertex(stored[index], vertex); });
            // Without a match the index is the current size, which is where push_back then puts
            // the vertex. Weights are added only in that case, so a reused vertex does not collect
            // a second set.
            u32 index = same.value_or(stored.size());
            if (!same)
            {
                // Weights name buffers by 16-bit numbers.
                stored.push_back(vertex);
                grids_[slot].insert(vertex.position, index);
                if (number <= 0xFFFF)
                    weigh(source, u16(number), index);
            }
            // The cast loses nothing: bufferFor keeps a buffer at 65536 vertices or fewer, so the
            // highest index is 65535.
            buffer.indices.push_back(u16(index));
        }
    }
}

} // namespace

bool CMS3DMeshLoader::isLoadableExtension(const io::path& fileName) const
{
    return io::matchFileExtension(fileName, "ms3d");
}

IAnimatedMesh* CMS3DMeshLoader::createMesh(io::IReadFile* file)
{
    if (!file)
        return nullptr;
    auto mesh = makeRef<CSkinnedMesh>();
    if (!Reader(*mesh, *file, driver_.get()).read())
        return nullptr;
    // Comes last, when joints, keys, buffers and weights are all in place.
    mesh->finalize();
    return mesh.release();
}

} // namespace kel::scene
