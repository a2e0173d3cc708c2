/*
 * Drives the whole video driver through its public interface and checks the pixels, buffers and
 * answers that result. The Driver fixture owns a presenter and a driver; a test begins a frame,
 * sets a material or transforms, draws, and then reads the picture through a screen shot or
 * through the image handed to the presenter at the end of the scene. Most drawing tests need no
 * transforms, because clip space equals object space until a test sets some. Random shapes come
 * from generators with fixed seeds, and one test compares the driver with a scene rasterized
 * directly from screen-space records.
 */
#include "video/software/corvid/CCorvidVideoDriver.h"

#include "kel/io/IAttributes.h"
#include "video/image/CImage.h"

#include "../SoftwareDriverTesting.h"
#include "CapturingLogger.h"
#include "CorvidTesting.h"
#include "Images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

namespace kel::video
{
namespace
{

using kel::test::SPresenter;

/// A driver with identity transforms: clip space is object space, the view volume -1 <= x, y, z <= 1.
struct Driver
{
    explicit Driver(core::dimension2d<u32> size = {64, 48}, u8 depthBits = 16, bool stencil = true)
    {
        SDeviceCreationParameters parameters;
        parameters.WindowSize = size;
        parameters.DepthBits = depthBits;
        parameters.StencilBuffer = stencil;
        driver = adopt(new CCorvidVideoDriver(parameters, nullptr, &presenter));
    }

    // Clears both the colour and the depth, so that nothing from an earlier frame can hide or tint
    // what a test draws next.
    void begin(u32 color = 0xFF000000) { driver->beginScene(true, true, SColor(color), SExposedWindowData(), nullptr); }
    u32 pixel(u32 x, u32 y) const
    {
        // The screen shot is a new image, and adopt releases it at the end of the statement, after
        // the pixel has been read. Unlike pixels(), this does not end the scene.
        return adopt(driver->createScreenShot(A8R8G8B8, RENDER_TARGET_FRAME_BUFFER))->getPixel(x, y).color;
    }
    /// The back buffer's pixels.
    const u32* pixels() const { return static_cast<const u32*>(presenterImage()->lock()); }
    // Ends the scene first, since the presenter learns of the image only then. Each call,
    // including those made through pixels(), therefore presents the frame once more.
    IImage* presenterImage() const
    {
        driver->endScene();
        return presenter.shown;
    }
    /// A texture of one colour, 4 x 4.
    ITexture* uniform(u32 color, const c8* name = "uniform")
    {
        auto image = kel::test::makeImage(A8R8G8B8, 4, 4, color);
        return driver->addTextureFromImage(name, image.get(), nullptr);
    }
    /// A material without lighting or culling, drawing with `texture`.
    SMaterial plain(ITexture* texture = nullptr, s32 type = MATERIAL_SOLID) const
    {
        SMaterial material;
        material.Lighting = false;
        material.BackfaceCulling = false;
        material.MaterialType = type;
        material.TextureLayer[0].Texture = texture;
        return material;
    }

    // Declared before the driver, so it is destroyed after it. The driver is given its address and
    // must not outlive it.
    SPresenter presenter;
    RefPtr<CCorvidVideoDriver> driver;
};

// The default depth of 0.5 lies inside the view volume, so a vertex given by x and y alone is not
// cut away by the near or far plane.
SVertex at(f32 x, f32 y, f32 z = 0.5f, u32 color = 0xFFFFFFFF, f32 u = 0.0f, f32 v = 0.0f)
{
    return SVertex(x, y, z, 0, 0, 1, SColor(color), u, v);
}

TEST(CorvidDriver, AnswersWhatItIs)
{
    Driver d;
    IVideoDriver& driver = *d.driver;
    EXPECT_STREQ(driver.getName(), L"Corvid's Video 0.47 beautiful");
    EXPECT_TRUE(driver.getVendorInfo().view().starts_with("Corvid's Video: "));
    EXPECT_EQ(driver.getDriverType(), DRIVER_CORVID);
    EXPECT_EQ(driver.getColorFormat(), A8R8G8B8);
    EXPECT_EQ(driver.getMaxDynamicLightCount(), 8u);
    EXPECT_EQ(driver.getMaxPrimitiveCount(), 0xFFFFFFFFu);
    EXPECT_EQ(driver.getMaxTextureSize(), core::dimension2d<u32>(1024, 1024));
    const io::IAttributes& attributes = driver.getDriverAttributes();
    EXPECT_EQ(attributes.getInt("MaxTextures"), 2);
    EXPECT_EQ(attributes.getInt("MaxIndices"), 0x10000);
    EXPECT_EQ(attributes.getInt("MaxTextureSize"), 1024);
    EXPECT_EQ(attributes.getInt("MaxLights"), 8);
    EXPECT_EQ(attributes.getFloat("MaxTextureLODBias"), 16.0f);
    EXPECT_EQ(attributes.getInt("Version"), 47);

    const std::vector<EVideoDriverFeature> supported = {FEATURE_RENDER_TO_TARGET,
                                                        FEATURE_HARDWARE_TRANSFORM_AND_LIGHTING,
                                                        FEATURE_MULTITEXTURE,
                                                        FEATURE_BILINEAR_FILTER,
                                                        FEATURE_MIP_MAP,
                                                        FEATURE_STENCIL_BUFFER,
                                                        FEATURE_TEXTURE_NON_SQUARE,
                                                        FEATURE_TEXTURE_MATRIX};
    // Goes through the whole enumeration, so a feature reported without being in the list fails
    // just as a missing one does.
    for (u32 feature = 0; feature < FEATURE_COUNT; ++feature)
        EXPECT_EQ(driver.queryFeature(EVideoDriverFeature(feature)),
                  std::find(supported.begin(), supported.end(), feature) != supported.end())
            << feature;
    driver.disableFeature(FEATURE_TEXTURE_NON_SQUARE, true);
    EXPECT_FALSE(driver.queryFeature(FEATURE_TEXTURE_NON_SQUARE));

    // Renderers are looked up below by material type, so there must be exactly one for each
    // built-in type, in the order of the enumeration.
    ASSERT_EQ(driver.getMaterialRendererCount(), u32(MATERIAL_TYPE_COUNT));
    for (s32 type = 0; type < MATERIAL_TYPE_COUNT; ++type)
    {
        SCOPED_TRACE(type);
        // The range test relies on the transparent types from TRANSPARENT_ADD to
        // TRANSPARENT_VERTEX_ALPHA being neighbours in the enumeration. A type inserted between
        // them would be expected to be transparent as well.
        const bool transparent =
            type == MATERIAL_LIGHTMAP_ADD ||
            (type >= MATERIAL_TRANSPARENT_ADD && type <= MATERIAL_TRANSPARENT_VERTEX_ALPHA) ||
            type == MATERIAL_NORMAL_MAP_TRANSPARENT_VERTEX_ALPHA || type == MATERIAL_PARALLAX_MAP_TRANSPARENT_ADD ||
            type == MATERIAL_PARALLAX_MAP_TRANSPARENT_VERTEX_ALPHA || type == MATERIAL_ONETEXTURE_BLEND;
        // These two types still have a renderer, but it reports capability 1 instead of 0.
        const bool unsupported = type == MATERIAL_SPHERE_MAP || type == MATERIAL_NORMAL_MAP_TRANSPARENT_ADD;
        IMaterialRenderer* renderer = driver.getMaterialRenderer(u32(type));
        ASSERT_TRUE(renderer);
        EXPECT_EQ(renderer->isTransparent(), transparent);
        EXPECT_EQ(renderer->getRenderCapability(), unsupported ? 1 : 0);
    }
    EXPECT_STREQ(driver.getMaterialRendererName(MATERIAL_SPHERE_MAP), "sphere_map");
}

TEST(CorvidDriver, BuffersFollowTheParametersAndTheTarget)
{
    // Zero depth bits and no stencil give null buffers. The calls that follow would clear or use
    // them and must cope with their absence.
    Driver none({16, 8}, 0, false);
    EXPECT_EQ(none.driver->getDepthBuffer(), nullptr);
    EXPECT_EQ(none.driver->getStencilBuffer(), nullptr);
    none.begin();
    none.driver->clearZBuffer();
    EXPECT_TRUE(none.driver->setRenderTarget(nullptr, true, true, SColor(0xFF102030)));
    // Without a depth buffer every pixel passes.
    none.driver->setMaterial(none.plain());
    const SVertex quad[4] = {at(-1, -1), at(1, -1), at(1, 1), at(-1, 1)};
    const u16 indices[6] = {0, 1, 2, 0, 2, 3};
    none.driver->drawVertexPrimitiveList(quad, 4, indices, 2, VERTEX_STANDARD, PRIMITIVE_TRIANGLES, INDEX_16_BIT);
    EXPECT_EQ(none.pixel(8, 4), 0xFFFFFFFFu);
    // An opaque black shadow would turn the white pixel black. With no stencil buffer to say where
    // the shadow falls, the call must leave the picture alone.
    none.driver->drawStencilShadow(true, SColor(0xFF000000), SColor(0), SColor(0), SColor(0));
    EXPECT_EQ(none.pixel(8, 4), 0xFFFFFFFFu);

    Driver both({16, 8});
    ICorvidDepthBuffer* depth = both.driver->getDepthBuffer();
    ASSERT_TRUE(depth);
    ASSERT_TRUE(both.driver->getStencilBuffer());
    EXPECT_EQ(depth->getSize(), core::dimension2d<u32>(16, 8));
    // Plants a value that no clear produces, so the next checks can tell whether the depth was
    // touched. The colour-only clear must keep 0.25, and the depth clear must replace it with 0.
    depth->lock()[5] = 0.25f;
    // A back-buffer clear alone leaves the depth.
    EXPECT_TRUE(both.driver->setRenderTarget(nullptr, true, false, SColor(0xFF00FF00)));
    EXPECT_EQ(depth->lock()[5], 0.25f);
    EXPECT_EQ(both.pixel(3, 3), 0xFF00FF00u);
    both.driver->beginScene(false, true, SColor(0), SExposedWindowData(), nullptr);
    EXPECT_EQ(depth->lock()[5], 0.0f);

    ITexture* target = both.driver->addRenderTargetTexture({20, 10}, "target", R5G6B5);
    ASSERT_TRUE(target);
    // The target was asked for as R5G6B5 but comes as A8R8G8B8, the format the driver reports for
    // itself.
    EXPECT_EQ(target->getColorFormat(), A8R8G8B8);
    EXPECT_TRUE(both.driver->setRenderTarget(target, true, true, SColor(0xFF0000FF)));
    EXPECT_EQ(both.driver->getCurrentRenderTargetSize(), core::dimension2d<u32>(20, 10));
    // Read through the pointer taken before the switch, so the depth buffer has to be resized in
    // place. Replacing it would leave such pointers behind.
    EXPECT_EQ(depth->getSize(), core::dimension2d<u32>(20, 10));
    EXPECT_EQ(both.driver->getStencilBuffer()->getSize(), core::dimension2d<u32>(20, 10));
    EXPECT_EQ(both.driver->getViewPort(), core::rect<s32>(0, 0, 20, 10));
}

TEST(CorvidDriver, FramesViewPortAndResize)
{
    Driver d;
    d.begin(0xFFFF0000);
    ITexture* target = d.driver->addRenderTargetTexture({8, 8}, "target", A8R8G8B8);
    ASSERT_TRUE(d.driver->setRenderTarget(target, true, true, SColor(0xFF00FF00)));
    // The back buffer is presented while a texture is the target, and a frame clears the back buffer only.
    d.driver->beginScene(true, false, SColor(0xFF0000FF), SExposedWindowData(), nullptr);
    const core::rect<s32> part(0, 0, 4, 4);
    // The source rectangle is given only in this second call. The presenter must have received it
    // when hadSource is checked after the end of the scene.
    d.driver->beginScene(true, false, SColor(0xFF0000FF), SExposedWindowData(), &part);
    EXPECT_TRUE(d.driver->endScene());
    ASSERT_TRUE(d.presenter.shown);
    EXPECT_EQ(d.presenter.shown->getDimension(), core::dimension2d<u32>(64, 48));
    EXPECT_EQ(d.presenter.shown->getPixel(2, 2).color, 0xFF0000FFu);
    EXPECT_TRUE(d.presenter.hadSource);
    // Texel 9 of a target 8 texels wide is (1, 1). It must still have the green of the target's
    // own clear, not the blue of the frames begun since.
    EXPECT_EQ(static_cast<const u32*>(target->lock())[9], 0xFF00FF00u);
    target->unlock();
    ASSERT_TRUE(d.driver->setRenderTarget(nullptr, false, false, SColor(0)));

    struct Case
    {
        core::rect<s32> asked, kept;
    };
    // The requested rectangle is cut to the 64 x 48 screen. One wholly beyond it shrinks to an
    // empty one at (64, 48). One with its corners exchanged, from (30, 20) to (10, 8), becomes
    // empty at (10, 8), so no width or height turns negative.
    for (const Case& c : {Case{{-10, -5, 5000, 5000}, {0, 0, 64, 48}}, Case{{10, 8, 30, 20}, {10, 8, 30, 20}},
                          Case{{100, 60, 120, 80}, {64, 48, 64, 48}}, Case{{30, 20, 10, 8}, {10, 8, 10, 8}}})
    {
        d.driver->setViewPort(c.asked);
        EXPECT_EQ(d.driver->getViewPort(), c.kept);
    }
    d.driver->setViewPort({0, 0, 64, 48});
    // Odd sizes are rounded up to even ones: 641 becomes 642 and 479 becomes 480. The viewport and
    // the depth buffer must follow the rounded size.
    d.driver->onResize({641, 479});
    EXPECT_EQ(d.driver->getScreenSize(), core::dimension2d<u32>(642, 480));
    EXPECT_EQ(d.presenterImage()->getDimension(), core::dimension2d<u32>(642, 480));
    EXPECT_EQ(d.driver->getViewPort(), core::rect<s32>(0, 0, 642, 480));
    EXPECT_EQ(d.driver->getDepthBuffer()->getSize(), core::dimension2d<u32>(642, 480));
    IImage* before = d.presenterImage();
    // The size is the present one, so nothing may be rebuilt and the image must be the same object
    // as before.
    d.driver->onResize({642, 480});
    EXPECT_EQ(d.presenterImage(), before);

    kel::test::CapturingLogger log;
    // A texture that reports another driver type. Both calls must refuse it with a message,
    // because its contents cannot be taken for this driver's own.
    auto other = makeRef<kel::test::SForeignTexture>(DRIVER_SOFTWARE);
    EXPECT_FALSE(d.driver->setRenderTarget(other.get(), true, true, SColor(0)));
    EXPECT_TRUE(log.has("Fatal Error: Tried to set a texture not owned by this driver."));
    d.driver->draw2DImage(other.get(), core::vector2d<s32>(0, 0), core::rect<s32>(0, 0, 1, 1), nullptr,
                          SColor(0xFFFFFFFF), false);
    EXPECT_TRUE(log.has("Fatal Error: Tried to copy from a surface not owned by this driver."));
}

/// A jittered grid of `columns` x `rows` points in clip space reaching past every side of the view.
std::vector<SVertex> overhangingGrid(u32 columns, u32 rows, std::mt19937& random)
{
    std::uniform_real_distribution<f32> jitter(-0.04f, 0.04f);
    std::vector<SVertex> points;
    for (u32 j = 0; j < rows; ++j)
        for (u32 i = 0; i < columns; ++i)
        {
            // Only inner points are jittered. The outer ones stay at 1.3, beyond the view's edge
            // at 1, so no gap can open at the border. With 8 x 6 points the cells are about 0.37
            // by 0.52 wide, and a shift of 0.04 cannot fold one over.
            const bool inner = i > 0 && j > 0 && i + 1 < columns && j + 1 < rows;
            const f32 x = -1.3f + 2.6f * f32(i) / f32(columns - 1) + (inner ? jitter(random) : 0.0f);
            const f32 y = -1.3f + 2.6f * f32(j) / f32(rows - 1) + (inner ? jitter(random) : 0.0f);
            points.push_back(at(x, y));
        }
    return points;
}

TEST(CorvidDriver, ATriangulationOverhangingTheViewCoversEachPixelOnceInEveryPrimitiveType)
{
    std::mt19937 random(5);
    for (const core::dimension2d<u32> size : {core::dimension2d<u32>(64, 48), core::dimension2d<u32>(37, 23)})
    {
        Driver d(size);
        d.driver->setZWriteOnTransparent(true);
        // Each triangle adds 1 to every channel of a pixel it covers. On a black frame a gap
        // leaves 0, and an edge drawn by both neighbours leaves 2, so only exact coverage gives
        // 0x010101.
        ITexture* texture = d.uniform(0xFF010101);
        const u32 columns = 8, rows = 6;
        const std::vector<SVertex> grid = overhangingGrid(columns, rows, random);

        struct SDraw
        {
            const c8* name;
            std::vector<SVertex> vertices;
            std::vector<u16> indices;
            EPrimitiveType type;
            u32 primitives;
        };
        std::vector<SDraw> draws;
        SDraw list{"list", grid, {}, PRIMITIVE_TRIANGLES, 0};
        SDraw quads{"quads", grid, {}, PRIMITIVE_QUADS, 0};
        for (u16 j = 0; j + 1u < rows; ++j)
            for (u16 i = 0; i + 1u < columns; ++i)
            {
                // Corners of one cell: a and its right neighbour b, then c and e one row further
                // on. Cell 0 has a = 0, b = 1, c = 8 and e = 9, giving the triangles 0 1 9 and 9 8
                // 0 and the quad 0 1 9 8.
                const u16 a = u16(j * columns + i), b = u16(a + 1), c = u16(a + columns), e = u16(c + 1);
                for (u16 k : {a, b, e, e, c, a})
                    list.indices.push_back(k);
                for (u16 k : {a, b, e, c})
                    quads.indices.push_back(k);
            }
        list.primitives = u32(list.indices.size() / 3);
        quads.primitives = u32(quads.indices.size() / 4);
        draws.push_back(list);
        draws.push_back(quads);
        // One strip for each row of cells, drawn as separate calls below.
        for (u16 j = 0; j + 1u < rows; ++j)
        {
            // Eight columns give 16 indices and 2 * 7 = 14 triangles. Row 0 begins 8, 0, 9, 1.
            SDraw strip{"strip", grid, {}, PRIMITIVE_TRIANGLE_STRIP, 2 * (columns - 1)};
            for (u16 i = 0; i < columns; ++i)
            {
                strip.indices.push_back(u16((j + 1) * columns + i));
                strip.indices.push_back(u16(j * columns + i));
            }
            draws.push_back(strip);
        }
        // A long fan around a centre, its rim a many-sided polygon that encloses the view.
        SDraw fan{"fan", {at(0.1f, -0.05f)}, {}, PRIMITIVE_TRIANGLE_FAN, 200};
        for (u32 k = 0; k <= 200; ++k)
        {
            // The remainder makes the last rim point equal the first bit for bit, so the fan
            // closes without a crack. The radius of 1.6 exceeds the distance to a corner of the
            // view, about 1.41, so the rim stays outside.
            const f32 angle = 6.2831853f * f32(k % 200) / 200.0f;
            fan.vertices.push_back(at(1.6f * std::cos(angle), 1.6f * std::sin(angle)));
        }
        for (size_t k = 0; k < fan.vertices.size(); ++k)
            fan.indices.push_back(u16(k));
        draws.push_back(fan);

        // All draws of one name share a frame. The five strips therefore add up to one full
        // covering, and each kind is judged from a black start.
        for (const c8* name : {"list", "quads", "strip", "fan"})
        {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(size.Width));
            d.begin();
            d.driver->setMaterial(d.plain(texture, MATERIAL_TRANSPARENT_ADD));
            for (const SDraw& draw : draws)
                if (std::string_view(draw.name) == name)
                    d.driver->drawVertexPrimitiveList(draw.vertices.data(), u32(draw.vertices.size()),
                                                      draw.indices.data(), draw.primitives, VERTEX_STANDARD, draw.type,
                                                      INDEX_16_BIT);
            const u32* pixels = d.pixels();
            u32 wrong = 0;
            for (u32 i = 0; i < size.Width * size.Height; ++i)
                wrong += (pixels[i] & 0xFFFFFF) != 0x010101;
            EXPECT_EQ(wrong, 0u);
        }
    }
}

TEST(CorvidDriver, ColourBytesBecomeTheirValueTimesTheFloatOneOver255)
{
    // Random gouraud triangles inside the view (w = 1) and four-colour rectangles, against the same shapes handed
    // to the renderers as screen records made by hand: positions through the viewport mapping, each colour byte
    // times the f32 1/255.
    const u32 width = 640, height = 480;
    Driver d({width, height});
    test::SCorvidScene model(width, height);
    auto gouraud = model.renderer(2);
    auto shaded = model.renderer(19);
    // For a width of 640 this gives 319.625 and 319.5, so x = 1 lands on 639.125. The vertical
    // scale is negative because y points up in clip space while rows count downward.
    const f32 scaleX = (f32(width) - 0.75f) * 0.5f, offsetX = f32(width) * 0.5f - 0.5f;
    const f32 scaleY = -(f32(height) - 0.75f) * 0.5f, offsetY = f32(height) * 0.5f - 0.5f;
    auto screen = [&](f32 x, f32 y, SColor c)
    {
        const f32 k = 1.0f / 255.0f;
        const f32 channels[4] = {f32(c.getAlpha()) * k, f32(c.getRed()) * k, f32(c.getGreen()) * k,
                                 f32(c.getBlue()) * k};
        return test::vertex(x * scaleX + offsetX, y * scaleY + offsetY, 1.0f, channels);
    };
    std::mt19937 random(23);
    // Stays short of the view's edges, so no triangle is clipped and the three corners can be
    // compared directly with the hand-made records.
    std::uniform_real_distribution<f32> place(-0.95f, 0.95f);
    // Each number is drawn by a statement of its own (the order of a call's arguments is the compiler's), so
    // that every build draws the same shapes.
    auto anyColor = [&] { return SColor(u32(random())); };
    u32 differ = 0;
    u64 hash = 0xCBF29CE484222325ull;
    for (u32 frame = 0; frame < 4; ++frame)
    {
        std::vector<SVertex> vertices;
        for (u32 i = 0; i < 3 * 40; ++i)
        {
            const f32 x = place(random);
            const f32 y = place(random);
            vertices.push_back(at(x, y, 0.5f, anyColor().color));
        }
        std::vector<u16> indices(vertices.size());
        for (size_t i = 0; i < indices.size(); ++i)
            indices[i] = u16(i);
        d.begin();
        d.driver->setMaterial(d.plain());
        d.driver->drawVertexPrimitiveList(vertices.data(), u32(vertices.size()), indices.data(),
                                          u32(indices.size() / 3), VERTEX_STANDARD, PRIMITIVE_TRIANGLES, INDEX_16_BIT);
        // The model must start from the same black and a cleared depth as the driver's frame,
        // otherwise the comparison would show leftovers of the frame before.
        model.target->fill(SColor(0xFF000000));
        model.depth->clear();
        for (size_t i = 0; i < vertices.size(); i += 3)
        {
            const SVertex* v = &vertices[i];
            gouraud->drawTriangle(screen(v[0].position.X, v[0].position.Y, v[0].color),
                                  screen(v[1].position.X, v[1].position.Y, v[1].color),
                                  screen(v[2].position.X, v[2].position.Y, v[2].color));
        }

        // Corners at normalized coordinates (x - 320) / 320 and (240 - y) / 240; triangles 0 1 2 and 0 2 3.
        std::uniform_int_distribution<s32> column(0, s32(width)), row(0, s32(height));
        for (u32 n = 0; n < 8; ++n)
        {
            // The numbers may come in any order, so the smaller of each pair becomes the left or
            // upper side below. Equal numbers give an empty rectangle, which both sides must treat
            // alike.
            const s32 x0 = column(random), x1 = column(random), y0 = row(random), y1 = row(random);
            const core::rect<s32> area(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
            // A braced list is evaluated from left to right, so the four colours are drawn from
            // the generator in a fixed order.
            const SColor c[4] = {anyColor(), anyColor(), anyColor(), anyColor()};
            d.driver->draw2DRectangle(area, c[0], c[1], c[2], c[3], nullptr);
            auto corner = [&](s32 x, s32 y, SColor color)
            { return screen(f32(x - 320) / 320.0f, f32(240 - y) / 240.0f, color); };
            const core::vector2di& a = area.UpperLeftCorner;
            const core::vector2di& b = area.LowerRightCorner;
            // The driver takes its colours as upper left, upper right, lower left, lower right,
            // while the corners here go round the rectangle. That is why v2 gets c[3] and v3 gets
            // c[2].
            const SCorvidVertex v0 = corner(a.X, a.Y, c[0]), v1 = corner(b.X, a.Y, c[1]);
            const SCorvidVertex v2 = corner(b.X, b.Y, c[3]), v3 = corner(a.X, b.Y, c[2]);
            shaded->drawTriangle(v0, v1, v2);
            shaded->drawTriangle(v0, v2, v3);
        }
        const u32* pixels = d.pixels();
        for (u32 y = 0; y < height; ++y)
            for (u32 x = 0; x < width; ++x)
                differ += pixels[y * width + x] != model.pixel(x, y);
        // The hash is carried from frame to frame, so the single figure at the end stands for all
        // four pictures.
        hash = test::hashWords(pixels, width * height, hash);
    }
    EXPECT_EQ(differ, 0u);
    // This machine's figure: every build and machine must draw the same bytes.
    EXPECT_EQ(hash, 0xe8b4d99a2fbb46dbull) << std::hex << "0x" << hash << "ull";
}

using kel::test::lookAhead;

TEST(CorvidDriver, TransformationsTakeEffectInAnyOrder)
{
    Driver d({32, 32});
    ITexture* white = d.uniform(0xFFFFFFFF);
    const SVertex quad[4] = {at(-0.5f, -0.5f, 2), at(0.5f, -0.5f, 2), at(0.5f, 0.5f, 2), at(-0.5f, 0.5f, 2)};
    const u16 indices[6] = {0, 1, 2, 0, 2, 3};
    // Draws the quad into a fresh black frame with the transforms set at that moment and returns
    // how many pixels it covers.
    auto covered = [&]()
    {
        d.begin();
        d.driver->setMaterial(d.plain(white));
        d.driver->drawVertexPrimitiveList(quad, 4, indices, 2, VERTEX_STANDARD, PRIMITIVE_TRIANGLES, INDEX_16_BIT);
        const u32* pixels = d.pixels();
        u32 n = 0;
        for (u32 i = 0; i < 32 * 32; ++i)
            n += pixels[i] == 0xFFFFFFFF;
        return n;
    };
    // At z = 2 the quad covers a quarter of the view's width and height.
    core::matrix4 world;
    world.setTranslation({0.0f, 0.0f, 0.0f});
    d.driver->setTransform(TRANSFORM_VIEW, core::matrix4());
    d.driver->setTransform(TRANSFORM_WORLD, world);
    lookAhead(*d.driver);
    // The half width is 0.5 / 2 = 0.25 of a view that reaches from -1 to 1, so about 8 of 32
    // pixels each way and 64 in all. The tolerance allows for a row or column more or less at the
    // edges.
    const u32 projected = covered();
    EXPECT_NEAR(f64(projected), 64.0, 20.0);
    // A world set last moves the quad away, a projection set last changes its size.
    world.setTranslation({0.0f, 0.0f, 2.0f});
    // The quad now lies at z = 4, so its half width is 0.125: about 4 pixels each way, 16 in all.
    d.driver->setTransform(TRANSFORM_WORLD, world);
    EXPECT_NEAR(f64(covered()), 16.0, 10.0);
    core::matrix4 wide;
    wide[0] = 2.0f;
    wide[5] = 2.0f;
    d.driver->setTransform(TRANSFORM_VIEW, wide);
    // Doubling x and y at z = 4 brings the half width back to 0.25 and the count back to about 64.
    EXPECT_NEAR(f64(covered()), 64.0, 20.0);
    // The combined matrix must have been rebuilt from the latest three, with the world applied to
    // a vertex first, then the view, then the projection.
    EXPECT_EQ(d.driver->getTransform(ETransformationState(CCorvidVideoDriver::SLOT_WORLD_VIEW_PROJECTION)),
              d.driver->getTransform(TRANSFORM_PROJECTION) * wide * world);
}

TEST(CorvidDriver, AMaterialsTextureMatrixApplies)
{
    Driver d({16, 16});
    // Left half red, right half blue.
    auto image = kel::test::makeImage(A8R8G8B8, 8, 8, 0xFFFF0000);
    // Columns 4 to 7 become blue. Both stretches of texels shown below, 1 to 2 and 5 to 6, keep
    // clear of the border between the colours, so filtering cannot mix them.
    for (u32 y = 0; y < 8; ++y)
        for (u32 x = 4; x < 8; ++x)
            image->setPixel(x, y, SColor(0xFF0000FF));
    ITexture* halves = d.driver->addTextureFromImage("halves", image.get(), nullptr);
    // The quad shows texels 1 to 2 of 8 across and down.
    const SVertex quad[4] = {at(-1, -1, 0.5f, 0xFFFFFFFF, 0.125f, 0.125f), at(1, -1, 0.5f, 0xFFFFFFFF, 0.25f, 0.125f),
                             at(1, 1, 0.5f, 0xFFFFFFFF, 0.25f, 0.25f), at(-1, 1, 0.5f, 0xFFFFFFFF, 0.125f, 0.25f)};
    const u16 indices[6] = {0, 1, 2, 0, 2, 3};
    for (bool shifted : {false, true})
    {
        SCOPED_TRACE(shifted);
        SMaterial material = d.plain(halves);
        if (shifted)
        {
            core::matrix4 shift;
            // The translation of s sits in element 8. The quad's range of 0.125 to 0.25 moves to
            // 0.625 to 0.75, from the red half into the blue one.
            shift[8] = 0.5f; // s' = s + 0.5
            material.TextureLayer[0].setTextureMatrix(shift);
        }
        d.begin();
        d.driver->setMaterial(material);
        d.driver->drawVertexPrimitiveList(quad, 4, indices, 2, VERTEX_STANDARD, PRIMITIVE_TRIANGLES, INDEX_16_BIT);
        const SColor middle(d.pixel(8, 8));
        EXPECT_EQ(middle.getRed() > 200, !shifted);
        EXPECT_EQ(middle.getBlue() > 200, shifted);
    }
}

TEST(CorvidDriver, LightsAndTheAmbientLight)
{
    Driver d({8, 8});
    SMaterial lit = d.plain(d.uniform(0xFFFFFFFF));
    lit.Lighting = true;
    const SVertex quad[4] = {at(-1, -1), at(1, -1), at(1, 1), at(-1, 1)};
    const u16 indices[6] = {0, 1, 2, 0, 2, 3};
    // Begins a new frame for each draw and returns the green of a pixel inside the quad. The
    // lights are grey, so one channel is enough.
    auto draw = [&]()
    {
        d.begin();
        d.driver->setMaterial(lit);
        d.driver->drawVertexPrimitiveList(quad, 4, indices, 2, VERTEX_STANDARD, PRIMITIVE_TRIANGLES, INDEX_16_BIT);
        return SColor(d.pixel(4, 4)).getGreen();
    };
    d.driver->setAmbientLight(SColorf(0.5f, 0.5f, 0.5f, 1.0f));
    // Half of 255 is 127.5, with white texture and no light yet.
    const u32 ambient = draw();
    EXPECT_NEAR(f64(ambient), 127.0, 3.0);
    SLight light;
    light.Type = LIGHT_DIRECTIONAL;
    light.Direction = {0, 0, -1}; // shines along -z, onto the normals (0, 0, 1)
    light.DiffuseColor = SColorf(0.25f, 0.25f, 0.25f, 1.0f);
    light.AmbientColor = SColorf(0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(d.driver->addDynamicLight(light), 0);
    // The light meets the normals head on and adds its full 0.25 to the ambient 0.5, and 0.75 *
    // 255 is about 191. Its own ambient colour is black and adds nothing.
    EXPECT_NEAR(f64(draw()), 191.0, 3.0);
    d.driver->setDynamicLightOn(0, false);
    // There is no light 7. Switching it on must have no effect, while light 0, switched off just
    // before, must stop contributing.
    d.driver->setDynamicLightOn(7, true);
    EXPECT_EQ(draw(), ambient);
    d.driver->setDynamicLightOn(0, true);
    d.driver->removeAllDynamicLights();
    EXPECT_EQ(d.driver->getDynamicLightCount(), 0u);
    EXPECT_EQ(draw(), 0u) << "the ambient light went with the lights";
}

TEST(CorvidDriver, RectanglesLinesAndPixels)
{
    Driver d({640, 480});
    d.begin(0xFF000000);
    d.driver->draw2DRectangle(SColor(0xFF00FF00), core::rect<s32>(10, 10, 20, 20), nullptr);
    d.driver->draw2DRectangle(SColor(0x8000FF00), core::rect<s32>(30, 10, 40, 20), nullptr);
    const core::rect<s32> away(100, 100, 110, 110);
    // The clip does not meet the rectangle, so nothing may be drawn in either. The checks at (0,
    // 0) and (105, 105) look at one pixel of each.
    d.driver->draw2DRectangle(SColor(0xFFFFFFFF), core::rect<s32>(0, 0, 50, 50), &away);
    // Starts left of the screen and is cut at column 0. The end point belongs to the line, so
    // column 10 is red and column 11 is still black.
    d.driver->draw2DLine({-10, 5}, {10, 5}, SColor(0xFFFF0000));
    d.driver->draw2DLine({0, 30}, {5, 30}, SColor(0x00FFFFFF));
    d.driver->drawPixel(600, 400, SColor(0xFF0000FF));
    IImage* frame = d.presenterImage();
    EXPECT_EQ(frame->getPixel(10, 10).color, 0xFF00FF00u);
    // The right and lower sides do not belong to a rectangle: pixel 19 is the last one filled and
    // 20 keeps the background.
    EXPECT_EQ(frame->getPixel(19, 19).color, 0xFF00FF00u);
    EXPECT_EQ(frame->getPixel(20, 20).color, 0xFF000000u);
    // The green is 255 * 129 / 256, about 128 or 0x80. The alpha is stored as given instead of
    // being blended with the 255 below it.
    EXPECT_EQ(frame->getPixel(35, 15).color, 0x80008000u) << "129/256 of the way, alpha 128";
    EXPECT_EQ(frame->getPixel(105, 105).color, 0xFF000000u);
    EXPECT_EQ(frame->getPixel(0, 0).color, 0xFF000000u);
    for (u32 x = 0; x <= 10; ++x)
        EXPECT_EQ(frame->getPixel(x, 5).color, 0xFFFF0000u) << x;
    EXPECT_EQ(frame->getPixel(11, 5).color, 0xFF000000u);
    EXPECT_EQ(frame->getPixel(3, 30).color, 0x00000000u) << "colour kept, alpha 0";
    EXPECT_EQ(frame->getPixel(600, 400).color, 0xFF0000FFu);

    // While a texture is the target, the one-colour calls draw into it as well.
    ITexture* target = d.driver->addRenderTargetTexture({16, 16}, "target", A8R8G8B8);
    ASSERT_TRUE(d.driver->setRenderTarget(target, true, true, SColor(0xFF000000)));
    d.driver->drawPixel(1, 1, SColor(0xFFFFFFFF));
    d.driver->draw2DRectangle(SColor(0xFF00FF00), core::rect<s32>(0, 4, 16, 6), nullptr);
    d.driver->draw2DLine({0, 10}, {15, 10}, SColor(0xFFFF0000));
    // Returns to the back buffer without clearing anything, so the target keeps what was drawn
    // when it is locked and read.
    ASSERT_TRUE(d.driver->setRenderTarget(nullptr, false, false, SColor(0)));
    const u32* texels = static_cast<const u32*>(target->lock());
    EXPECT_EQ(texels[1 * 16 + 1], 0xFFFFFFFFu);
    // Texel (7, 5), in the lower of the two rows that the rectangle from 4 to 6 fills.
    EXPECT_EQ(texels[5 * 16 + 7], 0xFF00FF00u);
    EXPECT_EQ(texels[10 * 16 + 9], 0xFFFF0000u);
    target->unlock();
}

TEST(CorvidDriver, AFourColourRectangleBlendsItsCorners)
{
    Driver d({64, 48});
    d.begin(0xFF000000);
    d.driver->draw2DRectangle(core::rect<s32>(0, 0, 64, 48), SColor(0xFFFF0000), SColor(0xFF00FF00), SColor(0xFF0000FF),
                              SColor(0xFFFFFFFF), nullptr);
    IImage* frame = d.presenterImage();
    // Pixels next to a corner do not lie exactly on it. The colours change by about 4 a column and
    // 5 a row here, so a difference below 16 accepts the corner's colour and still tells the four
    // apart.
    auto near = [](SColor got, SColor want)
    {
        return std::abs(s32(got.getRed()) - s32(want.getRed())) < 16 &&
               std::abs(s32(got.getGreen()) - s32(want.getGreen())) < 16 &&
               std::abs(s32(got.getBlue()) - s32(want.getBlue())) < 16;
    };
    EXPECT_TRUE(near(frame->getPixel(0, 0), SColor(0xFFFF0000)));
    EXPECT_TRUE(near(frame->getPixel(63, 0), SColor(0xFF00FF00)));
    EXPECT_TRUE(near(frame->getPixel(0, 47), SColor(0xFF0000FF)));
    EXPECT_TRUE(near(frame->getPixel(63, 47), SColor(0xFFFFFFFF)));
    // Two gouraud triangles split along the diagonal from red to white.
    EXPECT_TRUE(near(frame->getPixel(32, 24), SColor(0xFFFF8080)));
    // The top row runs from red to green.
    EXPECT_GT(frame->getPixel(16, 0).getRed(), frame->getPixel(48, 0).getRed());
    EXPECT_LT(frame->getPixel(16, 0).getGreen(), frame->getPixel(48, 0).getGreen());
}

TEST(CorvidDriver, StretchedImagesKeepToTheClipAndTheirSamples)
{
    Driver d({16, 16});
    auto image = kel::test::makeImage(A8R8G8B8, 4, 4);
    // Red holds the column and green the row in steps of 60, so each texel has a colour of its own
    // and a wrong sample can be told from its neighbours.
    for (u32 y = 0; y < 4; ++y)
        for (u32 x = 0; x < 4; ++x)
            image->setPixel(x, y, SColor(0xFF000000 | (x * 60) << 16 | (y * 60) << 8));
    d.driver->setTextureCreationFlag(TEXTURE_CREATE_MIP_MAPS, false);
    ITexture* texture = d.driver->addTextureFromImage("ramp", image.get(), nullptr);
    ASSERT_TRUE(texture);
    d.begin(0xFF000000);
    // Doubles the size, so each texel must fill a block of 2 x 2 pixels without blending: pixel
    // (5, 2) shows texel (2, 1).
    d.driver->draw2DImage(texture, core::rect<s32>(0, 0, 8, 8), core::rect<s32>(0, 0, 4, 4), nullptr, nullptr, false);
    IImage* frame = d.presenterImage();
    for (u32 y = 0; y < 8; ++y)
        for (u32 x = 0; x < 8; ++x)
            ASSERT_EQ(frame->getPixel(x, y), image->getPixel(x / 2, y / 2)) << x << ", " << y;

    // Started left of and above the target and clipped: each pixel shows what it would uncut.
    d.begin(0xFF000000);
    const core::rect<s32> clip(0, 0, 3, 16);
    d.driver->draw2DImage(texture, core::rect<s32>(-2, -2, 6, 6), core::rect<s32>(0, 0, 4, 4), &clip, nullptr, false);
    frame = d.presenterImage();
    // The picture starts at -2, so pixel 0 is its third pixel and shows texel 2 / 2 = 1. Pixel (2,
    // 3) likewise shows texel (2, 2). A sampler that restarted at the clip's edge would give texel
    // 0 here.
    EXPECT_EQ(frame->getPixel(0, 0), image->getPixel(1, 1));
    EXPECT_EQ(frame->getPixel(2, 3), image->getPixel(2, 2));
    // Column 3 is the first one outside the clip and keeps the background, though the stretched
    // image reaches on to column 5.
    EXPECT_EQ(frame->getPixel(3, 0).color, 0xFF000000u);
}

TEST(CorvidDriver, ThreeDimensionalLines)
{
    Driver d({32, 32});
    d.begin(0xFF000000);
    // Behind the viewer (z < -1 in clip space) nothing is drawn.
    d.driver->draw3DLine({-0.5f, 0.0f, -2.0f}, {0.5f, 0.0f, -3.0f}, SColor(0xFFFFFFFF));
    const u32* pixels = d.pixels();
    u32 lit = 0;
    for (u32 i = 0; i < 32 * 32; ++i)
        lit += pixels[i] != 0xFF000000;
    EXPECT_EQ(lit, 0u);
    // A line across the view and past both sides, in its own colour.
    d.begin(0xFF000000);
    // Both ends lie outside the view and must be cut back to its sides without changing the
    // colour.
    d.driver->draw3DLine({-2.0f, 0.0f, 0.5f}, {2.0f, 0.0f, 0.5f}, SColor(0xFFFF8000));
    pixels = d.pixels();
    lit = 0;
    for (u32 i = 0; i < 32 * 32; ++i)
        if (pixels[i] != 0xFF000000)
        {
            ++lit;
            EXPECT_EQ(SColor(pixels[i]).getRed(), 255u);
        }
    // About one pixel for each of the 32 columns. The bounds leave room for rounding at the two
    // cut ends, but not for gaps or a line two pixels thick.
    EXPECT_GE(lit, 31u);
    EXPECT_LE(lit, 34u);
}

TEST(CorvidDriver, StencilShadowsShadeInsideTheVolume)
{
    Driver d({32, 32});
    d.begin(0xFFFFFFFF);
    kel::test::drawWallInAShadowVolume(*d.driver, d.plain(d.uniform(0xFFFFFFFF)));
    // White goes 129/256 of the way to black: 255 * 127 / 256 is about 126.5 and is kept as 126,
    // or 0x7E. The shadow's alpha of 0x80 is stored with it.
    d.driver->drawStencilShadow(false, SColor(0x80000000), SColor(0), SColor(0), SColor(0));
    const u32* pixels = d.pixels();
    EXPECT_EQ(pixels[16 * 32 + 16], 0x807E7E7Eu) << "shaded inside: 129/256 of the way to black";
    EXPECT_EQ(pixels[2 * 32 + 2], 0xFFFFFFFFu) << "left outside";
    const u32* stencil = d.driver->getStencilBuffer()->lock();
    for (u32 i = 0; i < 32 * 32; ++i)
        ASSERT_EQ(stencil[i], 0u) << "cleared";

    // Alpha 0 shades nothing, yet the stencil is cleared.
    d.driver->getStencilBuffer()->lock()[40] = 5;
    // The 5 planted above must go even though nothing is shaded, otherwise the next shadow would
    // start from a count left by this one.
    d.driver->drawStencilShadow(false, SColor(0x00000000), SColor(0), SColor(0), SColor(0));
    EXPECT_EQ(d.driver->getStencilBuffer()->lock()[40], 0u);
}

TEST(CorvidDriver, WildGeometryNeverWritesOutsideTheTarget)
{
    std::mt19937 random(3);
    // Values that break careless arithmetic: NaN fails every ordered comparison, infinities
    // survive scaling, 3e9 does not fit a signed 32-bit integer, and the tiny ones give huge
    // quotients when divided by.
    const f32 special[] = {std::numeric_limits<f32>::quiet_NaN(),
                           std::numeric_limits<f32>::infinity(),
                           -std::numeric_limits<f32>::infinity(),
                           1e30f,
                           -1e30f,
                           3e9f,
                           1e-30f,
                           0.0f,
                           -1e-7f};
    // Roughly one number in three is a special value and the rest are ordinary, so that many
    // triangles mix good corners with bad ones and get past the first rejections.
    auto value = [&](f32 range)
    {
        return random() % 3 == 0 ? special[random() % std::size(special)]
                                 : std::uniform_real_distribution<f32>(-range, range)(random);
    };
    // Tiny and odd sizes leave hardly any room: in a single pixel, a span that is one too long is
    // already outside.
    for (const core::dimension2d<u32> size :
         {core::dimension2d<u32>(1, 1), core::dimension2d<u32>(3, 7), core::dimension2d<u32>(17, 5)})
    {
        Driver d(size);
        ITexture* texture = d.uniform(0x80FF8040);
        lookAhead(*d.driver);
        d.driver->setTransform(TRANSFORM_VIEW, core::matrix4());
        d.begin();
        for (s32 type = 0; type < MATERIAL_TYPE_COUNT; ++type)
        {
            SMaterial material = d.plain(texture, type);
            material.TextureLayer[1].Texture = texture;
            // Wireframe and lighting are tied to the type number, so the loop also reaches the
            // line drawing and the lighting with wild values.
            material.Wireframe = type % 7 == 3;
            material.Lighting = type % 2 == 0;
            d.driver->setMaterial(material);
            std::vector<SVertex> vertices;
            for (u32 i = 0; i < 30; ++i)
                vertices.push_back(SVertex(value(4), value(4), value(6), value(1), value(1), value(1),
                                           SColor(u32(random())), value(4), value(4)));
            // Some indices name vertices that do not exist.
            std::vector<u16> indices;
            // Indices run from 0 to 33 for 30 vertices, so 30 to 33 point past the end. The 60
            // indices are enough for 14 primitives of each type, as the largest need, that of
            // quads, is 4 * 14 = 56.
            for (u32 i = 0; i < 60; ++i)
                indices.push_back(u16(random() % 34));
            for (EPrimitiveType primitive : {PRIMITIVE_TRIANGLES, PRIMITIVE_TRIANGLE_STRIP, PRIMITIVE_TRIANGLE_FAN,
                                             PRIMITIVE_QUADS, PRIMITIVE_QUAD_STRIP})
                d.driver->drawVertexPrimitiveList(vertices.data(), u32(vertices.size()), indices.data(), 14,
                                                  VERTEX_STANDARD, primitive, INDEX_16_BIT);
            d.driver->draw3DLine({value(4), value(4), value(6)}, {value(4), value(4), value(6)}, SColor(0xFFFFFFFF));
        }
        // The upper left is moved in by one column and the lower side up by one row. On the 1 x 1
        // target this leaves an empty viewport, and the rectangle drawn next still reaches past
        // the target on all sides.
        d.driver->setViewPort({1, 0, s32(size.Width), s32(size.Height) - 1});
        d.driver->draw2DRectangle(core::rect<s32>(-5, -5, 40, 40), SColor(0xFFFF0000), SColor(0xFF00FF00),
                                  SColor(0xFF0000FF), SColor(0x80FFFFFF), nullptr);
        d.driver->endScene();
    }
    // No pixels are compared, as the shapes have no expected picture. The test passes by getting
    // here, and a write outside the buffers would show as a crash or in a memory checker.
    SUCCEED();
}

} // namespace
} // namespace kel::video
