#pragma once

#include "kel/core/RefPtr.h"
#include "kel/video/IMaterialRenderer.h"
#include "kel/video/IShaderConstantCallback.h"
#include "kel/video/SMaterial.h"
#include "video/opengl/COpenGLDriverHandle.h"

namespace kel::video
{

class COpenGLDriver;

/// What the assembly and the high-level shader renderers share: the driver, the application's constant callback,
/// the built-in renderer whose blending and alpha state a shader material borrows, and the binding of all four
/// texture layers. A renderer may outlive its driver; its programs then go with the GL context.
class COpenGLShaderRendererBase : public IMaterialRenderer
{
public:
    bool isTransparent() const override { return BaseMaterial && BaseMaterial->isTransparent(); }
    /// 0 while the driver and its context are there; 1 once they are gone, as nothing can be drawn then.
    s32 getRenderCapability() const override { return hasDriver() ? 0 : 1; }

protected:
    /// `callback` and `baseMaterial` may be null; both are held.
    COpenGLShaderRendererBase(COpenGLDriver* driver, IShaderConstantCallback* callback, IMaterialRenderer* baseMaterial,
                              s32 userData);

    /// True when the program and the base renderer's state must be applied again: another type, a pending reset,
    /// or a change of what the base renderer or the fog variant reads from the material.
    static bool needsFullSetup(const SMaterial& material, const SMaterial& lastMaterial, bool resetAllRenderStates);
    /// Lets the base renderer apply its blending and alpha state for `material`.
    void setBaseMaterial(const SMaterial& material, IMaterialRendererServices* services);
    /// The steps after the program is bound: the callback hears of the material, the four layers are bound and
    /// the basic render states applied.
    void finishSetMaterial(const SMaterial& material, const SMaterial& lastMaterial, bool resetAllRenderStates);
    /// False once the driver or its context is gone: nothing may call either then.
    bool hasDriver() const { return handle_->get() != nullptr; }
    /// Calls the constant callback when there is one and `hasProgram`.
    void setConstants(IMaterialRendererServices* services, bool hasProgram);
    /// The callback in force; a renderer that is its own callback sets it without holding itself.
    void setOwnCallback(IShaderConstantCallback* callback)
    {
        heldCallBack_ = nullptr;
        CallBack = callback;
    }

    /// Valid while `hasDriver`.
    COpenGLDriver* Driver;
    IShaderConstantCallback* CallBack = nullptr;
    RefPtr<IMaterialRenderer> BaseMaterial;
    s32 UserData;

private:
    RefPtr<COpenGLDriverHandle> handle_;
    RefPtr<IShaderConstantCallback> heldCallBack_;
};

} // namespace kel::video
