#include "HookRenderer.h"
#include "OpenGLShaderTesting.h"
#include "kel/scene/CMesh.h"
#include "kel/scene/IMeshSceneNode.h"
#include "kel/scene/ISceneManager.h"

#include <functional>
#include <utility>

using namespace kel;
using namespace kel::video;

namespace
{

using test::expectColor;

class RemovalInsideDrawTest : public test::OpenGLDrawingTest
{
protected:
    void SetUp() override
    {
        OpenGLDrawingTest::SetUp();
        if (!driver_)
            return;
        renderer_ = makeRef<test::HookRenderer>(api()->getMaterialRenderer(MATERIAL_SOLID));
        hooked_ = unlit(MATERIAL_SOLID);
        hooked_.MaterialType = api()->addMaterialRenderer(renderer_.get(), "hooked");
        for (ETransformationState state : {TRANSFORM_VIEW, TRANSFORM_WORLD, TRANSFORM_PROJECTION})
            api()->setTransform(state, core::matrix4());
    }

    /// A quad over the frame in one colour, drawn with `material`, its arrays meant for buffer objects.
    static RefPtr<scene::CMeshBuffer<SVertex>> staticQuad(SColor color, const SMaterial& material)
    {
        return quadBuffer(color, scene::HARDWARE_MAPPING_STATIC, scene::HARDWARE_MAPPING_STATIC, material);
    }

    RefPtr<test::HookRenderer> renderer_;
    SMaterial hooked_;
};

// A renderer that lets a buffer's copy go while the driver draws from it: the draw ends on the buffer objects it
// bound, and the copy goes once it returns.
TEST_F(RemovalInsideDrawTest, AHardwareBufferRemovedWhileItIsDrawnGoesAfterTheDraw)
{
    api()->setMinHardwareBufferVertexCount(0);
    scene::ISceneManager* scene = device_->getSceneManager();
    auto buffer = staticQuad(SColor(0xFFFF0000), hooked_);
    const struct
    {
        const char* what;
        std::function<void()> removal;
    } cases[] = {
        {"removeHardwareBuffer", [&] { api()->removeHardwareBuffer(buffer.get()); }},
        {"removeAllHardwareBuffers", [&] { api()->removeAllHardwareBuffers(); }},
        // A scene manager's destructor lets every buffer of its driver go.
        {"a scene manager copy dropped", [&] { scene->createNewSceneManager(false)->drop(); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(api()->getHardwareBuffer(buffer.get()));
        ASSERT_EQ(buffer->getReferenceCount(), 2) << "the link holds the buffer";
        api()->beginScene(true, true, SColor(0xFF000000));
        bool ran = false;
        renderer_->whenRendered = [&]
        {
            c.removal();
            ran = true;
            EXPECT_EQ(buffer->getReferenceCount(), 2) << "the link being drawn is still there";
        };
        api()->setMaterial(hooked_);
        api()->drawMeshBuffer(buffer.get());
        EXPECT_TRUE(ran);
        expectColor(pixel(Width / 2, Height / 2), 255, 0, 0);
        EXPECT_EQ(buffer->getReferenceCount(), 1) << "the link went when the draw returned";
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        api()->endScene();
    }
}

// Removing the query that runs, from the renderer of the mesh it draws: the query ends on the object it began,
// which goes after it.
TEST_F(RemovalInsideDrawTest, AnOcclusionQueryRemovedWhileItRunsEndsFirst)
{
    if (!api()->queryFeature(FEATURE_OCCLUSION_QUERY))
        GTEST_SKIP() << "the GL counts no samples";
    scene::ISceneManager* scene = device_->getSceneManager();
    auto mesh = makeRef<scene::CMesh>();
    mesh->addMeshBuffer(staticQuad(SColor(0xFF00FF00), hooked_).get());
    mesh->recalculateBoundingBox();
    scene::IMeshSceneNode* node = scene->addMeshSceneNode(mesh.get());
    ASSERT_TRUE(node);
    const auto isQuery = driver_->extensions().glIsQueryARB;
    const auto queriesAlive = [isQuery]
    {
        u32 count = 0;
        for (GLuint name = 1; isQuery && name < 64; ++name)
            count += isQuery(name) ? 1 : 0;
        return count;
    };
    const u32 alive = queriesAlive();
    for (const bool all : {false, true})
    {
        SCOPED_TRACE(all ? "removeAllOcclusionQueries" : "removeOcclusionQuery");
        api()->addOcclusionQuery(node);
        ASSERT_TRUE(node->getAutomaticCulling() & scene::CULLING_OCCLUSION_QUERY);
        api()->beginScene(true, true, SColor(0xFF000000));
        renderer_->whenRendered = [&]
        {
            if (all)
                api()->removeAllOcclusionQueries();
            else
                api()->removeOcclusionQuery(node);
        };
        api()->runOcclusionQuery(node, true);
        EXPECT_FALSE(renderer_->whenRendered) << "the renderer was never asked";
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        EXPECT_EQ(queriesAlive(), alive) << "the query object went after the run";
        EXPECT_FALSE(node->getAutomaticCulling() & scene::CULLING_OCCLUSION_QUERY);
        api()->updateAllOcclusionQueries(true);
        EXPECT_EQ(api()->getOcclusionQueryResult(node), 0xFFFFFFFFu);
        expectColor(pixel(Width / 2, Height / 2), 0, 255, 0);
        api()->endScene();
    }
}

// A texture removed from the cache by a renderer of the draw that uses it, in 3D and in 2D, whether the
// application holds it or not: it stays bound, so the draw is textured, and it leaves the stages once the draw
// returns.
TEST_F(RemovalInsideDrawTest, ATextureRemovedInsideItsDrawStaysBoundToTheEnd)
{
    for (const bool twoD : {false, true})
        for (const bool held : {false, true})
        {
            SCOPED_TRACE(std::string(twoD ? "2D" : "3D") + (held ? ", held" : ", not held"));
            ITexture* texture = plainTexture("red", SColor(0xFFFF0000));
            ASSERT_TRUE(texture);
            RefPtr<ITexture> kept(held ? texture : nullptr);
            const u32 cached = api()->getTextureCount();
            SMaterial material = hooked_;
            material.TextureLayer[0].Texture = texture;
            api()->beginScene(true, true, SColor(0xFF000000));
            bool ran = false;
            auto removal = [&]
            {
                api()->removeTexture(texture);
                ran = true;
            };
            if (twoD)
            {
                // The renderer in force is unset when the 2D draw takes over.
                drawQuad(material, SColor(0xFF0000FF));
                renderer_->whenUnset = removal;
                api()->draw2DImage(texture, core::rect<s32>(0, 0, s32(Width), s32(Height)),
                                   core::rect<s32>(0, 0, 2, 2));
            }
            else
            {
                renderer_->whenSet = removal;
                drawQuad(material);
            }
            EXPECT_TRUE(ran);
            expectColor(pixel(Width / 2, Height / 2), 255, 0, 0);
            EXPECT_EQ(api()->getTextureCount(), cached - 1);
            EXPECT_EQ(driver_->getStageTexture(0), nullptr) << "the stage let it go after the draw";
            if (held)
            {
                EXPECT_EQ(kept->getReferenceCount(), 1) << "nothing of the driver holds it any more";
            }
            // The next draw of the material binds what it names: the held texture again, or nothing.
            material.TextureLayer[0].Texture = kept.get();
            drawQuad(material);
            if (held)
                expectColor(pixel(Width / 2, Height / 2), 255, 0, 0);
            else
                expectColor(pixel(Width / 2, Height / 2), 255, 255, 255);
            api()->endScene();
        }
}

} // namespace
