/*
 * Writes meshes and scenes through the COLLADA writer and checks the result in three ways: by
 * searching the text for fragments, by loading it with Python's COLLADA module, and by reading it
 * back through the engine. The fixture's writeMesh and writeScene give the document as bytes;
 * narrowText turns these into a string for captures, while judge hands them to a Python script and
 * returns its printed lines. Tests that compare world matrices need updateTransformations to run
 * first on the scene they compare. The Python loading tests skip when the module is missing.
 */
#include "kel/scene/CColladaMeshWriter.h"

#include "../StaticMeshFixture.h"
#include "kel/io/IAttributes.h"
#include "kel/scene/CDynamicMeshBuffer.h"
#include "kel/scene/CMesh.h"
#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/IDummyTransformationSceneNode.h"
#include "kel/scene/IIndexBuffer.h"
#include "kel/scene/ILightSceneNode.h"
#include "kel/scene/IMeshSceneNode.h"
#include "kel/scene/IVertexBuffer.h"
#include "kel/video/ITexture.h"

#include "WideText.h"
#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

using namespace kel;
using namespace kel::scene;

namespace
{

// The texts that follow each occurrence of `before` up to the character `end`; a '~' in `before` stands for
// any run of blanks and line breaks.
std::vector<std::string> captures(const std::string& text, const std::string& before, char end)
{
    // The pattern is cut at each '~': "<diffuse>~<color>" gives the parts "<diffuse>" and
    // "<color>", and a pattern without '~' gives a single part. The later parts must follow the
    // first one in order, with only blanks between.
    std::vector<std::string> parts;
    for (size_t start = 0;;)
    {
        const size_t tilde = before.find('~', start);
        parts.push_back(before.substr(start, tilde == std::string::npos ? std::string::npos : tilde - start));
        if (tilde == std::string::npos)
            break;
        start = tilde + 1;
    }
    std::vector<std::string> found;
    // The search goes on one character after the last hit, not after the captured text, so
    // occurrences that lie inside an earlier capture are found too.
    for (size_t at = text.find(parts[0]); at != std::string::npos; at = text.find(parts[0], at + 1))
    {
        size_t position = at + parts[0].size();
        bool matched = true;
        for (size_t i = 1; i < parts.size() && matched; ++i)
        {
            // An empty run of blanks matches as well, since the position stays where it is when no
            // blank stands there.
            position = text.find_first_not_of(" \t\n", position);
            // The npos test must come first, because compare throws when its position lies past
            // the end of the text. After a mismatch the position still moves on, but it is not
            // read again.
            matched = position != std::string::npos && text.compare(position, parts[i].size(), parts[i]) == 0;
            position += parts[i].size();
        }
        // The end character is looked for from the position after the last part, so an empty
        // capture is possible. An occurrence with no end character after it is dropped.
        const size_t stop = matched ? text.find(end, position) : std::string::npos;
        if (stop != std::string::npos)
            found.push_back(text.substr(position, stop - position));
    }
    return found;
}

// Every id is given once, and every "#" reference and every image id of a surface names one of them.
void expectIdsUniqueAndReferencesResolved(const std::string& text)
{
    // The ids are gathered in full before a reference is looked up, so a reference may stand
    // before the element it names. The blank in front of id keeps sid attributes out, as those may
    // repeat.
    std::set<std::string> ids;
    for (const std::string& id : captures(text, " id=\"", '"'))
        EXPECT_TRUE(ids.insert(id).second) << "id given twice: " << id;
    for (const c8* attribute : {"url=\"#", "target=\"#", "source=\"#"})
        for (const std::string& reference : captures(text, attribute, '"'))
            EXPECT_TRUE(ids.count(reference)) << "nothing has the id " << reference;
    // The prefix tells a surface's reference from an image's file path, which also stands in
    // init_from but starts otherwise, such as "./a/b.png". As captures leaves the prefix out, it
    // is put back for the lookup.
    for (const std::string& image : captures(text, "<init_from>_NC_", '<'))
        EXPECT_TRUE(ids.count("_NC_" + image)) << "no image _NC_" << image;
}

// A python3 that can import the COLLADA module, or empty.
std::string colladaPython()
{
    // The first interpreter that imports the module wins. Each call starts a process for each
    // candidate it tries; nothing is remembered between calls.
    for (const c8* python : {"python3", "/usr/bin/python3"})
        if (test::run(std::string(python) + " -c 'import collada' >/dev/null 2>&1"))
            return python;
    return {};
}

// Reads a written document (converted to UTF-8 first) with every reference checked, and prints the world
// matrix of each node, the corners and both coordinate sets of each triangle, the images, lights and cameras.
constexpr const c8* PythonJudge = R"(
import collada, sys
source = sys.argv[1]
text = open(source, 'rb').read().decode('utf-32')
utf8 = source + '.utf8.dae'
open(utf8, 'w', encoding='utf-8').write(text)
dae = collada.Collada(utf8)
out = []
def walk(node, parent):
    if isinstance(node, collada.scene.Node):
        world = parent.dot(node.matrix)
        out.append('node %s %s' % (node.id, ' '.join('%.6f' % v for v in world.flatten())))
        for child in node.children:
            walk(child, world)
    elif isinstance(node, collada.scene.LightNode):
        light = node.light
        out.append('light %s %s' % (type(light).__name__, getattr(light, 'falloff_ang', '-')))
    elif isinstance(node, collada.scene.CameraNode):
        out.append('camera %s' % node.camera.id)
import numpy
for node in dae.scene.nodes:
    walk(node, numpy.identity(4))
for geometry in dae.scene.objects('geometry'):
    for triangles in geometry.primitives():
        sets = triangles.texcoordset
        for t in range(len(triangles.vertex_index)):
            for k in range(3):
                values = list(triangles.vertex[triangles.vertex_index[t][k]])
                for s in range(len(sets)):
                    values += list(sets[s][triangles.texcoord_indexset[s][t][k]])
                out.append('corner %s' % ' '.join('%.5f' % v for v in values))
for image in dae.images:
    out.append('image %s' % image.path)
print('\n'.join(out))
)";

// Nested turned and scaled nodes with two textures whose names make one id, a spot light, a dummy
// transformation, a camera and an invisible node; their absolute transformations are brought up to date.
struct TurnedScene
{
    // Plain pointers that hold no reference, so the struct is usable only while the scene keeps
    // its nodes. The arm is a child of base and the lamp a child of arm; tip and eye are children
    // of frame.
    IMeshSceneNode* base;
    IMeshSceneNode* arm;
    ILightSceneNode* lamp;
    IDummyTransformationSceneNode* frame;
    IMeshSceneNode* tip;
    ICameraSceneNode* eye;

    // The invisible node is left out, so the tests treat its turning up in a document as an error.
    // A node added to the scene must be added here too, or the Python test stops at its unexpected
    // name.
    std::vector<const ISceneNode*> nodes() const { return {base, arm, lamp, frame, tip, eye}; }
};

// GoogleTest makes a new fixture object for each test, so a changed property provider, name
// generator or mode does not reach the next test.
struct ColladaWriter : test::StaticMeshFixture
{
    // This initialiser runs right after the base class's constructor and before SetUp, so the
    // scene, driver and file system must exist by then.
    RefPtr<CColladaMeshWriter> writer = makeRef<CColladaMeshWriter>(scene.get(), driver.get(), fileSystem.get());

    std::vector<u8> writeMesh(IMesh& mesh)
    {
        // The document stays in memory. A failed write is reported but does not stop the test, and
        // the bytes written so far are still returned.
        test::BufferWriteFile file(folder / "mesh.dae");
        EXPECT_TRUE(writer->writeMesh(&file, &mesh));
        return file.bytes;
    }
    std::vector<u8> writeScene(ISceneNode* root)
    {
        // The path matters although the bytes stay in memory: the tests expect image URIs relative
        // to the document's folder, such as "./a/b.png" for a picture in the test folder's
        // subfolder a.
        test::BufferWriteFile file(folder / "scene.dae");
        EXPECT_TRUE(writer->writeScene(&file, root));
        return file.bytes;
    }

    /// What the outside judge prints for the document, one entry a line; empty when it failed.
    std::vector<std::string> judge(const std::vector<u8>& document)
    {
        // Callers check colladaPython first and skip when it is empty; here an empty answer would
        // leave a command without a program.
        const std::string python = colladaPython();
        folder.write("judge.py", PythonJudge);
        folder.write("written.dae", document);
        const std::string output = std::string((folder / "judge.txt").chars());
        // The shell redirects the script's output to a file, and the single quotes keep paths with
        // blanks in one piece. An exception in the script makes Python exit with an error, which
        // gives the empty list and not a half-read document.
        if (!test::run(python + " '" + (folder / "judge.py").chars() + "' '" + (folder / "written.dae").chars() +
                       "' > '" + output + "'"))
            return {};
        std::vector<std::string> lines;
        std::ifstream in(output);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // The parent comes before its children because a child's absolute matrix builds on its
    // parent's. In the other order a child would take up the parent's old matrix.
    static void updateTransformations(ISceneNode* node)
    {
        node->updateAbsoluteTransformation();
        for (ISceneNode* child : node->getChildren())
            updateTransformations(child);
    }

    // The picture is written before the driver is asked for it, so the texture comes from a real
    // file whose path the written document can name.
    video::ITexture* texture(const std::string& relative) { return driver->getTexture(writePicture(relative)); }
    TurnedScene turnedScene(IMesh* mesh);
};

// Gives one buffer with the corners (0, 0, 1), (1, 1, 1) and (2, 4, 1) and the texture coordinates
// (0, 0.25), (0.25, 0.375) and (0.5, 0.5). No two corners share a value of X, U or V, so a
// mixed-up index shows. The mesh keeps the buffer alive after the local reference is gone.
RefPtr<CMesh> triangleMesh()
{
    auto buffer = makeRef<CMeshBuffer<video::SVertex>>();
    for (f32 i = 0; i < 3; ++i)
        buffer->vertices.push_back(
            video::SVertex({i, i * i, 1}, {0, 0, 1}, video::SColor(0xFFFFFFFF), {i / 4, 0.25f + i / 8}));
    buffer->indices = {0, 1, 2};
    auto mesh = makeRef<CMesh>();
    mesh->addMeshBuffer(buffer.get());
    return mesh;
}

TEST_F(ColladaWriter, TheSceneManagerMakesItWithItsDefaults)
{
    // Set before the writer is made, because the writer is expected to take up the scene's ambient
    // light at its creation. The differing components make a swapped channel visible.
    scene->setAmbientLight({0.25f, 0.5f, 0.75f, 1});
    auto made = adopt(scene->createMeshWriter(MESH_WRITER_COLLADA));
    auto* collada = dynamic_cast<CColladaMeshWriter*>(made.get());
    ASSERT_NE(collada, nullptr);
    EXPECT_EQ(collada->getType(), MESH_WRITER_COLLADA);
    EXPECT_TRUE(collada->getExportTextures() && collada->getExportMeshScene() && collada->getShareMaterialNames());
    EXPECT_EQ(collada->getGeometryMode(), ECGM_PER_MESH);
    EXPECT_EQ(collada->getAmbientColor(), video::SColorf(0.25f, 0.5f, 0.75f, 1));
    ASSERT_NE(collada->getProperties(), nullptr);
    EXPECT_EQ(collada->getProperties(), collada->getDefaultProperties());
    EXPECT_EQ(collada->getNameGenerator(), collada->getDefaultNameGenerator());

    const video::SMaterial material;
    const IColladaPropertyProvider& properties = *collada->getProperties();
    // Each row holds a slot, the texture layer expected for it and its colour source; -1 stands
    // for no texture. The last row uses a number outside the named slots, which must give neither
    // a layer nor a colour.
    const std::vector<std::tuple<u32, s32, EColladaColorSource>> slots = {
        {COLLADA_SLOT_DIFFUSE, 2, COLLADA_SOURCE_DIFFUSE},
        {COLLADA_SLOT_AMBIENT, 1, COLLADA_SOURCE_AMBIENT},
        {COLLADA_SLOT_EMISSIVE, 0, COLLADA_SOURCE_EMISSIVE},
        {COLLADA_SLOT_SPECULAR, 3, COLLADA_SOURCE_SPECULAR},
        {COLLADA_SLOT_TRANSPARENT, -1, COLLADA_SOURCE_NONE},
        {COLLADA_SLOT_REFLECTIVE, -1, COLLADA_SOURCE_USER_COLOR},
        {6, -1, COLLADA_SOURCE_NONE},
    };
    // The slot is kept as a plain number and cast only at the call, so that the unnamed 6 fits in
    // the table and the failure message prints a number.
    for (const auto& [slot, layer, source] : slots)
    {
        EXPECT_EQ(properties.getTextureLayer(material, EColladaColorSlot(slot)), layer) << slot;
        EXPECT_EQ(properties.getColorSource(material, EColladaColorSlot(slot)), source) << slot;
    }
    // A null node is answered with false, so a provider can be asked without a check beforehand.
    EXPECT_FALSE(properties.isNodeExported(nullptr));

    // Null is a valid setting and is kept as null; the writer does not put its default back by
    // itself. The default provider lives on apart from the current one and can be set again.
    collada->setProperties(nullptr);
    EXPECT_EQ(collada->getProperties(), nullptr);
    collada->setProperties(collada->getDefaultProperties());
    EXPECT_EQ(collada->getProperties(), collada->getDefaultProperties());
}

TEST_F(ColladaWriter, NamesBecomeNCNames)
{
    for (const auto& [text, name] : std::vector<std::pair<std::wstring, std::wstring>>{
             {L"", L"_NC_"},
             {L"a:b c.png", L"_NC_a-b-c.png"},
             {L"1st", L"_NC_1st"},
             {L"caf\u00e9\u00d7", L"_NC_caf\u00e9-"},
             {L"\U00010000<", L"_NC_\U00010000-"},
         })
        EXPECT_EQ(writer->makeNCName(text.c_str(), L"_NC_").view(), name);
}

TEST_F(ColladaWriter, AMeshLoadsInPythonWithBothCoordinateSetsAndWideIndices)
{
    if (colladaPython().empty())
        GTEST_SKIP() << "python3 with the COLLADA module is missing";
    auto mesh = triangleMesh();
    // A lightmapped buffer and one with 32-bit indices, which must not be read as 16-bit ones.
    auto two = makeRef<CMeshBuffer<video::SVertexTwoCoords>>();
    // The first coordinate set is the same for each vertex and the second one grows by 0.125, so
    // writing one set in place of the other changes the corners. The index list below runs
    // backwards first, which shows whether the corner order is kept.
    for (f32 i = 0; i < 4; ++i)
        two->vertices.push_back(video::SVertexTwoCoords(
            video::SVertex({i, 2, -i}, {0, 1, 0}, video::SColor(0xFFFFFFFF), {0.25f, 0.75f}), {0.125f * i, 0.75f}));
    two->indices = {3, 2, 1, 0, 1, 2};
    mesh->addMeshBuffer(two.get());
    auto wide = makeRef<CDynamicMeshBuffer>(video::VERTEX_STANDARD, video::INDEX_32_BIT);
    for (f32 i = 0; i < 3; ++i)
        wide->getVertexBuffer().push_back(
            video::SVertex({5, i, 5 * i}, {1, 0, 0}, video::SColor(0xFFFFFFFF), {0.5f, i / 2}));
    // Read as 16-bit values on a little-endian machine, the indices 2, 0, 1 would begin with 2, 0,
    // 0, so a wrong index width gives other corners.
    for (u32 i : {2, 0, 1})
        wide->getIndexBuffer().push_back(i);
    mesh->addMeshBuffer(wide.get());

    const std::vector<u8> document = writeMesh(*mesh);
    const std::string text = test::narrowText(document);
    expectIdsUniqueAndReferencesResolved(text);
    // The second coordinate set must be an input with an offset and a set number of its own.
    // Without them a reader would take its indices for those of another input.
    EXPECT_NE(text.find("semantic=\"TEXCOORD\" source=\"#_NC_mesh00000001-TexCoord1\" offset=\"3\" set=\"1\""),
              std::string::npos);
    // The closing tag is ten characters long and must be the very end, with no line break after
    // it.
    EXPECT_EQ(text.substr(text.size() - 10), "</COLLADA>");

    // Each corner in the engine's order: position, then each coordinate set with V turned up.
    std::vector<std::string> expected;
    for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
    {
        const IMeshBuffer& buffer = *mesh->getMeshBuffer(b);
        const u8* vertices = static_cast<const u8*>(buffer.getVertices());
        for (u32 i = 0; i < buffer.getIndexCount(); ++i)
        {
            // The index type decides the width of each step through the raw array; a fixed width
            // would read half or double entries for one of the buffers.
            const u32 index = buffer.getIndexType() == video::INDEX_32_BIT
                                  ? static_cast<const u32*>(buffer.getIndices())[i]
                                  : static_cast<const u16*>(buffer.getIndices())[i];
            // The vertices are stepped through in bytes by the pitch of the buffer's own type,
            // since the two vertex types differ in size. The larger type derives from SVertex, so
            // the common members can be read through it.
            const auto& v = *reinterpret_cast<const video::SVertex*>(
                vertices + index * video::getVertexPitch(buffer.getVertexType()));
            // The engine's V runs down and COLLADA's runs up. The second corner of the first
            // buffer has V 0.375, so its line is "corner 1.00000 1.00000 1.00000 0.25000 0.62500".
            std::vector<f32> values = {v.position.X, v.position.Y, v.position.Z, v.texCoords.X, 1 - v.texCoords.Y};
            if (buffer.getVertexType() == video::VERTEX_TWO_COORDS)
            {
                const auto& second = static_cast<const video::SVertexTwoCoords&>(v).texCoords2;
                values.insert(values.end(), {second.X, 1 - second.Y});
            }
            std::string line = "corner";
            for (f32 value : values)
            {
                c8 number[32];
                // The vertex with i = 0 in the lightmapped buffer has -i as its Z, which is
                // negative zero and would print with a sign; adding positive zero removes it. Five
                // decimals match the format in the Python script.
                std::snprintf(number, sizeof(number), " %.5f", value + 0.0f); // no "-0"
                line += number;
            }
            expected.push_back(line);
        }
    }
    std::vector<std::string> corners;
    // The judge also prints nodes and images, so only lines that begin with "corner" are kept.
    // Their order is compared too, and a document that did not load leaves the list empty and
    // fails the test.
    for (const std::string& line : judge(document))
        if (line.rfind("corner", 0) == 0)
            corners.push_back(line);
    EXPECT_EQ(corners, expected);
}

TurnedScene ColladaWriter::turnedScene(IMesh* mesh)
{
    ISceneNode* root = scene->getRootSceneNode();
    TurnedScene made;
    // Set before the nodes are made, so that they have the texture whether they use the mesh's
    // material or one of their own.
    mesh->getMeshBuffer(0)->getMaterial().TextureLayer[0].Texture = texture("a/b.png");
    // The base stretches Y alone, so a wrong order of scaling and turning changes the result. The
    // arm's offset of 4 along Y, for example, has to become 8 before the base's rotation applies.
    made.base = scene->addMeshSceneNode(mesh, root, -1, {1, 2, 3}, {10, 20, 30}, {1, 2, 1});
    made.base->setName("base");
    made.arm = scene->addCubeSceneNode(2, made.base, -1, {0, 4, 0}, {45, 0, 90}, {0.5f, 0.5f, 0.5f});
    made.arm->setName("arm");
    made.arm->getMaterial(0).TextureLayer[0].Texture = texture("a-b.png");
    made.lamp = scene->addLightSceneNode(made.arm, {0, 0, 2});
    made.lamp->setName("lamp");
    made.lamp->setRotation({0, 90, 0});
    made.lamp->setLightType(video::LIGHT_SPOT);
    made.lamp->getLightData().OuterCone = 30;
    made.frame = scene->addDummyTransformationSceneNode(root);
    made.frame->setName("frame");
    // The matrix is changed in place through the returned reference; the frame's absolute matrix
    // and those of its children follow at the update below.
    made.frame->getRelativeTransformationMatrix().setRotationDegrees({0, 0, 90}).setTranslation({-5, 0, 1});
    made.tip = scene->addMeshSceneNode(mesh, made.frame, -1, {1, 0, 0}, {30, 60, 90});
    made.tip->setName("tip");
    made.eye = scene->addCameraSceneNode(made.frame, {0, 3, 0}, {0, 3, 10});
    made.eye->setName("eye");
    IMeshSceneNode* hidden = scene->addCubeSceneNode(1, root);
    hidden->setName("hidden");
    // Switched off, the node is expected to be missing from the document; both tests that use this
    // scene would fail on its name.
    hidden->setVisible(false);
    // Done last, because the absolute matrices hold only what was set before the update, and
    // nothing draws this scene to refresh them.
    updateTransformations(root);
    return made;
}

TEST_F(ColladaWriter, ASceneLoadsInPythonWithTheEngineWorldTransformations)
{
    if (colladaPython().empty())
        GTEST_SKIP() << "python3 with the COLLADA module is missing";
    ISceneNode* root = scene->getRootSceneNode();
    auto mesh = triangleMesh();
    const TurnedScene made = turnedScene(mesh.get());
    const std::vector<u8> document = writeScene(root);
    expectIdsUniqueAndReferencesResolved(test::narrowText(document));
    const std::vector<std::string> lines = judge(document);
    ASSERT_FALSE(lines.empty()) << "the document did not load";

    // Keyed by name, which works because each of the six names is used once.
    std::map<std::string, const ISceneNode*> nodes;
    for (const ISceneNode* node : made.nodes())
        nodes[node->getName()] = node;
    std::set<std::string> seen, images;
    std::vector<std::string> lights;
    for (const std::string& line : lines)
    {
        std::istringstream in(line);
        std::string kind, id;
        in >> kind >> id;
        // A light's line reads "light SpotLight 30.0": the second word is the class, and the text
        // after the last blank is the cone angle, or "-" for a light without one.
        if (kind == "light")
            lights.push_back(id + " " + line.substr(line.rfind(' ') + 1));
        if (kind == "image")
            images.insert(id);
        if (kind != "node" || id == "None") // the ambient light's node has no id
            continue;
        // A written id is a generated beginning followed by the node's name, so the end of the id
        // is compared. None of the six names is the ending of another, which keeps the match
        // unique.
        const auto named =
            std::find_if(nodes.begin(), nodes.end(), [&](const auto& entry) { return id.ends_with(entry.first); });
        // Stops at a node of another name, as the iterator is used right below.
        ASSERT_NE(named, nodes.end()) << "unexpected node " << id;
        seen.insert(named->first);
        f32 world[16];
        for (f32& value : world)
            in >> value;
        // The judge prints rows; the engine keeps columns.
        const core::matrix4& ours = named->second->getAbsoluteTransformation();
        // The indices are swapped between the two layouts: the X translation is world[3] in the
        // printed rows and ours[12] in the engine. For the camera only the last column, its
        // position, is compared. The tolerance leaves room for numbers written with six decimals.
        for (u32 row = 0; row < 4; ++row)
            for (u32 column = 0; column < 4; ++column)
                if (named->second != made.eye || column == 3)
                {
                    EXPECT_NEAR(world[4 * row + column], ours[4 * column + row], 2e-5f)
                        << named->first << " row " << row << " column " << column;
                }
    }
    // The loop checks only nodes that were printed, so this comparison is what catches a node that
    // was left out.
    EXPECT_EQ(seen, (std::set<std::string>{"base", "arm", "lamp", "frame", "tip", "eye"}));
    // The ambient light comes from the scene itself and is written ahead of the lights in the node
    // tree.
    EXPECT_EQ(lights, (std::vector<std::string>{"AmbientLight -", "SpotLight 30.0"}));
    EXPECT_EQ(images, (std::set<std::string>{"./a/b.png", "./a-b.png"}));
}

TEST_F(ColladaWriter, ALightmappedMeshReadsBackWithBothCoordinateSets)
{
    auto buffer = makeRef<CMeshBuffer<video::SVertexTwoCoords>>();
    for (f32 i = 0; i < 3; ++i)
        buffer->vertices.push_back(video::SVertexTwoCoords(
            video::SVertex({i, i * i, 1}, {0, 0, 1}, video::SColor(0xFFFFFFFF), {i / 4, 0.75f}), {0.5f, i / 8}));
    buffer->indices = {0, 1, 2};
    auto mesh = makeRef<CMesh>();
    mesh->addMeshBuffer(buffer.get());
    const io::path written = folder / "lightmapped.dae";
    {
        // The block ends the file's life before the mesh is loaded, so that the reader finds the
        // whole document on disk.
        auto file = adopt(fileSystem->openWriteFile(written));
        ASSERT_TRUE(file && writer->writeMesh(file.get(), mesh.get()));
    }
    IAnimatedMesh* back = scene->getMesh(written);
    ASSERT_TRUE(back && back->getMesh(0) && back->getMesh(0)->getMeshBufferCount() == 1);
    const IMeshBuffer& read = *back->getMesh(0)->getMeshBuffer(0);
    // Must hold before the cast below, which would otherwise step through smaller vertices with
    // the wrong size.
    ASSERT_EQ(read.getVertexType(), video::VERTEX_TWO_COORDS);
    const auto* vertices = static_cast<const video::SVertexTwoCoords*>(read.getVertices());
    // Sets are compared because the reader may order the vertices in its own way. Exact equality
    // works here: the coordinates are multiples of 1/8, which survive both six decimals and the
    // turning of V without rounding.
    std::set<std::array<f32, 5>> original, readBack;
    for (u32 i = 0; i < 3; ++i)
        for (const auto& [set, v] : {std::pair{&original, buffer->vertices[i]}, std::pair{&readBack, vertices[i]}})
            set->insert({v.position.X, v.texCoords.X, v.texCoords.Y, v.texCoords2.X, v.texCoords2.Y});
    EXPECT_EQ(readBack, original);
}

// All nodes below `node`, in tree order.
void collectNodes(ISceneNode* node, std::vector<ISceneNode*>& out)
{
    // Each child is added before its own children, and the starting node is not added. The list is
    // only appended to, so the caller passes an empty one.
    for (ISceneNode* child : node->getChildren())
    {
        out.push_back(child);
        collectNodes(child, out);
    }
}

TEST_F(ColladaWriter, ASceneReadsBackInTheEngineWithItsTransformationsLightAndTextures)
{
    auto mesh = triangleMesh();
    const TurnedScene made = turnedScene(mesh.get());
    const io::path written = folder / "scene.dae";
    {
        auto file = adopt(fileSystem->openWriteFile(written));
        ASSERT_TRUE(file);
        ASSERT_TRUE(writer->writeScene(file.get(), scene->getRootSceneNode()));
    }

    // A second scene manager has its own node tree, so the nodes found below come from the
    // document and not from the scene that was written.
    auto other = adopt(createSceneManager(driver.get(), fileSystem.get()));
    // Has to be set before the mesh is loaded, because the reader builds the scene nodes during
    // loading; without it the tree would have nothing to compare.
    other->getParameters()->setBool("COLLADA_CreateSceneInstances", true);
    ASSERT_TRUE(other->getMesh(written));
    ISceneNode* root = other->getRootSceneNode();
    updateTransformations(root);
    std::vector<ISceneNode*> read;
    collectNodes(root, read);

    // Each exported node comes back as a node of its element's id, at the same place and turned the same way
    // (the camera, which the reader passes over, excepted).
    for (const ISceneNode* original : made.nodes())
    {
        if (original == made.eye)
            continue;
        // The prefix check accepts only nodes that were named from an element id, and the ending
        // ties the id to the original's name.
        const auto back = std::find_if(read.begin(), read.end(),
                                       [&](const ISceneNode* node)
                                       {
                                           const std::string name = node->getName();
                                           return name.starts_with("_NC_") && name.ends_with(original->getName());
                                       });
        ASSERT_NE(back, read.end()) << original->getName();
        // Both matrices are the engine's own, so their elements are compared one to one, unlike
        // the rows that the Python script prints.
        for (u32 i = 0; i < 16; ++i)
            EXPECT_NEAR((*back)->getAbsoluteTransformation()[i], original->getAbsoluteTransformation()[i], 1e-5f)
                << original->getName() << " element " << i;
    }
    EXPECT_TRUE(std::none_of(read.begin(), read.end(),
                             [](const ISceneNode* node) { return std::string(node->getName()).ends_with("hidden"); }));

    std::vector<const ILightSceneNode*> lights;
    std::set<std::string> textures;
    for (ISceneNode* node : read)
    {
        // The type is checked before the cast, since the list mixes node kinds.
        if (node->getType() == SCENE_NODE_LIGHT)
            lights.push_back(static_cast<const ILightSceneNode*>(node));
        for (u32 m = 0; m < node->getMaterialCount(); ++m)
            for (const video::SMaterialLayer& layer : node->getMaterial(m).TextureLayer)
                if (layer.Texture)
                    textures.insert(layer.Texture->getName().chars());
    }
    // The written ambient light must not come back as a light node, which leaves just the spot
    // light.
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(lights[0]->getLightType(), video::LIGHT_SPOT);
    EXPECT_FLOAT_EQ(lights[0]->getLightData().OuterCone, 30);
    EXPECT_NEAR(lights[0]->getAbsolutePosition().getDistanceFrom(made.lamp->getAbsolutePosition()), 0, 1e-5f);
    // Two names that make one NCName still name two images.
    EXPECT_EQ(textures, (std::set<std::string>{(folder / "a/b.png").chars(), (folder / "a-b.png").chars()}));
}

// Names are written as their characters; an image's URI escapes its file name's bytes as another tool reads
// them, and the engine reads the URI back to the file, escaped or not.
TEST_F(ColladaWriter, NamesAreCharactersAndImageUrisEscapeTheirBytes)
{
    // The name mixes a two-byte character, a four-byte character, blanks and a percent sign, so
    // both the escaping of bytes and that of the escape sign itself are tried.
    const std::string picture = "gr\xC3\xBCn bl\xF0\x9F\x98\x80tt 100%.png";
    auto mesh = triangleMesh();
    mesh->getMeshBuffer(0)->getMaterial().TextureLayer[0].Texture = texture(picture);
    scene->addMeshSceneNode(mesh.get())->setName("gr\xC3\xBCn");
    const std::vector<u8> document = writeScene(scene->getRootSceneNode());
    const io::path written = folder.write("scene.dae", document);
    std::string utf8;
    // This test has no skip: it needs iconv and python3. The conversion to UTF-8 keeps the
    // characters beyond ASCII comparable byte by byte.
    ASSERT_TRUE(test::runTool("iconv -f UTF-32 -t UTF-8", std::string(document.begin(), document.end()), utf8));
    const std::vector<std::string> uris = captures(utf8, "<init_from>./", '<');
    ASSERT_EQ(uris.size(), 1u);
    // Each byte outside ASCII gets its own escape, a blank becomes %20, and the percent sign
    // becomes %25, so that one pass of decoding gives "100%" again.
    EXPECT_EQ(uris[0], "gr%C3%BCn%20bl%F0%9F%98%80tt%20100%25.png");
    // Python's URI functions agree.
    std::string quoted;
    // The safe list holds the reserved characters that may stand unescaped in a URI path. Letters,
    // digits and a few marks such as '.' and '-' are left alone by quote anyway.
    ASSERT_TRUE(test::runTool("python3 -c \"import sys, urllib.parse; sys.stdout.write(urllib.parse.quote("
                              "sys.stdin.buffer.read(), safe=\\\"/:@!$&'()*+,;=\\\"))\"",
                              picture, quoted));
    EXPECT_EQ(uris[0], quoted);
    EXPECT_NE(utf8.find("gr\xC3\xBCn\""), std::string::npos) << "the node's id ends in its name";

    // Read back, escaped and written as plain characters.
    const std::string plain = utf8.replace(utf8.find(uris[0]), uris[0].size(), picture);
    // In this copy the name stands unescaped, so the reader meets "100%.png", where no two hex
    // digits follow the percent sign. It must keep that sign as it is. The copy is also UTF-8,
    // while the written document is UTF-32.
    folder.write("plain.dae", plain);
    for (const io::path& name : {written, folder / "plain.dae"})
    {
        SCOPED_TRACE(name.chars());
        // Each document gets a new manager, so the second loading cannot use a mesh that the first
        // one kept.
        auto other = adopt(createSceneManager(driver.get(), fileSystem.get()));
        IAnimatedMesh* back = other->getMesh(name);
        ASSERT_TRUE(back && back->getMesh(0) && back->getMesh(0)->getMeshBufferCount() == 1);
        const video::ITexture* found = back->getMesh(0)->getMeshBuffer(0)->getMaterial().TextureLayer[0].Texture;
        ASSERT_TRUE(found);
        EXPECT_EQ(found->getName(), folder / picture);
    }
}

// Builds the same small subtree each time, at new addresses.
ISceneNode* buildSubtree(ISceneManager& scene, IMesh* mesh)
{
    // Two siblings share the name "one" on purpose, so that ids made from names alone would
    // collide.
    ISceneNode* top = scene.addEmptySceneNode();
    top->setName("top");
    scene.addMeshSceneNode(mesh, top, -1, {1, 0, 0})->setName("one");
    scene.addMeshSceneNode(mesh, top, -1, {0, 1, 0})->setName("one");
    scene.addLightSceneNode(top)->setName("l");
    scene.addCameraSceneNode(top, {0, 0, 0}, {0, 10, 0}, -1, false)->setName("c");
    return top;
}

TEST_F(ColladaWriter, TheSameSceneGivesTheSameDocumentWithUniqueIds)
{
    auto mesh = triangleMesh();
    auto otherMesh = triangleMesh();
    // The first subtree and its mesh are still alive when the second is built, so the addresses
    // differ. An id or an order that depends on pointers would make the two texts differ.
    const std::string first = test::narrowText(writeScene(buildSubtree(*scene, mesh.get())));
    const std::string second = test::narrowText(writeScene(buildSubtree(*scene, otherMesh.get())));
    EXPECT_EQ(first, second);
    expectIdsUniqueAndReferencesResolved(first);
    // The light and the camera elements have ids of their own, the node elements those of their nodes.
    const std::vector<std::string> lights = captures(first, "<instance_light url=\"#", '"');
    std::vector<std::string> lightNodes, cameraNodes;
    for (const std::string& id : captures(first, "<node id=\"", '"'))
    {
        if (id.starts_with("_NC_light") && id.ends_with("l"))
            lightNodes.push_back(id);
        if (id.starts_with("_NC_node") && id.ends_with("c"))
            cameraNodes.push_back(id);
    }
    ASSERT_EQ(lights.size(), 2u);
    ASSERT_EQ(lightNodes.size(), 1u);
    ASSERT_EQ(cameraNodes.size(), 1u);
    EXPECT_EQ(lights[1], lightNodes[0] + "-light");
    EXPECT_EQ(captures(first, "<instance_camera url=\"#", '"'), (std::vector<std::string>{cameraNodes[0] + "-camera"}));
    // Unbound, the camera turns to its target straight above: -90 about X, written as 270.
    EXPECT_NE(first.find("<rotate>1.000000 0.000000 0.000000 270.000000</rotate>"), std::string::npos);
}

TEST_F(ColladaWriter, EachLightIsWrittenAsItsKind)
{
    ISceneNode* top = scene->addEmptySceneNode();
    // The values 0, 1 and 2 are the point, spot and directional lights, in the order expected
    // below; 7 is no named kind.
    for (u32 type : {0u, 1u, 2u, 7u})
    {
        ILightSceneNode* light = scene->addLightSceneNode(top);
        light->setLightType(video::ELightType(type));
        // A small angle makes a wrong unit plain: taken for radians, 0.5 would be written as about
        // 28.65.
        light->getLightData().OuterCone = 0.5f;
        light->getLightData().Attenuation = {1, 0.25f, 0.125f};
    }
    // The subtree has no mesh, whose data sources would bring technique_common elements of their
    // own into the captures below.
    const std::string text = test::narrowText(writeScene(top));
    // A kind of no name leaves its technique empty.
    EXPECT_EQ(captures(text, "<technique_common>~<", '>'),
              (std::vector<std::string>{"ambient", "point", "spot", "directional", "/technique_common"}));
    // The outer cone is in degrees on both sides.
    EXPECT_EQ(captures(text, "<falloff_angle>", '<'), (std::vector<std::string>{"0.500000"}));
    // Only the point and the spot light write their attenuation, so the value appears twice for
    // four lights.
    EXPECT_EQ(captures(text, "<linear_attenuation>", '<'), (std::vector<std::string>{"0.250000", "0.250000"}));
    // Four light nodes and the ambient light; the light of an unnamed kind still gets its element.
    EXPECT_EQ(captures(text, "<light id=\"", '"').size(), 5u);
}

// Shows the mesh of a node kind that has no materials of its own.
struct MeshOfEmptyNodes : CColladaDefaultProperties
{
    // Holds no reference, so the mesh must live as long as the provider is in use.
    IMesh* mesh = nullptr;
    IMesh* getNodeMesh(ISceneNode* node) override
    {
        // Null and the other node kinds go on to the default provider.
        return node && node->getType() == SCENE_NODE_EMPTY ? mesh : CColladaDefaultProperties::getNodeMesh(node);
    }
};

TEST_F(ColladaWriter, EveryMaterialThatAnInstanceBindsIsWritten)
{
    auto mesh = triangleMesh();
    // The empty node has no materials, so the material to bind can only come from the mesh buffer;
    // this colour sets it apart from a default one.
    mesh->getMeshBuffer(0)->getMaterial().DiffuseColor = video::SColor(255, 1, 2, 3);
    auto properties = makeRef<MeshOfEmptyNodes>();
    properties->mesh = mesh.get();
    writer->setProperties(properties.get());
    ISceneNode* holder = scene->addEmptySceneNode();
    // With shared and with separate material names, the single instance must bind one material and
    // one effect must exist for it. The reference check fails if the bound material was not
    // written.
    for (bool share : {true, false})
    {
        writer->setShareMaterialNames(share);
        const std::string text = test::narrowText(writeScene(holder));
        expectIdsUniqueAndReferencesResolved(text);
        EXPECT_EQ(captures(text, "<instance_material symbol=\"", '"').size(), 1u);
        EXPECT_EQ(captures(text, "<effect id=\"", '"').size(), 1u) << share;
    }
}

// Asks for a texture layer that materials do not have and a shading model that does not exist.
struct OutOfRangeProperties : CColladaDefaultProperties
{
    EColladaShadingModel getShadingModel(const video::SMaterial&) const override { return EColladaShadingModel(9); }
    s32 getTextureLayer(const video::SMaterial&, EColladaColorSlot slot) const override
    {
        // The layers are numbered 0 to 3, so 4 is the first index past the end. The other slots
        // ask for layer 0, which has a texture.
        return slot == COLLADA_SLOT_DIFFUSE ? 4 : 0;
    }
};

TEST_F(ColladaWriter, ACustomLayerAboveThreeGivesAColourAndAnUnknownModelBlinn)
{
    auto mesh = triangleMesh();
    video::SMaterial& material = mesh->getMeshBuffer(0)->getMaterial();
    // With a texture in each layer, falling back to any valid one would show up as a texture where
    // the colour is expected.
    for (video::SMaterialLayer& layer : material.TextureLayer)
        layer.Texture = texture("all.png");
    material.DiffuseColor = video::SColor(255, 128, 128, 128);
    // The temporary reference ends with this statement, so the writer has to hold one of its own
    // for the calls below.
    writer->setProperties(makeRef<OutOfRangeProperties>().get());
    const std::string text = test::narrowText(writeMesh(*mesh));
    EXPECT_EQ(captures(text, "<technique sid=\"common\">~<", '>'), (std::vector<std::string>{"blinn"}));
    // Half grey is 128 / 255, written as 0.501961.
    EXPECT_EQ(captures(text, "<diffuse>~<color>", '<'),
              (std::vector<std::string>{"0.501961 0.501961 0.501961 1.000000"}));
    EXPECT_EQ(captures(text, "<ambient>~<texture texture=\"", '"').size(), 1u);
}

TEST_F(ColladaWriter, GeometryModeOneGivesEachMaterialSetItsGeometry)
{
    auto mesh = triangleMesh();
    ISceneNode* top = scene->addEmptySceneNode();
    scene->addMeshSceneNode(mesh.get(), top);
    IMeshSceneNode* second = scene->addMeshSceneNode(mesh.get(), top);
    scene->addMeshSceneNode(mesh.get(), top);
    // Changes only this node's material, so the first and third nodes share one material set and
    // the second has another.
    second->getMaterial(0).DiffuseColor = video::SColor(255, 9, 9, 9);
    // Writes the scene again at each call, so the result follows the geometry mode set at that
    // moment.
    const auto geometries = [&] { return captures(test::narrowText(writeScene(top)), "<geometry id=\"", '"'); };
    EXPECT_EQ(geometries().size(), 1u);
    writer->setGeometryMode(ECGM_PER_MATERIAL_SET);
    const std::vector<std::string> variants = geometries();
    ASSERT_EQ(variants.size(), 2u);
    // The second variant takes the first one's id with an index added, which keeps the ids
    // distinct for one mesh.
    EXPECT_EQ(variants[1], variants[0] + "i1");
    const std::string text = test::narrowText(writeScene(top));
    expectIdsUniqueAndReferencesResolved(text);
    // The third node goes back to the first variant, so equal material sets share a geometry even
    // when another one lies between them.
    EXPECT_EQ(captures(text, "<instance_geometry url=\"#", '"'),
              (std::vector<std::string>{variants[0], variants[1], variants[0]}));
}

TEST_F(ColladaWriter, WithoutPropertiesOrNamesTheSceneIsLeftOut)
{
    auto mesh = triangleMesh();
    ISceneNode* top = scene->addEmptySceneNode();
    scene->addMeshSceneNode(mesh.get(), top);
    scene->addLightSceneNode(top);

    writer->setProperties(nullptr);
    std::string text = test::narrowText(writeScene(top));
    // The ambient light is written without asking the property provider, so it is the only light
    // left.
    EXPECT_EQ(captures(text, "<light id=\"", '"'), (std::vector<std::string>{"ambientlight"}));
    EXPECT_TRUE(captures(text, "<node id=\"", '"').empty());
    EXPECT_TRUE(captures(text, "<effect id=\"", '"').empty());
    // Effects keep their shading element, without colours.
    EXPECT_NE(test::narrowText(writeMesh(*mesh)).find("<blinn>\n\t\t\t\t\t</blinn>"), std::string::npos);

    // The provider is put back first, so that what is missing from the next document is due to the
    // name generator alone.
    writer->setProperties(writer->getDefaultProperties());
    writer->setNameGenerator(nullptr);
    text = test::narrowText(writeScene(top));
    EXPECT_TRUE(captures(text, "<geometry id=\"", '"').empty());
    EXPECT_TRUE(captures(text, "<effect id=\"", '"').empty());
    // The three nodes, top, mesh and light, get the same placeholder, so ids are not unique here
    // and the id check is left out.
    EXPECT_EQ(captures(text, "<node id=\"", '"'),
              (std::vector<std::string>{"missing_name_generator", "missing_name_generator", "missing_name_generator"}));
}

TEST_F(ColladaWriter, FailuresGiveFalse)
{
    auto mesh = triangleMesh();
    test::BufferWriteFile file(folder / "short.dae");
    // A null file, mesh or root must be refused before the first byte is written, which the check
    // for empty bytes confirms.
    EXPECT_FALSE(writer->writeMesh(nullptr, mesh.get()));
    EXPECT_FALSE(writer->writeMesh(&file, nullptr));
    EXPECT_FALSE(writer->writeScene(&file, nullptr));
    EXPECT_TRUE(file.bytes.empty());
    // The limits make writing fail at once, near the start and further in. Since the output has
    // four bytes a character, 2000 bytes hold only 500 characters, fewer than even the scene
    // without added nodes needs.
    for (size_t limit : {size_t(0), size_t(100), size_t(2000)})
    {
        // Each write has its own file, so a limit used up by the mesh cannot be what makes the
        // scene fail.
        test::BufferWriteFile mesh1(folder / "short.dae", limit), scene1(folder / "short.dae", limit);
        EXPECT_FALSE(writer->writeMesh(&mesh1, mesh.get())) << limit;
        EXPECT_FALSE(writer->writeScene(&scene1, scene->getRootSceneNode())) << limit;
    }
}

} // namespace
