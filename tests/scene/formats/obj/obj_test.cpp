/*
 * Checks the OBJ loader and writer end to end: each test writes OBJ and MTL text into a temporary
 * directory, loads it and compares buffers, vertices, indices and materials with known values, or
 * writes a mesh and compares the resulting text. Two conventions run through the expected numbers:
 * x is negated between file and engine, and the corner order of each triangle is reversed to make
 * up for that mirroring. The fixture supplies the directory, file system, driver, scene manager
 * and loader, and settings made through the scene parameters last until the end of the test. The
 * last test lets small Python programs act as an independent reader and writer.
 */
#include "CapturingLogger.h"
#include "FormatTesting.h"
#include "Images.h"
#include "TempDirectory.h"
#include "kel/io/IAttributes.h"
#include "kel/io/IReadFile.h"
#include "kel/scene/CDynamicMeshBuffer.h"
#include "kel/scene/IMeshWriter.h"
#include "kel/video/ITexture.h"
#include "scene/formats/obj/COBJMeshLoader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kel::scene
{
namespace
{

/// A null driver that counts how often it makes normal maps.
class CountingDriver : public video::CNullVideoDriver
{
public:
    explicit CountingDriver(io::IFileSystem* fileSystem) : CNullVideoDriver(fileSystem, {64, 64}) {}
    void convertToNormalMap(video::ITexture* texture, f32 amplitude) override
    {
        ++normalMaps;
        CNullVideoDriver::convertToNormalMap(texture, amplitude);
    }
    // Rises by one for each conversion, so a bump texture taken from the cache shows as an
    // unchanged count.
    u32 normalMaps = 0;
};

// Each test gets a fresh set of these objects, so textures cached and parameters set by one test
// do not reach another. Within one test they persist: a second load still finds the libraries and
// images written earlier.
struct Obj : ::testing::Test
{
    /// Writes the files into the directory and loads the first.
    RefPtr<IAnimatedMesh> load(std::string_view obj, std::initializer_list<std::pair<const c8*, std::string>> more = {})
    {
        // The extra files must exist before the load, since the loader opens libraries and
        // textures while it builds the mesh.
        for (const auto& [name, text] : more)
            directory.write(name, text);
        // The name is fixed, so each load in a test replaces the previous OBJ text, and warnings
        // that name the file can be matched against mesh.obj.
        const io::path path = directory.write("mesh.obj", obj);
        auto file = adopt(fileSystem->openFile(path));
        // A text without triangles gives an empty pointer here, which callers test before using
        // the mesh.
        return adopt(loader->createMesh(file.get()));
    }
    // Returns void because ASSERT_TRUE needs that; a failure ends only this helper, and the
    // calling test goes on.
    void writeImage(const c8* name)
    {
        auto image = test::makeImage(video::A8R8G8B8, 2, 2, 0xFF808080);
        // Names such as tex/sub.png need their directory first, as opening a file for writing does
        // not create it.
        std::filesystem::create_directories((directory.path() / name).parent_path());
        ASSERT_TRUE(driver->writeImageToFile(image.get(), directory / name, 0));
    }
    // Reads in binary mode so that line ends are compared exactly as written. A file that cannot
    // be opened gives an empty string.
    std::string fileText(const c8* name) const
    {
        std::ifstream in(directory.path() / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Members are built in this order and destroyed in reverse. The driver needs the file system,
    // the scene manager needs both, and the loader needs the scene manager; the directory comes
    // first so that it outlives whatever still uses files in it.
    test::TempDirectory directory;
    RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    RefPtr<CountingDriver> driver = makeRef<CountingDriver>(fileSystem.get());
    RefPtr<ISceneManager> scene = adopt(createSceneManager(driver.get(), fileSystem.get()));
    RefPtr<COBJMeshLoader> loader = makeRef<COBJMeshLoader>(scene.get(), fileSystem.get());
};

// Valid only for buffers of standard vertices, because the cast from an untyped pointer checks
// nothing; a buffer with tangents has a different vertex layout. The pointer belongs to the buffer
// and must not outlive the mesh.
const video::SVertex* verticesOf(const IMeshBuffer& buffer)
{
    return static_cast<const video::SVertex*>(buffer.getVertices());
}

// A unit square in the plane z = 0, counterclockwise seen from +z. It takes position numbers 1 to
// 4, so a position added after it is number 5, and -4 names its first corner as long as nothing
// was added.
constexpr std::string_view Square = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";

TEST_F(Obj, ExtensionIsObjInAnyCase)
{
    // Only the part after the last dot counts, so a.obj.mtl is refused, and a bare obj has no
    // extension at all.
    for (const auto& [name, expected] : std::vector<std::pair<const c8*, bool>>{
             {"a.obj", true}, {"a.OBJ", true}, {"a.obj.mtl", false}, {"obj", false}, {"a.", false}})
        EXPECT_EQ(loader->isLoadableExtension(name), expected) << name;
}

TEST_F(Obj, VertexLinesAndTheirConventions)
{
    // The text mixes a byte order mark, leading blanks, a tab as separator and the three line ends
    // \n, \r and \r\n. The second vt leaves out its v, which then counts as 0.
    auto mesh = load("\xEF\xBB\xBF  v 1 2 3\nv\t4 5 6\rv 7 8 9\r\nvt 0.25 0.25\nvt 0.5\nvn 0 0 1\nV 9 9 9\n"
                     "f 1/1/1 2/2/1 3/2/1\n");
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->getMeshType(), ANIMATED_MESH_OBJ);
    const IMeshBuffer& buffer = *mesh->getMeshBuffer(0);
    ASSERT_EQ(buffer.getVertexCount(), 3u);
    const video::SVertex* v = verticesOf(buffer);
    // Only x changes sign on the way in: 1 2 3 becomes (-1, 2, 3).
    EXPECT_EQ(v[0].position, core::vector3df(-1, 2, 3));
    EXPECT_EQ(v[1].position, core::vector3df(-4, 5, 6));
    EXPECT_EQ(v[2].position, core::vector3df(-7, 8, 9));
    // The loader stores 1 - v, so 0.25 becomes 0.75 and the omitted v of the next line becomes 1.
    EXPECT_EQ(v[0].texCoords, core::vector2df(0.25f, 0.75f));
    EXPECT_EQ(v[1].texCoords, core::vector2df(0.5f, 1.0f));
    EXPECT_EQ(v[0].normal, core::vector3df(0, 0, 1));
    // Without a material the diffuse colour is 0.8 per channel, 0.8 * 255 = 204 = 0xCC, and the
    // vertices take that colour too.
    EXPECT_EQ(v[0].color.color, 0xFFCCCCCCu);
    // Vertices are stored in the order the corners appear, while the indices run backwards,
    // because negating x would otherwise turn the triangle's front to the back.
    EXPECT_EQ(test::indicesOf(buffer), (std::vector<u32>{2, 1, 0}));
    // The box is measured after the negation, so the file's x range 1 to 7 becomes -7 to -1.
    EXPECT_EQ(mesh->getBoundingBox(), core::box3df(-7, 2, 3, -1, 8, 9));
}

TEST_F(Obj, FaceCornerForms)
{
    struct Case
    {
        std::string faces;
        // The complete index list, so both the fan order and the reuse of vertices are pinned
        // down.
        std::vector<u32> indices;
        // Tells merged corners from separate ones, and shows that a face left out leaves no
        // vertices behind.
        u32 vertices;
    };
    // Polygons become fans around their first corner, each triangle reversed: corners 0 1 2 3 give
    // (2, 1, 0) and (3, 2, 0). Repeated corners are kept, so six corners give four triangles even
    // where some have no area. A number ends at the first character that cannot belong to it: 1-7
    // reads as 1, and -3-1 as -3, which is position 2 of 4. One bad reference drops the whole
    // face, be it 0, a number past the end such as texture coordinate 9 of 2, or -5 with four
    // positions.
    const std::vector<Case> cases = {
        {"f 1 2 3 4\n", {2, 1, 0, 3, 2, 0}, 4},
        {"f -4 -3 -2\n", {2, 1, 0}, 3},
        {"f 1 2 3 # a comment 4\n", {2, 1, 0}, 3},
        {"f 1 2 3 4 1 2\n", {2, 1, 0, 3, 2, 0, 0, 3, 0, 1, 0, 0}, 4},
        {"f 1/0/0/4 2 3\n", {2, 1, 0}, 3},
        {"f 1 2 5\nf 1 2 3\n", {2, 1, 0}, 3},
        {"f 1 2 0\nf 1/9 2 3\nf -5 1 2\nf 1 2 3\n", {2, 1, 0}, 3},
        {"f 1-7 2x 3--\nf -3-1 3 4\n", {2, 1, 0, 3, 2, 1}, 4},
        // A position within the tolerance of a stored one, named by another number, is the same vertex; one
        // just beyond it is not.
        {"f 1 2 3\nv 1.0000004 0 0\nf 5 3 4\n", {2, 1, 0, 3, 2, 1}, 4},
        {"f 1 2 3\nv 1.000003 0 0\nf 5 3 4\n", {2, 1, 0, 4, 2, 3}, 5},
        // Both overflowing positions are one vertex; the corner of 3 is another than the first face's, as this
        // face has no direction to light it by.
        {"f 1 2 3\nv 1e39 0 0\nv 1e39 0 0\nf 5 6 3\n", {2, 1, 0, 4, 3, 3}, 5},
    };
    for (const Case& c : cases)
    {
        // The two texture coordinates give the corner forms with slashes something to refer to,
        // and make 9 a number out of range.
        auto mesh = load(std::string(Square) + "vt 0 0\nvt 1 0\n" + c.faces);
        ASSERT_TRUE(mesh) << c.faces;
        ASSERT_EQ(mesh->getMeshBufferCount(), 1u) << c.faces;
        EXPECT_EQ(test::indicesOf(*mesh->getMeshBuffer(0)), c.indices) << c.faces;
        EXPECT_EQ(mesh->getMeshBuffer(0)->getVertexCount(), c.vertices) << c.faces;
    }
    // A fourth number in a corner takes the place of the position number, so 1/0/0/4 refers to
    // position 4, which is (0, 1, 0). The zeros for texture coordinate and normal do not make the
    // face invalid.
    auto fourth = load(std::string(Square) + "f 1/0/0/4 2 3\n");
    EXPECT_EQ(fourth->getMeshBuffer(0)->getPosition(0), core::vector3df(0, 1, 0));
}

TEST_F(Obj, MissingNormalsAreFlatAndGivenOnesStay)
{
    // The given normal points along +y although the triangle lies in the plane z = 0, so a normal
    // recomputed from the geometry could not pass for it. The group line puts the second face into
    // a buffer of its own.
    auto mesh = load(std::string(Square) + "vn 0 1 0\nf 1//1 2//1 3//1\ng flat\nf 1 2 3\n");
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->getMeshBufferCount(), 2u);
    EXPECT_EQ(mesh->getMeshBuffer(0)->getNormal(0), core::vector3df(0, 1, 0));
    // The triangle is stored as (1, 1, 0), (-1, 0, 0), (0, 0, 0) in the engine's axes: its normal is +z.
    EXPECT_EQ(mesh->getMeshBuffer(1)->getNormal(0), core::vector3df(0, 0, 1));
}

TEST_F(Obj, FilesWithoutTrianglesGiveNull)
{
    // The texts cover an empty file, positions without faces, a face of two corners, and a face
    // that refers to positions never defined.
    for (std::string_view text : {"", "v 1 2 3\nv 1 2 4\n", "v 1 2 3\nv 4 5 6\nf 1 2\n", "f 1 2 3\n"})
    {
        test::CapturingLogger log;
        EXPECT_FALSE(load(text)) << text;
        // A null result must come with a message, so that the user learns why nothing was loaded.
        EXPECT_FALSE(log.messages.empty()) << text;
    }
}

TEST_F(Obj, GroupsAndMaterialSwitchesMakeEntries)
{
    const std::string library = "newmtl red\nKd 1 0 0\nnewmtl blue\nKd 0 0 1\n";
    // The first usemtl comes before the library is read, so red is still unknown and its face goes
    // to the first entry. The face after mtllib joins it, because reading a library does not
    // switch the material by itself; that makes two triangles, or six indices. The lines s, o and
    // l at the end add no buffer.
    auto mesh = load(std::string(Square) +
                         "usemtl red\nf 1 2 3\nmtllib lib.mtl\nf 1 2 4\nusemtl red\nf 1 3 4\ng\nf 2 3 4\n"
                         "g a b\nusemtl nosuch\nf 1 2 3\ng x\nusemtl nosuch\ng a\nf 1 2 4\ns off\no thing\nl 1 2\n",
                     {{"lib.mtl", library}});
    ASSERT_TRUE(mesh);
    // first entry: faces before the library and before the next switch; red; red in "default"; the first
    // entry copied for group "a" twice over, since "nosuch" names no material.
    ASSERT_EQ(mesh->getMeshBufferCount(), 5u);
    EXPECT_EQ(mesh->getMeshBuffer(0)->getIndexCount(), 6u);
    EXPECT_EQ(mesh->getMeshBuffer(0)->getMaterial().DiffuseColor.color, 0xFFCCCCCCu);
    EXPECT_EQ(mesh->getMeshBuffer(1)->getMaterial().DiffuseColor.color, 0xFFFF0000u);
    EXPECT_EQ(verticesOf(*mesh->getMeshBuffer(1))[0].color.color, 0xFFFF0000u);
    EXPECT_EQ(mesh->getMeshBuffer(2)->getMaterial().DiffuseColor.color, 0xFFFF0000u);
    EXPECT_EQ(mesh->getMeshBuffer(3)->getIndexCount(), 3u);
    EXPECT_EQ(mesh->getMeshBuffer(4)->getIndexCount(), 3u);
    EXPECT_EQ(mesh->getMeshBuffer(4)->getMaterial().DiffuseColor.color, 0xFFCCCCCCu);

    // The loader already exists at this point, so it has to look the parameter up when it loads
    // and not when it is constructed.
    scene->getParameters()->setBool("OBJ_IgnoreGroups", true);
    auto ignoringGroups = load(std::string(Square) + "g a\nf 1 2 3\ng b\nf 1 2 4\n");
    EXPECT_EQ(ignoringGroups->getMeshBufferCount(), 1u);
    scene->getParameters()->setBool("OBJ_IgnoreMaterialFiles", true);
    // The library from the first load is still in the directory, so the default grey shows that
    // the parameter kept it from being read, not that the file was absent.
    auto ignoringLibraries = load(std::string(Square) + "mtllib lib.mtl\nusemtl red\nf 1 2 3\n");
    EXPECT_EQ(ignoringLibraries->getMeshBuffer(0)->getMaterial().DiffuseColor.color, 0xFFCCCCCCu);
}

TEST_F(Obj, AFaceOfMoreCornersThanABufferHoldsIsLeftOutWithAWarning)
{
    // Corners on a circle, so that every fan triangle has an area.
    std::string positions;
    // The step of 0.0001 is well above the six decimals that to_string prints, so neighbouring
    // corners stay distinct in the text.
    for (u32 i = 0; i < 65537; ++i)
        positions += "v " + std::to_string(std::cos(i * 0.0001)) + " " + std::to_string(std::sin(i * 0.0001)) + " 0\n";
    auto face = [](u32 corners)
    {
        std::string text = "f";
        for (u32 i = 1; i <= corners; ++i)
            text += " " + std::to_string(i);
        return text + "\n";
    };
    // A fan of n corners has n - 2 triangles, so the largest permitted face of 65536 corners gives
    // 65534. One corner more and the face is dropped: a triangle beside it still loads, and
    // without one there is no mesh.
    const struct
    {
        u32 corners;
        bool withTriangle;
        u32 triangles; // 0: no mesh
    } cases[] = {{65536, false, 65534}, {65537, true, 1}, {65537, false, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.corners);
        test::CapturingLogger log;
        auto mesh = load(positions + (c.withTriangle ? "f 1 2 3\n" : "") + face(c.corners));
        u32 triangles = 0;
        // The check of the mesh lets the case without a result pass through with a count of 0.
        for (u32 b = 0; mesh && b < mesh->getMeshBufferCount(); ++b)
            triangles += mesh->getMeshBuffer(b)->getIndexCount() / 3;
        EXPECT_EQ(triangles, c.triangles);
        EXPECT_EQ(bool(mesh), c.triangles > 0);
        // Both the size message and the file name must appear, and for 65536 corners neither the
        // limit nor the warning may be reached.
        const bool warned =
            log.saw("left out 1 face(s) of more than 65536 corners (the largest has 65537)") && log.saw("mesh.obj");
        EXPECT_EQ(warned, c.corners > 65536);
        EXPECT_EQ(log.saw("OBJ file holds no triangles"), c.triangles == 0);
    }
}

TEST_F(Obj, SharedCornersAreStoredOncePerBufferAndBuffersSplitPast65536Vertices)
{
    std::string text;
    // 69,000 is above the 65,536 vertices that 16-bit indices can address, so one buffer cannot
    // hold the grid.
    const u32 columns = 300, rows = 230; // 69,000 distinct positions
    for (u32 y = 0; y < rows; ++y)
        for (u32 x = 0; x < columns; ++x)
            text += "v " + std::to_string(x) + " " + std::to_string(y) + " 0\n";
    u32 quads = 0;
    for (u32 y = 0; y + 1 < rows; ++y)
        for (u32 x = 0; x + 1 < columns; ++x, ++quads)
        {
            // OBJ numbers start at 1, hence the + 1; adding the column count moves to the same
            // place in the next row.
            const u32 a = y * columns + x + 1;
            text += "f " + std::to_string(a) + " " + std::to_string(a + 1) + " " + std::to_string(a + 1 + columns) +
                    " " + std::to_string(a + columns) + "\n";
        }
    auto mesh = load(text);
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->getMeshBufferCount(), 2u);
    u32 triangles = 0;
    for (u32 b = 0; b < 2; ++b)
    {
        const IMeshBuffer& buffer = *mesh->getMeshBuffer(b);
        EXPECT_LE(buffer.getVertexCount(), 65536u);
        EXPECT_EQ(test::indicesOf(buffer).size(), buffer.getIndexCount());
        triangles += buffer.getIndexCount() / 3;
    }
    // 299 * 229 = 68,471 quads make 136,942 triangles, and none may be lost or doubled where the
    // buffers split.
    EXPECT_EQ(triangles, quads * 2);
    // Shared corners: far fewer vertices than corners.
    EXPECT_LT(mesh->getMeshBuffer(0)->getVertexCount() + mesh->getMeshBuffer(1)->getVertexCount(),
              rows * columns + 2 * columns);
}

TEST_F(Obj, MaterialLibraryLines)
{
    // The Kd ahead of the first newmtl has no material to apply to and must be ignored. The words
    // disp and decal begin with d but must not be taken for the dissolve value, and Tr must not
    // override the transparency set by Tf.
    const std::string library = "Kd 0 1 0\n"
                                "newmtl plain\n"
                                "newmtl colours\nKa 0.2 0.2 0.2\nKd 1 0.5 0\nKs 0.2\nKe 1.5 -0.5 0.007843\nNs 50\n"
                                "newmtl dissolved\nd 0.5\nKd 1 1 1\ndisp file.png\ndecal file.png\nnorm x\n"
                                "newmtl filtered\nTf 0.5 0.5 0.5\nTr 0.9\nNi 1.5\nillum 2\n"
                                "newmtl my material\n";
    // A material name ends at its first blank, so usemtl my finds the material declared as my
    // material.
    const std::string faces = "usemtl plain\nf 1 2 3\nusemtl colours\nf 1 2 3\nusemtl dissolved\nf 1 2 3\n"
                              "usemtl filtered\nf 1 2 3\nusemtl my\nf 1 2 3\n";
    auto mesh = load(std::string(Square) + "mtllib lib.mtl\n" + faces, {{"lib.mtl", library}});
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->getMeshBufferCount(), 5u);
    const video::SMaterial& plain = mesh->getMeshBuffer(0)->getMaterial();
    // The default ambient is 0.2 per channel: 0.2 * 255 = 51 = 0x33.
    EXPECT_EQ(plain.AmbientColor.color, 0xFF333333u);
    EXPECT_EQ(plain.DiffuseColor.color, 0xFFCCCCCCu);
    const video::SMaterial& colours = mesh->getMeshBuffer(1)->getMaterial();
    EXPECT_EQ(colours.AmbientColor.color, 0xFF333333u);
    // 0.5 * 255 = 127.5 comes out as 127, or 0x7F, so a half goes down.
    EXPECT_EQ(colours.DiffuseColor.color, 0xFFFF7F00u);
    // Channels missing from a colour line count as 0, so Ks 0.2 sets only red.
    EXPECT_EQ(colours.SpecularColor.color, 0xFF330000u);
    // Channels are clamped to 0 and 1 before the conversion, so 1.5 gives 0xFF and -0.5 gives 0.
    // The last one is 0.007843 * 255 = 1.99997 and must come out as 2; simply cutting off the
    // fraction would give 1.
    EXPECT_EQ(colours.EmissiveColor.color, 0xFFFF0002u);
    // Ns runs to 1000 while the engine's shininess runs to 128: 50 * 128 / 1000 = 6.4.
    EXPECT_FLOAT_EQ(colours.Shininess, 6.4f);
    const video::SMaterial& dissolved = mesh->getMeshBuffer(2)->getMaterial();
    // The Kd line follows d 0.5 and must keep the alpha of 0x7F already set.
    EXPECT_EQ(dissolved.DiffuseColor.color, 0x7FFFFFFFu);
    EXPECT_EQ(dissolved.MaterialType, video::MATERIAL_TRANSPARENT_VERTEX_ALPHA);
    const video::SMaterial& filtered = mesh->getMeshBuffer(3)->getMaterial();
    // Tf sets only the alpha here; the default diffuse colour stays.
    EXPECT_EQ(filtered.DiffuseColor.color, 0x7FCCCCCCu);
    EXPECT_EQ(filtered.MaterialType, video::MATERIAL_TRANSPARENT_VERTEX_ALPHA);
    EXPECT_EQ(mesh->getMeshBuffer(4)->getMaterial().MaterialType, video::MATERIAL_SOLID);
}

TEST_F(Obj, LibrarySearchAndItsWarnings)
{
    const std::string library = "newmtl red\nKd 1 0 0\n";
    // The directory in the mtllib line does not exist, so the library is found by its bare file
    // name beside the OBJ file.
    auto byBaseName =
        load(std::string(Square) + "mtllib no/such/dir/lib.mtl\nusemtl red\nf 1 2 3\n", {{"lib.mtl", library}});
    EXPECT_EQ(byBaseName->getMeshBuffer(0)->getMaterial().DiffuseColor.color, 0xFFFF0000u);

    // Set up after the first load, so that only messages from the two loads below are captured.
    test::CapturingLogger log;
    auto missing = load(std::string(Square) + "mtllib gone.mtl other.mtl\nf 1 2 3\n", {{"other.mtl", library}});
    // A library that cannot be opened costs the materials but not the geometry.
    ASSERT_TRUE(missing);
    EXPECT_TRUE(log.has("Could not open material file: gone.mtl"));
    auto empty = load(std::string(Square) + "mtllib empty.mtl\nf 1 2 3\n", {{"empty.mtl", ""}});
    ASSERT_TRUE(empty);
    EXPECT_TRUE(log.has("Skipping empty material file: empty.mtl"));
}

TEST_F(Obj, TextureMapLines)
{
    for (const c8* name : {"wood.png", "bumps.png", "mask.png", "sky.png", "gloss.png", "tex/sub.png", "user/u.png"})
        writeImage(name);
    // Each material covers one rule: options and their values are skipped to reach the file name,
    // a backslash separates directories like a slash, a bare number before a bump map is its
    // height, and map_disp is not mistaken for the opacity map map_d.
    const std::string library = "newmtl diffuse\nKd 0 0 0\nd 0.5\nmap_Kd -s 1 1 1 -o 0 0 0 wood.png\nmap_Ks gloss.png\n"
                                "newmtl options\nmap_Ka -imfchan r wood.png\nmap_Kd -clamp on -s 2 tex\\sub.png\n"
                                "newmtl bump\nbump -bm 0.5 bumps.png\n"
                                "newmtl numbered\nmap_bump 2 missing.png\n"
                                "newmtl opacity\nmap_d mask.png\nmap_disp wood.png\n"
                                "newmtl reflection\nKd 0.5 0.5 0.5\nmap_refl sky.png\n"
                                "newmtl user\nmap_Kd u.png\n";
    const std::string faces = "usemtl diffuse\nf 1 2 3\nusemtl options\nf 1 2 3\nusemtl bump\nf 1 2 3\n"
                              "usemtl numbered\nf 1 2 3\nusemtl opacity\nf 1 2 3\nusemtl reflection\nf 1 2 3\n"
                              "usemtl user\nf 1 2 3\n";
    // The image u.png lies only in the directory user, so the last material gets its texture
    // through this parameter alone.
    scene->getParameters()->setString("OBJ_TexturePath", (directory / "user").chars());
    auto mesh = load(std::string(Square) + "vt 0 0\nmtllib lib.mtl\n" + faces, {{"lib.mtl", library}});
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->getMeshBufferCount(), 7u);
    const auto textureName = [&](u32 buffer, u32 layer)
    {
        const video::ITexture* texture = mesh->getMeshBuffer(buffer)->getMaterial().TextureLayer[layer].Texture;
        return texture ? std::filesystem::path(texture->getName().chars()).filename().string() : std::string("-");
    };
    const video::SMaterial& diffuse = mesh->getMeshBuffer(0)->getMaterial();
    EXPECT_EQ(textureName(0, 0), "wood.png"); // the specular map does not replace it
    // With a diffuse map the black Kd turns white so that it does not blacken the texture, while
    // the alpha from d 0.5 remains.
    EXPECT_EQ(diffuse.DiffuseColor.color, 0x7FFFFFFFu);
    const video::SMaterial& options = mesh->getMeshBuffer(1)->getMaterial();
    // The map_Kd line takes over the layer that map_Ka had filled with wood.png.
    EXPECT_EQ(textureName(1, 0), "sub.png");
    for (const video::SMaterialLayer& layer : options.TextureLayer)
        EXPECT_EQ(layer.TextureWrapU, video::TEXTURE_CLAMP_CLAMP);

    const IMeshBuffer& bump = *mesh->getMeshBuffer(2);
    // A bump map needs tangents, so this buffer changes its vertex type, and the parallax
    // material's 0.035 ends up in place of the 0.5 given by -bm.
    EXPECT_EQ(bump.getVertexType(), video::VERTEX_TANGENTS);
    EXPECT_EQ(bump.getMaterial().MaterialType, video::MATERIAL_PARALLAX_MAP_SOLID);
    EXPECT_FLOAT_EQ(bump.getMaterial().MaterialTypeParam, 0.035f);
    EXPECT_EQ(textureName(2, 1), "bumps.png");
    EXPECT_EQ(driver->normalMaps, 1u);
    const video::SMaterial& numbered = mesh->getMeshBuffer(3)->getMaterial();
    // The height 2 is kept although the image is missing, but without a texture the material stays
    // solid.
    EXPECT_FLOAT_EQ(numbered.MaterialTypeParam, 2.0f);
    EXPECT_EQ(numbered.MaterialType, video::MATERIAL_SOLID);

    EXPECT_EQ(textureName(4, 0), "mask.png");
    EXPECT_EQ(mesh->getMeshBuffer(4)->getMaterial().MaterialType, video::MATERIAL_TRANSPARENT_ADD);
    // A reflection map leaves the first layer empty, yet the diffuse colour still goes from 0.5 to
    // white.
    EXPECT_EQ(textureName(5, 0), "-");
    EXPECT_EQ(mesh->getMeshBuffer(5)->getMaterial().DiffuseColor.color, 0xFFFFFFFFu);
    EXPECT_EQ(textureName(6, 0), "u.png");

    // The bump texture is in the cache now: a second load uses it as it is.
    auto again = load(std::string(Square) + "mtllib lib.mtl\n" + faces);
    ASSERT_TRUE(again);
    EXPECT_EQ(driver->normalMaps, 1u);
}

TEST_F(Obj, AMapNameIsTheRestOfItsLineAndOptionValuesMayBeNegative)
{
    for (const c8* name : {"wood textures/oak grain.png", "fuze uv.jpg", "wood.png"})
        writeImage(name);
    // Blanks inside a name belong to it, while those at the end of the line do not. After -s the
    // numbers stop at the first word that is not one, so fuze uv.jpg stays whole. Values such as
    // -0.5, -.5 and +2 must be read as numbers and not as further options.
    const std::string library = "newmtl spaced\nmap_Kd wood textures/oak grain.png  \t\r\n"
                                "newmtl optioned\nmap_Kd -s 1 1 1 fuze uv.jpg\n"
                                "newmtl negative\nmap_Kd -o -0.5 -0.5 0 -s -.5 +2 wood.png\n";
    auto mesh = load(std::string(Square) + "mtllib lib.mtl\nusemtl spaced\nf 1 2 3\nusemtl optioned\nf 1 2 3\n"
                                           "usemtl negative\nf 1 2 3\n",
                     {{"lib.mtl", library}});
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->getMeshBufferCount(), 3u);
    for (const auto& [buffer, name] : {std::pair{0u, "oak grain.png"}, {1u, "fuze uv.jpg"}, {2u, "wood.png"}})
    {
        const video::ITexture* texture = mesh->getMeshBuffer(buffer)->getMaterial().TextureLayer[0].Texture;
        ASSERT_NE(texture, nullptr) << name;
        EXPECT_EQ(std::filesystem::path(texture->getName().chars()).filename().string(), name);
    }
}

TEST_F(Obj, EachTriangleOfACubeWithoutNormalsIsLitByItsOwnFace)
{
    const std::string cube = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
                             "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";
    auto mesh = load(cube);
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->getMeshBufferCount(), 1u);
    const IMeshBuffer& buffer = *mesh->getMeshBuffer(0);
    ASSERT_EQ(buffer.getIndexCount(), 36u);
    // Six faces of four corners give 24 vertices: the two triangles of a face share a direction
    // and so two vertices, but a cube corner is stored once for each of the three faces that meet
    // there.
    EXPECT_EQ(buffer.getVertexCount(), 24u); // four corners a face: none is shared by faces of other directions
    const u16* indices = static_cast<const u16*>(buffer.getIndices());
    for (u32 t = 0; t < 12; ++t)
    {
        const core::vector3df a = buffer.getPosition(indices[3 * t]), b = buffer.getPosition(indices[3 * t + 1]),
                              c = buffer.getPosition(indices[3 * t + 2]);
        // Computed from the stored order, so it checks winding and normals together. Face 1 4 3 2
        // starts with the stored triangle (-1, 1, 0), (0, 1, 0), (0, 0, 0), whose normal is (0, 0,
        // -1), away from the cube.
        const core::vector3df face = (b - a).crossProduct(c - a).normalize();
        // Outwards: from the cube's centre to the triangle.
        EXPECT_GT(face.dotProduct((a + b + c) / 3 - core::vector3df(-0.5f, 0.5f, 0.5f)), 0) << t;
        for (u32 k = 0; k < 3; ++k)
            EXPECT_EQ(buffer.getNormal(indices[3 * t + k]), face) << t << " " << k;
    }
}

TEST_F(Obj, WriterText)
{
    // The middle buffer is empty and must leave no group in the text. Group numbers still count
    // it, giving grp1 and grp3, while materials are numbered as they are written, giving mat0 and
    // mat1.
    auto mesh = test::meshOf({{{{{0.5f, 1, 0}, {1, 0, 0}, {0, 1, 0}}}}, {}, {{{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}}}});
    auto* third = static_cast<CMeshBuffer<video::SVertex>*>(mesh->getMeshBuffer(2));
    third->vertices[1].texCoords = {0.25f, 0.75f};
    third->getMaterial().DiffuseColor = video::SColor(255, 128, 0, 255);
    third->getMaterial().Shininess = 20;
    writeImage("wood.png");
    third->getMaterial().TextureLayer[0].Texture = driver->getTexture(directory / "wood.png");
    auto writer = adopt(scene->createMeshWriter(MESH_WRITER_OBJ));
    auto file = adopt(fileSystem->openWriteFile(directory / "my copy.obj"));
    ASSERT_TRUE(writer->writeMesh(file.get(), mesh.get()));
    // Releasing the file closes it, so that all of the text is on disk before it is read back.
    file = nullptr;
    // The blank in the file name becomes an underscore in the library name, because blanks
    // separate names on a mtllib line. Vertex numbers run on across groups, so the second group
    // starts at 4. Both x and v change sign, yet a zero is written without a minus sign.
    EXPECT_EQ(fileText("my copy.obj"), "# exported by Keldrith\nmtllib my_copy.mtl\n\n"
                                       "g grp1\n"
                                       "v -0.500000 1.000000 0.000000\nv -1.000000 0.000000 0.000000\n"
                                       "v 0.000000 1.000000 0.000000\n"
                                       "vt 0.000000 0.000000\nvt 0.000000 0.000000\nvt 0.000000 0.000000\n"
                                       "vn 0.000000 0.000000 1.000000\nvn 0.000000 0.000000 1.000000\n"
                                       "vn 0.000000 0.000000 1.000000\n"
                                       "usemtl mat0\nf 3/3/3 2/2/2 1/1/1 \n\n"
                                       "g grp3\n"
                                       "v 0.000000 0.000000 0.000000\nv -1.000000 0.000000 0.000000\n"
                                       "v 0.000000 0.000000 1.000000\n"
                                       "vt 0.000000 0.000000\nvt 0.250000 -0.750000\nvt 0.000000 0.000000\n"
                                       "vn 0.000000 0.000000 1.000000\nvn 0.000000 0.000000 1.000000\n"
                                       "vn 0.000000 0.000000 1.000000\n"
                                       "usemtl mat1\nf 6/6/6 5/5/5 4/4/4 \n\n");
    // Colours are written as fractions, 128 / 255 = 0.501961, and the shininess is scaled back to
    // the range of Ns: 20 * 1000 / 128 = 156.25.
    EXPECT_EQ(fileText("my_copy.mtl"), "# exported by Keldrith\n\n"
                                       "newmtl mat0\nKa 1.000000 1.000000 1.000000\nKd 1.000000 1.000000 1.000000\n"
                                       "Ks 1.000000 1.000000 1.000000\nKe 0.000000 0.000000 0.000000\n"
                                       "Ns 0.000000\n\n"
                                       "newmtl mat1\nKa 1.000000 1.000000 1.000000\nKd 0.501961 0.000000 1.000000\n"
                                       "Ks 1.000000 1.000000 1.000000\nKe 0.000000 0.000000 0.000000\n"
                                       "Ns 156.250000\nmap_Kd " +
                                           std::string((directory / "wood.png").chars()) + "\n\n");
}

TEST_F(Obj, WriterFailuresAndCopiesLeaveTheSourceAlone)
{
    auto mesh = test::meshOf({{{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}}});
    auto writer = adopt(scene->createMeshWriter(MESH_WRITER_OBJ));
    auto memory = makeRef<test::BufferWriteFile>(directory / "memory.obj");
    EXPECT_FALSE(writer->writeMesh(nullptr, mesh.get()));
    EXPECT_FALSE(writer->writeMesh(memory.get(), nullptr));
    // Far too small for even one triangle's text, so a write that falls short has to be reported
    // as a failure.
    auto full = makeRef<test::BufferWriteFile>(directory / "full.obj", 50);
    EXPECT_FALSE(writer->writeMesh(full.get(), mesh.get()));
    // The buffer takes the OBJ text without touching the disk, so what fails is creating the
    // material library beside it in a directory that does not exist.
    auto nowhere = makeRef<test::BufferWriteFile>(directory / "no/such/dir/x.obj");
    EXPECT_FALSE(writer->writeMesh(nowhere.get(), mesh.get()));

    // Loading chair.obj and saving it as copy.obj writes copy.mtl and leaves chair.mtl as it was.
    const std::string library = "newmtl red\nKd 1 0 0\n";
    auto chair = load(std::string(Square) + "mtllib chair.mtl\nusemtl red\nf 1 2 3\n", {{"chair.mtl", library}});
    auto copy = adopt(fileSystem->openWriteFile(directory / "copy.obj"));
    ASSERT_TRUE(writer->writeMesh(copy.get(), chair->getMesh(0)));
    // Closes the copy before the files are compared.
    copy = nullptr;
    EXPECT_EQ(fileText("chair.mtl"), library);
    EXPECT_NE(fileText("copy.mtl").find("Kd 1.000000 0.000000 0.000000"), std::string::npos);
}

TEST_F(Obj, WriterTakesThirtyTwoBitIndices)
{
    auto buffer = makeRef<CDynamicMeshBuffer>(video::VERTEX_STANDARD, video::INDEX_32_BIT);
    for (u32 v = 0; v < 70000; ++v)
        buffer->getVertexBuffer().push_back(video::SVertex(f32(v), 0, 0, 0, 0, 1, video::SColor(0xFFFFFFFF), 0, 0));
    // 69999 does not fit in 16 bits; cut down it would be 4463. Written in reverse and counted
    // from 1, the three indices must read 2, 70000, 1.
    for (u32 i : {0u, 69999u, 1u})
        buffer->getIndexBuffer().push_back(i);
    auto mesh = makeRef<CMesh>();
    mesh->addMeshBuffer(buffer.get());
    auto writer = adopt(scene->createMeshWriter(MESH_WRITER_OBJ));
    auto file = makeRef<test::BufferWriteFile>(directory / "big.obj");
    ASSERT_TRUE(writer->writeMesh(file.get(), mesh.get()));
    EXPECT_NE(test::textOf(file->bytes).find("f 2/2/2 70000/70000/70000 1/1/1 \n"), std::string::npos);
}

/// A python3 program that reads an OBJ file's positions and faces (fans, 1-based or negative indices) and
/// prints the triangle count and their signed volume.
constexpr const c8* PythonVolume = R"(
import sys
verts = []; tris = 0; vol = 0.0
for line in open(sys.argv[1]):
    w = line.split()
    if not w: continue
    if w[0] == "v": verts.append(tuple(map(float, w[1:4])))
    elif w[0] == "f":
        idx = [int(c.split("/")[0]) for c in w[1:]]
        idx = [i - 1 if i > 0 else len(verts) + i for i in idx]
        for k in range(1, len(idx) - 1):
            a, b, c = verts[idx[0]], verts[idx[k]], verts[idx[k + 1]]
            vol += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0])) / 6
            tris += 1
print(tris, "%.9f" % vol)
)";

/// A python3 program that writes an asymmetric box as quads with negative indices and its volume.
constexpr const c8* PythonBox = R"(
import sys
x0, y0, z0, x1, y1, z1 = 0.5, -1.0, 2.0, 1.5, 1.0, 5.0
with open(sys.argv[1], "w") as f:
    f.write("# box\no box\n")
    for x, y, z in [(x0,y0,z0),(x1,y0,z0),(x1,y1,z0),(x0,y1,z0),(x0,y0,z1),(x1,y0,z1),(x1,y1,z1),(x0,y1,z1)]:
        f.write("v %r %r %r\n" % (x, y, z))
    for q in [(1,4,3,2),(5,6,7,8),(1,2,6,5),(2,3,7,6),(3,4,8,7),(4,1,5,8)]:
        f.write("f " + " ".join(str(i - 9) for i in q) + "\n")
print((x1 - x0) * (y1 - y0) * (z1 - z0))
)";

// Runs a program on one file and returns the last number it prints. A program that prints a
// triangle count first needs the count argument, or that count would be taken for the value.
f64 runPython(const test::TempDirectory& directory, const c8* program, const std::string& argument,
              size_t* count = nullptr)
{
    directory.write("program.py", program);
    const std::string result = (directory / "result.txt").chars();
    // The quotes keep paths with blanks in one piece for the shell. EXPECT is used because ASSERT
    // cannot appear in a function that returns a value; if the program fails, the result stays 0
    // and the caller's comparison fails too.
    EXPECT_TRUE(test::run("python3 '" + std::string((directory / "program.py").chars()) + "' '" + argument + "' > '" +
                          result + "'"));
    std::ifstream in(result);
    size_t n = 0;
    f64 value = 0;
    if (count)
        in >> n;
    in >> value;
    if (count)
        *count = n;
    return value;
}

TEST_F(Obj, PythonJudgesWhatWeReadAndWrite)
{
    if (!test::haveTool("python3"))
        GTEST_SKIP() << "python3 is missing";
    // This program writes the box and prints its volume, 1 * 2 * 3 = 6. Its faces use negative
    // numbers, with -8 as the first of the eight positions.
    const f64 boxVolume = runPython(directory, PythonBox, (directory / "box.obj").chars());
    auto box = adopt(loader->createMesh(adopt(fileSystem->openFile(directory / "box.obj")).get()));
    ASSERT_TRUE(box);
    const std::vector<test::Triangle> boxTriangles = test::trianglesOf(*box->getMesh(0));
    EXPECT_EQ(boxTriangles.size(), 12u);
    // Negating x mirrors the box and reversing the corners mirrors it back.
    EXPECT_NEAR(test::signedVolume(boxTriangles), boxVolume, 1e-5);

    const std::vector<test::Triangle> solid = test::lumpySolid(300000);
    std::vector<std::vector<test::Triangle>> buffers;
    // 20,000 triangles have at most 60,000 corners, which stays within what 16-bit indices can
    // address. The last piece may be shorter.
    for (size_t start = 0; start < solid.size(); start += 20000)
        buffers.emplace_back(solid.begin() + start, solid.begin() + std::min(solid.size(), start + 20000));
    auto mesh = test::meshOf(buffers);
    const f64 volume = test::signedVolume(solid);
    auto writer = adopt(scene->createMeshWriter(MESH_WRITER_OBJ));
    auto file = adopt(fileSystem->openWriteFile(directory / "solid.obj"));
    ASSERT_TRUE(writer->writeMesh(file.get(), mesh.get()));
    // Python opens the file by its path, so the text must be complete on disk by now.
    file = nullptr;
    size_t theirCount = 0;
    // The tolerance is relative, since coordinates are rounded to six decimals in the text. The
    // sign counts as well: mirroring without reversing the corners would turn the volume negative.
    EXPECT_NEAR(runPython(directory, PythonVolume, (directory / "solid.obj").chars(), &theirCount), volume,
                std::abs(volume) * 1e-5);
    EXPECT_EQ(theirCount, solid.size());
    auto back = adopt(loader->createMesh(adopt(fileSystem->openFile(directory / "solid.obj")).get()));
    ASSERT_TRUE(back);
    const std::vector<test::Triangle> read = test::trianglesOf(*back->getMesh(0));
    // Equal counts show that splitting into buffers and merging vertices on the way back lose no
    // triangle, which the volume alone might hide.
    EXPECT_EQ(read.size(), solid.size());
    EXPECT_NEAR(test::signedVolume(read), volume, std::abs(volume) * 1e-5);
}

} // namespace
} // namespace kel::scene
