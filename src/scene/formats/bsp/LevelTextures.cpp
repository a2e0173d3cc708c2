/*
 * Fills the build's texture and lightmap lists from the file's records, and later tidies the
 * meshes made with them. loadTextures has to run before the faces are sorted into buffers, since
 * faceKey reads its lists by the file's own indices. cleanMeshes and calcBoundingBoxes work on
 * parts_ and modelMeshes_, so they need constructMesh to have run. Cleaning leaves the box of each
 * mesh as it was, while calcBoundingBoxes computes the boxes anew from the buffers it finds.
 */
#include "scene/formats/bsp/LevelBuild.h"

#include "core/LoadBoundary.h"
#include "kel/video/IImage.h"
#include "scene/formats/quake3/collectTextures.h"
#include "video/TextureForLoad.h"

namespace kel::scene
{
namespace
{

// The content of the first "map" line of stage `group`, or the empty text.
core::stringc stageMap(const quake3::SShader& shader, u32 group)
{
    const quake3::SKeyValueGroup* stage = shader.getGroup(group);
    return stage ? stage->getContent("map") : core::stringc();
}

} // namespace

void CBSPLevelMesh::loadTextures(SBuild& build)
{
    // Without a driver the lists stay empty, so faceKey finds no index in range and gives the
    // faces neither texture nor shader.
    if (!driver_)
        return;
    const quake3::SBSPFile& file = build.file;
    const s32 textureCount = s32(file.textures.size()), lightmapCount = s32(file.lightmaps.size());
    const quake3::StepTimer timer(loadParam_);
    timer.start("quake3::loadTextures start create %d textures and %d lightmaps", textureCount, lightmapCount);

    for (size_t i = 0; i < file.lightmaps.size(); ++i)
    {
        const core::RunOutWatch watch;
        // The image copies the pixels, which stay as stored: no brightness or gamma change.
        build.lightmaps.push_back(
            video::addTextureForLoad(*driver_, core::format("%s.lightmap.%d", levelName_, s32(i)), video::R8G8B8,
                                     {quake3::LIGHTMAP_SIZE, quake3::LIGHTMAP_SIZE}, file.lightmaps[i].data()));
        // Kept in step with the lightmap list, as faceKey checks an index against that one only. A
        // lightmap that failed while memory lasted is not marked.
        build.lightmapsRanOut.push_back(!build.lightmaps.back() && watch.ranOut());
    }

    // Reads every script the names point to before any texture is resolved.
    for (const quake3::SBSPTexture& record : file.textures)
        getShader(record.name, false);

    build.textures.resize(file.textures.size());
    build.texturesRanOut.assign(file.textures.size(), false);
    core::array<video::ITexture*> found;
    for (size_t i = 0; i < file.textures.size(); ++i)
    {
        const core::stringc& name = file.textures[i].name;
        quake3::STexShader& entry = build.textures[i];
        core::stringc loadName;
        // A new watch for each record, so a shortage marks only the entry it struck. It spans both
        // the shader lookup and the loading of the picture.
        const core::RunOutWatch watch;
        const quake3::SShader* shader = getShader(name, false);
        build.texturesRanOut[i] = !shader && watch.ranOut();
        if (shader)
        {
            entry.shaderIndex = shader->id;
            const core::stringc content = stageMap(*shader, 2);
            const std::string_view stem = quake3::cutExtension(content);
            // A shader entry gets a picture in two cases: its third group maps the shader's own
            // name, or that group maps "$lightmap" and the fourth group's map is taken. Otherwise
            // loadName stays empty, and the entry has a shader index but no texture.
            if (shader->getGroupCount() >= 3 && stem == quake3::normaliseShaderName(name))
                loadName = core::stringc(stem);
            else if (stem == "$lightmap" && shader->getGroupCount() >= 4)
                loadName = stageMap(*shader, 3);
        }
        else
            loadName = name;
        // An empty name names no picture; tried, it would ask the disk for each extension alone.
        if (loadName.empty())
            continue;
        u32 start = 0;
        quake3::collectTextures(found, loadName, start, fileSystem_.get(), driver_.get());
        entry.texture = found.empty() ? nullptr : found[0];
        // Keeps a mark set by the shader lookup. A picture that is merely not found leaves a null
        // texture, while a marked entry makes faceKey throw.
        build.texturesRanOut[i] = build.texturesRanOut[i] || (!entry.texture && watch.ranOut());
    }

    timer.finish("quake3::loadTextures needed %04d ms to create %d textures and %d lightmaps", textureCount,
                 lightmapCount);
}

void CBSPLevelMesh::cleanMeshes()
{
    // Only the geometry part loses buffers for want of a texture: loadTextures can leave a shader
    // entry without one, and its buffers must stay.
    for (u32 p = 0; p < quake3::EMP_COUNT; ++p)
        cleanMeshBuffers(*parts_[p], p == quake3::EMP_GEOMETRY);
    // Entry 0 is null, as constructMesh puts the first model into parts_.
    for (size_t i = 1; i < modelMeshes_.size(); ++i)
        cleanMeshBuffers(*modelMeshes_[i], true);
}

void CBSPLevelMesh::cleanMeshBuffers(CMesh& mesh, bool textureCheck)
{
    const s32 examined = s32(mesh.getMeshBufferCount());
    const quake3::StepTimer timer(loadParam_);
    timer.start("quake3::cleanMeshes start for %d meshes", examined);

    // These references keep the buffers alive while clear() empties the mesh.
    std::vector<RefPtr<IMeshBuffer>> kept;
    // For the buffers empty, full, empty, empty, full, the second run is reported at 1 with length
    // 2, not at 2, because one buffer was removed before it.
    s32 runStart = -1, runLength = 0, position = 0;
    for (s32 i = 0; i < examined; ++i)
    {
        IMeshBuffer* buffer = mesh.getMeshBuffer(u32(i));
        const bool empty = buffer->getVertexCount() == 0 || buffer->getIndexCount() == 0 ||
                           (textureCheck && !buffer->getMaterial().TextureLayer[0].Texture);
        if (empty)
        {
            // Positions count in the list as it shrinks: a run starts where its first buffer was removed.
            if (runLength++ == 0)
                runStart = position;
            continue;
        }
        if (runLength > 0 && loadParam_.verbose > 1)
            Logging::logf(LOG_INFORMATION, "quake3::cleanMeshes cleaning mesh %d %d size", runStart, runLength);
        runLength = 0;
        kept.emplace_back(buffer);
        ++position;
    }
    const s32 removed = examined - s32(kept.size());
    if (removed > 0)
    {
        const core::box3df box = mesh.getBoundingBox();
        mesh.clear();
        for (const auto& buffer : kept)
            mesh.addMeshBuffer(buffer.get());
        mesh.setBoundingBox(box);
    }
    timer.finish("quake3::cleanMeshes needed %04d ms to clean %d of %d meshes", removed, examined);
}

void CBSPLevelMesh::calcBoundingBoxes(const SBuild& build)
{
    const s32 textureCount = s32(build.file.textures.size()), lightmapCount = s32(build.file.lightmaps.size());
    const quake3::StepTimer timer(loadParam_);
    timer.start("quake3::calcBoundingBoxes start create %d textures and %d lightmaps", textureCount, lightmapCount);

    const auto recalculate = [](CMesh& mesh)
    {
        for (u32 b = 0; b < mesh.getMeshBufferCount(); ++b)
            mesh.getMeshBuffer(b)->recalculateBoundingBox();
        mesh.recalculateBoundingBox();
    };
    CMesh& geometry = *parts_[quake3::EMP_GEOMETRY];
    // Geometry has to be the first part in the enumeration: its own recalculation would discard
    // any widening done before it.
    for (u32 p = 0; p < quake3::EMP_COUNT; ++p)
    {
        recalculate(*parts_[p]);
        if (p == quake3::EMP_GEOMETRY)
            continue;
        // Every part widens the level's box, the always empty one too, so it holds the origin.
        core::box3df box = geometry.getBoundingBox();
        box.addInternalPoint(parts_[p]->getBoundingBox().MaxEdge);
        box.addInternalPoint(parts_[p]->getBoundingBox().MinEdge);
        geometry.setBoundingBox(box);
    }
    for (size_t i = 1; i < modelMeshes_.size(); ++i)
        recalculate(*modelMeshes_[i]);

    timer.finish("quake3::calcBoundingBoxes needed %04d ms to create %d textures and %d lightmaps", textureCount,
                 lightmapCount);
}

} // namespace kel::scene
