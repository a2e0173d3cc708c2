/*
 * Carries out the steps a shader material shares whatever its program language. A caller asks
 * whether the full state must be applied again, lets the base renderer set its blending, binds its
 * own program, and then finishes with the callback, textures and basic states. Constants reach the
 * callback by a separate call.
 */
#include "video/opengl/COpenGLShaderRendererBase.h"

#include "video/opengl/COpenGLDriver.h"

namespace kel::video
{

// `CallBack` is the plain pointer that calls go through; `heldCallBack_` holds the reference that
// keeps the same object alive.
COpenGLShaderRendererBase::COpenGLShaderRendererBase(COpenGLDriver* driver, IShaderConstantCallback* callback,
                                                     IMaterialRenderer* baseMaterial, s32 userData)
    : Driver(driver),
      CallBack(callback),
      BaseMaterial(baseMaterial),
      UserData(userData),
      handle_(driver->handle()),
      heldCallBack_(callback)
{
}

bool COpenGLShaderRendererBase::needsFullSetup(const SMaterial& material, const SMaterial& lastMaterial,
                                               bool resetAllRenderStates)
{
    return resetAllRenderStates || material.MaterialType != lastMaterial.MaterialType ||
           material.FogEnable != lastMaterial.FogEnable || material.MaterialTypeParam != lastMaterial.MaterialTypeParam;
}

void COpenGLShaderRendererBase::setBaseMaterial(const SMaterial& material, IMaterialRendererServices* services)
{
    // The material is passed as its own predecessor, so the base renderer finds no difference
    // between the two and has the reset flag alone to tell it to apply its state.
    if (BaseMaterial)
        BaseMaterial->onSetMaterial(material, material, true, services);
}

void COpenGLShaderRendererBase::finishSetMaterial(const SMaterial& material, const SMaterial& lastMaterial,
                                                  bool resetAllRenderStates)
{
    if (CallBack)
        CallBack->onSetMaterial(material);
    // The base renderer unbinds the stages its own type leaves empty; a shader material reads all four.
    for (u32 stage = 0; stage < MATERIAL_MAX_TEXTURES; ++stage)
        Driver->setActiveTexture(stage, material.TextureLayer[stage].Texture);
    Driver->setBasicRenderStates(material, lastMaterial, resetAllRenderStates);
}

void COpenGLShaderRendererBase::setConstants(IMaterialRendererServices* services, bool hasProgram)
{
    if (CallBack && hasProgram)
        CallBack->onSetConstants(services, UserData);
}

} // namespace kel::video
