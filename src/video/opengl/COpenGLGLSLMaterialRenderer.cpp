/*
 * Builds a GLSL program from vertex, pixel and geometry sources and runs it as a material
 * renderer. Construction picks a set of GL calls by version, compiles and attaches the shaders,
 * links them and records the active uniforms; only then is the renderer registered with the
 * driver. Setting the material puts the program in use, and rendering passes this object on as the
 * receiver of shader constants. The constant setters look a name up in the recorded uniforms and
 * let the recorded type choose the GL call. Uniform values go to the program in use, so
 * `onSetMaterial` has to come before them.
 */
#include "video/opengl/COpenGLGLSLMaterialRenderer.h"

#include "kel/core/Logging.h"
#include "kel/core/math.h"
#include "video/opengl/COpenGLDriver.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace kel::video
{

using GLTable = COpenGLExtensionTable;

/// The program-object calls of one GL path: GL 2.0's own functions, or those of the shader-object extension,
/// whose handles are the same unsigned numbers on the platforms the driver runs on. Each call does nothing when
/// its entry point is missing.
struct SProgramCalls
{
    // Both create calls give 0 when the entry point is missing, the value the GL itself uses for a
    // failed creation.
    GLuint (*createProgram)(const GLTable&);
    GLuint (*createShader)(const GLTable&, GLenum type);
    void (*shaderSource)(const GLTable&, GLuint shader, const c8* source);
    void (*compileShader)(const GLTable&, GLuint shader);
    void (*getShaderParameter)(const GLTable&, GLuint shader, GLenum name, GLint* value);
    void (*shaderInfoLog)(const GLTable&, GLuint shader, GLsizei size, c8* log);
    void (*attachShader)(const GLTable&, GLuint program, GLuint shader);
    void (*linkProgram)(const GLTable&, GLuint program);
    void (*getProgramParameter)(const GLTable&, GLuint program, GLenum name, GLint* value);
    void (*programInfoLog)(const GLTable&, GLuint program, GLsizei size, c8* log);
    void (*getActiveUniform)(const GLTable&, GLuint program, GLuint index, GLsizei size, GLint* count, GLenum* type,
                             c8* name);
    // Gives -1 for an unknown name or a missing entry point. The GL silently ignores values sent
    // to location -1.
    GLint (*getUniformLocation)(const GLTable&, GLuint program, const c8* name);
    void (*useProgram)(const GLTable&, GLuint program);
    // Returns how many handles were written to `shaders`, at most `room`.
    GLsizei (*getAttachedShaders)(const GLTable&, GLuint program, GLsizei room, GLuint* shaders);
    void (*deleteShader)(const GLTable&, GLuint shader);
    void (*deleteProgram)(const GLTable&, GLuint program);
    /// GL 2.0 reports success as exactly 1, the extension as any non-zero value.
    bool anyNonZeroIsSuccess;
    /// Only a GL 2.0 program takes geometry parameters.
    bool takesGeometryParameters;
};

namespace
{

// Expects a table named `gl` in the calling scope. The do-while makes the expansion a single
// statement, so it can stand under an unbraced `if`. A skipped call leaves its output arguments
// untouched, so callers give them a value first.
#define KEL_CALL(entry, ...)                                                                                           \
    do                                                                                                                 \
    {                                                                                                                  \
        if (gl.entry)                                                                                                  \
            gl.entry(__VA_ARGS__);                                                                                     \
    } while (false)

// The initialisers are matched to the fields by position. Several fields share a type, such as
// compile, link, use and the two deletes, so swapped entries would still compile and call the
// wrong function. Sources are passed with null lengths and must therefore end in a zero character.
constexpr SProgramCalls CoreCalls{
    [](const GLTable& gl) -> GLuint { return gl.glCreateProgram ? gl.glCreateProgram() : 0; },
    [](const GLTable& gl, GLenum type) -> GLuint { return gl.glCreateShader ? gl.glCreateShader(type) : 0; },
    [](const GLTable& gl, GLuint shader, const c8* source) { KEL_CALL(glShaderSource, shader, 1, &source, nullptr); },
    [](const GLTable& gl, GLuint shader) { KEL_CALL(glCompileShader, shader); },
    [](const GLTable& gl, GLuint shader, GLenum name, GLint* value) { KEL_CALL(glGetShaderiv, shader, name, value); },
    [](const GLTable& gl, GLuint shader, GLsizei size, c8* log)
    { KEL_CALL(glGetShaderInfoLog, shader, size, nullptr, log); },
    [](const GLTable& gl, GLuint program, GLuint shader) { KEL_CALL(glAttachShader, program, shader); },
    [](const GLTable& gl, GLuint program) { KEL_CALL(glLinkProgram, program); },
    [](const GLTable& gl, GLuint program, GLenum name, GLint* value)
    { KEL_CALL(glGetProgramiv, program, name, value); },
    [](const GLTable& gl, GLuint program, GLsizei size, c8* log)
    { KEL_CALL(glGetProgramInfoLog, program, size, nullptr, log); },
    [](const GLTable& gl, GLuint program, GLuint index, GLsizei size, GLint* count, GLenum* type, c8* name)
    { KEL_CALL(glGetActiveUniform, program, index, size, nullptr, count, type, name); },
    [](const GLTable& gl, GLuint program, const c8* name) -> GLint
    { return gl.glGetUniformLocation ? gl.glGetUniformLocation(program, name) : -1; },
    [](const GLTable& gl, GLuint program) { KEL_CALL(glUseProgram, program); },
    [](const GLTable& gl, GLuint program, GLsizei room, GLuint* shaders) -> GLsizei
    {
        GLsizei count = 0;
        KEL_CALL(glGetAttachedShaders, program, room, &count, shaders);
        return count;
    },
    [](const GLTable& gl, GLuint shader) { KEL_CALL(glDeleteShader, shader); },
    [](const GLTable& gl, GLuint program) { KEL_CALL(glDeleteProgram, program); },
    false,
    true,
};

// The extension has one kind of object, so a single query, log and delete function serves shaders
// and programs alike. Callers pass the core query names, such as `GL_COMPILE_STATUS`, to both
// tables; the extension gives its own names the same values.
constexpr SProgramCalls ExtensionCalls{
    [](const GLTable& gl) -> GLuint { return gl.glCreateProgramObjectARB ? gl.glCreateProgramObjectARB() : 0; },
    [](const GLTable& gl, GLenum type) -> GLuint
    { return gl.glCreateShaderObjectARB ? gl.glCreateShaderObjectARB(type) : 0; },
    [](const GLTable& gl, GLuint shader, const c8* source)
    { KEL_CALL(glShaderSourceARB, shader, 1, &source, nullptr); },
    [](const GLTable& gl, GLuint shader) { KEL_CALL(glCompileShaderARB, shader); },
    [](const GLTable& gl, GLuint shader, GLenum name, GLint* value)
    { KEL_CALL(glGetObjectParameterivARB, shader, name, value); },
    [](const GLTable& gl, GLuint shader, GLsizei size, c8* log)
    { KEL_CALL(glGetInfoLogARB, shader, size, nullptr, log); },
    [](const GLTable& gl, GLuint program, GLuint shader) { KEL_CALL(glAttachObjectARB, program, shader); },
    [](const GLTable& gl, GLuint program) { KEL_CALL(glLinkProgramARB, program); },
    [](const GLTable& gl, GLuint program, GLenum name, GLint* value)
    { KEL_CALL(glGetObjectParameterivARB, program, name, value); },
    [](const GLTable& gl, GLuint program, GLsizei size, c8* log)
    { KEL_CALL(glGetInfoLogARB, program, size, nullptr, log); },
    [](const GLTable& gl, GLuint program, GLuint index, GLsizei size, GLint* count, GLenum* type, c8* name)
    { KEL_CALL(glGetActiveUniformARB, program, index, size, nullptr, count, type, name); },
    [](const GLTable& gl, GLuint program, const c8* name) -> GLint
    { return gl.glGetUniformLocationARB ? gl.glGetUniformLocationARB(program, name) : -1; },
    [](const GLTable& gl, GLuint program) { KEL_CALL(glUseProgramObjectARB, program); },
    [](const GLTable& gl, GLuint program, GLsizei room, GLuint* shaders) -> GLsizei
    {
        GLsizei count = 0;
        KEL_CALL(glGetAttachedObjectsARB, program, room, &count, shaders);
        return count;
    },
    [](const GLTable& gl, GLuint shader) { KEL_CALL(glDeleteObjectARB, shader); },
    [](const GLTable& gl, GLuint program) { KEL_CALL(glDeleteObjectARB, program); },
    true,
    false,
};

// A sampler is set by one integer, the number of a texture unit. A sampler type not listed here is
// refused by all the constant setters, as it has no component count either.
bool isSampler(u32 type)
{
    switch (type)
    {
    case GL_SAMPLER_1D:
    case GL_SAMPLER_2D:
    case GL_SAMPLER_3D:
    case GL_SAMPLER_CUBE:
    case GL_SAMPLER_1D_SHADOW:
    case GL_SAMPLER_2D_SHADOW:
        return true;
    default:
        return false;
    }
}

/// Components of an integer or bool vector type; 0 for other types.
GLsizei integerComponents(u32 type, bool boolTypes)
{
    // `boolTypes` selects the family that gets an answer, so a mismatch shows up as 0:
    // `GL_INT_VEC3` gives 3 when it is false and 0 when it is true.
    switch (type)
    {
    case GL_INT:
        return boolTypes ? 0 : 1;
    case GL_INT_VEC2:
        return boolTypes ? 0 : 2;
    case GL_INT_VEC3:
        return boolTypes ? 0 : 3;
    case GL_INT_VEC4:
        return boolTypes ? 0 : 4;
    case GL_BOOL:
        return boolTypes ? 1 : 0;
    case GL_BOOL_VEC2:
        return boolTypes ? 2 : 0;
    case GL_BOOL_VEC3:
        return boolTypes ? 3 : 0;
    case GL_BOOL_VEC4:
        return boolTypes ? 4 : 0;
    default:
        return 0;
    }
}

/// Sends `count` integers to an integer or bool uniform of `components` components.
bool sendIntegers(const GLTable& gl, GLint location, GLsizei components, const s32* values, u32 count)
{
    // `count` is in single integers, while the GL wants whole vectors: 7 integers for a
    // three-component uniform make 2 elements, and the last integer is dropped. `components` must
    // not be 0, which both callers rule out first.
    const GLsizei elements = GLsizei(count / u32(components));
    switch (components)
    {
    case 1:
        KEL_CALL(glUniform1ivARB, location, elements, values);
        return true;
    case 2:
        KEL_CALL(glUniform2ivARB, location, elements, values);
        return true;
    case 3:
        KEL_CALL(glUniform3ivARB, location, elements, values);
        return true;
    case 4:
        KEL_CALL(glUniform4ivARB, location, elements, values);
        return true;
    default:
        return false;
    }
}

} // namespace

COpenGLGLSLMaterialRenderer::COpenGLGLSLMaterialRenderer(COpenGLDriver* driver, s32& outMaterialTypeNr,
                                                         const c8* vertexShaderProgram, const c8* pixelShaderProgram,
                                                         const c8* geometryShaderProgram, EPrimitiveType inputType,
                                                         EPrimitiveType outputType, u32 verticesOut,
                                                         IShaderConstantCallback* callback,
                                                         IMaterialRenderer* baseMaterial, s32 userData)
    : COpenGLShaderRendererBase(driver, callback, baseMaterial, userData)
{
    // Without shader support `outMaterialTypeNr` keeps the caller's value. Past this point it is
    // -1 unless the program is built and the driver hands out a number.
    if (!driver->queryFeature(FEATURE_HIGH_LEVEL_SHADER))
        return;
    outMaterialTypeNr = -1;
    if (init(vertexShaderProgram, pixelShaderProgram, geometryShaderProgram, inputType, outputType, verticesOut))
        outMaterialTypeNr = driver->addMaterialRenderer(this, nullptr);
}

COpenGLGLSLMaterialRenderer::~COpenGLGLSLMaterialRenderer()
{
    // `calls_` is chosen in `init`, so a renderer turned away by the constructor has nothing to
    // delete.
    if (!calls_ || program_ == 0 || !hasDriver())
        return;
    const GLTable& gl = Driver->extensions();
    // The program is the only record of its shaders, so they are asked for before it is deleted.
    // `init` attaches three at most, which fits the eight places.
    std::array<GLuint, 8> shaders{};
    const GLsizei count = calls_->getAttachedShaders(gl, program_, GLsizei(shaders.size()), shaders.data());
    // Deleting an attached shader only marks it; the GL frees it once the program is deleted and
    // lets go of it.
    for (GLsizei i = 0; i < count && i < GLsizei(shaders.size()); ++i)
        calls_->deleteShader(gl, shaders[i]);
    calls_->deleteProgram(gl, program_);
}

bool COpenGLGLSLMaterialRenderer::init(const c8* vertexShaderProgram, const c8* pixelShaderProgram,
                                       const c8* geometryShaderProgram, EPrimitiveType inputType,
                                       EPrimitiveType outputType, u32 verticesOut)
{
    const GLTable& gl = Driver->extensions();
    // Versions are major x 100 plus the first minor digit: 2.1 reads as 201 and takes the core
    // calls, 1.5 reads as 105 and takes the extension's.
    calls_ = gl.glVersion >= 200 ? &CoreCalls : &ExtensionCalls;
    program_ = calls_->createProgram(gl);

    // A null source leaves its stage out. On a failure here or below, shaders already attached
    // stay with the program until the destructor removes them.
    if (vertexShaderProgram && !createShader(GL_VERTEX_SHADER, vertexShaderProgram))
        return false;
    if (pixelShaderProgram && !createShader(GL_FRAGMENT_SHADER, pixelShaderProgram))
        return false;
    // Without geometry shader support the source is ignored and the program is linked from the
    // other stages.
    if (geometryShaderProgram && Driver->queryFeature(FEATURE_GEOMETRY_SHADER))
    {
        if (!createShader(GL_GEOMETRY_SHADER_EXT, geometryShaderProgram))
            return false;
        if (calls_->takesGeometryParameters)
        {
            // These parameters take effect at the next link, so they have to be set before
            // `linkProgram`.
            auto parameter = gl.glProgramParameteriARB ? gl.glProgramParameteriARB : gl.glProgramParameteriEXT;
            const u32 maximum = gl.maxGeometryVerticesOut;
            if (parameter)
            {
                parameter(program_, GL_GEOMETRY_INPUT_TYPE_EXT, GLint(Driver->primitiveTypeToGL(inputType)));
                parameter(program_, GL_GEOMETRY_OUTPUT_TYPE_EXT, GLint(Driver->primitiveTypeToGL(outputType)));
                // 0 asks for as many vertices as the GL allows, and larger requests are cut to
                // that limit. With a limit of 1024, 0 and 2000 both give 1024, while 60 stays 60.
                parameter(program_, GL_GEOMETRY_VERTICES_OUT_EXT,
                          GLint(verticesOut == 0 ? maximum : std::min(verticesOut, maximum)));
            }
        }
    }
    return linkProgram();
}

void COpenGLGLSLMaterialRenderer::logInfo(u32 object, bool isProgram) const
{
    const GLTable& gl = Driver->extensions();
    // Stays 0 when the query is missing, and then nothing is logged.
    GLint length = 0;
    (isProgram ? calls_->getProgramParameter : calls_->getShaderParameter)(gl, object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0)
        return;
    // The zero fill and the spare character keep the text terminated even if the GL writes
    // nothing.
    std::vector<c8> log(size_t(length) + 1, 0);
    (isProgram ? calls_->programInfoLog : calls_->shaderInfoLog)(gl, object, GLsizei(length), log.data());
    Logging::log(log.data(), LOG_ERROR);
}

bool COpenGLGLSLMaterialRenderer::createShader(u32 shaderType, const c8* source)
{
    const GLTable& gl = Driver->extensions();
    const GLuint shader = calls_->createShader(gl, shaderType);
    calls_->shaderSource(gl, shader, source);
    calls_->compileShader(gl, shader);
    // Starts as failure: if the status cannot be queried, the shader is rejected on both GL paths.
    GLint status = 0;
    calls_->getShaderParameter(gl, shader, GL_COMPILE_STATUS, &status);
    if (calls_->anyNonZeroIsSuccess ? status != 0 : status == 1)
    {
        // From here on the program keeps track of the shader, and the destructor finds it there.
        calls_->attachShader(gl, program_, shader);
        return true;
    }
    Logging::log("GLSL shader failed to compile", LOG_ERROR);
    logInfo(shader, false);
    // Not attached, so the destructor would not find it.
    calls_->deleteShader(gl, shader);
    return false;
}

bool COpenGLGLSLMaterialRenderer::linkProgram()
{
    const GLTable& gl = Driver->extensions();
    calls_->linkProgram(gl, program_);
    GLint status = 0;
    calls_->getProgramParameter(gl, program_, GL_LINK_STATUS, &status);
    // Any non-zero link status passes on both paths, unlike the compile test, which wants exactly
    // 1 from GL 2.0.
    if (status == 0)
    {
        Logging::log("GLSL shader program failed to link", LOG_ERROR);
        logInfo(program_, true);
        return false;
    }

    GLint count = 0;
    calls_->getProgramParameter(gl, program_, GL_ACTIVE_UNIFORMS, &count);
    // A program without active uniforms is valid; every constant set by name is then refused.
    if (count <= 0)
        return true;
    GLint maximumLength = 0;
    calls_->getProgramParameter(gl, program_, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maximumLength);
    // Without a name length the uniforms could not be looked up, so the whole program is given up
    // and the material is not registered.
    if (maximumLength <= 0)
    {
        Logging::log("GLSL: failed to retrieve uniform information", LOG_ERROR);
        return false;
    }

    uniforms_.clear();
    uniforms_.reallocate(u32(count));
    std::vector<c8> name(size_t(maximumLength) + 1);
    for (GLint i = 0; i < count; ++i)
    {
        // The buffer is shared by all rounds. Clearing it means that a call that writes nothing
        // leaves an empty name, not the one from the round before.
        std::fill(name.begin(), name.end(), 0);
        GLint size = 0;
        GLenum type = 0;
        calls_->getActiveUniform(gl, program_, GLuint(i), GLsizei(name.size()), &size, &type, name.data());
        // The array size reported by the GL is not kept, so the setters rely on the caller's
        // `count` to say how many elements to send.
        SShaderUniform uniform;
        uniform.name = name.data();
        uniform.type = type;
        // Locations are fixed at link time, so each is asked once.
        uniform.location = calls_->getUniformLocation(gl, program_, name.data());
        uniforms_.push_back(uniform);
    }
    return true;
}

void COpenGLGLSLMaterialRenderer::onSetMaterial(const SMaterial& material, const SMaterial& lastMaterial,
                                                bool resetAllRenderStates, IMaterialRendererServices*)
{
    // When the base class finds no full setup necessary, the program is not bound again and only
    // `finishSetMaterial` runs.
    if (needsFullSetup(material, lastMaterial, resetAllRenderStates))
    {
        if (calls_ && program_ != 0)
            calls_->useProgram(Driver->extensions(), program_);
        setBaseMaterial(material, this);
    }
    finishSetMaterial(material, lastMaterial, resetAllRenderStates);
}

bool COpenGLGLSLMaterialRenderer::onRender(IMaterialRendererServices*, EVertexType)
{
    // This object is handed over as the services that receive the constants, so they end up in the
    // setters below while the program is in use.
    setConstants(this, program_ != 0);
    return true;
}

void COpenGLGLSLMaterialRenderer::onUnsetMaterial()
{
    // Program 0 returns the GL to fixed-function drawing before the base material undoes its own
    // states.
    if (calls_ && program_ != 0)
        calls_->useProgram(Driver->extensions(), 0);
    if (BaseMaterial)
        BaseMaterial->onUnsetMaterial();
}

void COpenGLGLSLMaterialRenderer::setBasicRenderStates(const SMaterial& material, const SMaterial& lastMaterial,
                                                       bool resetAllRenderStates)
{
    Driver->setBasicRenderStates(material, lastMaterial, resetAllRenderStates);
}

const COpenGLGLSLMaterialRenderer::SShaderUniform* COpenGLGLSLMaterialRenderer::findUniform(const c8* name) const
{
    // A null name finds nothing, and the setters then return false.
    if (!name)
        return nullptr;
    const std::string_view wanted(name);
    for (const SShaderUniform& uniform : uniforms_)
    {
        // Asking for "lights" finds "lights[0]", as 9 characters are 6 plus 3 and the rest is
        // "[0]"; "lights[0]" matches directly. "lights[1]" is not found when the GL lists only the
        // first element.
        const std::string_view known = uniform.name.view();
        // The GL names an array by its first element.
        if (known == wanted ||
            (known.size() == wanted.size() + 3 && known.starts_with(wanted) && known.substr(wanted.size()) == "[0]"))
            return &uniform;
    }
    return nullptr;
}

bool COpenGLGLSLMaterialRenderer::setVertexShaderConstant(const c8* name, const f32* floats, u32 count)
{
    // The linked program has a single set of uniforms for all its stages, so vertex and pixel
    // constants take the same path.
    return setPixelShaderConstant(name, floats, count);
}

bool COpenGLGLSLMaterialRenderer::setVertexShaderConstant(const c8* name, const bool* bools, u32 count)
{
    return setPixelShaderConstant(name, bools, count);
}

bool COpenGLGLSLMaterialRenderer::setVertexShaderConstant(const c8* name, const s32* ints, u32 count)
{
    return setPixelShaderConstant(name, ints, count);
}

bool COpenGLGLSLMaterialRenderer::setPixelShaderConstant(const c8* name, const f32* floats, u32 count)
{
    const SShaderUniform* uniform = findUniform(name);
    if (!uniform)
        return false;
    const GLTable& gl = Driver->extensions();
    const GLint location = uniform->location;
    // `count` is in floats, while the GL wants whole elements, so each case divides by the size of
    // its type and drops the remainder. 32 floats make two 4x4 matrices; 10 floats for a
    // four-component vector make 2 elements, and the last two floats are left out.
    switch (uniform->type)
    {
    case GL_FLOAT:
        KEL_CALL(glUniform1fvARB, location, GLsizei(count), floats);
        return true;
    case GL_FLOAT_VEC2:
        KEL_CALL(glUniform2fvARB, location, GLsizei(count / 2), floats);
        return true;
    case GL_FLOAT_VEC3:
        KEL_CALL(glUniform3fvARB, location, GLsizei(count / 3), floats);
        return true;
    case GL_FLOAT_VEC4:
        KEL_CALL(glUniform4fvARB, location, GLsizei(count / 4), floats);
        return true;
    // Matrices are sent untransposed, so the GL reads the floats column by column.
    case GL_FLOAT_MAT2:
        KEL_CALL(glUniformMatrix2fvARB, location, GLsizei(count / 4), GL_FALSE, floats);
        return true;
    case GL_FLOAT_MAT3:
        KEL_CALL(glUniformMatrix3fvARB, location, GLsizei(count / 9), GL_FALSE, floats);
        return true;
    case GL_FLOAT_MAT4:
        KEL_CALL(glUniformMatrix4fvARB, location, GLsizei(count / 16), GL_FALSE, floats);
        return true;
    default:
        // Integer and bool uniforms refuse floats. A sampler accepts them and uses only the first;
        // with a `count` of 0 it is set to unit 0.
        if (!isSampler(uniform->type))
            return false;
        // A float names a texture unit by its whole part.
        const s32 unit = count > 0 ? core::saturatingCast<s32>(floats[0]) : 0;
        KEL_CALL(glUniform1ivARB, location, 1, &unit);
        return true;
    }
}

bool COpenGLGLSLMaterialRenderer::setPixelShaderConstant(const c8* name, const bool* bools, u32 count)
{
    const SShaderUniform* uniform = findUniform(name);
    if (!uniform)
        return false;
    // Only bool uniforms pass; an integer uniform gives 0 components and is refused.
    const GLsizei components = integerComponents(uniform->type, true);
    if (components == 0)
        return false;
    // The GL takes bool uniforms as integers, so the values are widened first. Up to 64 of them,
    // enough for 16 four-component vectors, fit on the stack without an allocation; more go to the
    // vector.
    std::array<s32, 64> small{};
    std::vector<s32> large;
    s32* values = small.data();
    if (count > small.size())
    {
        large.resize(count);
        values = large.data();
    }
    for (u32 i = 0; i < count; ++i)
        values[i] = bools[i] ? 1 : 0;
    return sendIntegers(Driver->extensions(), uniform->location, components, values, count);
}

bool COpenGLGLSLMaterialRenderer::setPixelShaderConstant(const c8* name, const s32* ints, u32 count)
{
    const SShaderUniform* uniform = findUniform(name);
    if (!uniform)
        return false;
    const GLTable& gl = Driver->extensions();
    if (isSampler(uniform->type))
    {
        // An empty call leaves the sampler's unit as it is and still reports success, whereas the
        // float setter falls back to unit 0. Integers after the first are ignored.
        if (count > 0)
            KEL_CALL(glUniform1ivARB, uniform->location, 1, ints);
        return true;
    }
    const GLsizei components = integerComponents(uniform->type, false);
    // The test for 0 has to come first, because `sendIntegers` divides by the component count.
    return components != 0 && sendIntegers(gl, uniform->location, components, ints, count);
}

// GLSL uniforms are reached by name, not by register number, so this form and the pixel one below
// only log a warning and set nothing.
void COpenGLGLSLMaterialRenderer::setVertexShaderConstant(const f32*, s32, s32)
{
    Logging::log("Cannot set constant, please use high level shader call instead.", LOG_WARNING);
}

void COpenGLGLSLMaterialRenderer::setPixelShaderConstant(const f32*, s32, s32)
{
    Logging::log("Cannot set constant, use high level shader call.", LOG_WARNING);
}

IVideoDriver* COpenGLGLSLMaterialRenderer::getVideoDriver() { return Driver; }

} // namespace kel::video
