/*
 * Exercises the mesh buffers, the mesh that groups them and the frame list that groups meshes. One
 * table of factories runs the same expectations over five buffer set-ups through IMeshBuffer; the
 * later tests use the concrete classes, whose public arrays let them plant vertices and look at
 * stored records. Three pieces of state are watched throughout: change ids, which setDirty moves;
 * bounding boxes, which recalculateBoundingBox measures again; and reference counts, which show
 * who holds what. Many expected numbers build on earlier steps of the same test, so the order of
 * the calls matters.
 */
#include "kel/scene/CDynamicMeshBuffer.h"
#include "kel/scene/CFrameListMesh.h"
#include "kel/scene/CMesh.h"
#include "kel/scene/CMeshBuffer.h"
#include "kel/scene/CSkinMeshBuffer.h"

#include "CapturingLogger.h"
#include "GeometryAssertions.h"

#include <functional>
#include <gtest/gtest.h>

namespace kel::scene
{
namespace
{

using video::SVertex;
using video::SVertexTangents;
using video::SVertexTwoCoords;

// Stands for a box nobody has measured yet. Measuring without any vertices gives ZeroBox instead,
// so the pair tells an untouched box from an empty one.
const core::box3df UnitBox(-1, -1, -1, 1, 1, 1);
const core::box3df ZeroBox(0, 0, 0, 0, 0, 0);

// The texture coordinates repeat x and y, so at(4, 5, 6) can be recognised later by its (4, 5).
SVertex at(f32 x, f32 y, f32 z) { return SVertex(x, y, z, 0, 1, 0, video::SColor(0xFFFFFFFF), x, y); }

// One row of the shared test. It holds a factory instead of a finished buffer, so the test starts
// from fresh change ids, hints and box.
struct BufferKind
{
    const char* name;
    std::function<RefPtr<IMeshBuffer>()> make;
    video::EVertexType vertexType;
    video::EIndexType indexType;
};

// The dynamic row is the only one with 32-bit indices and the only one that passes its layouts to
// the constructor, so a getter with a hard-wired 16-bit answer fails there.
const BufferKind Kinds[] = {
    {"standard", [] { return RefPtr<IMeshBuffer>(makeRef<CMeshBuffer<SVertex>>()); }, video::VERTEX_STANDARD,
     video::INDEX_16_BIT},
    {"two coordinates", [] { return RefPtr<IMeshBuffer>(makeRef<CMeshBuffer<SVertexTwoCoords>>()); },
     video::VERTEX_TWO_COORDS, video::INDEX_16_BIT},
    {"tangents", [] { return RefPtr<IMeshBuffer>(makeRef<CMeshBuffer<SVertexTangents>>()); }, video::VERTEX_TANGENTS,
     video::INDEX_16_BIT},
    {"dynamic",
     [] { return RefPtr<IMeshBuffer>(makeRef<CDynamicMeshBuffer>(video::VERTEX_TWO_COORDS, video::INDEX_32_BIT)); },
     video::VERTEX_TWO_COORDS, video::INDEX_32_BIT},
    {"skin", [] { return RefPtr<IMeshBuffer>(makeRef<CSkinMeshBuffer>()); }, video::VERTEX_STANDARD,
     video::INDEX_16_BIT},
};

TEST(MeshBuffer, EveryKindStartsEmptyWithTheUnitBoxAndCountsChangesPerArray)
{
    for (const BufferKind& kind : Kinds)
    {
        // The rows share the expectations below, so a failure would not tell which buffer it came
        // from without this.
        SCOPED_TRACE(kind.name);
        RefPtr<IMeshBuffer> buffer = kind.make();
        EXPECT_EQ(buffer->getVertexType(), kind.vertexType);
        EXPECT_EQ(buffer->getIndexType(), kind.indexType);
        EXPECT_EQ(buffer->getVertexCount(), 0u);
        EXPECT_EQ(buffer->getIndexCount(), 0u);
        EXPECT_EQ(buffer->getBoundingBox(), UnitBox);
        EXPECT_EQ(buffer->getHardwareMappingHintVertex(), HARDWARE_MAPPING_NEVER);
        EXPECT_EQ(buffer->getChangedIdVertex(), 1u);
        EXPECT_EQ(buffer->getChangedIdIndex(), 1u);

        // Both ids start at 1. The first call makes them 2 and 2, the second raises the index id
        // alone to 3, and neither BUFFER_NONE nor the value 4 moves anything.
        buffer->setDirty(BUFFER_VERTEX_AND_INDEX);
        buffer->setDirty(BUFFER_INDEX);
        buffer->setDirty(BUFFER_NONE);
        buffer->setDirty(EBufferType(4));
        EXPECT_EQ(buffer->getChangedIdVertex(), 2u);
        EXPECT_EQ(buffer->getChangedIdIndex(), 3u);

        // A hint for one array must leave the other as it was; the later call for both then
        // replaces the STATIC set here.
        buffer->setHardwareMappingHint(HARDWARE_MAPPING_STATIC, BUFFER_INDEX);
        EXPECT_EQ(buffer->getHardwareMappingHintVertex(), HARDWARE_MAPPING_NEVER);
        EXPECT_EQ(buffer->getHardwareMappingHintIndex(), HARDWARE_MAPPING_STATIC);
        buffer->setHardwareMappingHint(HARDWARE_MAPPING_STREAM, BUFFER_VERTEX_AND_INDEX);
        EXPECT_EQ(buffer->getHardwareMappingHintVertex(), HARDWARE_MAPPING_STREAM);
        EXPECT_EQ(buffer->getHardwareMappingHintIndex(), HARDWARE_MAPPING_STREAM);

        // There are no vertices to measure, so the box collapses to zero instead of keeping the
        // unit box.
        buffer->recalculateBoundingBox();
        EXPECT_EQ(buffer->getBoundingBox(), ZeroBox);
    }
}

// append only ever grows the box it finds. The first call therefore keeps the unit box's -1
// corner, although no vertex lies there, and stretches the other corner to (6, 6, 5).
TEST(MeshBuffer, AppendShiftsIndicesAndWidensTheBoxWithoutResettingIt)
{
    CMeshBuffer<SVertex> buffer;
    const SVertex vertices[] = {at(5, 5, 5), at(6, 5, 5), at(5, 6, 5)};
    const u16 indices[] = {0, 1, 2};
    buffer.append(vertices, 3, indices, 3);
    EXPECT_EQ(buffer.getBoundingBox(), core::box3df(-1, -1, -1, 6, 6, 5));
    // Three vertices are already held, so the second set of indices 0, 1, 2 is stored as 3, 4, 5.
    buffer.append(vertices, 3, indices, 3);
    ASSERT_EQ(buffer.getVertexCount(), 6u);
    EXPECT_EQ(buffer.indices, (core::array<u16>{0, 1, 2, 3, 4, 5}));

    // Its own array as the source appends nothing, whatever the indices.
    const u16 others[] = {7, 7};
    buffer.append(buffer.getVertices(), 2, others, 2);
    EXPECT_EQ(buffer.getVertexCount(), 6u);
    EXPECT_EQ(buffer.getIndexCount(), 6u);

    // Measuring from the vertices alone finally drops the -1 corner.
    buffer.recalculateBoundingBox();
    EXPECT_EQ(buffer.getBoundingBox(), core::box3df(5, 5, 5, 6, 6, 5));
}

TEST(MeshBuffer, AppendThatWouldWrapIndicesAddsNothingAndSaysSo)
{
    CMeshBuffer<SVertex> buffer;
    // With 65535 vertices held, an appended index 0 becomes 65535, the largest u16, while an index
    // 1 would become 65536 and wrap round to vertex 0.
    buffer.vertices.setSize(65535);
    const SVertex vertices[] = {at(1, 2, 3), at(4, 5, 6)};
    const u16 fits[] = {0};
    const u16 wraps[] = {0, 1};
    test::CapturingLogger log;
    // The refusal is all or nothing: no vertex goes in without its indices, and one message is
    // logged.
    buffer.append(vertices, 2, wraps, 2);
    EXPECT_EQ(buffer.getVertexCount(), 65535u);
    EXPECT_EQ(buffer.getIndexCount(), 0u);
    EXPECT_EQ(log.messages.size(), 1u);

    buffer.append(vertices, 1, fits, 1);
    ASSERT_EQ(buffer.getIndexCount(), 1u);
    EXPECT_EQ(buffer.indices[0], 65535);
}

TEST(MeshBuffer, AccessorsReachTheStandardFieldsOfEveryLayout)
{
    CMeshBuffer<SVertexTangents> buffer;
    buffer.vertices.push_back(SVertexTangents(at(1, 2, 3), {1, 0, 0}, {0, 0, 1}));
    buffer.vertices.push_back(SVertexTangents(at(4, 5, 6), {1, 0, 0}, {0, 0, 1}));
    // Compares addresses, not values: the accessor has to return a reference into the array, or
    // writes such as the one to the normal below would be lost.
    EXPECT_EQ(&buffer.getPosition(1), &buffer.vertices[1].position);
    EXPECT_EQ(buffer.getTCoords(1), core::vector2df(4, 5));
    buffer.getNormal(0) = {0, 0, -1};
    EXPECT_EQ(buffer.vertices[0].normal, core::vector3df(0, 0, -1));
    EXPECT_EQ(buffer.vertices[0].tangent, core::vector3df(1, 0, 0));

    CSkinMeshBuffer skin;
    // The type decides which of the skin buffer's arrays the accessors read, so it has to be set
    // together with the array that is filled.
    skin.vertexType = video::VERTEX_TANGENTS;
    skin.verticesTangents = buffer.vertices;
    // Neighbouring vertices must lie a whole tangent record apart: 36 standard bytes plus two
    // vectors of 12 make 60. Stepping by the standard size would land inside vertex 0.
    EXPECT_EQ(reinterpret_cast<const u8*>(skin.getVertex(1)) - reinterpret_cast<const u8*>(skin.getVertices()), 60);
    EXPECT_EQ(static_cast<void*>(skin.getVertex(1)), static_cast<void*>(&skin.getPosition(1)));
}

TEST(DynamicMeshBuffer, LayoutChangesKeepTheStandardFieldsAndZeroTheRest)
{
    CDynamicMeshBuffer buffer(video::VERTEX_STANDARD, video::INDEX_16_BIT);
    IVertexBuffer& vertices = buffer.getVertexBuffer();
    EXPECT_EQ(vertices.stride(), 36u);
    // A tangent record pushed into standard storage loses its frame; a standard one into tangent storage
    // gets a zero frame.
    vertices.push_back(SVertexTangents(at(1, 2, 3), {1, 1, 1}, {2, 2, 2}));
    vertices.push_back(at(-1, 0, 5));
    // The layout changes inside the same buffer object, so the reference `vertices` stays usable
    // through all the steps.
    vertices.setType(video::VERTEX_TANGENTS);
    EXPECT_EQ(vertices.stride(), 60u);
    ASSERT_EQ(buffer.getVertexCount(), 2u);
    // The untyped pointer may be cast like this only while the layout is VERTEX_TANGENTS. It is
    // fetched again after later pushes, since growing can move the records.
    const auto* tangents = static_cast<const SVertexTangents*>(buffer.getVertices());
    EXPECT_EQ(static_cast<const SVertex&>(tangents[0]), at(1, 2, 3));
    EXPECT_EQ(tangents[0].tangent, core::vector3df(0, 0, 0));
    EXPECT_EQ(tangents[1].binormal, core::vector3df(0, 0, 0));

    vertices.push_back(SVertexTangents(at(0, 0, 0), {1, 1, 1}, {2, 2, 2}));
    vertices.setType(video::VERTEX_TANGENTS); // the same layout keeps whole records
    EXPECT_EQ(static_cast<const SVertexTangents*>(buffer.getVertices())[2].binormal, core::vector3df(2, 2, 2));
    // The second coordinates (3, 3) have no place in a tangent record and must not turn up as its
    // tangent.
    vertices.push_back(SVertexTwoCoords(at(7, 7, 7), {3, 3}));
    EXPECT_EQ(static_cast<const SVertexTangents*>(buffer.getVertices())[3].tangent, core::vector3df(0, 0, 0));

    vertices.setType(video::VERTEX_STANDARD);
    EXPECT_EQ(vertices[1], at(-1, 0, 5));
    // The four positions are (1, 2, 3), (-1, 0, 5), (0, 0, 0) and (7, 7, 7), which gives the
    // corners (-1, 0, 0) and (7, 7, 7).
    buffer.recalculateBoundingBox();
    EXPECT_EQ(buffer.getBoundingBox(), core::box3df(-1, 0, 0, 7, 7, 7));
    EXPECT_EQ(buffer.getChangedIdVertex(), 1u); // a layout change is not a change for drivers by itself
}

TEST(DynamicMeshBuffer, IndicesNarrowByTruncationAndStorageFollowsTheRequest)
{
    CDynamicMeshBuffer buffer(video::VERTEX_TWO_COORDS, video::INDEX_32_BIT);
    IIndexBuffer& indices = buffer.getIndexBuffer();
    EXPECT_EQ(indices.stride(), 4u);
    indices.push_back(70000);
    indices.push_back(3);
    // Narrowing keeps the low 16 bits: 70000 - 65536 = 4464. Writing 65537 into 16-bit storage
    // below leaves 1 in the same way.
    indices.setType(video::INDEX_16_BIT);
    EXPECT_EQ(indices[0], 4464u);
    EXPECT_EQ(indices.getLast(), 3u);
    indices.setValue(1, 65537);
    EXPECT_EQ(indices[1], 1u);

    indices.set_used(8);
    EXPECT_EQ(indices.allocated_size(), 8u);
    // Reallocating below the current size cuts elements off: of the 8 in use, 5 remain.
    indices.reallocate(5);
    EXPECT_EQ(indices.size(), 5u);
    EXPECT_EQ(indices.allocated_size(), 5u);

    buffer.setDirty(BUFFER_INDEX);
    EXPECT_EQ(buffer.getChangedIdIndex(), 2u);
    EXPECT_EQ(buffer.getChangedIdVertex(), 1u);

    // Setting the buffer already held keeps it alive.
    IVertexBuffer* held = &buffer.getVertexBuffer();
    // `held` is a plain pointer and keeps nothing alive. A setter that dropped its old reference
    // before taking the new one could destroy the buffer here.
    buffer.setVertexBuffer(held);
    EXPECT_EQ(&buffer.getVertexBuffer(), held);
    EXPECT_EQ(held->getType(), video::VERTEX_TWO_COORDS);

    // Null sources are accepted when both counts are 0, and the five indices stay.
    buffer.append(nullptr, 0, nullptr, 0);
    EXPECT_EQ(buffer.getIndexCount(), 5u);
}

// The skin buffer remembers that its box is up to date and then skips the measuring. A new buffer
// starts out marked, so the first call does measure.
TEST(SkinMeshBuffer, TheBoxFollowsMovedVerticesOnlyWhenMarked)
{
    CSkinMeshBuffer buffer;
    buffer.verticesStandard.push_back(at(1, 1, 1));
    buffer.recalculateBoundingBox();
    EXPECT_EQ(buffer.getBoundingBox(), core::box3df(1, 1, 1, 1, 1, 1));
    // A write straight into the array goes unnoticed by the buffer, so the box stays at 1 until
    // boundingBoxNeedsRecalculated is called.
    buffer.verticesStandard[0].position = {2, 2, 2};
    buffer.recalculateBoundingBox();
    EXPECT_EQ(buffer.getBoundingBox(), core::box3df(1, 1, 1, 1, 1, 1));
    buffer.boundingBoxNeedsRecalculated();
    buffer.recalculateBoundingBox();
    EXPECT_EQ(buffer.getBoundingBox(), core::box3df(2, 2, 2, 2, 2, 2));
}

// The order is standard, two coordinates, tangents. Asking for the current layout or an earlier
// one changes nothing, and each real step empties the array it leaves.
TEST(SkinMeshBuffer, ConversionsOnlyMoveForward)
{
    CSkinMeshBuffer buffer;
    for (f32 x : {1.0f, 2.0f, 3.0f})
        buffer.verticesStandard.push_back(at(x, 0, 0));
    buffer.convertTo2TCoords();
    EXPECT_EQ(buffer.getVertexType(), video::VERTEX_TWO_COORDS);
    ASSERT_EQ(buffer.getVertexCount(), 3u);
    EXPECT_TRUE(buffer.verticesStandard.empty());
    EXPECT_EQ(buffer.vertices2TCoords[2], SVertexTwoCoords(at(3, 0, 0), {0, 0}));
    // Gives the second coordinates a value that must be gone, not reused as a tangent, after the
    // step to tangents.
    buffer.vertices2TCoords[2].texCoords2 = {5, 5};

    buffer.convertTo2TCoords();
    EXPECT_EQ(buffer.getVertexType(), video::VERTEX_TWO_COORDS);
    buffer.convertToTangents();
    EXPECT_EQ(buffer.getVertexType(), video::VERTEX_TANGENTS);
    EXPECT_TRUE(buffer.vertices2TCoords.empty());
    EXPECT_EQ(buffer.verticesTangents[2], SVertexTangents(at(3, 0, 0), {0, 0, 0}, {0, 0, 0}));
    buffer.convertTo2TCoords();
    EXPECT_EQ(buffer.getVertexType(), video::VERTEX_TANGENTS);
}

TEST(Mesh, BoxIsTheUnionOfItsBuffersAndMaterialsFindTheLastMatch)
{
    RefPtr<CMesh> mesh = makeRef<CMesh>();
    EXPECT_EQ(mesh->getBoundingBox(), UnitBox);
    mesh->recalculateBoundingBox();
    EXPECT_EQ(mesh->getBoundingBox(), ZeroBox);

    RefPtr<CMeshBuffer<SVertex>> a = makeRef<CMeshBuffer<SVertex>>(), b = makeRef<CMeshBuffer<SVertex>>();
    a->setBoundingBox({0, 0, 0, 1, 1, 1});
    // Reaches below the other box in X and above it in Y, so neither box alone equals the union: X
    // -2 to 1, Y 0 to 3, Z 0 to 1.
    b->setBoundingBox({-2, 0.5f, 0, 0, 3, 0.5f});
    mesh->addMeshBuffer(a);
    mesh->addMeshBuffer(b);
    mesh->addMeshBuffer(nullptr);
    ASSERT_EQ(mesh->getMeshBufferCount(), 2u);
    mesh->recalculateBoundingBox();
    EXPECT_EQ(mesh->getBoundingBox(), core::box3df(-2, 0, 0, 1, 3, 1));

    // Both buffers still have the default material and so both match; the one added last wins.
    EXPECT_EQ(mesh->getMeshBuffer(video::SMaterial()), b.get());
    video::SMaterial other;
    other.Shininess = 3;
    EXPECT_EQ(mesh->getMeshBuffer(other), nullptr);

    mesh->setMaterialFlag(video::MATERIAL_FLAG_WIREFRAME, true);
    EXPECT_TRUE(a->getMaterial().Wireframe && b->getMaterial().Wireframe);

    // One reference is the local `a`, the other the mesh's. clear must give the second back.
    EXPECT_EQ(a->getReferenceCount(), 2);
    mesh->clear();
    EXPECT_EQ(mesh->getMeshBufferCount(), 0u);
    EXPECT_EQ(mesh->getBoundingBox(), ZeroBox);
    EXPECT_EQ(a->getReferenceCount(), 1);
}

TEST(FrameListMesh, AnswersForFrameZeroAndReachesEveryFrame)
{
    // Without frames there is no frame 0 to ask, so the queries answer with null, zero or the zero
    // box.
    RefPtr<CFrameListMesh> empty = makeRef<CFrameListMesh>();
    EXPECT_EQ(empty->getFrameCount(), 0u);
    EXPECT_EQ(empty->getAnimationSpeed(), 25.0f);
    EXPECT_EQ(empty->getMeshType(), ANIMATED_MESH_UNKNOWN);
    EXPECT_EQ(empty->getBoundingBox(), ZeroBox);
    EXPECT_EQ(empty->getMesh(0), nullptr);
    EXPECT_EQ(empty->getMeshBufferCount(), 0u);
    EXPECT_EQ(empty->getMeshBuffer(0), nullptr);

    RefPtr<CMesh> mesh = makeRef<CMesh>();
    mesh->addMeshBuffer(makeRef<CMeshBuffer<SVertex>>());
    mesh->addMeshBuffer(makeRef<CMeshBuffer<SVertex>>());
    mesh->setBoundingBox({1, 2, 3, 4, 5, 6});
    // The constructor already stores the mesh as frame 0, so addMesh makes it frame 1 too. The
    // buffer count stays 2, that of frame 0, and is not summed over frames.
    RefPtr<CFrameListMesh> animated = makeRef<CFrameListMesh>(mesh.get(), ANIMATED_MESH_OBJ);
    animated->addMesh(mesh);
    EXPECT_EQ(animated->getFrameCount(), 2u);
    EXPECT_EQ(animated->getMeshBufferCount(), 2u);
    EXPECT_EQ(animated->getBoundingBox(), mesh->getBoundingBox());
    EXPECT_EQ(animated->getMesh(1, 255, -1, -1), mesh.get());
    EXPECT_EQ(animated->getMesh(2), nullptr);
    EXPECT_EQ(animated->getMeshType(), ANIMATED_MESH_OBJ);

    animated->setDirty(BUFFER_VERTEX);
    EXPECT_EQ(mesh->getMeshBuffer(0)->getChangedIdVertex(), 3u); // once through each frame
}

TEST(FrameListMesh, RefusesAFrameThatWouldHoldItself)
{
    test::CapturingLogger log;
    RefPtr<CMesh> mesh = makeRef<CMesh>();
    mesh->addMeshBuffer(makeRef<CMeshBuffer<SVertex>>());
    RefPtr<CFrameListMesh> inner = makeRef<CFrameListMesh>(mesh.get());
    RefPtr<CFrameListMesh> outer = makeRef<CFrameListMesh>(inner.get());
    outer->addMesh(inner.get()); // twice the same frame is no cycle

    // Itself, and a frame list that holds it.
    inner->addMesh(inner.get());
    inner->addMesh(outer.get());
    outer->addMesh(outer.get());
    EXPECT_EQ(inner->getFrameCount(), 1u);
    EXPECT_EQ(outer->getFrameCount(), 2u);
    EXPECT_EQ(log.levels, (std::vector<ELogLevel>{LOG_WARNING, LOG_WARNING, LOG_WARNING}));
    EXPECT_EQ(outer->getMeshBufferCount(), 1u);
    outer->setDirty(BUFFER_VERTEX);
    EXPECT_EQ(mesh->getMeshBuffer(0)->getChangedIdVertex(), 3u); // once through each way to the mesh
    // The local reference and the two frames of `outer` make 3, so the refused calls left no
    // reference behind.
    EXPECT_EQ(inner->getReferenceCount(), 3);
}

} // namespace
} // namespace kel::scene
