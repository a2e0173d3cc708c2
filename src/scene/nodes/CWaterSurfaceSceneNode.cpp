/*
 * Animates a mesh as water by keeping an untouched source in `OriginalMesh` and moving the
 * vertices of a drawn copy in `mesh_`. A non-null `OriginalMesh` means that `mesh_` is the node's
 * own copy and may be changed; when it is null, `mesh_` is the source itself or nothing, and
 * animation leaves it alone. Setting a mesh, reading attributes and cloning each keep to this
 * rule. The wave settings must be in place before a copy is installed, because the height
 * determines the size of its boxes.
 */
#include "scene/nodes/CWaterSurfaceSceneNode.h"

#include "core/ClockTime.h"
#include "kel/core/math.h"
#include "kel/io/IAttributes.h"
#include "kel/scene/IMeshBuffer.h"
#include "kel/scene/IMeshTools.h"
#include "kel/scene/ISceneManager.h"
#include "scene/nodes/MeshNodeHelpers.h"

#include <cmath>

namespace kel::scene
{

namespace
{

void growInY(core::box3df& box, f32 by)
{
    box.MinEdge.Y -= by;
    box.MaxEdge.Y += by;
}

} // namespace

CWaterSurfaceSceneNode::CWaterSurfaceSceneNode(IMesh* mesh, f32 waveHeight, f32 waveSpeed, f32 waveLength,
                                               ISceneNode* parent, ISceneManager* manager, s32 id,
                                               const core::vector3df& position, const core::vector3df& rotation,
                                               const core::vector3df& scale)
    : CMeshSceneNode(mesh, parent, manager, id, position, rotation, scale),
      WaveLength(waveLength),
      WaveSpeed(waveSpeed),
      WaveHeight(waveHeight)
{
    // While the base constructor runs, a virtual call cannot reach this class's override, so the
    // copy is made here, once the wave settings are initialised.
    CWaterSurfaceSceneNode::setMesh(mesh);
}

void CWaterSurfaceSceneNode::setMesh(IMesh* mesh)
{
    CMeshSceneNode::setMesh(mesh);
    if (!mesh)
        return;
    OriginalMesh = mesh;
    installCopy();
    // The wave changes vertices and leaves the indices alone. The check skips the hint when
    // copying failed and `mesh_` is the caller's own mesh.
    if (OriginalMesh)
        mesh_->setHardwareMappingHint(HARDWARE_MAPPING_STATIC, BUFFER_INDEX);
}

// Expects `OriginalMesh` to be set.
void CWaterSurfaceSceneNode::installCopy()
{
    IMeshTools* tools = SceneManager ? SceneManager->getMeshTools() : nullptr;
    RefPtr<IMesh> copy = tools ? adopt(tools->createMeshCopy(OriginalMesh.get())) : nullptr;
    if (!copy)
    {
        // Without a copy of its own the node shows the source as it is, and moves nothing.
        mesh_ = OriginalMesh;
        // Cleared after `mesh_` has taken its reference, so the source stays held throughout.
        OriginalMesh = nullptr;
        return;
    }
    // The sine and cosine terms each reach the wave height, so together they move a vertex by up
    // to twice that. With height 2.5, a box from y 0 to 1 becomes -5 to 6. The absolute value
    // keeps a negative height from shrinking the box.
    const f32 crest = 2.0f * std::fabs(WaveHeight);
    for (u32 b = 0; b < copy->getMeshBufferCount(); ++b)
        if (IMeshBuffer* buffer = copy->getMeshBuffer(b))
        {
            core::box3df box = buffer->getBoundingBox();
            growInY(box, crest);
            buffer->setBoundingBox(box);
        }
    core::box3df box = copy->getBoundingBox();
    growInY(box, crest);
    copy->setBoundingBox(box);
    mesh_ = copy;
}

void CWaterSurfaceSceneNode::animate(u32 timeMs)
{
    // An invisible node skips the base's animation too.
    if (!Visible)
        return;
    if (mesh_ && OriginalMesh)
    {
        // The phase within one cycle, taken in double: a float of the milliseconds loses them after some hours.
        const f32 t = f32(core::cycleFraction(f64(timeMs) / f64(WaveSpeed) / (2 * core::PI64)) * (2 * core::PI64));
        const u32 buffers = mesh_->getMeshBufferCount();
        for (u32 b = 0; b < buffers; ++b)
        {
            IMeshBuffer* target = mesh_->getMeshBuffer(b);
            const IMeshBuffer* source =
                b < OriginalMesh->getMeshBufferCount() ? OriginalMesh->getMeshBuffer(b) : nullptr;
            if (!target || !source)
                continue;
            // The smaller count keeps both accesses in range should source and copy differ in
            // size.
            const u32 vertices = std::min(target->getVertexCount(), source->getVertexCount());
            for (u32 i = 0; i < vertices; ++i)
            {
                // Starting from the source keeps the waves from adding up between steps. With
                // height 2, length 10 and a vertex at (0, 1, 0), y is 3 at t = 0 and -1 at t = pi.
                const core::vector3df& o = source->getPosition(i);
                target->getPosition(i).Y =
                    o.Y + WaveHeight * std::sin(o.X / WaveLength + t) + WaveHeight * std::cos(o.Z / WaveLength + t);
            }
        }
        mesh_->setDirty(BUFFER_VERTEX);
        // Moving the vertices changes the slopes, so the normals have to be worked out again for
        // the lighting.
        if (SceneManager)
            if (IMeshTools* tools = SceneManager->getMeshTools())
                tools->recalculateNormals(mesh_.get(), false, false);
    }
    CMeshSceneNode::animate(timeMs);
}

void CWaterSurfaceSceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    if (!out)
        return;
    out->addFloat("WaveLength", WaveLength);
    out->addFloat("WaveSpeed", WaveSpeed);
    out->addFloat("WaveHeight", WaveHeight);
    // Must come before the "Mesh" entry is set below, which replaces the name the base wrote for
    // the drawn copy.
    CMeshSceneNode::serializeAttributes(out, options);
    // The copy has no name: the file names the source, which can be loaded again.
    if (OriginalMesh)
        out->setString("Mesh", meshNameForWriting(SceneManager, OriginalMesh.get(), options).chars());
}

void CWaterSurfaceSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    if (!in)
        return;
    WaveLength = in->getFloat("WaveLength");
    WaveSpeed = in->getFloat("WaveSpeed");
    WaveHeight = in->getFloat("WaveHeight");
    if (OriginalMesh)
    {
        // Puts the source back before the base reads its attributes, so that the base does not
        // work on the waving copy.
        mesh_ = OriginalMesh;
        OriginalMesh = nullptr;
    }
    CMeshSceneNode::deserializeAttributes(in, options);
    // If the base passed a new mesh through `setMesh`, the copy already exists and this is
    // skipped. Otherwise the source gets a fresh copy, whose boxes fit the new wave height.
    if (mesh_ && !OriginalMesh)
    {
        OriginalMesh = mesh_;
        installCopy();
    }
}

ISceneNode* CWaterSurfaceSceneNode::clone(ISceneNode* newParent, ISceneManager* newManager)
{
    return cloneWith<CWaterSurfaceSceneNode>(
        newParent, newManager,
        [this](ISceneNode* parent, ISceneManager* manager)
        {
            // Passing the drawn copy would freeze its current waves into the clone's rest heights,
            // so it is used only when there is no separate source.
            return new CWaterSurfaceSceneNode(OriginalMesh ? OriginalMesh.get() : mesh_.get(), WaveHeight, WaveSpeed,
                                              WaveLength, parent, manager, Id, RelativePosition, RelativeRotation,
                                              RelativeScale);
        },
        [this](CWaterSurfaceSceneNode& copy)
        {
            copy.readOnlyMaterials_ = readOnlyMaterials_;
            copy.materials_ = materials_;
            shadow_.copyTo(copy, copy.shadow_, copy.mesh_.get());
        });
}

} // namespace kel::scene
