#pragma once

// Ogre mesh and skeleton files built field by field, in either byte order, with the chunk lengths that the
// writers give (or changed by a test).

#include "ByteBuilder.h"

#include <bit>
#include <string>
#include <vector>

namespace kel::test::ogre
{

class OgreWriter
{
public:
    explicit OgreWriter(bool bigEndian = false) : big_(bigEndian) {}

    OgreWriter& u16v(u16 v)
    {
        big_ ? bytes_.u16be(v) : bytes_.u16le(v);
        return *this;
    }
    OgreWriter& u32v(u32 v)
    {
        big_ ? bytes_.u32be(v) : bytes_.u32le(v);
        return *this;
    }
    OgreWriter& f32v(f32 v) { return u32v(std::bit_cast<u32>(v)); }
    OgreWriter& floats(std::initializer_list<f32> values)
    {
        for (f32 v : values)
            f32v(v);
        return *this;
    }
    OgreWriter& boolean(bool v)
    {
        bytes_.u8le(v ? 1 : 0);
        return *this;
    }
    OgreWriter& string(std::string_view text)
    {
        bytes_.text(text).u8le('\n');
        return *this;
    }
    /// A chunk whose length counts its header and `body`, plus `lengthChange`.
    OgreWriter& chunk(u16 id, const OgreWriter& body, s32 lengthChange = 0)
    {
        u16v(id).u32v(u32(s32(6 + body.size()) + lengthChange));
        bytes_.raw(body.bytes());
        return *this;
    }
    OgreWriter& raw(const std::vector<u8>& bytes)
    {
        bytes_.raw(bytes);
        return *this;
    }
    OgreWriter body() const { return OgreWriter(big_); }

    size_t size() const { return bytes_.size(); }
    const std::vector<u8>& bytes() const { return bytes_.bytes(); }

private:
    bool big_;
    ByteBuilder bytes_;
};

struct Vertex
{
    f32 position[3];
    f32 normal[3] = {0, 0, 1};
    f32 uv[2] = {0, 0};
    f32 uv2[2] = {0, 0};
};

struct Assignment
{
    s32 vertex;
    u16 bone;
    f32 weight;
};

/// Positions and normals in buffer 0, texture coordinates (one or two elements) in buffer 1.
inline OgreWriter geometry(bool big, const std::vector<Vertex>& vertices, u32 texCoordSets = 1)
{
    OgreWriter declaration(big);
    auto element = [&](u16 source, u16 semantic, u16 offsetBytes)
    {
        OgreWriter e(big);
        e.u16v(source).u16v(2).u16v(semantic).u16v(offsetBytes).u16v(0);
        declaration.chunk(0x5110, e);
    };
    element(0, 1, 0);
    element(0, 4, 12);
    for (u16 set = 0; set < texCoordSets; ++set)
        element(1, 7, u16(8 * set));
    OgreWriter positions(big), coordinates(big);
    for (const Vertex& v : vertices)
    {
        positions.floats({v.position[0], v.position[1], v.position[2], v.normal[0], v.normal[1], v.normal[2]});
        coordinates.floats({v.uv[0], v.uv[1]});
        if (texCoordSets > 1)
            coordinates.floats({v.uv2[0], v.uv2[1]});
    }
    OgreWriter result(big);
    result.u32v(u32(vertices.size())).chunk(0x5100, declaration);
    OgreWriter buffer0(big), buffer1(big);
    buffer0.u16v(0).u16v(24).chunk(0x5210, positions);
    buffer1.u16v(1).u16v(u16(8 * texCoordSets)).chunk(0x5210, coordinates);
    return result.chunk(0x5200, buffer0).chunk(0x5200, buffer1);
}

struct SubMesh
{
    std::string material = "Plain";
    std::vector<s32> indices{0, 1, 2};
    bool wideIndices = false;
    /// Empty: the submesh uses the shared vertices.
    std::vector<Vertex> vertices{};
    u32 texCoordSets = 1;
    std::vector<Assignment> assignments{};
    u16 operation = 4;
    s32 lengthChange = 0;
};

struct Mesh
{
    bool bigEndian = false;
    std::string version = "[MeshSerializer_v1.41]";
    std::vector<SubMesh> subMeshes{};
    std::vector<Vertex> sharedVertices{};
    std::vector<Assignment> sharedAssignments{};
    std::string skeletonLink{};
    /// An extra chunk of an id the reader does not know, inside the mesh before the submeshes.
    bool unknownChunk = false;

    std::vector<u8> bytes() const
    {
        const bool big = bigEndian;
        OgreWriter mesh(big);
        mesh.boolean(!skeletonLink.empty());
        if (unknownChunk)
        {
            OgreWriter junk(big);
            junk.u32v(0x5000).u32v(0x4000);
            mesh.chunk(0xB000, junk);
        }
        if (!sharedVertices.empty())
            mesh.chunk(0x5000, geometry(big, sharedVertices));
        for (const SubMesh& s : subMeshes)
        {
            OgreWriter sub(big);
            sub.string(s.material).boolean(s.vertices.empty()).u32v(u32(s.indices.size())).boolean(s.wideIndices);
            for (s32 i : s.indices)
                s.wideIndices ? sub.u32v(u32(i)) : sub.u16v(u16(i));
            if (!s.vertices.empty())
                sub.chunk(0x5000, geometry(big, s.vertices, s.texCoordSets));
            OgreWriter op(big);
            sub.chunk(0x4010, op.u16v(s.operation));
            for (const Assignment& a : s.assignments)
            {
                OgreWriter chunk(big);
                sub.chunk(0x4100, chunk.u32v(u32(a.vertex)).u16v(a.bone).f32v(a.weight));
            }
            mesh.chunk(0x4000, sub, s.lengthChange);
        }
        for (const Assignment& a : sharedAssignments)
        {
            OgreWriter chunk(big);
            mesh.chunk(0x7000, chunk.u32v(u32(a.vertex)).u16v(a.bone).f32v(a.weight));
        }
        if (!skeletonLink.empty())
        {
            OgreWriter link(big);
            mesh.chunk(0x6000, link.string(skeletonLink));
        }
        OgreWriter bounds(big);
        mesh.chunk(0x9000, bounds.floats({-1, -1, -1, 1, 1, 1, 2}));
        OgreWriter file(big);
        file.u16v(0x1000).string(version).chunk(0x3000, mesh);
        return file.bytes();
    }
};

struct Bone
{
    std::string name{};
    u16 handle;
    u16 parent = 0xFFFF;
    f32 position[3] = {0, 0, 0};
    f32 orientation[4] = {0, 0, 0, 1}; // x, y, z, w
    std::vector<f32> scale{};          // empty: none stored
};

struct Key
{
    f32 time;
    f32 orientation[4] = {0, 0, 0, 1};
    f32 translation[3] = {0, 0, 0};
    std::vector<f32> scale{};
};

struct Track
{
    u16 bone;
    std::vector<Key> keys{};
};

struct Animation
{
    std::string name = "move";
    f32 length = 1;
    std::vector<Track> tracks{};
};

struct Skeleton
{
    bool bigEndian = false;
    std::string version = "[Serializer_v1.10]";
    std::vector<Bone> bones{};
    std::vector<Animation> animations{};
    bool unknownChunk = false;

    std::vector<u8> bytes() const
    {
        const bool big = bigEndian;
        OgreWriter file(big);
        file.u16v(0x1000).string(version);
        if (unknownChunk)
        {
            OgreWriter junk(big);
            junk.u16v(0x2000).u32v(0x2000).u32v(0x3000);
            file.chunk(0x5000, junk);
        }
        for (const Bone& b : bones)
        {
            // As the real writers do, the length leaves the name out.
            OgreWriter body(big), fixed(big);
            body.string(b.name);
            fixed.u16v(b.handle).floats({b.position[0], b.position[1], b.position[2]});
            fixed.floats({b.orientation[0], b.orientation[1], b.orientation[2], b.orientation[3]});
            for (f32 s : b.scale)
                fixed.f32v(s);
            body.raw(fixed.bytes());
            file.chunk(0x2000, body, -s32(b.name.size() + 1));
        }
        for (const Bone& b : bones)
            if (b.parent != 0xFFFF)
            {
                OgreWriter body(big);
                file.chunk(0x3000, body.u16v(b.handle).u16v(b.parent));
            }
        for (const Animation& a : animations)
        {
            OgreWriter body(big);
            body.string(a.name).f32v(a.length);
            for (const Track& t : a.tracks)
            {
                OgreWriter track(big);
                track.u16v(t.bone);
                for (const Key& k : t.keys)
                {
                    OgreWriter key(big);
                    key.f32v(k.time).floats({k.orientation[0], k.orientation[1], k.orientation[2], k.orientation[3]});
                    key.floats({k.translation[0], k.translation[1], k.translation[2]});
                    for (f32 s : k.scale)
                        key.f32v(s);
                    track.chunk(0x4110, key);
                }
                body.chunk(0x4100, track);
            }
            file.chunk(0x4000, body);
        }
        return file.bytes();
    }
};

} // namespace kel::test::ogre
