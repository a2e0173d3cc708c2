/*
 * Checks the .x mesh loader and its token reader by loading files built in memory and comparing
 * meshes, joints, keys and log messages with worked-out values. Loading sets up an engine on a
 * null video driver and turns bytes or text into a skinned mesh. Arm describes one bending model
 * twice, as file content through XWriter and as a formula for where its corners must be, so both
 * encodings and both kinds of key face the same answer. The other loader tests use hand-written
 * text, often from mesh(), and the token reader tests use textReader() or binary bytes.
 */
#include "kel/io/IFileSystem.h"
#include "kel/scene/IMeshBuffer.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/ITexture.h"
#include "scene/formats/x/CXMeshLoader.h"
#include "scene/formats/x/XTokenReader.h"
#include "scene/mesh/CSkinnedMesh.h"
#include "video/CNullVideoDriver.h"

#include "../SkinnedArm.h"
#include "CapturingLogger.h"
#include "Images.h"
#include "MemoryFiles.h"
#include "TempDirectory.h"
#include "XWriter.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace kel::scene
{
namespace
{

using test::facesTurnToTheirNormals;
using test::XWriter;

// Members are initialised in this order and the later ones need the earlier: the driver takes the
// file system, the scene manager takes both, the loader takes the scene manager and the file
// system. Nothing here clears the log between loads, so a test that ties a message to one file
// makes a new Loading for it.
struct Loading
{
    RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    RefPtr<video::IVideoDriver> driver = adopt(video::createNullDriver(fileSystem.get(), {64, 64}));
    RefPtr<ISceneManager> scene = adopt(createSceneManager(driver.get(), fileSystem.get()));
    RefPtr<CXMeshLoader> loader = makeRef<CXMeshLoader>(scene.get(), fileSystem.get());
    test::CapturingLogger log;

    // A refused file gives a null mesh, which the cast keeps null, so callers test the result
    // before using it. The cast is unchecked and relies on this loader making CSkinnedMesh
    // objects.
    RefPtr<CSkinnedMesh> load(const std::vector<u8>& bytes, const c8* name = "model.x")
    {
        auto file = test::readFile(bytes, name);
        return adopt(static_cast<CSkinnedMesh*>(loader->createMesh(file.get())));
    }
    RefPtr<CSkinnedMesh> load(const XWriter& writer) { return load(writer.bytes()); }
    RefPtr<CSkinnedMesh> loadText(const std::string& body)
    {
        const std::string text = "xof 0303txt 0032\n" + body;
        return load(std::vector<u8>(text.begin(), text.end()));
    }
};

std::vector<f32> elements(const core::matrix4& m) { return std::vector<f32>(m.M, m.M + 16); }

// The point comes in by value because transformVect changes it in place; the caller's own stays as
// it was.
core::vector3df placed(const core::matrix4& m, core::vector3df p)
{
    m.transformVect(p);
    return p;
}

// Like placed(), but without the translation, as a direction such as a normal needs.
core::vector3df turned(const core::matrix4& m, core::vector3df p)
{
    m.rotateVect(p);
    return p;
}

// The rotation by `degrees` about z as .x files store it (the engine reads the 16 numbers in file order).
core::matrix4 turnZ(f32 degrees)
{
    const f32 a = degrees * std::numbers::pi_v<f32> / 180, c = std::cos(a), s = std::sin(a);
    core::matrix4 m;
    // The remaining elements keep the identity the constructor gives. At 30 degrees m[0] and m[5]
    // are 0.866, m[1] is 0.5 and m[4] is -0.5, which turns the x axis towards y.
    m[0] = c, m[1] = s, m[4] = -s, m[5] = c;
    return m;
}

core::matrix4 moveBy(const core::vector3df& offset)
{
    core::matrix4 m;
    m.setTranslation(offset);
    return m;
}

// A square tube along x from 0 to 4 in two segments of two materials, rings of four corners at x = 0, 2, 4,
// capped at both ends, its corners numbered ring × 4 + corner. Bone1 (in Root) moves rings 0 and 1, Bone2
// (2 along Bone1's x) the last ring; Root stands off the axes. Bone2 turns about z from 0 to 60 degrees over
// frames 0 to 10, in rotation keys or matrix keys.
struct Arm
{
    // Rotation and translation fill different elements, so the second call leaves the first one's
    // result in place. With three different angles and offsets, a swapped axis or a skipped root
    // transform shows in the corner positions.
    core::matrix4 root = []
    {
        core::matrix4 m;
        m.setRotationDegrees({20, 35, 30});
        m.setTranslation({1, 2, 3});
        return m;
    }();

    // The corner before root is applied; the vertex number must be below 12. Vertex 6 is ring 1,
    // corner 2, so (2, 0.5, 0.5).
    static core::vector3df local(u32 vertex)
    {
        static const f32 ys[4] = {-0.5f, 0.5f, 0.5f, -0.5f}, zs[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
        return {2.0f * f32(vertex / 4), ys[vertex % 4], zs[vertex % 4]};
    }
    core::vector3df expected(u32 vertex, f32 degrees) const
    {
        const core::vector3df p = local(vertex);
        if (vertex < 8)
            return placed(root, p);
        // Read from the right: the point is taken relative to the joint at x = 2, turned, moved
        // back out and placed by root. Vertex 8 starts at (4, -0.5, -0.5), is (2, -0.5, -0.5) from
        // the joint, turns by 60 degrees to (1.433, 1.482, -0.5) and ends at (3.433, 1.482, -0.5)
        // before root. Subtracting the joint first is what makes the ring swing about it and not
        // about Bone1's origin.
        return placed(root * moveBy({2, 0, 0}) * turnZ(degrees), p - core::vector3df(2, 0, 0));
    }

    // Writes the frames, then the mesh with its weights, then the animation. The mesh stands
    // outside the frames, so its positions and normals are written with root already applied, and
    // the weights carry inverse bind matrices that take them back into bone space. The close()
    // calls are matched by hand to the open() calls.
    std::vector<u8> write(bool binary, bool matrixKeys, bool doubles = false) const
    {
        XWriter x(binary, doubles);
        x.word("Frame").word("Root").open();
        x.word("FrameTransformMatrix").open().floats(elements(root), ";;").close();
        x.word("Frame").word("Bone1").open();
        x.word("FrameTransformMatrix").open().floats(elements(core::matrix4()), ";;").close();
        x.word("Frame").word("Bone2").open();
        x.word("FrameTransformMatrix").open().floats(elements(moveBy({2, 0, 0})), ";;").close();
        // Ends Bone2, Bone1 and Root, so that the mesh follows at top level.
        x.close().close().close();

        std::vector<f32> positions, normals;
        for (u32 v = 0; v < 12; ++v)
        {
            const core::vector3df p = placed(root, local(v));
            // The ring number is made signed before the subtraction: ring 0 has to give -1, where
            // u32 would wrap to 4294967295. The normals thus lean backwards at ring 0, point
            // sideways at ring 1 and lean forwards at ring 2.
            core::vector3df n(f32(s32(v / 4) - 1), local(v).Y, local(v).Z);
            n = turned(root, n.normalize());
            positions.insert(positions.end(), {p.X, p.Y, p.Z});
            normals.insert(normals.end(), {n.X, n.Y, n.Z});
        }
        // The face count comes first: two segments of four sides and one cap make 10.
        std::vector<u32> faces{10};
        for (u32 segment = 0; segment < 2; ++segment)
        {
            for (u32 c = 0; c < 4; ++c)
            {
                const u32 d = (c + 1) % 4;
                // A side joins corners c and d of one ring to the same corners of the next.
                // Segment 0 with c = 3 wraps to d = 0 and gives 4;3,0,4,7, where the leading 4 is
                // the corner count.
                faces.insert(faces.end(),
                             {4, 4 * segment + c, 4 * segment + d, 4 * segment + 4 + d, 4 * segment + 4 + c});
            }
            // The two caps run through their corners in opposite directions, so that both face
            // outwards.
            if (segment == 0)
                faces.insert(faces.end(), {4, 0, 3, 2, 1});
            else
                faces.insert(faces.end(), {4, 8, 9, 10, 11});
        }
        x.word("Mesh").word("Arm").open();
        x.ints({12}).floats(positions, ";;").ints(faces, ";;");
        // The face list serves again because normal i belongs to vertex i.
        x.word("MeshNormals").open().ints({12}).floats(normals, ";;").ints(faces, ";;").close();
        // Two materials, ten faces, then one material index per face. The five faces of segment 0
        // were written first, so the indices are five zeros and five ones.
        x.word("MeshMaterialList").open().ints({2, 10, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1}, ";;");
        for (const f32 red : {1.0f, 0.0f})
            x.word("Material")
                .open()
                .floats({red, 0, 1 - red, 1}, ";;")
                .floats({8})
                .floats({1, 1, 1}, ";;")
                .floats({0, 0, 0}, ";;")
                .close();
        x.close();
        // Writes one bone's vertex list, a weight of 1 for each vertex and the inverse of its bind
        // matrix. Weights and matrix share one run of numbers: for Bone2 that is 4 weights and 16
        // elements, a single list of 20 in binary, which the loader has to read as two parts.
        const auto weights = [&](const std::string& bone, std::vector<u32> vertices, const core::matrix4& bind)
        {
            core::matrix4 inverse;
            bind.getInverse(inverse);
            std::vector<f32> numbers(vertices.size(), 1.0f);
            const std::vector<f32> m = elements(inverse);
            numbers.insert(numbers.end(), m.begin(), m.end());
            // The count goes in front only after the weights were sized from the same vector; the
            // other way round there would be one weight too many.
            vertices.insert(vertices.begin(), u32(vertices.size()));
            x.word("SkinWeights").open().string(bone).ints(vertices).floats(numbers, ";;").close();
        };
        weights("Bone1", {0, 1, 2, 3, 4, 5, 6, 7}, root);
        weights("Bone2", {8, 9, 10, 11}, root * moveBy({2, 0, 0}));
        x.close();

        x.word("AnimationSet").word("Bend").open().word("Animation").open().reference("Bone2");
        if (matrixKeys)
        {
            // Here a key is a whole local matrix, so it repeats Bone2's offset of 2 along x.
            // Without it the joint would fall back to Bone1's origin.
            x.word("AnimationKey").open().ints({4, 2});
            for (const u32 frame : {0u, 10u})
                x.ints({frame, 16})
                    .floats(elements(moveBy({2, 0, 0}) * turnZ(6.0f * f32(frame))), frame ? ";;;" : ";;,");
        }
        else
        {
            x.word("AnimationKey").open().ints({0, 2});
            for (const u32 frame : {0u, 10u})
            {
                // As exporters write them, the rotation keys turn the other way than the matrices.
                const f32 half = f32(frame) * 3.0f * std::numbers::pi_v<f32> / 180;
                // A quaternion holds half the angle, hence 3 degrees per frame for a turn of 6.
                // Frame 10 gives cos 30 = 0.866 as w and -0.5 as z. The offset is not keyed and
                // has to come from Bone2's frame matrix.
                x.ints({frame, 4}).floats({std::cos(half), 0, 0, -std::sin(half)}, frame ? ";;;" : ";;,");
            }
        }
        x.close().close().close();
        return x.bytes();
    }
};

// The source corner of each vertex of each buffer, found by its bind position.
std::vector<std::vector<u32>> cornersOf(const CSkinnedMesh& mesh, const Arm& arm)
{
    // Needs the mesh in its bind pose, so it is called before a later frame is posed. Corners lie
    // at least 1 apart, far more than the tolerance, so a vertex can match one corner at most. The
    // size check below catches a vertex that matched none, which would shift the later entries
    // against their buffer indices.
    std::vector<std::vector<u32>> corners;
    for (u32 b = 0; b < mesh.getMeshBufferCount(); ++b)
    {
        const IMeshBuffer& buffer = *mesh.getMeshBuffer(b);
        corners.emplace_back();
        for (u32 i = 0; i < buffer.getVertexCount(); ++i)
            for (u32 v = 0; v < 12; ++v)
                if (buffer.getPosition(i).equals(arm.expected(v, 0), 1e-4f))
                    corners.back().push_back(v);
        EXPECT_EQ(corners.back().size(), buffer.getVertexCount());
    }
    return corners;
}

TEST(XLoader, TwoBoneArmBendsAboutItsJointInEitherEncoding)
{
    const Arm arm;
    struct Case
    {
        bool binary, matrixKeys, doubles;
    };
    // Both kinds of key run in both encodings, and the last case also writes its floats as
    // doubles.
    for (const Case c :
         {Case{false, false, false}, Case{false, true, false}, Case{true, false, false}, Case{true, true, true}})
    {
        SCOPED_TRACE(testing::Message() << "binary " << c.binary << " matrix keys " << c.matrixKeys);
        Loading loading;
        RefPtr<CSkinnedMesh> mesh = loading.load(arm.write(c.binary, c.matrixKeys, c.doubles));
        ASSERT_TRUE(mesh);
        // Debug messages are let through; a warning or an error fails the case even if the mesh
        // looks right.
        for (size_t m = 0; m < loading.log.messages.size(); ++m)
            EXPECT_EQ(loading.log.levels[m], LOG_DEBUG) << loading.log.messages[m];
        ASSERT_EQ(mesh->getMeshBufferCount(), 2u);
        EXPECT_EQ(mesh->getMeshBuffer(0)->getMaterial().DiffuseColor.color, 0xFFFF0000u);
        EXPECT_EQ(mesh->getMeshBuffer(1)->getMaterial().DiffuseColor.color, 0xFF0000FFu);
        EXPECT_EQ(mesh->getMeshBuffer(1)->getMaterial().Shininess, 8.0f);
        // The frame count is the frame of the last key.
        EXPECT_EQ(mesh->getFrameCount(), 10u);
        const std::vector<std::vector<u32>> corners = cornersOf(*mesh, arm);
        // The seam ring is in both buffers; nothing else is copied.
        EXPECT_EQ(corners[0].size() + corners[1].size(), 16u);

        // Frames 0 and 10 hit the keys; frame 5 lies between them and tests the interpolation,
        // which has to give half the angle.
        for (const auto& [frame, degrees] : {std::pair{0, 0.0f}, {5, 30.0f}, {10, 60.0f}})
        {
            SCOPED_TRACE(frame);
            // Called for its effect: it poses the mesh's own buffers, which are read just below.
            mesh->getMesh(frame);
            for (u32 b = 0; b < 2; ++b)
            {
                const IMeshBuffer& buffer = *mesh->getMeshBuffer(b);
                for (u32 i = 0; i < corners[b].size(); ++i)
                    EXPECT_TRUE(buffer.getPosition(i).equals(arm.expected(corners[b][i], degrees), 1e-4f))
                        << "corner " << corners[b][i];
                EXPECT_TRUE(facesTurnToTheirNormals(buffer));
                // Looks at the first vertex of the buffer, which has to carry the diffuse colour
                // of its material.
                const video::SVertex& vertex = *static_cast<const video::SVertex*>(buffer.getVertices());
                EXPECT_EQ(vertex.color, buffer.getMaterial().DiffuseColor);
            }
        }
    }
}

TEST(XLoader, RefusesWhatIsNoUncompressedXFile)
{
    // Each text gets past the checks of the ones before it and fails at the next: 11 characters
    // are less than the 16 of a header, then come a wrong signature, a compressed format and an
    // unknown float width.
    const std::pair<std::string, const c8*> cases[] = {
        {"xof 0303txt", "X File is too small."},
        {"xyz 0303txt 0032\n", "Not an x file, wrong header."},
        {"xof 0303tzip0032\n", "Only uncompressed x files currently supported."},
        {"xof 0303txt 0016\n", "Float size not supported."},
    };
    for (const auto& [text, message] : cases)
    {
        Loading loading;
        EXPECT_FALSE(loading.load(std::vector<u8>(text.begin(), text.end()))) << text;
        EXPECT_TRUE(loading.log.has(message)) << text;
    }
    Loading loading;
    EXPECT_FALSE(loading.loader->createMesh(nullptr));
    // The case of the extension does not count, and neither does an ".x" in a directory name.
    EXPECT_TRUE(loading.loader->isLoadableExtension("a/b.X"));
    EXPECT_FALSE(loading.loader->isLoadableExtension("a.x/b.xx"));
}

x::XTokenReader textReader(const std::string& body, std::string& storage)
{
    // The reader gets a span over this string, so the string belongs to the caller and has to
    // outlive the reader. Calling again with the same storage replaces the bytes under an earlier
    // reader, which is then no longer to be used.
    storage = "xof 0303txt 0032\n" + body;
    x::XTokenReader in;
    EXPECT_TRUE(in.open(std::span(reinterpret_cast<const u8*>(storage.data()), storage.size())));
    return in;
}

TEST(XTokenReader, TextTokensNumbersAndStrings)
{
    std::string storage;
    x::XTokenReader in = textReader("Frame{a//b //c\n# d\n x}3;1,2;3;\n-5 -5", storage);
    // The "//" inside "a//b" is part of the word, while the one after a blank and the "#" start
    // comments that run to the end of their line.
    for (const std::string_view token : {"Frame", "{", "a//b", "x", "}"})
        EXPECT_EQ(in.nextToken(), token);
    EXPECT_EQ(in.lineNumber(), 4u);
    // Commas and semicolons separate numbers alike.
    for (const u32 value : {3u, 1u, 2u, 3u})
        EXPECT_EQ(in.readInt(), value);
    EXPECT_EQ(in.readInt(), 0u); // no sign: the minus stays
    EXPECT_EQ(in.readFloat(), -5.0f);
    EXPECT_EQ(in.readFloat(), -5.0f);
    EXPECT_EQ(in.nextToken(), "");
    EXPECT_EQ(in.readInt(), 0u);

    in = textReader("\"a b\";\"c\" ;\"d\"x \"e", storage);
    core::stringc text;
    EXPECT_TRUE(in.readQuotedString(text));
    EXPECT_EQ(text, "a b");
    EXPECT_TRUE(in.readQuotedString(text)); // a blank before the ';' is allowed
    EXPECT_EQ(text, "c");
    // No ';' follows the closing quote of "d", so the read fails and leaves the reader at that
    // quote. This is why the next token is a quote with an x.
    EXPECT_FALSE(in.readQuotedString(text));
    EXPECT_EQ(in.nextToken(), "\"x");
    // The last string has no closing quote before the data ends.
    EXPECT_FALSE(in.readQuotedString(text));

    in = textReader("1.0 0.5 0.0; 1.01,-0.2,2;0.5;", storage);
    video::SColor color;
    EXPECT_TRUE(in.readColorRGB(color));
    // Without an alpha in the file the colour is opaque, and 0.5 becomes 0x80, as 127.5 is rounded
    // up.
    EXPECT_EQ(color.color, 0xFFFF8000u);
    EXPECT_TRUE(in.readColorRGBA(color)); // components outside 0..1 are clamped
    // Red 1.01 and blue 2 become 0xFF, green -0.2 becomes 0, and the fourth number, 0.5, is the
    // alpha 0x80.
    EXPECT_EQ(color.color, 0x80FF00FFu);

    in = textReader("Name { a { b } c } Next {", storage);
    // The inner pair of braces is skipped along with the object, so reading goes on after the
    // outer one.
    EXPECT_TRUE(in.skipDataObject());
    EXPECT_EQ(in.nextToken(), "Next");
    in = textReader("Name { a { b }", storage);
    // One closing brace short: the data ends inside the object.
    EXPECT_FALSE(in.skipDataObject());
}

TEST(XTokenReader, BinaryListsAndFloatWidths)
{
    for (const bool doubles : {false, true})
    {
        XWriter x(true, doubles);
        // Integers are spread over several lists, so the reader has to move from one to the next
        // by itself. Both floats are exact in either width and can be compared without a
        // tolerance.
        x.ints({7, 8, 9}).ints({}).ints({10}).floats({1.5f, -2.25f}).word("Name").string("text").open();
        const std::vector<u8> bytes = x.bytes();
        x::XTokenReader in;
        ASSERT_TRUE(in.open(bytes));
        for (const u32 value : {7u, 8u, 9u, 10u}) // an empty list is passed over
            EXPECT_EQ(in.readInt(), value);
        EXPECT_EQ(in.readFloat(), 1.5f);
        EXPECT_EQ(in.readFloat(), -2.25f);
        EXPECT_EQ(in.nextToken(), "Name");
        core::stringc text;
        EXPECT_TRUE(in.readQuotedString(text));
        EXPECT_EQ(text, "text");
        EXPECT_EQ(in.nextToken(), "{");
        // At the end of the data a token is empty and a number is 0, with no error to test for.
        EXPECT_EQ(in.nextToken(), "");
        EXPECT_EQ(in.readInt(), 0u);
    }
    // A name longer than the data is no token, and nothing is read beyond the end.
    test::ByteBuilder cut;
    // The name claims 1000 characters and three follow.
    cut.text("xof 0303bin 0032").u16le(1).u32le(1000).text("abc");
    x::XTokenReader in;
    ASSERT_TRUE(in.open(cut.bytes()));
    EXPECT_EQ(in.nextToken(), "");
    EXPECT_EQ(in.remaining(), 0u);
}

// A mesh of one triangle or polygon per face, at top level or in the text given after it.
std::string mesh(const std::string& name, const std::string& inside = "", const std::string& faces = "1;3;0,1,2;;")
{
    // The faces text starts with its own count. By default one triangle uses vertices 0, 1 and 2,
    // and vertex 3 is in no face.
    return "Mesh " + name + " {\n 4; 0;0;0;, 1;0;0;, 0;1;0;, 1;1;0;;\n " + faces + "\n" + inside + "}\n";
}

TEST(XLoader, PolygonsBecomeFansAndNormalsFollowThem)
{
    Loading loading;
    RefPtr<CSkinnedMesh> loaded =
        loading.loadText("Mesh {\n 5; 0;0;0;, 1;0;0;, 2;1;0;, 1;2;0;, 0;1;0;;\n 2; 5;0,1,2,3,4;, 3;0,2,4;;\n"
                         "MeshNormals { 2; 0;0;1;, 0;0;-1;; 2; 5;0,0,0,0,1;, 3;1,1,1;; }\n}\n");
    ASSERT_TRUE(loaded);
    const IMeshBuffer& buffer = *loaded->getMeshBuffer(0);
    const u16* indices = static_cast<const u16*>(buffer.getIndices());
    // A polygon of n corners becomes n - 2 triangles about its first corner: the five-sided face
    // gives three, and the triangle 0, 2, 4 follows unchanged.
    EXPECT_EQ(std::vector<u16>(indices, indices + buffer.getIndexCount()),
              (std::vector<u16>{0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 2, 4}));
    // A vertex of two faces keeps the normal read last.
    EXPECT_EQ(buffer.getNormal(0), core::vector3df(0, 0, -1));
    // Vertex 1 is in the first face alone and keeps normal 0, while vertex 4 gets normal 1 from
    // both faces.
    EXPECT_EQ(buffer.getNormal(1), core::vector3df(0, 0, 1));
    EXPECT_EQ(buffer.getNormal(4), core::vector3df(0, 0, -1));

    // The normals describe a face of four corners where the mesh has a triangle, so they cannot be
    // matched up and the mesh is refused.
    loaded = loading.loadText(mesh("A", "MeshNormals { 1; 0;0;1;; 1; 4;0,0,0,0;; }\n"));
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(loading.log.has("Not matching normal and face index count found in x file"));
}

// The decimal text of a float's bits, as vertex declarations write their words.
std::string bits(f32 value) { return std::to_string(std::bit_cast<u32>(value)); }

TEST(XLoader, VertexDeclarationsAndFVFDataFillTheVertices)
{
    // Per vertex: a normal (type 2, usage 3), first coordinates (type 1, usage 5, index 0), a colour that is
    // not read (type 4) and second coordinates (index 1): 8 words.
    std::string words;
    // For vertex 2 the words are the normal 0, 1, 2, the coordinates 0.5, 0.5, one colour word and
    // the second coordinates 2, 2.5. The colour is not used but has to be stepped over, or the
    // second coordinates would start one word early.
    for (u32 v = 0; v < 4; ++v)
        for (const f32 value : {0.0f, 1.0f, f32(v), 0.25f * f32(v), 0.5f, 0.0f, 2.0f, f32(v) + 0.5f})
            words += (words.empty() ? "" : ",") + bits(value);
    const std::string quad = "2;3;0,1,2;,3;1,3,2;;";
    Loading loading;
    // An unnamed top-level material is read as one.
    RefPtr<CSkinnedMesh> loaded = loading.loadText(
        "Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; }\n" +
        mesh("M", "DeclData { 4; 2;0;3;0;, 1;0;5;0;, 4;0;10;0;, 1;0;5;1;; 32; " + words + "; }\n", quad));
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loading.log.saw("Unknown"));
    const IMeshBuffer& buffer = *loaded->getMeshBuffer(0);
    // The second coordinates need the larger vertex type, which has to be confirmed before the
    // cast below.
    ASSERT_EQ(buffer.getVertexType(), video::VERTEX_TWO_COORDS);
    const auto* vertices = static_cast<const video::SVertexTwoCoords*>(buffer.getVertices());
    EXPECT_EQ(vertices[2].normal, core::vector3df(0, 1, 2));
    EXPECT_EQ(vertices[2].texCoords, core::vector2df(0.5f, 0.5f));
    EXPECT_EQ(vertices[3].texCoords2, core::vector2df(2.0f, 3.5f));

    // FVF data with texture coordinates gives the first two words of each block as second coordinates.
    words.clear();
    // Each block is four words, v, -v, 0, 0, so four vertices make the 16 announced in the data.
    for (u32 v = 0; v < 4; ++v)
        words += (v ? "," : "") + bits(f32(v)) + "," + bits(-f32(v)) + ",0,0";
    loaded = loading.loadText(mesh("M", "FVFData { 514; 16; " + words + "; }\n", quad));
    ASSERT_TRUE(loaded);
    // The pointer is fetched anew because the assignment to loaded let go of the mesh it pointed
    // into.
    vertices = static_cast<const video::SVertexTwoCoords*>(loaded->getMeshBuffer(0)->getVertices());
    EXPECT_EQ(vertices[3].texCoords2, core::vector2df(3, -3));
}

TEST(XLoader, AFailureKeepsWhatWasCompleteBeforeIt)
{
    struct Case
    {
        std::string body;
        const c8* message;
        u32 buffers; // ~0: no mesh at all
    };
    // Mesh A is complete in the cases that expect a mesh, so one buffer remains whatever breaks
    // after it. In the fourth case the first mesh itself is broken, and the good one behind it
    // does not rescue the load. A stray closing brace is reported but does not stop the reading,
    // hence two buffers there.
    const Case cases[] = {
        {mesh("A") + "Frame F { FrameTransformMatrix { 1", "No closing brace in Transformation Matrix found in x file",
         1},
        {mesh("A") + "Frame F { Frame G {", "Unexpected ending found in Frame in x file.", 1},
        {mesh("A") + mesh("B", "", "1;2;0,1;;"), "Invalid face count (<3) found in Mesh x file reader.", 1},
        {mesh("A", "", "1;2;0,1;;") + mesh("B"), "Invalid face count (<3) found in Mesh x file reader.", ~0u},
        {mesh("A") + "Mesh B { 1000000; 0;0;0;;", "Count larger than the rest of the data in x file", 1},
        {mesh("A") + "}\n" + mesh("B"), "} found in dataObject", 2},
        {mesh("A") + "Junk junk", nullptr, 1}, // trailing text without braces ends the file
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.body);
        Loading loading;
        RefPtr<CSkinnedMesh> loaded = loading.loadText(c.body);
        if (c.buffers == ~0u)
        {
            EXPECT_FALSE(loaded);
        }
        else
        {
            ASSERT_TRUE(loaded);
            EXPECT_EQ(loaded->getMeshBufferCount(), c.buffers);
        }
        // A case without a message makes no demand on the log.
        EXPECT_TRUE(!c.message || loading.log.has(c.message));
    }
}

TEST(XLoader, FramesLinkOnceAndReferencesAreSkipped)
{
    Loading loading;
    // In order of creation the joints are A, B, C, a second B, D, E and a second A, numbered 0 to
    // 6 below.
    RefPtr<CSkinnedMesh> loaded = loading.loadText("Frame A { Frame B { } }\n"
                                                   "Frame C { Frame B { } Frame D { } { Ref } Frame E { } }\n"
                                                   "Frame A { Frame C { Frame A { } } }\n" +
                                                   mesh("M"));
    ASSERT_TRUE(loaded);
    const core::array<SSkinJoint*>& joints = loaded->getAllJoints();
    std::vector<std::string> names;
    for (const SSkinJoint* joint : joints)
        names.push_back(std::string(joint->name.view()));
    // B already has a parent, and A inside C inside A would be a loop: both get joints of their own, while C,
    // a root so far, is linked under A. The reference does not hide frame E.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C", "B", "D", "E", "A"}));
    // The children of C are the second B, D, E and the second A, which came last through the third
    // frame block.
    ASSERT_EQ(joints[2]->children.size(), 4u);
    EXPECT_EQ(joints[2]->children[3], joints[6]);
    ASSERT_EQ(joints[0]->children.size(), 2u);
    EXPECT_EQ(joints[0]->children[1], joints[2]);
    // The mesh after the frames shows that the reading came through them in step with the braces.
    EXPECT_EQ(loaded->getMeshBufferCount(), 1u);
    EXPECT_FALSE(loading.log.saw("Unknown data object"));
}

TEST(XLoader, MaterialsFillLayersAndFindTexturesBesideTheFile)
{
    // Declared before Loading and so destroyed after it: the directory outlives the engine that
    // reads from it.
    test::TempDirectory directory;
    Loading loading;
    auto image = test::makeImage(video::A8R8G8B8, 2, 2, 0xFF00FF00);
    for (const c8* name : {"t0.png", "t1.png", "t2.png", "t3.png", "t4.png", "n.png"})
        ASSERT_TRUE(loading.driver->writeImageToFile(image.get(), directory / name));
    // The stored paths lead to a directory that does not exist, so a texture can be found only by
    // its base name beside the model. The first letter of the name picks the normal map entry.
    const auto material = [](const std::string& name, const std::vector<std::string>& textures)
    {
        std::string text = "Material " + name + " { 1;1;1;1;; 0; 0;0;0;; 0;0;0;;\n";
        for (const std::string& texture : textures)
        {
            const bool normal = texture[0] == 'n';
            text += std::string(normal ? "normalmapFilename" : "TextureFileName") + " { \"missing/dir/" + texture +
                    "\"; }\n";
        }
        return text + "}\n";
    };
    // The first two materials stand at top level and are referenced by name in the list, the third
    // is written in place. The list has three materials for a single face, and the mesh is still
    // expected to have a buffer for each.
    const std::string body = material("Five", {"t0.png", "t1.png", "t2.png", "t3.png", "t4.png"}) +
                             material("Normal", {"n.png", "t0.png", "t1.png"}) +
                             mesh("M", "MeshMaterialList { 3; 1; 0;; {Five} {Normal} Material { 1;0;0;1;; 0; "
                                       "0;0;0;; 0;0;0;; TextureFilename { \"nowhere.png\"; } } }\n");
    // The model gets a path inside the directory, which loadText() would not give it.
    const io::path name = directory / "model.x";
    const std::string text = "xof 0303txt 0032\n" + body;
    auto file = test::readFile(std::vector<u8>(text.begin(), text.end()), name.chars());
    auto loaded = adopt(static_cast<CSkinnedMesh*>(loading.loader->createMesh(file.get())));
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->getMeshBufferCount(), 3u);
    const auto layer = [&](u32 buffer, u32 number) -> std::string
    {
        const video::ITexture* texture = loaded->getMeshBuffer(buffer)->getMaterial().TextureLayer[number].Texture;
        return texture ? std::string(loading.fileSystem->getBaseName(texture->getName()).view()) : "";
    };
    // Textures fill the layers in file order.
    EXPECT_EQ(layer(0, 0) + layer(0, 1) + layer(0, 2) + layer(0, 3), "t0.pngt1.pngt2.pngt3.png");
    EXPECT_EQ(loaded->getMeshBuffer(0)->getMaterial().MaterialType, video::MATERIAL_LIGHTMAP);
    // The normal map goes to layer 1 though it is read first; the ordinary textures take 0 and 2
    // around it.
    EXPECT_EQ(layer(1, 0) + layer(1, 1) + layer(1, 2), "t0.pngn.pngt1.png");
    EXPECT_EQ(loaded->getMeshBuffer(1)->getMaterial().MaterialType, video::MATERIAL_SOLID);
    // A texture that is not found leaves its layer empty and costs neither the material nor the
    // mesh.
    EXPECT_EQ(layer(2, 0), "");
    EXPECT_EQ(loaded->getMeshBuffer(2)->getMaterial().DiffuseColor.color, 0xFFFF0000u);
    EXPECT_TRUE(loading.log.saw("Could not open file of texture: nowhere.png"));
}

TEST(XLoader, BuffersSplitByMaterialAndSize)
{
    Loading loading;
    // Face 0 uses material 0, face 1 material 5, which the list does not supply, and a third face none listed.
    RefPtr<CSkinnedMesh> loaded =
        loading.loadText("Frame F {\n" +
                         mesh("M",
                              "MeshMaterialList { 1; 2; 0,5;; Material { 0;1;0;1;; 0; 0;0;0;; 0;0;0;; } }\n"
                              "MeshTextureCoords { 4; 0;0;, 1;0;, 0;1;, 1;1;; }\n",
                              "3;3;0,1,2;,3;1,3,2;,3;0,2,3;;") +
                         "}\n");
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->getMeshBufferCount(), 2u);
    // One triangle for the listed material; the other two faces share the default one, hence six
    // indices.
    EXPECT_EQ(loaded->getMeshBuffer(0)->getIndexCount(), 3u);
    EXPECT_EQ(loaded->getMeshBuffer(1)->getIndexCount(), 6u); // the default material takes the rest
    EXPECT_EQ(loaded->getMeshBuffer(1)->getMaterial().DiffuseColor.color, 0xFF777777u);
    const auto* vertices = static_cast<const video::SVertex*>(loaded->getMeshBuffer(1)->getVertices());
    EXPECT_EQ(vertices[0].color.color, 0xFF777777u);
    // The two faces of this buffer use the four corners, which stay in file order, so entry 3 is
    // corner 3 with its coordinates (1, 1).
    EXPECT_EQ(vertices[3].texCoords, core::vector2df(1, 1));
    // A mesh without skin weights moves with its frame.
    EXPECT_EQ(loaded->getAllJoints()[0]->attachedBuffers.size(), 2u);

    // 70,002 vertices, each in one triangle and weighted: they go into two buffers of one material and every
    // weight finds its vertex.
    const u32 count = 23334 * 3;
    std::string big = "Mesh Big {\n" + std::to_string(count) + ";\n";
    for (u32 v = 0; v < count; ++v)
        big +=
            (v ? "," : "") + std::to_string(v % 97) + ";" + std::to_string(v / 3) + ";" + std::to_string(v % 3) + ";";
    big += ";\n" + std::to_string(count / 3) + ";\n";
    for (u32 t = 0; t < count / 3; ++t)
        big += (t ? ",3;" : "3;") + std::to_string(3 * t) + "," + std::to_string(3 * t + 1) + "," +
               std::to_string(3 * t + 2) + ";";
    big += ";\nSkinWeights { \"J\"; " + std::to_string(count) + ";\n";
    for (u32 v = 0; v < count; ++v)
        big += std::to_string(v) + ",";
    // The lists end in a comma before the semicolon, which the reader has to pass over without
    // taking it for an empty number.
    big += ";\n";
    for (u32 v = 0; v < count; ++v)
        big += "1,";
    big += ";\n1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; }\n}\n";
    loaded = loading.loadText(big);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->getMeshBufferCount(), 2u);
    EXPECT_EQ(loaded->getMeshBuffer(0)->getVertexCount() + loaded->getMeshBuffer(1)->getVertexCount(), count);
    for (u32 b = 0; b < 2; ++b)
    {
        const IMeshBuffer& buffer = *loaded->getMeshBuffer(b);
        EXPECT_LE(buffer.getVertexCount(), 65536u);
        const u16* indices = static_cast<const u16*>(buffer.getIndices());
        // The assertion stops at the first bad index, where an expectation could report thousands.
        for (u32 i = 0; i < buffer.getIndexCount(); ++i)
            ASSERT_LT(indices[i], buffer.getVertexCount());
    }
    ASSERT_EQ(loaded->getJointCount(), 1u);
    // The log is shared with the first load of this test, so that one has to be silent as well.
    EXPECT_TRUE(loading.log.messages.empty()) << testing::PrintToString(loading.log.messages);
    const SSkinJoint& joint = *loaded->getAllJoints()[0];
    ASSERT_EQ(joint.weights.size(), count);
    // Weights keep the order of the file, so the last belongs to vertex 70,001, which lies in the
    // second buffer.
    EXPECT_EQ(joint.weights.getLast().bufferIndex, 1u);
    EXPECT_FALSE(loading.log.saw("Weight"));
}

TEST(XLoader, WeightsFollowEveryCopyAndASecondBindMatrixGetsAChildJoint)
{
    Loading loading;
    const std::string identity = "1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;;";
    // The 5 is element 12, the x of the translation.
    const std::string moved = "1,0,0,0,0,1,0,0,0,0,1,0,5,0,0,1;;";
    RefPtr<CSkinnedMesh> loaded =
        loading.loadText("Frame J { }\n" +
                         mesh("A",
                              "MeshMaterialList { 2; 2; 0,1;; Material { 1;0;0;1;; 0; 0;0;0;; 0;0;0;; } "
                              "Material { 0;0;1;1;; 0; 0;0;0;; 0;0;0;; } }\n"
                              "SkinWeights { \"J\"; 3; 1,2,3; 0.5,1,1; " +
                                  identity + " }\n",
                              "2;3;0,1,2;,3;1,3,2;;") +
                         mesh("B", "SkinWeights { \"J\"; 2; 0,4; 1,1; " + moved + " }\n"));
    ASSERT_TRUE(loaded);
    const core::array<SSkinJoint*>& joints = loaded->getAllJoints();
    ASSERT_EQ(joints.size(), 2u);
    // Vertices 1 and 2 are in both buffers of mesh A and weighted in both; vertex 3 only in the second.
    EXPECT_EQ(joints[0]->weights.size(), 5u);
    for (const SSkinWeight& weight : joints[0]->weights)
    {
        EXPECT_LT(weight.bufferIndex, 2u);
        // A weight names its vertex by buffer and by index in that buffer, no longer by its number
        // in the file.
        EXPECT_LT(weight.vertexIndex, loaded->getMeshBuffer(weight.bufferIndex)->getVertexCount());
    }
    const auto* second = static_cast<const video::SVertex*>(loaded->getMeshBuffer(1)->getVertices());
    EXPECT_EQ(second[0].color.color, 0xFF0000FFu); // each copy takes its own material's colour
    // Mesh B binds J with another matrix: a child joint holds it and the weight of its used vertex; the weight
    // of vertex 4, which the mesh does not have, goes.
    EXPECT_EQ(joints[1]->name, "");
    EXPECT_EQ(joints[0]->children.size(), 1u);
    EXPECT_EQ(joints[1]->globalInverseMatrix.getTranslation(), core::vector3df(5, 0, 0));
    // The joint keeps the matrix that mesh A gave it; the second bind does not overwrite it.
    EXPECT_TRUE(joints[0]->globalInverseMatrix.isIdentity());
    ASSERT_EQ(joints[1]->weights.size(), 1u);
    // Mesh A took buffers 0 and 1, so the single buffer of mesh B is number 2 of the whole file.
    EXPECT_EQ(joints[1]->weights[0].bufferIndex, 2u);
    EXPECT_TRUE(loading.log.has("X loader: Weight id out of range"));
}

TEST(XLoader, AnimationKeysGoToTheirFrames)
{
    Loading loading;
    // A scale of 2 on the diagonal and the translation (1, 2, 3) in the last row.
    const std::string scaled = "2,0,0,0,0,2,0,0,0,0,2,0,1,2,3,1";
    // The second animation names no frame, so its key has no owner and is reported. The third
    // names a frame the file does not have and gets a new joint. The second set goes back to a
    // joint that the first already keyed.
    RefPtr<CSkinnedMesh> loaded = loading.loadText(
        "Frame Turned { FrameTransformMatrix { 1,0,0,0,0,1,0,0,0,0,1,0,4,5,6,1;; } }\n" + mesh("M") +
        "AnimationSet First { Animation { {Turned} AnimationKey { 0; 2; 0;4;1,0,0,0;;, 8;4;0,0,0,1;;; } }\n"
        "  Animation { AnimationKey { 2; 1; 0;3;1,1,1;;; } }\n"
        "  Animation { {Unknown} AnimationOptions { 1; } AnimationKey { 4; 2; 0;16;" +
        scaled + ";;, 4;16;" + scaled +
        ";;; } } }\n"
        "AnimationSet Second { Animation { {Turned} AnimationKey { 1; 1; 12;3;1,2,3;;; } } }\n");
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loading.log.has("joint name was never given"));
    const core::array<SSkinJoint*>& joints = loaded->getAllJoints();
    ASSERT_EQ(joints.size(), 2u);
    EXPECT_EQ(joints[1]->name, "Unknown");
    // The length is that of the latest key in both sets, the scale key at frame 12.
    EXPECT_EQ(loaded->getFrameCount(), 12u);
    // The file's (w, x, y, z) is negated whole.
    const SSkinJoint& turned = *joints[0];
    ASSERT_GE(turned.rotationKeys.size(), 2u);
    // The constructor takes x, y, z, w, so the file's 1,0,0,0 turns up as w = -1 at the end and
    // 0,0,0,1 as z = -1.
    EXPECT_EQ(turned.rotationKeys[0].rotation, core::quaternion(0, 0, 0, -1));
    EXPECT_EQ(turned.rotationKeys[1].frame, 8.0f);
    EXPECT_EQ(turned.rotationKeys[1].rotation, core::quaternion(0, 0, -1, 0));
    // The second set's key is appended, at its own frame.
    ASSERT_FALSE(turned.scaleKeys.empty());
    EXPECT_EQ(turned.scaleKeys.getLast().frame, 12.0f);
    EXPECT_EQ(turned.scaleKeys.getLast().scale, core::vector3df(1, 2, 3));
    // Keyed only in rotation, the joint keeps its place.
    loaded->getMesh(4);
    // The place comes from the frame matrix, which ends in 4, 5, 6; a missing position key must
    // not read as the origin.
    EXPECT_EQ(turned.localAnimatedMatrix.getTranslation(), core::vector3df(4, 5, 6));
    // Matrix keys give rotation and position, and their scale as scale keys.
    const SSkinJoint& unknown = *joints[1];
    ASSERT_FALSE(unknown.scaleKeys.empty());
    EXPECT_EQ(unknown.scaleKeys[0].scale, core::vector3df(2, 2, 2));
    EXPECT_EQ(unknown.positionKeys[0].position, core::vector3df(1, 2, 3));
    // The scale has to be divided out before the rotation is taken; what remains of this matrix is
    // no turn at all.
    EXPECT_EQ(unknown.rotationKeys[0].rotation, core::quaternion());
}

} // namespace
} // namespace kel::scene
