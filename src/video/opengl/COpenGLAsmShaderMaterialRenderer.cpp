#include "video/opengl/COpenGLAsmShaderMaterialRenderer.h"

#include "kel/core/Logging.h"
#include "kel/core/format.h"
#include "video/opengl/COpenGLDriver.h"

#include <string>

namespace kel::video
{

namespace
{

constexpr std::string_view FogTag = "#_KEL_FOG_MODE_";
constexpr std::string_view FogOptions[] = {"OPTION ARB_fog_linear;", "OPTION ARB_fog_exp;", "OPTION ARB_fog_exp2;"};

} // namespace

COpenGLAsmShaderMaterialRenderer::COpenGLAsmShaderMaterialRenderer(COpenGLDriver* driver, s32& outMaterialTypeNr,
                                                                   const c8* vertexShaderProgram,
                                                                   const c8* pixelShaderProgram,
                                                                   IShaderConstantCallback* callback,
                                                                   IMaterialRenderer* baseMaterial, s32 userData)
    : COpenGLShaderRendererBase(driver, callback, baseMaterial, userData)
{
    outMaterialTypeNr = -1;
    // Without the program entry points a material would silently draw as its base type.
    if ((vertexShaderProgram || pixelShaderProgram) && !canLoadPrograms())
    {
        Logging::log("Assembly shader programs are not supported by this OpenGL driver.", LOG_ERROR);
        return;
    }
    init(outMaterialTypeNr, vertexShaderProgram, pixelShaderProgram);
}

COpenGLAsmShaderMaterialRenderer::COpenGLAsmShaderMaterialRenderer(COpenGLDriver* driver,
                                                                   IShaderConstantCallback* callback,
                                                                   IMaterialRenderer* baseMaterial, s32 userData)
    : COpenGLShaderRendererBase(driver, callback, baseMaterial, userData)
{
}

COpenGLAsmShaderMaterialRenderer::~COpenGLAsmShaderMaterialRenderer()
{
    if (ownsPrograms_ && hasDriver())
        deletePrograms();
}

bool COpenGLAsmShaderMaterialRenderer::canLoadPrograms() const
{
    const auto& gl = Driver->extensions();
    return (gl.glGenProgramsARB || gl.glGenProgramsNV) && (gl.glBindProgramARB || gl.glBindProgramNV) &&
           gl.glProgramStringARB;
}

void COpenGLAsmShaderMaterialRenderer::init(s32& outMaterialTypeNr, const c8* vertexShaderProgram,
                                            const c8* pixelShaderProgram)
{
    outMaterialTypeNr = -1;
    const bool vertexOk = createVertexShader(vertexShaderProgram);
    // The pixel program is tried even after a failed vertex program, so that its errors are logged too.
    if (!createPixelShader(pixelShaderProgram) || !vertexOk)
        return;
    outMaterialTypeNr = Driver->addMaterialRenderer(this, nullptr);
}

void COpenGLAsmShaderMaterialRenderer::bindProgram(u32 target, u32 name) const
{
    const auto& gl = Driver->extensions();
    if (gl.glBindProgramARB)
        gl.glBindProgramARB(target, name);
    else if (gl.glBindProgramNV)
        gl.glBindProgramNV(target, name);
}

void COpenGLAsmShaderMaterialRenderer::deleteProgram(u32& name) const
{
    if (name == 0)
        return;
    const auto& gl = Driver->extensions();
    if (gl.glDeleteProgramsARB)
        gl.glDeleteProgramsARB(1, &name);
    else if (gl.glDeleteProgramsNV)
        gl.glDeleteProgramsNV(1, &name);
    name = 0;
}

void COpenGLAsmShaderMaterialRenderer::deletePrograms()
{
    deleteProgram(VertexShader);
    for (u32& name : PixelShader)
        deleteProgram(name);
}

bool COpenGLAsmShaderMaterialRenderer::loadProgram(u32 target, std::string_view source, const c8* kind, u32& name)
{
    const auto& gl = Driver->extensions();
    name = 0;
    if (gl.glGenProgramsARB)
        gl.glGenProgramsARB(1, &name);
    else if (gl.glGenProgramsNV)
        gl.glGenProgramsNV(1, &name);
    bindProgram(target, name);
    while (glGetError() != GL_NO_ERROR)
    {
    }
    if (gl.glProgramStringARB)
        gl.glProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(source.size()), source.data());
    if (glGetError() == GL_NO_ERROR)
        return true;

    GLint position = -1;
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
    core::stringc message = core::format("%s compilation failed at position %d:\n", kind, position);
    if (const auto* error = reinterpret_cast<const c8*>(glGetString(GL_PROGRAM_ERROR_STRING_ARB)))
        message.append(error);
    Logging::log(message.chars(), LOG_ERROR);
    deleteProgram(name);
    return false;
}

bool COpenGLAsmShaderMaterialRenderer::createVertexShader(const c8* text)
{
    if (!text)
        return true;
    return loadProgram(GL_VERTEX_PROGRAM_ARB, text, "Vertex shader", VertexShader);
}

bool COpenGLAsmShaderMaterialRenderer::createPixelShader(const c8* text)
{
    if (!text)
        return true;
    const std::string_view program(text);
    const size_t tag = program.find(FogTag);
    if (tag == std::string_view::npos)
        return loadProgram(GL_FRAGMENT_PROGRAM_ARB, program, "Pixel shader", PixelShader[0]);

    // The tag's line, break included, becomes the fog option; the plain variant keeps it as a comment.
    const size_t tailStart = tag + FogTag.size() + 1;
    const std::string_view tail = tailStart < program.size() ? program.substr(tailStart) : std::string_view();
    for (u32 i = 0; i < PixelShader.size(); ++i)
    {
        std::string source;
        if (i == 0)
            source = program;
        else
            source.append(program.substr(0, tag)).append(FogOptions[i - 1]).append(tail);
        if (!loadProgram(GL_FRAGMENT_PROGRAM_ARB, source, "Pixel shader", PixelShader[i]))
            return false;
    }
    return true;
}

u32 COpenGLAsmShaderMaterialRenderer::choosePixelShader(const SMaterial& material) const
{
    if (!material.FogEnable)
        return PixelShader[0];
    GLint mode = 0;
    glGetIntegerv(GL_FOG_MODE, &mode);
    const u32 variant = mode == GL_LINEAR ? 1 : mode == GL_EXP ? 2 : mode == GL_EXP2 ? 3 : 0;
    return PixelShader[variant] != 0 ? PixelShader[variant] : PixelShader[0];
}

void COpenGLAsmShaderMaterialRenderer::onSetMaterial(const SMaterial& material, const SMaterial& lastMaterial,
                                                     bool resetAllRenderStates, IMaterialRendererServices* services)
{
    const bool fullSetup = needsFullSetup(material, lastMaterial, resetAllRenderStates);
    if (fullSetup && VertexShader != 0)
    {
        bindProgram(GL_VERTEX_PROGRAM_ARB, VertexShader);
        glEnable(GL_VERTEX_PROGRAM_ARB);
    }
    if (PixelShader[0] != 0)
    {
        // The fog mode can change between two equal materials, so a fogged material looks again.
        const bool fogVariants = material.FogEnable && PixelShader[1] != 0;
        const u32 program = fullSetup || fogVariants ? choosePixelShader(material) : boundPixelShader_;
        if (fullSetup || program != boundPixelShader_)
        {
            bindProgram(GL_FRAGMENT_PROGRAM_ARB, program);
            glEnable(GL_FRAGMENT_PROGRAM_ARB);
            boundPixelShader_ = program;
        }
    }
    if (fullSetup)
        setBaseMaterial(material, services);
    finishSetMaterial(material, lastMaterial, resetAllRenderStates);
}

bool COpenGLAsmShaderMaterialRenderer::onRender(IMaterialRendererServices* services, EVertexType)
{
    setConstants(services, hasProgram());
    return true;
}

void COpenGLAsmShaderMaterialRenderer::onUnsetMaterial()
{
    if (VertexShader != 0)
        glDisable(GL_VERTEX_PROGRAM_ARB);
    if (PixelShader[0] != 0)
        glDisable(GL_FRAGMENT_PROGRAM_ARB);
    boundPixelShader_ = 0;
    if (BaseMaterial)
        BaseMaterial->onUnsetMaterial();
}

} // namespace kel::video
