/*
 * Assembles LWO2 and LWOB objects chunk by chunk, loads them through the fixture and checks
 * geometry, texture coordinates and materials. In the LWO2 files a polygon finds its surface in
 * steps: PTAG gives the polygon a tag number, the number picks a name in TAGS, and the SURF chunk
 * of that name describes the material. LWOB polygons carry a surface number themselves, counted
 * from 1 in SRFS. Mesh buffers follow the order of those name lists, so the tests address a
 * surface by its buffer number. Tests with pictures write them to the temporary folder and give
 * the model a path there.
 */
#include "scene/formats/lwo/CLWOMeshLoader.h"

#include "../StaticMeshFixture.h"
#include "LwoFileBuilder.h"
#include "kel/video/ITexture.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>

using namespace kel;
using namespace kel::scene;

namespace
{

using namespace kel::test::lwo;

// Each pair is a polygon's number within the preceding POLS chunk and an index into the TAGS
// names, counted from 0.
Bytes tags(std::initializer_list<std::pair<u16, u16>> polygonToTag)
{
    Bytes b = id("SURF");
    for (const auto& [polygon, tag] : polygonToTag)
    {
        const Bytes entry = u2({polygon, tag});
        b.insert(b.end(), entry.begin(), entry.end());
    }
    return chunk("PTAG", b);
}

// The LWO2 form of a surface, with a second string between the name and the sub-chunks. LWOB
// surfaces have no such string, so the tests of old objects build their SURF chunks by hand.
Bytes surface(const std::string& name, std::initializer_list<Bytes> subs)
{
    return chunk("SURF", join({s0(name), s0(""), join(subs)}));
}

// Three floats and a 16-bit envelope number, 14 bytes in all; the old format's COLR holds four
// bytes instead.
Bytes color12(f32 r, f32 g, f32 b) { return sub("COLR", join({f4({r, g, b}), u2({0})})); }

// Corners 0 to 3 lie at z = 0 and 4 to 7 above them at z = 1, in the same order.
const std::vector<core::vector3df> CubeCorners = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                                  {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
// The corners of each face run so that (second - first) x (third - first) points out of the cube.
// Reversing a face would flip the normal the loader computes for it.
const std::vector<std::vector<u16>> CubeFaces = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                                 {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};

// Does the work of points(), which takes only an initializer_list and so cannot be given the
// CubeCorners vector.
Bytes cubePoints()
{
    Bytes b;
    for (const auto& p : CubeCorners)
    {
        const Bytes xyz = f4({p.X, p.Y, p.Z});
        b.insert(b.end(), xyz.begin(), xyz.end());
    }
    return chunk("PNTS", b);
}

struct LoaderLWO : test::StaticMeshFixture
{
    RefPtr<CLWOMeshLoader> loader = makeRef<CLWOMeshLoader>(scene.get(), fileSystem.get());
    RefPtr<IAnimatedMesh> load(const Bytes& bytes, const std::string& name = "model.lwo")
    {
        // The fixture's name is spelled out because this load hides the one it inherits; without
        // it the call would look only at this struct's own load.
        return StaticMeshFixture::load(*loader, bytes, name);
    }
};

TEST_F(LoaderLWO, AcceptsOnlyTheExtensionLwo)
{
    // The part after the last dot counts, in any case: a.b.Lwo passes, while the shortened lw and
    // names with nothing after the dot do not.
    for (const auto& [name, accepted] : std::vector<std::pair<const c8*, bool>>{{"robot.lwo", true},
                                                                                {"ROBOT.LWO", true},
                                                                                {"a.b.Lwo", true},
                                                                                {"robot.lw", false},
                                                                                {"robot", false},
                                                                                {"robot.", false}})
        EXPECT_EQ(loader->isLoadableExtension(name), accepted) << name;
}

TEST_F(LoaderLWO, OnlyTheThreeFormsAreRead)
{
    test::CapturingLogger log;
    // An unknown form type, a wrong first id and a file shorter than the 12-byte form header are
    // turned down without a message, so the log must still be empty after all three.
    EXPECT_EQ(load(form("LWOX", {})), nullptr);
    Bytes wrong = form("LWO2", {});
    wrong[0] = 'X';
    EXPECT_EQ(load(wrong), nullptr);
    EXPECT_EQ(load(Bytes(6)), nullptr);
    EXPECT_TRUE(log.messages.empty());
    // A known form without chunks is a valid, empty object: a mesh comes back, with no buffers and
    // a box at the origin.
    auto empty = load(form("LWO2", {}));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getMeshType(), ANIMATED_MESH_3DS);
    EXPECT_EQ(empty->getMeshBufferCount(), 0u);
    EXPECT_EQ(empty->getBoundingBox(), core::box3df(0, 0, 0, 0, 0, 0));
}

TEST_F(LoaderLWO, ACubeGivesOneBufferWithFlatNormalsAndTheSurfaceColour)
{
    auto mesh =
        load(form("LWO2", {chunk("TAGS", s0("skin")), chunk("LAYR", join({u2({0, 0}), f4({0, 0, 0}), s0("")})),
                           cubePoints(), faces(CubeFaces), tags({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}),
                           surface("skin", {color12(0.5f, 0.5f, 0.5f)})}));
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->getMeshBufferCount(), 1u);
    const auto& buffer = bufferOf(*mesh, 0);
    // Six faces of four corners give 24 vertices: corners are not shared between faces, since each
    // face needs its own flat normal. Each quad becomes two triangles fanned from its first
    // corner, hence 6 * 2 * 3 = 36 indices.
    ASSERT_EQ(buffer.vertices.size(), 24u);
    ASSERT_EQ(buffer.indices.size(), 36u);
    EXPECT_EQ((std::vector<u16>(buffer.indices.begin(), buffer.indices.begin() + 6)),
              (std::vector<u16>{0, 1, 2, 0, 2, 3}));
    for (const auto& v : buffer.vertices)
    {
        // 0.5 * 255 is 127.5 and comes out rounded up, as 0x80.
        EXPECT_EQ(v.color, video::SColor(0xFF808080));
        // No texture block: the mapping has no size and leaves the coordinates as they were.
        EXPECT_EQ(v.texCoords, core::vector2df(0, 0));
    }
    // The first face, (0, 3, 2, 1) in the z = 0 plane, faces -z in the file's corner order.
    EXPECT_EQ(buffer.vertices[0].normal, core::vector3df(0, 0, -1));
    // Vertex 4 is the first corner of the second face, (4, 5, 6, 7) at z = 1.
    EXPECT_EQ(buffer.vertices[4].normal, core::vector3df(0, 0, 1));
    EXPECT_EQ(mesh->getBoundingBox(), core::box3df(0, 0, 0, 1, 1, 1));
}

TEST_F(LoaderLWO, EveryLayerKeepsItsFacesWithItsOwnNumbers)
{
    // Two layers of one triangle each, the second followed by a curve chunk with tags of its own.
    Bytes curves = chunk("POLS", join({id("CURV"), u2({2, 0, 1})}));
    Bytes curveTags = chunk("PTAG", join({id("SURF"), u2({0, 0})}));
    // Point and polygon numbers start again at 0 with each layer. The curve's tag entry also
    // speaks of polygon 0 and must not move a triangle from b to a, so tags for a POLS chunk other
    // than FACE have to be passed over.
    auto mesh =
        load(form("LWO2", {chunk("TAGS", join({s0("a"), s0("b")})), points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}),
                           faces({{0, 1, 2}}), tags({{0, 0}}), points({{5, 0, 0}, {6, 0, 0}, {5, 1, 0}, {9, 9, 9}}),
                           faces({{1, 0, 2}}), tags({{0, 1}}), curves, curveTags, surface("a", {}), surface("b", {})}));
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->getMeshBufferCount(), 2u);
    EXPECT_EQ(bufferOf(*mesh, 0).vertices[1].position, core::vector3df(1, 0, 0));
    // Face (1, 0, 2) starts at point 1 of its own layer, (6, 0, 0); looked up among the first
    // layer's points it would be (1, 0, 0).
    EXPECT_EQ(bufferOf(*mesh, 1).vertices[0].position, core::vector3df(6, 0, 0));
}

TEST_F(LoaderLWO, MappedSurfacesTakeTheirCoordinatesFromTheMaps)
{
    writePicture("wood.bmp");
    // After the map's type, dimension and name, each entry is a point number and its two
    // coordinates. Point 1 is left out on purpose, to show what a corner without an entry gets.
    const Bytes vmap =
        chunk("VMAP", join({id("TXUV"), u2({2}), s0("uv"), u2({0}), f4({0.25f, 0.5f}), u2({2}), f4({0.75f, 1.0f})}));
    // Polygon 0's point 2 has its own coordinates; the other map of the same name comes second and is ignored.
    const Bytes vmad = chunk("VMAD", join({id("TXUV"), u2({2}), s0("uv"), u2({2, 0}), f4({0.125f, 0.125f})}));
    const Bytes other = chunk("VMAP", join({id("TXUV"), u2({2}), s0("uv"), u2({0}), f4({9, 9})}));
    // The image is clip 5, which stands second in the file.
    const Bytes clips = join({chunk("CLIP", join({u2({0, 3}), sub("STIL", s0("other.bmp"))})),
                              chunk("CLIP", join({u2({0, 5}), sub("STIL", s0("maps/wood.bmp"))}))});
    // The block joins the pieces by number and name: IMAG 5 means the clip numbered 5, not the
    // fifth one, and VMAP names the coordinate map.
    const Bytes block = join({sub("BLOK", {}), id("IMAP"), u2({0}), s0("\x80"), sub("CHAN", id("COLR")),
                              sub("PROJ", u2({5})), sub("IMAG", u2({5})), sub("VMAP", s0("uv"))});
    auto mesh = load(
        form("LWO2", {chunk("TAGS", s0("s")), points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), faces({{0, 1, 2}, {1, 0, 2}}),
                      tags({{0, 0}, {1, 0}}), vmap, vmad, other, clips, surface("s", {block})}),
        folder.path().string() + "/model.lwo");
    ASSERT_NE(mesh, nullptr);
    const auto& buffer = bufferOf(*mesh, 0);
    ASSERT_EQ(buffer.vertices.size(), 6u);
    EXPECT_EQ(buffer.vertices[0].texCoords, core::vector2df(0.25f, 0.5f));
    EXPECT_EQ(buffer.vertices[1].texCoords, core::vector2df(0.25f, 0.5f)); // point 1 has none: the one before
    // Point 2 occurs in both polygons. The VMAD entry holds for polygon 0 alone, so this vertex
    // takes (0.125, 0.125) while vertex 5, the same point in polygon 1, keeps the VMAP value
    // (0.75, 1).
    EXPECT_EQ(buffer.vertices[2].texCoords, core::vector2df(0.125f, 0.125f));
    EXPECT_EQ(buffer.vertices[3].texCoords, core::vector2df(0, 0)); // polygon 1 starts at point 1
    EXPECT_EQ(buffer.vertices[5].texCoords, core::vector2df(0.75f, 1.0f));
    ASSERT_NE(buffer.getMaterial().TextureLayer[0].Texture, nullptr);
    // The clip asks for maps/wood.bmp but the picture was written as plain wood.bmp, so the loader
    // has to find it without the stored directory.
    EXPECT_EQ(fileSystem->getBaseName(buffer.getMaterial().TextureLayer[0].Texture->getName()), "wood.bmp");
}

// An old polygon is a corner count, the point numbers and a surface number. A negative surface
// number, here -1 for surface 1, is followed by a detail count, which has to be read too or the
// next polygon would start one number early.
TEST_F(LoaderLWO, OldObjectsSortPolygonsIntoSurfacesAndMapAlongTheirAxis)
{
    // Surface 2 gets a quad; a triangle with surface -1 brings a detail count of 0.
    Bytes polygons = join({u2({4, 0, 1, 2, 3, 2}), u2({3, 0, 1, 2, u16(-1), 0}), u2({2, 0, 1, 1})});
    // The three sizes in TSIZ differ so that a mix-up of axes shows: with y as the axis, only 2
    // for x and 8 for z may enter the result, not the 4.
    const Bytes surfaceB = chunk("SURF", join({s0("b"), sub("COLR", {200, 100, 50, 0}), sub("GLOS", u2({64})),
                                               sub("CTEX", s0("Planar Image Map")), sub("TFLG", u2({2})),
                                               sub("TSIZ", f4({2, 4, 8})), sub("TCTR", f4({0, 0, 0}))}));
    auto mesh =
        load(form("LWOB", {chunk("SRFS", join({s0("a"), s0("b")})),
                           points({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}), chunk("POLS", polygons), surfaceB}));
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->getMeshBufferCount(), 2u);
    const auto& a = bufferOf(*mesh, 0);
    EXPECT_EQ(a.vertices.size(), 5u); // the triangle and the two-corner polygon
    // The two-corner polygon leaves its vertices in the buffer but makes no triangle, so the three
    // indices belong to the triangle alone.
    EXPECT_EQ(a.indices.size(), 3u);
    const auto& b = bufferOf(*mesh, 1);
    EXPECT_EQ(std::vector<u16>(b.indices.begin(), b.indices.end()), (std::vector<u16>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(b.getMaterial().DiffuseColor, video::SColor(0xFFC86432));
    EXPECT_EQ(b.getMaterial().AmbientColor, video::SColor(0xFFC86432));
    EXPECT_FLOAT_EQ(b.getMaterial().Shininess, 4.0f);
    // Along y with resolutions 1/2 and 1/8: corner (1, 0, 1) maps to (0.5 + 0.5, 1 - 0.125).
    EXPECT_EQ(b.vertices[2].texCoords, core::vector2df(1.0f, 0.875f));
}

TEST_F(LoaderLWO, ChunksAndSubChunksEndAtTheirDeclaredLengths)
{
    // An odd chunk with its pad byte, two without, a LINE of flags only, a longer GLOS, a colour above 1.
    const Bytes unpadded = join({chunk("ODD1", {1, 2, 3}, false), chunk("ODD2", {4, 5, 6}, false)});
    // GLOS needs six bytes, a float and an envelope number, but declares ten; unless the reader
    // jumps to the declared end, COLR would be read from the wrong place. LINE has no width, so
    // the thickness is expected to be 1.
    const Bytes skin = surface("s", {sub("LINE", u2({1})), sub("GLOS", join({f4({0.4f}), u2({0, 7, 7})})),
                                     color12(1.2f, 0.5f, 0.0f), sub("SIDE", u2({3}))});
    // ODD1 and ODD2 take 11 bytes each, so ODD2 begins at an odd place and TAGS at an even one
    // again. A reader that skipped a pad byte after every odd chunk would lose the first letter of
    // the next id.
    auto mesh =
        load(form("LWO2", {chunk("ODD0", {1, 2, 3}), unpadded, chunk("TAGS", s0("s")),
                           points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), faces({{0, 1, 2}}), tags({{0, 0}}), skin}));
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->getMeshBufferCount(), 1u);
    const video::SMaterial& m = mesh->getMeshBuffer(0)->getMaterial();
    EXPECT_TRUE(m.Wireframe);
    EXPECT_FLOAT_EQ(m.Thickness, 1.0f);
    EXPECT_FLOAT_EQ(m.Shininess, 0.4f);
    // Red 1.2 is held at 255; 1.2 * 255 = 306 would not fit into a byte.
    EXPECT_EQ(m.DiffuseColor, video::SColor(255, 255, 128, 0));
    EXPECT_FALSE(m.BackfaceCulling);

    // A chunk that runs past the end of the file ends the walk; what came before stays.
    Bytes cut = form("LWO2", {chunk("TAGS", s0("s")), points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), faces({{0, 1, 2}}),
                              tags({{0, 0}}), chunk("SURF", join({s0("s"), s0(""), color12(1, 0, 0)}))});
    // The four bytes are the envelope number and half of the blue value, so red is still there in
    // full. The colour stays white all the same: a chunk that is cut short is dropped whole, while
    // the buffer made from the tags remains.
    cut.erase(cut.end() - 4, cut.end());
    mesh = load(cut);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->getMeshBufferCount(), 1u);
    EXPECT_EQ(mesh->getMeshBuffer(0)->getMaterial().DiffuseColor, video::SColor(0xFFFFFFFF));
}

TEST_F(LoaderLWO, TexturesOfTheColourReflectionAndBumpSlots)
{
    writePicture("color.bmp");
    writePicture("shine.bmp");
    const std::string dir = folder.path().string() + "/";
    // Loads a one-triangle LWOB object with a texture for each pair given. TIMG does not say which
    // slot it belongs to; it follows the sub-chunk that opens the slot, so the two must stay
    // together in this order.
    auto surfaceWith = [&](std::initializer_list<std::pair<const char*, std::string>> images)
    {
        Bytes subs;
        for (const auto& [kind, image] : images)
            subs = join({subs, sub(kind, s0("Planar Image Map")), sub("TIMG", s0(image))});
        return load(form("LWOB", {chunk("SRFS", s0("s")), points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}),
                                  chunk("POLS", u2({3, 0, 1, 2, 1})), chunk("SURF", join({s0("s"), subs}))}),
                    dir + "model.lwo");
    };
    // Gives an empty string for a layer without a texture, so a missing one shows up as a failed
    // comparison and not as a null access.
    auto name = [&](const video::SMaterial& m, u32 layer)
    {
        video::ITexture* t = m.TextureLayer[layer].Texture;
        return t ? std::string(fileSystem->getBaseName(t->getName()).chars()) : std::string();
    };

    // The reflection picture takes layer 0 and the colour picture moves to layer 1, although CTEX
    // comes first in the file.
    auto both = surfaceWith({{"CTEX", "color.bmp"}, {"RTEX", "shine.bmp"}});
    const video::SMaterial& reflecting = both->getMeshBuffer(0)->getMaterial();
    EXPECT_EQ(name(reflecting, 0), "shine.bmp");
    EXPECT_EQ(name(reflecting, 1), "color.bmp");
    EXPECT_EQ(reflecting.MaterialType, video::MATERIAL_REFLECTION_2_LAYER);

    test::CapturingLogger log;
    // A transparency picture that cannot be found must leave the colour texture and the solid
    // material as they were.
    auto missing = surfaceWith({{"CTEX", "color.bmp"}, {"TTEX", "nowhere/glass.bmp"}});
    EXPECT_TRUE(log.has("Could not load texture: nowhere/glass.bmp"));
    const video::SMaterial& kept = missing->getMeshBuffer(0)->getMaterial();
    EXPECT_EQ(name(kept, 0), "color.bmp");
    EXPECT_EQ(kept.MaterialType, video::MATERIAL_SOLID);

    // A bump picture takes the first layer when it is alone and the second when a colour picture
    // already holds the first.
    auto bumpOnly = surfaceWith({{"BTEX", "textures/shine.bmp"}});
    EXPECT_EQ(name(bumpOnly->getMeshBuffer(0)->getMaterial(), 0), "shine.bmp");
    auto bumpAfter = surfaceWith({{"CTEX", "color.bmp"}, {"BTEX", "shine.bmp"}});
    EXPECT_EQ(name(bumpAfter->getMeshBuffer(0)->getMaterial(), 1), "shine.bmp");
}

} // namespace
