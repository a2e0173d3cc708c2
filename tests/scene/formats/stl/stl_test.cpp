/*
 * Checks the STL loader and writer alone, against each other and, where it is installed, against
 * the admesh tool. Input comes from asciiFacet() as text or from binaryFile() as bytes, and
 * write() returns the writer's output so that round trips can load it again. Both directions
 * negate x and reverse the corners: tests of one direction expect changed positions, round trips
 * the original ones. Flags 0 and 1 are used for the text form, 2 and 3 for the binary one.
 */
#include "ByteBuilder.h"
#include "CapturingLogger.h"
#include "FormatTesting.h"
#include "TempDirectory.h"
#include "kel/scene/IMeshCache.h"
#include "kel/scene/IMeshTools.h"
#include "kel/scene/IMeshWriter.h"
#include "scene/formats/stl/CSTLMeshLoader.h"
#include "scene/formats/stl/CSTLMeshWriter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <fstream>
#include <sstream>

namespace kel::scene
{
namespace
{

using test::Triangle;

struct Stl : ::testing::Test
{
    RefPtr<IAnimatedMesh> load(const std::vector<u8>& bytes) { return test::loadBytes(*loader, bytes, "solid.stl"); }
    RefPtr<IAnimatedMesh> load(std::string_view text) { return load(test::bytesOf(text)); }

    /// The bytes the writer gives for the mesh.
    std::vector<u8> write(IMesh* mesh, s32 flags, bool* ok = nullptr)
    {
        auto file = makeRef<test::BufferWriteFile>("out.stl");
        // The writer is made by the scene because it takes the solid's name from that scene's mesh
        // cache.
        auto writer = adopt(scene.scene->createMeshWriter(MESH_WRITER_STL));
        const bool written = writer->writeMesh(file.get(), mesh, flags);
        if (ok)
            *ok = written;
        return file->bytes;
    }

    test::FormatScene scene;
    RefPtr<CSTLMeshLoader> loader = makeRef<CSTLMeshLoader>();
};

/// A binary file of the facets: normal and three corners each, then the attribute.
std::vector<u8> binaryFile(const std::vector<std::pair<Triangle, u16>>& facets, std::string_view header = "",
                           bool countRight = true)
{
    // The layout is 80 bytes of header, 4 of count and 50 for each facet, that is 12 floats and
    // the 2-byte attribute. One facet makes 134 bytes.
    test::ByteBuilder bytes;
    bytes.field(header, 80);
    // A count of 0 with facets behind it no longer fits the file's size, so the loader has to
    // decide by other means.
    bytes.u32le(countRight ? u32(facets.size()) : 0);
    for (const auto& [corners, attribute] : facets)
    {
        // The normal is left at zero, which makes the loader work it out from the corners.
        for (f32 c : {0.0f, 0.0f, 0.0f})
            bytes.u32le(std::bit_cast<u32>(c));
        for (const core::vector3df& p : corners)
            for (f32 c : {p.X, p.Y, p.Z})
                bytes.u32le(std::bit_cast<u32>(c));
        bytes.u16le(attribute);
    }
    return bytes.bytes();
}

// Numbers are passed as text, so a case can hold ones that are badly formed. The default corners
// make a right triangle whose normal is (0, 0, 1).
std::string asciiFacet(std::string_view normal, std::string_view a = "0 0 0", std::string_view b = "1 0 0",
                       std::string_view c = "0 1 0")
{
    std::ostringstream text;
    text << "facet normal " << normal << "\n outer loop\n  vertex " << a << "\n  vertex " << b << "\n  vertex " << c
         << "\n endloop\nendfacet\n";
    return text.str();
}

// The cast holds only for a buffer of plain SVertex, so use this just on meshes with that vertex
// type.
std::vector<video::SVertex> verticesOf(const IAnimatedMesh& mesh, u32 buffer = 0)
{
    const IMeshBuffer* b = mesh.getMeshBuffer(buffer);
    const auto* v = static_cast<const video::SVertex*>(b->getVertices());
    return std::vector<video::SVertex>(v, v + b->getVertexCount());
}

TEST_F(Stl, ExtensionsAreStlInAnyCase)
{
    // Only the part after the last dot counts, and a name without a dot is refused even if it is
    // "stl".
    for (const auto& [name, expected] : std::vector<std::pair<const c8*, bool>>{{"a.stl", true},
                                                                                {"a.STL", true},
                                                                                {"dir.x/a.StL", true},
                                                                                {"a.stl.gz", false},
                                                                                {"stl", false},
                                                                                {"a.", false}})
        EXPECT_EQ(loader->isLoadableExtension(name), expected) << name;
}

TEST_F(Stl, AsciiKeywordsAreReadInAnyCase)
{
    // One facet is in capitals and one in mixed case; together they cover the unit square.
    const std::string upper = "SOLID PART\nFACET NORMAL 0 0 1\nOUTER LOOP\nVERTEX 0 0 0\nVERTEX 1 0 0\nVERTEX 0 1 0\n"
                              "ENDLOOP\nENDFACET\nFacet Normal 0 0 1\nOuter Loop\nVertex 1 0 0\nVertex 1 1 0\n"
                              "Vertex 0 1 0\nEndLoop\nEndFacet\nENDSOLID PART\n";
    auto mesh = load(upper);
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->getMeshBufferCount(), 1u);
    const std::vector<test::Triangle> triangles = test::trianglesOf(*mesh->getMesh(0));
    ASSERT_EQ(triangles.size(), 2u);
    // The file's unit square, mirrored in x.
    for (const test::Triangle& triangle : triangles)
        for (const core::vector3df& corner : triangle)
            EXPECT_TRUE(corner.Z == 0 && (corner.X == 0 || corner.X == -1) && (corner.Y == 0 || corner.Y == 1))
                << corner.X << " " << corner.Y << " " << corner.Z;
}

TEST_F(Stl, AsciiFacetIsMirroredReversedAndGetsItsNormal)
{
    auto mesh = load("solid cube\n" + asciiFacet("0 0 0") + "endsolid cube\n");
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->getMeshType(), ANIMATED_MESH_OBJ);
    EXPECT_EQ(mesh->getFrameCount(), 1u);
    const std::vector<video::SVertex> v = verticesOf(*mesh);
    ASSERT_EQ(v.size(), 3u);
    // The file's corners (0, 0, 0), (1, 0, 0), (0, 1, 0) come back last to first with x negated.
    // Mirroring alone would turn the triangle round; reversing the order as well keeps its normal
    // at (0, 0, 1).
    EXPECT_EQ(v[0].position, core::vector3df(0, 1, 0));
    EXPECT_EQ(v[1].position, core::vector3df(-1, 0, 0));
    EXPECT_EQ(v[2].position, core::vector3df(0, 0, 0));
    for (const video::SVertex& vertex : v)
    {
        // The file gives a zero normal, so this one is computed from the corners.
        EXPECT_EQ(vertex.normal, core::vector3df(0, 0, 1));
        EXPECT_EQ(vertex.color.color, 0xFFFFFFFFu);
    }
    EXPECT_EQ(mesh->getBoundingBox(), core::box3df(-1, 0, 0, 0, 1, 0));
}

TEST_F(Stl, FileNormalIsKeptUnlessItIsZeroWithinTolerance)
{
    // A file normal keeps its length and only has x negated, as (2, 0, 0) shows. It is replaced
    // when every component lies within about 0.000001 of zero: the last row is 0.0000014 long but
    // still counts as zero, so the components are judged one by one.
    const std::vector<std::pair<const c8*, core::vector3df>> cases = {
        {"2 0 0", {-2, 0, 0}},
        {"0.0000005 0 0", {0, 0, 1}},
        {"0.000002 0 0", {-0.000002f, 0, 0}},
        {"0 -0.000001 0.000001", {0, 0, 1}},
    };
    for (const auto& [normal, expected] : cases)
    {
        auto mesh = load("solid\n" + asciiFacet(normal));
        ASSERT_TRUE(mesh) << normal;
        EXPECT_EQ(verticesOf(*mesh)[1].normal, expected) << normal;
    }
}

TEST_F(Stl, AsciiGrammarAndWhatEndsTheSolid)
{
    const std::string facet = asciiFacet("0 0 1");
    // The first "endsolid" ends the reading, so a second solid in the same text is ignored. The
    // end of the text after a whole facet will do as well, but a facet that is begun and not
    // finished, or a stray keyword, gives no mesh.
    const std::vector<std::pair<std::string, s32>> cases = {
        // text, triangles read or -1 for null
        {"solid\n" + facet, 1},
        {"solid name\n" + facet + "\n\n  \n", 1}, // blank lines after the last facet
        {"solid\r\n" + facet + facet + "endsolid\nsolid again\n" + facet, 2},
        {"solid only\nendsolid only", 0},
        {"\r\n \tsolid indented\n" + facet, 1}, // white space before the first word
        {"\n solid", 0},
        {"solid\n" + facet + "FACET", -1},
        {"solid\nfacet normal 0 0 1\n outer loop\n vertex 1 2 3\n", -1},
        {"solid\n" + asciiFacet("0 0 1", "1.5e0abc 2 3", "letters 0 0"), 1},
        {"solid\nfacet normal 0 0 1 outer loop vertex 0 0 0 vertex 1 0 0 vertex 0 1 0 endloop endfacet", 1},
        {"solid\n" + facet + "endfacet\n", -1},
    };
    for (const auto& [text, expected] : cases)
    {
        test::CapturingLogger log;
        auto mesh = load(text);
        if (expected < 0)
        {
            EXPECT_FALSE(mesh) << text;
            // A refused file must also leave a message in the log.
            EXPECT_FALSE(log.messages.empty()) << text;
            continue;
        }
        ASSERT_TRUE(mesh) << text;
        // Each facet has three indices of its own. With no facets there is still a buffer, which
        // is empty.
        EXPECT_EQ(mesh->getMeshBuffer(0)->getIndexCount(), u32(expected) * 3) << text;
    }
    // A number is read as far as it goes: "1.5e0abc" gives 1.5 and "letters" gives 0. As the
    // corners are reversed, the first one in the file is vertex 2.
    auto numbers = load("solid\n" + asciiFacet("0 0 1", "1.5e0abc 2 3", "letters 0 0"));
    EXPECT_EQ(verticesOf(*numbers)[1].position, core::vector3df(0, 0, 0));
    EXPECT_EQ(verticesOf(*numbers)[2].position, core::vector3df(-1.5f, 2, 3));
}

TEST_F(Stl, BinaryFormIsDecidedBySizeAndHeader)
{
    const Triangle t = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
    std::vector<u8> partial = binaryFile({{t, 0}, {t, 0}}, "partial", false);
    // Two facets make 184 bytes and 174 are left. After the 84 bytes in front that is one whole
    // record of 50 and 40 bytes of the next, which are dropped.
    partial.resize(partial.size() - 10);
    std::vector<u8> shortBinary = binaryFile({}, "plain");
    // 60 bytes do not even cover the 80 of the header.
    shortBinary.resize(60);
    // A size that matches the count makes the file binary even if its header starts with "solid"
    // and a blank. When they do not match, the header's first word decides, and it has to be
    // exactly "solid" for the text form.
    const std::vector<std::tuple<const c8*, std::vector<u8>, s32>> cases = {
        {"five bytes", test::bytesOf("solid"), -1},
        {"empty binary", binaryFile({}, "plain"), 0},
        {"header starting with solid and a blank", binaryFile({{t, 0}, {t, 0}}, "solid made by a CAD tool"), 2},
        {"header word only begins with solid", binaryFile({{t, 0}}, "solidworks", false), 1},
        {"wrong count, partial record dropped", partial, 1},
        {"binary shorter than its header", shortBinary, -1},
    };
    for (const auto& [what, bytes, expected] : cases)
    {
        test::CapturingLogger log;
        auto mesh = load(bytes);
        if (expected < 0)
        {
            EXPECT_FALSE(mesh) << what;
            EXPECT_FALSE(log.messages.empty()) << what;
            continue;
        }
        ASSERT_TRUE(mesh) << what;
        ASSERT_EQ(mesh->getMeshBufferCount(), 1u) << what;
        EXPECT_EQ(mesh->getMeshBuffer(0)->getIndexCount(), u32(expected) * 3) << what;
        if (expected == 0)
        {
            // Without vertices the box is a point at the origin.
            EXPECT_EQ(mesh->getBoundingBox(), core::box3df(0, 0, 0, 0, 0, 0));
        }
    }
}

TEST_F(Stl, BinaryAttributeGivesTheVertexColour)
{
    const Triangle t = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
    // The top bit says whether the attribute holds a colour; without it, as in 0x7C00, the vertex
    // stays white. Below it are 5 bits each for red, green and blue, stretched to a full byte: 31
    // becomes 255, and 16 becomes 132, or 0x84, as 16 * 255 / 31 is 131.6.
    const std::vector<std::pair<u16, u32>> cases = {{0xFFFF, 0xFFFFFFFF},
                                                    {0x801F, 0xFF0000FF},
                                                    {0x7C00, 0xFFFFFFFF},
                                                    {0xFC00, 0xFFFF0000},
                                                    {0x8000 | (16 << 5), 0xFF008400}};
    for (const auto& [attribute, colour] : cases)
    {
        auto mesh = load(binaryFile({{t, attribute}}));
        ASSERT_TRUE(mesh);
        EXPECT_EQ(verticesOf(*mesh)[0].color.color, colour) << std::hex << attribute;
    }
}

TEST_F(Stl, LargeSolidSplitsIntoBuffersOfAtMost65536Vertices)
{
    std::vector<std::pair<Triangle, u16>> facets;
    // 21846 facets have 65538 vertices, two more than one buffer may hold.
    for (u32 i = 0; i < 21846; ++i)
        facets.push_back({{{{f32(i), 0, 0}, {f32(i), 1, 0}, {f32(i), 0, 1}}}, 0});
    auto mesh = load(binaryFile(facets));
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->getMeshBufferCount(), 2u);
    // 65535 is 21845 * 3. The one place left in the buffer stays unused, since a facet is not
    // split between two buffers.
    EXPECT_EQ(mesh->getMeshBuffer(0)->getVertexCount(), 65535u);
    EXPECT_EQ(mesh->getMeshBuffer(1)->getVertexCount(), 3u);
    // The last facet's first corner, (21845, 0, 0), comes out as vertex 2 with x negated.
    EXPECT_EQ(mesh->getMeshBuffer(1)->getPosition(2), core::vector3df(-21845, 0, 0));
    // Only the second buffer reaches this far, so the mesh's box has to take in both.
    EXPECT_EQ(mesh->getBoundingBox().MinEdge.X, -21845.0f);
}

TEST_F(Stl, AsciiWriterText)
{
    // The second buffer is empty and adds no facet. The mesh is not in the cache, so it has no
    // name and the blanks after "solid" and "endsolid" are all that follows these words.
    auto mesh = test::meshOf({{{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}}, {}});
    const std::string text = test::textOf(write(mesh.get(), 0));
    EXPECT_EQ(text, "solid \n\n"
                    "facet normal 0.000000 0.000000 1.000000\n"
                    "  outer loop\n"
                    "    vertex 0.000000 1.000000 0.000000\n"
                    "    vertex -1.000000 0.000000 0.000000\n"
                    "    vertex 0.000000 0.000000 0.000000\n"
                    "  endloop\n"
                    "endfacet\n"
                    "\n\n"
                    "endsolid ");
    EXPECT_EQ(test::textOf(write(mesh.get(), 1)), text);
}

TEST_F(Stl, BinaryWriterLayoutAndCachedName)
{
    auto mesh = test::meshOf({{{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}},
                              {{{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}}, {{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}}}});
    const std::string name(100, 'n');
    // The cache takes animated meshes, so the mesh is wrapped for it. The writer is given the
    // inner mesh and still has to find the name.
    auto animated = adopt(scene.scene->getMeshTools()->createAnimatedMesh(mesh.get()));
    scene.scene->getMeshCache()->addMesh(name.c_str(), animated.get());
    for (s32 flags : {2, 3})
    {
        const std::vector<u8> bytes = write(mesh.get(), flags);
        // Three facets from two buffers: 84 + 3 * 50 = 234.
        ASSERT_EQ(bytes.size(), 234u);
        // The header is cut at 80 bytes: "binary " takes 7 and leaves room for 73 of the name's
        // 100 letters.
        EXPECT_EQ(test::textOf({bytes.begin(), bytes.begin() + 80}), "binary " + name.substr(0, 73));
        // The count is put together byte by byte, lowest first, so the check does not depend on
        // the machine's byte order. It covers all buffers.
        EXPECT_EQ(bytes[80] | bytes[81] << 8 | bytes[82] << 16 | bytes[83] << 24, 3);
        // The first record starts at 84, and its last two bytes, 48 and 49, are the attribute.
        EXPECT_EQ(bytes[84 + 48], 0);
        EXPECT_EQ(bytes[84 + 49], 0);
    }
    const std::string text = test::textOf(write(mesh.get(), 0));
    // The text form has no fixed header size, so the name appears in full at both ends.
    EXPECT_TRUE(text.starts_with("solid " + name + "\n\n"));
    EXPECT_TRUE(text.ends_with("endsolid " + name));
}

TEST_F(Stl, WriterRefusesNullAndReportsAFailedWrite)
{
    auto mesh = test::meshOf({{{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}}});
    auto writer = adopt(scene.scene->createMeshWriter(MESH_WRITER_STL));
    auto file = makeRef<test::BufferWriteFile>("out.stl");
    EXPECT_FALSE(writer->writeMesh(nullptr, mesh.get()));
    EXPECT_FALSE(writer->writeMesh(file.get(), nullptr));
    // A refused call must not have written anything before it gave up.
    EXPECT_TRUE(file->bytes.empty());
    for (s32 flags : {0, 2})
    {
        // The file takes 100 bytes, fewer than either form needs for one facet; the binary one has
        // 134. The write fails on the way and the writer has to pass that on.
        auto full = makeRef<test::BufferWriteFile>("full.stl", 100);
        EXPECT_FALSE(writer->writeMesh(full.get(), mesh.get(), flags));
    }
}

TEST_F(Stl, LargeAsymmetricSolidKeepsEveryTriangleAndItsVolumeBothWays)
{
    const std::vector<Triangle> solid = test::lumpySolid(300000);
    ASSERT_GT(solid.size(), 300000u);
    std::vector<std::vector<Triangle>> buffers;
    // 20000 triangles are 60000 vertices, which keeps every source buffer within the reach of
    // 16-bit indices. The last part is shorter, hence the std::min.
    for (size_t start = 0; start < solid.size(); start += 20000)
        buffers.emplace_back(solid.begin() + start, solid.begin() + std::min(solid.size(), start + 20000));
    auto mesh = test::meshOf(buffers);
    const f64 volume = test::signedVolume(solid);
    for (s32 flags : {0, 2})
    {
        bool ok = false;
        // The mesh is loaded from exactly the bytes just written, so a mistake in either direction
        // shows up here.
        auto back = load(write(mesh.get(), flags, &ok));
        ASSERT_TRUE(ok);
        ASSERT_TRUE(back);
        const std::vector<Triangle> read = test::trianglesOf(*back->getMesh(0));
        ASSERT_EQ(read.size(), solid.size());
        // The margin grows with the volume, as the text form rounds each coordinate to six
        // decimals. The sign would flip if only x or only the corner order were changed, but not
        // if both were, so single corners are compared too.
        EXPECT_NEAR(test::signedVolume(read), volume, std::abs(volume) * 1e-5);
        // Not mirrored: the same corners come back in the same order.
        for (size_t t : {size_t(0), solid.size() / 2, solid.size() - 1})
            for (u32 c = 0; c < 3; ++c)
                EXPECT_NEAR(read[t][c].getDistanceFrom(solid[t][c]), 0, 1e-5) << t;
    }
}

TEST_F(Stl, AdmeshAcceptsWhatWeWriteAndWeReadWhatItWrites)
{
    // Where the tool is not installed the test is skipped and does not fail.
    if (!test::haveTool("admesh"))
        GTEST_SKIP() << "admesh is missing";
    test::TempDirectory directory;
    const std::vector<Triangle> solid = test::lumpySolid(2000);
    auto mesh = test::meshOf({solid});
    const f64 volume = test::signedVolume(solid);
    for (s32 flags : {0, 2})
    {
        const std::string ours = (directory / "ours.stl").chars();
        directory.write("ours.stl", write(mesh.get(), flags));
        const std::string report = (directory / "report.txt").chars();
        const std::string ascii = (directory / "theirs.stl").chars(), binary = (directory / "theirs.bin.stl").chars();
        // The tool reads our file, writes it out again as text and as binary, and its report goes
        // to a file. The quotes keep paths with blanks in one piece.
        ASSERT_TRUE(test::run("admesh -c -a '" + ascii + "' -b '" + binary + "' '" + ours + "' > '" + report + "'"));
        std::ifstream in(report);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Finds the label in the report and reads the number after the next colon. A missing label
        // gives NaN, which equals nothing and lies near nothing, so the checks below fail instead
        // of passing by chance.
        const auto figure = [&](std::string_view label)
        {
            const size_t at = text.find(label);
            const size_t colon = at == std::string::npos ? at : text.find(':', at);
            return colon == std::string::npos ? std::nan("") : std::stod(text.substr(colon + 1));
        };
        EXPECT_EQ(figure("Number of facets"), f64(solid.size())) << text;
        // Mirrored back and with the corners reversed again, the file's solid has the mesh's signed volume.
        EXPECT_NEAR(figure("Volume"), volume, std::abs(volume) * 1e-3) << text;

        // Both of the tool's files must load with the same number of triangles and the same signed
        // volume as the solid we started from.
        for (const std::string& theirs : {ascii, binary})
        {
            std::ifstream file(theirs, std::ios::binary);
            const std::vector<u8> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            auto back = load(bytes);
            ASSERT_TRUE(back) << theirs;
            EXPECT_EQ(test::trianglesOf(*back->getMesh(0)).size(), solid.size());
            EXPECT_NEAR(test::signedVolume(test::trianglesOf(*back->getMesh(0))), volume, std::abs(volume) * 1e-4);
        }
    }
}

} // namespace
} // namespace kel::scene
