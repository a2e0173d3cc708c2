#pragma once

#include "video/opengl/COpenGLShaderRendererBase.h"

#include <array>
#include <string_view>

namespace kel::video
{

/// Draws a material with an assembly vertex program ("!!ARBvp1.0") and fragment program ("!!ARBfp1.0"). A
/// fragment program holding the line "#_KEL_FOG_MODE_" is built four times, without fog and with linear,
/// exponential and squared exponential fog, and the variant that matches the GL's fog mode is bound.
class COpenGLAsmShaderMaterialRenderer : public COpenGLShaderRendererBase
{
public:
    /// Compiles the programs (either text may be null) and, when all compiled, registers the renderer and writes
    /// its type number to `outMaterialTypeNr`; otherwise that is -1 and the reasons are logged. The caller drops
    /// its reference afterwards.
    COpenGLAsmShaderMaterialRenderer(COpenGLDriver* driver, s32& outMaterialTypeNr, const c8* vertexShaderProgram,
                                     const c8* pixelShaderProgram, IShaderConstantCallback* callback,
                                     IMaterialRenderer* baseMaterial, s32 userData);
    ~COpenGLAsmShaderMaterialRenderer() override;

    void onSetMaterial(const SMaterial& material, const SMaterial& lastMaterial, bool resetAllRenderStates,
                       IMaterialRendererServices* services) override;
    bool onRender(IMaterialRendererServices* services, EVertexType vertexType) override;
    void onUnsetMaterial() override;

protected:
    /// Sets the fields up without compiling anything.
    COpenGLAsmShaderMaterialRenderer(COpenGLDriver* driver, IShaderConstantCallback* callback,
                                     IMaterialRenderer* baseMaterial, s32 userData);

    /// Compiles both programs and registers the renderer when both compiled.
    void init(s32& outMaterialTypeNr, const c8* vertexShaderProgram, const c8* pixelShaderProgram);
    bool createVertexShader(const c8* text);
    bool createPixelShader(const c8* text);
    /// Deletes every program and forgets it.
    void deletePrograms();
    bool hasProgram() const { return VertexShader != 0 || PixelShader[0] != 0; }
    /// True when the GL can make, load and bind assembly programs.
    bool canLoadPrograms() const;

    u32 VertexShader = 0;
    /// Without fog, then linear, exponential and squared exponential fog; 0 where there is none.
    std::array<u32, 4> PixelShader{};
    /// False when the programs belong to another renderer, which deletes them.
    bool ownsPrograms_ = true;

private:
    /// Makes, binds and loads one program; false with the logged reason when the GL refused it.
    bool loadProgram(u32 target, std::string_view source, const c8* kind, u32& name);
    void bindProgram(u32 target, u32 name) const;
    void deleteProgram(u32& name) const;
    /// The fragment program variant for the GL's fog mode, when the material asks for fog.
    u32 choosePixelShader(const SMaterial& material) const;

    u32 boundPixelShader_ = 0;
};

} // namespace kel::video
