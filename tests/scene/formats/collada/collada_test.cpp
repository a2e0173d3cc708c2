/*
 * Builds small COLLADA documents as strings, loads them through CColladaMeshLoader and checks the
 * meshes, cached meshes, scene nodes, cameras, lights and texture names that come out. The free
 * functions at the top assemble XML fragments, and the fixture's `read` sets the scene-instance
 * switch before it loads the bytes. Results are then looked up by node name, by walking the scene
 * graph, or as world positions of triangle corners. The scene outlives a single load within a
 * test, so tests that load several documents into the graph empty the root node between them. Two
 * tests take their reference answer or their input from a Python interpreter with the `collada`
 * module and are skipped without it.
 */
#include "scene/formats/collada/CColladaMeshLoader.h"
#include "scene/formats/collada/ColladaDocument.h"

#include "../SkinnedArm.h"
#include "../StaticMeshFixture.h"
#include "core/Utf8.h"
#include "kel/io/IAttributes.h"
#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/IDummyTransformationSceneNode.h"
#include "kel/scene/ILightSceneNode.h"
#include "kel/scene/IMeshCache.h"
#include "kel/scene/IMeshSceneNode.h"
#include "kel/scene/ISceneNode.h"
#include "scene/formats/common/NumberList.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <set>
#include <sstream>

using namespace kel;
using namespace kel::scene;

namespace
{

std::vector<u8> bytesOf(const std::string& text) { return std::vector<u8>(text.begin(), text.end()); }

/// A whole document around `body`.
std::string document(const std::string& body, const std::string& upAxis = "Y_UP", const std::string& version = "1.4.1")
{
    // `upAxis` goes in exactly as given, so a caller can pass "\n  Z_UP " to check that white
    // space around the word does no harm. The asset element stands before `body`.
    return "<?xml version=\"1.0\"?>\n<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"" +
           version + "\">\n<asset><up_axis>" + upAxis + "</up_axis></asset>\n" + body + "</COLLADA>\n";
}

/// A geometry of triangles over `positions` (x y z ...) with the corner list `p`, each corner one index.
std::string geometry(const std::string& id, const std::string& positions, const std::string& p,
                     const std::string& material = "", const std::string& extraInputs = "",
                     const std::string& extraSources = "", u32 tupleWidth = 1)
{
    // Counts the numbers by splitting at white space, so the count attributes agree with the text
    // whatever a test passes. "0 0 0 1 0 0 0 1 0" gives n = 9 and an accessor count of 3; a token
    // such as "nan" counts as one number as well.
    std::istringstream count(positions);
    u32 n = 0;
    for (std::string token; count >> token;)
        ++n;
    // The triangle count comes from the corner list in the same way: "9 0 0 9 1 0 9 2 0" with a
    // tuple width of 3 is 9 / 3 / 3 = 1 triangle. The division rounds down, so the unfinished list
    // "0 1 2 0 1" also declares 1.
    std::istringstream corners(p);
    u32 c = 0;
    for (std::string token; corners >> token;)
        ++c;
    // The ids are built from `id` with "-pos", "-pos-array" and "-vtx" added. Several tests rely
    // on these, and on the exact spelling of the VERTEX input, when they search the returned text
    // and replace or extend parts of it.
    return "<geometry id=\"" + id + "\"><mesh>\n<source id=\"" + id + "-pos\"><float_array id=\"" + id +
           "-pos-array\" count=\"" + std::to_string(n) + "\">" + positions +
           "</float_array><technique_common><accessor source=\"#" + id + "-pos-array\" count=\"" +
           std::to_string(n / 3) +
           "\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/><param name=\"Z\" "
           "type=\"float\"/></accessor></technique_common></source>\n" +
           extraSources + "<vertices id=\"" + id + "-vtx\"><input semantic=\"POSITION\" source=\"#" + id +
           "-pos\"/></vertices>\n<triangles count=\"" + std::to_string(c / tupleWidth / 3) + "\"" +
           (material.empty() ? "" : " material=\"" + material + "\"") + "><input semantic=\"VERTEX\" source=\"#" + id +
           "-vtx\" offset=\"0\"/>" + extraInputs + "<p>" + p + "</p></triangles>\n</mesh></geometry>\n";
}

/// A source of `width` numbers per element.
std::string source(const std::string& id, const std::string& values, u32 width)
{
    // As in `geometry`, the counts are derived from the text: "0.25 0.75" with width 2 declares
    // two numbers and one element of stride 2. `width` must not be 0, as it divides the count.
    std::istringstream count(values);
    u32 n = 0;
    for (std::string token; count >> token;)
        ++n;
    // The accessor's params carry no names, so whatever reads the source has to go by their
    // position.
    std::string params;
    for (u32 i = 0; i < width; ++i)
        params += "<param type=\"float\"/>";
    return "<source id=\"" + id + "\"><float_array id=\"" + id + "-a\" count=\"" + std::to_string(n) + "\">" + values +
           "</float_array><technique_common><accessor source=\"#" + id + "-a\" count=\"" + std::to_string(n / width) +
           "\" stride=\"" + std::to_string(width) + "\">" + params + "</accessor></technique_common></source>\n";
}

// Being a namespace-scope constant built by a call, it must stay below `geometry` and is made
// before the tests run. Its id "tri" is the name under which tests look up the mesh node and the
// cached mesh.
const std::string UnitTriangle = geometry("tri", "0 0 0 1 0 0 0 1 0", "0 1 2");

// Lists `node` itself and then its descendants, parents before children. Counts taken from the
// result therefore include the starting node, and the first match in it is the outermost along a
// branch.
std::vector<ISceneNode*> allNodes(ISceneNode* node)
{
    std::vector<ISceneNode*> out;
    // The lambda calls itself, which needs a named std::function captured by reference; an `auto`
    // variable could not be used inside its own initialiser.
    std::function<void(ISceneNode*)> walk = [&](ISceneNode* n)
    {
        out.push_back(n);
        for (ISceneNode* child : n->getChildren())
            walk(child);
    };
    walk(node);
    return out;
}

// The parent has to be updated before its children, because a child's absolute transformation is
// its own one combined with the parent's. The other order would leave stale positions below a
// moved node.
void updateAll(ISceneNode* node)
{
    node->updateAbsoluteTransformation();
    for (ISceneNode* child : node->getChildren())
        updateAll(child);
}

using Point = std::array<f64, 3>;

// Puts two corner lists into a comparable order. Coordinates are rounded to thousandths first, so
// that tiny differences in arithmetic, such as 0.9999996 against 1.0, do not sort equal points to
// different places. Adding 0.0 turns a negative zero into a plain one.
std::vector<Point> sorted(std::vector<Point> points)
{
    for (Point& p : points)
        for (f64& v : p)
            v = std::round(v * 1000.0) / 1000.0 + 0.0;
    std::sort(points.begin(), points.end());
    return points;
}

/// The python interpreter that has the COLLADA module, or empty.
std::string colladaPython()
{
    // Tries the candidates in order and takes the first that can import the module. The second
    // names the system's interpreter directly, for when the `python3` found on the path is another
    // one that lacks the module.
    for (std::string candidate : {"python3", "/usr/bin/python3"})
        if (test::run(candidate + " -c 'import collada' >/dev/null 2>&1"))
            return candidate;
    return {};
}

/// Prints the world position of every triangle corner of the document's scene, one "x y z" line each.
const char* const WorldPositions = R"(import sys, collada
d = collada.Collada(sys.argv[1])
for geometry in d.scene.objects('geometry'):
    for primitive in geometry.primitives():
        for corner in primitive.vertex_index.flatten():
            print('%.6f %.6f %.6f' % tuple(primitive.vertex[corner]))
)";

// Each test gets a fresh fixture object, so scene, loader and temporary folder contents are not
// shared between tests, only between the documents loaded within one.
struct Collada : test::StaticMeshFixture
{
    // Default member initialisers run once the base class is constructed, and before SetUp. The
    // base must therefore have created `scene` and `fileSystem` in its own constructor for the
    // loader to receive them.
    RefPtr<CColladaMeshLoader> loader = makeRef<CColladaMeshLoader>(scene.get(), fileSystem.get());

    // Sets the parameter on every call, in both directions, so that an earlier read with instances
    // cannot leak into a later one without. The file name matters too: cached meshes are named
    // after its path, and relative image names are found from its folder. Documents that are not
    // COLLADA give null.
    RefPtr<IAnimatedMesh> read(const std::string& text, bool instances = false, const std::string& name = "scene.dae")
    {
        scene->getParameters()->setBool("COLLADA_CreateSceneInstances", instances);
        return load(*loader, bytesOf(text), name);
    }

    std::vector<ISceneNode*> nodes() { return allNodes(scene->getRootSceneNode()); }

    // Returns the first match in parent-before-child order, or null. Where a node and the mesh
    // below it share a name, this finds the outer node, so such cases must search by node type
    // instead.
    ISceneNode* named(const std::string& name)
    {
        for (ISceneNode* node : nodes())
            if (name == node->getName())
                return node;
        return nullptr;
    }

    /// The world position of every triangle corner of every mesh node.
    std::vector<Point> worldCorners()
    {
        // The absolute transformations are brought up to date here, since no frame is drawn that
        // would do it and the loop below reads them.
        updateAll(scene->getRootSceneNode());
        std::vector<Point> out;
        for (ISceneNode* node : nodes())
        {
            // The type check is what makes the static_cast below valid; dummy nodes, cameras and
            // lights have no mesh to ask for.
            if (node->getType() != SCENE_NODE_MESH)
                continue;
            IMesh* mesh = static_cast<IMeshSceneNode*>(node)->getMesh();
            for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
            {
                const IMeshBuffer& buffer = *mesh->getMeshBuffer(b);
                const u16* indices = static_cast<const u16*>(buffer.getIndices());
                // Goes over indices, not vertices, so a vertex shared by two triangles is listed
                // twice. The judge prints a line for each triangle corner too, which keeps the two
                // lists the same length.
                for (u32 i = 0; i < buffer.getIndexCount(); ++i)
                {
                    // `p` is a copy that transformVect changes in place; the vertex in the buffer
                    // stays in local coordinates.
                    core::vector3df p = buffer.getPosition(indices[i]);
                    node->getAbsoluteTransformation().transformVect(p);
                    out.push_back({p.X, p.Y, p.Z});
                }
            }
        }
        return out;
    }

    /// What the outside judge finds for the same document; Z-up answers are given in our axes.
    std::vector<Point> judgedCorners(const std::string& text, bool zUp)
    {
        // Script, document and result all lie in the test's folder and are overwritten by the next
        // call, so a loop over several documents judges the current one.
        folder.write("judge.py", WorldPositions);
        folder.write("judged.dae", text);
        const std::string out = (folder / "judged.txt").chars();
        // The paths are in single quotes so that a folder name with spaces stays one shell
        // argument. This is an EXPECT because a fatal gtest assertion can only stand in a function
        // returning void. After a failure the points come out short or empty, and the caller's
        // size check fails as well.
        EXPECT_TRUE(test::run(python_ + " '" + std::string((folder / "judge.py").chars()) + "' '" +
                              std::string((folder / "judged.dae").chars()) + "' > '" + out + "'"));
        std::vector<Point> points;
        FILE* file = std::fopen(out.c_str(), "r");
        if (!file)
            return points;
        // Reading ends at the first line that does not yield three numbers, normally the end of
        // the file. For Z-up documents Y and Z change places, so a judged point (1, 2, 3) becomes
        // (1, 3, 2), the same exchange the loader is expected to make.
        for (f64 x, y, z; std::fscanf(file, "%lf %lf %lf", &x, &y, &z) == 3;)
            points.push_back(zUp ? Point{x, z, y} : Point{x, y, z});
        std::fclose(file);
        return points;
    }

    // Initialised with each fixture object, so the search for an interpreter runs before each test
    // of this fixture. Empty means that tests needing the module skip themselves.
    std::string python_ = colladaPython();
};

} // namespace

TEST_F(Collada, AcceptsDaeAndXmlNames)
{
    // Letter case does not matter, and the last extension decides: "mesh.dae.zip" is a zip. A bare
    // "dae" has no extension at all and "scene." has an empty one, so both are refused.
    for (const auto& [name, accepted] : std::vector<std::pair<const c8*, bool>>{{"scene.DAE", true},
                                                                                {"a.Xml", true},
                                                                                {"b.dae", true},
                                                                                {"dae", false},
                                                                                {"mesh.dae.zip", false},
                                                                                {"scene.", false}})
        EXPECT_EQ(loader->isLoadableExtension(name), accepted) << name;
}

// The nested scene of the outside-judge tests: every transformation kind, a shared library node and an
// instance of it, under both up axes.
static std::string judgedScene(const std::string& upAxis)
{
    // The box has five points and three triangles, the wedge four times fewer parts: a single
    // triangle. Neither is symmetric, so an exchanged axis or a wrongly turned rotation moves
    // corners and shows up in the comparison.
    const std::string geometries = "<library_geometries>" +
                                   geometry("box", "0 0 0 2 0 0 0 3 0 0 0 4 1 1 1", "0 1 2 0 2 3 1 3 4") +
                                   geometry("wedge", "-1 0 0 1 0.5 0 0 2 1", "0 1 2") + "</library_geometries>\n";
    // The axis 0.6 0.8 0 has length 1 (0.36 + 0.64) and lies along no coordinate axis. Together
    // with the uneven scale it makes the order of rotate and scale matter.
    const std::string library = "<library_nodes><node id=\"arm\"><rotate>0.6 0.8 0 30</rotate><scale>1 2 0.5</scale>"
                                "<instance_geometry url=\"#wedge\"/></node></library_nodes>\n";
    // Node "a" holds a box, "b" inside it holds a box and an arm, and "c" inside it another arm.
    // The matrix is written row by row with its translation 5 6 7 in the last column, and "c"
    // rotates before it translates, the reverse of "a", so that applying steps in the wrong order
    // gives other positions.
    const std::string scene =
        "<library_visual_scenes><visual_scene id=\"world\">"
        "<node id=\"a\"><translate>1 2 3</translate><rotate>0 0 1 90</rotate>"
        "<instance_geometry url=\"#box\"/>"
        "<node id=\"b\"><matrix>1 0 0 5 0 0 -1 6 0 1 0 7 0 0 0 1</matrix><scale>2 1 1</scale>"
        "<instance_geometry url=\"#box\"/><instance_node url=\"#arm\"/></node>"
        "<node id=\"c\"><rotate>0 1 0 -45</rotate><translate>0 0 2</translate><instance_node url=\"#arm\"/></node>"
        "</node></visual_scene></library_visual_scenes>\n"
        "<scene><instance_visual_scene url=\"#world\"/></scene>\n";
    return document(scene + geometries + library, upAxis); // the scene before what it uses
}

TEST_F(Collada, WorldPositionsEqualTheOutsideJudgesForBothUpAxes)
{
    if (python_.empty())
        GTEST_SKIP() << "python3 with the COLLADA module is missing";
    for (const std::string upAxis : {"Y_UP", "Z_UP"})
    {
        SCOPED_TRACE(upAxis);
        // Without this the Z-up pass would also collect the corners placed by the Y-up pass.
        scene->getRootSceneNode()->removeAll();
        const std::string text = judgedScene(upAxis);
        read(text, true);
        // The two sides may list triangles in different orders, and the loader may turn a
        // triangle's corners round, so both lists are sorted before they are compared.
        const std::vector<Point> ours = sorted(worldCorners());
        const std::vector<Point> judged = sorted(judgedCorners(text, upAxis == "Z_UP"));
        ASSERT_EQ(ours.size(), judged.size());
        // Two boxes of three triangles and two arms of one triangle: 8 triangles, 24 corners. The
        // equal sizes checked above would also hold if both sides found nothing, or missed the
        // same instance.
        ASSERT_EQ(ours.size(), 3u * (3 + 3 + 1 + 1));
        // Two nearly equal values can be rounded to neighbouring thousandths, for example 0.4999
        // and 0.5001 thousandths to 0 and 0.001. The tolerance of two thousandths leaves room for
        // that step.
        for (size_t i = 0; i < ours.size(); ++i)
            for (u32 k = 0; k < 3; ++k)
                EXPECT_NEAR(ours[i][k], judged[i][k], 2e-3) << "corner " << i;
    }
}

TEST_F(Collada, WithoutInstancesTheFirstGeometryIsTheMeshAndLaterOnesAreCached)
{
    // Takes in the messages from here on, so that the note about added meshes can be looked for
    // further down.
    test::CapturingLogger log;
    auto one = read(document("<library_geometries>" + UnitTriangle + "</library_geometries>"));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->getMesh(0)->getMeshBufferCount(), 1u);
    // A document with a single geometry hands it back and adds nothing to the mesh cache itself.
    EXPECT_EQ(scene->getMeshCache()->getMeshCount(), 0u);

    // The second geometry has two triangles and so 6 indices against the first one's 3, which
    // tells the two apart in the checks below.
    const std::string second = geometry("quad", "0 0 0 1 0 0 1 1 0 0 1 0", "0 1 2 0 2 3");
    auto two =
        read(document("<library_geometries>" + UnitTriangle + second + "</library_geometries>"), false, "two.dae");
    ASSERT_TRUE(two);
    EXPECT_EQ(two->getMesh(0)->getMeshBuffer(0)->getIndexCount(), 3u);
    // Cached names are the full path of the document, a "#" and the geometry's id. The path keeps
    // equal ids from different documents apart.
    const std::string base = (folder / "two.dae").chars();
    IAnimatedMesh* cachedFirst = scene->getMeshCache()->getMeshByName((base + "#tri").c_str());
    IAnimatedMesh* cachedSecond = scene->getMeshCache()->getMeshByName((base + "#quad").c_str());
    // With more than one geometry the first is cached as well, and it is the very object that was
    // returned, not a second copy.
    EXPECT_EQ(cachedFirst, two.get());
    ASSERT_TRUE(cachedSecond);
    EXPECT_EQ(cachedSecond->getMesh(0)->getMeshBuffer(0)->getIndexCount(), 6u);
    EXPECT_TRUE(log.saw("Added COLLADA mesh"));
    // Without instances the scene graph is left alone, even for a document with a scene.
    EXPECT_TRUE(scene->getRootSceneNode()->getChildren().empty());
}

TEST_F(Collada, InstancesPlaceTheVisualSceneUnderTheRoot)
{
    // The translation has three different numbers, so that an exchange of any two of them would be
    // noticed.
    const std::string text =
        document("<library_geometries>" + UnitTriangle +
                 "</library_geometries><library_visual_scenes><visual_scene id=\"vs\"><node id=\"n\">"
                 "<translate>1 2 3</translate><instance_geometry url=\"#tri\"/></node></visual_scene>"
                 "</library_visual_scenes><scene><instance_visual_scene url=\"#vs\"/></scene>");
    // The second document is Z-up with white space around the word; (1, 2, 3) must arrive as (1,
    // 3, 2). If the white space were not ignored, the axis would go unrecognised and the point
    // would stay as written.
    for (const auto& [upAxis, expected] :
         std::vector<std::pair<std::string, core::vector3df>>{{"Y_UP", {1, 2, 3}}, {"\n  Z_UP ", {1, 3, 2}}})
    {
        scene->getRootSceneNode()->removeAll();
        std::string variant = text;
        // Replaces the four characters of the default "Y_UP" in a copy, leaving the common text as
        // it was for the next round.
        variant.replace(variant.find("Y_UP"), 4, upAxis);
        auto mesh = read(variant, true);
        ASSERT_TRUE(mesh);
        // With instances the geometry lives in the scene graph. The returned mesh is not null,
        // which tells success from failure, but it has no frames, so callers must not ask it for
        // frame 0.
        EXPECT_EQ(mesh->getFrameCount(), 0u);
        ISceneNode* vs = named("vs");
        ISceneNode* n = named("n");
        ISceneNode* tri = named("tri");
        // The expected chain is root, "vs", "n", "tri": the visual scene, its node and the mesh
        // are separate scene nodes named after their ids. All three must exist before their
        // parents are read.
        ASSERT_TRUE(vs && n && tri) << upAxis;
        EXPECT_EQ(vs->getParent(), scene->getRootSceneNode());
        EXPECT_EQ(n->getParent(), vs);
        EXPECT_EQ(tri->getParent(), n);
        EXPECT_EQ(tri->getType(), SCENE_NODE_MESH);
        // A COLLADA node becomes a dummy transformation node that holds a whole matrix, hence the
        // cast. The mesh hangs below it rather than carrying the transformation itself.
        EXPECT_TRUE(
            static_cast<IDummyTransformationSceneNode*>(n)->getRelativeTransformationMatrix().getTranslation().equals(
                expected))
            << upAxis;
        EXPECT_EQ(scene->getRootSceneNode()->getChildren().size(), 1u) << "no stray nodes";
    }
}

// The mends to reading: each document would lose or corrupt something if read item by item as written.
TEST_F(Collada, DocumentsInAnyOrderAndWithEmptySectionsLoadInFull)
{
    // The diffuse red of 1.2 lies above the usual range of 0 to 1 on purpose; the colour check
    // below depends on how it is cut.
    const std::string effect =
        "<library_effects><effect id=\"red-fx\"><profile_COMMON><technique sid=\"t\"><phong><diffuse>"
        "<color>1.2 0 0 1</color></diffuse></phong></technique></profile_COMMON></effect></library_effects>";
    const std::string material =
        "<library_materials><material id=\"red\"><instance_effect url=\"#red-fx\"/></material></library_materials>";
    const std::string geometries =
        "<library_geometries>" + geometry("tri", "0 0 0 1 0 0 0 1 0", "0 1 2", "red") + "</library_geometries>";
    const std::string scene_ =
        "<library_visual_scenes><visual_scene id=\"vs\"><node id=\"n\"><instance_geometry url=\"#tri\"/></node>"
        "</visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"#vs\"/></scene>";
    // Empty libraries first, then the scene before what it uses, materials before their effects.
    auto mesh = read(
        document("<library_images/><library_cameras/>" + scene_ + material + geometries + effect + "<library_lights/>"),
        true);
    ASSERT_TRUE(mesh);
    ISceneNode* tri = named("tri");
    ASSERT_TRUE(tri);
    const IMeshBuffer& buffer = *static_cast<IMeshSceneNode*>(tri)->getMesh()->getMeshBuffer(0);
    // The colour is packed as alpha, red, green, blue. Red 1.2 times 255 is 306, which does not
    // fit a byte; without the clamp it would wrap round or spill into alpha. The right colour also
    // proves that the material found its effect, which comes later in the document.
    EXPECT_EQ(buffer.getMaterial().DiffuseColor.color, 0xFFFF0000u) << "1.2 clamps to 255";
    // The diffuse colour is written into the vertices as well as the material, so both have to be
    // filled after the effect has been resolved.
    EXPECT_EQ(static_cast<const video::SVertex*>(buffer.getVertices())[0].color.color, 0xFFFF0000u);
}

TEST_F(Collada, NonColladaDocumentsGiveNullWithoutSideEffects)
{
    // In turn: another root element, a COLLADA element without a version, one whose version is no
    // number, and an empty one. The second and third hold a usable triangle, so it is the head of
    // the document that decides, not its content.
    for (const std::string& text :
         {std::string("<?xml version=\"1.0\"?><mesh><buffer/></mesh>"),
          std::string("<COLLADA><library_geometries>") + UnitTriangle + "</library_geometries></COLLADA>",
          std::string("<COLLADA version=\"x\">") + UnitTriangle + "</COLLADA>", std::string("<COLLADA/>")})
    {
        test::CapturingLogger log;
        // Instances are requested, so that a node placed before the refusal would be noticed
        // below.
        EXPECT_FALSE(read(text, true, "mesh.xml")) << text;
        // The ".xml" extension is accepted by name alone, so finding some other XML inside is an
        // ordinary outcome and may not be logged as a warning or worse.
        for (ELogLevel level : log.levels)
            EXPECT_LT(level, LOG_WARNING) << text;
        EXPECT_EQ(scene->getMeshCache()->getMeshCount(), 0u);
        EXPECT_TRUE(scene->getRootSceneNode()->getChildren().empty());
    }
}

TEST_F(Collada, PrimitivesKeepTheirNormalsAndBothCoordinateSets)
{
    // Normals and two coordinate sets from the primitive's own inputs, the vertices input at offset 1.
    const std::string sources = source("n", "0 0 -1", 3) + source("uv", "0.25 0.75", 2) + source("lm", "0.5 0.125", 2);
    // All three inputs share offset 2, so one index per corner selects the normal and both
    // coordinate sets. The sources hold one element each, which makes 0 the only valid index
    // there.
    const std::string inputs = "<input semantic=\"NORMAL\" source=\"#n\" offset=\"2\"/>"
                               "<input semantic=\"TEXCOORD\" source=\"#uv\" offset=\"2\" set=\"0\"/>"
                               "<input semantic=\"TEXCOORD\" source=\"#lm\" offset=\"2\" set=\"1\"/>";
    // Each corner is three indices, such as "9 1 0": an offset that no input uses, then the
    // position, then the shared index. The 9 lies beyond the three positions, so a reader that
    // ignored offsets would lose the triangles.
    std::string text = geometry("tri", "0 0 0 1 0 0 0 1 0", "9 0 0 9 1 0 9 2 0", "", inputs, sources, 3);
    const std::string atZero = "source=\"#tri-vtx\" offset=\"0\"";
    // `geometry` writes the VERTEX input at offset 0, so the finished text is patched to offset 1.
    // The search text must match that function's output exactly, or `find` gives npos and
    // `replace` throws.
    text.replace(text.find(atZero), atZero.size(), "source=\"#tri-vtx\" offset=\"1\"");
    auto mesh = read(document("<library_geometries>" + text + "</library_geometries>"));
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->getMesh(0)->getMeshBufferCount(), 1u);
    const IMeshBuffer& buffer = *mesh->getMesh(0)->getMeshBuffer(0);
    // The second coordinate set calls for the wider vertex type. The cast further down relies on
    // this, which is why the check is fatal.
    ASSERT_EQ(buffer.getVertexType(), video::VERTEX_TWO_COORDS);
    ASSERT_EQ(buffer.getVertexCount(), 3u);
    const auto* v = static_cast<const video::SVertexTwoCoords*>(buffer.getVertices());
    for (u32 i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(v[i].normal.equals({0, 0, -1})) << "the file's normal, not a computed one";
        // V is counted from the opposite edge: the file's 0.75 becomes 1 - 0.75 = 0.25. U stays as
        // it is.
        EXPECT_TRUE(v[i].texCoords.equals({0.25f, 0.25f}));
        // The second set is turned over in the same way, 0.125 to 0.875, and kept apart from the
        // first.
        EXPECT_TRUE(v[i].texCoords2.equals({0.5f, 0.875f}));
    }
    EXPECT_TRUE(buffer.getPosition(1).equals({1, 0, 0}));
    EXPECT_TRUE(buffer.getPosition(2).equals({0, 1, 0}));
}

TEST_F(Collada, PolygonsAndPolylistsCutIntoFansAndZUpTurnsThem)
{
    // A closed cube of quads with outward normals: every face must keep turning to its normal.
    const std::string positions = "-1 -1 -1 1 -1 -1 1 1 -1 -1 1 -1 -1 -1 1 1 -1 1 1 1 1 -1 1 1";
    // Corners run counter-clockwise seen from outside. For "0 3 2 1" the edges (0, 2, 0) and (2,
    // 0, 0) have the cross product (0, 0, -4), which points away from the cube at its face z = -1.
    const std::string quads = "0 3 2 1 4 5 6 7 0 1 5 4 2 3 7 6 1 2 6 5 3 0 4 7";
    for (const std::string kind : {"polylist", "polygons"})
        for (const std::string upAxis : {"Y_UP", "Z_UP"})
        {
            // Only the sources and vertices of this text are wanted; the empty triangles element
            // is cut out below and replaced by the kind under test.
            std::string g = geometry("cube", positions, "", "", "", "");
            std::string lists;
            std::istringstream in(quads);
            std::string all;
            // Takes the 24 indices four at a time. For "polygons" each face gets its own p
            // element, while for "polylist" the corners gather in one list that vcount divides
            // into faces.
            for (u32 face = 0; face < 6; ++face)
            {
                std::string corners;
                for (u32 k = 0; k < 4; ++k)
                {
                    std::string token;
                    in >> token;
                    corners += token + " ";
                }
                lists += kind == "polygons" ? "<p>" + corners + "</p>" : "";
                all += corners;
            }
            if (kind == "polylist")
                lists = "<vcount>4 4 4 4 4 4</vcount><p>" + all + "</p>";
            // The range to replace runs up to and including the closing tag, whose 12 characters
            // are added to where it begins.
            const size_t start = g.find("<triangles");
            const size_t end = g.find("</triangles>") + 12;
            g.replace(start, end - start,
                      "<" + kind + " count=\"6\"><input semantic=\"VERTEX\" source=\"#cube-vtx\" offset=\"0\"/>" +
                          lists + "</" + kind + ">");
            auto mesh = read(document("<library_geometries>" + g + "</library_geometries>", upAxis));
            ASSERT_TRUE(mesh) << kind << upAxis;
            ASSERT_EQ(mesh->getMesh(0)->getMeshBufferCount(), 1u) << kind << upAxis;
            const IMeshBuffer& buffer = *mesh->getMesh(0)->getMeshBuffer(0);
            // Each quad gives a fan of two triangles: 6 faces times 2 times 3 corners.
            EXPECT_EQ(buffer.getIndexCount(), 36u) << kind << upAxis;
            EXPECT_EQ(buffer.getVertexCount(), 8u) << "corners are shared";
            // Smooth normals of a cube point away from its centre.
            for (u32 i = 0; i < buffer.getVertexCount(); ++i)
                EXPECT_GT(buffer.getNormal(i).dotProduct(buffer.getPosition(i)), 0.0f) << kind << upAxis;
            // Exchanging Y and Z mirrors the cube, which reverses the way its faces turn. The
            // order of the corners therefore has to differ between the two up axes for both to
            // pass; moving the points alone would turn the Z-up cube inside out.
            EXPECT_TRUE(test::facesTurnToTheirNormals(buffer)) << kind << upAxis;
        }
}

// Scene mends: each document places something wrongly, or without end, when read as first written.
TEST_F(Collada, NodesTransformAndInstanceAsTheirElementsSay)
{
    // The helper below loads one document around the given node and returns the relative matrix of
    // the node named "n". A missing "n" gives a default matrix rather than a crash, so the mistake
    // appears as failing numbers in the checks.
    const std::string geometries = "<library_geometries>" + UnitTriangle + "</library_geometries>";
    const auto place = [&](const std::string& node, const std::string& upAxis = "Y_UP")
    {
        // Otherwise `named` would find the "n" of an earlier document first.
        scene->getRootSceneNode()->removeAll();
        read(document(geometries + "<library_visual_scenes><visual_scene id=\"vs\">" + node +
                          "</visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"#vs\"/></scene>",
                      upAxis),
             true);
        ISceneNode* n = named("n");
        return n ? static_cast<IDummyTransformationSceneNode*>(n)->getRelativeTransformationMatrix() : core::matrix4();
    };
    const std::string mesh = "<instance_geometry url=\"#tri\"/>";

    // Z-up turns a rotation about its axis the same way as the geometry it carries.
    const core::matrix4 turned = place("<node id=\"n\"><rotate>0 0 1 90</rotate>" + mesh + "</node>", "Z_UP");
    // Elements 0 to 2, 4 to 6 and 8 to 10 are where X, Y and Z end up. In the file the turn takes
    // X to Y and Y to -X; with Y and Z exchanged that is X to Z (element 2) and Z to -X (element
    // 8), while the axis itself, now Y, stays put (element 5).
    EXPECT_NEAR(turned[2], 1, 1e-6);
    EXPECT_NEAR(turned[8], -1, 1e-6);
    EXPECT_NEAR(turned[5], 1, 1e-6);
    // An axis of any length turns by the angle.
    const core::matrix4 long_ = place("<node id=\"n\"><rotate>0 0 2 90</rotate>" + mesh + "</node>");
    // The axis 0 0 2 must be brought to unit length first. X then goes exactly to Y, and element
    // 10 stays 1; with the axis used as it stands, the matrix would stretch as well as turn.
    EXPECT_NEAR(long_[1], 1, 1e-6);
    EXPECT_NEAR(long_[10], 1, 1e-6);
    // Look-at puts the node at the eye, its +Z towards the target, under either up axis.
    for (const std::string upAxis : {"Y_UP", "Z_UP"})
    {
        const core::matrix4 look =
            place("<node id=\"n\"><lookat>1 2 3 1 2 10 0 1 0</lookat>" + mesh + "</node>", upAxis);
        // The eye is 1 2 3 and the target 1 2 10, so the direction is (0, 0, 7), or (0, 0, 1) at
        // unit length. Exchanging Y and Z gives the Z-up values (1, 3, 2) and (0, 1, 0).
        const core::vector3df eye = upAxis == "Z_UP" ? core::vector3df(1, 3, 2) : core::vector3df(1, 2, 3);
        const core::vector3df ahead = upAxis == "Z_UP" ? core::vector3df(0, 1, 0) : core::vector3df(0, 0, 1);
        EXPECT_TRUE(look.getTranslation().equals(eye)) << upAxis;
        // Elements 8 to 10 hold the direction of the node's own Z axis.
        EXPECT_TRUE(core::vector3df(look[8], look[9], look[10]).equals(ahead)) << upAxis;
    }
    // A node named like its geometry gets the mesh, and does not instance itself.
    place("<node id=\"tri\"><node id=\"n\">" + mesh + "</node></node>");
    // Searched by type, since the outer node and the mesh node are both named "tri" and `named`
    // would return the outer one.
    ISceneNode* meshNode = nullptr;
    for (ISceneNode* node : nodes())
        if (node->getType() == SCENE_NODE_MESH)
            meshNode = node;
    ASSERT_TRUE(meshNode);
    // The url "#tri" could mean the outer node or the geometry. An instance_geometry must take the
    // geometry and place it under "n"; taking the node would make it contain itself.
    EXPECT_EQ(meshNode->getParent(), named("n"));
}

TEST_F(Collada, NodesThatInstanceThemselvesOrMultiplyEndPromptly)
{
    const std::string geometries = "<library_geometries>" + UnitTriangle + "</library_geometries>";
    // Each level instances the next twice: 2^40 placements as written.
    std::string library = "<library_nodes>";
    // The last level refers to "#level40", which does not exist, so the expansion does end, but
    // level k is reached 2^k times on the way there. No node contains itself here, so a check for
    // cycles alone would not stop it.
    for (u32 level = 0; level < 40; ++level)
    {
        const std::string next = "#level" + std::to_string(level + 1);
        library += "<node id=\"level" + std::to_string(level) + "\"><instance_node url=\"" + next +
                   "\"/><instance_node url=\"" + next + "\"/><instance_geometry url=\"#tri\"/></node>";
    }
    // A chain of distinct nodes far deeper than any stack should follow.
    for (u32 link = 0; link < 5000; ++link)
        library += "<node id=\"chain" + std::to_string(link) + "\"><instance_node url=\"#chain" +
                   std::to_string(link + 1) + "\"/><instance_geometry url=\"#tri\"/></node>";
    // This node comes back to itself twice, directly and through its child "inner", so remembering
    // only the immediate parent would not be enough to notice it.
    library += "<node id=\"loop\"><instance_node url=\"#loop\"/><instance_geometry url=\"#tri\"/>"
               "<node id=\"inner\"><instance_node url=\"#loop\"/></node></node></library_nodes>";
    for (const std::string& start : {std::string("#loop"), std::string("#level0"), std::string("#chain0")})
    {
        scene->getRootSceneNode()->removeAll();
        test::CapturingLogger log;
        read(document(geometries + library +
                      "<library_visual_scenes><visual_scene id=\"vs\"><node id=\"top\"><instance_node url=\"" + start +
                      "\"/></node></visual_scene></library_visual_scenes>"
                      "<scene><instance_visual_scene url=\"#vs\"/></scene>"),
             true);
        // Counts the root as well, which is why the limits below have one node more than the
        // document may make.
        const size_t made = nodes().size();
        if (start == "#loop")
        {
            // The loop is cut where "loop" would be entered again, both directly and from "inner",
            // while the rest of it is still placed. Such a cut is no overflow, so the message
            // about too many nodes must stay away.
            EXPECT_EQ(made, 1u + 4u + 1u) << "root, vs, top, loop, its mesh, inner; the repeats are passed over";
            EXPECT_FALSE(log.saw("too many scene nodes"));
        }
        else if (start == "#chain0")
            EXPECT_LT(made, 1000u);
        else
        {
            // At most 100,000 nodes are made, plus the root. The doubling levels reach that limit
            // and say so in the log, while the chain of 5000 links has to stop much earlier, below
            // 1000 nodes, because there the depth is the danger.
            EXPECT_LE(made, 100001u);
            EXPECT_TRUE(log.saw("too many scene nodes"));
        }
    }
}

TEST_F(Collada, SceneNodesCamerasAndLightsOfBothVocabularies)
{
    // Old vocabulary: nodes directly in "scene" under one dummy that carries the scene's own matrix, a camera
    // whose field of view is given in degrees.
    const std::string old =
        document("<library type=\"CAMERA\"><camera id=\"cam\"><param name=\"YFOV\" type=\"float\">45</param>"
                 "<param name=\"ZNEAR\" type=\"float\">0.5</param></camera></library>"
                 "<library type=\"GEOMETRY\">" +
                     UnitTriangle +
                     "</library><scene><translate>5 0 0</translate><node id=\"n\"><instance url=\"#cam\"/>"
                     "<instance url=\"#tri\"/></node></scene>",
                 "Y_UP", "1.3.1");
    // The old form has one `instance` element for everything, so the loader must find out from the
    // target's id whether to place a camera or a mesh.
    read(old, true);
    ISceneNode* n = named("n");
    ASSERT_TRUE(n);
    // There is one more node between "n" and the root. It carries the scene's own translation, so
    // that all nodes of the scene move with it.
    ASSERT_NE(n->getParent(), scene->getRootSceneNode());
    EXPECT_EQ(n->getParent()->getParent(), scene->getRootSceneNode());
    EXPECT_TRUE(static_cast<IDummyTransformationSceneNode*>(n->getParent())
                    ->getRelativeTransformationMatrix()
                    .getTranslation()
                    .equals({5, 0, 0}));
    // A static_cast of null stays null, so testing the result afterwards is enough.
    auto* camera = static_cast<ICameraSceneNode*>(named("cam"));
    ASSERT_TRUE(camera);
    // The document gives 45 degrees and the camera holds radians, about 0.785.
    EXPECT_NEAR(camera->getFOV(), 45 * core::DEGTORAD, 1e-6);
    EXPECT_FLOAT_EQ(camera->getNearValue(), 0.5f);
    // Loading the document also makes its camera the active one.
    EXPECT_EQ(scene->getActiveCamera(), camera);

    // 1.4 lights: the spot's cone stays in degrees, an ambient light sets the scene's.
    scene->getRootSceneNode()->removeAll();
    // Both lights are instanced by the same node, yet they take different ways: the spot becomes a
    // scene node, the ambient light only a setting of the scene.
    read(document("<library_lights><light id=\"spot\"><technique_common><spot><color>0.5 0.5 0.5</color>"
                  "<falloff_angle>30</falloff_angle><linear_attenuation>0.25</linear_attenuation></spot>"
                  "</technique_common></light><light id=\"sky\"><technique_common><ambient><color>0.2 0.3 0.4 1"
                  "</color></ambient></technique_common></light></library_lights>"
                  "<library_visual_scenes><visual_scene id=\"vs\"><node id=\"n\"><instance_light url=\"#spot\"/>"
                  "<instance_light url=\"#sky\"/></node></visual_scene></library_visual_scenes>"
                  "<scene><instance_visual_scene url=\"#vs\"/></scene>"),
         true);
    auto* spot = static_cast<ILightSceneNode*>(named("spot"));
    ASSERT_TRUE(spot);
    const video::SLight& data = spot->getLightData();
    EXPECT_EQ(data.Type, video::LIGHT_SPOT);
    // The cone angle is taken over as it stands, unlike the camera's field of view, so 30 remains
    // 30.
    EXPECT_FLOAT_EQ(data.OuterCone, 30.0f);
    // The three parts of Attenuation are the constant, linear and quadratic factors; the linear
    // one goes to Y.
    EXPECT_FLOAT_EQ(data.Attenuation.Y, 0.25f);
    EXPECT_FLOAT_EQ(data.DiffuseColor.r, 0.5f);
    // The colour lists three numbers and no alpha, which leaves alpha at 0 rather than 1.
    EXPECT_FLOAT_EQ(data.DiffuseColor.a, 0.0f);
    // An ambient light has no place in space, so no node is made for it; its colour is read back
    // from the scene below.
    EXPECT_FALSE(named("sky"));
    EXPECT_FLOAT_EQ(scene->getAmbientLight().g, 0.3f);
}

TEST_F(Collada, LargePrimitivesGoOnInFurtherBuffersThatKeepTheirBinding)
{
    // 23,334 triangles of their own corners: 70,002 vertices, more than 16-bit indices reach.
    const u32 triangles = 23334;
    // Triangle t lies in the plane x = t, so no two corners have the same position. Were corners
    // shared between triangles, they could be merged and the vertices would fit a single buffer.
    std::string positions, p;
    for (u32 t = 0; t < triangles; ++t)
    {
        positions += std::to_string(t) + " 0 0 " + std::to_string(t) + " 1 0 " + std::to_string(t) + " 0 1 ";
        p += std::to_string(3 * t) + " " + std::to_string(3 * t + 1) + " " + std::to_string(3 * t + 2) + " ";
    }
    const std::string effect = "<library_effects><effect id=\"fx\"><profile_COMMON><technique sid=\"t\"><lambert>"
                               "<diffuse><color>0 0 1 1</color></diffuse></lambert></technique></profile_COMMON>"
                               "</effect></library_effects><library_materials><material id=\"blue\">"
                               "<instance_effect url=\"#fx\"/></material></library_materials>";
    // The geometry names its material only by the symbol "slot"; this scene is what ties that
    // symbol to the material "blue".
    const std::string scene_ =
        "<library_visual_scenes><visual_scene id=\"vs\"><node id=\"n\"><instance_geometry url=\"#big\">"
        "<bind_material><technique_common><instance_material symbol=\"slot\" target=\"#blue\"/>"
        "</technique_common></bind_material></instance_geometry></node></visual_scene></library_visual_scenes>";
    // Loaded without instances, so no nodes are made, yet the binding in the visual scene must
    // still reach the returned mesh.
    auto mesh = read(document(effect + "<library_geometries>" + geometry("big", positions, p, "slot") +
                              "</library_geometries>" + scene_));
    ASSERT_TRUE(mesh);
    const IMesh& frame = *mesh->getMesh(0);
    // A 16-bit index reaches 65,536 vertices, and 21,845 whole triangles use 65,535 of them. The
    // remaining 1,489 triangles fit easily into a second buffer.
    ASSERT_EQ(frame.getMeshBufferCount(), 2u);
    u32 corners = 0;
    for (u32 b = 0; b < 2; ++b)
    {
        const IMeshBuffer& buffer = *frame.getMeshBuffer(b);
        EXPECT_LE(buffer.getVertexCount(), 65536u);
        EXPECT_EQ(buffer.getMaterial().DiffuseColor.color, 0xFF0000FFu) << "bound in both";
        corners += buffer.getIndexCount();
        const u16* indices = static_cast<const u16*>(buffer.getIndices());
        // Indices count from the start of their own buffer. In the second one they must begin
        // again, not go on from the numbering of the whole primitive.
        for (u32 i = 0; i < buffer.getIndexCount(); ++i)
            ASSERT_LT(indices[i], buffer.getVertexCount());
    }
    // Together the buffers must hold each triangle once, with none lost or repeated where they
    // meet.
    EXPECT_EQ(corners, 3 * triangles);
    // The last triangle keeps its own corners.
    const IMeshBuffer& last = *frame.getMeshBuffer(1);
    // Vertices are expected in the order of the corner list, so the very last one is the third
    // corner of triangle 23333, at (23333, 0, 1).
    EXPECT_TRUE(last.getPosition(last.getVertexCount() - 1).equals({f32(triangles - 1), 0, 1}));
}

TEST_F(Collada, NumberListsReadDigitsAsIntegersAndStopAtAnUnreadableToken)
{
    // 16777217 is 2^24 + 1, the first whole number an f32 cannot hold; read by way of a float it
    // would come out as 16777216. Large index lists depend on this.
    NumberListScanner in(" 16777217\t-3 2.9 x 4");
    s64 value = 0;
    ASSERT_TRUE(in.nextInteger(value));
    EXPECT_EQ(value, 16777217);
    ASSERT_TRUE(in.nextInteger(value));
    EXPECT_EQ(value, -3);
    ASSERT_TRUE(in.nextInteger(value));
    // A fraction is cut off, not rounded, and the whole token is used up: ".9" does not turn up as
    // a number of its own.
    EXPECT_EQ(value, 2);
    // An unreadable token ends the list for good. Passing over it would move the later numbers to
    // the wrong places, so the 4 behind it is given up.
    EXPECT_FALSE(in.nextInteger(value));
    EXPECT_FALSE(in.hasToken()) << "the list ends at x";
}

TEST_F(Collada, NaNAndInfinitiesInAListAreNumbersAndShiftNothingAfterThem)
{
    // As the writer puts them ("nan", "-nan", "inf"), and as XML Schema spells them.
    NumberListScanner in("1 nan -nan -inf INF NaN -INF 2 x 3");
    // The loop ends at "x", so the 3 after it is not collected: eight values, not nine.
    std::vector<f32> values;
    for (f32 value = 0; in.next(value);)
        values.push_back(value);
    ASSERT_EQ(values.size(), 8u);
    EXPECT_EQ(values[0], 1);
    // A NaN equals nothing, not even itself, so it needs isnan instead of a comparison.
    EXPECT_TRUE(std::isnan(values[1]) && std::isnan(values[2]) && std::isnan(values[5]));
    EXPECT_EQ(values[3], -std::numeric_limits<f32>::infinity());
    EXPECT_EQ(values[4], std::numeric_limits<f32>::infinity());
    EXPECT_EQ(values[6], -std::numeric_limits<f32>::infinity());
    EXPECT_EQ(values[7], 2);

    auto mesh = read(
        document("<library_geometries>" + geometry("tri", "0 0 0 nan 0 0 0 1 0", "0 1 2") + "</library_geometries>"));
    ASSERT_TRUE(mesh);
    const IMeshBuffer& buffer = *mesh->getMesh(0)->getMeshBuffer(0);
    ASSERT_EQ(buffer.getVertexCount(), 3u);
    // The third corner is (0, 1, 0). If the NaN were dropped, the numbers after it would move up
    // by one and the corners would read (0, 0, 0), (0, 0, 0), (1, 0, ...), with no Y of 1 left.
    // The check accepts the corner at whichever vertex it lands.
    bool high = false;
    for (u32 v = 0; v < 3; ++v)
        high = high || buffer.getPosition(v).Y == 1;
    EXPECT_TRUE(high) << "the corner after the NaN keeps its place";
}

TEST_F(Collada, MaterialsReachTheirTexturesThroughSamplersAndInlinePixels)
{
    // The picture has to exist before the document is read, because textures are loaded along with
    // the materials.
    writePicture("tex.png");
    // Indented texts, as tools write them, and a sampler that names a surface that names an image.
    const std::string images = "<library_images><image id=\"file-img\"><init_from>\n   tex.png\n </init_from></image>"
                               "<image id=\"pixels\" width=\"2\" height=\"1\"><data>FFFF0000 FF00FF00</data></image>"
                               "</library_images>";
    // The first effect takes the long way: the texture names "samp", its source "surf", whose
    // init_from names the image "file-img". The second names its image directly, and in the
    // emission instead of the diffuse part.
    const std::string effects =
        "<library_effects><effect id=\"fx\"><profile_COMMON>"
        "<newparam sid=\"surf\"><surface type=\"2D\"><init_from> file-img </init_from></surface></newparam>"
        "<newparam sid=\"samp\"><sampler2D><source>\n surf </source><wrap_s> MIRROR </wrap_s><wrap_t>CLAMP</wrap_t>"
        "<minfilter> LINEAR_MIPMAP_LINEAR </minfilter></sampler2D></newparam>"
        "<technique sid=\"t\"><phong><diffuse><texture texture=\"samp\" texcoord=\"uv\"/></diffuse></phong>"
        "</technique></profile_COMMON></effect>"
        "<effect id=\"fx2\"><profile_COMMON><technique sid=\"t\"><lambert><emission><texture texture=\"pixels\"/>"
        "</emission></lambert></technique></profile_COMMON></effect></library_effects>";
    const std::string materials = "<library_materials><material id=\"m1\"><instance_effect url=\"#fx\"/></material>"
                                  "<material id=\"m2\"><instance_effect url=\"#fx2\"/></material></library_materials>";
    std::string g = geometry("tri", "0 0 0 1 0 0 0 1 0", "0 1 2", "m1");
    // Adds a second primitive over the same vertices with its own material, so that the mesh gets
    // one buffer per effect, in the order of the primitives.
    const size_t end = g.find("</mesh>");
    g.insert(end, "<triangles count=\"1\" material=\"m2\"><input semantic=\"VERTEX\" source=\"#tri-vtx\" "
                  "offset=\"0\"/><p>2 1 0</p></triangles>");
    auto mesh = read(
        document(materials + "<library_geometries>" + g + "</library_geometries>" + images + effects, "\n  Y_UP\n"));
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->getMesh(0)->getMeshBufferCount(), 2u);
    // There is no visual scene to bind the symbols "m1" and "m2", so they are matched with the
    // material ids themselves.
    const video::SMaterial& fromFile = mesh->getMesh(0)->getMeshBuffer(0)->getMaterial();
    ASSERT_TRUE(fromFile.TextureLayer[0].Texture);
    EXPECT_TRUE(std::string(fromFile.TextureLayer[0].Texture->getName().chars()).ends_with("/tex.png"));
    // The wrap words are padded with blanks in the document as well, and each direction is read
    // separately: MIRROR for U, CLAMP for V.
    EXPECT_EQ(fromFile.TextureLayer[0].TextureWrapU, video::TEXTURE_CLAMP_MIRROR);
    EXPECT_EQ(fromFile.TextureLayer[0].TextureWrapV, video::TEXTURE_CLAMP_CLAMP_TO_EDGE);
    // The minifying filter that blends between mipmap levels is what switches trilinear filtering
    // on.
    EXPECT_TRUE(fromFile.TextureLayer[0].TrilinearFilter);
    // The phong technique gives smooth shading; the lambert one of the second material leaves it
    // off.
    EXPECT_TRUE(fromFile.GouraudShading);

    const video::SMaterial& inline_ = mesh->getMesh(0)->getMeshBuffer(1)->getMaterial();
    ASSERT_TRUE(inline_.TextureLayer[0].Texture);
    // Two pixels in a row, given as hexadecimal text within the document, become a texture without
    // a file.
    EXPECT_EQ(inline_.TextureLayer[0].Texture->getSize(), core::dimension2d<u32>(2, 1));
    EXPECT_FALSE(inline_.GouraudShading);
}

TEST(ColladaUri, AnImageUriNamesItsFileWithoutSchemeOrEscapes)
{
    // The scheme is recognised in any letter case, a "localhost" host is dropped, and so is the
    // slash before a drive letter. A percent sign without two hexadecimal digits behind it stays
    // as it is, because plain file names may contain one.
    for (const auto& [uri, name] : std::vector<std::pair<std::string_view, std::string_view>>{
             {"file:./wood%20grain.png", "./wood grain.png"},
             {"FILE:wood%2fgrain.png", "wood/grain.png"},
             {"file:///home/me/a%25b.png", "/home/me/a%b.png"},
             {"file://localhost/textures/t.png", "/textures/t.png"},
             {"file:///C:/textures/t.png", "C:/textures/t.png"},
             {"plain name.png", "plain name.png"},
             {"100%.png", "100%.png"},
             {"a%2", "a%2"},
             {"a%zz.png", "a%zz.png"}})
        EXPECT_EQ(fileNameOfUri(uri), name) << uri;
}

TEST_F(Collada, AnImageGivenAsAFileUriIsFound)
{
    // The file on disk has a real blank in its name, so it is found only if "%20" has been
    // decoded.
    writePicture("wood grain.png");
    const std::string library =
        "<library_images><image id=\"img\"><init_from>file:./wood%20grain.png</init_from></image></library_images>"
        "<library_effects><effect id=\"fx\"><profile_COMMON><technique sid=\"t\"><lambert><diffuse>"
        "<texture texture=\"img\"/></diffuse></lambert></technique></profile_COMMON></effect></library_effects>"
        "<library_materials><material id=\"m\"><instance_effect url=\"#fx\"/></material></library_materials>";
    auto mesh = read(document(library + "<library_geometries>" + geometry("tri", "0 0 0 1 0 0 0 1 0", "0 1 2", "m") +
                              "</library_geometries>"));
    ASSERT_TRUE(mesh);
    const video::ITexture* texture = mesh->getMesh(0)->getMeshBuffer(0)->getMaterial().TextureLayer[0].Texture;
    ASSERT_TRUE(texture);
    EXPECT_TRUE(std::string(texture->getName().chars()).ends_with("/wood grain.png"));
}

/// The textures of the mesh nodes' materials, by name.
std::set<std::string> textureNames(const std::vector<ISceneNode*>& nodes)
{
    // A set, so a texture used by several nodes counts once, and comparing whole sets also reveals
    // a texture that should not be there. Materials without a first texture add nothing.
    std::set<std::string> names;
    for (ISceneNode* node : nodes)
        for (u32 m = 0; m < node->getMaterialCount(); ++m)
            if (const video::ITexture* texture = node->getMaterial(m).TextureLayer[0].Texture)
                names.insert(texture->getName().chars());
    return names;
}

/// The asset that the engine's writer puts at the head of every document.
const std::string EngineAsset =
    "<asset>\n<contributor>\n<authoring_tool>Keldrith Engine / kelStudio</authoring_tool>\n</contributor>\n"
    "<created>2008-01-31T00:00:00Z</created>\n<modified>2008-01-31T00:00:00Z</modified>\n"
    "<revision>1.0</revision>\n</asset>\n";

/// The document as UTF-16 text, little-endian after a byte-order mark, of the characters of `utf8`.
std::vector<u8> utf16Of(const std::string& utf8)
{
    // The two leading bytes are the byte-order mark U+FEFF, low byte first, by which a reader
    // tells the encoding.
    std::vector<u8> bytes{0xFF, 0xFE};
    const core::stringw characters = core::fromUtf8(utf8.c_str());
    for (wchar c : characters.view())
    {
        // One unit is written per character, without surrogate pairs, so the text must stay below
        // U+10000.
        EXPECT_LT(u32(c), 0x10000u);
        // Low byte first: U+00D6 becomes D6 00.
        bytes.push_back(u8(u32(c) & 0xFF));
        bytes.push_back(u8(u32(c) >> 8));
    }
    return bytes;
}

// The engine's writer once made its UTF-32 documents with each byte of a name widened to one character, and
// made the bytes of an image id that are no name characters '-': the id breaks the UTF-8 of the document as a
// whole, yet the file name of the image is still found. The document is one that writer made, shortened.
TEST_F(Collada, AnImageNameWrittenOnceAByteACharacterIsFound)
{
    // The name on disk is proper UTF-8, in which the third letter of the file name is the two
    // bytes C3 BC.
    writePicture("assets/gr\xC3\xBCn.png");
    // Of those two bytes C3 was kept and BC became "-". A lone C3 before "-" is not valid UTF-8,
    // so the id cannot be decoded, while the name in init_from can.
    const std::string id = "_NC_assets-gr\xC3-n.png";
    const std::string text =
        "<?xml version=\"1.0\"?>\n<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" "
        "version=\"1.4.1\">\n" +
        EngineAsset +
        "<library_materials>\n<material id=\"_NC_mat0\" name=\"_NC_mat0\">\n"
        "<instance_effect url=\"#_NC_mat0-fx\" />\n</material>\n</library_materials>\n<library_effects>\n"
        "<effect id=\"_NC_mat0-fx\" name=\"_NC_mat0-fx\">\n<profile_COMMON>\n<newparam sid=\"tex0-surface\">\n"
        "<surface type=\"2D\">\n<init_from>" +
        id +
        "</init_from>\n<format>A1R5G5B5</format>\n</surface>\n</newparam>\n<newparam sid=\"tex0-sampler\">\n"
        "<sampler2D>\n<source>tex0-surface</source>\n</sampler2D>\n</newparam>\n<technique sid=\"common\">\n"
        "<blinn>\n<emission>\n<texture texture=\"tex0-sampler\" texcoord=\"uv\" />\n</emission>\n</blinn>\n"
        "</technique>\n</profile_COMMON>\n</effect>\n</library_effects>\n<library_images>\n<image id=\"" +
        id + "\" name=\"" + id + "\">\n<init_from>./assets/gr\xC3\xBCn.png</init_from>\n</image>\n</library_images>\n" +
        "<library_geometries>\n" + geometry("_NC_mesh1", "0 0 1 1 1 1 2 4 1", "0 1 2", "mat_symb_1_0") +
        "</library_geometries>\n<library_visual_scenes>\n<visual_scene id=\"default_scene\">\n<node>\n"
        "<instance_geometry url=\"#_NC_mesh1\">\n<bind_material>\n<technique_common>\n"
        "<instance_material symbol=\"mat_symb_1_0\" target=\"#_NC_mat0\">\n"
        "<bind_vertex_input semantic=\"uv\" input_semantic=\"TEXCOORD\" input_set=\"0\" />\n"
        "</instance_material>\n</technique_common>\n</bind_material>\n</instance_geometry>\n</node>\n"
        "</visual_scene>\n</library_visual_scenes>\n<scene>\n<instance_visual_scene url=\"#default_scene\" />\n"
        "</scene>\n</COLLADA>";
    std::vector<u8> bytes;
    // Appends the unit in the machine's own byte order. The mark U+FEFF written first goes the
    // same way, so the reader can tell which order it is.
    const auto put = [&](u32 unit)
    { bytes.insert(bytes.end(), reinterpret_cast<const u8*>(&unit), reinterpret_cast<const u8*>(&unit) + 4); };
    put(0xFEFF);
    // Each byte becomes a character of its own, as the old writer did it. The cast to u8 comes
    // first because a negative char would otherwise widen to 0xFFFFFFC3 instead of 0xC3.
    for (const c8 c : text)
        put(u8(c));
    // The bytes are loaded directly, without `read`, so the switch has to be set here for mesh
    // nodes to appear.
    scene->getParameters()->setBool("COLLADA_CreateSceneInstances", true);
    ASSERT_TRUE(load(*loader, bytes, "mesh.dae"));
    EXPECT_EQ(textureNames(nodes()), std::set<std::string>{(folder / "assets/gr\xC3\xBCn.png").chars()});
}

// A wide document names its image with the characters U+00D6 U+00B2, whose bytes as UTF-8 would be U+05B2. Only
// in a document of the engine's own writer are they the bytes of the name; another tool's name is its characters.
// Each document also holds characters beyond U+00FF, so that it is not the older form as a whole.
TEST_F(Collada, AWideDocumentNamesItsImageInItsCharactersUnlessTheEngineWroteIt)
{
    // The first name holds the characters U+00D6 and U+00B2 as UTF-8, the second the two bare
    // bytes D6 B2, which read as UTF-8 are the single character U+05B2.
    const std::string characters = "assets/\xC3\x96\xC2\xB2.png", bytes = "assets/\xD6\xB2.png";
    // Both pictures exist, so a wrong reading of the name loads the other file and is seen,
    // instead of merely finding nothing.
    writePicture(characters);
    writePicture(bytes);
    const std::string library =
        "<library_images><image id=\"img\"><init_from>./" + characters +
        "</init_from></image></library_images><library_effects><effect id=\"fx\"><profile_COMMON>"
        "<technique sid=\"t\"><lambert><diffuse><texture texture=\"img\"/></diffuse></lambert></technique>"
        "</profile_COMMON></effect></library_effects><library_materials><material id=\"m\">"
        "<instance_effect url=\"#fx\"/></material></library_materials><library_geometries>" +
        geometry("tri", "0 0 0 1 0 0 0 1 0", "0 1 2", "m") + "</library_geometries>";
    const std::string head = "<?xml version=\"1.0\"?>\n<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" "
                             "version=\"1.4.1\">\n<!-- \xE6\x97\xA5\xE6\x9C\xAC -->\n";
    const std::string otherTool = "<asset><contributor><authoring_tool>another modeller</authoring_tool>"
                                  "</contributor></asset>\n";
    // Only one case expects the bytes: it needs both the engine's asset and wide text. The
    // engine's own 8-bit document, and wide ones from elsewhere or without an asset, keep the
    // characters.
    const struct
    {
        const char* what;
        std::vector<u8> document;
        std::string found;
    } cases[] = {
        {"another tool's, utf-16", utf16Of(head + otherTool + library + "</COLLADA>\n"), characters},
        {"without an asset, utf-16", utf16Of(head + library + "</COLLADA>\n"), characters},
        {"another tool's, utf-8", bytesOf(head + otherTool + library + "</COLLADA>\n"), characters},
        {"the engine's, utf-16", utf16Of(head + EngineAsset + library + "</COLLADA>\n"), bytes},
        {"the engine's, utf-8", bytesOf(head + EngineAsset + library + "</COLLADA>\n"), characters},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // All cases use the same file name and ids, so meshes and textures of the previous case
        // must go, or they could stand in for a fresh load.
        scene->getMeshCache()->clear();
        driver->removeAllTextures();
        const RefPtr<IAnimatedMesh> mesh = load(*loader, c.document, "wide.dae");
        ASSERT_TRUE(mesh);
        const video::ITexture* texture = mesh->getMesh(0)->getMeshBuffer(0)->getMaterial().TextureLayer[0].Texture;
        ASSERT_TRUE(texture);
        EXPECT_EQ(std::string(texture->getName().chars()), std::string((folder / c.found).chars()));
    }
}

// Writes a document of one textured triangle for each image file name given, with the COLLADA module, in
// the encoding given. The module writes characters beyond ASCII as character references, which the engine
// reads as written, so they become the characters, as other tools write them.
const char* const TexturedTriangles = R"(import re, sys, numpy, collada
from collada import material, source, geometry, scene
dae = collada.Collada()
nodes = []
for i, path in enumerate(sys.argv[3:]):
    image = material.CImage('image%d' % i, path)
    surface = material.Surface('surface%d' % i, image)
    sampler = material.Sampler2D('sampler%d' % i, surface)
    effect = material.Effect('effect%d' % i, [surface, sampler], 'lambert', diffuse=material.Map(sampler, 'uv'))
    mat = material.Material('material%d' % i, 'material%d' % i, effect)
    dae.images.append(image)
    dae.effects.append(effect)
    dae.materials.append(mat)
    positions = source.FloatSource('p%d' % i, numpy.array([0, 0, i, 1, 0, i, 0, 1, i], dtype=float), ('X', 'Y', 'Z'))
    coords = source.FloatSource('t%d' % i, numpy.array([0, 0, 1, 0, 0, 1], dtype=float), ('S', 'T'))
    shape = geometry.Geometry(dae, 'g%d' % i, 'g%d' % i, [positions, coords])
    inputs = source.InputList()
    inputs.addInput(0, 'VERTEX', '#p%d' % i)
    inputs.addInput(1, 'TEXCOORD', '#t%d' % i, set='0')
    shape.primitives.append(shape.createTriangleSet(numpy.array([0, 0, 1, 1, 2, 2]), inputs, 'symbol%d' % i))
    dae.geometries.append(shape)
    nodes.append(scene.Node('n%d' % i, children=[scene.GeometryNode(shape, [scene.MaterialNode('symbol%d' % i, mat, inputs=[])])]))
dae.scenes.append(scene.Scene('s', nodes))
dae.scene = dae.scenes[0]
dae.write(sys.argv[1])
text = open(sys.argv[1], encoding='utf-8').read()
text = re.sub('&#([0-9]+);', lambda m: chr(int(m.group(1))), text)
open(sys.argv[1], 'w', encoding=sys.argv[2]).write(text)
)";

// Image names of another tool's documents are the characters they hold, in 8-bit and in wide text, also where
// their characters, taken as bytes, would form UTF-8; a name that looks like the engine's older form is taken as
// it stands in 8-bit text.
TEST_F(Collada, ImageNamesOfAnotherToolAreTheirCharacters)
{
    if (python_.empty())
        GTEST_SKIP() << "python3 with the COLLADA module is missing";
    // `looksOlder` holds the characters U+00C3 U+00BC, whose values taken as bytes are exactly the
    // UTF-8 of the letter in `green`. Since both files exist, narrowing the name by mistake would
    // load the wrong one.
    const std::string green = "assets/gr\xC3\xBCn.png", japan = "assets/\xE6\x97\xA5\xE6\x9C\xAC.png",
                      looksOlder = "assets/gr\xC3\x83\xC2\xBCn.png", superscript = "assets/\xC3\x96\xC2\xB2.png";
    for (const std::string& name : {green, japan, looksOlder, superscript})
        writePicture(name);
    folder.write("make.py", TexturedTriangles);
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"utf-8", {green, japan, looksOlder, superscript}},
        {"utf-16", {green, japan, superscript}},
    };
    for (const auto& [encoding, names] : cases)
    {
        SCOPED_TRACE(encoding);
        const std::string made = (folder / ("made-" + encoding + ".dae")).chars();
        // The arguments follow the script's own order: output file, encoding, then one image name
        // per triangle.
        std::string command = python_ + " '" + (folder / "make.py").chars() + "' '" + made + "' " + encoding;
        std::set<std::string> expected;
        for (const std::string& name : names)
        {
            // The document receives the name relative to the folder, while the texture is expected
            // under its full path, since names are resolved from where the document lies.
            command += " '" + name + "'";
            expected.insert((folder / name).chars());
        }
        ASSERT_TRUE(test::run(command));
        // Opened as binary and read through iterators, because UTF-16 text contains zero bytes and
        // bytes that look like line ends; both must reach the loader unchanged.
        std::ifstream in(made, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Removes the previous encoding's nodes, whose textures would otherwise be counted with
        // these.
        scene->getRootSceneNode()->removeAll();
        ASSERT_TRUE(read(text, true, "made.dae"));
        EXPECT_EQ(textureNames(nodes()), expected);
    }
}

TEST_F(Collada, CornersOutsideTheirListsOrSourcesDropOnlyTheirTriangle)
{
    // An index past the three positions, a negative one and an unfinished triangle each cost that
    // triangle alone. In "0 1 2 0 x 2 1 0 2" the list ends at "x", so the well-formed "1 0 2"
    // behind it is gone too and 3 indices remain. The last list is sound and keeps all 6.
    for (const auto& [p, corners] : std::vector<std::pair<std::string, u32>>{
             {"0 1 2 0 1 7", 3}, {"0 1 2 -1 1 2", 3}, {"0 1 2 0 1", 3}, {"0 1 2 0 x 2 1 0 2", 3}, {"0 1 2 2 1 0", 6}})
    {
        auto mesh =
            read(document("<library_geometries>" + geometry("tri", "0 0 0 1 0 0 0 1 0", p) + "</library_geometries>"));
        ASSERT_TRUE(mesh) << p;
        ASSERT_EQ(mesh->getMesh(0)->getMeshBufferCount(), 1u) << p;
        EXPECT_EQ(mesh->getMesh(0)->getMeshBuffer(0)->getIndexCount(), corners) << p;
    }
}
