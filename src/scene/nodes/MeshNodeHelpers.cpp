/*
 * Gives nodes that draw meshes a set of helpers without state of their own: copying materials,
 * choosing render passes, debug drawing and turning meshes into stored names and back. Pass
 * registration runs from registerMeshNodeForPasses through the registerForPasses template to
 * isTransparent, which asks the driver's renderer whether a material blends. Debug drawing runs
 * from drawMeshDebugData through drawNormals to withNormalStyle, which reads the length and colour
 * from the scene parameters. The name functions for reading and writing use the scene manager's
 * file system and fall back to the plain name without one.
 */
#include "scene/nodes/MeshNodeHelpers.h"

#include "io/RelativeFileNames.h"
#include "kel/core/RefPtr.h"
#include "kel/io/IAttributes.h"
#include "kel/io/IFileSystem.h"
#include "kel/io/SAttributeReadWriteOptions.h"
#include "kel/scene/IMesh.h"
#include "kel/scene/IMeshBuffer.h"
#include "kel/scene/IMeshCache.h"
#include "kel/scene/ISceneNode.h"
#include "kel/video/IMaterialRenderer.h"
#include "kel/video/IVideoDriver.h"

namespace kel::scene
{

void copyMaterials(const IMesh* mesh, core::array<video::SMaterial>& materials)
{
    // Made aside and then moved in: memory that runs out leaves the materials as they were.
    core::array<video::SMaterial> copied;
    if (mesh)
    {
        copied.reallocate(mesh->getMeshBufferCount());
        // Declared outside the loop so that a missing buffer repeats the last material seen:
        // buffers A, none, B give A, A, B. A missing first buffer gets the default material.
        // Either way an entry is added, so material i still belongs to buffer i.
        video::SMaterial material;
        for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i)
        {
            if (const IMeshBuffer* buffer = mesh->getMeshBuffer(i))
                material = buffer->getMaterial();
            copied.push_back(material);
        }
    }
    materials = std::move(copied);
}

bool isTransparent(const video::IVideoDriver* driver, const video::SMaterial& material)
{
    // The negative check must come before the cast below, which would turn -1 into 4294967295 and
    // ask the driver for that renderer.
    if (!driver || material.MaterialType < 0)
        return false;
    const video::IMaterialRenderer* renderer = driver->getMaterialRenderer(u32(material.MaterialType));
    return renderer && renderer->isTransparent();
}

video::SMaterial debugMaterial()
{
    video::SMaterial material;
    material.Lighting = false;
    material.AntiAliasing = 0;
    return material;
}

namespace
{
template <class Draw>
void withNormalStyle(ISceneManager& manager, Draw draw)
{
    io::IAttributes* parameters = manager.getParameters();
    // Without scene parameters the normals are still drawn, with length 1 and the fallback colour.
    const f32 length = parameters ? parameters->getFloat("DEBUG_Normal_Length") : 1.0f;
    const video::SColor colour = parameters ? parameters->getColor("DEBUG_Normal_Color") : video::SColor(0xFF22DDDD);
    draw(length, colour);
}
} // namespace

void drawNormals(ISceneManager& manager, video::IVideoDriver& driver, const IMesh& mesh)
{
    withNormalStyle(manager,
                    [&](f32 length, video::SColor colour)
                    {
                        for (u32 g = 0; g < mesh.getMeshBufferCount(); ++g)
                            if (const IMeshBuffer* buffer = mesh.getMeshBuffer(g))
                                driver.drawMeshBufferNormals(buffer, length, colour);
                    });
}

void drawNormals(ISceneManager& manager, video::IVideoDriver& driver, const IMeshBuffer& buffer)
{
    withNormalStyle(manager,
                    [&](f32 length, video::SColor colour) { driver.drawMeshBufferNormals(&buffer, length, colour); });
}

void drawMeshDebugData(const ISceneNode& node, video::IVideoDriver& driver, const core::box3df& box, const IMesh& mesh)
{
    const u32 bits = node.isDebugDataVisible();
    if (!bits)
        return;
    video::SMaterial debug = debugMaterial();
    driver.setMaterial(debug);
    if (bits & DEBUG_BOX)
        driver.draw3DBox(box, video::SColor(0xFFFFFFFF));
    if (bits & DEBUG_BUFFER_BOXES)
        for (u32 g = 0; g < mesh.getMeshBufferCount(); ++g)
            if (const IMeshBuffer* buffer = mesh.getMeshBuffer(g))
                driver.draw3DBox(buffer->getBoundingBox(), video::SColor(0xFFBE8080));
    // The length and colour come from the scene manager's parameters, so a node outside a scene
    // draws no normals.
    if ((bits & DEBUG_NORMALS) && node.getSceneManager())
        drawNormals(*node.getSceneManager(), driver, mesh);
    if (bits & DEBUG_WIRE_OVERLAY)
    {
        // The overlay comes last because the wireframe flag would otherwise apply to the boxes and
        // normals too. The changed material has to be set again before the buffers are drawn.
        debug.Wireframe = true;
        driver.setMaterial(debug);
        for (u32 g = 0; g < mesh.getMeshBufferCount(); ++g)
            if (const IMeshBuffer* buffer = mesh.getMeshBuffer(g))
                driver.drawMeshBuffer(buffer);
    }
}

core::stringc meshCacheName(ISceneManager* manager, const IMesh* mesh)
{
    IMeshCache* cache = manager ? manager->getMeshCache() : nullptr;
    return cache && mesh ? core::stringc(cache->getMeshName(mesh).getPath()) : core::stringc();
}

core::stringc meshNameForWriting(ISceneManager* manager, const IMesh* mesh,
                                 const io::SAttributeReadWriteOptions* options)
{
    const core::stringc name = meshCacheName(manager, mesh);
    io::IFileSystem* fileSystem = manager ? manager->getFileSystem() : nullptr;
    return fileSystem ? core::stringc(io::fileNameForWriting(*fileSystem, name, options)) : name;
}

core::stringc meshNameForReading(ISceneManager* manager, const core::stringc& name,
                                 const io::SAttributeReadWriteOptions* options)
{
    io::IFileSystem* fileSystem = manager ? manager->getFileSystem() : nullptr;
    // Without a scene file name there is no folder to look in, so the stored name is used
    // unchanged.
    if (!fileSystem || !options || !options->Filename)
        return name;
    return core::stringc(io::fileNameForReading(*fileSystem, name, io::path(options->Filename)));
}

void registerWhenVisible(ISceneNode& node, ERenderPass pass)
{
    if (node.isVisible() && node.getSceneManager())
        node.getSceneManager()->registerForRenderPass(&node, pass);
}

void registerMeshNodeForPasses(ISceneNode& node, ISceneManager& manager, const IMesh* mesh, bool readOnly,
                               const core::array<video::SMaterial>& copies)
{
    // A read-only node without a mesh falls through to its copies, so the mesh is not null inside
    // this branch.
    if (readOnly && mesh)
    {
        // Held for the walk: a renderer asked whether it blends may give the node another mesh, and this one
        // would go with the node's reference.
        const RefPtr<const IMesh> held(mesh);
        registerForPasses(
            node, manager, [&held] { return held->getMeshBufferCount(); },
            [&held](u32 i) -> const video::SMaterial&
            {
                // The material is returned by reference, so the stand-by for a missing buffer has
                // to be an object that outlives this call. A missing buffer counts as
                // IdentityMaterial here, whereas copyMaterials repeats the material before it.
                const IMeshBuffer* buffer = held->getMeshBuffer(i);
                return buffer ? buffer->getMaterial() : video::IdentityMaterial;
            });
    }
    else
        registerForPasses(
            node, manager, [&copies] { return copies.size(); },
            [&copies](u32 i) -> const video::SMaterial& { return copies[i]; });
}

} // namespace kel::scene
