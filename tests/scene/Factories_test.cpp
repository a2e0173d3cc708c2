/*
 * Checks how scene nodes and animators are made and named by kind, first in the default factories'
 * own tables and then through the manager, which can ask several factories. A table is read by
 * position or by type, and creation goes by type or by name. The two local `Own` factories give
 * answers the default ones would not, such as id 99 or the name "mine", so a result shows which
 * factory was asked. Registration has to come before the calls it should affect.
 */
#include "SceneTesting.h"
#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/ISceneNodeAnimatorFactory.h"
#include "kel/scene/ISceneNodeFactory.h"

#include <gtest/gtest.h>

#include <string>

namespace kel::scene
{
namespace
{

TEST(SceneNodeFactory, ListsItsKindsInTheFileFormsOrder)
{
    test::SceneFixture f;
    ISceneNodeFactory* factory = f.scene->getDefaultSceneNodeFactory();
    // The position in this table is the index the factory takes. The octree type stands in two
    // rows, "octree" and then "octTree", so a lookup by type has to settle on one of them, and the
    // check below expects the first.
    const std::pair<ESceneNodeType, std::string> expected[] = {
        {SCENE_NODE_CUBE, "cube"},
        {SCENE_NODE_SPHERE, "sphere"},
        {SCENE_NODE_TEXT, "text"},
        {SCENE_NODE_WATER_SURFACE, "waterSurface"},
        {SCENE_NODE_TERRAIN, "terrain"},
        {SCENE_NODE_SKY_BOX, "skyBox"},
        {SCENE_NODE_SKY_DOME, "skyDome"},
        {SCENE_NODE_SHADOW_VOLUME, "shadowVolume"},
        {SCENE_NODE_OCTREE, "octree"},
        {SCENE_NODE_OCTREE, "octTree"},
        {SCENE_NODE_MESH, "mesh"},
        {SCENE_NODE_LIGHT, "light"},
        {SCENE_NODE_EMPTY, "empty"},
        {SCENE_NODE_DUMMY_TRANSFORMATION, "dummyTransformation"},
        {SCENE_NODE_CAMERA, "camera"},
        {SCENE_NODE_BILLBOARD, "billBoard"},
        {SCENE_NODE_ANIMATED_MESH, "animatedMesh"},
        {SCENE_NODE_PARTICLE_SYSTEM, "particleSystem"},
        {SCENE_NODE_VOLUME_LIGHT, "volumeLight"},
        {SCENE_NODE_CAMERA_MAYA, "cameraMaya"},
        {SCENE_NODE_CAMERA_FPS, "cameraFPS"},
        {SCENE_NODE_QUAKE3_SHADER, "quake3Shader"},
    };
    // An assertion that ends the test, because the loop compares returned pointers with
    // std::string, which must not be given a null.
    ASSERT_EQ(factory->getCreatableSceneNodeTypeCount(), 22u);
    for (u32 i = 0; i < 22; ++i)
    {
        EXPECT_EQ(factory->getCreatableSceneNodeType(i), expected[i].first) << i;
        EXPECT_EQ(factory->getCreatableSceneNodeTypeName(i), expected[i].second) << i;
    }
    EXPECT_EQ(factory->getCreatableSceneNodeType(22), SCENE_NODE_UNKNOWN);
    EXPECT_EQ(factory->getCreatableSceneNodeTypeName(22u), nullptr);
    // An enumerator picks the overload by type, whereas the numbers above pick the one by
    // position.
    EXPECT_STREQ(factory->getCreatableSceneNodeTypeName(SCENE_NODE_OCTREE), "octree");
    EXPECT_EQ(factory->getCreatableSceneNodeTypeName(SCENE_NODE_UNKNOWN), nullptr);
    EXPECT_STREQ(f.scene->getSceneNodeTypeName(SCENE_NODE_CAMERA), "camera");
    EXPECT_EQ(SCENE_NODE_CAMERA, makeFourCC('c', 'a', 'm', '_'));
}

TEST(SceneNodeFactory, NamesAreExactAndSomeKindsMakeNothing)
{
    test::SceneFixture f;
    // The first three names are listed in the table above and still make nothing; "Camera" fails
    // because its case differs from "camera".
    for (const c8* name : {"shadowVolume", "quake3Shader", "text", "Camera", "", "nothing"})
        EXPECT_EQ(f.scene->addSceneNode(name), nullptr) << name;
    EXPECT_EQ(f.scene->addSceneNode(nullptr), nullptr);

    // A camera made by name hangs under the parent given and becomes the active camera.
    ISceneNode* parent = f.addNode();
    ISceneNode* camera = f.scene->addSceneNode("camera", parent);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->getParent(), parent);
    EXPECT_EQ(camera->getReferenceCount(), 2); // its parent's and the active camera's
    EXPECT_EQ(static_cast<ISceneNode*>(f.scene->getActiveCamera()), camera);
}

TEST(SceneNodeFactory, ApplicationFactoriesAreAskedFirst)
{
    test::SceneFixture f;
    struct Own : ISceneNodeFactory
    {
        explicit Own(test::SceneFixture& fixture) : fixture_(fixture) {}
        ISceneNode* addSceneNode(ESceneNodeType type, ISceneNode* parent) override
        {
            // Id 99 marks a node made here; null says that this factory does not make the type.
            return type == SCENE_NODE_CAMERA ? fixture_.addNode(parent, 99) : nullptr;
        }
        ISceneNode* addSceneNode(const c8* name, ISceneNode* parent) override
        {
            return name && std::string(name) == "camera" ? addSceneNode(SCENE_NODE_CAMERA, parent) : nullptr;
        }
        u32 getCreatableSceneNodeTypeCount() const override { return 1; }
        ESceneNodeType getCreatableSceneNodeType(u32) const override { return SCENE_NODE_CAMERA; }
        const c8* getCreatableSceneNodeTypeName(u32) const override { return "camera"; }
        // The type is ignored, so asking for the cube's name gives "mine" here and "cube" from the
        // default factory.
        const c8* getCreatableSceneNodeTypeName(ESceneNodeType) const override { return "mine"; }
        test::SceneFixture& fixture_;
    };
    // The temporary RefPtr is gone after this statement, so the calls below work only if the
    // manager holds a reference of its own.
    f.scene->registerSceneNodeFactory(makeRef<Own>(f).get());
    EXPECT_EQ(f.scene->getSceneNodeFactoryCount(), 2u);
    EXPECT_EQ(f.scene->addSceneNode("camera")->getId(), 99);
    EXPECT_STREQ(f.scene->getSceneNodeTypeName(SCENE_NODE_CUBE), "mine");
}

TEST(AnimatorFactory, ListsTheNineKindsAndAttachesWhatItMakes)
{
    test::SceneFixture f;
    ISceneNodeAnimatorFactory* factory = f.scene->getDefaultAnimatorFactory();
    const c8* const names[] = {"flyCircle", "flyStraight",       "followSpline", "rotation",  "texture",
                               "deletion",  "collisionResponse", "cameraFPS",    "cameraMaya"};
    ASSERT_EQ(factory->getCreatableAnimatorTypeCount(), 9u);
    for (u32 i = 0; i < 9; ++i)
    {
        // These nine types count up from 0 in table order, so an index converts straight into its
        // type.
        EXPECT_EQ(factory->getCreatableAnimatorType(i), EAnimatorType(i));
        EXPECT_STREQ(factory->getCreatableAnimatorTypeName(i), names[i]);
        EXPECT_STREQ(f.scene->getAnimatorTypeName(EAnimatorType(i)), names[i]);
    }
    EXPECT_EQ(factory->getCreatableAnimatorType(12), ANIMATOR_UNKNOWN);
    EXPECT_EQ(factory->getCreatableAnimatorTypeName(9u), nullptr);
    EXPECT_EQ(factory->getCreatableAnimatorTypeName(ANIMATOR_UNKNOWN), nullptr);
    EXPECT_EQ(factory->createSceneNodeAnimator(ANIMATOR_COUNT, nullptr), nullptr);
    EXPECT_EQ(factory->createSceneNodeAnimator(ANIMATOR_UNKNOWN, nullptr), nullptr);
    EXPECT_EQ(factory->createSceneNodeAnimator("CameraFPS", nullptr), nullptr);

    // What an application's factory makes for a target carries the caller's reference and the target's.
    struct Own : ISceneNodeAnimatorFactory
    {
        ISceneNodeAnimator* createSceneNodeAnimator(EAnimatorType, ISceneNode* target) override
        {
            // The new animator's first reference goes to the caller and addAnimator takes a second
            // for the target, which gives the 2 checked below.
            auto* animator = new test::TestAnimator();
            if (target)
                target->addAnimator(animator);
            return animator;
        }
        ISceneNodeAnimator* createSceneNodeAnimator(const c8*, ISceneNode* target) override
        {
            // The name is dropped, so "spin", which the default factory does not list, is made
            // here.
            return createSceneNodeAnimator(ANIMATOR_UNKNOWN, target);
        }
        u32 getCreatableAnimatorTypeCount() const override { return 0; }
        EAnimatorType getCreatableAnimatorType(u32) const override { return ANIMATOR_UNKNOWN; }
        const c8* getCreatableAnimatorTypeName(u32) const override { return nullptr; }
        // Null for a type's name lets the lookup go on to the default factory, which is why the
        // last check still gets "rotation".
        const c8* getCreatableAnimatorTypeName(EAnimatorType) const override { return nullptr; }
    };
    f.scene->registerAnimatorFactory(makeRef<Own>().get());
    ISceneNode* node = f.addNode();
    auto animator = adopt(f.scene->createSceneNodeAnimator("spin", node));
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->getReferenceCount(), 2);
    EXPECT_STREQ(f.scene->getAnimatorTypeName(ANIMATOR_ROTATION), "rotation");
}

} // namespace
} // namespace kel::scene
