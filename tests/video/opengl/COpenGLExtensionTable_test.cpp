/*
 * Checks how the extension table is filled, with no window or GL context behind it. Plain
 * functions answer the GL queries from one global record of strings, limits, a pending error and a
 * look-up switch. A test changes that record first and then reads a new table from it, so the
 * order matters: a table shows the record as it stood when it was read. The last test hands the
 * same functions to a whole driver, which does its reading while it is constructed.
 */
#include "OpenGLFixture.h"

#include "CapturingLogger.h"
#include "kel/io/IAttributes.h"
#include "video/opengl/COpenGLExtensionTable.h"

#include <map>
#include <string>

using namespace kel;
using namespace kel::video;

namespace
{

/// A GL that exists only in memory: its strings, limits and the error its GLSL query raises.
struct FakeGL
{
    const char* version = "2.1 Fake";
    const char* extensions = "";
    const char* shadingLanguage = "1.20";
    bool shadingLanguageUnknown = false;
    std::map<GLenum, GLint> integers;
    /// Single floats; any other float query answers the range 1 to 1.
    std::map<GLenum, GLfloat> floats;
    // Raised by fakeString, handed out and cleared by fakeError. It stays pending until someone
    // asks, as a GL error does.
    GLenum pendingError = GL_NO_ERROR;
    /// A look-up that, like GLX, answers for any name.
    bool answersEveryName = true;
};

// Global because the GL signatures of the query functions leave no room for a context argument.
FakeGL fake;

// Lends its address as a non-null entry point. Tests only compare such pointers with null; calling
// one through a signature with arguments would be undefined behaviour.
void unused() {}

const GLubyte* fakeString(GLenum name)
{
    const char* text = nullptr;
    switch (name)
    {
    case GL_VERSION:
        text = fake.version;
        break;
    case GL_EXTENSIONS:
        text = fake.extensions;
        break;
    case GL_SHADING_LANGUAGE_VERSION:
        // A GL that does not know the enum answers null and leaves an error behind. Both signs are
        // given here, so the reader may go by either.
        if (fake.shadingLanguageUnknown)
            fake.pendingError = GL_INVALID_ENUM;
        else
            text = fake.shadingLanguage;
        break;
    case GL_RENDERER:
        text = "fake renderer";
        break;
    case GL_VENDOR:
        text = "fake vendor";
        break;
    }
    return reinterpret_cast<const GLubyte*>(text);
}

void fakeIntegers(GLenum name, GLint* values)
{
    // A limit that no test has set reads as 0, and one value at most is written whatever the name.
    const auto found = fake.integers.find(name);
    *values = found == fake.integers.end() ? 0 : found->second;
}

void fakeFloats(GLenum name, GLfloat* values)
{
    // A set name fills values[0] alone and leaves values[1] as the caller had it. Any other name
    // fills two floats, so the caller needs room for both.
    if (const auto found = fake.floats.find(name); found != fake.floats.end())
    {
        values[0] = found->second;
        return;
    }
    values[0] = 1.0f;
    values[1] = 1.0f;
}

GLenum fakeError()
{
    // Copy, clear, then answer: a second call in a row gives GL_NO_ERROR, and an old error cannot
    // be blamed on a later query.
    const GLenum error = fake.pendingError;
    fake.pendingError = GL_NO_ERROR;
    return error;
}

// The name is ignored, so a table finds either all its entry points here or none. What it keeps
// then depends on its own checks of version and extensions.
void* fakeProcAddress(const c8*) { return fake.answersEveryName ? reinterpret_cast<void*>(&unused) : nullptr; }

const SOpenGLQueries fakeQueries = {fakeString, fakeIntegers, fakeFloats, fakeError, fakeProcAddress};

class OpenGLExtensionTableTest : public ::testing::Test
{
protected:
    // The record outlives a test, so without this reset one test's version and limits would leak
    // into the next.
    void SetUp() override { fake = FakeGL(); }

    COpenGLExtensionTable read()
    {
        COpenGLExtensionTable table;
        table.initExtensions(false, fakeQueries);
        return table;
    }

    // Gathers the lines of successive reads, so a test clears it before looking for what a later
    // read says.
    test::CapturingLogger log_;
};

// The enum and the name array run in parallel: an entry added to only one of them shifts the names
// behind it. Index 246 is checked on both sides, the others pin single points along the lists.
TEST_F(OpenGLExtensionTableTest, TableCounts)
{
    EXPECT_STREQ(openGLExtensionNames[0], "GL_3DFX_multisample");
    EXPECT_STREQ(openGLExtensionNames[EXTENSION_FfdMaskSGIX], "GL_FfdMaskSGIX");
    EXPECT_EQ(u32(EXTENSION_FfdMaskSGIX), 246u);
    EXPECT_EQ(u32(EXTENSION_MESA_ycbcr_texture), 268u);
    EXPECT_STREQ(openGLExtensionNames[409], "GL_NVX_gpu_memory_info");
    EXPECT_STREQ(openGLEntryPointNames[0], "glActiveTextureARB");
    EXPECT_STREQ(openGLEntryPointNames[120], "glBlendEquation");
}

TEST_F(OpenGLExtensionTableTest, VersionsCountTheFirstMinorDigit)
{
    struct Case
    {
        const char* text;
        u16 version;
    };
    // The number is major x 100 plus the first digit after the dot. So "1.20" gives 100 + 2 = 102,
    // the same as "1.2", and "1.10" gives 101. Empty and null text give 0.
    const Case cases[] = {{"1.1", 101},         {"1.2", 102}, {"1.20", 102}, {"1.10", 101},
                          {"2.1 Mesa 23", 201}, {"4.6", 406}, {"", 0},       {nullptr, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(COpenGLExtensionTable::parseVersion(c.text), c.version) << (c.text ? c.text : "null");

    // The message changes between 101 and 102, so 1.2 itself already counts as good enough.
    fake.version = "1.1";
    EXPECT_EQ(read().glVersion, 101);
    EXPECT_TRUE(log_.has("OpenGL driver version is not 1.2 or better."));
    log_.clear();
    fake.version = "1.2";
    EXPECT_EQ(read().glVersion, 102);
    EXPECT_TRUE(log_.has("OpenGL driver version is 1.2 or better."));
}

TEST_F(OpenGLExtensionTableTest, ExtensionsAreMatchedWordByWord)
{
    fake.extensions = "GL_ARB_multitexture";
    EXPECT_TRUE(read().has(EXTENSION_ARB_multitexture));
    // A plain substring search would find GL_ARB_multitexture inside the longer second word. The
    // other two names stand first and last, where a space is missing on one side.
    fake.extensions = "GL_EXT_bgra GL_ARB_multitexture_extra GL_NVX_gpu_memory_info";
    const COpenGLExtensionTable table = read();
    EXPECT_TRUE(table.has(EXTENSION_EXT_bgra));
    EXPECT_TRUE(table.has(EXTENSION_NVX_gpu_memory_info));
    EXPECT_FALSE(table.has(EXTENSION_ARB_multitexture));
}

TEST_F(OpenGLExtensionTableTest, ShininessAndSpotExponentReachFurtherWithTheirExtension)
{
    fake.floats = {{GL_MAX_SHININESS_NV, 1000.0f}, {GL_MAX_SPOT_EXPONENT_NV, 500.0f}};
    // The GL would answer 1000 and 500 already, but without the extension the limits stay at 128.
    const COpenGLExtensionTable plain = read();
    EXPECT_EQ(plain.maxShininess, 128.0f);
    EXPECT_EQ(plain.maxSpotExponent, 128.0f);
    fake.extensions = "GL_NV_light_max_exponent";
    const COpenGLExtensionTable extended = read();
    EXPECT_EQ(extended.maxShininess, 1000.0f);
    EXPECT_EQ(extended.maxSpotExponent, 500.0f);
}

TEST_F(OpenGLExtensionTableTest, TextureUnitsAreHeldToFour)
{
    fake.extensions = "GL_ARB_multitexture";
    fake.integers[GL_MAX_TEXTURE_UNITS] = 8;
    COpenGLExtensionTable table = read();
    EXPECT_EQ(table.maxSupportedTextures, 8);
    EXPECT_EQ(table.maxTextureUnits, 4);
    EXPECT_TRUE(table.multiTexture);

    // Counts past 255 do not wrap to a small number.
    fake.integers[GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS] = 256;
    // 256 is one more than eight bits hold and would become 0.
    EXPECT_EQ(read().maxSupportedTextures, 255);

    // With the combined count back at 0, the single fixed-function unit decides.
    fake.integers[GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS] = 0;
    fake.integers[GL_MAX_TEXTURE_UNITS] = 1;
    log_.clear();
    table = read();
    EXPECT_FALSE(table.multiTexture);
    EXPECT_TRUE(log_.has("Warning: OpenGL device only has one texture unit. Disabling multitexturing."));

    // Enough units this time, but no entry points: multitexturing is off for another reason, with
    // another message.
    fake.integers[GL_MAX_TEXTURE_UNITS] = 4;
    fake.answersEveryName = false;
    log_.clear();
    table = read();
    EXPECT_FALSE(table.multiTexture);
    EXPECT_TRUE(log_.has("Failed to load OpenGL's multitexture extension, proceeding without."));
}

TEST_F(OpenGLExtensionTableTest, EntryPointsNeedTheirExtensionOrVersion)
{
    fake.version = "1.5";
    fake.extensions = "GL_ARB_vertex_buffer_object";
    // The look-up answers for every name, so a null pointer here comes from the table's own check.
    // glBlendEquation passes by the version alone, as no extension for it is listed.
    const COpenGLExtensionTable table = read();
    EXPECT_NE(table.glGenBuffersARB, nullptr);
    EXPECT_EQ(table.glGenFramebuffers, nullptr) << "the look-up answered, but the GL has no frame buffer objects";
    EXPECT_EQ(table.glCreateShader, nullptr);
    EXPECT_EQ(table.glActiveTextureARB, nullptr);
    EXPECT_NE(table.glBlendEquation, nullptr);
}

TEST_F(OpenGLExtensionTableTest, AnUnknownShadingLanguageQueryMeansVersionOne)
{
    fake.version = "2.0";
    fake.shadingLanguageUnknown = true;
    EXPECT_EQ(read().shaderLanguageVersion, 100);
    fake.shadingLanguageUnknown = false;
    fake.shadingLanguage = "1.20 with extras";
    EXPECT_EQ(read().shaderLanguageVersion, 102);
    // The language string is still set, but below version 2.0 the answer is 0.
    fake.version = "1.5";
    EXPECT_EQ(read().shaderLanguageVersion, 0);
}

TEST_F(OpenGLExtensionTableTest, FeaturesFollowExtensionsAndVersions)
{
    struct Case
    {
        const char* version;
        const char* extensions;
        u32 feature;
        bool available;
    };
    // Features with two ways in get a row for each: blend operations come with version 1.2, or on
    // 1.1 with GL_EXT_blend_logic_op.
    const Case cases[] = {
        {"1.1", "", FEATURE_POLYGON_OFFSET, true},
        {"1.0", "", FEATURE_POLYGON_OFFSET, false},
        {"1.2", "", FEATURE_BLEND_OPERATIONS, true},
        {"1.1", "", FEATURE_BLEND_OPERATIONS, false},
        {"1.1", "GL_EXT_blend_logic_op", FEATURE_BLEND_OPERATIONS, true},
        {"1.5", "GL_ARB_get_program_binary", FEATURE_GEOMETRY_SHADER, false},
        {"1.5", "GL_EXT_geometry_shader4", FEATURE_GEOMETRY_SHADER, true},
        {"1.5", "", FEATURE_HIGH_LEVEL_SHADER, false},
        {"2.0", "", FEATURE_HIGH_LEVEL_SHADER, true},
        {"1.5", "GL_SGIS_generate_mipmap", FEATURE_MIP_MAP_GENERATION, true},
        {"1.5", "GL_ARB_texture_non_power_of_two", FEATURE_TEXTURE_ANY_SIZE, true},
        {"1.5", "GL_ARB_occlusion_query", FEATURE_OCCLUSION_QUERY, false},
        {"4.6", "", FEATURE_TEXTURE_COMPRESSION, false},
        {"4.6", "", 36, false},
        {"1.0", "", FEATURE_RENDER_TO_TARGET, true},
    };
    for (const Case& c : cases)
    {
        fake.version = c.version;
        fake.extensions = c.extensions;
        // No counter bits: the query functions are never reached.
        fake.answersEveryName = false;
        EXPECT_EQ(read().queryFeature(c.feature), c.available) << c.version << " " << c.extensions << " " << c.feature;
    }
}

using OpenGLDriverStartTest = test::OpenGLDriverTest;

TEST_F(OpenGLDriverStartTest, ADriverOnAPoorerGLSaysWhatItLacks)
{
    // This fixture does not reset the record, so the test does it before the first driver is made.
    fake = FakeGL();
    fake.version = "1.5";
    fake.extensions = "GL_ARB_multitexture";
    fake.integers[GL_MAX_TEXTURE_UNITS] = 2;
    fake.answersEveryName = false;
    SDeviceCreationParameters parameters = creationParameters();
    const RefPtr<COpenGLDriver> poorer = adopt(new COpenGLDriver(parameters, nullptr, nullptr, fakeQueries));
    EXPECT_TRUE(log_.has("GLSL not available."));
    EXPECT_EQ(poorer->getDriverAttributes().getInt("ShaderLanguageVersion"), 0);
    EXPECT_EQ(poorer->getDriverAttributes().getInt("Version"), 105);
    EXPECT_STREQ(poorer->getVendorInfo().chars(), "fake vendor");
    EXPECT_FALSE(poorer->queryFeature(FEATURE_MULTITEXTURE)) << "no entry points, no multitexturing";

    // No space follows the number, yet the version is read as at least 2.0, so the GLSL string
    // "1.20" counts and is logged as 1.2. The driver's name keeps the whole text.
    fake.version = "3.3Compatibility";
    const RefPtr<COpenGLDriver> unspaced = adopt(new COpenGLDriver(parameters, nullptr, nullptr, fakeQueries));
    EXPECT_EQ(std::wstring(unspaced->getName()), L"OpenGL 3.3Compatibility");
    EXPECT_TRUE(log_.has("GLSL version: 1.2"));
    EXPECT_FALSE(unspaced->endScene()) << "without a window nothing is presented";
}

} // namespace
