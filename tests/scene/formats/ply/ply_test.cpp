/*
 * Checks the PLY loader and writer against text and binary bodies built in memory, against files
 * from a Python program, and against each other. The fixture turns bytes into a mesh and a mesh
 * into text; header() builds the usual file start, and tests of odd headers spell theirs out. Two
 * conversions run through the expected values: y and z change places, and triangles keep their
 * first corner while the other two swap. Both are needed together, since the exchange alone would
 * mirror the solid. The tests that use Python skip that part when python3 is missing.
 */
#include "ByteBuilder.h"
#include "CapturingLogger.h"
#include "FormatTesting.h"
#include "TempDirectory.h"
#include "kel/scene/IMeshWriter.h"
#include "scene/formats/ply/CPLYMeshLoader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <fstream>
#include <sstream>

namespace kel::scene
{
namespace
{

struct Ply : ::testing::Test
{
    RefPtr<IAnimatedMesh> load(std::string_view text) { return load(test::bytesOf(text)); }
    // The loader puts this name into its messages, and the failure tests compare them word for
    // word.
    RefPtr<IAnimatedMesh> load(const std::vector<u8>& bytes) { return test::loadBytes(*loader, bytes, "mesh.ply"); }

    // Returns what reached the file even when writing failed; a caller that cares about the result
    // passes ok.
    std::string write(IMesh* mesh, s32 flags = 0, bool* ok = nullptr)
    {
        auto file = makeRef<test::BufferWriteFile>("out.ply");
        auto writer = adopt(scene.scene->createMeshWriter(MESH_WRITER_PLY));
        const bool written = writer->writeMesh(file.get(), mesh, flags);
        if (ok)
            *ok = written;
        return test::textOf(file->bytes);
    }

    // Must stay above loader, whose initializer uses it: members are initialized in the order of
    // their declaration.
    test::FormatScene scene;
    RefPtr<CPLYMeshLoader> loader = makeRef<CPLYMeshLoader>(scene.scene.get());
};

// The reference points into the mesh, so the caller has to keep the mesh alive while using it.
const IMeshBuffer& onlyBuffer(const IAnimatedMesh& mesh)
{
    EXPECT_EQ(mesh.getMeshBufferCount(), 1u);
    return *mesh.getMeshBuffer(0);
}

// vertexProperties is pasted directly before "element face", so it must end with a line break, as
// XYZ does. The face element is declared even when its count is 0.
std::string header(std::string_view vertexProperties, u32 vertices, u32 faces, std::string_view format = "ascii")
{
    std::ostringstream text;
    text << "ply\nformat " << format << " 1.0\nelement vertex " << vertices << "\n"
         << vertexProperties << "element face " << faces << "\nproperty list uchar int vertex_indices\nend_header\n";
    return text.str();
}

constexpr std::string_view XYZ = "property float x\nproperty float y\nproperty float z\n";

TEST_F(Ply, ExtensionIsPlyInAnyCase)
{
    // The last extension decides, and a name without a dot has none, so "ply" alone is refused.
    for (const auto& [name, expected] : std::vector<std::pair<const c8*, bool>>{
             {"a.ply", true}, {"A.PLY", true}, {"a.ply.bak", false}, {"ply", false}, {"a.", false}})
        EXPECT_EQ(loader->isLoadableExtension(name), expected) << name;
}

TEST_F(Ply, HeaderFailuresAndWarnings)
{
    // One triangle, 0 1 2 in the file, which a successful load turns into 0, 2, 1.
    const std::string body = "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
    struct Case
    {
        std::string text;
        bool loads;
        std::string message;
    };
    // A message column lists what is logged, in order and joined with "|"; an empty one means that
    // nothing may be logged. Where a row uses substr(4), it cuts "ply" and its line break off the
    // usual header to put another beginning there. The unknown type "quad" is fatal in a binary
    // body, where its length is needed to find the next value, but not in an ASCII body, where
    // blanks separate the values.
    const std::vector<Case> cases = {
        {"", false, "Not a valid PLY file: mesh.ply"},
        {"ply \n" + header(XYZ, 3, 1).substr(4) + body, false, "Not a valid PLY file: mesh.ply"},
        {"PLY\n" + header(XYZ, 3, 1).substr(4) + body, false, "Not a valid PLY file: mesh.ply"},
        {header(XYZ, 3, 1, "ascii_ish") + body, false, "Unsupported PLY mesh format: ascii_ish"},
        {"ply\r\nformat ascii 2.0\r\ncomment c\r\nelement vertex 3\r\nproperty float x\r\nproperty float y\r\n"
         "property float z\r\nobj_info made by hand\r\nelement face 1\r\nproperty list uchar int vertex_index\r\n"
         "end_header\r\n0 0 0\r\n1 0 0\r\n0 1 0\r\n3 0 1 2\r\n",
         true, "Unsupported PLY mesh version: 2.0|Unknown item in PLY file: obj_info"},
        {"ply\nproperty float w\n" + header(XYZ, 3, 1).substr(4) + body, true,
         "PLY property found before element: float"},
        {"ply\nformat binary_little_endian 1.0\nelement face 1\nproperty list uchar quad vertex_indices\nend_header\n",
         false, "Cannot read binary PLY file containing data types of unknown length: quad"},
        {"ply\nformat ascii 1.0\nelement face 1\nproperty list uchar quad vertex_indices\nend_header\n3 0 1 2\n", true,
         ""},
        {"ply\nformat ascii 1.0\nelement vertex 3\n" + std::string(XYZ), false,
         "PLY header ends without end_header: mesh.ply"},
        // Indented header lines and body lines read like the others; the last line needs no line break.
        {"ply\n  format ascii 1.0\n\telement vertex 3\n property float x\nproperty  float\ty\nproperty float z\n"
         "element face 1\nproperty list uchar int vertex_indices\n end_header\n 0 0 0\n\t1  0 0\n0 1 0\n  3 0 1 2",
         true, ""},
    };
    for (const Case& c : cases)
    {
        // A fresh logger for each row keeps the messages of one load out of the next comparison.
        test::CapturingLogger log;
        auto mesh = load(c.text);
        EXPECT_EQ(bool(mesh), c.loads) << c.text;
        std::string messages;
        for (const auto& message : log.messages)
            messages += (messages.empty() ? "" : "|") + message;
        EXPECT_EQ(messages, c.message) << c.text;
        // The row that loads without a vertex element has no corners its face could use, so the
        // index check is limited to meshes with the three vertices of the body.
        if (mesh && onlyBuffer(*mesh).getVertexCount() == 3)
        {
            EXPECT_EQ(test::indicesOf(onlyBuffer(*mesh)), (std::vector<u32>{0, 2, 1})) << c.text;
        }
    }
}

TEST_F(Ply, VerticesExchangeYAndZAndMissingNormalsAreMadeFlat)
{
    // The third vertex, 0 0 1 in the file, becomes (0, 1, 0) after the exchange of y and z. The
    // triangle therefore lies in the engine's xy plane, which is why the box has no depth.
    auto mesh = load(header(XYZ, 3, 1) + "0 0 0\n1 0 0\n0 0 1\n3 0 1 2\n");
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->getMeshType(), ANIMATED_MESH_UNKNOWN);
    const IMeshBuffer& buffer = onlyBuffer(*mesh);
    ASSERT_EQ(buffer.getVertexCount(), 3u);
    EXPECT_EQ(buffer.getPosition(2), core::vector3df(0, 1, 0));
    EXPECT_EQ(buffer.getIndexType(), video::INDEX_16_BIT);
    // The triangle 0, 2, 1 in the engine's axes faces -z.
    EXPECT_EQ(buffer.getNormal(0), core::vector3df(0, 0, -1));
    // getVertices gives untyped memory, so the cast has to match the vertex type the loader
    // builds, here the standard one.
    const video::SVertex& first = static_cast<const video::SVertex*>(buffer.getVertices())[0];
    EXPECT_EQ(first.color.color, 0xFFFFFFFFu);
    EXPECT_EQ(mesh->getBoundingBox(), core::box3df(0, 0, 0, 1, 1, 0));

    // Normals exchange y and z like positions and keep their length: 0 1 2 becomes (0, 2, 1).
    // Texture coordinates are not exchanged. The property s has no place in a vertex, but its
    // value 9 must still be consumed, or the following values would shift.
    auto withNormals = load(header(std::string(XYZ) + "property float nx\nproperty float ny\nproperty float nz\n"
                                                      "property float u\nproperty float v\nproperty float s\n",
                                   3, 1) +
                            "0 0 0 0 1 2 0.25 0.75 9\n1 0 0 0 1 2 0 0 9\n0 0 1 0 1 2 0 0 9\n3 0 1 2\n");
    ASSERT_TRUE(withNormals);
    EXPECT_EQ(onlyBuffer(*withNormals).getNormal(0), core::vector3df(0, 2, 1));
    EXPECT_EQ(onlyBuffer(*withNormals).getTCoords(0), core::vector2df(0.25f, 0.75f));
}

TEST_F(Ply, ColourChannelsByType)
{
    // Channels the file does not name stay at 255. Float values are clamped and then cut, not
    // rounded: 0.5 * 255 = 127.5 gives 0x7F. Wider integers keep their low byte, so 300 becomes
    // 300 - 256 = 44, which is 0x2C.
    const std::vector<std::pair<std::string, u32>> cases = {
        {"uchar red 200", 0xFFC8FFFF}, {"float red 0.5", 0xFF7FFFFF},    {"float red 2.0", 0xFFFFFFFF},
        {"double red -1", 0xFF00FFFF}, {"ushort green 300", 0xFFFF2CFF}, {"uchar alpha 7", 0x07FFFFFF},
    };
    for (const auto& [declaration, colour] : cases)
    {
        std::istringstream words(declaration);
        std::string type, name, value;
        words >> type >> name >> value;
        // A single vertex without faces is enough. The colour value follows the three coordinates
        // because its property is declared after them.
        auto mesh =
            load(header(std::string(XYZ) + "property " + type + " " + name + "\n", 1, 0) + "1 2 3 " + value + "\n");
        ASSERT_TRUE(mesh) << declaration;
        EXPECT_EQ(static_cast<const video::SVertex*>(onlyBuffer(*mesh).getVertices())[0].color.color, colour)
            << declaration;
    }
}

TEST_F(Ply, FacesAreFansWithTheWindingReversedAndBadOnesAreDropped)
{
    const std::string vertices = "0 0 0\n1 0 0\n1 1 0\n0 1 0\n";
    // The face element has a number in front of its list, so a face line starts with the intensity
    // and not with the corner count. The edge element after it is unknown data that has to be
    // passed over.
    const std::string faceHeader = "ply\nformat ascii 1.0\nelement vertex 4\n" + std::string(XYZ) +
                                   "element face 4\nproperty uchar intensity\nproperty list uchar int "
                                   "vertex_indices\nelement edge 2\nproperty int vertex1\nproperty int vertex2\n"
                                   "end_header\n";
    // In "7 4 0 1 2 3" the 7 is the intensity and the 4 the corner count. The fan from corner 0
    // gives 0 1 2 and 0 2 3, stored as 0, 2, 1 and 0, 3, 2. The last face, 3 2 1, becomes 3, 1, 2.
    auto mesh = load(faceHeader + vertices + "7 4 0 1 2 3\n7 2 0 1\n7 3 0 1 9\n7 3 3 2 1\n0 1\n2 3\n");
    ASSERT_TRUE(mesh);
    // The two-corner face adds nothing and does not derail the rest; the face naming vertex 9 is dropped.
    EXPECT_EQ(test::indicesOf(onlyBuffer(*mesh)), (std::vector<u32>{0, 2, 1, 0, 3, 2, 3, 1, 2}));
}

TEST_F(Ply, ABodyShorterThanItsHeaderSaysIsRefused)
{
    // In order: a vertex line too few, a face line too few, a count near the top of the 32-bit
    // range with one line behind it, and a binary body of 20 bytes where three vertices of three
    // floats need 36.
    for (const std::string& text :
         {header(XYZ, 4, 1) + "0 0 0\n1 0 0\n0 1 0\n", header(XYZ, 3, 2) + "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n",
          header(XYZ, 4000000000u, 0) + "0 0 0\n", header(XYZ, 3, 0, "binary_big_endian") + std::string(20, '\0')})
    {
        test::CapturingLogger log;
        EXPECT_FALSE(load(text)) << text;
        // Guards the call to back(), which needs at least one message. Only the last one is
        // compared, so earlier warnings would not matter.
        ASSERT_FALSE(log.messages.empty());
        EXPECT_EQ(log.messages.back(), "PLY body is shorter than its header says: mesh.ply");
    }
}

TEST_F(Ply, IndexWidthFollowsTheVertexCount)
{
    // The two counts sit on both sides of the limit. The choice goes by the number of vertices and
    // not by the highest index: with 65536 vertices that index is 65535, which would still fit 16
    // bits, yet 32-bit indices are expected.
    for (u32 count : {65535u, 65536u})
    {
        // Declaring x alone keeps the text small, with two characters for each vertex. It also
        // shows that a vertex may lack y and z.
        std::string text = header("property uchar x\n", count, 1);
        text.reserve(text.size() + count * 2 + 20);
        for (u32 v = 0; v < count; ++v)
            text += "1\n";
        // The face names the last vertex, so an index cut short or a vertex lost at the end would
        // show in the comparison.
        text += "3 0 " + std::to_string(count - 1) + " 1\n";
        auto mesh = load(text);
        ASSERT_TRUE(mesh);
        EXPECT_EQ(onlyBuffer(*mesh).getIndexType(), count > 65535 ? video::INDEX_32_BIT : video::INDEX_16_BIT);
        EXPECT_EQ(test::indicesOf(onlyBuffer(*mesh)), (std::vector<u32>{0, 1, count - 1}));
    }
}

TEST_F(Ply, BinaryBodiesHonourByteOrderAndSignedness)
{
    // Builds the same mesh in either byte order. The mixed types make a vertex 1 + 2 + 2 + 8 + 4 +
    // 1 = 18 bytes with no padding, so a wrong size for one type would shift the values after it.
    const auto binary = [](bool little)
    {
        test::ByteBuilder b;
        b.text(std::string("ply\nformat ") + (little ? "binary_little_endian" : "binary_big_endian") +
               " 1.0\nelement vertex 3\nproperty char x\nproperty ushort y\nproperty short z\n"
               "property double nx\nproperty float ny\nproperty uchar nz\nelement face 1\n"
               "property list uchar uint vertex_indices\nend_header\n");
        const auto u16v = [&](u16 v) { little ? b.u16le(v) : b.u16be(v); };
        const auto u32v = [&](u32 v) { little ? b.u32le(v) : b.u32be(v); };
        for (u32 v = 0; v < 3; ++v)
        {
            b.raw({v == 0 ? 0xFFu : 10u}); // char -1, then 10
            // 65535 in an unsigned property must not turn into -1, while the signed -2 after it
            // must not turn into 65534.
            u16v(65535);
            u16v(u16(-2));
            const u64 bits = std::bit_cast<u64>(0.5);
            // The builder is used with 32-bit words here, so the double goes out as two halves,
            // the low one first in little-endian order and the high one first in big-endian. For
            // 0.5 the halves are 0x3FE00000 (high) and 0, so a wrong order cannot pass unnoticed.
            little ? (u32v(u32(bits)), u32v(u32(bits >> 32))) : (u32v(u32(bits >> 32)), u32v(u32(bits)));
            u32v(std::bit_cast<u32>(-0.25f));
            b.raw({10});
        }
        b.raw({3});
        for (u32 i : {0u, 1u, 2u})
            u32v(i);
        return b.bytes();
    };
    for (bool little : {true, false})
    {
        auto mesh = load(binary(little));
        ASSERT_TRUE(mesh) << little;
        const IMeshBuffer& buffer = onlyBuffer(*mesh);
        // File order is x = -1, y = 65535, z = -2; the exchange puts the -2 second. The normals
        // follow the same rule, 0.5, -0.25, 10 becoming (0.5, 10, -0.25).
        EXPECT_EQ(buffer.getPosition(0), core::vector3df(-1, -2, 65535)) << little;
        EXPECT_EQ(buffer.getPosition(1), core::vector3df(10, -2, 65535)) << little;
        EXPECT_EQ(buffer.getNormal(2), core::vector3df(0.5f, 10, -0.25f)) << little;
        EXPECT_EQ(test::indicesOf(buffer), (std::vector<u32>{0, 2, 1})) << little;
    }
}

TEST_F(Ply, BinaryBodyStartsRightAfterTheEndHeaderLineBreak)
{
    // A single LF ends the header, and the first body byte is 10, then 13: both are data.
    test::ByteBuilder b;
    b.text("ply\nformat binary_little_endian 1.0\nelement vertex 1\nproperty uchar x\nproperty uchar y\n"
           "property uchar z\nend_header\n");
    // 10 and 13 are also the codes of LF and CR. A loader that skipped them as part of the
    // header's line end would lose x and y and find the body too short.
    b.raw({10, 13, 7});
    auto mesh = load(b.bytes());
    ASSERT_TRUE(mesh);
    EXPECT_EQ(onlyBuffer(*mesh).getPosition(0), core::vector3df(10, 7, 13));
}

/// A python3 program that writes one solid as ASCII, little-endian and big-endian files with doubles.
constexpr const c8* PythonWriter = R"(
import struct, sys
out = sys.argv[1]
verts = [(0.5, -1.25, 2.0), (3.0, 0.0, -0.75), (1.33, 0.1, 2.675), (-2.0, 1.0, 0.125)]
faces = [(0, 1, 2), (0, 2, 3, 1)]
def head(fmt):
    return ("ply\nformat %s 1.0\ncomment written by python\nelement vertex %d\nproperty double x\n"
            "property double y\nproperty double z\nproperty uchar red\nelement face %d\n"
            "property list uchar int vertex_indices\nend_header\n" % (fmt, len(verts), len(faces))).encode()
with open(out + "/a.ply", "wb") as f:
    f.write(head("ascii"))
    for v in verts: f.write(("%r %r %r 17\n" % v).encode())
    for face in faces: f.write((" ".join(str(x) for x in (len(face),) + face) + "\n").encode())
for name, order in (("le", "<"), ("be", ">")):
    with open(out + "/" + name + ".ply", "wb") as f:
        f.write(head("binary_little_endian" if order == "<" else "binary_big_endian"))
        for v in verts: f.write(struct.pack(order + "dddB", *v, 17))
        for face in faces: f.write(struct.pack(order + "B%di" % len(face), len(face), *face))
)";

TEST_F(Ply, FilesPythonWritesInAllThreeEncodingsReadAlike)
{
    if (!test::haveTool("python3"))
        GTEST_SKIP() << "python3 is missing";
    test::TempDirectory directory;
    directory.write("write.py", PythonWriter);
    // The paths are put in single quotes because the command line is a single string that has to
    // be split into words.
    ASSERT_TRUE(test::run("python3 '" + std::string((directory / "write.py").chars()) + "' '" +
                          directory.path().string() + "'"));
    for (const c8* name : {"a.ply", "le.ply", "be.ply"})
    {
        // Binary mode keeps bytes that look like line ends unchanged on platforms that translate
        // them in text mode.
        std::ifstream file(directory.path() / name, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::vector<u8> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        auto mesh = load(bytes);
        ASSERT_TRUE(mesh) << name;
        const IMeshBuffer& buffer = onlyBuffer(*mesh);
        ASSERT_EQ(buffer.getVertexCount(), 4u) << name;
        EXPECT_EQ(buffer.getPosition(0), core::vector3df(0.5f, 2.0f, -1.25f)) << name;
        // Decimals that are no binary fractions come out as the nearest floats from text and doubles alike.
        EXPECT_EQ(buffer.getPosition(2), core::vector3df(1.33f, 2.675f, 0.1f)) << name;
        EXPECT_EQ(buffer.getPosition(3), core::vector3df(-2.0f, 0.125f, 1.0f)) << name;
        // Red is 17, or 0x11, in all the vertices; the channels the file does not declare stay at
        // 255.
        EXPECT_EQ(static_cast<const video::SVertex*>(buffer.getVertices())[1].color.color, 0xFF11FFFFu) << name;
        // The second face, 0 2 3 1, is a fan of 0 2 3 and 0 3 1, which are stored as 0, 3, 2 and
        // 0, 1, 3.
        EXPECT_EQ(test::indicesOf(buffer), (std::vector<u32>{0, 2, 1, 0, 3, 2, 0, 1, 3})) << name;
    }
}

TEST_F(Ply, WriterText)
{
    // Two buffers show how they are joined in one file. The tiny 0.0000001 comes out as 0.000000,
    // since coordinates are written with six decimals.
    auto mesh = test::meshOf({{{{{1, 2, 3}, {0, 0, 0}, {0, 1, 0}}}, {{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}}},
                              {{{{0.5f, 0, 0}, {0, 0, 0}, {0, 0, 0.0000001f}}}}});
    auto* second = mesh->getMeshBuffer(1);
    static_cast<CMeshBuffer<video::SVertex>*>(second)->indices.push_back(0); // a partial triangle is not written
    // Gives one vertex a normal that differs from the others, so that the exchange shows in
    // normals too: (0, 1, 0) is written as 0 0 1.
    second->getNormal(0) = {0, 1, 0};
    const std::string text = write(mesh.get(), 2);
    // Indices of the second buffer are moved up by the 6 vertices of the first, so its triangle 0
    // 1 2 becomes 6 8 7 once the last two corners are swapped. The first position, (1, 2, 3), is
    // written as 1 3 2. The file has a single vertex list and a single face list, however many
    // buffers the mesh has.
    EXPECT_EQ(text, "ply\nformat ascii 1.0\ncomment Keldrith Engine 1.8.4\nelement vertex 9\n"
                    "property float x\nproperty float y\nproperty float z\n"
                    "property float nx\nproperty float ny\nproperty float nz\n"
                    "element face 3\nproperty list uchar int vertex_indices\nend_header\n"
                    "1.000000 3.000000 2.000000 0.000000 1.000000 0.000000\n"
                    "0.000000 0.000000 0.000000 0.000000 1.000000 0.000000\n"
                    "0.000000 0.000000 1.000000 0.000000 1.000000 0.000000\n"
                    "0.000000 0.000000 0.000000 0.000000 1.000000 0.000000\n"
                    "1.000000 0.000000 0.000000 0.000000 1.000000 0.000000\n"
                    "0.000000 1.000000 0.000000 0.000000 1.000000 0.000000\n"
                    "0.500000 0.000000 0.000000 0.000000 0.000000 1.000000\n"
                    "0.000000 0.000000 0.000000 0.000000 1.000000 0.000000\n"
                    "0.000000 0.000000 0.000000 0.000000 1.000000 0.000000\n"
                    "3 0 2 1\n3 3 5 4\n3 6 8 7\n");
    auto empty = makeRef<CMesh>();
    // A mesh without buffers is no error: the complete header is written with both counts 0.
    EXPECT_EQ(write(empty.get()), "ply\nformat ascii 1.0\ncomment Keldrith Engine 1.8.4\nelement vertex 0\n"
                                  "property float x\nproperty float y\nproperty float z\n"
                                  "property float nx\nproperty float ny\nproperty float nz\n"
                                  "element face 0\nproperty list uchar int vertex_indices\nend_header\n");
}

TEST_F(Ply, WriterRefusesNullAndReportsAFailedWrite)
{
    auto mesh = test::meshOf({{{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}}});
    auto writer = adopt(scene.scene->createMeshWriter(MESH_WRITER_PLY));
    auto file = makeRef<test::BufferWriteFile>("out.ply");
    EXPECT_FALSE(writer->writeMesh(nullptr, mesh.get()));
    EXPECT_FALSE(writer->writeMesh(file.get(), nullptr));
    // Both refusals come before any output, so a rejected call leaves the file empty.
    EXPECT_TRUE(file->bytes.empty());
    // The header alone is longer than the 100 given here, so the write fails even before the
    // vertices, and writeMesh has to pass that failure on.
    auto full = makeRef<test::BufferWriteFile>("full.ply", 100);
    EXPECT_FALSE(writer->writeMesh(full.get(), mesh.get()));
}

/// A python3 program that reads an ASCII file as the format's grammar says and prints its counts and the
/// signed volume of its faces.
constexpr const c8* PythonVolume = R"(
import sys
lines = open(sys.argv[1]).read().split("\n")
assert lines[0] == "ply"
i = 1; counts = {}
while lines[i] != "end_header":
    w = lines[i].split()
    if w[0] == "element": counts[w[1]] = int(w[2])
    i += 1
i += 1
verts = [tuple(map(float, lines[i + k].split()[:3])) for k in range(counts["vertex"])]
i += counts["vertex"]
vol = 0.0
for k in range(counts["face"]):
    w = list(map(int, lines[i + k].split()))
    assert w[0] == 3
    a, b, c = (verts[j] for j in w[1:])
    vol += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0])) / 6
print(counts["vertex"], counts["face"], "%.9f" % vol)
)";

TEST_F(Ply, LargeAsymmetricSolidKeepsEveryTriangleAndItsVolume)
{
    const std::vector<test::Triangle> solid = test::lumpySolid(300000);
    std::vector<std::vector<test::Triangle>> buffers;
    // 20000 triangles with three vertices each make 60000 vertices in a buffer, which stays within
    // what 16-bit indices can address. The end is capped because the last part may be shorter.
    for (size_t start = 0; start < solid.size(); start += 20000)
        buffers.emplace_back(solid.begin() + start, solid.begin() + std::min(solid.size(), start + 20000));
    auto mesh = test::meshOf(buffers);
    const f64 volume = test::signedVolume(solid);
    bool ok = false;
    const std::string text = write(mesh.get(), 0, &ok);
    ASSERT_TRUE(ok);
    auto back = load(text);
    ASSERT_TRUE(back);
    // Loading gives a single buffer again, so the triangles are counted over the whole mesh and
    // not by the parts it was written from.
    const std::vector<test::Triangle> read = test::trianglesOf(*back->getMesh(0));
    ASSERT_EQ(read.size(), solid.size());
    // The tolerance is relative to the volume because the text keeps six decimals, which moves the
    // corners a little.
    EXPECT_NEAR(test::signedVolume(read), volume, std::abs(volume) * 1e-5);

    // The round trip alone would miss an error that writer and loader share, since the two would
    // cancel out. The Python program reads the text without any engine code.
    if (!test::haveTool("python3"))
        GTEST_SKIP() << "python3 is missing";
    test::TempDirectory directory;
    directory.write("volume.py", PythonVolume);
    directory.write("solid.ply", text);
    const std::string result = (directory / "result.txt").chars();
    ASSERT_TRUE(test::run("python3 '" + std::string((directory / "volume.py").chars()) + "' '" +
                          std::string((directory / "solid.ply").chars()) + "' > '" + result + "'"));
    std::ifstream in(result);
    size_t vertices = 0, faces = 0;
    // Starting from 0 makes the checks below fail when the result file is missing or unreadable.
    f64 theirs = 0;
    in >> vertices >> faces >> theirs;
    // The writer does not merge equal corners, so the file holds three vertices for a triangle.
    EXPECT_EQ(vertices, solid.size() * 3);
    EXPECT_EQ(faces, solid.size());
    // Exchanging y and z mirrors the solid and reversing the winding mirrors it back: the volume keeps its sign.
    EXPECT_NEAR(theirs, volume, std::abs(volume) * 1e-5);
}

} // namespace
} // namespace kel::scene
