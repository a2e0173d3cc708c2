/*
 * Checks the scene node helpers against a recording driver: one test draws nodes with varied
 * material types and collects the render pass current at each `render` call, the other calls
 * `drawDebugData` directly and reads back the boxes and last material the driver kept.
 */
#include "SceneTesting.h"
#include "scene/SceneNodeHelpers.h"

#include <gtest/gtest.h>

#include <vector>

namespace kel::scene
{
namespace
{

/// A node that registers by the transparency of its materials.
class MaterialNode : public test::TestNode
{
public:
    using TestNode::TestNode;
    void registerForRendering() override
    {
        if (!Visible)
            return;
        registerByTransparency(*this, getMaterialCount(), [this](u32 i) { return &materials[i]; });
        ISceneNode::registerForRendering();
    }
};

TEST(SceneNodeHelpers, NodesRegisterForThePassesOfTheirMaterials)
{
    test::SceneFixture f;
    const std::vector<s32> kinds[] = {{}, {0, 1}, {12}, {3, 15, 2}};
    // The driver counts types 0 to 9 as solid and 10 to 19 as transparent, so {3, 15, 2} gives
    // pass 8 once for both solid materials, then 16.
    const std::vector<u32> expected[] = {{}, {8}, {16}, {8, 16}};
    for (u32 k = 0; k < 4; ++k)
    {
        // Drops the previous round's node, whose callback refers to a `passes` vector that no
        // longer exists.
        f.scene->clear();
        auto node = makeRef<MaterialNode>(f.scene->getRootSceneNode(), f.scene.get());
        for (s32 type : kinds[k])
            node->materials.emplace_back().MaterialType = type;
        std::vector<u32> passes;
        node->onRender = [&](test::TestNode&) { passes.push_back(f.scene->getSceneNodeRenderPass()); };
        f.scene->drawAll();
        EXPECT_EQ(passes, expected[k]) << k;
    }
}

TEST(SceneNodeHelpers, DebugDataIsDrawnUnlitAsTheBitsAsk)
{
    test::SceneFixture f;
    test::TestNode* node = f.addNode();
    const core::box3df box(-1, -2, -3, 1, 2, 3);
    drawDebugData(*node, *f.driver, box, nullptr);
    EXPECT_TRUE(f.driver->boxes.empty());

    node->setDebugDataVisible(DEBUG_BOX | DEBUG_NORMALS | DEBUG_WIRE_OVERLAY);
    // Without buffers, the normals and overlay bits have no geometry to work on.
    test::EmptyMesh mesh;
    drawDebugData(*node, *f.driver, box, &mesh);
    // Stops here on a wrong count, since the next lines index the first box.
    ASSERT_EQ(f.driver->boxes.size(), 1u);
    EXPECT_EQ(f.driver->boxes[0].first, box);
    EXPECT_EQ(f.driver->boxes[0].second, video::SColor(0xFFFFFFFF));
    EXPECT_FALSE(f.driver->lastMaterial.Lighting);
    EXPECT_EQ(f.driver->lastMaterial.AntiAliasing, video::ANTI_ALIASING_OFF);
}

} // namespace
} // namespace kel::scene
