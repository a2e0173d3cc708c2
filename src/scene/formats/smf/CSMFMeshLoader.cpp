/*
 * Reads an SMF limb tree and flattens it into mesh buffers shared by texture. `readLimbs` walks
 * the tree with the matrix of each open level; for every limb it combines the parent's matrix with
 * the limb's own, and `readLimbGeometry` appends the transformed vertices and triangles to the
 * buffer `bufferFor` picks. All reads go through one `ByteReader` in file order, so its failure
 * state ends the walk wherever the data runs out. `finish` may be called only after `readLimbs`
 * has succeeded, and builds the mesh from the collected buffers.
 */
#include "scene/formats/smf/CSMFMeshLoader.h"

#include "core/LoadBoundary.h"
#include "io/FileBytes.h"
#include "kel/core/ByteReader.h"
#include "kel/core/matrix4.h"
#include "kel/io/IReadFile.h"
#include "kel/scene/CMesh.h"
#include "kel/scene/CMeshBuffer.h"
#include "kel/video/IVideoDriver.h"
#include "scene/formats/common/FileExtension.h"
#include "scene/formats/common/StaticMesh.h"

#include <cmath>
#include <new>
#include <numbers>
#include <vector>

namespace kel::scene
{
namespace
{

using Buffer = CMeshBuffer<video::SVertex>;

// Indices are 16 bits wide and reach vertices 0 to 65535.
constexpr u32 MaxBufferVertices = 65536;
// Position, normal and texture coordinates of one vertex, and the three indices of one triangle.
constexpr size_t VertexSize = 32, TriangleSize = 6;

core::vector3df readVector(core::ByteReader& in)
{
    // Declarators are evaluated left to right, which fixes the order x, y, z; reads written as
    // function arguments could happen in any order.
    const f32 x = in.f32le(), y = in.f32le(), z = in.f32le();
    return {x, y, z};
}

// Translation, then rotation about x, y and z in turn (degrees), then scale: the scale is applied first.
core::matrix4 limbMatrix(const core::vector3df& translation, const core::vector3df& degrees,
                         const core::vector3df& scale)
{
    const f64 toRadians = std::numbers::pi / 180.0;
    const f64 cx = std::cos(degrees.X * toRadians), sx = std::sin(degrees.X * toRadians);
    const f64 cy = std::cos(degrees.Y * toRadians), sy = std::sin(degrees.Y * toRadians);
    const f64 cz = std::cos(degrees.Z * toRadians), sz = std::sin(degrees.Z * toRadians);
    // Entries 0 to 2, 4 to 6 and 8 to 10 are the images of the x, y and z axes. With 90 degrees
    // about z alone, cz is 0 and sz is 1, so the x axis turns to (0, 1, 0).
    core::matrix4 rotation;
    rotation[0] = f32(cy * cz);
    rotation[1] = f32(cy * sz);
    rotation[2] = f32(-sy);
    rotation[4] = f32(sx * sy * cz - cx * sz);
    rotation[5] = f32(sx * sy * sz + cx * cz);
    rotation[6] = f32(sx * cy);
    rotation[8] = f32(cx * sy * cz + sx * sz);
    rotation[9] = f32(cx * sy * sz - sx * cz);
    rotation[10] = f32(cx * cy);
    core::matrix4 move, size;
    move.setTranslation(translation);
    size.setScale(scale);
    return move * rotation * size;
}

class Load
{
public:
    Load(video::IVideoDriver* driver, std::span<const u8> bytes) : driver_(driver), in_(bytes) {}

    // Reads the limb tree depth first with a stack of its own, so that deep trees need no deep recursion.
    bool readLimbs()
    {
        in_.skip(3);
        struct Level
        {
            core::matrix4 world;
            s32 childrenLeft;
        };
        // The bottom level is no limb: it has the identity matrix and the number of top limbs.
        // With one top limb that has two children, the stack grows to two levels, and to three
        // while each child is visited.
        std::vector<Level> stack{{core::matrix4(), in_.s32le()}};
        while (in_.ok() && !stack.empty())
        {
            // A negative count is treated like zero: the level has no more children.
            if (stack.back().childrenLeft <= 0)
            {
                stack.pop_back();
                continue;
            }
            // Counted down before the push, because `back()` is the child afterwards.
            --stack.back().childrenLeft;
            const core::matrix4 world = stack.back().world * readLimbMatrix();
            readLimbGeometry(world);
            // A limb's child count follows its geometry in the file, so it can be read only after
            // `readLimbGeometry` has consumed all of that.
            stack.push_back({world, in_.s32le()});
        }
        return in_.ok();
    }

    IAnimatedMesh* finish()
    {
        auto mesh = makeRef<CMesh>();
        // The boxes wait until the whole tree is read, since later limbs may still add vertices to
        // an earlier buffer.
        for (const RefPtr<Buffer>& buffer : buffers_)
        {
            buffer->recalculateBoundingBox();
            mesh->addMeshBuffer(buffer.get());
        }
        mesh->recalculateBoundingBox();
        return wrapStaticMesh(*mesh, ANIMATED_MESH_UNKNOWN);
    }

private:
    core::matrix4 readLimbMatrix()
    {
        const core::vector3df translation = readVector(in_), rotation = readVector(in_), scale = readVector(in_);
        return limbMatrix(translation, rotation, scale);
    }

    void readLimbGeometry(const core::matrix4& world)
    {
        // The first of the two strings is read only to get past it; the second names the texture.
        in_.zeroTerminated();
        const core::stringc name = in_.zeroTerminated();
        const u16 vertexCount = in_.u16le();
        // Checked before anything is added, so a count the file cannot back does not grow a
        // buffer: 1000 vertices need 32,000 bytes.
        if (!in_.ok() || !in_.holds(vertexCount, VertexSize))
        {
            in_.fail();
            return;
        }
        Buffer& buffer = bufferFor(name, vertexCount);
        // The buffer may already hold other limbs, so this limb's vertices start at k.
        const u32 k = buffer.vertices.size();
        for (u32 i = 0; i < vertexCount; ++i)
        {
            core::vector3df position = readVector(in_);
            world.transformVect(position);
            buffer.vertices.push_back(video::SVertex(position, {0, 0, 0}, video::SColor(0xFFFFFFFF), {0, 0}));
        }
        // Normals and texture coordinates come in runs of their own after all positions, so they
        // are filled into the vertices added above.
        for (u32 i = 0; i < vertexCount; ++i)
            world.rotateVect(buffer.vertices[k + i].normal, readVector(in_));
        for (u32 i = 0; i < vertexCount; ++i)
        {
            const f32 u = in_.f32le(), v = in_.f32le();
            buffer.vertices[k + i].texCoords = {u, v};
        }
        const u16 triangleCount = in_.u16le();
        if (!in_.holds(triangleCount, TriangleSize))
        {
            in_.fail();
            return;
        }
        for (u32 t = 0; t < triangleCount; ++t)
        {
            // All three indices are read even for a dropped triangle, to keep the reader in step.
            // With k = 100, the triangle 0 1 2 is stored as 100 101 102; the sum fits 16 bits
            // because `bufferFor` keeps to `MaxBufferVertices`.
            const u16 a = in_.u16le(), b = in_.u16le(), c = in_.u16le();
            // A triangle naming a vertex of another limb is dropped.
            if (a < vertexCount && b < vertexCount && c < vertexCount)
                for (u16 corner : {a, b, c})
                    buffer.indices.push_back(u16(k + corner));
        }
    }

    // The newest buffer of the limb's texture with room for its vertices, or a new one.
    Buffer& bufferFor(const core::stringc& name, u32 vertexCount)
    {
        video::ITexture* texture = nullptr;
        io::path textureName = name;
        const core::RunOutWatch watch;
        for (const c8* extension : {".jpg", ".png", ".tga", ".bmp"})
        {
            const io::path candidate = name + extension;
            if (driver_ && (texture = driver_->getTexture(candidate)))
            {
                textureName = candidate;
                break;
            }
        }
        // Buffers are shared by texture: without the texture that memory could not hold, the limb would join
        // another buffer, so the load runs out as a whole.
        if (!texture && watch.ranOut())
            throw std::bad_alloc();
        // Only the newest buffer of the texture is considered. One with 65,000 vertices cannot
        // take 600 more, so a new one is started. Limbs without a texture share buffers too, as
        // null equals null here.
        for (size_t i = buffers_.size(); i-- > 0;)
            if (buffers_[i]->getMaterial().TextureLayer[0].Texture == texture)
            {
                if (buffers_[i]->vertices.size() + vertexCount <= MaxBufferVertices)
                    return *buffers_[i];
                break;
            }
        auto buffer = makeRef<Buffer>();
        video::SMaterial& material = buffer->getMaterial();
        material.TextureLayer[0].Texture = texture;
        // Set once at creation: a limb that joins the buffer later has the same texture.
        if (io::matchFileExtension(textureName, "tga", "png"))
            material.MaterialType = video::MATERIAL_TRANSPARENT_ALPHA_CHANNEL;
        buffers_.push_back(buffer);
        return *buffer;
    }

    // Borrowed; the loader holds the reference while a `Load` exists. It may be null, and then no
    // textures are looked up.
    video::IVideoDriver* driver_;
    core::ByteReader in_;
    std::vector<RefPtr<Buffer>> buffers_;
};

} // namespace

CSMFMeshLoader::CSMFMeshLoader(video::IVideoDriver* driver) : driver_(driver) {}

bool CSMFMeshLoader::isLoadableExtension(const io::path& fileName) const { return hasExtension(fileName, "smf"); }

IAnimatedMesh* CSMFMeshLoader::createMesh(io::IReadFile* file)
{
    if (!file)
        return nullptr;
    // Declared before the `Load`, which reads through a view that may point into this storage.
    std::vector<u8> storage;
    const std::optional<std::span<const u8>> bytes = io::viewRest(*file, storage);
    if (!bytes)
        return nullptr;
    Load load(driver_.get(), *bytes);
    return load.readLimbs() ? load.finish() : nullptr;
}

} // namespace kel::scene
