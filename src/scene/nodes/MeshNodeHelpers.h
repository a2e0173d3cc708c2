#pragma once

#include "kel/core/array.h"
#include "kel/core/box3d.h"
#include "kel/core/string.h"
#include "kel/scene/ERenderPass.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/SMaterial.h"

namespace kel::io
{
class IAttributes;
struct SAttributeReadWriteOptions;
} // namespace kel::io

namespace kel::video
{
class IVideoDriver;
} // namespace kel::video

namespace kel::scene
{

class IMesh;
class IMeshBuffer;
class ISceneManager;
class ISceneNode;

/// What the nodes that draw meshes share: their material copies, their pass registration, their debug
/// drawing and the "Mesh" attribute.

/// One material per buffer of `mesh` (null: none): the buffer's, or the one before it for a missing buffer.
/// Memory that runs out while they are copied leaves `materials` as they were.
void copyMaterials(const IMesh* mesh, core::array<video::SMaterial>& materials);

/// True when the driver has a renderer for the material's type and that renderer blends.
bool isTransparent(const video::IVideoDriver* driver, const video::SMaterial& material);

/// Registers `node` for the solid pass when one of the materials is solid and for the transparent pass when
/// one is transparent. `count()` is asked again before each material: a renderer of the application, asked
/// whether it blends, may give the node other materials.
template <class Count, class MaterialAt>
void registerForPasses(ISceneNode& node, ISceneManager& manager, Count count, MaterialAt materialAt);

/// Registers `node` for `pass` when it is visible and has a scene manager; its children are left to the
/// base's `registerForRendering`.
void registerWhenVisible(ISceneNode& node, ERenderPass pass);

/// Registers a mesh node for the passes of the materials it draws: the buffers' own when `readOnly` and there is
/// a mesh, else its `copies`.
void registerMeshNodeForPasses(ISceneNode& node, ISceneManager& manager, const IMesh* mesh, bool readOnly,
                               const core::array<video::SMaterial>& copies);

/// The material for debug drawing: the default with lighting and anti-aliasing off.
video::SMaterial debugMaterial();

/// Draws normals of every buffer with the length and colour of the scene parameters "DEBUG_Normal_Length"
/// and "DEBUG_Normal_Color".
void drawNormals(ISceneManager& manager, video::IVideoDriver& driver, const IMesh& mesh);
/// The same for one buffer.
void drawNormals(ISceneManager& manager, video::IVideoDriver& driver, const IMeshBuffer& buffer);

/// Draws what `node`'s debug bits ask for around `mesh` in the driver's current world transformation, with the
/// debug material: `DEBUG_BOX` draws `box` in white, `DEBUG_BUFFER_BOXES` each buffer's box, `DEBUG_NORMALS`
/// the normals (`drawNormals`), `DEBUG_WIRE_OVERLAY` the buffers once more as wireframe.
void drawMeshDebugData(const ISceneNode& node, video::IVideoDriver& driver, const core::box3df& box, const IMesh& mesh);

/// The mesh cache's name of `mesh` as a scene file stores it (relative to the file when the options ask).
core::stringc meshNameForWriting(ISceneManager* manager, const IMesh* mesh,
                                 const io::SAttributeReadWriteOptions* options);

/// The name to ask the scene manager for when a scene file stores `name`: the name under the file's folder
/// (the options' `Filename`) when such a file exists, else `name`.
core::stringc meshNameForReading(ISceneManager* manager, const core::stringc& name,
                                 const io::SAttributeReadWriteOptions* options);

/// The mesh cache's name of `mesh`, or the empty name.
core::stringc meshCacheName(ISceneManager* manager, const IMesh* mesh);

template <class Count, class MaterialAt>
void registerForPasses(ISceneNode& node, ISceneManager& manager, Count count, MaterialAt materialAt)
{
    const video::IVideoDriver* driver = manager.getVideoDriver();
    u32 solid = 0, transparent = 0;
    for (u32 i = 0; i < count() && (solid == 0 || transparent == 0); ++i)
        if (isTransparent(driver, materialAt(i)))
            ++transparent;
        else
            ++solid;
    if (solid)
        manager.registerForRenderPass(&node, RENDER_PASS_SOLID);
    if (transparent)
        manager.registerForRenderPass(&node, RENDER_PASS_TRANSPARENT);
}

} // namespace kel::scene
