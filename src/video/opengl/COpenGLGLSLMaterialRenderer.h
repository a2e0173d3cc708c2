#pragma once

#include "kel/core/array.h"
#include "kel/core/string.h"
#include "kel/video/EPrimitiveType.h"
#include "kel/video/IMaterialRendererServices.h"
#include "video/opengl/COpenGLShaderRendererBase.h"

namespace kel::video
{

struct SProgramCalls;

/// Draws a material with a program in the GL shading language: vertex, fragment and optionally geometry
/// shaders. Below GL 2.0 the shader-object extension serves the same calls. The renderer is also the services
/// object its constant callback receives, and sets the program's uniforms by name.
class COpenGLGLSLMaterialRenderer : public COpenGLShaderRendererBase, public IMaterialRendererServices
{
public:
    /// Compiles and links the program (any source may be null) and, on success, registers the renderer and
    /// writes its type number to `outMaterialTypeNr`; on failure that is -1 and the GL's log is logged. Without
    /// high-level shaders on the driver `outMaterialTypeNr` is left as it was. The caller drops its reference.
    COpenGLGLSLMaterialRenderer(COpenGLDriver* driver, s32& outMaterialTypeNr, const c8* vertexShaderProgram,
                                const c8* pixelShaderProgram, const c8* geometryShaderProgram, EPrimitiveType inputType,
                                EPrimitiveType outputType, u32 verticesOut, IShaderConstantCallback* callback,
                                IMaterialRenderer* baseMaterial, s32 userData);
    ~COpenGLGLSLMaterialRenderer() override;

    void onSetMaterial(const SMaterial& material, const SMaterial& lastMaterial, bool resetAllRenderStates,
                       IMaterialRendererServices* services) override;
    bool onRender(IMaterialRendererServices* services, EVertexType vertexType) override;
    void onUnsetMaterial() override;

    void setBasicRenderStates(const SMaterial& material, const SMaterial& lastMaterial,
                              bool resetAllRenderStates) override;
    /// The vertex and the pixel forms set the same uniforms. An array uniform answers to its name with and
    /// without "[0]".
    bool setVertexShaderConstant(const c8* name, const f32* floats, u32 count) override;
    bool setVertexShaderConstant(const c8* name, const bool* bools, u32 count) override;
    bool setVertexShaderConstant(const c8* name, const s32* ints, u32 count) override;
    /// Registers belong to assembly programs: logs a warning and sets nothing.
    void setVertexShaderConstant(const f32* data, s32 startRegister, s32 constantCount) override;
    bool setPixelShaderConstant(const c8* name, const f32* floats, u32 count) override;
    bool setPixelShaderConstant(const c8* name, const bool* bools, u32 count) override;
    bool setPixelShaderConstant(const c8* name, const s32* ints, u32 count) override;
    /// Registers belong to assembly programs: logs a warning and sets nothing.
    void setPixelShaderConstant(const f32* data, s32 startRegister, s32 constantCount) override;
    IVideoDriver* getVideoDriver() override;

private:
    /// One active uniform of the linked program.
    struct SShaderUniform
    {
        core::stringc name;
        u32 type = 0;
        s32 location = -1;
    };

    bool init(const c8* vertexShaderProgram, const c8* pixelShaderProgram, const c8* geometryShaderProgram,
              EPrimitiveType inputType, EPrimitiveType outputType, u32 verticesOut);
    bool createShader(u32 shaderType, const c8* source);
    bool linkProgram();
    /// Logs the GL's info log of a shader or program object, when it has one.
    void logInfo(u32 object, bool isProgram) const;
    const SShaderUniform* findUniform(const c8* name) const;

    const SProgramCalls* calls_ = nullptr;
    u32 program_ = 0;
    core::array<SShaderUniform> uniforms_;
};

} // namespace kel::video
