#pragma once

#include "kel/core/box3d.h"
#include "kel/scene/ERenderPass.h"
#include "kel/scene/ISceneManager.h"
#include "kel/scene/ISceneNode.h"
#include "kel/video/SMaterial.h"

// What node classes share: which pass a material is drawn in, registering by the materials' transparency, and
// drawing the debug data of a node made of mesh buffers.
namespace kel::scene
{

class IMesh;

/// True when the driver draws the material blended: a renderer exists for its type and says so.
bool isTransparent(const video::IVideoDriver& driver, const video::SMaterial& material);

/// Registers `node` for the solid pass when one of its materials is solid, and for the transparent pass when
/// one is transparent; `materialAt(i)` gives material i of `count` (null for a missing one, which counts as
/// solid). A node without materials registers for no pass.
template <class MaterialAt>
void registerByTransparency(ISceneNode& node, u32 count, MaterialAt materialAt)
{
    ISceneManager* manager = node.getSceneManager();
    const video::IVideoDriver* driver = manager ? manager->getVideoDriver() : nullptr;
    if (!driver)
        return;
    bool solid = false, transparent = false;
    for (u32 i = 0; i < count && !(solid && transparent); ++i)
    {
        const video::SMaterial* material = materialAt(i);
        (material && isTransparent(*driver, *material) ? transparent : solid) = true;
    }
    if (solid)
        manager->registerForRenderPass(&node, RENDER_PASS_SOLID);
    if (transparent)
        manager->registerForRenderPass(&node, RENDER_PASS_TRANSPARENT);
}

/// The material debug data is drawn with: the default one, unlit and without anti-aliasing.
video::SMaterial debugMaterial();

/// Draws what `node`'s debug bits ask for around `mesh` (may be null) in the driver's current world
/// transformation: `DEBUG_BOX` draws `box` in white, `DEBUG_BUFFER_BOXES` each buffer's box, `DEBUG_NORMALS` the
/// vertex normals with the length and colour of the scene parameters "DEBUG_Normal_Length" and
/// "DEBUG_Normal_Color", `DEBUG_WIRE_OVERLAY` the buffers once more as wireframe.
void drawDebugData(const ISceneNode& node, video::IVideoDriver& driver, const core::box3df& box, const IMesh* mesh);

} // namespace kel::scene
