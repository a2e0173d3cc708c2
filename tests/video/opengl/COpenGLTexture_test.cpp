/*
 * Follows a GL texture through its life: choice of format and size, upload, locks, mip-map levels,
 * binding to a stage and removal. Tests make a picture, let the driver turn it into a texture and
 * then look at the result by drawing it and reading pixels, by fetching a level straight from the
 * GL, or through a lock. Flags, disabled features and limits are set on the driver before the
 * texture is made, as they shape it at that moment. The tests with refused memory compare the
 * driver's and the GL's state before and after a failure.
 */
#include "MemoryBudget.h"
#include "MemoryFiles.h"
#include "OpenGLFixture.h"

#include "video/image/CImage.h"
#include "video/opengl/COpenGLTexture.h"

#include "kel/core/format.h"

#include <cstring>
#include <functional>

using namespace kel;
using namespace kel::video;

namespace
{

class OpenGLTextureTest : public test::OpenGLDriverTest
{
protected:
    RefPtr<CImage> image(EColorFormat format, u32 width, u32 height, SColor color)
    {
        auto result = makeRef<CImage>(format, core::dimension2d<u32>(width, height));
        result->fill(color);
        return result;
    }

    COpenGLTexture* texture(const char* name, IImage* source)
    {
        // The cast holds because the fixture's driver makes this type of texture. Null stays null
        // through it, which the test with too little memory relies on.
        return static_cast<COpenGLTexture*>(driver_->addTextureFromImage(name, source, nullptr));
    }

    /// Draws the texture at the upper left, unscaled and opaque.
    void show(ITexture* t)
    {
        driver_->beginScene(true, true, SColor(0xFF000000), SExposedWindowData(), nullptr);
        // Draws by the original size, so one texel covers one pixel and pixel(x, y) can be
        // compared with texel x, y even if the GL holds a larger, rounded texture.
        const core::dimension2d<u32>& size = t->getOriginalSize();
        driver_->draw2DImage(t, {0, 0}, core::rect<s32>(0, 0, s32(size.Width), s32(size.Height)), nullptr,
                             SColor(0xFFFFFFFF), false);
    }

    /// The texels of a level of a texture, as GL has them, in 0xAARRGGBB words from the bottom row up.
    static std::vector<u32> levelTexels(const COpenGLTexture* t, GLint level)
    {
        // Binds through the GL directly, without telling the driver, and leaves the texture bound
        // to the active unit.
        glBindTexture(GL_TEXTURE_2D, t->getGLTextureName());
        GLint width = 0, height = 0;
        // The GL is asked for the size of the level, since glGetTexImage writes width x height
        // words and the buffer must hold them all.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
        std::vector<u32> texels(size_t(width) * size_t(height));
        // This pair of format and type packs each texel into one 32-bit word with alpha on top,
        // whatever the byte order of the machine. Four-byte texels also leave no padding between
        // rows at the default alignment.
        glGetTexImage(GL_TEXTURE_2D, level, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, texels.data());
        return texels;
    }
};

TEST_F(OpenGLTextureTest, ColourFormatsFollowTheCreationFlags)
{
    struct Case
    {
        u32 flags;
        EColorFormat source;
        EColorFormat chosen;
    };
    // Unless alpha is ruled out, the 16-bit choice keeps one bit for it, even for an R5G6B5
    // source. With TEXTURE_NO_ALPHA_CHANNEL the 16-bit format becomes R5G6B5 and the 32-bit one
    // R8G8B8.
    const Case cases[] = {
        {TEXTURE_ALWAYS_32_BIT, R8G8B8, A8R8G8B8},
        {TEXTURE_ALWAYS_32_BIT, A1R5G5B5, A8R8G8B8},
        {TEXTURE_OPTIMIZED_FOR_SPEED, R8G8B8, A1R5G5B5},
        {TEXTURE_OPTIMIZED_FOR_SPEED | TEXTURE_NO_ALPHA_CHANNEL, R8G8B8, R5G6B5},
        {TEXTURE_ALWAYS_32_BIT | TEXTURE_NO_ALPHA_CHANNEL, A8R8G8B8, R8G8B8},
        {TEXTURE_ALWAYS_16_BIT, A8R8G8B8, A1R5G5B5},
        {0, R5G6B5, A1R5G5B5},
    };
    u32 n = 0;
    for (const Case& c : cases)
    {
        // The driver keeps its flags from one case to the next, so all five are switched on or off
        // each time.
        for (const u32 flag : {TEXTURE_ALWAYS_16_BIT, TEXTURE_ALWAYS_32_BIT, TEXTURE_OPTIMIZED_FOR_QUALITY,
                               TEXTURE_OPTIMIZED_FOR_SPEED, TEXTURE_NO_ALPHA_CHANNEL})
            driver_->setTextureCreationFlag(flag, (c.flags & flag) != 0);
        const auto source = image(c.source, 4, 4, SColor(0xFFFF0000));
        ITexture* t = texture(core::format("case %u", n++).chars(), source.get());
        EXPECT_EQ(t->getColorFormat(), c.chosen) << n;
        // Whatever the format, red stays red.
        show(t);
        // An exact match is possible because full and zero channels survive any bit depth: 255
        // becomes 31 of 31 in five bits and comes back as 255.
        EXPECT_EQ(pixel(1, 1), SColor(0xFFFF0000)) << n;
    }
}

TEST_F(OpenGLTextureTest, OddRowsOfEveryFormatArriveUnskewed)
{
    driver_->setTextureCreationFlag(TEXTURE_ALWAYS_32_BIT, false);
    for (const u32 flags : {0u, u32(TEXTURE_NO_ALPHA_CHANNEL), u32(TEXTURE_ALWAYS_32_BIT),
                            u32(TEXTURE_ALWAYS_32_BIT | TEXTURE_NO_ALPHA_CHANNEL)})
    {
        driver_->setTextureCreationFlag(TEXTURE_NO_ALPHA_CHANNEL, (flags & TEXTURE_NO_ALPHA_CHANNEL) != 0);
        driver_->setTextureCreationFlag(TEXTURE_ALWAYS_32_BIT, (flags & TEXTURE_ALWAYS_32_BIT) != 0);
        // Three texels make a row of 9 bytes at 24 bits and 6 bytes at 16 bits. With an alignment
        // of 4 the GL expects rows of 12 and 8, so a wrong alignment or pitch shifts the rows
        // after the first.
        const auto source = makeRef<CImage>(R8G8B8, core::dimension2d<u32>(3, 3));
        for (u32 y = 0; y < 3; ++y)
            for (u32 x = 0; x < 3; ++x)
                source->setPixel(x, y, SColor(0xFF, x * 120, y * 120, 0xF8));
        ITexture* t = texture(core::format("odd %u", flags).chars(), source.get());
        // If the size were rounded, the picture would be scaled and the pixels below could not be
        // compared one by one.
        ASSERT_EQ(t->getSize(), core::dimension2d<u32>(3, 3)) << "the GL takes any size";
        show(t);
        for (u32 y = 0; y < 3; ++y)
            for (u32 x = 0; x < 3; ++x)
            {
                const SColor seen = pixel(x, y);
                // The tolerance covers five-bit channels: 240 is kept as 30 of 31 and comes back
                // as about 247.
                EXPECT_NEAR(seen.getRed(), x * 120.0, 8.0) << flags << " at " << x << "," << y;
                EXPECT_NEAR(seen.getGreen(), y * 120.0, 8.0) << flags << " at " << x << "," << y;
            }
    }
}

TEST_F(OpenGLTextureTest, SizesAreRoundedAndLimited)
{
    driver_->disableFeature(FEATURE_TEXTURE_ANY_SIZE, true);
    ITexture* t = texture("640x480", image(A8R8G8B8, 640, 480, SColor(0xFF00FF00)).get());
    EXPECT_EQ(t->getOriginalSize(), core::dimension2d<u32>(640, 480));
    // Each side goes up to the next power of two, 640 to 1024 and 480 to 512, while the original
    // size stays as given. The pitch follows the rounded width: 1024 x 4 = 4096 bytes.
    EXPECT_EQ(t->getSize(), core::dimension2d<u32>(1024, 512));
    EXPECT_EQ(t->getPitch(), 1024u * 4);
    ITexture* one = texture("1x1", image(A8R8G8B8, 1, 1, SColor(0xFF00FF00)).get());
    // 1 is a power of two already and must not be rounded up to 2.
    EXPECT_EQ(one->getSize(), core::dimension2d<u32>(1, 1));

    // The limit halves both sides to keep the proportions: 4096 x 1024 becomes 2048 x 512. The
    // original size reports the reduced picture, not the one handed in. The tall texture checks
    // the same on the other axis.
    driver_->extensionsForTesting().maxTextureSize = 2048;
    ITexture* wide = texture("wide", image(A8R8G8B8, 4096, 1024, SColor(0xFF00FF00)).get());
    EXPECT_EQ(wide->getOriginalSize(), core::dimension2d<u32>(2048, 512));
    ITexture* tall = texture("tall", image(A8R8G8B8, 1024, 4096, SColor(0xFF00FF00)).get());
    EXPECT_EQ(tall->getOriginalSize(), core::dimension2d<u32>(512, 2048));
}

TEST_F(OpenGLTextureTest, LockedTexelsAreUploadedUnlessTheLockWasReadOnly)
{
    ITexture* t = texture("locked", image(A8R8G8B8, 4, 4, SColor(0xFFFF0000)).get());
    auto* texels = static_cast<u32*>(t->lock(TEXTURE_LOCK_READ_ONLY, 0));
    ASSERT_NE(texels, nullptr);
    EXPECT_EQ(texels[0], 0xFFFF0000u);
    // Written on purpose despite the read-only lock, to show that unlocking does not send it to
    // the GL.
    texels[0] = 0xFF0000FF;
    t->unlock();
    show(t);
    EXPECT_EQ(pixel(0, 0), SColor(0xFFFF0000)) << "a read-only lock uploads nothing";

    texels = static_cast<u32*>(t->lock(TEXTURE_LOCK_READ_WRITE, 0));
    // Overwrites all 16 texels, so the result does not depend on what became of the write under
    // the first lock.
    for (u32 i = 0; i < 16; ++i)
        texels[i] = 0xFF00FF00;
    t->unlock();
    show(t);
    EXPECT_EQ(pixel(0, 0), SColor(0xFF00FF00));
    EXPECT_EQ(pixel(3, 3), SColor(0xFF00FF00));
}

TEST_F(OpenGLTextureTest, SoftwareMipMapsGoToTheirOwnTexture)
{
    driver_->disableFeature(FEATURE_MIP_MAP_GENERATION, true);
    auto* a = texture("a", image(A8R8G8B8, 4, 4, SColor(0xFFFF0000)).get());
    auto* b = texture("b", image(A8R8G8B8, 4, 4, SColor(0xFF00FF00)).get());
    ASSERT_TRUE(a->hasMipMaps());
    // Level 1 is 2 x 2 and level 2 is 1 x 1. Averaging a single colour gives that colour again, so
    // the values are exact.
    EXPECT_EQ(levelTexels(a, 1)[0], 0xFFFF0000u);
    EXPECT_EQ(levelTexels(a, 2)[0], 0xFFFF0000u);

    auto* texels = static_cast<u32*>(a->lock(TEXTURE_LOCK_READ_WRITE, 0));
    for (u32 i = 0; i < 16; ++i)
        texels[i] = 0xFF0000FF;
    a->unlock();
    // Another texture is bound where the levels are made.
    driver_->setActiveTexture(0, b);
    // Must bind its own texture before uploading. If it wrote to whatever is bound, the blue
    // levels would end up in b.
    a->regenerateMipMapLevels(nullptr);
    EXPECT_EQ(levelTexels(a, 1)[0], 0xFF0000FFu);
    EXPECT_EQ(levelTexels(b, 1)[0], 0xFF00FF00u) << "the other texture keeps its levels";
}

TEST_F(OpenGLTextureTest, GivenMipMapDataIsUsedLevelByLevel)
{
    driver_->disableFeature(FEATURE_MIP_MAP_GENERATION, true);
    // Levels 1 (2 x 2) and 2 (1 x 1), packed.
    u32 levels[5] = {0xFF111111, 0xFF111111, 0xFF111111, 0xFF111111, 0xFF222222};
    const auto source = image(A8R8G8B8, 4, 4, SColor(0xFFFF0000));
    auto* t = static_cast<COpenGLTexture*>(driver_->addTextureFromImage("data", source.get(), levels));
    // The last of the four words of level 1. Both given greys differ from the red picture, so
    // levels computed from it would be noticed, and so would a wrong step to the fifth word.
    EXPECT_EQ(levelTexels(t, 1)[3], 0xFF111111u);
    EXPECT_EQ(levelTexels(t, 2)[0], 0xFF222222u);
}

TEST_F(OpenGLTextureTest, RemovedTexturesLeaveTheirStage)
{
    // The device's GUI holds the built-in font's texture.
    const u32 before = driver_->getTextureCount();
    ITexture* t = texture("removed", image(A8R8G8B8, 4, 4, SColor(0xFFFF0000)).get());
    driver_->setActiveTexture(0, t);
    ASSERT_EQ(driver_->getStageTexture(0), t);
    // The texture is now held by the stage and by the current material. Removal has to drop both,
    // or the next draw would bind it again from the material.
    SMaterial m;
    m.Lighting = false;
    m.TextureLayer[0].Texture = t;
    driver_->setMaterial(m);
    driver_->removeTexture(t);
    EXPECT_EQ(driver_->getStageTexture(0), nullptr);
    EXPECT_EQ(driver_->getTextureCount(), before);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    // The next draw, with no new material, binds nothing that is gone.
    driver_->draw3DLine({0, 0, 0}, {1, 1, 0}, SColor(0xFFFFFFFF));
    EXPECT_EQ(driver_->getStageTexture(0), nullptr);
}

TEST_F(OpenGLTextureTest, ATextureThatMemoryCannotHoldIsNoneAndLeavesNoStageOrNameBehind)
{
    // Levels made by the driver rather than the GL, so that every large block of the texture is its own.
    driver_->disableFeature(FEATURE_MIP_MAP_GENERATION, true);
    const auto source = image(A8R8G8B8, 256, 256, SColor(0xFF00FF00));
    // Made before any budget applies, so it can serve afterwards to show that the stage still
    // works.
    ITexture* other = texture("other", image(A8R8G8B8, 4, 4, SColor(0xFFFF0000)).get());
    const struct
    {
        const char* what;
        size_t limit;
    } cases[] = {
        // Less than the texture's copy of the picture (256 KiB).
        {"copy", size_t(128) << 10},
        // The copy, but not the first mip-map level (64 KiB), made after the texture is bound.
        {"mip-map level", size_t(256 + 32) << 10},
    };
    const auto namesInUse = []
    {
        // Looks at the names from 1 to 255 only. glIsTexture counts a name once it has been bound,
        // not when it is merely generated.
        u32 count = 0;
        for (GLuint name = 1; name < 256; ++name)
            count += glIsTexture(name) ? 1 : 0;
        return count;
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const u32 textures = driver_->getTextureCount();
        const u32 names = namesInUse();
        // Both cases use the name "big", so an old message would otherwise pass for the new one.
        log_.messages.clear();
        // Declared outside the block, so the budget ends before the checks below, which allocate
        // memory themselves.
        ITexture* made = nullptr;
        {
            // Only blocks past the limit are refused: the GL's own small allocations go on.
            test::MemoryBudget budget(c.limit);
            made = texture("big", source.get());
            EXPECT_GT(budget.refusals(), 0u);
        }
        EXPECT_EQ(made, nullptr) << "no texture without its pixels";
        EXPECT_TRUE(log_.saw("Not enough memory to load file: big"));
        EXPECT_EQ(driver_->getTextureCount(), textures);
        const ITexture* stage = driver_->getStageTexture(0);
        // In the first round the stage may be empty; in the second, show() of the round before has
        // left the other texture there. Both are fine.
        EXPECT_TRUE(stage == nullptr || stage == other) << "no stage holds the texture that failed";
        EXPECT_EQ(namesInUse(), names) << "the GL object goes with the texture";
        // The stage that the texture was bound to takes the next one.
        show(other);
        EXPECT_EQ(driver_->getStageTexture(0), other);
        EXPECT_EQ(pixel(1, 1), SColor(0xFFFF0000));
    }
}

TEST_F(OpenGLTextureTest, RenderTargetLocksKeepThePictureUpright)
{
    const auto source = makeRef<CImage>(A8R8G8B8, core::dimension2d<u32>(2, 2));
    // Red on top and blue below: the rows differ, so a flip shows, and the columns are alike.
    source->setPixel(0, 0, SColor(0xFFFF0000));
    source->setPixel(1, 0, SColor(0xFFFF0000));
    source->setPixel(0, 1, SColor(0xFF0000FF));
    source->setPixel(1, 1, SColor(0xFF0000FF));
    auto* t = texture("target", source.get());
    const std::vector<u32> before = levelTexels(t, 0);
    // Render targets are stored bottom row first; a lock shows them top row first.
    t->setRenderTargetFlag(true);
    const auto* texels = static_cast<const u32*>(t->lock(TEXTURE_LOCK_READ_WRITE, 0));
    ASSERT_NE(texels, nullptr);
    // The picture is 2 wide, so word 2 starts the second stored row. The lock hands out the rows
    // in reverse, which makes it the first texel.
    EXPECT_EQ(texels[0], before[2]);
    t->unlock();
    // Unlocking has to turn the rows back before the upload, or each read-write lock would leave
    // the picture upside down.
    EXPECT_EQ(levelTexels(t, 0), before) << "a read-write lock leaves the picture as it was";
}

TEST_F(OpenGLTextureTest, RenderTargetTexturesAreFlippedByTheirTextureMatrix)
{
    auto* t = texture("flipped", image(A8R8G8B8, 2, 2, SColor(0xFFFF0000)).get());
    t->setRenderTargetFlag(true);
    SMaterial m;
    m.TextureLayer[0].Texture = t;
    driver_->setMaterial(m);
    // The GL reports the texture matrix of the active unit, so unit 0 has to be selected before
    // asking.
    driver_->selectTextureUnit(0);
    GLfloat loaded[16] = {};
    glGetFloatv(GL_TEXTURE_MATRIX, loaded);
    // In a column-major matrix, element 5 scales v and element 13 shifts it, which gives 1 - v:
    // 0.25 becomes 0.75.
    EXPECT_FLOAT_EQ(loaded[5], -1.0f);
    EXPECT_FLOAT_EQ(loaded[13], 1.0f);
    // The flip lives only in the matrix loaded into the GL. The driver's own transform stays
    // untouched, so it cannot gather flips from draw to draw.
    EXPECT_TRUE(driver_->getTransform(TRANSFORM_TEXTURE_0).isIdentity());
}

TEST_F(OpenGLTextureTest, SphereMapsFlipTheMaterialsMatrixOncePerDraw)
{
    auto* t = texture("sphere", image(A8R8G8B8, 2, 2, SColor(0xFFFF0000)).get());
    SMaterial m;
    m.Lighting = false;
    m.MaterialType = MATERIAL_SPHERE_MAP;
    m.TextureLayer[0].Texture = t;
    core::matrix4 scale;
    // A scale other than 1 shows that the flip is combined with the material's matrix and does not
    // replace it: 2 becomes -2.
    scale[5] = 2.0f;
    m.TextureLayer[0].setTextureMatrix(scale);
    const SVertex vertices[3] = {{{0, 0, 0}, {0, 0, 1}, SColor(0xFFFFFFFF), {0, 0}},
                                 {{0.1f, 0, 0}, {0, 0, 1}, SColor(0xFFFFFFFF), {1, 0}},
                                 {{0, 0.1f, 0}, {0, 0, 1}, SColor(0xFFFFFFFF), {0, 1}}};
    const u16 indices[3] = {0, 1, 2};
    // If the flip were written back into the stored matrix, the second draw would load +2 and the
    // sign would change with every draw. The picture itself is not looked at, only the matrix.
    for (u32 draw = 0; draw < 3; ++draw)
    {
        driver_->setMaterial(m);
        driver_->drawVertexPrimitiveList(vertices, 3, indices, 1, VERTEX_STANDARD, PRIMITIVE_TRIANGLES, INDEX_16_BIT);
        driver_->selectTextureUnit(0);
        GLfloat loaded[16] = {};
        glGetFloatv(GL_TEXTURE_MATRIX, loaded);
        EXPECT_FLOAT_EQ(loaded[5], -2.0f) << draw;
        // A reset in between must not flip it twice.
        driver_->draw2DRectangle(SColor(0xFF000000), core::rect<s32>(0, 0, 1, 1), nullptr);
    }
}

TEST_F(OpenGLTextureTest, TexturesOfAnotherDriverAreRefused)
{
    const RefPtr<IVideoDriver> other = adopt(createNullDriver(nullptr, core::dimension2d<u32>(4, 4)));
    ITexture* foreign = other->addTextureFromImage("foreign", image(A8R8G8B8, 4, 4, SColor(0xFFFF0000)).get());
    ASSERT_NE(foreign, nullptr);
    // The texture is of another class, made by a driver without a GL, so binding it as a GL
    // texture would read members it does not have. The refusal must also leave the stage empty and
    // texturing off.
    EXPECT_FALSE(driver_->setActiveTexture(0, foreign));
    EXPECT_EQ(driver_->getStageTexture(0), nullptr);
    EXPECT_TRUE(log_.has("Fatal Error: Tried to set a texture not owned by this driver."));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

} // namespace

// Each allocation of making a texture refused in turn, from an image and from a file (where the line that tells of
// the texture comes after it is made): the answer is a texture or null, and a null answer leaves the cache, the
// stages, the GL's names and memory as they were.
TEST_F(OpenGLTextureTest, ATextureThatRunsOutAfterItWasMadeLeavesNothingBehind)
{
    ITexture* other = texture("other", image(A8R8G8B8, 4, 4, SColor(0xFFFF0000)).get());
    const auto source = image(A8R8G8B8, 16, 16, SColor(0xFF00FF00));
    test::BufferWriteFile written("made.bmp");
    ASSERT_TRUE(static_cast<IVideoDriver*>(driver_)->writeImageToFile(source.get(), &written));
    // Built once outside the lambdas, so making the path is not among the allocations refused.
    const io::path name = "made";
    const auto file = test::readFile(written.bytes, "made.bmp");
    const struct
    {
        const char* what;
        std::function<ITexture*()> make;
    } cases[] = {
        {"from an image", [&] { return driver_->addTextureFromImage(name, source.get(), nullptr); }},
        {"from a file",
         [&]
         {
             // The same file is read in every round, so each load has to start from its beginning.
             file->seek(0);
             return driver_->getTextureFromFile(file.get());
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The first of each warms what the driver keeps between calls (the cache's storage, the logger's).
        ITexture* warm = c.make();
        ASSERT_TRUE(warm);
        // Taken out of the cache again, so the rounds below really make a texture and do not find
        // this one.
        driver_->removeTexture(warm);
        u32 failures = 0;
        // Has no upper bound: the loop ends with the first round that refuses nothing, when the
        // number is past the last allocation of the load. A round may also refuse an allocation
        // and still give a texture; it is removed and the loop goes on.
        for (size_t single = 1;; ++single)
        {
            SCOPED_TRACE(single);
            // Gives each round the same start. After a failure the stage may hold only this
            // texture or none.
            ASSERT_TRUE(driver_->setActiveTexture(0, other));
            const u32 textures = driver_->getTextureCount();
            const auto run = test::runRefusing(single, c.make, [&] { log_.clear(); });
            EXPECT_FALSE(run.threw) << "a texture load answers null when memory runs out";
            if (run.answer)
            {
                driver_->removeTexture(run.answer);
                if (run.refusals == 0)
                    break;
                continue;
            }
            ++failures;
            EXPECT_EQ(driver_->getTextureCount(), textures);
            const ITexture* stage = driver_->getStageTexture(0);
            EXPECT_TRUE(stage == nullptr || stage == other) << "no stage holds the texture that failed";
            EXPECT_LE(run.inUse, 0) << "the texture and its copy of the picture went";
        }
        // Guards against a loop that ends at once without ever having made a load fail.
        EXPECT_GT(failures, 0u);
    }
}

// Each allocation of a lock that needs an image of its own refused in turn (a frame-buffer target's level 0, a
// mip-map level of a 16-bit texture): the lock gives the texels, or null or `std::bad_alloc` with the texture's
// format as it was, and the next lock gives the texels.
TEST_F(OpenGLTextureTest, ALockThatRunsOutLeavesTheTextureAsItWas)
{
    // Forces the 16-bit format for the mip-map case, where locking level 1 needs an image of its
    // own.
    driver_->setTextureCreationFlag(TEXTURE_ALWAYS_16_BIT, true);
    const auto source = image(A1R5G5B5, 8, 8, SColor(0xFFFF0000));
    const struct
    {
        const char* what;
        std::function<ITexture*()> make;
        u32 level;
    } cases[] = {
        {"frame-buffer target",
         [&] {
             return driver_->addRenderTargetTexture({8, 8}, "target", A8R8G8B8);
         },
         0},
        {"mip-map level", [&] { return texture("narrow", source.get()); }, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        u32 failures = 0;
        for (size_t single = 1;; ++single)
        {
            SCOPED_TRACE(single);
            // A new texture for each round: an image kept from an earlier lock could spare
            // allocations and change which one the number refuses.
            ITexture* t = c.make();
            ASSERT_TRUE(t);
            const EColorFormat format = t->getColorFormat();
            const auto run = test::runRefusing(single, [&] { return t->lock(TEXTURE_LOCK_READ_WRITE, c.level); });
            // Whether the lock threw is not checked here, since it may answer null or throw. Both
            // arrive as an empty answer.
            if (run.answer)
                t->unlock();
            else
            {
                ++failures;
                EXPECT_EQ(t->getColorFormat(), format);
                // Runs without refusals, so it has to succeed. This shows that the failed lock
                // left nothing half done, such as a level still marked as locked.
                EXPECT_TRUE(t->lock(TEXTURE_LOCK_READ_WRITE, c.level)) << "the next lock is whole";
                t->unlock();
            }
            // Comes before the break, so the texture of the last round is removed as well.
            driver_->removeTexture(t);
            if (run.refusals == 0)
                break;
        }
        EXPECT_GT(failures, 0u);
    }
}
