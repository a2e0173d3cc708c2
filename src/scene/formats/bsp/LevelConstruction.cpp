#include "scene/formats/bsp/LevelBuild.h"

#include <algorithm>
#include <new>
#include <unordered_map>

namespace kel::scene
{

using Buffer = CBSPLevelMesh::Buffer;
using SBufferKey = CBSPLevelMesh::SBufferKey;
using CPartBuffers = CBSPLevelMesh::CPartBuffers;

// Everything that tells one face material from another within a part.
struct CBSPLevelMesh::SBufferKey
{
    u32 part = 0;
    video::ITexture* texture = nullptr;
    video::ITexture* lightmap = nullptr;
    s32 materialType = 0;
    s32 shaderIndex = 0;
    /// The lightmap block whose texture memory could not hold, else -1: its faces stay apart from others, as
    /// they would with their lightmap.
    s32 missingLightmap = -1;

    bool operator==(const SBufferKey&) const = default;
};

namespace
{

constexpr u32 MAX_VERTICES = 0x10000;

struct SBufferKeyHash
{
    size_t operator()(const SBufferKey& key) const
    {
        size_t hash = std::hash<const void*>()(key.texture);
        for (size_t value : {size_t(key.part), std::hash<const void*>()(key.lightmap), size_t(key.materialType),
                             size_t(key.shaderIndex), size_t(key.missingLightmap)})
            hash = hash * 1000003u ^ value;
        return hash;
    }
};

// The material of the faces of a key: the fog material in the fog part, else that of a face.
video::SMaterial materialOf(const SBufferKey& key)
{
    video::SMaterial material;
    material.MaterialType = video::MATERIAL_SOLID;
    material.ZBuffer = video::COMPARISON_LESS_EQUAL;
    material.Wireframe = false;
    material.Lighting = false;
    material.MaterialTypeParam = 0.0f;
    material.TextureLayer[0].Texture = key.texture;
    if (key.part == quake3::EMP_FOG)
    {
        material.ZWriteEnable = false;
        material.BackfaceCulling = false;
        return material;
    }
    material.ZWriteEnable = true;
    material.BackfaceCulling = true;
    material.TextureLayer[1].Texture = key.lightmap;
    material.MaterialType = key.materialType;
    // Carries the shader index, so faces of different shaders never share a buffer.
    material.MaterialTypeParam2 = f32(key.shaderIndex);
    return material;
}

template <class T>
bool within(s32 index, const std::vector<T>& list)
{
    return index >= 0 && size_t(index) < list.size();
}

} // namespace

// The buffers of one model's parts: finds the buffer of a material and starts a new one of the same material
// where the next vertices would not fit 16-bit indices.
class CBSPLevelMesh::CPartBuffers
{
public:
    CPartBuffers(const std::array<RefPtr<CMesh>, quake3::EMP_COUNT>& parts, bool merge) : parts_(parts), merge_(merge)
    {
    }

    Buffer& bufferFor(const SBufferKey& key)
    {
        if (merge_)
            if (auto found = last_.find(key); found != last_.end())
                return *found->second;
        return addBuffer(key, materialOf(key));
    }
    /// The buffer itself while `vertexCount` more fit, else a new one of its material.
    Buffer& withRoom(Buffer& buffer, const SBufferKey& key, u32 vertexCount)
    {
        if (buffer.vertices.size() + u64(vertexCount) <= MAX_VERTICES)
            return buffer;
        return addBuffer(key, buffer.getMaterial());
    }

private:
    Buffer& addBuffer(const SBufferKey& key, const video::SMaterial& material)
    {
        auto buffer = makeRef<Buffer>();
        buffer->getMaterial() = material;
        if (key.part == quake3::EMP_GEOMETRY)
            buffer->setHardwareMappingHint(HARDWARE_MAPPING_STATIC, BUFFER_VERTEX_AND_INDEX);
        parts_[key.part]->addMeshBuffer(buffer.get());
        if (merge_)
            last_[key] = buffer.get();
        return *buffer;
    }

    const std::array<RefPtr<CMesh>, quake3::EMP_COUNT>& parts_;
    bool merge_;
    std::unordered_map<SBufferKey, Buffer*, SBufferKeyHash> last_;
};

CBSPLevelMesh::Parts CBSPLevelMesh::constructModelMesh(SBuild& build, const quake3::SBSPModel& model)
{
    Parts parts;
    for (auto& part : parts)
        part = makeRef<CMesh>();
    CPartBuffers buffers(parts, loadParam_.mergeBuffers == 1);
    for (s32 f = model.firstFace; f < model.firstFace + model.faceCount; ++f)
    {
        const quake3::SBSPFace& face = build.file.faces[size_t(f)];
        // A face in a fog is built twice: first into the fog part, then into its own.
        if (face.fogIndex >= 0)
        {
            SBufferKey fog;
            fog.part = quake3::EMP_FOG;
            if (within(face.fogIndex, fogs_))
                fog.texture = fogs_[size_t(face.fogIndex)].texture;
            addFace(build, face, fog, buffers.bufferFor(fog), buffers);
        }
        if (face.hasGeometry())
        {
            const SBufferKey key = faceKey(build, face);
            addFace(build, face, key, buffers.bufferFor(key), buffers);
        }
    }
    return parts;
}

SBufferKey CBSPLevelMesh::faceKey(const SBuild& build, const quake3::SBSPFace& face) const
{
    SBufferKey key;
    key.shaderIndex = -1;
    if (within(face.textureIndex, build.textures))
    {
        // Without its texture or shader the face would go to another part or buffer, or be cleaned away.
        if (build.texturesRanOut[size_t(face.textureIndex)])
            throw std::bad_alloc();
        const quake3::STexShader& entry = build.textures[size_t(face.textureIndex)];
        key.texture = entry.texture;
        // Shader indices of texture entries always name an entry of the table.
        key.shaderIndex = entry.shaderIndex;
    }
    if (within(face.lightmapIndex, build.lightmaps))
    {
        key.lightmap = build.lightmaps[size_t(face.lightmapIndex)];
        if (build.lightmapsRanOut[size_t(face.lightmapIndex)])
            key.missingLightmap = face.lightmapIndex;
        key.materialType = loadParam_.lightmapMaterialType;
    }
    key.part = key.shaderIndex >= 0                               ? quake3::EMP_SHADER
               : loadParam_.cleanMeshes || key.texture != nullptr ? quake3::EMP_GEOMETRY
                                                                  : quake3::EMP_UNRESOLVED;
    return key;
}

void CBSPLevelMesh::addFace(const SBuild& build, const quake3::SBSPFace& face, const SBufferKey& key, Buffer& buffer,
                            CPartBuffers& buffers)
{
    const quake3::SBSPFile& file = build.file;
    if (face.faceType == quake3::FACE_PATCH)
    {
        const s32 width = face.patchSize[0], height = face.patchSize[1];
        if (width == 0 || height == 0)
            return;
        const u32 patchStart = loadParam_.verbose > 1 ? SystemClock::getRealTime() : 0;
        Buffer* target = &buffer;
        bezier_.tessellatePatch(file.vertices.data() + face.firstVertex, width, height,
                                std::clamp(loadParam_.tessellation, 1, 255), loadParam_.colorMultiplier,
                                [&](u32 vertexCount) -> Buffer&
                                { return *(target = &buffers.withRoom(*target, key, vertexCount)); });
        if (loadParam_.verbose > 1)
        {
            loadParam_.endTime = s32(SystemClock::getRealTime());
            Logging::logf(LOG_INFORMATION,
                          "quake3::createCurvedSurface_bezier needed %04d ms to create bezier patch.(%dx%d)",
                          loadParam_.endTime - s32(patchStart), (width - 1) / 2, (height - 1) / 2);
        }
    }
    else if (face.faceType == quake3::FACE_POLYGON || face.faceType == quake3::FACE_MESH)
    {
        if (u32(face.vertexCount) > MAX_VERTICES)
        {
            Logging::log("quake3::constructMesh skips a face of more than 65536 vertices", levelName_, LOG_WARNING);
            return;
        }
        Buffer& target = buffers.withRoom(buffer, key, u32(face.vertexCount));
        const u32 base = target.vertices.size(), firstIndex = target.indices.size();
        quake3::reserveMore(target.indices, u32(face.meshVertexCount));
        quake3::reserveMore(target.vertices, u32(face.vertexCount));
        target.indices.setSize(firstIndex + u32(face.meshVertexCount));
        target.vertices.setSize(base + u32(face.vertexCount));
        // The file's checks hold both of the face's ranges inside their lumps.
        const s32* meshVertices = file.meshVertices.data() + face.firstMeshVertex;
        u16* indices = target.indices.pointer() + firstIndex;
        for (s32 j = 0; j < face.meshVertexCount; ++j)
            indices[j] = u16(base + u32(meshVertices[j]));
        const auto* faceVertices = file.vertices.data() + face.firstVertex;
        video::SVertexTwoCoords* vertices = target.vertices.pointer() + base;
        for (s32 j = 0; j < face.vertexCount; ++j)
            vertices[j] = quake3::toVertexTwoCoords(quake3::toPatchVertex(faceVertices[j], loadParam_.colorMultiplier));
    }
}

void CBSPLevelMesh::constructMesh(SBuild& build)
{
    const quake3::SBSPFile& file = build.file;
    const quake3::StepTimer timer(loadParam_);
    const s32 faces = s32(file.faces.size()), vertices = s32(file.vertices.size());
    const s32 meshVertices = s32(file.meshVertices.size());
    timer.start("quake3::constructMesh start to create %d faces, %d vertices,%d mesh vertices", faces, vertices,
                meshVertices);

    parts_ = constructModelMesh(build, file.models[0]);
    hasParts_ = true;
    modelMeshes_.assign(file.models.size(), nullptr);
    for (size_t i = 1; i < file.models.size(); ++i)
        modelMeshes_[i] = constructModelMesh(build, file.models[i])[quake3::EMP_GEOMETRY];

    timer.finish("quake3::constructMesh needed %04d ms to create %d faces, %d vertices,%d mesh vertices", faces,
                 vertices, meshVertices);
}

} // namespace kel::scene
