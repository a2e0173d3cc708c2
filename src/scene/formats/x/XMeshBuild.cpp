#include "scene/formats/x/XFileParser.h"

#include "kel/core/Logging.h"
#include "scene/mesh/CSkinnedMesh.h"

#include <algorithm>
#include <unordered_map>

namespace kel::scene::x
{
namespace
{

// A buffer holds at most this many vertices, so that 16-bit indices reach them all.
constexpr u32 MaxBufferVertices = 65536;

// Marks a weight that names no vertex any buffer holds, for removal once every record is built.
constexpr u32 DroppedWeight = ~0u;

video::SMaterial defaultMaterial()
{
    video::SMaterial material;
    material.DiffuseColor = video::SColor(0xFF777777);
    material.SpecularColor = video::SColor(0xFF777777);
    material.EmissiveColor = video::SColor(0xFF000000);
    material.Shininess = 0;
    return material;
}

// One buffer of a record: its material, its triangles and the source vertices it holds.
struct BufferPlan
{
    u32 material;
    u32 meshBuffer;
    std::vector<u32> triangles;
    std::vector<u32> vertices;
};

// A copy of a source vertex: the buffer and the place in it.
struct VertexCopy
{
    u32 meshBuffer;
    u32 slot;
};

u64 copyKey(u32 plan, u32 vertex) { return u64(plan) << 32 | vertex; }

void buildRecord(SXMeshRecord& record, CSkinnedMesh& mesh)
{
    core::array<SSkinJoint*>& joints = mesh.getAllJoints();
    const auto dropWeights = [&]
    {
        for (size_t i = 0; i < record.weightJoints.size(); ++i)
            if (record.weightJoints[i] < joints.size() &&
                record.weightSlots[i] < joints[record.weightJoints[i]]->weights.size())
                joints[record.weightJoints[i]]->weights[record.weightSlots[i]].vertexIndex = DroppedWeight;
    };
    if (record.failed)
    {
        dropWeights();
        return;
    }

    const u32 vertexCount = u32(record.vertices.size());
    const size_t triangleCount = record.indices.size() / 3;
    if (record.materials.empty())
        record.materials.push_back(defaultMaterial());
    record.triangleMaterials.resize(triangleCount, 0);
    // Triangles of a material the list does not supply take the default material, as a mesh without a list.
    const u32 suppliedMaterials = u32(record.materials.size());
    bool missingMaterial = false;
    for (u32& material : record.triangleMaterials)
        if (material >= suppliedMaterials)
        {
            material = suppliedMaterials;
            missingMaterial = true;
        }
    if (missingMaterial)
        record.materials.push_back(defaultMaterial());

    const bool twoCoords = !record.secondTexCoords.empty();
    const bool attached = !record.hasSkinWeights && record.frameJoint >= 0 && u32(record.frameJoint) < joints.size();
    std::vector<BufferPlan> plans;
    std::vector<u32> currentPlan(record.materials.size());
    const auto addPlan = [&](u32 material)
    {
        CSkinMeshBuffer* buffer = mesh.addMeshBuffer();
        buffer->getMaterial() = record.materials[material];
        if (twoCoords)
            buffer->vertexType = video::VERTEX_TWO_COORDS;
        const u32 number = mesh.getMeshBufferCount() - 1;
        if (attached)
            joints[u32(record.frameJoint)]->attachedBuffers.push_back(number);
        currentPlan[material] = u32(plans.size());
        plans.push_back({material, number, {}, {}});
    };
    for (u32 m = 0; m < record.materials.size(); ++m)
        addPlan(m);

    // Each triangle goes to the buffer of its material, a further one when its new vertices would not fit;
    // a vertex is copied once into every buffer that uses it.
    std::unordered_map<u64, u32> slots;
    bool badIndex = false;
    for (u32 t = 0; t < triangleCount; ++t)
    {
        const u32* corners = &record.indices[3 * size_t(t)];
        if (corners[0] >= vertexCount || corners[1] >= vertexCount || corners[2] >= vertexCount)
        {
            badIndex = true;
            continue;
        }
        const u32 material = record.triangleMaterials[t];
        u32 added = 0;
        for (u32 k = 0; k < 3; ++k)
        {
            const bool repeated = (k > 0 && corners[k] == corners[0]) || (k > 1 && corners[k] == corners[1]);
            added += !repeated && !slots.contains(copyKey(currentPlan[material], corners[k]));
        }
        if (plans[currentPlan[material]].vertices.size() + added > MaxBufferVertices)
            addPlan(material);
        BufferPlan& plan = plans[currentPlan[material]];
        for (u32 k = 0; k < 3; ++k)
            if (slots.emplace(copyKey(currentPlan[material], corners[k]), 0).second)
                plan.vertices.push_back(corners[k]);
        plan.triangles.push_back(t);
    }
    if (badIndex)
        Logging::log("X loader: Triangles naming no vertex left out", LOG_WARNING);

    // Within a buffer the vertices keep the order of the file.
    std::vector<u32> copyCounts(vertexCount + 1, 0);
    for (u32 p = 0; p < plans.size(); ++p)
    {
        BufferPlan& plan = plans[p];
        std::sort(plan.vertices.begin(), plan.vertices.end());
        CSkinMeshBuffer& buffer = *mesh.getMeshBuffers()[plan.meshBuffer];
        const video::SColor diffuse = buffer.getMaterial().DiffuseColor;
        if (twoCoords)
            buffer.vertices2TCoords.reallocate(u32(plan.vertices.size()));
        else
            buffer.verticesStandard.reallocate(u32(plan.vertices.size()));
        for (u32 slot = 0; slot < plan.vertices.size(); ++slot)
        {
            const u32 v = plan.vertices[slot];
            slots[copyKey(p, v)] = slot;
            ++copyCounts[v];
            video::SVertex vertex = record.vertices[v];
            if (!record.hasVertexColors)
                vertex.color = diffuse;
            if (twoCoords)
                buffer.vertices2TCoords.push_back(video::SVertexTwoCoords(
                    vertex, v < record.secondTexCoords.size() ? record.secondTexCoords[v] : vertex.texCoords));
            else
                buffer.verticesStandard.push_back(vertex);
        }
        buffer.indices.reallocate(u32(plan.triangles.size() * 3));
        for (const u32 t : plan.triangles)
            for (u32 k = 0; k < 3; ++k)
                buffer.indices.push_back(u16(slots[copyKey(p, record.indices[3 * size_t(t) + k])]));
        buffer.boundingBoxNeedsRecalculated();
    }

    // The copies of each source vertex, in one table: those of vertex v start at copyStarts[v].
    std::vector<u32> copyStarts(vertexCount + 1, 0);
    for (u32 v = 0; v < vertexCount; ++v)
        copyStarts[v + 1] = copyStarts[v] + copyCounts[v];
    std::vector<VertexCopy> copies(copyStarts[vertexCount]);
    std::vector<u32> filled(copyStarts.begin(), copyStarts.end() - 1);
    for (u32 p = 0; p < plans.size(); ++p)
        for (u32 slot = 0; slot < plans[p].vertices.size(); ++slot)
            copies[filled[plans[p].vertices[slot]]++] = {plans[p].meshBuffer, slot};

    // A weight moves every copy of its vertex.
    for (size_t i = 0; i < record.weightJoints.size(); ++i)
    {
        SSkinJoint& joint = *joints[record.weightJoints[i]];
        SSkinWeight weight = joint.weights[record.weightSlots[i]];
        const u32 v = weight.vertexIndex;
        if (v >= vertexCount)
            Logging::log("X loader: Weight id out of range", LOG_WARNING);
        const bool used = v < vertexCount && copyStarts[v] < copyStarts[v + 1];
        if (!used || copies[copyStarts[v]].meshBuffer > 0xFFFF)
        {
            joint.weights[record.weightSlots[i]].vertexIndex = DroppedWeight;
            continue;
        }
        for (u32 c = copyStarts[v]; c < copyStarts[v + 1]; ++c)
        {
            weight.bufferIndex = u16(copies[c].meshBuffer);
            weight.vertexIndex = copies[c].slot;
            if (c == copyStarts[v])
                joint.weights[record.weightSlots[i]] = weight;
            else if (copies[c].meshBuffer <= 0xFFFF)
                joint.weights.push_back(weight);
        }
    }
}

} // namespace

void XFileParser::buildMeshes()
{
    for (const std::unique_ptr<SXMeshRecord>& record : records_)
        buildRecord(*record, mesh_);
    for (SSkinJoint* joint : mesh_.getAllJoints())
        joint->weights.eraseIf([](const SSkinWeight& weight) { return weight.vertexIndex == DroppedWeight; });
}

} // namespace kel::scene::x
