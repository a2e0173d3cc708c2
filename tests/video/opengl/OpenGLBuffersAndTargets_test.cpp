/*
 * Checks an OpenGL driver by what it really draws: mesh buffers kept in buffer objects, render
 * targets with and without frame buffer objects, several targets at once, and screenshots. One
 * fixture supplies helpers that draw a buffer, ask the GL for a buffer object's size and read a
 * texel back, so results are judged by pixels and GL state as well as by return values. Window
 * pixels are read before the scene ends, and a target's texels after the driver has switched back
 * to the window. Two derived fixtures open the window with other creation parameters. The memory
 * tests repeat one call while refusing a different allocation each round, then compare the
 * driver's state with what it was before.
 */
#include "AllocationCounter.h"
#include "MemoryBudget.h"
#include "OpenGLShaderTesting.h"
#include "kel/scene/CMeshBuffer.h"
#include "video/CNullTexture.h"
#include "video/opengl/COpenGLFBOTexture.h"
#include "video/opengl/COpenGLTexture.h"
#include "video/opengl/SOpenGLBufferLink.h"

#include <new>

using namespace kel;
using namespace kel::video;

namespace
{

using test::expectColor;

// Holds no state of its own; the driver, the log and the pixel readers come from the base fixture.
// The helpers leave the buffer binding and the texture lock released, so tests can call them
// between draws.
class BufferAndTargetTest : public test::OpenGLDrawingTest
{
protected:
    // Draws with all three transforms set to identity, so the vertex positions reach the GL as
    // clip coordinates and no transform left by an earlier draw can move the quad. The material
    // has to be set as well, because drawMeshBuffer is handed only the geometry here.
    void drawBuffer(const scene::IMeshBuffer* buffer)
    {
        for (ETransformationState state : {TRANSFORM_VIEW, TRANSFORM_WORLD, TRANSFORM_PROJECTION})
            api()->setTransform(state, core::matrix4());
        api()->setMaterial(buffer->getMaterial());
        api()->drawMeshBuffer(buffer);
    }

    /// Bytes the GL allocated for a buffer object.
    GLint bufferSize(GLenum target, GLuint name)
    {
        const auto& gl = driver_->extensions();
        // Starts at -1 so that a query the GL rejects, which writes nothing, cannot be mistaken
        // for an empty buffer of size 0.
        GLint size = -1;
        gl.glBindBufferARB(target, name);
        gl.glGetBufferParameterivARB(target, GL_BUFFER_SIZE_ARB, &size);
        // Binding 0 again matters: while a buffer object is bound, the GL reads vertex and index
        // pointers as offsets into it, which would break a later draw from memory.
        gl.glBindBufferARB(target, 0);
        return size;
    }

    /// The texel at (x, y) of a render target, read back through a lock.
    SColor texel(ITexture* texture, u32 x, u32 y)
    {
        // Works only for targets with four bytes per texel. The row offset uses the texture's
        // pitch rather than width times 4, since rows may be padded; the texel (3, 3) lies at 3 *
        // pitch + 12.
        const auto* texels = static_cast<const u8*>(texture->lock(TEXTURE_LOCK_READ_ONLY, 0));
        if (!texels)
            return SColor(0);
        // Copied out before the unlock, after which the locked pointer may no longer be read.
        // memcpy also avoids reading a u32 through a byte pointer that need not be aligned for it.
        u32 value = 0;
        std::memcpy(&value, texels + y * texture->getPitch() + x * 4, 4);
        texture->unlock();
        return SColor(value);
    }
};

TEST_F(BufferAndTargetTest, MeshBuffersDrawFromTheirBufferObjects)
{
    // With the minimum at 0 even a quad of four vertices qualifies for buffer objects; a higher
    // limit could keep such a small mesh in memory and the link would be missing.
    api()->setMinHardwareBufferVertexCount(0);
    auto buffer = quadBuffer(SColor(0xFFFF0000), scene::HARDWARE_MAPPING_STATIC, scene::HARDWARE_MAPPING_STATIC);
    auto* link = static_cast<SOpenGLBufferLink*>(api()->getHardwareBuffer(buffer.get()));
    ASSERT_TRUE(link);
    ASSERT_NE(link->vertexBufferId, 0u);
    ASSERT_NE(link->indexBufferId, 0u);
    // Four vertices of 36 bytes give 144 bytes, and six 16-bit indices give 12. The size is asked
    // of the GL itself, so it shows that the data was really uploaded and not just noted in the
    // link.
    EXPECT_EQ(bufferSize(GL_ARRAY_BUFFER_ARB, link->vertexBufferId), 4 * 36);
    EXPECT_EQ(bufferSize(GL_ELEMENT_ARRAY_BUFFER_ARB, link->indexBufferId), 6 * 2);

    api()->beginScene(true, true, SColor(0xFF000000));
    // A change the mesh buffer did not report stays in memory: the GL's copy is drawn.
    buffer->vertices[0].color = buffer->vertices[1].color = buffer->vertices[2].color = buffer->vertices[3].color =
        SColor(0xFF00FF00);
    drawBuffer(buffer.get());
    expectColor(pixel(32, 32), 255, 0, 0);
    // Reporting the change is what triggers the new upload at the next draw, so the same quad
    // turns from red to green.
    buffer->setDirty(scene::BUFFER_VERTEX);
    drawBuffer(buffer.get());
    expectColor(pixel(32, 32), 0, 255, 0);

    // Fewer vertices reuse the buffer object, more make it grow.
    const GLuint name = link->vertexBufferId;
    // Drops the fourth vertex and the last three of the six indices together, leaving one
    // triangle.
    buffer->vertices.erase(3);
    buffer->indices.erase(3, 3);
    buffer->setDirty();
    drawBuffer(buffer.get());
    EXPECT_EQ(link->vertexBufferId, name);
    // Three vertices need only 108 bytes, yet the recorded size stays at 144: it is the capacity
    // of the buffer object, not the amount in use.
    EXPECT_EQ(link->vertexBufferSize, 4u * 36);
    for (u32 i = 0; i < 3; ++i)
        buffer->vertices.push_back(buffer->vertices[0]);
    buffer->setDirty();
    drawBuffer(buffer.get());
    // Three vertices plus three copies make six, or 216 bytes. That exceeds the 144 allocated, so
    // the buffer has to be allocated anew, and both the link's record and the GL must agree on the
    // new size.
    EXPECT_EQ(link->vertexBufferSize, 6u * 36);
    EXPECT_EQ(bufferSize(GL_ARRAY_BUFFER_ARB, link->vertexBufferId), 6 * 36);
    api()->endScene();
}

TEST_F(BufferAndTargetTest, ASteadyFrameOfBufferObjectsAllocatesNothing)
{
    api()->setMinHardwareBufferVertexCount(0);
    std::vector<RefPtr<scene::CMeshBuffer<SVertex>>> buffers;
    for (u32 i = 0; i < 20; ++i)
        buffers.push_back(
            quadBuffer(SColor(0xFF000000 | (i * 10)), scene::HARDWARE_MAPPING_STATIC, scene::HARDWARE_MAPPING_STATIC));
    // Built outside the frame so that their construction is not counted. Solid and transparent
    // alternate from one buffer to the next, which forces a material change at every draw instead
    // of letting the driver skip it.
    SMaterial materials[2] = {unlit(MATERIAL_SOLID), unlit(MATERIAL_TRANSPARENT_VERTEX_ALPHA)};
    auto frame = [&]
    {
        api()->beginScene(true, true, SColor(0xFF000000));
        for (u32 i = 0; i < buffers.size(); ++i)
        {
            api()->setMaterial(materials[i % 2]);
            api()->setTransform(TRANSFORM_WORLD, core::matrix4());
            api()->drawMeshBuffer(buffers[i].get());
        }
        api()->endScene();
    };
    // The first frame does the one-time work, such as creating the 20 links and uploading their
    // data. The counter starts after it, so only the repeated frame has to get by without
    // allocating.
    frame();
    test::AllocationCounter allocations;
    frame();
    EXPECT_EQ(allocations.count(), 0u);
}

TEST_F(BufferAndTargetTest, ALinkThatMemoryCannotRecordKeepsNothing)
{
    api()->setMinHardwareBufferVertexCount(0);
    auto buffer = quadBuffer(SColor(0xFFFF0000), scene::HARDWARE_MAPPING_STATIC, scene::HARDWARE_MAPPING_STATIC);
    // The link and the driver's record of it: the two blocks taken before the GL is asked for anything.
    for (const size_t single : {size_t(1), size_t(2)})
    {
        SCOPED_TRACE(single);
        // The byte limit of 1 GiB is far above what a link needs, so the refusal comes from the
        // second argument: allocation number 1 in the first round and number 2 in the second.
        test::MemoryBudget budget(size_t(1) << 30, single);
        EXPECT_THROW(api()->getHardwareBuffer(buffer.get()), std::bad_alloc);
        // Lifted before the checks, since the test framework may allocate when it reports a
        // failure.
        budget.lift();
        EXPECT_EQ(budget.refusals(), 1u);
        EXPECT_LE(budget.inUse(), 0) << "the link goes";
        // The one remaining reference is the test's own. A link that grabbed the mesh buffer and
        // then failed to be recorded would leave the count at 2, and the buffer would never be
        // freed.
        EXPECT_EQ(buffer->getReferenceCount(), 1) << "nothing else holds the mesh buffer";
    }
    // The next request makes the link as usual.
    ASSERT_TRUE(api()->getHardwareBuffer(buffer.get()));
}

TEST_F(BufferAndTargetTest, HintsDecideWhatLivesInBufferObjects)
{
    api()->setMinHardwareBufferVertexCount(0);
    auto never = quadBuffer(SColor(0xFFFF0000), scene::HARDWARE_MAPPING_NEVER, scene::HARDWARE_MAPPING_NEVER);
    // With both hints set to never there is nothing to keep in the GL, so the driver returns no
    // link rather than an empty one.
    EXPECT_FALSE(api()->getHardwareBuffer(never.get()));

    auto verticesOnly = quadBuffer(SColor(0xFF0000FF), scene::HARDWARE_MAPPING_STATIC, scene::HARDWARE_MAPPING_NEVER);
    auto* link = static_cast<SOpenGLBufferLink*>(api()->getHardwareBuffer(verticesOnly.get()));
    ASSERT_TRUE(link);
    EXPECT_NE(link->vertexBufferId, 0u);
    // An index id of 0 means the indices stay in memory. The draw below therefore mixes the two
    // sources: vertices from the buffer object, indices through a plain pointer.
    EXPECT_EQ(link->indexBufferId, 0u);
    api()->beginScene(true, true, SColor(0xFF000000));
    drawBuffer(verticesOnly.get());
    expectColor(pixel(10, 40), 0, 0, 255);
    api()->endScene();
}

TEST_F(BufferAndTargetTest, AFailedUploadDrawsFromMemory)
{
    api()->setMinHardwareBufferVertexCount(0);
    auto buffer = quadBuffer(SColor(0xFFFF0000), scene::HARDWARE_MAPPING_DYNAMIC, scene::HARDWARE_MAPPING_DYNAMIC);
    ASSERT_TRUE(api()->getHardwareBuffer(buffer.get()));
    // Switched off after the link exists, so the driver still finds a link but can no longer
    // refresh it. The dirty buffer must then be drawn from memory: yellow shows the current
    // vertices, while red would be the stale copy.
    driver_->extensionsForTesting().setExtension(EXTENSION_ARB_vertex_buffer_object, false);

    api()->beginScene(true, true, SColor(0xFF000000));
    buffer->vertices[0].color = buffer->vertices[1].color = buffer->vertices[2].color = buffer->vertices[3].color =
        SColor(0xFFFFFF00);
    buffer->setDirty();
    drawBuffer(buffer.get());
    expectColor(pixel(32, 32), 255, 255, 0);
    api()->endScene();

    // Without buffer objects no link is made at all.
    auto other = quadBuffer(SColor(0xFFFF0000), scene::HARDWARE_MAPPING_STATIC, scene::HARDWARE_MAPPING_STATIC);
    EXPECT_FALSE(api()->getHardwareBuffer(other.get()));
}

TEST_F(BufferAndTargetTest, FrameBufferTargetsReceiveTheDrawing)
{
    ITexture* target = api()->addRenderTargetTexture(core::dimension2d<u32>(16, 8), "target");
    ASSERT_TRUE(target);
    EXPECT_TRUE(target->isRenderTarget());
    // Tells this path from the fallback that copies the frame, which also answers true to
    // isRenderTarget.
    EXPECT_TRUE(dynamic_cast<COpenGLTexture*>(target)->isFrameBufferObject());

    api()->beginScene(true, true, SColor(0xFF000000));
    ASSERT_TRUE(api()->setRenderTarget(target, true, true, SColor(0xFF0000FF)));
    // Both the reported size and the viewport must follow the target; a viewport left at the
    // window's size would stretch the drawing beyond the 16 x 8 texels.
    EXPECT_EQ(api()->getCurrentRenderTargetSize(), core::dimension2d<u32>(16, 8));
    EXPECT_EQ(api()->getViewPort(), core::rect<s32>(0, 0, 16, 8));
    // The clear opens the colour planes, whatever the last material masked.
    SMaterial masked = unlit(MATERIAL_SOLID);
    // Leaves the GL's colour mask fully closed after the draw. glClear obeys that mask, so unless
    // setRenderTarget opens it first the target would stay blue instead of turning green.
    masked.ColorMask = COLOR_PLANE_NONE;
    drawQuad(masked);
    ASSERT_TRUE(api()->setRenderTarget(target, true, true, SColor(0xFF00FF00)));
    ASSERT_TRUE(api()->setRenderTarget(static_cast<ITexture*>(nullptr), false, false, SColor(0)));
    EXPECT_EQ(api()->getViewPort(), core::rect<s32>(0, 0, s32(Width), s32(Height)));
    expectColor(texel(target, 3, 3), 0, 255, 0);

    // A second target of the same size gets a depth attachment too.
    ITexture* second = api()->addRenderTargetTexture(core::dimension2d<u32>(16, 8), "second");
    ASSERT_TRUE(second);
    ASSERT_TRUE(api()->setRenderTarget(second, true, true, SColor(0xFFFF0000)));
    drawQuad(unlit(MATERIAL_SOLID), SColor(0xFFFFFFFF));
    ASSERT_TRUE(api()->setRenderTarget(static_cast<ITexture*>(nullptr), false, false, SColor(0)));
    // The last texel of the 16 x 8 target, so white here shows that the quad reached the far
    // corner and passed the depth test against the freshly cleared depth buffer.
    expectColor(texel(second, 15, 7), 255, 255, 255);
    api()->endScene();

    // Both share the depth attachment of their size; an unshared request, or another size, gets its own.
    const auto shared = adopt(driver_->obtainDepthTexture(target, true));
    EXPECT_EQ(adopt(driver_->obtainDepthTexture(second, true)), shared);
    EXPECT_NE(adopt(driver_->obtainDepthTexture(second, false)), shared);
    ITexture* other = api()->addRenderTargetTexture(core::dimension2d<u32>(8, 8), "other");
    ASSERT_TRUE(other);
    EXPECT_NE(adopt(driver_->obtainDepthTexture(other, true)), shared);
}

TEST_F(BufferAndTargetTest, RenderTargetRequestsThatCannotBeServed)
{
    test::CapturingLogger log;
    // A texture of another driver class. It has to be turned down before it is treated as an
    // OpenGL texture, both here and by obtainDepthTexture at the end of the test.
    auto foreign = makeRef<CNullTexture>("foreign");
    EXPECT_FALSE(api()->setRenderTarget(foreign.get(), true, true, SColor(0)));
    EXPECT_TRUE(log.has("Fatal Error: Tried to set a texture not owned by this driver."));

    EXPECT_FALSE(api()->setRenderTarget(RENDER_TARGET_RENDER_TEXTURE, true, true, SColor(0)));
    EXPECT_FALSE(api()->setRenderTarget(RENDER_TARGET_MULTIPLE_RENDER_TEXTURES, true, true, SColor(0)));
    EXPECT_TRUE(log.has("For render textures call setRenderTarget with the actual texture as first parameter."));
    EXPECT_FALSE(api()->setRenderTarget(RENDER_TARGET_STEREO_LEFT_BUFFER, false, false, SColor(0)));
    // Forty past the first auxiliary buffer, to cover a value outside the buffers the window
    // offers.
    EXPECT_FALSE(api()->setRenderTarget(ERenderTarget(RENDER_TARGET_AUX_BUFFER_0 + 40), false, false, SColor(0)));
    EXPECT_TRUE(api()->setRenderTarget(RENDER_TARGET_FRAME_BUFFER, false, false, SColor(0)));

    // Beyond the driver's largest texture in either direction: nothing is asked of the GL.
    const u32 largest = api()->getMaxTextureSize().Width;
    for (const core::dimension2d<u32> size :
         {core::dimension2d<u32>(1u << 26, 1u << 26), core::dimension2d<u32>(largest + 1, 8),
          core::dimension2d<u32>(8, largest + 1)})
    {
        // Emptied for each size, so that a message from the round before cannot satisfy the check.
        log.messages.clear();
        EXPECT_EQ(api()->addRenderTargetTexture(size, "huge"), nullptr) << size.Width << " x " << size.Height;
        EXPECT_TRUE(log.has("Could not create render target texture, it is larger than the largest texture."));
        EXPECT_EQ(api()->findTexture("huge"), nullptr);
    }
    EXPECT_NE(api()->addRenderTargetTexture(core::dimension2d<u32>(largest, 8), "widest"), nullptr);
    // An array whose first entry has no texture must be refused before its size is looked at,
    // since the first entry sets the size the others are compared with.
    EXPECT_FALSE(api()->setRenderTarget(core::array<SRenderTarget>{SRenderTarget(nullptr)}, false, false, SColor(0)));
    EXPECT_TRUE(log.has("Missing render texture for MRT."));
    EXPECT_EQ(driver_->obtainDepthTexture(foreign.get(), true), nullptr);
}

TEST_F(BufferAndTargetTest, ATargetTheCacheLetsGoGivesWayToTheWindow)
{
    for (const bool all : {false, true})
    {
        SCOPED_TRACE(all ? "every texture" : "the target");
        ITexture* target = api()->addRenderTargetTexture(core::dimension2d<u32>(16, 8), "target");
        ASSERT_TRUE(target);
        api()->beginScene(true, true, SColor(0xFF000000));
        // The target is current when it is removed, so the driver has to return to the window by
        // itself. The pointer must not be used after the removal; the second round makes a new
        // target under the same name.
        ASSERT_TRUE(api()->setRenderTarget(target, true, true, SColor(0xFF0000FF)));
        if (all)
            api()->removeAllTextures();
        else
            api()->removeTexture(target);
        EXPECT_EQ(api()->getCurrentRenderTargetSize(), core::dimension2d<u32>(Width, Height));
        drawQuad(unlit(MATERIAL_SOLID), SColor(0xFFFF0000));
        expectColor(pixel(Width / 2, Height / 2), 255, 0, 0);
        // Leaving the target touches nothing that is gone.
        EXPECT_TRUE(api()->setRenderTarget(static_cast<ITexture*>(nullptr), false, false, SColor(0)));
        api()->endScene();
    }
}

TEST_F(BufferAndTargetTest, MultipleTargetsTakeOneFragmentOutputEach)
{
    // The shader writes two outputs, so the test needs at least two draw buffers.
    if (driver_->extensions().maxMultipleRenderTargets < 2)
        GTEST_SKIP() << "the GL has one draw buffer";
    ITexture* first = api()->addRenderTargetTexture(core::dimension2d<u32>(8, 8), "first");
    ITexture* second = api()->addRenderTargetTexture(core::dimension2d<u32>(8, 8), "second");
    ITexture* small = api()->addRenderTargetTexture(core::dimension2d<u32>(4, 4), "small");
    ASSERT_TRUE(first && second && small);
    // Output 0 is red and output 1 is yellow. Distinct colours show which output reached which
    // texture, and yellow also makes the second target's colour mask visible.
    const s32 type = api()->addHighLevelShaderMaterial(
        "void main() { gl_Position = ftransform(); }", "main", 0,
        "void main() { gl_FragData[0] = vec4(1.0, 0.0, 0.0, 1.0); gl_FragData[1] = vec4(1.0, 1.0, 0.0, 1.0); }");
    ASSERT_GE(type, 0);

    api()->beginScene(true, true, SColor(0xFF000000));
    // The second target takes only green, whatever the material's mask, which the first draw applies anew.
    const core::array<SRenderTarget> targets{SRenderTarget(first), SRenderTarget(second, COLOR_PLANE_GREEN),
                                             SRenderTarget(small)};
    test::CapturingLogger log;
    ASSERT_TRUE(api()->setRenderTarget(targets, true, true, SColor(0xFF000000)));
    // The 4 x 4 texture does not match the 8 x 8 of the first target. It is reported, but the call
    // still succeeds with the other two.
    EXPECT_TRUE(log.has("Render target texture has wrong size."));
    drawQuad(unlit(type));
    // The same array again only clears.
    ASSERT_TRUE(api()->setRenderTarget(targets, false, false, SColor(0)));
    drawQuad(unlit(type));
    ASSERT_TRUE(api()->setRenderTarget(static_cast<ITexture*>(nullptr), false, false, SColor(0)));
    expectColor(texel(first, 4, 4), 255, 0, 0);
    // Yellow (255, 255, 0) through a mask that lets only green pass, over a target cleared to
    // black, leaves (0, 255, 0). The second draw must keep the mask too, although the same array
    // was set again in between.
    expectColor(texel(second, 4, 4), 0, 255, 0);

    // A one-target array is forgotten when another target is set, so setting it again switches back.
    ASSERT_TRUE(api()->setRenderTarget(core::array<SRenderTarget>{SRenderTarget(first)}, false, false, SColor(0)));
    // Changes the size to 4 x 4, so the 8 x 8 expected afterwards can only come from a real switch
    // back to the array.
    ASSERT_TRUE(api()->setRenderTarget(small, false, false, SColor(0)));
    ASSERT_TRUE(api()->setRenderTarget(core::array<SRenderTarget>{SRenderTarget(first)}, false, false, SColor(0)));
    EXPECT_EQ(api()->getCurrentRenderTargetSize(), core::dimension2d<u32>(8, 8));
    ASSERT_TRUE(api()->setRenderTarget(static_cast<ITexture*>(nullptr), false, false, SColor(0)));
    api()->endScene();
}

TEST_F(BufferAndTargetTest, WithoutFrameBufferObjectsTargetsCopyTheFrame)
{
    // Must come before the targets are made, because the kind of texture is chosen when it is
    // created.
    api()->disableFeature(FEATURE_FRAME_BUFFER_OBJECT);
    // Without frame buffer objects the drawing takes place in the window's frame, so larger
    // requests are reduced. 128 x 128 becomes 64 x 32 and 100 x 20 becomes 64 x 20, while 50 x 20
    // fits and is kept, though neither side is a power of two.
    const struct
    {
        core::dimension2d<u32> asked, given;
    } sizes[] = {{{32, 32}, {32, 32}},
                 {{128, 128}, {64, 32}},
                 {{128, 16}, {64, 16}},
                 {{50, 20}, {50, 20}},
                 {{100, 20}, {64, 20}}};
    u32 number = 0;
    ITexture* target = nullptr;
    for (const auto& size : sizes)
    {
        ITexture* texture = api()->addRenderTargetTexture(size.asked, core::stringc(core::format("plain%u", ++number)));
        ASSERT_TRUE(texture);
        if (!target)
            target = texture;
        EXPECT_EQ(texture->getSize(), size.given) << size.asked.Width << " x " << size.asked.Height;
        EXPECT_TRUE(texture->isRenderTarget());
    }

    api()->beginScene(true, true, SColor(0xFF000000));
    ASSERT_TRUE(api()->setRenderTarget(target, true, true, SColor(0xFF00FF00)));
    // Leaving the target copies the frame into the texture, and only then may the window be
    // cleared. With the order reversed the texel read below would be black instead of green.
    ASSERT_TRUE(api()->setRenderTarget(static_cast<ITexture*>(nullptr), true, true, SColor(0xFF000000)));
    expectColor(texel(target, 1, 1), 0, 255, 0);
    api()->endScene();
}

/// Screenshots of the default double-buffered window and of a single-buffered one.
class ScreenshotTest : public BufferAndTargetTest, public ::testing::WithParamInterface<bool>
{
protected:
    // Only the buffering differs from the base window, so both variants run the same checks. It
    // decides which buffer a screenshot must read: after endScene a double-buffered window has
    // swapped, a single-buffered one has not.
    SDeviceCreationParameters creationParameters() const override
    {
        SDeviceCreationParameters parameters = BufferAndTargetTest::creationParameters();
        parameters.DoubleBuffer = GetParam();
        return parameters;
    }

    /// The frame the screenshots are taken of: red with a green upper half.
    void drawFrame()
    {
        api()->beginScene(true, true, SColor(0xFFC83232));
        api()->draw2DRectangle(SColor(0xFF00FF00), core::rect<s32>(0, 0, s32(Width), s32(Height / 2)));
    }

    // Probes the first and last row of each half. Rows Height / 2 - 1 and Height / 2 lie on either
    // side of the colour border, so an upside-down image or one shifted by a row fails. The
    // tolerance of 8 covers the 5-bit formats, whose steps are 8 wide: 50 cut to five bits is 48.
    static void expectFrame(IImage* image)
    {
        ASSERT_TRUE(image);
        expectColor(image->getPixel(1, 0), 0, 255, 0, 8);
        expectColor(image->getPixel(Width - 1, Height / 2 - 1), 0, 255, 0, 8);
        expectColor(image->getPixel(1, Height / 2), 200, 50, 50, 8);
        expectColor(image->getPixel(Width - 1, Height - 1), 200, 50, 50, 8);
    }
};

TEST_P(ScreenshotTest, ScreenshotsShowTheFrameTopRowFirstInsideASceneAndAfterIt)
{
    // Three finished frames with the same picture come first, then a fourth that is still open, so
    // the buffers the window swaps between have been filled with the expected content.
    for (int frame = 0; frame < 3; ++frame)
    {
        drawFrame();
        api()->endScene();
    }
    drawFrame();
    {
        SCOPED_TRACE("inside the scene");
        expectFrame(adopt(api()->createScreenShot()).get());
    }
    api()->endScene();

    auto shot = adopt(api()->createScreenShot());
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->getColorFormat(), R8G8B8);
    EXPECT_EQ(shot->getDimension(), core::dimension2d<u32>(Width, Height));
    // With the GL turning the rows and without.
    for (const bool packInvert : {true, false})
        for (EColorFormat format : {R8G8B8, A8R8G8B8, R5G6B5, A1R5G5B5})
        {
            SCOPED_TRACE(format);
            // The row order of the result must not depend on this flag: when the GL does not turn
            // the rows, the driver has to do it, since glReadPixels delivers the bottom row first.
            driver_->extensionsForTesting().setExtension(EXTENSION_MESA_pack_invert, packInvert);
            auto image = adopt(api()->createScreenShot(format));
            ASSERT_TRUE(image);
            EXPECT_EQ(image->getColorFormat(), format);
            expectFrame(image.get());
        }
    // Requests that name no readable window buffer give a null image instead of a picture of some
    // other buffer.
    EXPECT_FALSE(adopt(api()->createScreenShot(R8G8B8, RENDER_TARGET_RENDER_TEXTURE)));
    EXPECT_FALSE(adopt(api()->createScreenShot(R8G8B8, RENDER_TARGET_STEREO_BOTH_BUFFERS)));
    EXPECT_FALSE(adopt(api()->createScreenShot(R8G8B8, RENDER_TARGET_STEREO_RIGHT_BUFFER)));
    // The float formats have no image.
    EXPECT_FALSE(adopt(api()->createScreenShot(R32F)));
}

/// A window with an alpha channel, which a clear and blending leave below full alpha.
class AlphaWindowScreenshotTest : public BufferAndTargetTest
{
protected:
    // Asks for alpha in the window's pixel format; the test still checks what the GL granted, as a
    // request alone does not guarantee it.
    SDeviceCreationParameters creationParameters() const override
    {
        SDeviceCreationParameters parameters = BufferAndTargetTest::creationParameters();
        parameters.AlphaChannel = true;
        return parameters;
    }
};

TEST_F(AlphaWindowScreenshotTest, ScreenshotsAreOpaqueWhileTheWindowKeepsItsAlpha)
{
    GLint alphaBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    ASSERT_GT(alphaBits, 0) << "the window has no alpha channel";
    // The clear writes alpha 0 and the half-transparent rectangle is blended over the upper half,
    // so neither half of the back buffer is opaque when the screenshots are taken.
    api()->beginScene(true, true, SColor(0x00C83232));
    api()->draw2DRectangle(SColor(0x8000FF00), core::rect<s32>(0, 0, s32(Width), s32(Height / 2)));
    GLubyte kept[2][4] = {};
    glReadBuffer(GL_BACK);
    // The GL counts rows from the bottom: row 1 lies in the cleared lower half and row Height - 2
    // in the rectangle. In the screenshot rows count from the top, so its row Height - 2 is the
    // red, lower part.
    glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, kept[0]);
    glReadPixels(1, Height - 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, kept[1]);
    EXPECT_EQ(kept[0][3], 0) << "the back buffer keeps the clear's alpha";
    EXPECT_LT(kept[1][3], 255) << "and what blending left";
    for (EColorFormat format : {A8R8G8B8, A1R5G5B5})
    {
        SCOPED_TRACE(format);
        auto shot = adopt(api()->createScreenShot(format));
        ASSERT_TRUE(shot);
        u32 notOpaque = 0;
        // Every pixel is checked, not a sample, and the comparison adds 1 for each that is not
        // opaque. In A1R5G5B5 alpha is a single bit, so a missed pixel reads as fully transparent.
        for (u32 y = 0; y < Height; ++y)
            for (u32 x = 0; x < Width; ++x)
                notOpaque += shot->getPixel(x, y).getAlpha() != 255;
        EXPECT_EQ(notOpaque, 0u);
        expectColor(shot->getPixel(1, Height - 2), 200, 50, 50, 8);
    }
    api()->endScene();
}

// The generator turns the flag into a readable suffix for the test names. The suffixes have to be
// unique and made of letters, digits or underscores, or the test framework rejects them.
INSTANTIATE_TEST_SUITE_P(Window, ScreenshotTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& window)
                         { return window.param ? "DoubleBuffered" : "SingleBuffered"; });

} // namespace

// Each allocation of making a frame-buffer target refused in turn: the call makes the target or throws, and a
// throw leaves the cache, the shared depth buffers, memory and the mip-map flag as they were.
TEST_F(BufferAndTargetTest, ARenderTargetThatRunsOutLeavesTheDriverAsItWas)
{
    if (!api()->queryFeature(FEATURE_FRAME_BUFFER_OBJECT))
        GTEST_SKIP() << "the GL has no frame buffer objects";
    const core::dimension2d<u32> size(16, 8);
    // Built ahead of the loop so that the string's own allocation is not among those being counted
    // and refused.
    const io::path name = "target";
    // The first warms what the driver keeps between calls (the cache's storage, the shared depth list's).
    ITexture* warm = api()->addRenderTargetTexture(size, name);
    ASSERT_TRUE(warm);
    api()->removeTexture(warm);
    u32 throws = 0;
    // Has no fixed upper bound: the loop ends once the refused number lies beyond the last
    // allocation the call makes, seen as a success without refusals. A change in how many
    // allocations are needed therefore requires no edit here.
    for (size_t single = 1;; ++single)
    {
        SCOPED_TRACE(single);
        const u32 textures = api()->getTextureCount();
        // The last lambda empties the captured log, so that messages stored during the call are
        // not taken for memory the driver kept.
        const auto run = test::runRefusing(
            single, [&] { return api()->addRenderTargetTexture(size, name); }, [&] { log_.clear(); });
        EXPECT_TRUE(api()->getTextureCreationFlag(TEXTURE_CREATE_MIP_MAPS)) << "the flag is the application's again";
        if (run.answer)
        {
            // Removed in either case, so the next round starts from the same texture count and the
            // name is free again. Success despite a refusal means the driver coped without that
            // block, and the search goes on.
            api()->removeTexture(run.answer);
            if (run.refusals == 0)
                break;
            continue;
        }
        EXPECT_TRUE(run.threw);
        ++throws;
        EXPECT_EQ(api()->getTextureCount(), textures);
        EXPECT_LE(run.inUse, 0) << "the target and its depth buffer went";
    }
    EXPECT_GT(throws, 0u);
    // A target made after the failures shares no depth buffer that is gone.
    ITexture* first = api()->addRenderTargetTexture(size, "first");
    ITexture* second = api()->addRenderTargetTexture(size, "second");
    ASSERT_TRUE(first && second);
    api()->beginScene(true, true, SColor(0xFF000000));
    // The second target is the one that reuses the depth buffer made for the first. A stale entry
    // in the shared list would show up here, when the target is bound and its depth cleared.
    ASSERT_TRUE(api()->setRenderTarget(second, true, true, SColor(0xFF00FF00)));
    ASSERT_TRUE(api()->setRenderTarget(nullptr, false, false, SColor(0)));
    api()->endScene();
    EXPECT_EQ(texel(second, 1, 1), SColor(0xFF00FF00));
}

// A depth buffer made for the shared list, with each allocation refused in turn: the buffer is listed and handed
// out, or it goes.
TEST_F(BufferAndTargetTest, ADepthBufferThatTheSharedListCannotHoldGoes)
{
    if (!api()->queryFeature(FEATURE_FRAME_BUFFER_OBJECT))
        GTEST_SKIP() << "the GL has no frame buffer objects";
    // Made directly instead of through addRenderTargetTexture, so no depth buffer has been
    // obtained for it and the first request in the loop must create one.
    auto target = makeRef<COpenGLFBOTexture>(core::dimension2d<u32>(8, 8), "target", driver_, COLOR_FORMAT_UNKNOWN);
    for (size_t single = 1;; ++single)
    {
        SCOPED_TRACE(single);
        const auto run = test::runRefusing(single, [&] { return driver_->obtainDepthTexture(target.get(), true); });
        if (ITexture* depth = run.answer)
        {
            // A depth buffer may be handed out only if nothing was refused; one returned after a
            // refusal might be missing from the shared list.
            EXPECT_EQ(run.refusals, 0u);
            // Listed: a second request shares it.
            ITexture* again = driver_->obtainDepthTexture(target.get(), true);
            EXPECT_EQ(again, depth);
            // Each successful obtain gave one reference, so two are dropped. The release from the
            // shared list comes between them, while the reference in depth still keeps the pointer
            // valid.
            again->drop();
            driver_->releaseDepthTexture(depth);
            depth->drop();
            break;
        }
        EXPECT_LE(run.inUse, 0) << "the depth buffer went";
    }
}

// Two targets at once with each allocation refused in turn: the call switches to both, or throws with the window
// still the target.
TEST_F(BufferAndTargetTest, MultipleTargetsThatRunOutLeaveTheTargetAsItWas)
{
    if (!api()->queryFeature(FEATURE_FRAME_BUFFER_OBJECT) || driver_->extensions().maxMultipleRenderTargets < 2)
        GTEST_SKIP() << "the GL draws into one target at a time";
    const core::dimension2d<u32> size(16, 8);
    core::array<SRenderTarget> targets;
    // The targets and the array's storage are ready before the loop, so the refusals hit only the
    // work of switching to them.
    targets.push_back(SRenderTarget(api()->addRenderTargetTexture(size, "first")));
    targets.push_back(SRenderTarget(api()->addRenderTargetTexture(size, "second")));
    ASSERT_TRUE(targets[0].texture && targets[1].texture);
    u32 throws = 0;
    for (size_t single = 1;; ++single)
    {
        SCOPED_TRACE(single);
        const auto run =
            test::runRefusing(single, [&] { return api()->setRenderTarget(targets, false, false, SColor(0)); });
        if (run.answer)
        {
            EXPECT_EQ(api()->getCurrentRenderTargetSize(), size);
            // Back to the window, so the next round has to switch again and a throw can be checked
            // against the window's size. The size is also what tells a half-done switch apart, as
            // the targets are 16 x 8.
            ASSERT_TRUE(api()->setRenderTarget(nullptr, false, false, SColor(0)));
            if (run.refusals == 0)
                break;
            continue;
        }
        ++throws;
        EXPECT_EQ(api()->getCurrentRenderTargetSize(), core::dimension2d<u32>(Width, Height)) << "the window";
    }
    // Guards against a loop that proves nothing: if the switch never allocated, the first round
    // would end it without one failure tested.
    EXPECT_GT(throws, 0u);
}
