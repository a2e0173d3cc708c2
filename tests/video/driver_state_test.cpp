/*
 * Tests the state a null driver starts with and the rules by which its base class changes it:
 * exclusive texture flags, the viewport on a resize, disabled features, lights, named renderers
 * and shader programs read from files. Where a test has to see what reaches a virtual method, it
 * derives a small driver from CNullVideoDriver that records the arguments. Calls then go through
 * an IVideoDriver reference, since an override hides the base class's other overloads of that
 * name, and the records are read from the derived object.
 */
#include "CapturingLogger.h"
#include "DriverTesting.h"
#include "TempDirectory.h"

#include "kel/io/IAttributes.h"

#include <gtest/gtest.h>

namespace kel::video
{
namespace
{

TEST(NullDriver, StartsWithTheDocumentedState)
{
    auto driver = adopt(createNullDriver(nullptr, {640, 480}));
    EXPECT_EQ(driver->getFPS(), 60);
    EXPECT_EQ(driver->getPrimitiveCountDrawn(0), 0u);
    EXPECT_EQ(driver->getDriverType(), DRIVER_NULL);
    EXPECT_EQ(driver->getColorFormat(), R5G6B5);
    EXPECT_EQ(driver->getMaxTextureSize(), core::dimension2du(65536, 65536));
    EXPECT_EQ(driver->getMaxPrimitiveCount(), 0xFFFFFFFFu);
    EXPECT_EQ(driver->getImageLoaderCount(), 11u);
    EXPECT_EQ(driver->getImageWriterCount(), 7u);
    // Eleven readers have the indices 0 to 10, so 11 is the first past the end and gives null. The
    // renderer names below follow the same rule, with 23 as the last valid index.
    EXPECT_EQ(driver->getImageLoader(11), nullptr);
    EXPECT_EQ(driver->getViewPort(), core::recti(0, 0, 640, 480));
    EXPECT_EQ(std::wstring(driver->getName()), L"Keldrith NullDevice");
    EXPECT_EQ(driver->getVendorInfo(), "Not available on this driver.");
    EXPECT_EQ(driver->getShaderProgramServices(), static_cast<IShaderProgramServices*>(driver.get()));
    ASSERT_NE(driver->getMeshTools(), nullptr);
    EXPECT_EQ(driver->getMeshTools()->getPolyCount(static_cast<scene::IMesh*>(nullptr)), 0u);

    const io::IAttributes& limits = driver->getDriverAttributes();
    ASSERT_EQ(limits.getAttributeCount(), 8u);
    EXPECT_EQ(limits.getInt("MaxTextures"), 4);
    EXPECT_EQ(limits.getInt("MaxIndices"), -1);
    EXPECT_EQ(limits.getInt("Version"), 1);

    ASSERT_EQ(driver->getMaterialRendererCount(), 24u);
    EXPECT_STREQ(driver->getMaterialRendererName(0), "solid");
    EXPECT_STREQ(driver->getMaterialRendererName(23), "onetexture_blend");
    EXPECT_EQ(driver->getMaterialRendererName(24), nullptr);
    EXPECT_FALSE(driver->getMaterialRenderer(12)->isTransparent());

    // The 2D material differs from the default in the documented settings only.
    SMaterial expected;
    // The mask switches six flags off in one call; the cast is needed because combining
    // enumerators with | gives an integer.
    expected.setFlag(EMaterialFlag(MATERIAL_FLAG_LIGHTING | MATERIAL_FLAG_ZWRITE_ENABLE | MATERIAL_FLAG_USE_MIP_MAPS |
                                   MATERIAL_FLAG_ZBUFFER | MATERIAL_FLAG_ANTI_ALIASING | MATERIAL_FLAG_BILINEAR_FILTER),
                     false);
    EXPECT_TRUE(driver->getMaterial2D() == expected);

    core::matrix4 moved;
    moved.setTranslation({1, 2, 3});
    driver->setTransform(TRANSFORM_WORLD, moved);
    // The translation set above is not kept: this driver answers with the identity.
    EXPECT_TRUE(driver->getTransform(TRANSFORM_WORLD).isIdentity());
    EXPECT_TRUE(driver->getTransform(TRANSFORM_TEXTURE_3).isIdentity());
}

TEST(NullDriver, TextureCreationFlagsExcludeOnlyWhenSwitchedOnAlone)
{
    auto driver = adopt(createNullDriver(nullptr, {8, 8}));
    // Gathers the seven flag bits from 0x01 to 0x40 into one word, so that a comparison also
    // catches a flag that changed by accident.
    auto flags = [&]
    {
        u32 word = 0;
        for (u32 bit = 1; bit <= 0x40; bit <<= 1)
            word |= driver->getTextureCreationFlag(bit) ? bit : 0;
        return word;
    };
    EXPECT_EQ(flags(), 0x12u);
    driver->setTextureCreationFlag(TEXTURE_ALWAYS_16_BIT, true);
    // Starting from 0x12, switching on 0x01 alone clears 0x02 and leaves the mip-map bit 0x10.
    EXPECT_EQ(flags(), 0x11u);
    driver->setTextureCreationFlag(TEXTURE_CREATE_MIP_MAPS, false);
    EXPECT_EQ(flags(), 0x01u);
    driver->setTextureCreationFlag(TEXTURE_CREATE_MIP_MAPS, true);
    driver->setTextureCreationFlag(TEXTURE_ALWAYS_16_BIT, false);
    // The word is 0x10 here, as switching a flag off does not bring back the 0x02 it displaced.
    // Setting 0x01 and 0x02 together then gives 0x13.
    driver->setTextureCreationFlag(0x03, true);
    EXPECT_EQ(flags(), 0x13u) << "a combination clears nothing";
    // Of the two bits asked for, 0x01 is set and 0x04 is not.
    EXPECT_TRUE(driver->getTextureCreationFlag(0x05)) << "any of the bits";
}

TEST(NullDriver, ResizingKeepsAViewportSmallerThanTheScreen)
{
    struct ViewportDriver : CNullVideoDriver
    {
        ViewportDriver() : CNullVideoDriver(nullptr, {640, 480}) {}
        void setViewPort(const core::recti& area) override { viewPort_ = area; }
    };
    auto driver = makeRef<ViewportDriver>();
    IVideoDriver& d = *driver;
    // The first viewport covers the whole 640 x 480 screen and so grows with it. The one set later
    // is smaller and stays where the caller put it, while the screen and render target sizes still
    // change.
    d.onResize({800, 600});
    EXPECT_EQ(d.getViewPort(), core::recti(0, 0, 800, 600));
    EXPECT_EQ(d.getScreenSize(), core::dimension2du(800, 600));
    d.setViewPort(core::recti(10, 10, 100, 100));
    d.onResize({1024, 768});
    EXPECT_EQ(d.getViewPort(), core::recti(10, 10, 100, 100));
    EXPECT_EQ(d.getCurrentRenderTargetSize(), core::dimension2du(1024, 768));
}

TEST(NullDriver, FeaturesSwitchesLightsAndRenderTargets)
{
    struct TargetDriver : CNullVideoDriver
    {
        TargetDriver() : CNullVideoDriver(nullptr, {8, 8}) {}
        // The overload that selects a buffer ends here, with a null texture for the frame buffer.
        // For the stereo buffer it answers false without arriving, so a single call is recorded.
        bool setRenderTarget(ITexture* texture, bool clearBack, bool clearDepth, SColor color) override
        {
            calls.push_back({texture, clearBack, clearDepth, color.color});
            return true;
        }
        using CNullVideoDriver::setRenderTarget;
        struct Call
        {
            ITexture* texture;
            bool clearBack, clearDepth;
            u32 color;
        };
        std::vector<Call> calls;
    };
    auto driver = makeRef<TargetDriver>();
    IVideoDriver& d = *driver;
    EXPECT_TRUE(d.setRenderTarget(RENDER_TARGET_FRAME_BUFFER, false, true, SColor(7)));
    EXPECT_FALSE(d.setRenderTarget(RENDER_TARGET_STEREO_LEFT_BUFFER));
    ASSERT_EQ(driver->calls.size(), 1u);
    EXPECT_EQ(driver->calls[0].texture, nullptr);
    EXPECT_FALSE(driver->calls[0].clearBack);
    EXPECT_EQ(driver->calls[0].color, 7u);

    EXPECT_TRUE(driver->isFeatureEnabled(FEATURE_VERTEX_BUFFER_OBJECT));
    d.disableFeature(FEATURE_VERTEX_BUFFER_OBJECT);
    EXPECT_FALSE(driver->isFeatureEnabled(FEATURE_VERTEX_BUFFER_OBJECT));
    d.disableFeature(FEATURE_VERTEX_BUFFER_OBJECT, false);
    EXPECT_TRUE(driver->isFeatureEnabled(FEATURE_VERTEX_BUFFER_OBJECT));
    d.disableFeature(EVideoDriverFeature(1000));
    EXPECT_FALSE(driver->isFeatureEnabled(EVideoDriverFeature(1000)));

    SLight light;
    light.Radius = 5;
    EXPECT_EQ(d.addDynamicLight(light), 0);
    EXPECT_EQ(d.addDynamicLight(SLight()), 1);
    EXPECT_EQ(d.getDynamicLight(0).Radius, 5.0f);
    EXPECT_EQ(d.getDynamicLight(2).Radius, SLight().Radius) << "past the count: a default light";
    d.removeAllDynamicLights();
    EXPECT_EQ(d.getDynamicLightCount(), 0u);
}

TEST(NullDriver, RendererTableKeepsTheBuiltInNames)
{
    auto driver = adopt(createNullDriver(nullptr, {8, 8}));
    EXPECT_EQ(driver->addMaterialRenderer(nullptr), -1);
    auto renderer = makeRef<IMaterialRenderer>();
    // The built-in renderers fill 0 to 23, so the first one added gets 24. Its name starts out
    // empty, not null, because null means that no renderer has that index.
    EXPECT_EQ(driver->addMaterialRenderer(renderer.get()), 24);
    EXPECT_STREQ(driver->getMaterialRendererName(24), "");
    EXPECT_EQ(renderer->getReferenceCount(), 2);
    driver->setMaterialRendererName(24, "glow");
    // Index 3 is built in and keeps its name, and 25 is not in use; of the three calls, the one
    // for 24 alone takes effect.
    driver->setMaterialRendererName(3, "renamed");
    driver->setMaterialRendererName(25, "missing");
    EXPECT_STREQ(driver->getMaterialRendererName(24), "glow");
    EXPECT_STREQ(driver->getMaterialRendererName(3), "lightmap_add");
    EXPECT_EQ(driver->getMaterialRenderer(24), renderer.get());
}

/// Records the program texts the file forms hand on.
struct ShaderDriver : CNullVideoDriver
{
    explicit ShaderDriver(io::IFileSystem* fileSystem) : CNullVideoDriver(fileSystem, {8, 8}) {}
    // Returns 30, and the high-level form 31, so that a test can tell which of them was reached,
    // and both from the -1 of a refusal. A missing program is recorded as "(none)" to keep it
    // apart from an empty text.
    s32 addShaderMaterial(const c8* vertex, const c8* pixel, IShaderConstantCallback*, s32, s32) override
    {
        texts = {vertex ? vertex : "(none)", pixel ? pixel : "(none)"};
        return 30;
    }
    s32 addHighLevelShaderMaterial(const c8* vertex, const c8*, s32, const c8* pixel, const c8*, s32,
                                   const c8* geometry, const c8*, s32, EPrimitiveType, EPrimitiveType, u32,
                                   IShaderConstantCallback*, s32, s32, s32) override
    {
        texts = {vertex ? vertex : "(none)", pixel ? pixel : "(none)", geometry ? geometry : "(none)"};
        return 31;
    }
    std::vector<std::string> texts;
};

TEST(NullDriver, ShaderMaterialsAreRefusedAndTheirFilesReadWhole)
{
    test::CapturingLogger log;
    auto nullDriver = adopt(createNullDriver(nullptr, {8, 8}));
    EXPECT_EQ(nullDriver->addShaderMaterial("!!ARBvp1.0"), -1);
    EXPECT_EQ(nullDriver->addHighLevelShaderMaterial("void main() {}"), -1);
    EXPECT_TRUE(log.saw("Shader materials not implemented yet in this driver, sorry."));
    EXPECT_TRUE(log.saw("High level shader materials not available (yet) in this driver, sorry"));

    test::TempDirectory directory;
    const io::path program = directory.write("program.txt", "abc");
    auto fileSystem = adopt(io::createFileSystem());
    auto driver = makeRef<ShaderDriver>(fileSystem.get());
    IVideoDriver& d = *driver;

    // An empty file name means that the material has no such program: null is handed on, and it is
    // not an error.
    EXPECT_EQ(d.addShaderMaterialFromFiles("", program), 30);
    EXPECT_EQ(driver->texts, (std::vector<std::string>{"(none)", "abc"}));

    auto file = adopt(fileSystem->openFile(program));
    // Both stages share one open file, so each read must begin at its start; a second read from
    // where the first ended would give an empty pixel program.
    EXPECT_EQ(d.addHighLevelShaderMaterialFromFiles(file.get(), "main", 0, file.get()), 31);
    EXPECT_EQ(driver->texts, (std::vector<std::string>{"abc", "abc", "(none)"})) << "one file, read twice";

    log.messages.clear();
    EXPECT_EQ(d.addShaderMaterialFromFiles(directory / "missing.txt", directory / "missing too.txt"), -1);
    EXPECT_EQ(log.messages.size(), 1u) << "the pixel program is not opened";
    EXPECT_TRUE(log.saw("Could not open vertex shader program file"));

    // A high-level program that does not open fails the material as an assembly program does.
    driver->texts.clear();
    // The log still holds the message of the previous call, but that one is about the vertex
    // program, so the pixel message can come from this call alone. The empty texts show that the
    // material was not passed on without its pixel stage.
    EXPECT_EQ(d.addHighLevelShaderMaterialFromFiles(program, "main", 0, directory / "missing.txt"), -1);
    EXPECT_TRUE(log.saw("Could not open pixel shader program file"));
    EXPECT_TRUE(driver->texts.empty());
}

} // namespace
} // namespace kel::video
