/*
 * Checks the level loader from end to end: levels are built in memory, loaded through one fixture,
 * and the resulting mesh parts, materials, shaders and log messages are compared with worked-out
 * values. Loader parameters are set by feeding the loader a parameter file, and they stay in force
 * for later loads of the same test, so the order of these calls matters. Pictures and scripts have
 * to be written before the first load, which mounts the test folder. Many levels name textures
 * that do not exist; their faces land in the unresolved part, which can be inspected only while
 * cleaning is off.
 */
#include "scene/formats/bsp/CBSPLevelMesh.h"
#include "scene/formats/bsp/CBSPMeshLoader.h"

#include "../LevelScene.h"
#include "ArchiveTesting.h"
#include "BSPLevelBuilder.h"
#include "CapturingLogger.h"
#include "MemoryFiles.h"
#include "PakFixture.h"
#include "kel/io/IReadFile.h"
#include "kel/scene/CMeshBuffer.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/IImage.h"
#include "kel/video/ITexture.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

using namespace kel;
using namespace kel::scene;
using test::BSPFace;
using test::BSPLevelBuilder;
using test::BSPVertex;
using Buffer = CMeshBuffer<video::SVertexTwoCoords>;

namespace
{

// Takes file axes. The loader swaps the last two, so (1, 2, 3) here is expected as (1, 3, 2) in
// the mesh.
BSPVertex vertexAt(f32 x, f32 y, f32 z)
{
    BSPVertex vertex;
    vertex.position = {x, y, z};
    return vertex;
}

// A unit square from `x` to `x + 1` in the file's plane z = 0. Callers step `x` by 2 to keep
// squares apart, and the offset shows up in the bounding boxes they check.
std::vector<BSPVertex> square(f32 x = 0)
{
    return {vertexAt(x, 0, 0), vertexAt(x + 1, 0, 0), vertexAt(x + 1, 1, 0), vertexAt(x, 1, 0)};
}

// A grid of control points in the plane z = 0, point (c, r) at (c, r, 0) with its texture coordinates.
std::vector<BSPVertex> grid(s32 width, s32 height)
{
    // Row by row, the order `addPatch` expects: in a grid 3 wide, point (c, r) has index r * 3 +
    // c.
    std::vector<BSPVertex> points;
    for (s32 r = 0; r < height; ++r)
        for (s32 c = 0; c < width; ++c)
        {
            BSPVertex point = vertexAt(f32(c), f32(r), 0);
            point.surface = {f32(c), f32(r)};
            points.push_back(point);
        }
    return points;
}

// Fixture with a loader of its own beside the one the scene manager uses. Parameters set here
// therefore do not reach levels loaded through `scene`, and the other way round.
struct Level : test::LevelScene
{
    RefPtr<CBSPMeshLoader> loader = makeRef<CBSPMeshLoader>(scene.get(), fileSystem.get());

    // Stays false when mounting fails, so the next load tries again; once true, the short circuit
    // in `mount` keeps the folder from being added twice.
    bool mounted = false;

    void mount() { mounted = mounted || fileSystem->addArchive(folder / "", true, false, io::ARCHIVE_FOLDER); }
    RefPtr<CBSPLevelMesh> load(const BSPLevelBuilder& level, const c8* name = "test.bsp")
    {
        return load(level.bytes(), name);
    }
    // The folder is mounted at the first load, once the test has written its files.
    RefPtr<CBSPLevelMesh> load(const std::vector<u8>& bytes, const c8* name = "test.bsp")
    {
        mount();
        // The file is held in a local so that it outlives the call to the loader. A refused level
        // gives a null mesh, which passes through the cast and comes back as an empty pointer.
        auto file = test::readFile(bytes, name);
        IAnimatedMesh* mesh = loader->createMesh(file.get());
        return adopt(dynamic_cast<CBSPLevelMesh*>(mesh));
    }
    // Feeds the record to the loader as a file of the given length; fewer than 120 bytes make a
    // cut file. A null result is the success case here, since a parameter file changes the loader
    // and yields no mesh.
    void setParameters(const quake3::SLevelParameters& parameters, size_t bytes = 120)
    {
        std::vector<u8> image = imageOf(parameters);
        image.resize(bytes);
        EXPECT_EQ(loader->createMesh(test::readFile(image, "levelparameter.cfg").get()), nullptr);
    }
    // The bytes of "levelparameter.cfg": the record as it lies in memory.
    static std::vector<u8> imageOf(const quake3::SLevelParameters& parameters)
    {
        // The record is copied byte for byte, so it must be trivially copyable and at least 120
        // bytes long. Fields take this machine's byte order.
        std::vector<u8> image(120);
        std::memcpy(image.data(), &parameters, 120);
        return image;
    }
};

// Every index of every buffer names a vertex of its buffer.
void expectIndicesInRange(IMesh* mesh)
{
    for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
    {
        const IMeshBuffer* buffer = mesh->getMeshBuffer(b);
        const u16* indices = static_cast<const u16*>(buffer->getIndices());
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller's
        // later checks still run.
        for (u32 i = 0; i < buffer->getIndexCount(); ++i)
            ASSERT_LT(indices[i], buffer->getVertexCount());
    }
}

} // namespace

TEST_F(Level, LoaderTakesItsThreeExtensions)
{
    // Case is ignored and only the last extension counts, so "a.b.Shader" passes.
    for (const c8* name : {"x.BSP", "a.b.Shader", "c.cfg", "maps/level.bsp"})
        EXPECT_TRUE(loader->isLoadableExtension(name)) << name;
    // A bare "bsp" has no dot and so no extension; "x.bspx" shows that the extension must match
    // whole, not just begin right.
    for (const c8* name : {"bsp", "x.bspx", "x.", "x.txt"})
        EXPECT_FALSE(loader->isLoadableExtension(name)) << name;
}

TEST_F(Level, HeaderNamesTheFormatAndVersion)
{
    struct Case
    {
        const c8* identifier;
        s32 version;
        bool accepted;
    };
    // A version counts only together with its identifier: 46 is accepted for IBSP but not for
    // RBSP, and 1 the other way round.
    for (const Case& c : {Case{"IBSP", 46, true}, Case{"IBSP", 47, true}, Case{"RBSP", 1, true}, Case{"IBSP", 1, false},
                          Case{"RBSP", 46, false}, Case{"VBSP", 46, false}})
    {
        BSPLevelBuilder level;
        level.identifier = c.identifier;
        level.version = c.version;
        level.textures = {"textures/base/metal"};
        level.addPolygon(square());
        test::CapturingLogger log;
        EXPECT_EQ(load(level) != nullptr, c.accepted) << c.identifier << c.version;
        // Checked in both directions: the message must appear on refusal and must be absent when
        // the level loads.
        EXPECT_EQ(log.saw("Could not load .bsp file, unknown header."), !c.accepted);
    }
}

TEST_F(Level, PolygonBecomesOneBufferOfPartZeroInEngineAxes)
{
    writePicture("textures/base/metal.tga");
    BSPLevelBuilder level;
    level.textures = {"textures/base/metal"};
    std::vector<BSPVertex> corners = square(100);
    // Only the first corner gets unusual values, each chosen to show one conversion. The other
    // corners keep the defaults, so the plain square still gives the expected fan.
    corners[0].position = {1, 2, 3};
    corners[0].normal = {0, 0, 2};
    corners[0].color = {200, 10, 0, 128};
    corners[0].surface = {0.25f, 0.5f};
    corners[0].lightmap = {0.75f, 1};
    level.addPolygon(corners);
    level.addPolygon(square(200));
    auto mesh = load(level);
    ASSERT_TRUE(mesh);

    EXPECT_EQ(mesh->getFrameCount(), 1u);
    EXPECT_EQ(mesh->getMeshType(), ANIMATED_MESH_BSP);
    IMesh* geometry = mesh->getMesh(quake3::EMP_GEOMETRY);
    ASSERT_EQ(geometry->getMeshBufferCount(), 1u);
    for (u32 part = 1; part < quake3::EMP_COUNT; ++part)
        EXPECT_EQ(mesh->getMesh(s32(part))->getMeshBufferCount(), 0u);
    // Index 5 lies past the last part and must give null, while an empty part gives a mesh without
    // buffers.
    EXPECT_EQ(mesh->getMesh(5), nullptr);

    Buffer& b = buffer(geometry, 0);
    ASSERT_EQ(b.getVertexCount(), 8u);
    // Both polygons share texture and lightmap, so they merge. The second one's indices 0 to 3 are
    // moved up by the 4 vertices already in the buffer and become 4 to 7.
    EXPECT_EQ(std::vector<u16>(b.indices.begin(), b.indices.end()),
              (std::vector<u16>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    const video::SVertexTwoCoords& v = b.vertices[0];
    EXPECT_EQ(v.position, core::vector3df(1, 3, 2));
    // The normal (0, 0, 2) has its axes swapped like a position and is brought to length 1.
    EXPECT_EQ(v.normal, core::vector3df(0, 1, 0));
    // Red 200 * 4 is limited to 255, green 10 * 4 is 40 (0x28), blue stays 0, and alpha 128 (0x80)
    // is not scaled.
    EXPECT_EQ(v.color.color, 0x80FF2800u);
    EXPECT_EQ(v.texCoords, core::vector2df(0.25f, 0.5f));
    EXPECT_EQ(v.texCoords2, core::vector2df(0.75f, 1));

    const video::SMaterial& material = b.getMaterial();
    ASSERT_NE(material.TextureLayer[0].Texture, nullptr);
    EXPECT_EQ(material.MaterialType, video::MATERIAL_SOLID);
    EXPECT_FALSE(material.Lighting);
    // -1 means no shader. Shaded buffers carry their shader's index in this field, as the shader
    // test further down reads it back.
    EXPECT_EQ(material.MaterialTypeParam2, -1.0f);
    EXPECT_EQ(b.getHardwareMappingHintVertex(), HARDWARE_MAPPING_STATIC);

    // The level's box reaches from the origin, since the always empty part counts, to the geometry.
    EXPECT_EQ(mesh->getBoundingBox().MinEdge, core::vector3df(0, 0, 0));
    // X comes from the square at 200, whose right edge is 201; Y 3 and Z 2 come from the moved
    // corner (1, 2, 3) after the swap.
    EXPECT_EQ(mesh->getBoundingBox().MaxEdge, core::vector3df(201, 3, 2));
    EXPECT_EQ(b.getBoundingBox().MinEdge, core::vector3df(1, 0, 0));
}

TEST_F(Level, LightmapsBecomeTexturesNamedAfterTheFile)
{
    BSPLevelBuilder level;
    level.textures = {"textures/none"};
    // One block is 128 * 128 pixels of three bytes, 49152 in all, so this makes three lightmaps.
    level.lightmaps.assign(3 * 49152, 0);
    level.lightmaps[49152] = 77; // the first byte of the second block: its red
    // Of the three indices only 1 names an existing block. The other two, one negative and one
    // just past the end, must be treated alike, which lets their faces merge.
    level.addPolygon(square(), 0, 1);
    level.addPolygon(square(2), 0, -3);
    level.addPolygon(square(4), 0, 3);
    quake3::SLevelParameters parameters;
    // The texture has no picture, so with cleaning on the buffers checked below would be removed.
    parameters.cleanMeshes = 0;
    setParameters(parameters);
    auto mesh = load(level, "maps/20kdm2.bsp");
    ASSERT_TRUE(mesh);

    for (s32 i = 0; i < 3; ++i)
    {
        // The name is built from the level's file name and the block number, which keeps lightmaps
        // of different levels apart in the driver's shared texture list.
        video::ITexture* texture = driver->findTexture(core::format("maps/20kdm2.bsp.lightmap.%d", i));
        ASSERT_NE(texture, nullptr) << i;
        EXPECT_EQ(texture->getOriginalSize(), core::dimension2du(128, 128));
    }
    IMesh* unresolved = mesh->getMesh(quake3::EMP_UNRESOLVED);
    ASSERT_EQ(unresolved->getMeshBufferCount(), 2u);
    const video::SMaterial& lit = buffer(unresolved, 0).getMaterial();
    EXPECT_EQ(lit.MaterialType, video::MATERIAL_LIGHTMAP_M4);
    EXPECT_EQ(lit.TextureLayer[1].Texture, driver->findTexture("maps/20kdm2.bsp.lightmap.1"));
    // 77 with its low three bits cleared is 72: the comparison asks only for the upper five bits
    // of red.
    EXPECT_EQ(redOfFirstPixel(lit.TextureLayer[1].Texture), 77u & ~7u);
    // Lightmap indices -3 and 3 lie outside the lump: no lightmap, the plain material type.
    EXPECT_EQ(buffer(unresolved, 1).getMaterial().MaterialType, video::MATERIAL_SOLID);
    EXPECT_EQ(buffer(unresolved, 1).getVertexCount(), 8u);

    // One byte short of a block: no lightmap at all.
    level.lightmaps.assign(49151, 0);
    // Keeps just the first face; the vertices of the others stay in the lump unused. The new file
    // name below matters too, because the textures of the first load can still be found in the
    // driver.
    level.faces.resize(1);
    level.faces[0].lightmap = 0;
    mesh = load(level, "short.bsp");
    ASSERT_TRUE(mesh);
    EXPECT_EQ(buffer(mesh->getMesh(quake3::EMP_UNRESOLVED), 0).getMaterial().MaterialType, video::MATERIAL_SOLID);
    EXPECT_EQ(driver->findTexture("short.bsp.lightmap.0"), nullptr);
}

TEST_F(Level, OnlyMergeOneSharesBuffers)
{
    // Merging is switched on by the value 1 alone, not by any nonzero value: 2 must keep three
    // buffers, just as 0 does.
    for (const auto& [merge, buffers] : {std::pair{1, 1u}, std::pair{0, 3u}, std::pair{2, 3u}})
    {
        quake3::SLevelParameters parameters;
        parameters.mergeBuffers = merge;
        parameters.cleanMeshes = 0;
        setParameters(parameters);
        BSPLevelBuilder level;
        level.textures = {"textures/none"};
        // Three faces with the same texture and lightmap, so nothing but the parameter can keep
        // them apart.
        for (f32 x : {0.0f, 2.0f, 4.0f})
            level.addPolygon(square(x));
        auto mesh = load(level);
        ASSERT_TRUE(mesh);
        IMesh* unresolved = mesh->getMesh(quake3::EMP_UNRESOLVED);
        ASSERT_EQ(unresolved->getMeshBufferCount(), buffers) << merge;
        expectIndicesInRange(unresolved);
    }
}

TEST_F(Level, UntexturedFacesGoToPartFourOrAreCleanedFromPartZero)
{
    BSPLevelBuilder level;
    level.textures = {"textures/none"};
    // The lump holds one name, so index 5 has none. The face is not refused but handled like the
    // next one, whose name has no picture, and both share one buffer.
    level.addPolygon(square(), 5); // a texture index outside the lump
    level.addPolygon(square(2), 0);
    for (s32 clean : {0, 1})
    {
        quake3::SLevelParameters parameters;
        parameters.cleanMeshes = clean;
        setParameters(parameters);
        auto mesh = load(level);
        ASSERT_TRUE(mesh);
        // With cleaning on, the unresolved part loses its buffer as well, so the untextured faces
        // appear in neither part.
        EXPECT_EQ(mesh->getMesh(quake3::EMP_UNRESOLVED)->getMeshBufferCount(), clean ? 0u : 1u);
        EXPECT_EQ(mesh->getMesh(quake3::EMP_GEOMETRY)->getMeshBufferCount(), 0u);
    }
}

TEST_F(Level, FogFacesAreCopiedIntoTheFogPart)
{
    writePicture("textures/base/metal.tga");
    BSPLevelBuilder level;
    level.textures = {"textures/base/metal"};
    // A fog's shader name is tried as a script file, which must never open a device.
    level.fogs = {"textures/fog/thick", "/dev/zero"};
    level.addPolygon(square());
    level.faces.back().fog = 0;
    level.addPolygon(square(2));
    level.faces.back().fog = 7; // beyond the fog lump, as real flares have it: still a fog copy
    // A billboard with an empty vertex range: although it has a fog, it must add nothing to the
    // vertex counts below.
    BSPFace billboard;
    billboard.type = 4;
    billboard.fog = 0;
    level.faces.push_back(billboard);
    quake3::SLevelParameters parameters;
    parameters.cleanMeshes = 0;
    setParameters(parameters);
    auto mesh = load(level);
    ASSERT_TRUE(mesh);

    ASSERT_EQ(mesh->getFogs().size(), 2u);
    // Neither fog name leads to a shader, which -1 records. The fog entries are kept all the same,
    // so fog numbers in the faces still match.
    EXPECT_EQ(mesh->getFogs()[0].shaderIndex, -1);
    EXPECT_EQ(mesh->getFogs()[1].shaderIndex, -1);
    IMesh* fog = mesh->getMesh(quake3::EMP_FOG);
    ASSERT_EQ(fog->getMeshBufferCount(), 1u);
    // The copies of both squares merge into one buffer of 4 + 4 vertices, although one of the fog
    // indices is not in the lump.
    EXPECT_EQ(fog->getMeshBuffer(0)->getVertexCount(), 8u);
    const video::SMaterial& material = fog->getMeshBuffer(0)->getMaterial();
    EXPECT_FALSE(material.ZWriteEnable);
    EXPECT_FALSE(material.BackfaceCulling);
    EXPECT_EQ(material.TextureLayer[0].Texture, nullptr);
    // The fog part holds copies, so the geometry part must still have all eight vertices.
    EXPECT_EQ(mesh->getMesh(quake3::EMP_GEOMETRY)->getMeshBuffer(0)->getVertexCount(), 8u);
}

TEST_F(Level, PatchesTessellateIntoSubPatchGrids)
{
    struct Case
    {
        s32 width, height, level;
        u32 vertices, indices;
    };
    // A w x h grid has (w - 1) / 2 by (h - 1) / 2 sub-patches, rounded down, each with (level +
    // 1)² vertices and level² * 6 indices. So 3 x 3 at 8 gives 81 and 384, and 5 x 3 at 2 gives 2
    // * 9 and 2 * 24. A 4 x 4 grid still has one sub-patch, while 1 x 3 and 3 x 2 have none.
    for (const Case& c : {Case{3, 3, 8, 81, 384}, Case{5, 3, 2, 18, 48}, Case{3, 3, 1, 4, 6}, Case{4, 4, 1, 4, 6},
                          Case{1, 3, 8, 0, 0}, Case{3, 2, 8, 0, 0}})
    {
        quake3::SLevelParameters parameters;
        parameters.tessellation = c.level;
        parameters.cleanMeshes = 0;
        setParameters(parameters);
        BSPLevelBuilder level;
        level.textures = {"textures/none"};
        level.addPatch(c.width, c.height, grid(c.width, c.height));
        auto mesh = load(level);
        ASSERT_TRUE(mesh);
        // The buffer must exist even for the grids without a sub-patch; cleaning is off, so the
        // empty one stays.
        Buffer& b = buffer(mesh->getMesh(quake3::EMP_UNRESOLVED), 0);
        EXPECT_EQ(b.getVertexCount(), c.vertices) << c.width << "x" << c.height << " at " << c.level;
        EXPECT_EQ(b.getIndexCount(), c.indices) << c.width << "x" << c.height << " at " << c.level;
        expectIndicesInRange(mesh->getMesh(quake3::EMP_UNRESOLVED));
        if (c.level == 1 && c.width == 3)
        {
            // The corners of the control grid, in rows, and the triangles (0, 2, 3) and (0, 3, 1).
            EXPECT_EQ(b.vertices[1].position, core::vector3df(2, 0, 0));
            EXPECT_EQ(b.vertices[2].position, core::vector3df(0, 0, 2));
            EXPECT_EQ(std::vector<u16>(b.indices.begin(), b.indices.end()), (std::vector<u16>{0, 2, 3, 0, 3, 1}));
        }
        if (c.width == 5)
        {
            // The first sub-patch takes indices 0 to 23 and vertices 0 to 8. The second one's
            // indices must therefore start at vertex 9, which shows that sub-patches do not share
            // their common edge.
            EXPECT_EQ(*std::min_element(b.indices.begin() + 24, b.indices.end()), 9u);
        }
    }
}

TEST_F(Level, PatchPointsLieOnTheBiquadraticSurface)
{
    // Control heights h(c, r) = c * r over a 3 x 3 grid: the surface's height at (u, v) is 4 u v.
    std::vector<BSPVertex> points = grid(3, 3);
    for (BSPVertex& point : points)
    {
        // Height is the file's third coordinate, so it is read back as Y below. The centre point
        // (1, 1) gets height 1 and the far corner (2, 2) gets 4.
        point.position[2] = point.position[0] * point.position[1];
        point.color = {100, 50, 10, 128};
    }
    BSPLevelBuilder level;
    level.textures = {"textures/none"};
    level.addPatch(3, 3, points);
    quake3::SLevelParameters parameters;
    parameters.cleanMeshes = 0;
    parameters.tessellation = 4;
    setParameters(parameters);
    auto mesh = load(level);
    ASSERT_TRUE(mesh);
    Buffer& b = buffer(mesh->getMesh(quake3::EMP_UNRESOLVED), 0);
    // Tessellation 4 gives 5 x 5 points. They are stored in rows, so point (k, j) sits at j * 5 +
    // k.
    ASSERT_EQ(b.getVertexCount(), 25u);
    for (u32 j = 0; j < 5; ++j)
        for (u32 k = 0; k < 5; ++k)
        {
            const video::SVertexTwoCoords& v = b.vertices[j * 5 + k];
            // Dividing by 4 spans 0 to 1 over the five points. At k = j = 4 the expected position
            // is X 2, Z 2 and Y 4, the last control point.
            const f32 u = f32(k) / 4, w = f32(j) / 4;
            EXPECT_NEAR(v.position.X, 2 * u, 1e-5f);
            EXPECT_NEAR(v.position.Z, 2 * w, 1e-5f);
            EXPECT_NEAR(v.position.Y, 4 * u * w, 1e-5f);
            EXPECT_NEAR(v.texCoords.X, 2 * u, 1e-5f);
            // Red 100 x 4 is limited to 255; the others are multiplied; alpha stays.
            EXPECT_EQ(v.color.color, 0x80FFC828u);
        }
}

TEST_F(Level, BuffersSplitBeforeSixteenBitIndicesWrap)
{
    // Two sub-patches of 256 x 256 vertices each fill two buffers; polygons of 40000 vertices take one each.
    quake3::SLevelParameters parameters;
    parameters.cleanMeshes = 0;
    // 255 steps give 256 * 256 = 65536 vertices per sub-patch, whose highest index 65535 is the
    // largest a u16 can hold. One more vertex in the same buffer would wrap.
    parameters.tessellation = 255;
    setParameters(parameters);
    BSPLevelBuilder level;
    level.textures = {"textures/none"};
    level.addPatch(5, 3, grid(5, 3));
    // All points lie on one line, so the triangles have no area; only the counts matter here. Two
    // such fans together need 80000 vertices, too many for one buffer.
    std::vector<BSPVertex> fan(40000);
    for (size_t i = 0; i < fan.size(); ++i)
        fan[i] = vertexAt(f32(i), 0, 0);
    level.addPolygon(fan);
    level.addPolygon(fan);
    auto mesh = load(level);
    ASSERT_TRUE(mesh);
    IMesh* unresolved = mesh->getMesh(quake3::EMP_UNRESOLVED);
    ASSERT_EQ(unresolved->getMeshBufferCount(), 4u);
    for (u32 i = 0; i < 4; ++i)
    {
        EXPECT_EQ(unresolved->getMeshBuffer(i)->getVertexCount(), i < 2 ? 65536u : 40000u);
        // Equal materials prove that the split comes from the vertex count and not from a
        // difference that would forbid merging anyway.
        EXPECT_EQ(unresolved->getMeshBuffer(i)->getMaterial(), unresolved->getMeshBuffer(0)->getMaterial());
    }
    expectIndicesInRange(unresolved);
    // A fan of 40000 corners has 39998 triangles. The last one starts at 3 * 39997 and ends in
    // corner 39999, which also shows that its indices start from zero in the new buffer.
    EXPECT_EQ(buffer(unresolved, 3).indices[3 * 39997 + 2], 39999u);
}

TEST_F(Level, DamagedReferencesAreRefusedWithAReason)
{
    // The undamaged level has 2 faces, 13 vertices (4 for the polygon, 9 for the patch) and 6 mesh
    // vertices. The damages below are measured against these counts. Each case starts from a fresh
    // copy, so damages never add up.
    const auto base = []
    {
        BSPLevelBuilder level;
        level.textures = {"textures/none"};
        level.addPolygon(square());
        level.addPatch(3, 3, grid(3, 3));
        return level;
    };
    using Damage = void (*)(BSPLevelBuilder&);
    // `damage` is a plain function pointer, so the lambdas in the table must not capture anything.
    struct Case
    {
        const c8* reason;
        Damage damage;
    };
    // Most cases step just past a limit: faces 1 and 2 when there are two, or 7 mesh vertices out
    // of 6. Mesh vertex 4 does exist in the vertex lump but belongs to the patch, so it must be
    // checked against its face's 4 vertices. A patch 5 wide needs 15 points and has 9; height
    // 0x40000000 times 3 no longer fits a signed 32-bit product.
    for (const Case& c :
         {
             Case{"model's faces",
                  [](BSPLevelBuilder& l) {
                      l.models = {{1, 2}};
                  }},
             Case{"model's faces",
                  [](BSPLevelBuilder& l) {
                      l.models = {{-1, 1}};
                  }},
             Case{"face's vertices", [](BSPLevelBuilder& l) { l.faces[0].vertexCount = 100; }},
             Case{"face's vertices", [](BSPLevelBuilder& l) { l.faces[0].firstVertex = -1; }},
             Case{"mesh vertices lie", [](BSPLevelBuilder& l) { l.faces[0].meshVertexCount = 7; }},
             Case{"mesh vertex lies outside its face", [](BSPLevelBuilder& l) { l.meshVertices[1] = 4; }},
             Case{"mesh vertex lies outside its face", [](BSPLevelBuilder& l) { l.meshVertices[1] = -1; }},
             Case{"patch's control points", [](BSPLevelBuilder& l) { l.faces[1].patchWidth = 5; }},
             Case{"patch's control points", [](BSPLevelBuilder& l) { l.faces[1].patchHeight = -3; }},
             Case{"patch's control points", [](BSPLevelBuilder& l) { l.faces[1].patchHeight = 0x40000000; }},
         })
    {
        BSPLevelBuilder level = base();
        c.damage(level);
        test::CapturingLogger log;
        EXPECT_FALSE(load(level)) << c.reason;
        // The reason is checked as well as the refusal, so a level turned down by some other check
        // does not pass.
        EXPECT_TRUE(log.saw(c.reason)) << c.reason;
    }

    // Lumps that lie outside the file, and no model at all.
    const std::vector<u8> bytes = base().bytes();
    struct Patch
    {
        size_t offset;
        u32 value;
        const c8* reason;
    };
    // A directory entry is an offset followed by a length at + 4. The cases move a filled lump to
    // the end of the file, give a length whose sum with the offset passes the signed 32-bit range,
    // set an offset that is negative when signed, and leave 39 bytes where one model record takes
    // 40.
    for (const Patch& p : {Patch{BSPLevelBuilder::directoryEntry(10), u32(bytes.size()), "lies outside the file"},
                           Patch{BSPLevelBuilder::directoryEntry(13) + 4, 0x7FFFFFFFu, "lies outside the file"},
                           Patch{BSPLevelBuilder::directoryEntry(1), 0x80000000u, "lies outside the file"},
                           Patch{BSPLevelBuilder::directoryEntry(7) + 4, 39, "holds no model"}})
    {
        test::ByteBuilder damaged;
        damaged.raw(bytes).patch32(p.offset, p.value);
        test::CapturingLogger log;
        EXPECT_FALSE(load(damaged.bytes())) << p.reason;
        EXPECT_TRUE(log.saw(p.reason)) << p.reason;
    }
    // A cut header, directory or file.
    for (size_t size : {size_t(0), size_t(7), size_t(100), bytes.size() - 1})
    {
        test::CapturingLogger log;
        EXPECT_FALSE(load(std::vector<u8>(bytes.begin(), bytes.begin() + std::ptrdiff_t(size)))) << size;
        EXPECT_TRUE(log.saw("Could not load .bsp file")) << size;
    }
}

TEST_F(Level, OddButRealFieldsStillLoad)
{
    BSPLevelBuilder level;
    level.textures = {"textures/none"};
    std::vector<BSPVertex> corners = square();
    // A position and a normal that are not numbers come from the file as they are; the level must
    // load in spite of them.
    corners[1].position[0] = std::nanf("");
    corners[2].normal = {std::nanf(""), 0, 0};
    level.addPolygon(corners, 0, -3);
    BSPFace unbuilt; // a billboard's ranges are never looked at
    unbuilt.type = 4;
    unbuilt.firstVertex = 1000;
    unbuilt.vertexCount = -5;
    level.faces.push_back(unbuilt);
    std::vector<u8> bytes = level.bytes();
    // An empty lump pointing anywhere, a lump that is not read pointing outside, no 18th directory entry.
    test::ByteBuilder patched;
    // Lump 14 holds the lightmaps, which this level leaves empty. With length 0 its offset must
    // not count as lying outside the file.
    patched.raw(bytes).patch32(BSPLevelBuilder::directoryEntry(14), 0x7FFFFFF0u);
    patched.patch32(BSPLevelBuilder::directoryEntry(16), 0xFFFFFFFFu);
    patched.patch32(BSPLevelBuilder::directoryEntry(16) + 4, 1000000);
    auto mesh = load(patched.bytes());
    ASSERT_TRUE(mesh);
    expectIndicesInRange(mesh->getMesh(quake3::EMP_GEOMETRY));
}

TEST_F(Level, LumpsInTheMachinesOwnOrderWhenSwappingIsOff)
{
    quake3::SLevelParameters parameters;
    // Belongs together with `littleEndian = false` below: the loader takes words as they lie, and
    // the builder writes them in this machine's order. On a big-endian machine, changing just one
    // of the two would scramble every number.
    parameters.swapLumps = 0;
    parameters.cleanMeshes = 0;
    setParameters(parameters);
    BSPLevelBuilder level;
    level.littleEndian = false;
    level.textures = {"textures/none"};
    std::vector<BSPVertex> corners = square();
    corners[0].position = {1, 2, 3};
    corners[0].color = {1, 2, 3, 4};
    level.addPolygon(corners);
    auto mesh = load(level);
    ASSERT_TRUE(mesh);
    Buffer& b = buffer(mesh->getMesh(quake3::EMP_UNRESOLVED), 0);
    EXPECT_EQ(b.vertices[0].position, core::vector3df(1, 3, 2));
    // Colour bytes have no order to swap: 1, 2 and 3 are multiplied by 4 to 4, 8 and 12, and alpha
    // keeps its 4.
    EXPECT_EQ(b.vertices[0].color.color, 0x0404080Cu);
}

TEST_F(Level, ParameterFileSetsLaterLevels)
{
    BSPLevelBuilder level;
    level.textures = {"textures/none"};
    level.addPatch(3, 3, grid(3, 3));
    const auto patchVertices = [&]
    {
        auto mesh = load(level);
        // A level that fails to load counts as 0 vertices, which matches none of the expected
        // counts and so shows up as a failed comparison instead of a crash.
        return mesh ? mesh->getMesh(quake3::EMP_UNRESOLVED)->getMeshBuffer(0)->getVertexCount() : 0u;
    };
    quake3::SLevelParameters parameters;
    parameters.cleanMeshes = 0;
    // Values are limited to 1 to 255 and the patch then has (n + 1)² vertices: 4 gives 25, both 0
    // and -7 become 1 and give 4, and 1000 becomes 255 and gives 65536.
    for (const auto& [tessellation, vertices] :
         {std::pair{4, 25u}, std::pair{0, 4u}, std::pair{-7, 4u}, std::pair{1000, 65536u}})
    {
        parameters.tessellation = tessellation;
        setParameters(parameters);
        EXPECT_EQ(loader->getParameters().tessellation, std::clamp(tessellation, 1, 255));
        EXPECT_EQ(patchVertices(), vertices) << tessellation;
    }

    // A short file replaces only the bytes it holds; a directory name without end is cut to 63 characters.
    quake3::SLevelParameters changed = loader->getParameters();
    changed.tessellation = 2;
    changed.verbose = 5;
    // The tessellation lies within the first 16 bytes and `verbose` behind them. The first is
    // therefore replaced while the second keeps the 0 it had, not the 5 in the record.
    setParameters(changed, 16);
    EXPECT_EQ(loader->getParameters().tessellation, 2);
    EXPECT_EQ(loader->getParameters().verbose, 0);
    // Fills all 64 characters and so overwrites the terminator. The loader has to put one in the
    // last place, otherwise strlen below would run on into the next bytes.
    std::memset(changed.scriptDir, 'x', 64);
    setParameters(changed);
    EXPECT_EQ(std::strlen(loader->getParameters().scriptDir), 63u);
}

TEST_F(Level, ParameterFileIsKnownByItsOwnNameWhereverItLies)
{
    quake3::SLevelParameters parameters;
    parameters.cleanMeshes = 0;

    // As an application asks for it: a disk file, which reports its absolute name, then a level.
    parameters.tessellation = 4;
    // Goes through the scene manager, so it sets the scene's own loader; the level that follows
    // must be loaded through `scene` too in order to see the change.
    EXPECT_EQ(scene->getMesh(folder.write("levelparameter.cfg", imageOf(parameters))), nullptr);
    BSPLevelBuilder level;
    level.textures = {"textures/none"};
    level.addPatch(3, 3, grid(3, 3));
    IAnimatedMesh* loaded = scene->getMesh(test::readFile(level.bytes(), "patch.bsp").get());
    ASSERT_TRUE(loaded);
    IMesh* unresolved = loaded->getMesh(quake3::EMP_UNRESOLVED);
    // Tessellation 4 gives 5 * 5 = 25 vertices. The count is tested first because the part has no
    // buffer to ask if cleaning was not switched off.
    EXPECT_EQ(unresolved->getMeshBufferCount() ? unresolved->getMeshBuffer(0)->getVertexCount() : 0u, 25u);

    // Each source holds a tessellation of its own, which it sets unless it is a configuration file.
    const auto image = [&](s32 tessellation)
    {
        // Changes the shared record, so every image differs from the others in its tessellation
        // alone.
        parameters.tessellation = tessellation;
        const std::vector<u8> bytes = imageOf(parameters);
        return std::string(bytes.begin(), bytes.end());
    };
    // Two entries with the same base name in different folders, each with its own value, so the
    // test can tell which one was read.
    const std::vector<u8> pak =
        test::makePak({{"levelparameter.cfg", image(6)}, {"maps/levelparameter.cfg", image(7)}});
    io::IFileArchive* archive = test::mountBytes(*fileSystem, pak, "levels.pak");
    ASSERT_TRUE(archive);
    const auto memory = [&](s32 tessellation, const c8* name)
    {
        const std::string bytes = image(tessellation);
        return test::readFile(std::vector<u8>(bytes.begin(), bytes.end()), name);
    };
    struct Case
    {
        const c8* source;
        RefPtr<io::IReadFile> file;
        s32 tessellation;
        bool parameters;
    };
    // The values 5 to 9 differ, so each accepted file must visibly change the loader. Both kinds
    // of slash end the folder part. A longer name that merely ends in the right one is not
    // accepted, nor is another spelling in upper and lower case.
    const Case cases[] = {
        {"disk", adopt(fileSystem->openFile(folder.write("maps/levelparameter.cfg", image(5)))), 5, true},
        {"archive", adopt(archive->openEntry("levelparameter.cfg")), 6, true},
        {"archive folder", adopt(archive->openEntry("maps/levelparameter.cfg")), 7, true},
        {"memory", memory(8, "levelparameter.cfg"), 8, true},
        {"memory folder", memory(9, "maps\\levelparameter.cfg"), 9, true},
        {"other name", memory(10, "mylevelparameter.cfg"), 10, false},
        {"other case", memory(11, "maps/LevelParameter.cfg"), 11, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.source);
        ASSERT_TRUE(c.file);
        // Read before the load, because a file that is not a parameter file must leave the value
        // of the previous case untouched.
        const s32 before = loader->getParameters().tessellation;
        // Null marks a parameter file. The other names are ordinary configuration files and give a
        // mesh, which is adopted so that it is released again.
        auto configuration = adopt(loader->createMesh(c.file.get()));
        EXPECT_EQ(configuration == nullptr, c.parameters) << c.file->getFileName().chars();
        EXPECT_EQ(loader->getParameters().tessellation, c.parameters ? c.tessellation : before);
    }
}

TEST_F(Level, TexturesResolveThroughShadersAndFiles)
{
    // Four kinds of shader: one that maps its own picture, one whose first stage is `$lightmap` so
    // that the second has to supply the picture, one whose picture does not exist, and one without
    // any stage.
    folder.write("scripts/base.shader", "textures/base/metal\n{\n\t{\n\t\tmap textures/base/metal.tga\n\t}\n}\n"
                                        "textures/base/lit\n{\n\t{\n\t\tmap $lightmap\n\t}\n"
                                        "\t{\n\t\tmap textures/x/y.tga\n\t\tblendfunc filter\n\t}\n}\n"
                                        "textures/base/other\n{\n\t{\n\t\tmap textures/base/zzz.tga\n\t}\n}\n"
                                        "textures/base/bare\n{\n\tsurfaceparm nodraw\n}\n");
    // A fixed script is read before the level whatever its faces name.
    folder.write("scripts/common.shader", "textures/odd/thing\n{\n\t{\n\t\tmap $whiteimage\n\t}\n}\n");
    // A picture named by an extension alone is no picture of a shader whose stages name none.
    for (const c8* picture : {"textures/base/metal.tga", "textures/x/y.tga", "textures/plain/wall.tga", ".tga"})
        writePicture(picture);
    BSPLevelBuilder level;
    // The fifth name differs from the first only in case and slashes and must find the same
    // shader. The sixth has no shader but a picture of its own.
    level.textures = {"textures/base/metal",   "textures/base/lit",   "textures/base/other", "textures/base/bare",
                      "Textures\\Base\\Metal", "textures/plain/wall", "textures/odd/thing"};
    // The fogs are looked up before the faces' scripts are read: only the preloaded shader is found.
    level.fogs = {"textures/base/metal", "textures/odd/thing"};
    for (s32 t = 0; t < 7; ++t)
        level.addPolygon(square(f32(2 * t)), t);
    auto mesh = load(level);
    ASSERT_TRUE(mesh);

    const quake3::SShader* odd = mesh->getShader("textures/odd/thing", false);
    ASSERT_NE(odd, nullptr);
    ASSERT_EQ(mesh->getFogs().size(), 2u);
    EXPECT_EQ(mesh->getFogs()[0].shaderIndex, -1);
    EXPECT_EQ(mesh->getFogs()[1].shaderIndex, odd->id);

    IMesh* shaded = mesh->getMesh(quake3::EMP_SHADER);
    // Seven faces make five shaded buffers: the two spellings of metal merge, and the plain wall
    // goes to the geometry part.
    ASSERT_EQ(shaded->getMeshBufferCount(), 5u);
    struct Expected
    {
        const c8* shader;
        const c8* texture; // null: none
        u32 vertices;
    };
    // In the order in which the faces first use each shader. Metal has 8 vertices because two
    // squares share it.
    const Expected expected[] = {{"textures/base/metal", "textures/base/metal.tga", 8},
                                 {"textures/base/lit", "textures/x/y.tga", 4},
                                 {"textures/base/other", nullptr, 4},
                                 {"textures/base/bare", nullptr, 4},
                                 {"textures/odd/thing", nullptr, 4}};
    for (u32 i = 0; i < 5; ++i)
    {
        const IMeshBuffer* b = shaded->getMeshBuffer(i);
        // The material carries the shader's index as a real number, which is turned back into an
        // index here.
        const quake3::SShader* shader = mesh->getShader(u32(b->getMaterial().MaterialTypeParam2));
        ASSERT_NE(shader, nullptr) << i;
        EXPECT_EQ(shader->name, expected[i].shader);
        video::ITexture* texture = b->getMaterial().TextureLayer[0].Texture;
        if (expected[i].texture)
        {
            ASSERT_NE(texture, nullptr) << expected[i].shader;
            // Only the end is compared, because the driver may know the texture under a longer
            // path.
            EXPECT_TRUE(texture->getName().endsWith(expected[i].texture)) << texture->getName().chars();
        }
        else
            EXPECT_EQ(texture, nullptr) << expected[i].shader;
        EXPECT_EQ(b->getVertexCount(), expected[i].vertices) << expected[i].shader;
    }
    IMesh* geometry = mesh->getMesh(quake3::EMP_GEOMETRY);
    ASSERT_EQ(geometry->getMeshBufferCount(), 1u);
    EXPECT_TRUE(geometry->getMeshBuffer(0)->getMaterial().TextureLayer[0].Texture->getName().endsWith(
        "textures/plain/wall.tga"));
}

TEST_F(Level, VerboseStepsLogTheirTimesAndCleaningRuns)
{
    writePicture("textures/plain/wall.tga");
    quake3::SLevelParameters parameters;
    parameters.verbose = 2;
    // Without merging every face gets a buffer of its own, which gives the cleaning step empty
    // buffers to remove.
    parameters.mergeBuffers = 0;
    setParameters(parameters);
    BSPLevelBuilder level;
    level.textures = {"textures/plain/wall"};
    // Three of the four polygons have no corners. With the patch that makes five buffers, of which
    // three are empty and two remain. The vertex count in the log is 4 + 9 = 13, and the 6 mesh
    // vertices all come from the one square.
    for (s32 i = 0; i < 4; ++i)
        level.addPolygon(i == 2 ? square() : std::vector<BSPVertex>{});
    level.addPatch(3, 3, grid(3, 3));
    test::CapturingLogger log;
    auto mesh = load(level);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->getMesh(quake3::EMP_GEOMETRY)->getMeshBufferCount(), 2u);
    EXPECT_TRUE(log.has("quake3::cleanMeshes cleaning mesh 0 2 size"));
    EXPECT_TRUE(log.saw("ms to clean 3 of 5 meshes"));
    EXPECT_TRUE(log.saw("quake3::constructMesh start to create 5 faces, 13 vertices,6 mesh vertices"));
    for (const c8* step : {"quake3::loadTextures needed ", "quake3::constructMesh needed ",
                           "quake3::calcBoundingBoxes needed ", "quake3::createCurvedSurface_bezier needed "})
        EXPECT_TRUE(log.saw(step)) << step;
    // A 3 x 3 control grid has a single sub-patch, hence 1x1.
    EXPECT_TRUE(log.saw("ms to create bezier patch.(1x1)"));
}

TEST_F(Level, BrushModelsKeepTheirGeometryPart)
{
    writePicture("textures/plain/wall.tga");
    folder.write("scripts/base.shader", "textures/base/glow\n{\n\t{\n\t\tmap $whiteimage\n\t}\n}\n");
    BSPLevelBuilder level;
    level.textures = {"textures/plain/wall", "textures/base/glow"};
    level.entities = "{\n\"classname\" \"worldspawn\"\n}\n{\n\"classname\" \"func_door\"\n\"model\" \"*1\"\n}\n";
    level.addPolygon(square());
    level.addPolygon(square(2));
    level.addPolygon(square(4), 1);
    // First face and count: model 0 is the level itself with face 0, model 1 the door with faces 1
    // and 2.
    level.models = {{0, 1}, {1, 2}};
    auto mesh = load(level);
    ASSERT_TRUE(mesh);

    ASSERT_EQ(mesh->getEntities().size(), 2u);
    EXPECT_EQ(mesh->getEntities()[1].name, "func_door");
    IMesh* door = mesh->getModelMesh(1);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(mesh->getModelMesh(mesh->getEntities()[1]), door);
    // The door's second face uses a shader and is not part of this mesh, which keeps the plain
    // geometry only. That face is missing from the level's shader part below as well.
    ASSERT_EQ(door->getMeshBufferCount(), 1u);
    EXPECT_EQ(door->getMeshBuffer(0)->getVertexCount(), 4u);
    // The door's box starts at its own square at x = 2 and is not stretched to the origin as the
    // level's box is.
    EXPECT_EQ(door->getBoundingBox().MinEdge, core::vector3df(2, 0, 0));
    // Four vertices, not eight: faces of the door must not also be drawn with the level.
    EXPECT_EQ(mesh->getMesh(quake3::EMP_GEOMETRY)->getMeshBuffer(0)->getVertexCount(), 4u);
    EXPECT_EQ(mesh->getMesh(quake3::EMP_SHADER)->getMeshBufferCount(), 0u);
    // Model 0 is the level and has no mesh of its own here; 2 lies past the last model.
    for (s32 index : {0, 2, -1})
        EXPECT_EQ(mesh->getModelMesh(index), nullptr) << index;

    // After the star a whole number within range is needed. A leading plus sign is accepted, so
    // "*+1" finds the door, while a number too large for 32 bits must give null rather than wrap
    // to some valid model.
    for (const c8* model : {"*0", "*-1", "*x", "*2", "*", "*99999999999", "*+1"})
    {
        auto groups = makeRef<quake3::SGroupList>();
        // The first group stays empty and the keys go into the second, where the lookup has to
        // find "model".
        groups->groups.push_back(quake3::SKeyValueGroup());
        groups->groups.push_back(quake3::SKeyValueGroup{{quake3::SKeyValue{"model", model}}});
        quake3::SShader entity;
        entity.groups = RefPtr<const quake3::SGroupList>(groups.get());
        EXPECT_EQ(mesh->getModelMesh(entity), std::string_view(model) == "*+1" ? door : nullptr) << model;
    }
}

TEST_F(Level, ScriptAndConfigurationFilesMakeMeshesWithoutParts)
{
    auto script = adopt(dynamic_cast<IBSPLevelMesh*>(loader->createMesh(
        test::readFile(std::vector<u8>{'a', '/', 'b', '\n', '{', '\n', '}', '\n'}, "x.shader").get())));
    ASSERT_TRUE(script);
    // Index 0 is a built-in placeholder, so shaders read from scripts start at 1.
    EXPECT_EQ(script->getShader(0u)->name, "noshader");
    EXPECT_EQ(script->getShader(0u)->id, 0);
    // The low 16 bits of 65536 are zero, and the lookup must give the same shader as index 0.
    EXPECT_EQ(script->getShader(65536u), script->getShader(0u));
    ASSERT_NE(script->getShader(1u), nullptr);
    EXPECT_EQ(script->getShader(1u)->name, "a/b");
    EXPECT_EQ(script->getShader(2u), nullptr);
    // There are no parts behind a script, so even part 0 is null, and the box is the single point
    // at the origin.
    EXPECT_EQ(script->getMesh(0), nullptr);
    EXPECT_EQ(script->getBoundingBox(), core::box3df(core::vector3df(0, 0, 0)));

    const std::string text = "settings\n{\nfov 90\n}\n";
    auto configuration = adopt(dynamic_cast<IBSPLevelMesh*>(
        loader->createMesh(test::readFile(std::vector<u8>(text.begin(), text.end()), "game/options.cfg").get())));
    ASSERT_TRUE(configuration);
    ASSERT_EQ(configuration->getEntities().size(), 1u);
    // The one entity is named after the file, with its folder, and not after the "settings" block
    // inside it.
    EXPECT_EQ(configuration->getEntities()[0].name, "game/options.cfg");
}

TEST_F(Level, SceneManagerLoadsLevelsWithoutADriverToo)
{
    BSPLevelBuilder level;
    level.textures = {"textures/plain/wall"};
    level.addPolygon(square());
    auto file = test::readFile(level.bytes(), "maps/x.bsp");
    IAnimatedMesh* mesh = scene->getMesh(file.get());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getMeshType(), ANIMATED_MESH_BSP);

    // Without a driver nothing has a texture, so cleaning empties part 0.
    auto bare = adopt(createSceneManager(nullptr, fileSystem.get()));
    auto again = test::readFile(level.bytes(), "maps/x.bsp");
    IAnimatedMesh* untextured = bare->getMesh(again.get());
    ASSERT_NE(untextured, nullptr);
    EXPECT_EQ(untextured->getMesh(quake3::EMP_GEOMETRY)->getMeshBufferCount(), 0u);
}

TEST_F(Level, LoadingAllShadersReadsTheScriptDirectory)
{
    folder.write("scripts/one.shader", "textures/a/one\n{\n}\n");
    // The word "sky" in the file name is what ties this script to `loadSkyShader`.
    folder.write("scripts/mysky.shader", "textures/a/sky\n{\n}\n");
    // Has valid shader text but another extension, so it must be skipped.
    folder.write("scripts/notes.txt", "textures/a/notes\n{\n}\n");
    const io::path workingDirectory = fileSystem->getWorkingDirectory();
    for (s32 sky : {0, 1})
    {
        quake3::SLevelParameters parameters;
        parameters.loadAllShaders = 1;
        parameters.loadSkyShader = sky;
        setParameters(parameters);
        // Needed here because the loader is called directly, without `load`, which would otherwise
        // mount the folder.
        mount();
        // The script itself is empty, so any shader found below must come from the directory.
        auto mesh = adopt(dynamic_cast<IBSPLevelMesh*>(loader->createMesh(test::readFile({}, "x.shader").get())));
        ASSERT_TRUE(mesh);
        EXPECT_EQ(fileSystem->getWorkingDirectory(), workingDirectory);
        // Setting the mode returns the previous one, so this checks that the loader put the native
        // mode back after listing the scripts.
        EXPECT_EQ(fileSystem->setFileListMode(io::FILE_LIST_NATIVE), io::FILE_LIST_NATIVE);
        EXPECT_NE(mesh->getShader("textures/a/one"), nullptr);
        EXPECT_EQ(mesh->getShader("textures/a/sky") != nullptr, sky == 1);
        EXPECT_EQ(mesh->getShader("textures/a/notes"), nullptr);
    }
}
