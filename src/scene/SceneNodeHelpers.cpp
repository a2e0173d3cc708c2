/*
 * Answers whether a material is drawn blended and draws a node's debug views over its mesh. The
 * drawing sets an unlit material once, uses it for boxes and normals, and changes it only for the
 * wireframe, which comes last for that reason.
 */
#include "scene/SceneNodeHelpers.h"

#include "kel/io/IAttributes.h"
#include "kel/scene/IMesh.h"
#include "kel/scene/IMeshBuffer.h"
#include "kel/video/IMaterialRenderer.h"
#include "kel/video/IVideoDriver.h"

namespace kel::scene
{

bool isTransparent(const video::IVideoDriver& driver, const video::SMaterial& material)
{
    // The material type serves as the index of the renderer; a type without a renderer counts as
    // solid.
    const video::IMaterialRenderer* renderer = driver.getMaterialRenderer(u32(material.MaterialType));
    return renderer && renderer->isTransparent();
}

video::SMaterial debugMaterial()
{
    video::SMaterial material;
    material.Lighting = false;
    material.AntiAliasing = video::ANTI_ALIASING_OFF;
    return material;
}

void drawDebugData(const ISceneNode& node, video::IVideoDriver& driver, const core::box3df& box, const IMesh* mesh)
{
    const u32 bits = node.isDebugDataVisible();
    if (!bits)
        return;
    video::SMaterial material = debugMaterial();
    driver.setMaterial(material);
    if (bits & DEBUG_BOX)
        driver.draw3DBox(box, video::SColor(0xFFFFFFFF));
    // The node's own box needs no mesh, but everything below walks the buffers.
    if (!mesh)
        return;
    // Runs one drawing step over the mesh's buffers and skips null entries, so the steps below can
    // take a reference.
    auto eachBuffer = [mesh](auto draw)
    {
        for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i)
            if (const IMeshBuffer* buffer = mesh->getMeshBuffer(i))
                draw(*buffer);
    };
    if (bits & DEBUG_BUFFER_BOXES)
        eachBuffer([&](const IMeshBuffer& buffer)
                   { driver.draw3DBox(buffer.getBoundingBox(), video::SColor(0xFFBE8080)); });
    if (bits & DEBUG_NORMALS)
    {
        // Read at each drawing, so that changed parameters show in the next frame.
        io::IAttributes* parameters = node.getSceneManager() ? node.getSceneManager()->getParameters() : nullptr;
        // Without a scene manager or parameters, normals are one unit long.
        const f32 length = parameters ? parameters->getFloat("DEBUG_Normal_Length") : 1.0f;
        const video::SColor color = parameters ? parameters->getColor("DEBUG_Normal_Color") : video::SColor(0xFF22DDDD);
        eachBuffer([&](const IMeshBuffer& buffer) { driver.drawMeshBufferNormals(&buffer, length, color); });
    }
    if (bits & DEBUG_WIRE_OVERLAY)
    {
        material.Wireframe = true;
        driver.setMaterial(material);
        eachBuffer([&](const IMeshBuffer& buffer) { driver.drawMeshBuffer(&buffer); });
    }
}

} // namespace kel::scene
