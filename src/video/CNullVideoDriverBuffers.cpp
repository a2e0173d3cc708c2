#include "video/CNullVideoDriver.h"

#include "kel/scene/IAnimatedMesh.h"
#include "kel/scene/IAnimatedMeshSceneNode.h"
#include "kel/scene/IMeshBuffer.h"
#include "kel/scene/IMeshSceneNode.h"

#include <vector>

// Hardware-buffer and occlusion-query bookkeeping: which mesh buffer has a copy in graphics memory and when it
// was last drawn, which node has a query and how long ago it was run.
namespace kel::video
{
namespace
{

/// Frames a link may go undrawn before its copy is freed.
constexpr u32 HardwareBufferFramesKept = 20000;
/// Updates a query may go unrun before it is removed.
constexpr u32 OcclusionQueryUpdatesKept = 1000;

/// The mesh an occlusion query draws for a node: a mesh node's mesh, an animated mesh node's first frame. The
/// type code tells the node's interface.
const scene::IMesh* meshOfNode(scene::ISceneNode* node)
{
    switch (node->getType())
    {
    case scene::SCENE_NODE_MESH:
        return static_cast<scene::IMeshSceneNode*>(node)->getMesh();
    case scene::SCENE_NODE_ANIMATED_MESH:
        if (scene::IAnimatedMesh* animated = static_cast<scene::IAnimatedMeshSceneNode*>(node)->getMesh())
            return animated->getMesh(0, 255, -1, -1);
        return nullptr;
    default:
        return nullptr;
    }
}

} // namespace

bool CNullVideoDriver::shouldUseHardwareBuffer(const scene::IMeshBuffer* meshBuffer) const
{
    if (!meshBuffer)
        return false;
    if (meshBuffer->getHardwareMappingHintIndex() == scene::HARDWARE_MAPPING_NEVER &&
        meshBuffer->getHardwareMappingHintVertex() == scene::HARDWARE_MAPPING_NEVER)
        return false;
    return meshBuffer->getVertexCount() >= minHardwareBufferVertexCount_;
}

SHardwareBufferLink* CNullVideoDriver::getHardwareBuffer(const scene::IMeshBuffer* meshBuffer)
{
    if (!meshBuffer || !shouldUseHardwareBuffer(meshBuffer))
        return nullptr;
    auto found = hardwareBuffers_.find(meshBuffer);
    if (found != hardwareBuffers_.end())
        return found->second.get();
    return createHardwareBuffer(meshBuffer);
}

void CNullVideoDriver::addHardwareBuffer(SHardwareBufferLink* link)
{
    if (!link)
        return;
    auto found = hardwareBuffers_.find(link->MeshBuffer.get());
    if (found != hardwareBuffers_.end())
        letGoOfLink(hardwareBuffers_.extract(found));
    hardwareBuffers_[link->MeshBuffer.get()].reset(link);
}

void CNullVideoDriver::letGoOfLink(HardwareBufferLinks::node_type link)
{
    // A renderer that the draw of a link runs may remove it: its buffers stay bound until the draw returns.
    if (drawing())
    {
        retiredHardwareBuffers_.insert(std::move(link));
        releaseWhenDrawn();
    }
}

void CNullVideoDriver::deleteHardwareBuffer(SHardwareBufferLink* link)
{
    if (!link)
        return;
    auto found = hardwareBuffers_.find(link->MeshBuffer.get());
    if (found != hardwareBuffers_.end())
    {
        const bool recorded = found->second.get() == link;
        letGoOfLink(hardwareBuffers_.extract(found));
        if (recorded)
            return;
    }
    // One that waits for its draw goes with it; any other link the driver does not keep goes now.
    for (const auto& [meshBuffer, retired] : retiredHardwareBuffers_)
        if (retired.get() == link)
            return;
    delete link;
}

void CNullVideoDriver::releaseAfterDraw()
{
    releasePending_ = false;
    retiredHardwareBuffers_.clear();
}

void CNullVideoDriver::removeHardwareBuffer(const scene::IMeshBuffer* meshBuffer)
{
    auto found = hardwareBuffers_.find(meshBuffer);
    if (found != hardwareBuffers_.end())
        deleteHardwareBuffer(found->second.get());
}

void CNullVideoDriver::removeAllHardwareBuffers()
{
    while (!hardwareBuffers_.empty())
        deleteHardwareBuffer(hardwareBuffers_.begin()->second.get());
}

void CNullVideoDriver::purgeUnusedHardwareBuffers()
{
    // Count every link first, so that deleting during the walk neither skips nor counts a link twice.
    std::vector<const scene::IMeshBuffer*> expired;
    for (auto& [meshBuffer, link] : hardwareBuffers_)
        if (++link->LastUsed > HardwareBufferFramesKept)
            expired.push_back(meshBuffer);
    for (const scene::IMeshBuffer* meshBuffer : expired)
    {
        auto found = hardwareBuffers_.find(meshBuffer);
        if (found != hardwareBuffers_.end())
            deleteHardwareBuffer(found->second.get());
    }
}

s32 CNullVideoDriver::findOcclusionQuery(const scene::ISceneNode* node) const
{
    for (u32 i = 0; i < occlusionQueries_.size(); ++i)
        if (occlusionQueries_[i].Node == node)
            return s32(i);
    return -1;
}

void CNullVideoDriver::addOcclusionQuery(scene::ISceneNode* node, const scene::IMesh* mesh)
{
    if (!node)
        return;
    if (!mesh)
        mesh = meshOfNode(node);
    if (!mesh)
        return;
    const s32 index = findOcclusionQuery(node);
    if (index >= 0)
    {
        occlusionQueries_[u32(index)].Mesh = mesh;
        return;
    }
    SOcclusionQueryEntry entry;
    entry.Node = node;
    entry.Mesh = mesh;
    occlusionQueries_.push_back(std::move(entry));
    node->setAutomaticCulling(node->getAutomaticCulling() | scene::CULLING_OCCLUSION_QUERY);
}

void CNullVideoDriver::removeOcclusionQuery(scene::ISceneNode* node)
{
    const s32 index = findOcclusionQuery(node);
    if (index < 0)
        return;
    node->setAutomaticCulling(node->getAutomaticCulling() & ~u32(scene::CULLING_OCCLUSION_QUERY));
    occlusionQueries_.erase(u32(index));
}

void CNullVideoDriver::removeAllOcclusionQueries()
{
    for (u32 i = occlusionQueries_.size(); i-- > 0;)
        if (i < occlusionQueries_.size())
            removeOcclusionQuery(RefPtr<scene::ISceneNode>(occlusionQueries_[i].Node).get());
}

void CNullVideoDriver::runOcclusionQuery(scene::ISceneNode* node, bool visible)
{
    const RefPtr<IVideoDriver> self(this);
    const s32 index = node ? findOcclusionQuery(node) : -1;
    if (index < 0)
        return;
    SOcclusionQueryEntry& entry = occlusionQueries_[u32(index)];
    entry.Run = 0;
    // Held: a driver's drawing may change the query list.
    const RefPtr<const scene::IMesh> mesh = entry.Mesh;
    if (!visible)
    {
        // Only the depth test: nothing of the query reaches the colour or the depth of the frame.
        SMaterial material;
        material.ColorMask = COLOR_PLANE_NONE;
        material.AntiAliasing = ANTI_ALIASING_OFF;
        material.GouraudShading = false;
        material.Lighting = false;
        material.ZWriteEnable = false;
        setMaterial(material);
    }
    setTransform(TRANSFORM_WORLD, node->getAbsoluteTransformation());
    for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i)
    {
        const scene::IMeshBuffer* buffer = mesh->getMeshBuffer(i);
        if (visible && buffer)
            setMaterial(buffer->getMaterial());
        drawMeshBuffer(buffer);
    }
}

void CNullVideoDriver::runAllOcclusionQueries(bool visible)
{
    const RefPtr<IVideoDriver> self(this);
    for (u32 i = 0; i < occlusionQueries_.size(); ++i)
        runOcclusionQuery(RefPtr<scene::ISceneNode>(occlusionQueries_[i].Node).get(), visible);
}

void CNullVideoDriver::updateAllOcclusionQueries(bool block)
{
    // After a removal the walk goes on with the next index: the entry moved into the gap waits a call.
    for (u32 i = 0; i < occlusionQueries_.size(); ++i)
    {
        if (occlusionQueries_[i].Run == -1)
            continue;
        const RefPtr<scene::ISceneNode> node = occlusionQueries_[i].Node;
        updateOcclusionQuery(node.get(), block);
        if (i >= occlusionQueries_.size() || occlusionQueries_[i].Node != node)
            continue;
        if (u32(++occlusionQueries_[i].Run) > OcclusionQueryUpdatesKept)
            removeOcclusionQuery(node.get());
    }
}

} // namespace kel::video
