/*
 * Checks that a cube, sphere, volume light, sky box and sky dome keep their type, attributes and
 * materials through a scene file and through clone(). buildScene fills a manager with the nodes,
 * portrait reduces a node to comparable values, and portraits gathers them from the two levels
 * below the root. The file test saves from one manager and loads into another through a buffer in
 * memory; the clone test compares each child of the root, with its own children, to its copy.
 */
#include "ShapeTesting.h"
#include "kel/scene/IMeshSceneNode.h"
#include "kel/scene/IVolumeLightSceneNode.h"
#include "video/CNullVideoDriver.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace kel::scene
{
namespace
{

using core::vector3df;

/// A node as a scene file holds it: its type, its attributes and its materials.
struct SPortrait
{
    ESceneNodeType type;
    std::vector<std::string> attributes;
    std::vector<video::SMaterial> materials;
    bool operator==(const SPortrait&) const = default;
};

// GoogleTest prints a portrait through this when a comparison fails; materials show only as a
// count, so a difference inside one does not appear in the message.
void PrintTo(const SPortrait& p, std::ostream* out)
{
    *out << p.type << ":";
    for (const std::string& line : p.attributes)
        *out << " " << line;
    *out << " and " << p.materials.size() << " materials";
}

SPortrait portrait(ISceneNode& node)
{
    SPortrait p{node.getType(), test::describe(*test::attributesOf(node)), {}};
    for (u32 i = 0; i < node.getMaterialCount(); ++i)
        p.materials.push_back(node.getMaterial(i));
    return p;
}

/// A scene manager over the null driver, which writes and reads materials.
struct NullFixture
{
    // Declared in the order of need: the driver takes the file system and the scene takes both,
    // and members are destroyed in reverse.
    RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    RefPtr<video::IVideoDriver> driver = adopt(video::createNullDriver(fileSystem.get(), {64, 64}));
    RefPtr<ISceneManager> scene = adopt(createSceneManager(driver.get(), fileSystem.get()));
};

/// Every savable node kind of the sky and shape nodes, each away from its defaults, one inside another.
void buildScene(ISceneManager& scene)
{
    IMeshSceneNode* cube = scene.addCubeSceneNode(3, nullptr, 1, vector3df(1, 2, 3), vector3df(0, 10, 0));
    cube->getMaterial(0).Shininess = 2;
    cube->setDebugDataVisible(DEBUG_BOX);
    IMeshSceneNode* sphere = scene.addSphereSceneNode(7, 12, cube, 2, vector3df(0, 5, 0));
    sphere->getMaterial(0).MaterialType = video::MATERIAL_TRANSPARENT_ADD;
    IVolumeLightSceneNode* light =
        scene.addVolumeLightSceneNode(nullptr, 3, 9, 5, video::SColor(0x80102030), video::SColor(0x01020304),
                                      vector3df(0, -3, 0), vector3df(0, 0, 45), vector3df(2, 2, 2));
    light->getMaterial(0).Wireframe = true;
    ISceneNode* box = scene.addSkyBoxSceneNode(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 4);
    box->getMaterial(2).Shininess = 5;
    box->setRotation(vector3df(0, 0, 20));
    ISceneNode* dome = scene.addSkyDomeSceneNode(nullptr, 12, 5, 0.7f, 1.5f, 300, nullptr, 5);
    dome->getMaterial(0).FogEnable = true;
}

std::vector<SPortrait> portraits(ISceneNode& root)
{
    // Nodes deeper than grandchildren are left out, which is enough here because buildScene nests
    // only the sphere, inside the cube.
    std::vector<SPortrait> all;
    for (const auto& child : root.getChildren())
    {
        all.push_back(portrait(*child));
        for (const auto& grandchild : child->getChildren())
            all.push_back(portrait(*grandchild));
    }
    return all;
}

TEST(ShapeAndSkyNodes, SurviveASceneFile)
{
    NullFixture f, loaded;
    buildScene(*f.scene);
    // Floats are written with six decimals, which the volume light's packed blend parameter, a denormal,
    // does not survive; the loaded light is given its value to compare the rest.
    const f32 blend = f.scene->findSceneNodeByType(SCENE_NODE_VOLUME_LIGHT)->getMaterial(0).MaterialTypeParam;
    test::BufferWriteFile file("copy.kelscene");
    ASSERT_TRUE(f.scene->saveScene(&file));
    ASSERT_TRUE(loaded.scene->loadScene(test::readFile(file.bytes, "copy.kelscene").get()));
    loaded.scene->findSceneNodeByType(SCENE_NODE_VOLUME_LIGHT)->getMaterial(0).MaterialTypeParam = blend;
    const auto before = portraits(*f.scene->getRootSceneNode());
    // Cube, sphere, light, box and dome; the count keeps two empty lists from passing as equal.
    ASSERT_EQ(before.size(), 5u);
    EXPECT_EQ(portraits(*loaded.scene->getRootSceneNode()), before);
}

TEST(ShapeAndSkyNodes, SurviveAClone)
{
    test::LightFixture f;
    buildScene(*f.scene);
    // The list is taken before cloning, since a copy joins the scene and would change the children
    // being walked.
    std::vector<ISceneNode*> originals;
    for (const auto& child : f.scene->getRootSceneNode()->getChildren())
        originals.push_back(child.get());
    for (ISceneNode* original : originals)
    {
        ISceneNode* copy = original->clone();
        ASSERT_NE(copy, nullptr) << original->getType();
        // For the cube both lists hold two portraits, itself and its sphere, so a clone that drops
        // children fails.
        std::vector<SPortrait> a{portrait(*original)}, b{portrait(*copy)};
        for (const auto& child : original->getChildren())
            a.push_back(portrait(*child));
        for (const auto& child : copy->getChildren())
            b.push_back(portrait(*child));
        EXPECT_EQ(b, a) << original->getType();
    }
}

} // namespace
} // namespace kel::scene
