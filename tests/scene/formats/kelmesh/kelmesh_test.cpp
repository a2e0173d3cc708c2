/*
 * Checks that a mesh turned into an XML document by the writer comes back unchanged through the
 * loader, and pins down how the loader treats hand-written input. Data takes two paths: a mesh
 * built in memory goes through the fixture's write() and then load(), while short literal
 * documents go straight to the loader through read(). The first path compares vertices, indices,
 * materials and boxes with the source mesh, or the written text with exact lines. The second
 * covers nesting, item counts, odd number tokens and the order of elements. Loader and writer
 * share the fixture's driver and scene, so a texture can be compared by pointer.
 */
#include "scene/formats/kelmesh/CKelMeshLoader.h"
#include "scene/formats/kelmesh/CKelMeshWriter.h"

#include "../StaticMeshFixture.h"
#include "../common/FormatTesting.h"
#include "kel/scene/CDynamicMeshBuffer.h"
#include "kel/scene/CMesh.h"
#include "kel/scene/IIndexBuffer.h"
#include "kel/scene/IVertexBuffer.h"
#include "kel/video/ITexture.h"

#include "WideText.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

#include <limits>
#include <sstream>

using namespace kel;
using namespace kel::scene;

namespace
{

// Splits at each newline and drops it, so text that ends in a newline yields no extra empty line,
// while an empty line in the middle is kept as an empty string.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

std::vector<u8> bytesOf(const std::string& text) { return std::vector<u8>(text.begin(), text.end()); }

// Builds one triangle from a single sample vertex, for whichever vertex layout is passed in.
// Vertex i moves by i in X and by i/4 in the second texture coordinate, so a V of 0.5 gives 0.5,
// 0.75 and 1. Quarters are exact in binary and short in decimal, which lets later tests compare
// bytes after a trip through text.
template <class Vertex>
RefPtr<CMeshBuffer<Vertex>> triangleBuffer(const Vertex& sample)
{
    auto buffer = makeRef<CMeshBuffer<Vertex>>();
    // The counter is a float so that i / 4 gives 0.25 and 0.5; with an integer both would be 0.
    for (f32 i = 0; i < 3; ++i)
    {
        Vertex v = sample;
        v.position.X += i;
        v.texCoords.Y += i / 4;
        buffer->vertices.push_back(v);
    }
    for (u16 i : {0, 1, 2})
        buffer->indices.push_back(i);
    buffer->recalculateBoundingBox();
    return buffer;
}

// The googletest framework builds a new fixture object for each test, so loader and writer start
// fresh. Their initialisers run right after the base constructor, so scene, driver and fileSystem
// must be set by then and not first in a SetUp().
struct KelMesh : test::StaticMeshFixture
{
    RefPtr<CKelMeshLoader> loader = makeRef<CKelMeshLoader>(scene.get());
    RefPtr<CKelMeshWriter> writer = makeRef<CKelMeshWriter>(driver.get(), fileSystem.get());

    // A failed write is recorded but does not stop the test; the bytes gathered so far are still
    // returned.
    std::vector<u8> write(IMesh& mesh, s32 flags = 0)
    {
        test::BufferWriteFile file("out.kelmesh");
        EXPECT_TRUE(writer->writeMesh(&file, &mesh, flags));
        return file.bytes;
    }
    // Hands the text to the loader as plain 8-bit characters, whereas write() yields the writer's
    // wider encoding, so both input forms get exercised.
    RefPtr<IAnimatedMesh> read(const std::string& document) { return load(*loader, bytesOf(document), "m.xml"); }
};

TEST_F(KelMesh, AcceptsTheExtensionsXmlAndKelmesh)
{
    // The match ignores case and needs a dot: "MESH.XML" passes, but the bare name "xml" does not.
    for (const auto& [name, accepted] : std::vector<std::pair<const c8*, bool>>{
             {"MESH.XML", true}, {"a.kelmesh", true}, {"a.kel", false}, {"a.", false}, {"xml", false}})
        EXPECT_EQ(loader->isLoadableExtension(name), accepted) << name;
    EXPECT_EQ(writer->getType(), MESH_WRITER_KELMESH);
    auto made = adopt(scene->createMeshWriter(MESH_WRITER_KELMESH));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getType(), MESH_WRITER_KELMESH);
}

TEST_F(KelMesh, TheDocumentIsLaidOutLineByLine)
{
    // The tiny negative Z shows that six decimals are printed and the sign is kept, giving
    // "-0.000000". The colour appears as alpha, red, green, blue in hex: 255, 16, 32, 48 becomes
    // ff102030.
    video::SVertex sample({1, -0.5f, -0.0000001f}, {0, 0, 1}, video::SColor(255, 16, 32, 48), {0.25f, 0.75f});
    auto buffer = makeRef<CMeshBuffer<video::SVertex>>();
    buffer->vertices.push_back(sample);
    // One index more than the 25 that fit on a line, which forces a second line. Only the text is
    // examined here, so the indices need not name existing vertices.
    for (u16 i = 0; i < 26; ++i)
        buffer->indices.push_back(i);
    auto mesh = makeRef<CMesh>();
    mesh->addMeshBuffer(buffer.get());
    // The temporary reference ends with this statement, so the mesh has to hold its own for the
    // buffer to survive until the write.
    mesh->addMeshBuffer(makeRef<CMeshBuffer<video::SVertex>>().get());
    // Set by hand, with different values on each axis, so the expected box text does not depend on
    // the vertices.
    mesh->setBoundingBox({0, 0, 0, 1, 2, 3});

    // The binary flag is passed on purpose: the expected result is still the text layout.
    const std::string text = test::narrowText(write(*mesh, MESH_WRITER_FLAG_BINARY), '#');
    const std::vector<std::string> l = lines(text);
    ASSERT_GT(l.size(), 10u);
    EXPECT_EQ(l[0], "#<?xml version=\"1.0\"?>");
    EXPECT_EQ(l[1], "<mesh xmlns=\"urn:keldrith:kelmesh:1.0\" version=\"1.0\">");
    EXPECT_EQ(l[2], "<!-- This file contains a static mesh in the Keldrith Engine format with 2 materials.-->");
    // Searching backwards from position 0 can only match at the start, so this is a prefix test
    // that leaves the rest of the line open.
    EXPECT_EQ(l[3].rfind("\t<boundingBox minEdge=\"0.000000 0.000000 0.000000\" maxEdge=\"1.000000 2.000000 "
                         "3.000000\"",
                         0),
              0u);
    EXPECT_EQ(l[4], "\t<buffer>");
    // A line that is not found gives l.size(), and the ASSERT_LT after each search then stops the
    // test before that value is used as an index.
    const auto at = [&](const std::string& line) { return std::find(l.begin(), l.end(), line) - l.begin(); };
    const size_t vertices = size_t(at("\t\t<vertices type=\"standard\" vertexCount=\"1\">"));
    ASSERT_LT(vertices + 4, l.size());
    EXPECT_EQ(l[vertices + 1], "1.000000 -0.500000 -0.000000 0.000000 0.000000 1.000000 ff102030 0.250000 0.750000");
    EXPECT_EQ(l[vertices + 2], "</vertices>");
    EXPECT_EQ(l[vertices + 3], "\t\t<indices indexCount=\"26\">");
    EXPECT_EQ(l[vertices + 4], "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24");
    // The full line above ends without a space, but the unfinished last line keeps the one after
    // its final index.
    EXPECT_EQ(l[vertices + 5], "25 ");
    EXPECT_EQ(l[vertices + 6], "</indices>");
    // The empty buffer: both end tags indented, one empty index line.
    const size_t empty = size_t(at("\t\t<vertices type=\"standard\" vertexCount=\"0\">"));
    ASSERT_LT(empty + 5, l.size());
    EXPECT_EQ(l[empty + 1], "\t\t</vertices>");
    EXPECT_EQ(l[empty + 3], "");
    EXPECT_EQ(l[empty + 4], "\t\t</indices>");
    // Eight characters are the newline plus the seven of the closing tag, so nothing may follow
    // the tag.
    EXPECT_EQ(text.substr(text.size() - 8), "\n</mesh>");
}

TEST_F(KelMesh, AMeshWrittenAndReadBackIsTheSame)
{
    writePicture("wood.bmp");
    // The coordinates are exact in binary and need at most three decimals, so the text loses
    // nothing. The four colour channels all differ, which would expose a swapped pair.
    video::SVertex standard({1.5f, -2.25f, 3}, {0, 1, 0}, video::SColor(128, 1, 2, 254), {0.125f, 0.5f});
    auto first = triangleBuffer(standard);
    first->getMaterial().DiffuseColor = video::SColor(255, 2, 100, 200);
    first->getMaterial().Shininess = 12.5f;
    first->getMaterial().TextureLayer[0].Texture = driver->getTexture(folder / "wood.bmp");
    // Without this check a texture that failed to load would be null on both sides, and the
    // material comparison below would pass without testing the name.
    ASSERT_NE(first->getMaterial().TextureLayer[0].Texture, nullptr);
    auto second = triangleBuffer(video::SVertexTwoCoords(standard, {0.75f, 0.25f}));
    second->getMaterial().Wireframe = true;
    second->getMaterial().Lighting = false;
    video::SVertexTangents tangent;
    // Assigning through the base class copies only the shared fields; tangent and binormal are
    // filled in separately.
    static_cast<video::SVertex&>(tangent) = standard;
    tangent.tangent = {1, 0, 0};
    tangent.binormal = {0, 0, -1};
    auto third = triangleBuffer(tangent);
    auto mesh = makeRef<CMesh>();
    for (IMeshBuffer* b : std::initializer_list<IMeshBuffer*>{first.get(), second.get(), third.get()})
        mesh->addMeshBuffer(b);
    mesh->recalculateBoundingBox();

    const std::vector<u8> bytes = write(*mesh);
    auto back = load(*loader, bytes, "back.kelmesh");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getMeshType(), ANIMATED_MESH_UNKNOWN);
    ASSERT_EQ(back->getMeshBufferCount(), 3u);
    EXPECT_EQ(back->getBoundingBox(), mesh->getBoundingBox());
    for (u32 b = 0; b < 3; ++b)
    {
        IMeshBuffer* original = mesh->getMeshBuffer(b);
        IMeshBuffer* copy = back->getMeshBuffer(b);
        // The types must agree before the memcmp below, because the pitch is taken from the
        // original and used to read the copy's memory as well.
        ASSERT_EQ(copy->getVertexType(), original->getVertexType());
        ASSERT_EQ(copy->getVertexCount(), 3u);
        EXPECT_EQ(copy->getIndexType(), video::INDEX_16_BIT);
        EXPECT_EQ(copy->getMaterial(), original->getMaterial()) << b;
        const u32 pitch = video::getVertexPitch(original->getVertexType());
        EXPECT_EQ(std::memcmp(copy->getVertices(), original->getVertices(), 3 * pitch), 0) << b;
        ASSERT_EQ(copy->getIndexCount(), 3u);
        // Three 16-bit indices take 6 bytes.
        EXPECT_EQ(std::memcmp(copy->getIndices(), original->getIndices(), 6), 0);
        EXPECT_EQ(copy->getBoundingBox(), original->getBoundingBox());
    }
}

// The writer writes a texture's UTF-8 name as its characters; a file that an editor saved again in UTF-8
// finds the texture as well as the file the writer wrote.
TEST_F(KelMesh, ATextureNameBeyondASCIISurvivesAnEditorsUTF8)
{
    // Holds a two-byte and a four-byte UTF-8 sequence, the second for a character beyond 16 bits.
    // A hex escape runs on through any hex digits, so the letter after \xBC must not be one.
    const std::string picture = "gr\xC3\xBCn \xF0\x9F\x98\x80.bmp";
    writePicture(picture);
    auto buffer = triangleBuffer(video::SVertex({0, 0, 0}, {0, 0, 1}, video::SColor(0xFFFFFFFF), {0, 0}));
    buffer->getMaterial().TextureLayer[0].Texture = driver->getTexture(folder / picture);
    ASSERT_NE(buffer->getMaterial().TextureLayer[0].Texture, nullptr);
    auto mesh = makeRef<CMesh>();
    mesh->addMeshBuffer(buffer.get());
    const std::vector<u8> written = write(*mesh);
    std::string utf8;
    // The written bytes are UTF-32; iconv plays the part of the editor that saves them again as
    // UTF-8.
    ASSERT_TRUE(test::runTool("iconv -f UTF-32 -t UTF-8", std::string(written.begin(), written.end()), utf8));
    EXPECT_NE(utf8.find(picture + "\""), std::string::npos);
    for (const auto& [file, bytes] :
         {std::pair{"written.kelmesh", written}, std::pair{"edited.kelmesh", bytesOf(utf8)}})
    {
        SCOPED_TRACE(file);
        auto back = load(*loader, bytes, file);
        ASSERT_TRUE(back && back->getMeshBufferCount() == 1);
        EXPECT_EQ(back->getMeshBuffer(0)->getMaterial().TextureLayer[0].Texture,
                  buffer->getMaterial().TextureLayer[0].Texture);
    }
}

TEST_F(KelMesh, ASolidKeepsEveryTriangleAndItsVolume)
{
    // Coordinates of six decimals survive the text unchanged.
    std::vector<test::Triangle> solid = test::lumpySolid(20000);
    // Rounds to four decimals, for instance 0.123456 to 0.1235, before the mesh is built, so the
    // mesh and the reference volume use the same numbers.
    for (test::Triangle& t : solid)
        for (core::vector3df& p : t)
            p = {std::round(p.X * 1e4f) / 1e4f, std::round(p.Y * 1e4f) / 1e4f, std::round(p.Z * 1e4f) / 1e4f};
    // In buffers of at most 20,000 triangles, whose 60,000 vertices 16-bit indices reach.
    std::vector<std::vector<test::Triangle>> parts;
    // With 45,000 triangles this would cut parts of 20,000, 20,000 and 5,000; std::min keeps the
    // last end inside the list.
    for (size_t first = 0; first < solid.size(); first += 20000)
        parts.emplace_back(solid.begin() + std::ptrdiff_t(first),
                           solid.begin() + std::ptrdiff_t(std::min(first + 20000, solid.size())));
    auto mesh = test::meshOf(parts);
    auto back = load(*loader, write(*mesh), "solid.kelmesh");
    ASSERT_NE(back, nullptr);
    const std::vector<test::Triangle> read = test::trianglesOf(*back->getMesh(0));
    ASSERT_EQ(read.size(), solid.size());
    // The tolerance is one millionth of the volume itself, so it scales with the solid. Triangles
    // that were moved or turned over would shift the signed sum even when their number is right.
    EXPECT_NEAR(test::signedVolume(read), test::signedVolume(solid), 1e-6 * std::abs(test::signedVolume(solid)));
}

TEST_F(KelMesh, AFailedWriteIsReported)
{
    auto mesh = makeRef<CMesh>();
    mesh->addMeshBuffer(triangleBuffer(video::SVertex()).get());
    test::BufferWriteFile shortFile("short.kelmesh", 100);
    EXPECT_FALSE(writer->writeMesh(&shortFile, mesh.get()));
    EXPECT_FALSE(writer->writeMesh(nullptr, mesh.get()));
    EXPECT_FALSE(writer->writeMesh(&shortFile, nullptr));
}

TEST_F(KelMesh, TheReaderFindsTheMeshElementAndSkipsTheRest)
{
    // A mesh element counts only at the top level. Inside another element it is passed over, while
    // one that follows an unrelated element is still found, even though the document then has two
    // roots.
    EXPECT_EQ(read("<model><mesh><buffer/></mesh></model>"), nullptr);
    EXPECT_EQ(read("<notes/>"), nullptr);
    auto empty = read("<?xml version=\"1.0\"?><notes><mesh/></notes><mesh/>");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getMeshBufferCount(), 0u);
    EXPECT_EQ(empty->getBoundingBox(), core::box3df(0, 0, 0, 0, 0, 0));

    // An empty buffer, a layout written with a capital letter, and one good buffer inside unknown elements.
    auto mesh = read("<mesh><extra><buffer><vertices type=\"standard\" vertexCount=\"1\">0 0 0 0 0 0 0 0 0"
                     "</vertices></buffer></extra><buffer/>"
                     "<buffer><vertices type=\"Standard\" vertexCount=\"1\">0 0 0 0 0 0 0 0 0</vertices></buffer>"
                     "<buffer><wrap><vertices type=\"standard\" vertexCount=\"1\">1 2 3 0 0 1 ff 0 0</vertices>"
                     "</wrap></buffer></mesh>");
    ASSERT_NE(mesh, nullptr);
    // Only the last of the four buffers stays. The first is skipped along with its unknown parent,
    // <buffer/> has no vertices, and "Standard" fails because the layout name is case-sensitive.
    // An unknown element inside a buffer, by contrast, is looked through.
    ASSERT_EQ(mesh->getMeshBufferCount(), 1u);
    EXPECT_EQ(mesh->getMeshBuffer(0)->getPosition(0), core::vector3df(1, 2, 3));
    // A short colour fills the low digits: ff reads as 000000ff, which is blue 255 with alpha 0.
    EXPECT_EQ(static_cast<const video::SVertex*>(mesh->getMeshBuffer(0)->getVertices())->color,
              video::SColor(0, 0, 0, 255));
}

TEST_F(KelMesh, NaNAndInfinitiesComeBackAndShiftNothingAfterThem)
{
    // As levels hold them: a NaN lightmap coordinate, between vertices that hold none.
    const f32 nan = std::numeric_limits<f32>::quiet_NaN(), inf = std::numeric_limits<f32>::infinity();
    const video::SVertex standard({1.5f, -2.25f, 3}, {0, 1, 0}, video::SColor(0xFF102030), {0.125f, 0.5f});
    auto buffer = triangleBuffer(video::SVertexTwoCoords(standard, {0.25f, 0.75f}));
    buffer->vertices[0].texCoords2 = {nan, -nan};
    buffer->vertices[1].normal = {inf, -inf, 0};
    auto mesh = makeRef<CMesh>();
    mesh->addMeshBuffer(buffer.get());
    mesh->recalculateBoundingBox();
    auto back = load(*loader, write(*mesh), "back.kelmesh");
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->getMeshBufferCount(), 1u);
    const auto* copy = static_cast<const video::SVertexTwoCoords*>(back->getMeshBuffer(0)->getVertices());
    ASSERT_EQ(back->getMeshBuffer(0)->getVertexCount(), 3u);
    // NaN is unequal even to itself, so these fields need isnan; the loop below compares the other
    // fields one by one for the same reason.
    EXPECT_TRUE(std::isnan(copy[0].texCoords2.X) && std::isnan(copy[0].texCoords2.Y));
    EXPECT_EQ(copy[1].normal, core::vector3df(inf, -inf, 0));
    for (u32 i = 0; i < 3; ++i)
    {
        EXPECT_EQ(copy[i].position, buffer->vertices[i].position) << i;
        EXPECT_EQ(copy[i].color, buffer->vertices[i].color) << i;
        EXPECT_EQ(copy[i].texCoords, buffer->vertices[i].texCoords) << i;
    }
    EXPECT_EQ(copy[2].texCoords2, buffer->vertices[2].texCoords2);

    // Words of other writers, and a token that is no number (it reads as 0), leave the values after them.
    auto words = read("<mesh><buffer><vertices type=\"standard\" vertexCount=\"2\">"
                      "-nan NaN -Infinity x 1.5y 2 ffffffff 3 4 "
                      "5 6 7 8 9 10 ffffffff 11 12</vertices></buffer></mesh>");
    ASSERT_NE(words, nullptr);
    ASSERT_EQ(words->getMeshBuffer(0)->getVertexCount(), 2u);
    const auto* v = static_cast<const video::SVertex*>(words->getMeshBuffer(0)->getVertices());
    // Each vertex takes nine tokens: position, normal, colour, texture coordinates. Here x fills
    // its place with 0 and 1.5y gives 1.5 without its tail, so the normal is 0, 1.5, 2. If a bad
    // token took no place, the 5 that starts the second vertex would slide into the first.
    EXPECT_TRUE(std::isnan(v[0].position.X) && std::isnan(v[0].position.Y));
    EXPECT_EQ(v[0].position.Z, -inf);
    EXPECT_EQ(v[0].normal, core::vector3df(0, 1.5f, 2));
    EXPECT_EQ(v[0].texCoords, core::vector2df(3, 4));
    EXPECT_EQ(v[1].position, core::vector3df(5, 6, 7));
    EXPECT_EQ(v[1].texCoords, core::vector2df(11, 12));
}

TEST_F(KelMesh, ListsTakeTheItemsPresentUpToTheirCounts)
{
    const std::string vertex = " 0 0 0 0 0 1 ffffffff 0 0 ";
    // Separates the vertices by newline, tab and CRLF, all of which must count as plain white
    // space.
    const std::string three = vertex + "\n" + vertex + "\t" + vertex + "\r\n";
    auto mesh = read("<mesh>"
                     "<buffer><vertices type=\"standard\" vertexCount=\"3\">" +
                     vertex + vertex +
                     " </vertices></buffer>"
                     "<buffer><vertices type=\"standard\" vertexCount=\"2\">" +
                     three +
                     "</vertices></buffer>"
                     "<buffer><vertices type=\"standard\" vertexCount=\"3\">" +
                     vertex + "<!-- c -->" + vertex +
                     "</vertices></buffer>"
                     "<buffer><vertices type=\"standard\" vertexCount=\"65536\">" +
                     three +
                     "</vertices></buffer>"
                     "<buffer><vertices type=\"standard\" vertexCount=\"65537\">" +
                     three +
                     "</vertices></buffer>"
                     "</mesh>");
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->getMeshBufferCount(), 5u);
    // The smaller of the declared count and the items present wins: 3 declared with 2 present
    // gives 2, and 2 declared with 3 present also gives 2. In the third buffer a comment splits
    // the text, and only the vertex before it is read.
    EXPECT_EQ(mesh->getMeshBuffer(0)->getVertexCount(), 2u);
    EXPECT_EQ(mesh->getMeshBuffer(1)->getVertexCount(), 2u);
    EXPECT_EQ(mesh->getMeshBuffer(2)->getVertexCount(), 1u);
    // The declared count picks the index width, not the three vertices present. With 65536
    // vertices the highest index is 65535, which still fits 16 bits; one more vertex needs 32.
    EXPECT_EQ(mesh->getMeshBuffer(3)->getIndexType(), video::INDEX_16_BIT);
    EXPECT_EQ(mesh->getMeshBuffer(4)->getIndexType(), video::INDEX_32_BIT);
}

TEST_F(KelMesh, IndicesAreReadAsIntegersAndMustNameAVertex)
{
    const std::string vertices = "<vertices type=\"standard\" vertexCount=\"3\">0 0 0 0 0 1 ff 0 0 1 0 0 0 0 1 ff 0 0 "
                                 "0 1 0 0 0 1 ff 0 0</vertices>";
    // 16777217 keeps its last digit: its low 16 bits are 1. The triangle with index 3 is dropped.
    auto mesh = read("<mesh><buffer>" + vertices +
                     "<indices indexCount=\"9\">2.9 16777217 +0 0 1 3 1e0 0 2</indices></buffer></mesh>");
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->getMeshBufferCount(), 1u);
    // The cast to a reference throws if the loader ever returns another buffer class, so the test
    // fails instead of reading through a wrong type.
    const auto& indices = dynamic_cast<CDynamicMeshBuffer&>(*mesh->getMeshBuffer(0)).getIndexBuffer();
    // The nine tokens read as 2 1 0, 0 1 3 and 1 0 2: 2.9 is cut to 2 and 1e0 is 1. A float could
    // not hold 16777217 and would round it to 16777216, whose low 16 bits are 0 instead of 1.
    ASSERT_EQ(indices.size(), 6u);
    EXPECT_EQ((std::vector<u32>{indices[0], indices[1], indices[2], indices[3], indices[4], indices[5]}),
              (std::vector<u32>{2, 1, 0, 1, 0, 2}));
}

TEST_F(KelMesh, ATokenThatStartsNoNumberEndsTheIndicesAfterItsTriangle)
{
    const std::string vertices = "<vertices type=\"standard\" vertexCount=\"3\">0 0 0 0 0 1 ff 0 0 1 0 0 0 0 1 ff 0 0 "
                                 "0 1 0 0 0 1 ff 0 0</vertices>";
    // The count asks for two billion indices; "x" reads as 0 and ends the list once its triangle is complete.
    auto mesh = read("<mesh><buffer>" + vertices +
                     "<indices indexCount=\"2147483647\">0 1 2 1 2 x 2 1 0</indices></buffer></mesh>");
    ASSERT_NE(mesh, nullptr);
    const auto& indices = dynamic_cast<CDynamicMeshBuffer&>(*mesh->getMeshBuffer(0)).getIndexBuffer();
    // The triangles are 0 1 2 and 1 2 0, the last 0 coming from x; the 2 1 0 after it is never
    // taken. This differs from vertex lists, where such a token reads as 0 and the list goes on.
    ASSERT_EQ(indices.size(), 6u);
    EXPECT_EQ((std::vector<u32>{indices[0], indices[1], indices[2], indices[3], indices[4], indices[5]}),
              (std::vector<u32>{0, 1, 2, 1, 2, 0}));
}

TEST_F(KelMesh, MaterialsApplyOnlyBeforeTheVertices)
{
    const std::string material = "<material><color name=\"Diffuse\" value=\"ff102030\"/></material>";
    const std::string vertices = "<vertices type=\"standard\" vertexCount=\"1\">0 0 0 0 0 1 ff 0 0</vertices>";
    // An empty material element, and an empty vertex list whose end lets the index text go to the indices.
    auto mesh = read("<mesh><buffer>" + material + vertices + "</buffer><buffer>" + vertices + material +
                     "</buffer><buffer><material/>" + vertices + "</buffer></mesh>");
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->getMeshBufferCount(), 3u);
    // Only the first buffer has its material ahead of the vertices, so only it gets the colour.
    // The same element after the vertices is ignored, and an empty one leaves the default material
    // in place.
    EXPECT_EQ(mesh->getMeshBuffer(0)->getMaterial().DiffuseColor, video::SColor(0xff102030));
    EXPECT_EQ(mesh->getMeshBuffer(1)->getMaterial(), video::SMaterial());
    EXPECT_EQ(mesh->getMeshBuffer(2)->getMaterial(), video::SMaterial());
}

} // namespace
